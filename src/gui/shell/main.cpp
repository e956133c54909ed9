#include "base/site.h"
#include "base/toolkit_messages.h"
#include "data/workspace.h"
#include "gui/shell/company_list_window.h"
#include "gui/widgets/messages.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QInputDialog>
#include <QLineEdit>

#include <exception>

namespace {

// Where runs put the files they generate: the system's temporary folder on Windows when there
// is one, else a folder of our own.
QString prepareTempDir() {
#ifdef Q_OS_WIN
  if (QDir(QStringLiteral("C:/TEMP")).exists()) return QStringLiteral("C:/TEMP");
  const QString dir = QStringLiteral("C:/ZORELTMP");
#else
  const QString dir = QDir::tempPath() + QStringLiteral("/ZORELTMP");
#endif
  if (!QDir().mkpath(dir))
    ye::ui::showError(nullptr, QStringLiteral("Cannot create %1.").arg(dir) +
                                   QStringLiteral(" create Error.txt fails!"));
  return dir;
}

// A fault of the program met while an event is handled (a broken invariant, such as a column a
// statement does not select) is shown, and the program goes on: the action it ended is lost,
// nothing else.
class Application : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::exception& fault) {
      ye::ui::showError(nullptr,
                        QStringLiteral("Internal fault: ") + QString::fromStdString(fault.what()));
      return false;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  ye::keepToolkitMessagesOut();
  Application app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Year End Program"));

  QCommandLineParser parser;
  parser.addHelpOption();
  parser.addOption({QStringLiteral("base"),
                    QStringLiteral("Base directory holding the company list and its settings."),
                    QStringLiteral("DIR")});
  parser.process(app);

  const QString tempDir = prepareTempDir();
  const QString base = parser.value(QStringLiteral("base"));
  const ye::Site site = base.isEmpty() ? ye::Site::forProgram(QApplication::applicationDirPath())
                                       : ye::Site::forBase(base);
  // Asked only for a site on the server, when the environment gives no password.
  auto workspace = ye::data::Workspace::open(site, []() -> std::optional<QString> {
    bool ok = false;
    const QString pw =
        QInputDialog::getText(nullptr, QStringLiteral("Database server"),
                              QStringLiteral("Password:"), QLineEdit::Password, QString(), &ok);
    if (!ok) return std::nullopt;
    return pw;
  });
  if (!workspace) {
    ye::ui::showError(nullptr, workspace.message());
    return 3;
  }
  ye::ui::CompanyListWindow window(**workspace);
  window.setTempDir(tempDir);
  if (ye::Status s = window.reload(); !s) {
    ye::ui::showError(nullptr, s.message());
    return 3;
  }
  QObject::connect(&window, &ye::ui::CompanyListWindow::programEnded, &app, &QApplication::quit,
                   Qt::QueuedConnection);
  window.show();
  return QApplication::exec();
}
