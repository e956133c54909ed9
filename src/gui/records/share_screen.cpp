/*
 * Edits an employee's stock options, page by page, in five grids: four option sections and one for
 * remarks. The employee index m_current, the page number and the open tab together select the rows
 * that reload() reads into m_rows. Typing marks a row in m_pending; post() checks and saves that
 * row and shows it as saved. reload() forgets a pending row, so an edit worth keeping has to be
 * posted before it. m_quiet is raised while the code itself changes widgets, so that their signals
 * are not taken for the user's.
 */
#include "gui/records/share_screen.h"

#include "base/dates.h"
#include "gui/widgets/edit_grid.h"
#include "gui/widgets/messages.h"
#include "gui/widgets/page_keys.h"
#include "gui/widgets/progress_window.h"
#include "gui/widgets/row_grid.h"
#include "gui/widgets/view_only.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace ye::ui {

namespace {

namespace m = records::share_messages;

// The columns of a section page; the scheme's gain column only in sections B to D.
enum Column {
  // The order is shared with the headings in sectionTitles(), the texts in showRow() and the
  // column widths in the constructor, which go by position; a new column has to be added to them
  // as well. The columns from kPrice on are figures and are aligned to the right.
  kRcb,
  kCompany,
  kPlan,
  kGranted,
  kExercised,
  kPrice,
  kAtGrant,
  kAtExercise,
  kShares,
  kScheme,
  kNotQualifying,
  kGross,
  kColumns
};

// Indexed by tab: the first four go with records::kShareSections, the fifth is the remark page.
const char* const kTabCaptions[] = {"Employee Stock Option",
                                    "Enterprise Real Employee Stock Option", "Company Stock Option",
                                    "Start-UPs Option", "Remark"};
// Indexed by section 0 to 3. The first is empty because that page hides its scheme column.
const char* const kSchemeTitles[] = {"", "EESOP Scheme $", "CSOP Scheme $", "ERIS(Start Up)$"};

// section must be 0 to 3, the range of kSchemeTitles; the remark page sets headings of its own.
QStringList sectionTitles(int section) {
  QStringList t{QStringLiteral("RCB No"),
                QStringLiteral("Company name"),
                QStringLiteral("Plan Type"),
                QStringLiteral("ESOP/ESOW~Granted Date"),
                QStringLiteral("Date of ~Exercise of ~Stock Option"),
                QStringLiteral("Exercise ~Price of ~Stock Option"),
                QStringLiteral("Mkt Value ~at Time of Stock ~Option Grant $"),
                QStringLiteral("Mkt Value ~at Time of ~Exercise of Stock Option $"),
                QStringLiteral("Number of ~Shares Acquired"),
                QString::fromLatin1(kSchemeTitles[section]),
                QStringLiteral("Gross Amt Not ~Qualifying for ~Tax Exemption $"),
                QStringLiteral("Gross Amt ~of Stock ~Option Gain $")};
  // "~" breaks a heading's line.
  for (QString& s : t) s.replace(QLatin1Char('~'), QLatin1Char('\n'));
  return t;
}

// These three are results: showRow() makes their cells read-only, and post() does not read them
// back.
bool isGainColumn(int column) {
  return column == kScheme || column == kNotQualifying || column == kGross;
}

QString figure(const Scaled5& f) { return QString::fromStdString(f.toString(5)); }

// A number of shares without the zeros a whole count does not need.
QString shareCount(const Scaled5& f) {
  // 100.00000 loses its zeros down to "100." and then the point, giving "100"; 2.50000 becomes
  // "2.5". The loop relies on the decimal point to stop it, or 100 would lose its own zeros.
  QString s = figure(f);
  while (s.endsWith(QLatin1Char('0'))) s.chop(1);
  if (s.endsWith(QLatin1Char('.'))) s.chop(1);
  return s;
}

QString amount(const Money& m) { return QString::fromStdString(m.toString(2)); }

}  // namespace

