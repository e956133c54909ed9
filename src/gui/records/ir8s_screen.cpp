/*
 * Shows one employee's month rows and refund rows in two grids and writes edits back row by row.
 * Typed amounts and dates pass a delegate's prefix check, then the model's setData parses them and
 * marks the row changed; the grid's RowStorer hands the row to storeMonth or storeRefund, which
 * save it and put the stored version back into the model. Both saves use the number in m_empNo, so
 * edits have to be stored before it changes. Generating or deleting a whole page ends by reading
 * the pages again.
 */
#include "gui/records/ir8s_screen.h"

#include "base/dates.h"
#include "gui/widgets/employee_picker.h"
#include "gui/widgets/messages.h"
#include "gui/widgets/page_keys.h"
#include "gui/widgets/row_grid.h"
#include "gui/widgets/view_only.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace ye::ui {

namespace {

namespace m = records::ir8s_messages;

// Column titles: "~" breaks the line.
QStringList titles(std::initializer_list<const char*> texts) {
  QStringList out;
  for (const char* t : texts)
    out << QString::fromLatin1(t).replace(QLatin1Char('~'), QLatin1Char('\n'));
  return out;
}

// An absent amount shows as an empty cell while a zero shows as a number, so the two can be told
// apart in the grid.
QString shownAmount(const std::optional<Money>& amount) {
  return amount ? QString::fromStdString(amount->toString(2)) : QString();
}

using Refused = std::function<void(const QString&)>;

// Takes a typed amount into `into`, or tells why not.
bool takeAmount(const QVariant& value, std::optional<Money>& into, const Refused& refused) {
  auto parsed = records::parseGridAmount(value.toString());
  if (!parsed) {
    refused(parsed.message());
    return false;
  }
  into = *parsed;
  return true;
}

// Blank text is let through without a message; other text has to parse to a valid date. On false
// `into` is untouched, as in takeAmount.
bool takeDate(const QVariant& value, QDate& into, const Refused& refused) {
  const QString text = value.toString().trimmed();
  const QDate date = parseDate(text);
  if (!text.isEmpty() && !date.isValid()) {
    refused(QStringLiteral("%1 is not a date (DD/MM/YYYY).").arg(text));
    return false;
  }
  into = date;
  return true;
}

// Limits what can be typed, not what it means: up to ten digits, slashes or hyphens, the length of
// DD/MM/YYYY. Something like 99/99/9999 passes here and is left for takeDate to judge.
bool isDatePrefix(const QString& text) {
  static const QRegularExpression re(QStringLiteral("^[0-9/-]{0,10}$"));
  return re.match(text.trimmed()).hasMatch();
}

// Amount columns are offset by one from a row's amounts: column 1 reads amounts[0] and column 8,
// the last, reads amounts[7].
enum MonthColumn { kPeriod = 0, kFirstAmount = 1 };

// The order has to match the titles in RefundRowsModel and the widths set by the screen, as all
// three are matched by position. kRefundColumns stays last so that it equals the number of
// columns, 10.
enum RefundColumn {
  kAddWages,
  kAddFrom,
  kAddTo,
  kAddPaid,
  kEeInt,
  kEeRefund,
  kErInt,
  kErRefund,
  kRefundEeDate,
  kRefundErDate,
  kRefundColumns
};

// These five columns go through date(), the other five through amount(). A new date column has to
// be added here too, or it would be parsed as money.
bool isRefundDate(int column) {
  return column == kAddFrom || column == kAddTo || column == kAddPaid || column == kRefundEeDate ||
         column == kRefundErDate;
}

}  // namespace

