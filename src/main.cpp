/*
 * Starts the desktop program: the command line decides the site, the site decides which workspace
 * is opened, and the company list window works on that workspace until the event loop ends. A
 * workspace that does not open, or a list that does not load, is reported in a message box and
 * ends the program with exit code 3 before the window is shown.
 */
#include "app/site.h"
#include "app/ui/company_list_window.h"
#include "data/workspace.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Year End Program"));

  QCommandLineParser parser;
  parser.addHelpOption();
  parser.addOption({QStringLiteral("base"),
                    QStringLiteral("Base directory holding the company list and its settings."),
                    QStringLiteral("DIR")});
  parser.process(app);

  const QString base = parser.value(QStringLiteral("base"));
  const ye::Site site = base.isEmpty() ? ye::Site::forProgram(QApplication::applicationDirPath())
                                       : ye::Site::forBase(base);
  // Cancelling the box returns nullopt while accepting it empty returns an empty string, so the
  // workspace can tell a refusal from a blank password.
  auto workspace = ye::data::Workspace::open(site, []() -> std::optional<QString> {
    bool ok = false;
    const QString pw = QInputDialog::getText(nullptr, QStringLiteral("Database server"),
                                             QStringLiteral("Password:"), QLineEdit::Password,
                                             QString(), &ok);
    if (!ok) return std::nullopt;
    return pw;
  });
  if (!workspace) {
    QMessageBox::critical(nullptr, QApplication::applicationName(), workspace.message());
    return 3;
  }
  ye::ui::CompanyListWindow window(**workspace);
  if (ye::Status s = window.reload(); !s) {
    QMessageBox::critical(nullptr, QApplication::applicationName(), s.message());
    return 3;
  }
  window.setWindowTitle(QApplication::applicationName() + QLatin1Char(' ') +
                        QFileInfo(QApplication::applicationFilePath())
                            .lastModified()
                            .toString(QStringLiteral("dd/MM/yyyy")));
  window.show();
  return QApplication::exec();
}