// Builds the pickers, buttons and grids and connects them. The employees are loaded after that,
// because loading shows the first one and needs the grids in place.
ShareScreen::ShareScreen(data::Database& db, session::YearContext& context, QWidget* parent)
    : QDialog(parent), m_db(db), m_context(context) {
  setObjectName(QStringLiteral("TFormShare"));
  setWindowTitle(QStringLiteral("Stock Option Data Entry"));
  auto* layout = new QVBoxLayout(this);

  auto* pick = new QHBoxLayout;
  auto picker = [this, pick](const QString& caption, const char* name, int chars) {
    pick->addWidget(new QLabel(caption, this));
    auto* box = new QComboBox(this);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(true);
    // Otherwise Enter on an unknown text would add it as a new entry, and the picker's index would
    // no longer match the employee list.
    box->setInsertPolicy(QComboBox::NoInsert);
    // Typing moves to the first entry that starts with what was typed.
    box->completer()->setCompletionMode(QCompleter::PopupCompletion);
    box->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    box->setMinimumContentsLength(chars);
    pick->addWidget(box);
    return box;
  };
  m_code = picker(QStringLiteral("Employee Code "), "EmployeeCodePicker", 12);
  m_name = picker(QStringLiteral("Employee Name  "), "EmployeeNamePicker", 30);
  // where turns the current index and the number of employees into the target. With 5 employees
  // and index 4, ">" gives qMin(4, 5) = 4, so the last one stays; "<" stops at 0 in the same way.
  auto navigate = [this, pick](const QString& caption, const char* name, auto where) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setMaximumWidth(40);
    pick->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this, where] {
      // Without employees "|<" would ask for index 0 of an empty list.
      if (m_byNo.empty()) return;
      showEmployee(where(m_current, static_cast<int>(m_byNo.size())));
    });
  };
  navigate(QStringLiteral("|<"), "FirstButton", [](int, int) { return 0; });
  navigate(QStringLiteral("<"), "PriorButton", [](int at, int) { return qMax(0, at - 1); });
  navigate(QStringLiteral(">"), "NextButton", [](int at, int n) { return qMin(n - 1, at + 1); });
  navigate(QStringLiteral(">|"), "LastButton", [](int, int n) { return n - 1; });
  pick->addStretch();
  layout->addLayout(pick);

  auto* options = new QHBoxLayout;
  options->addWidget(new QLabel(QStringLiteral("Next Page No"), this));
  m_page = new QSpinBox(this);
  m_page->setObjectName(QStringLiteral("NextPageNoSpin"));
  m_page->setRange(1, 9999);
  options->addWidget(m_page);
  m_populateRcb = new QCheckBox(QStringLiteral("Populate RCB No"), this);
  m_populateRcb->setObjectName(QStringLiteral("PopulateRcbCheck"));
  options->addWidget(m_populateRcb);
  options->addStretch();
  auto button = [this, options](const QString& caption, const char* name) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    options->addWidget(b);
    return b;
  };
  QPushButton* newButton = button(QStringLiteral("&New"), "NewButton");
  QPushButton* saveButton = button(QStringLiteral("&Save"), "SaveButton");
  QPushButton* deleteButton = button(QStringLiteral("&Delete"), "DeleteButton");
  QPushButton* recalcButton = button(QStringLiteral("&Recalculate"), "RecalculateButton");
  options->addWidget(makeCloseButton(this));
  layout->addLayout(options);

  m_pages = new QTabWidget(this);
  addPageKeys(this, m_pages);
  m_pages->setObjectName(QStringLiteral("SharePages"));
  // Pages 0 to 3 are the option sections with twelve columns, page 4 the remarks with two. A
  // grid's position in m_grids equals its tab index, which currentGrid() relies on.
  for (int s = 0; s < 5; ++s) {
    const bool remark = s == 4;
    auto* grid = new QTableWidget(0, remark ? 2 : kColumns, m_pages);
    grid->setObjectName(remark ? QStringLiteral("RemarkGrid")
                               : records::kShareSections[s] + QStringLiteral("Grid"));
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                          QAbstractItemView::DoubleClicked);
    grid->verticalHeader()->hide();
    auto* delegate = new GridDelegate(grid);
    if (remark) {
      grid->setHorizontalHeaderLabels({QStringLiteral("Remark 1"), QStringLiteral("Remark 2")});
      delegate->setMaxLength(0, 100);
      delegate->setMaxLength(1, 100);
      setColumnWidthsInChars(grid, {50, 50});
    } else {
      grid->setHorizontalHeaderLabels(sectionTitles(s));
      delegate->setChoices(kPlan, {{QString(), QString()},
                                   {QStringLiteral("ESOP"), QStringLiteral("ESOP")},
                                   {QStringLiteral("ESOW"), QStringLiteral("ESOW")}});
      delegate->setMaxLength(kRcb, 15);
      delegate->setMaxLength(kCompany, 40);
      setColumnWidthsInChars(grid, {12, 30, 6, 12, 12, 12, 14, 16, 12, 12, 14, 12});
      // Hidden and not left out, so the Column numbers hold on the four section pages alike.
      if (s == 0) grid->setColumnHidden(kScheme, true);
    }
    grid->setItemDelegate(delegate);
    m_pages->addTab(grid, QString::fromLatin1(kTabCaptions[s]));
    m_grids.push_back(grid);
    // Fires for the texts set by showRow() as well; cellEdited() sifts those out by m_quiet.
    connect(grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
      if (item->tableWidget() == currentGrid()) cellEdited(item->row());
    });
    connect(grid, &QTableWidget::currentCellChanged, this,
            [this, grid](int row, int, int previousRow, int) {
              if (grid == currentGrid()) currentMoved(row, previousRow);
            });
  }
  layout->addWidget(m_pages, 1);

  connect(m_code, &QComboBox::activated, this, [this] { pickByCode(); });
  connect(m_name, &QComboBox::activated, this, [this] { pickByName(); });
  // Catches a text that was typed and then left without choosing an entry from the list.
  connect(m_code->lineEdit(), &QLineEdit::editingFinished, this,
          [this] { checkPickerText(m_code, false); });
  connect(m_name->lineEdit(), &QLineEdit::editingFinished, this,
          [this] { checkPickerText(m_name, true); });
  connect(m_page, &QSpinBox::valueChanged, this, [this] {
    // showEmployee() sets the page to 1 under m_quiet and reloads by itself, so nothing is left to
    // do here.
    if (m_quiet) return;
    finishEditing();
    post();
    reload();
  });
  connect(m_pages, &QTabWidget::currentChanged, this, [this] {
    if (m_quiet) return;
    // The row in edit belongs to the page left; it is stored before the other page shows.
    post();
    reload();
  });
  connect(newButton, &QPushButton::clicked, this, &ShareScreen::newPage);
  connect(saveButton, &QPushButton::clicked, this, &ShareScreen::save);
  connect(deleteButton, &QPushButton::clicked, this, &ShareScreen::deletePage);
  connect(recalcButton, &QPushButton::clicked, this, &ShareScreen::recalculate);

  std::vector<QAbstractItemView*> grids(m_grids.begin(), m_grids.end());
  m_viewOnly =
      applyViewOnly(m_context, this, {newButton, saveButton, deleteButton, recalcButton}, grids);

  m_progress = new ProgressWindow(this);
  m_progress->setObjectName(QStringLiteral("ShareRecalcProgress"));
  loadEmployees();
  resize(1100, 520);
}