// Presents the month rows as editable cells. A refused value is told through m_refused and leaves
// the old one in place; an accepted one ends in changed().
class Ir8sMonthsModel : public RowsModel<records::Ir8sMonth> {
 public:
  Ir8sMonthsModel(Refused refused, QObject* parent)
      : RowsModel(titles({"Period", "Ordinary~ Wages", "Ordinary~ Er CPF", "Ordinary~ Ee CPF",
                          "Additional~Wages", "Additional ~ Er CPF", "Additioanl~ Ee CPF",
                          "Approved~Ord CPF", "Approved~Add CPF"}),
                  parent),
        m_refused(std::move(refused)) {}

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    if (role == Qt::TextAlignmentRole && index.column() != kPeriod)
      return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    const records::Ir8sMonth& r = at(index.row());
    if (index.column() == kPeriod) return r.period;
    return shownAmount(r.amounts[index.column() - kFirstAmount]);
  }

  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (!index.isValid() || role != Qt::EditRole) return false;
    records::Ir8sMonth& r = edit(index.row());
    if (index.column() == kPeriod) {
      const QString period = value.toString().trimmed();
      // An unchanged period returns before the check, so leaving the cell as it was raises no
      // message and does not reach changed().
      if (period == r.period) return false;
      if (Status s = records::checkTypedPeriod(m_context, period); !s) {
        m_refused(s.message());
        return false;
      }
      r.period = period;
    } else {
      std::optional<Money> amount;
      if (!takeAmount(value, amount, m_refused)) return false;
      // Two absent amounts count as equal, but an absent amount and a zero do not, so clearing a
      // cell that held 0.00 is a change.
      if (amount == r.amounts[index.column() - kFirstAmount]) return false;
      r.amounts[index.column() - kFirstAmount] = amount;
    }
    changed(index.row());
    return true;
  }

  // The model keeps its own copy for checkTypedPeriod; it has to be set before a period is typed,
  // and again if the screen's context changes.
  void setContext(const session::YearContext& context) { m_context = context; }

 private:
  Refused m_refused;
  session::YearContext m_context;
};

// Follows the pattern of the months with dates and amounts mixed: isRefundDate decides which
// accessor and which parser a cell uses.
class RefundRowsModel : public RowsModel<records::RefundRow> {
 public:
  RefundRowsModel(Refused refused, QObject* parent)
      : RowsModel(titles({"OW or AW~Wages", "OW or AW~Wages~From Date", "OW or AW~Wages~To Date",
                          "OW or AW~Wages~Paid Date", "Employee's~Interest~Refund",
                          "Employee's~Refund", "Employer's~Interest", "Employer's~Refund",
                          "Employee~Refund~date", "Employer~Refund~Date"}),
                  parent),
        m_refused(std::move(refused)) {}

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    if (role == Qt::TextAlignmentRole && !isRefundDate(index.column()))
      return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    // A copy of the row, because date() and amount() take a non-const reference so that setData
    // can assign through them.
    records::RefundRow r = at(index.row());
    if (isRefundDate(index.column())) return formatDate(date(r, index.column()));
    return shownAmount(amount(r, index.column()));
  }

  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (!index.isValid() || role != Qt::EditRole) return false;
    records::RefundRow& r = edit(index.row());
    if (isRefundDate(index.column())) {
      QDate d;
      if (!takeDate(value, d, m_refused)) return false;
      if (d == date(r, index.column())) return false;
      date(r, index.column()) = d;
    } else {
      std::optional<Money> a;
      if (!takeAmount(value, a, m_refused)) return false;
      if (a == amount(r, index.column())) return false;
      amount(r, index.column()) = a;
    }
    changed(index.row());
    return true;
  }

 private:
  // Returns the field itself, to be read or assigned. The default stands for kRefundErDate, and an
  // amount column would land there too, so callers test isRefundDate first. The same holds for
  // amount(), whose default is kErRefund.
  static QDate& date(records::RefundRow& r, int column) {
    switch (column) {
      case kAddFrom:
        return r.addFrom;
      case kAddTo:
        return r.addTo;
      case kAddPaid:
        return r.addPaid;
      case kRefundEeDate:
        return r.refundEe;
      default:
        return r.refundEr;
    }
  }
  static std::optional<Money>& amount(records::RefundRow& r, int column) {
    switch (column) {
      case kAddWages:
        return r.addWages;
      case kEeInt:
        return r.eeInterest;
      case kEeRefund:
        return r.eeRefund;
      case kErInt:
        return r.erInterest;
      default:
        return r.erRefund;
    }
  }

  Refused m_refused;
};

