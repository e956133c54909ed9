/*
 * Lets the user choose a share option file and import it. import() asks for confirmation, runs the
 * work through runOnOwnConnection() with the progress window, then sorts the result into failure,
 * cancel, bad lines or success. Bad lines go to the list on the screen and, shortened, to a
 * message box. The file name is remembered in QSettings after a success, and the constructor
 * offers it again the next time.
 */
#include "gui/records/share_import_screen.h"

#include "gui/widgets/messages.h"
#include "gui/widgets/progress_window.h"
#include "gui/widgets/view_only.h"
#include "records/share_import.h"
#include "records/share_options.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

namespace ye::ui {

namespace {

namespace m = records::share_messages;

// The lines a message box lists before it refers to the list on the screen.
constexpr int kProblemsInBox = 20;

}  // namespace

// The constructor reads and import() writes under this key, so both have to take it from here.
QString ShareImportScreen::lastFileSetting() { return QStringLiteral("ShareImport/LastFile"); }

ShareImportScreen::ShareImportScreen(data::Database& db, session::YearContext& context,
                                     QWidget* parent)
    : QDialog(parent), m_db(db), m_context(context) {
  setObjectName(QStringLiteral("TFormImportShare"));
  setWindowTitle(QStringLiteral("Import Share option "));
  auto* layout = new QVBoxLayout(this);
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(new QLabel(QStringLiteral("Import Filename"), this));
  m_file = new QLineEdit(this);
  m_file->setObjectName(QStringLiteral("ImportFilenameEdit"));
  // The file imported last time, if any: each user's own setting.
  m_file->setText(QSettings().value(lastFileSetting()).toString());
  m_file->setMinimumWidth(360);
  fileRow->addWidget(m_file, 1);
  auto* browseButton = new QPushButton(QStringLiteral("..."), this);
  browseButton->setObjectName(QStringLiteral("BrowseButton"));
  browseButton->setAutoDefault(false);
  fileRow->addWidget(browseButton);
  layout->addLayout(fileRow);

  m_problems = new QPlainTextEdit(this);
  m_problems->setObjectName(QStringLiteral("ProblemList"));
  m_problems->setReadOnly(true);
  m_problems->setPlaceholderText(
      QStringLiteral("The lines of a file that cannot be imported are "
                     "listed here."));
  layout->addWidget(m_problems, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* importButton = new QPushButton(QStringLiteral("&Import"), this);
  importButton->setObjectName(QStringLiteral("ImportButton"));
  // None of the three buttons is an auto-default one, so Enter in the file name edit does not
  // start an import.
  importButton->setAutoDefault(false);
  auto* closeButton = new QPushButton(QStringLiteral("&Close"), this);
  closeButton->setObjectName(QStringLiteral("CloseButton"));
  closeButton->setAutoDefault(false);
  buttons->addWidget(importButton);
  buttons->addWidget(closeButton);
  layout->addLayout(buttons);

  connect(browseButton, &QPushButton::clicked, this, &ShareImportScreen::browse);
  connect(importButton, &QPushButton::clicked, this, &ShareImportScreen::import);
  connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
  // Close is left out of the list, so a view-only user can still leave the screen.
  applyViewOnly(m_context, this, {importButton, browseButton});

  m_progress = new ProgressWindow(this);
  m_progress->setObjectName(QStringLiteral("ShareImportProgress"));
  resize(620, 300);
}

// The widgets, the progress window included, are children of the dialog and are deleted by Qt
// along with it.
ShareImportScreen::~ShareImportScreen() = default;

// Starts from the file already in the edit. Cancelling the chooser returns an empty name, which
// leaves the edit as it is.
void ShareImportScreen::browse() {
  const QString chosen = QFileDialog::getOpenFileName(this, windowTitle(), m_file->text(),
                                                      QStringLiteral("TXT (*.TXT *.txt);;ALL (*)"));
  if (!chosen.isEmpty()) m_file->setText(chosen);
}

void ShareImportScreen::import() {
  const QString file = m_file->text().trimmed();
  if (file.isEmpty()) {
    showError(this, QStringLiteral("Please give the file to import."));
    return;
  }
  // The old problem list is cleared after this question, so answering no keeps it readable.
  if (!confirm(this, m::kImportQuestion)) return;
  m_problems->clear();
  // The work gets a copy of the context, so it does not share m_context with the screen while it
  // runs.
  const session::YearContext context = m_context;
  // The lambda captures context and file by reference. That holds because the call hands back the
  // finished result, so both locals outlive the work.
  auto run = runOnOwnConnection<records::ShareImport>(
      *m_progress, m_db, [&](data::Database& own, Progress& progress) {
        return records::importShares(own, context, file, progress);
      });
  if (!run) {
    showError(this, run.message());
    return;
  }
  // Tested before the problems, so a cancelled run is reported as cancelled even if it carries bad
  // lines.
  if (run->cancelled) {
    inform(this, QStringLiteral("The import was cancelled; the share options were left as they "
                                "were."));
    return;
  }
  if (!run->problems.empty()) {
    QStringList lines;
    for (const records::ShareImportProblem& p : run->problems) lines << p.describe();
    m_problems->setPlainText(lines.join(u'\n'));
    // With 25 problems the box shows 20 lines and "... and 5 more"; with exactly 20 the extra line
    // is left out. The list on the screen holds them in full.
    QStringList shown = lines.mid(0, kProblemsInBox);
    if (lines.size() > kProblemsInBox)
      shown << QStringLiteral("... and %1 more, listed on the screen.")
                   .arg(lines.size() - kProblemsInBox);
    showError(this, QStringLiteral("The file was not imported; the share options were left as "
                                   "they were.\n") +
                        shown.join(u'\n'));
    return;
  }
  // Reached after a complete import; a failed, cancelled or refused one leaves the earlier setting
  // in place.
  QSettings().setValue(lastFileSetting(), file);
  inform(this, m::kImported);
}

}  // namespace ye::ui