ShareScreen::~ShareScreen() = default;

// Empty while no employee is shown, that is with m_current at -1.
QString ShareScreen::currentEmployee() const {
  return m_current >= 0 ? m_byNo[m_current].empNo : QString();
}

// Reads the employees in two orders. m_code is filled from m_byNo and m_name from m_byName, so a
// picker's index is an index into its own list. If either read fails, both pickers stay empty.
void ShareScreen::loadEmployees() {
  auto byNo = records::shareEmployees(m_db, m_context, records::ShareOrder::EmpNo);
  auto byName = records::shareEmployees(m_db, m_context, records::ShareOrder::EmpName);
  if (!byNo || !byName) {
    showError(this, !byNo ? byNo.message() : byName.message());
    return;
  }
  m_byNo = std::move(*byNo);
  m_byName = std::move(*byName);
  m_quiet = true;
  for (const auto& e : m_byNo) m_code->addItem(e.empNo);
  for (const auto& e : m_byName) m_name->addItem(e.name);
  m_quiet = false;
  // With no employees, -1 clears the pickers and the grid.
  showEmployee(m_byNo.empty() ? -1 : 0);
}

// index counts in m_byNo, or is -1 for nobody. The row in edit is stored first, and a refusal
// cancels the move, since the reload would lose the typed values.
void ShareScreen::showEmployee(int index) {
  finishEditing();
  if (!post()) return;
  m_current = index;
  m_quiet = true;
  if (index >= 0) {
    m_code->setCurrentIndex(index);
    const QString empNo = m_byNo[index].empNo;
    // Matched by number and not by name, as two employees can bear the same name.
    for (int i = 0; i < static_cast<int>(m_byName.size()); ++i)
      if (m_byName[i].empNo == empNo) m_name->setCurrentIndex(i);
  } else {
    m_code->setCurrentIndex(-1);
    m_name->setCurrentIndex(-1);
  }
  // Another employee starts on his first page.
  m_page->setValue(1);
  m_quiet = false;
  reload();
}