// Builds the window from top to bottom, then loads it. The last steps depend on the earlier ones:
// chooseEmployee uses the models, grids and row storers through storeAll and loadPages, so these
// have to exist before it runs.
Ir8sScreen::Ir8sScreen(data::Database& db, session::YearContext& context, QWidget* parent)
    : QDialog(parent), m_db(db), m_context(context) {
  setObjectName(QStringLiteral("TFormIR8SS"));
  setWindowTitle(QStringLiteral("IR8S FORM"));
  auto* layout = new QVBoxLayout(this);

  // The pickers and the way through the list.
  auto* top = new QGridLayout;
  m_byCode = new EmployeePicker(this, "EmpCodeCombo", SearchRule::Prefix);
  m_byName =
      new EmployeePicker(this, "EmpNameCombo", SearchRule::Prefix, EmployeePicker::Shown::Name);
  auto* codeLabel = new QLabel(QStringLiteral("Employee Code "), this);
  codeLabel->setBuddy(m_byCode);
  auto* nameLabel = new QLabel(QStringLiteral("Employee Name  "), this);
  nameLabel->setBuddy(m_byName);
  top->addWidget(codeLabel, 0, 0);
  top->addWidget(m_byCode, 0, 1);
  top->addWidget(nameLabel, 1, 0);
  top->addWidget(m_byName, 1, 1);
  auto* navigation = new QHBoxLayout;
  const struct {
    const char* name;
    const char* text;
    const char* tip;
    int delta;
  } moves[] = {{"FirstButton", "|<", "First employee", -2},
               {"PriorButton", "<", "Previous employee", -1},
               {"NextButton", ">", "Next employee", 1},
               {"LastButton", ">|", "Last employee", 2}};
  for (const auto& move : moves) {
    auto* b = new QPushButton(QString::fromLatin1(move.text), this);
    b->setObjectName(QString::fromLatin1(move.name));
    b->setToolTip(QString::fromLatin1(move.tip));
    b->setAutoDefault(false);
    // Copied, since the lambda runs after the loop's `move` is gone.
    const int delta = move.delta;
    connect(b, &QPushButton::clicked, this, [this, delta] { step(delta); });
    navigation->addWidget(b);
  }
  navigation->addStretch(1);
  top->addLayout(navigation, 0, 2);
  top->setColumnStretch(2, 1);
  layout->addLayout(top);
  for (QComboBox* picker : {m_byCode, m_byName}) {
    // `activated` comes from a choice by the user and not from an index set in code, so showing an
    // employee in the pickers does not lead back here.
    connect(picker, &QComboBox::activated, this, [this, picker](int index) {
      chooseEmployee(picker->itemData(index, Qt::UserRole).toString());
    });
    picker->installEventFilter(this);
  }

  // The two pages.
  const Refused refused = [this](const QString& message) { refuse(message); };
  m_months = new Ir8sMonthsModel(refused, this);
  m_months->setContext(m_context);
  m_refunds = new RefundRowsModel(refused, this);
  m_pages = new QTabWidget(this);
  addPageKeys(this, m_pages);
  m_pages->setObjectName(QStringLiteral("PageControl"));
  auto makeGrid = [this](QAbstractItemModel* model, const char* name) {
    auto* grid = new QTableView(this);
    grid->setModel(model);
    setUpGrid(grid, QString::fromLatin1(name));
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    return grid;
  };
  m_monthGrid = makeGrid(m_months, "Ir8sGrid");
  m_refundGrid = makeGrid(m_refunds, "RefundGrid");
  auto* amounts = new CheckedTextDelegate(records::isGridAmountPrefix, this);
  auto* dates = new CheckedTextDelegate(isDatePrefix, this);
  for (int c = kFirstAmount; c < m_months->columnCount(); ++c)
    m_monthGrid->setItemDelegateForColumn(c, amounts);
  for (int c = 0; c < kRefundColumns; ++c)
    m_refundGrid->setItemDelegateForColumn(c, isRefundDate(c) ? dates : amounts);
  setColumnWidthsInChars(m_monthGrid, {8, 12, 12, 12, 12, 12, 12, 12, 12});
  setColumnWidthsInChars(m_refundGrid, {12, 10, 10, 10, 12, 12, 12, 12, 10, 10});
  m_pages->addTab(m_monthGrid, QStringLiteral("IR8S DETAILS"));
  m_pages->addTab(m_refundGrid, QStringLiteral("REFUND INFO"));
  layout->addWidget(m_pages, 1);
  // The storers call back with a row's index when it is to be stored; storeMonth and storeRefund
  // do the save and return false when the row was refused.
  m_monthRows = new RowStorer(m_monthGrid, *m_months, [this](int row) { return storeMonth(row); });
  m_monthRows->keepRefusedRows(kPeriod);
  m_refundRows =
      new RowStorer(m_refundGrid, *m_refunds, [this](int row) { return storeRefund(row); });
  m_refundRows->keepRefusedRows(kAddWages);

  // Keys of the grids, also while a cell is being edited.
  auto addKey = [this](QTableView* grid, const char* name, const QString& text,
                       const QKeySequence& key, std::function<void()> act) {
    auto* action = new QAction(text, grid);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(key);
    // A cell's editor is a descendant of the grid, so this context reaches it. It also keeps the
    // two Insert actions apart, as each answers only inside its own grid.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(action, &QAction::triggered, this, std::move(act));
    grid->addAction(action);
    return action;
  };
  QAction* keys[] = {addKey(m_monthGrid, "DeleteRowAction", QStringLiteral("Delete"),
                            QKeySequence(Qt::Key_F4), [this] { deleteMonth(); }),
                     addKey(m_monthGrid, "InsertMonthAction", QStringLiteral("Insert"),
                            QKeySequence(Qt::Key_Insert), [this] { appendRow(); }),
                     addKey(m_refundGrid, "InsertRefundAction", QStringLiteral("Insert"),
                            QKeySequence(Qt::Key_Insert), [this] { appendRow(); })};

  auto* buttons = new QHBoxLayout;
  auto button = [&](const QString& caption, const char* name, void (Ir8sScreen::*act)()) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, act);
    buttons->addWidget(b);
    return b;
  };
  QWidget* writers[] = {button(QStringLiteral("&New"), "NewButton", &Ir8sScreen::generate),
                        button(QStringLiteral("&Save"), "SaveButton", &Ir8sScreen::save),
                        button(QStringLiteral("&Cancel"), "CancelButton", &Ir8sScreen::cancel),
                        button(QStringLiteral("&Delete"), "DeleteButton", &Ir8sScreen::deleteAll)};
  buttons->addStretch(1);
  buttons->addWidget(makeCloseButton(this));
  layout->addLayout(buttons);
  if (applyViewOnly(m_context, this, {std::begin(writers), std::end(writers)},
                    {m_monthGrid, m_refundGrid})) {
    m_viewOnly = true;
    for (QAction* a : keys) a->setEnabled(false);
  }

  loadEmployees();
  // With no employees the empty number equals m_empNo, so nothing is stored and the pages are
  // cleared.
  chooseEmployee(m_employees.empty() ? QString() : m_employees.front().empNo);
  m_designedSize = QSize(980, 520);
  resize(m_designedSize);
}

