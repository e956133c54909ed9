/*
 * Builds a dialog that reads one line of a text file and shows the characters between two
 * positions. The widgets hold the dialog's whole state. check() turns the typed entries into
 * numbers, passes them with the path to submission::checkFile, and spreads the answer over the
 * length label, the result box and, through showRecord(), the field table. The table has to be
 * filled before check() marks rows in it, because the marking relies on table rows and record
 * fields having the same order.
 */
#include "gui/submission/file_checker_dialog.h"

#include "gui/widgets/messages.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ye::ui {

namespace msg = submission::checker_messages;

FileCheckerDialog::FileCheckerDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TFormCheckIRAS"));
  setWindowTitle(msg::kCaption);
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  auto edit = [&](const char* name, const char* label, int row, const QString& value = {}) {
    auto* e = new QLineEdit(value, this);
    e->setObjectName(QString::fromLatin1(name));
    auto* l = new QLabel(QString::fromLatin1(label), this);
    l->setBuddy(e);
    grid->addWidget(l, row, 0);
    grid->addWidget(e, row, 1);
    return e;
  };
  m_file = edit("EditFILENAME", "Filename : ", 0);
  m_file->setMinimumWidth(420);
  auto* browse = new QPushButton(QStringLiteral("..."), this);
  browse->setObjectName(QStringLiteral("Button3"));
  browse->setToolTip(QStringLiteral("Change Path"));
  // Buttons in a QDialog are auto-default unless told otherwise; with this off here and on Close,
  // Enter keeps pressing Check.
  browse->setAutoDefault(false);
  grid->addWidget(browse, 0, 2);
  m_line = edit("edLine", "Line:", 1, QStringLiteral("1"));
  m_start = edit("EditStPos", "Start Position :", 2, QStringLiteral("0"));
  m_end = edit("EditEndPos", "End Position", 3, QStringLiteral("0"));
  m_result = edit("EditResult", "Result : ", 4);
  m_result->setReadOnly(true);
  // The characters of a record line up by position only in a fixed pitch.
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  m_result->setFont(fixed);
  m_length = new QLabel(QStringLiteral("Record length               "), this);
  m_length->setObjectName(QStringLiteral("lblLEN"));
  grid->addWidget(m_length, 5, 1);
  layout->addLayout(grid);

  // The fields of the line when the file is one the program writes.
  m_kind = new QLabel(this);
  m_kind->setObjectName(QStringLiteral("lblRecord"));
  layout->addWidget(m_kind);
  m_fields = new QTableWidget(0, 5, this);
  m_fields->setObjectName(QStringLiteral("gridFields"));
  m_fields->setHorizontalHeaderLabels({QStringLiteral("No"), QStringLiteral("Field"),
                                       QStringLiteral("Position"), QStringLiteral("Width"),
                                       QStringLiteral("Value")});
  m_fields->horizontalHeader()->setStretchLastSection(true);
  m_fields->verticalHeader()->hide();
  m_fields->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_fields->setSelectionBehavior(QAbstractItemView::SelectRows);
  // The selectRow() calls in check() must add up: in single or extended selection a second call
  // would replace the first, and a span over several fields would show one of them.
  m_fields->setSelectionMode(QAbstractItemView::MultiSelection);
  m_fields->setFont(fixed);
  m_fields->setMinimumHeight(260);
  layout->addWidget(m_fields, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* checkButton = new QPushButton(QStringLiteral("Check"), this);
  checkButton->setObjectName(QStringLiteral("Button1"));
  checkButton->setDefault(true);
  auto* close = new QPushButton(QStringLiteral("&Close"), this);
  close->setObjectName(QStringLiteral("btnClose"));
  close->setAutoDefault(false);
  buttons->addWidget(checkButton);
  buttons->addWidget(close);
  layout->addLayout(buttons);
  connect(checkButton, &QPushButton::clicked, this, [this] { check(); });
  connect(browse, &QPushButton::clicked, this, &FileCheckerDialog::chooseFile);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  resize(760, 520);
}

void FileCheckerDialog::chooseFile() {
  const QString start = m_file->text().isEmpty() ? QString() : QFileInfo(m_file->text()).path();
  const QString chosen = QFileDialog::getOpenFileName(this, QStringLiteral("Change Path"), start,
                                                      QStringLiteral("TXT (*.TXT *.txt)"));
  if (!chosen.isEmpty()) m_file->setText(chosen);
}

bool FileCheckerDialog::check() {
  // Emptied first, so that a refused check does not leave the characters and fields of an earlier
  // one on screen.
  m_result->clear();
  showRecord(std::nullopt);
  auto line = submission::checkerNumber(m_line->text(), QStringLiteral("Line:"));
  auto start = submission::checkerNumber(m_start->text(), QStringLiteral("Start Position :"));
  auto end = submission::checkerNumber(m_end->text(), QStringLiteral("End Position"));
  // Stops at the first refused entry, in the order line, start, end, and reports that one alone.
  // The values are dereferenced below, so this loop has to come first.
  for (const Result<int>* n : {&line, &start, &end})
    if (!*n) {
      showError(this, n->message());
      return false;
    }
  auto found = submission::checkFile(m_file->text().trimmed(), *line, *start, *end);
  if (!found) {
    showError(this, found.message());
    return false;
  }
  m_length->setText(msg::kRecordLength + QString::number(found->length));
  // A line past the end of the file gets a warning but counts as a completed check, hence true;
  // result and table stay empty as cleared above.
  if (!found->found) {
    warn(this, msg::beyondEnd(*line, found->lines));
    return true;
  }
  m_result->setText(found->result);
  showRecord(found->record);
  // The fields the chosen positions fall in are marked, the first in view.
  if (!found->record) return true;
  bool first = true;
  int row = 0;
  for (const submission::FieldSpan& f : found->record->fields) {
    // Two ranges overlap when each begins no later than the other ends. A field at position 11
    // with width 4 covers 11 to 14: start 14, end 20 marks it (11 <= 20, 14 >= 14), start 15 does
    // not. A start of 0 counts as 1; with the initial end of 0, a field at position 1 or later
    // stays unmarked.
    if (f.position <= *end && f.position + f.width - 1 >= qMax(*start, 1)) {
      m_fields->selectRow(row);
      if (first) m_fields->scrollToItem(m_fields->item(row, 0));
      first = false;
    }
    ++row;
  }
  return true;
}

void FileCheckerDialog::showRecord(const std::optional<submission::LineRecord>& record) {
  // Dropping the rows also deletes their items, and with them the earlier marks.
  m_fields->setRowCount(0);
  if (!record) {
    m_kind->clear();
    return;
  }
  QString caption = record->record + QStringLiteral(" (") + record->kind + u')';
  m_kind->setText(caption);
  // The rows must exist before setItem(), which does not place a cell outside the table; the table
  // then owns the items.
  m_fields->setRowCount(static_cast<int>(record->fields.size()));
  int row = 0;
  for (const submission::FieldSpan& f : record->fields) {
    const QStringList cells{f.no, f.title, QString::number(f.position), QString::number(f.width),
                            f.value};
    for (int c = 0; c < cells.size(); ++c)
      m_fields->setItem(row, c, new QTableWidgetItem(cells[c]));
    ++row;
  }
  m_fields->resizeColumnsToContents();
}

}  // namespace ye::ui