// The code picker has the order of m_byNo, so its index is passed on unchanged.
void ShareScreen::pickByCode() {
  if (m_quiet) return;
  showEmployee(m_code->currentIndex());
}

// Translates a position in the name order into one in the number order. For an employee who comes
// first by name but third by number, i is 0 and showEmployee() gets 2.
void ShareScreen::pickByName() {
  if (m_quiet) return;
  const int i = m_name->currentIndex();
  if (i < 0) return;
  for (int k = 0; k < static_cast<int>(m_byNo.size()); ++k)
    if (m_byNo[k].empNo == m_byName[i].empNo) showEmployee(k);
}

// Runs when typing in a picker ends, by Enter or by leaving it, and turns the text into a choice.
// An unknown text is reported and replaced by the employee on the screen; an empty one is replaced
// without a message.
void ShareScreen::checkPickerText(QComboBox* picker, bool byName) {
  if (m_quiet) return;
  const QString text = picker->currentText().trimmed();
  // Names match whatever their case, codes in the exact case only.
  const int found = picker->findText(text, byName ? Qt::MatchFixedString : Qt::MatchExactly);
  if (found < 0) {
    if (!text.isEmpty()) showError(this, m::kUnknownEmployee);
    // The picker shows the employee on the screen again.
    m_quiet = true;
    if (m_current >= 0) {
      m_code->setCurrentIndex(m_current);
      m_code->setEditText(m_byNo[m_current].empNo);
      m_name->setEditText(m_byNo[m_current].name);
    }
    m_quiet = false;
    return;
  }
  picker->setCurrentIndex(found);
  if (byName)
    pickByName();
  else if (found != m_current)
    pickByCode();
}

QTableWidget* ShareScreen::currentGrid() const {
  return m_grids[static_cast<std::size_t>(qMax(0, m_pages->currentIndex()))];
}

// Tabs 0 to 3 map to the section types by position; the fifth gives the remark type.
QString ShareScreen::currentType() const {
  const int i = m_pages->currentIndex();
  return i >= 0 && i < 4 ? records::kShareSections[i] : records::kRemarkType;
}

// Fills the open grid with what the database holds for the employee, page number and tab.
// m_pending is reset because it is an index into the old m_rows and would point at an unrelated
// row afterwards.
void ShareScreen::reload() {
  m_pending = -1;
  m_rows.clear();
  QTableWidget* grid = currentGrid();
  m_quiet = true;
  // Dropping the rows deletes their cells, so showRow() makes new ones and sets their flags and
  // alignment afresh.
  grid->setRowCount(0);
  if (m_current >= 0) {
    auto rows =
        records::pageRows(m_db, m_context, currentEmployee(), m_page->value(), currentType());
    if (!rows) {
      // Lifted before the early return; left raised, it would make the screen ignore later edits.
      m_quiet = false;
      showError(this, rows.message());
      return;
    }
    m_rows = std::move(*rows);
  }
  grid->setRowCount(static_cast<int>(m_rows.size()));
  for (int r = 0; r < static_cast<int>(m_rows.size()); ++r) showRow(r);
  if (!m_rows.empty()) grid->setCurrentCell(0, 0);
  m_quiet = false;
}