Ir8sScreen::~Ir8sScreen() = default;

// Reads the employees twice, in number order for m_byCode and in name order for m_byName. Both
// reads have to succeed before anything is replaced, so one picker is not renewed without the
// other. The number list is kept in m_employees because step() walks it.
void Ir8sScreen::loadEmployees() {
  auto byNumber = records::ir8sEmployees(m_db, m_context, records::EmployeeOrder::EmpNo);
  auto byName = records::ir8sEmployees(m_db, m_context, records::EmployeeOrder::EmpName);
  if (!byNumber || !byName) {
    showError(this, byNumber ? byName.message() : byNumber.message());
    return;
  }
  m_employees = std::move(*byNumber);
  m_byCode->setEmployees(m_employees);
  m_byName->setEmployees(*byName);
  m_byCode->showEmployee(m_empNo);
  m_byName->showEmployee(m_empNo);
}

void Ir8sScreen::chooseEmployee(const QString& empNo) {
  if (empNo != m_empNo && !storeAll()) {
    // The rows in edit were refused: the employee shown stays.
    m_byCode->showEmployee(m_empNo);
    m_byName->showEmployee(m_empNo);
    return;
  }
  // Changed only after the store: storeMonth and storeRefund save under m_empNo, so an earlier
  // change would file the old rows under the new employee.
  m_empNo = empNo;
  m_byCode->showEmployee(m_empNo);
  m_byName->showEmployee(m_empNo);
  loadPages();
}