// Writes one entry of m_rows into the open grid, which must be the grid of that row's type. A
// text's position in the list is its grid column.
void ShareScreen::showRow(int row) {
  QTableWidget* grid = currentGrid();
  const records::ShareRow& s = m_rows[row];
  QStringList texts;
  if (s.type == records::kRemarkType) {
    texts = {s.remark1, s.remark2};
  } else {
    texts = {s.rcbNo,
             s.companyName,
             s.shareType,
             formatDate(s.granted),
             formatDate(s.exercised),
             figure(s.price),
             figure(s.atGrant),
             figure(s.atExercise),
             shareCount(s.shares),
             amount(s.gains.scheme),
             amount(s.gains.grossNotQualifying),
             amount(s.gains.gross)};
  }
  // Saved and put back instead of simply cleared: reload() calls this with the flag already up and
  // needs it up for the rows that follow.
  const bool quiet = m_quiet;
  m_quiet = true;
  for (int c = 0; c < texts.size(); ++c) {
    QTableWidgetItem* item = grid->item(row, c);
    // Flags and alignment are set once, when the cell is made; later calls reuse the cell and
    // change its text.
    if (!item) {
      item = new QTableWidgetItem;
      // The gains are computed, never typed.
      if (s.type != records::kRemarkType && isGainColumn(c))
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
      if (s.type != records::kRemarkType && c >= kPrice)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      grid->setItem(row, c, item);
    }
    item->setText(texts[c]);
    if (c == kPlan && s.type != records::kRemarkType) item->setData(Qt::EditRole, texts[c]);
  }
  m_quiet = quiet;
}

// Notes which row has changed and leaves the storing to post().
void ShareScreen::cellEdited(int row) {
  if (m_quiet || row < 0 || row >= static_cast<int>(m_rows.size())) return;
  m_pending = row;
}

// A move within the row, or away from a row without changes, does nothing. Typing in row 2 and
// going to row 5 gets through, as m_pending and previousRow are both 2.
void ShareScreen::currentMoved(int row, int previousRow) {
  if (m_quiet || row == previousRow || m_pending < 0 || m_pending != previousRow) return;
  // Leaving the row stores it once the move is over; a refused row takes the cursor back.
  QTimer::singleShot(0, this, [this, previousRow] {
    // By the time the timer runs, the row may have been stored or dropped in another way, and then
    // nothing is left to do.
    if (m_pending != previousRow) return;
    // Going back calls currentMoved() again, this time with the row just left as previousRow; that
    // one is not pending, so it ends there.
    if (!post()) currentGrid()->setCurrentCell(previousRow, 0);
  });
}

// Stores the pending row; with none pending it returns true at once. On false the reason has been
// shown, m_pending is kept and the typed texts stay in the grid for correction, so a caller that
// would replace the rows has to stop.
bool ShareScreen::post() {
  // Closing an open editor can mark its row through cellEdited(), so this comes before m_pending
  // is tested.
  finishEditing();
  if (m_pending < 0) return true;
  const int row = m_pending;
  QTableWidget* grid = currentGrid();
  // Works on a copy, so a refused value leaves m_rows in the stored state that dropPending() falls
  // back on.
  records::ShareRow r = m_rows[row];
  auto cell = [&](int c) {
    return grid->item(row, c) ? grid->item(row, c)->text().trimmed() : QString();
  };
  if (r.type == records::kRemarkType) {
    r.remark1 = cell(0);
    r.remark2 = cell(1);
  } else {
    r.rcbNo = cell(kRcb);
    r.companyName = cell(kCompany);
    r.shareType = cell(kPlan);
    // An empty date cell is let through; a text that does not give a valid date stops the save.
    for (auto [column, date] :
         {std::pair{kGranted, &r.granted}, std::pair{kExercised, &r.exercised}}) {
      const QString text = cell(column);
      *date = parseDate(text);
      if (!text.isEmpty() && !date->isValid()) {
        showError(this, QStringLiteral("%1 is not a date (DD/MM/YYYY).").arg(text));
        return false;
      }
    }
    for (auto [column, value] :
         {std::pair{kPrice, &r.price}, std::pair{kAtGrant, &r.atGrant},
          std::pair{kAtExercise, &r.atExercise}, std::pair{kShares, &r.shares}}) {
      const auto parsed = records::parseShareFigure(cell(column));
      if (!parsed) {
        showError(this, QStringLiteral("%1 is not a number.").arg(cell(column)));
        return false;
      }
      *value = *parsed;
    }
  }
  auto saved = records::saveShareRow(m_db, m_context, r);
  if (!saved) {
    showError(this, saved.message());
    return false;
  }
  // The row as the save returns it replaces the old one, and showRow() brings its gains onto the
  // screen.
  m_rows[row] = *saved;
  m_pending = -1;
  showRow(row);
  // These are warnings about a row already stored; they neither undo it nor change the result.
  for (const records::Finding& f : records::pageFindings(r.empNo, r.page)) warn(this, f.text);
  return true;
}