// Replaces what both models hold with what the database has. The two reads stand alone: when one
// fails its grid goes empty, so rows of the previous employee do not remain under the new number,
// and the other page still fills.
void Ir8sScreen::loadPages() {
  if (m_empNo.isEmpty()) {
    m_months->setRows({});
    m_refunds->setRows({});
    return;
  }
  auto months = records::ir8sMonths(m_db, m_context, m_empNo);
  auto refunds = records::refundRows(m_db, m_context, m_empNo);
  {
    // Both holds last to the end of the block, so they cover the replacing of the rows and the
    // cursor moves. Errors are told after it, when the holds are released, because a message box
    // runs its own event loop.
    const auto holdMonths = m_monthRows->hold();
    const auto holdRefunds = m_refundRows->hold();
    m_months->setRows(months ? std::move(*months) : std::vector<records::Ir8sMonth>{});
    m_refunds->setRows(refunds ? std::move(*refunds) : std::vector<records::RefundRow>{});
    if (m_months->rowCount() > 0) m_monthGrid->setCurrentIndex(m_months->index(0, kPeriod));
    if (m_refunds->rowCount() > 0) m_refundGrid->setCurrentIndex(m_refunds->index(0, kAddWages));
  }
  if (!months) showError(this, months.message());
  if (!refunds) showError(this, refunds.message());
}

// Moves from the current employee's place in m_employees; 2 and -2 are marks for the ends, not
// distances. A step past an end stays there: with 5 employees `last` is 4, and one step on from
// place 4 gives 5, bounded back to 4. If the employee is no longer listed, a single step goes to
// the first.
void Ir8sScreen::step(int delta) {
  if (m_employees.empty()) return;
  int at = -1;
  for (size_t i = 0; i < m_employees.size(); ++i)
    if (m_employees[i].empNo == m_empNo) at = static_cast<int>(i);
  const int last = static_cast<int>(m_employees.size()) - 1;
  int to = 0;
  switch (delta) {
    case -2:
      to = 0;
      break;
    case 2:
      to = last;
      break;
    default:
      to = at < 0 ? 0 : qBound(0, at + delta, last);
  }
  chooseEmployee(m_employees[static_cast<size_t>(to)].empNo);
}

// Stops at the first refusal: when a month is refused, the refund rows are not tried.
bool Ir8sScreen::storeAll() { return m_monthRows->storeAll() && m_refundRows->storeAll(); }

// The row returned by the save replaces the one in the model, so later steps such as deleteMonth,
// which reads storedPeriod, work on the stored version. On failure the model's row stays as typed.
bool Ir8sScreen::storeMonth(int row) {
  auto stored = records::saveIr8sMonth(m_db, m_context, m_empNo, m_months->at(row));
  if (!stored) {
    showError(this, stored.message());
    return false;
  }
  m_months->setStored(row, std::move(*stored));
  return true;
}

bool Ir8sScreen::storeRefund(int row) {
  ScreenPrompter prompter(this);
  auto stored = records::saveRefundRow(m_db, m_context, m_empNo, m_refunds->at(row), prompter);
  if (!stored) {
    showError(this, stored.message());
    return false;
  }
  m_refunds->setStored(row, std::move(*stored));
  return true;
}

// Edits are stored first, so a refused row stops the run before it starts. The pages are read
// again whether or not the run worked, and its error is told last.
void Ir8sScreen::generate() {
  if (m_viewOnly || m_empNo.isEmpty() || !storeAll()) return;
  auto run = records::generateIr8s(m_db, m_context, m_empNo);
  loadPages();
  if (!run) showError(this, run.message());
}

void Ir8sScreen::save() {
  if (!m_viewOnly) storeAll();
}

// Rows already stored, for instance by leaving them, are not undone: this goes back to what the
// database holds, not to what was there when the window opened.
void Ir8sScreen::cancel() {
  // Reading the pages again drops what was in edit, an open editor's text too.
  loadPages();
}

bool Ir8sScreen::onRefundPage() const { return m_pages->currentWidget() == m_refundGrid; }

void Ir8sScreen::deleteAll() {
  if (m_viewOnly || m_empNo.isEmpty()) return;
  // Decided before the question, so that the question and the deletion concern the same page.
  const bool refunds = onRefundPage();
  if (!confirm(this, refunds ? m::kDeleteRefunds : m::kDeleteMonths)) return;
  auto deleted = refunds ? records::deleteRefundRows(m_db, m_context, m_empNo)
                         : records::deleteIr8sMonths(m_db, m_context, m_empNo);
  // What was in edit on the page went with the rest.
  loadPages();
  if (!deleted) showError(this, deleted.message());
}

void Ir8sScreen::deleteMonth() {
  if (m_viewOnly) return;
  commitOpenEditor(m_monthGrid);
  const int row = m_monthGrid->currentIndex().row();
  if (row < 0 || row >= m_months->rowCount()) return;
  if (!confirm(this, m::kDeleteRow)) return;
  // The period under which the row is in the database, which can differ from the one now in the
  // cell. When it is empty there is nothing to delete there, and the row only leaves the grid.
  const QString stored = m_months->at(row).storedPeriod;
  if (!stored.isEmpty()) {
    auto deleted = records::deleteIr8sMonth(m_db, m_context, m_empNo, stored);
    if (!deleted) {
      showError(this, deleted.message());
      return;
    }
  }
  const auto hold = m_monthRows->hold();
  m_months->removeRowAt(row);
}

void Ir8sScreen::appendRow() {
  if (m_viewOnly || m_empNo.isEmpty()) return;
  const bool refunds = onRefundPage();
  // A refused row stops here, so no new row opens on this page while another still has to be
  // corrected.
  if (!(refunds ? m_refundRows : m_monthRows)->storeAll()) return;
  QTableView* grid = refunds ? m_refundGrid : m_monthGrid;
  const int row = refunds ? m_refunds->appendRow({}) : m_months->appendRow({});
  grid->setCurrentIndex(grid->model()->index(row, 0));
  grid->setFocus();
}

// Both models call this from setData. The message is copied into the lambda, and with `this` as
// context the call is dropped if the window is destroyed first.
void Ir8sScreen::refuse(const QString& message) {
  // Told once the editor has closed, not from inside the grid's commit.
  QTimer::singleShot(0, this, [this, message] { showError(this, message); });
}

// QDialog would close on a plain Escape; returning here keeps the window open. Escape with a
// modifier goes to QDialog like the other keys.
void Ir8sScreen::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    resize(m_designedSize);
    return;
  }
  QDialog::keyPressEvent(event);
}

bool Ir8sScreen::eventFilter(QObject* watched, QEvent* event) {
  // Entering a picker reads the list afresh, keeping the employee shown.
  if (event->type() == QEvent::FocusIn && (watched == m_byCode || watched == m_byName)) {
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    // These reasons mean that the user went into the picker. Focus that comes back when the
    // drop-down list closes or the window becomes active again has other reasons and must not
    // reload, or the list could be replaced in the middle of a choice.
    if (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason ||
        reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
      loadEmployees();
  }
  return QDialog::eventFilter(watched, event);
}

void Ir8sScreen::reject() {
  // A refused row keeps the window open, so that it can be corrected or dropped with Cancel.
  if (!storeAll()) return;
  QDialog::reject();
}

}  // namespace ye::ui