// Gives up the edit by writing the texts again from m_rows, which still holds the values from
// before the typing.
void ShareScreen::dropPending() {
  if (m_pending < 0) return;
  const int row = m_pending;
  m_pending = -1;
  showRow(row);
}

void ShareScreen::newPage() {
  finishEditing();
  if (!post()) return;
  // A code typed but not yet taken over differs from the employee on the screen, and the new page
  // would go to someone other than the one named in the picker.
  if (m_current < 0 || m_code->currentText().trimmed() != currentEmployee()) {
    showError(this, m::kNotCurrentEmployee);
    return;
  }
  // From here until reload() the open grid is the first section's while m_rows may still hold
  // another tab's rows. That is why the reload comes before a failure is reported.
  m_quiet = true;
  m_pages->setCurrentIndex(0);
  m_quiet = false;
  auto added = records::newSharePage(m_db, m_context, currentEmployee(), m_page->value(),
                                     m_populateRcb->isChecked());
  reload();
  if (!added) {
    showError(this, added.message());
    return;
  }
  for (const records::Finding& f : records::pageFindings(currentEmployee(), m_page->value()))
    warn(this, f.text);
}

// Does nothing when no row is pending; a refusal has already been reported by post().
void ShareScreen::save() { post(); }

// The pending edit is given up only after the user has agreed, and without being stored, as its
// page is going away. The deletion is given the employee and page number but no section.
void ShareScreen::deletePage() {
  finishEditing();
  if (m_current < 0 || !confirm(this, m::kDeleteQuestion)) return;
  dropPending();
  auto gone = records::deleteSharePage(m_db, m_context, currentEmployee(), m_page->value());
  if (!gone) showError(this, gone.message());
  reload();
}

// Stores the pending row first, because the calculation works through its own connection and
// cannot see what is still in the grid.
void ShareScreen::recalculate() {
  finishEditing();
  if (!post()) return;
  const session::YearContext context = m_context;
  auto run = runOnOwnConnection<records::ShareRecalc>(
      *m_progress, m_db, [&](data::Database& own, Progress& progress) {
        return records::recalculateShares(own, context, progress);
      });
  if (!run) {
    showError(this, run.message());
    return;
  }
  if (run->employees == 0) {
    inform(this, m::kNoEmployee);
    return;
  }
  // Goes back to the first tab without setting off the tab handler; the reload() below then reads
  // the new figures.
  m_quiet = true;
  m_pages->setCurrentIndex(0);
  m_quiet = false;
  reload();
  // Refused rows do not make the run a failure: they are listed, and the closing message follows
  // in either case.
  if (!run->refused.empty()) {
    QStringList lines;
    for (const records::Finding& f : run->refused)
      lines << QStringLiteral("Employee# %1: %2").arg(f.empNo, f.text);
    showError(this, QStringLiteral("These rows were left as they were:\n") + lines.join(u'\n'));
  }
  inform(this, m::kRecalculated);
}

void ShareScreen::finishEditing() { commitOpenEditor(currentGrid()); }

// Escape and the window's close button arrive here through QDialog. With a row pending, yes stores
// it, and a refusal keeps the dialog open; no drops the edit and closes.
void ShareScreen::reject() {
  finishEditing();
  if (m_pending >= 0) {
    if (confirm(this, m::kSaveQuestion)) {
      if (!post()) return;
    } else {
      dropPending();
    }
  }
  QDialog::reject();
}

}  // namespace ye::ui
