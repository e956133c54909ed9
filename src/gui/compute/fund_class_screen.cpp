/*
 * Lets the user give the listed employees an actual fund class next to the paid one, in a grid
 * that edits only that column. An edit passes from the delegate's combo box to the model's
 * setData(), which refuses a code that is not choosable, and stays in the model until the row
 * storer has storeRow() write it to the database. The model owns the list of classes; the delegate
 * reads the same list by reference, so the screen can build both first and load the data
 * afterwards.
 */
#include "gui/compute/fund_class_screen.h"

#include "compute/fund_class.h"
#include "gui/widgets/messages.h"
#include "gui/widgets/row_grid.h"
#include "gui/widgets/view_only.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace ye::ui {

namespace {

// The order is that of the titles given to RowsModel; the column widths, the delegate and the
// editable column rely on these numbers too.
enum Column { EmpNo, Name, Paid, Actual };

// Column titles break where the title has a "~".
QString title(const char* text) { return QString::fromLatin1(text).replace(u'~', u'\n'); }

// The actual class is picked from the year's classes (code, description, category) or typed.
class ClassDelegate : public QStyledItemDelegate {
 public:
  ClassDelegate(const std::vector<compute::FundClass>& classes, QObject* parent)
      : QStyledItemDelegate(parent), m_classes(classes) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                        const QModelIndex&) const override {
    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    auto* list = new QStandardItemModel(0, 3, combo);
    // The blank first row lets an empty code be picked as well as typed.
    list->appendRow({new QStandardItem(), new QStandardItem(), new QStandardItem()});
    for (const compute::FundClass& c : m_classes)
      list->appendRow({new QStandardItem(c.code), new QStandardItem(c.description),
                       new QStandardItem(c.category)});
    auto* view = new QTableView(combo);
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    combo->setModel(list);
    combo->setView(view);
    view->resizeColumnsToContents();
    // The popup follows the width of the combo box, which is that of the grid cell; columns of 60,
    // 180 and 40 pixels give it at least 300 instead.
    view->setMinimumWidth(view->horizontalHeader()->length() + 20);
    return combo;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    // Sets the text rather than a list entry, so a code that is missing from the year's classes
    // still shows.
    static_cast<QComboBox*>(editor)->setEditText(index.data(Qt::EditRole).toString());
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override {
    model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
  }

 private:
  const std::vector<compute::FundClass>& m_classes;
};

}  // namespace

class FundClassModel : public RowsModel<compute::FundClassEmployee> {
 public:
  FundClassModel(std::function<void()> refused, QObject* parent)
      : RowsModel({QStringLiteral("EMPNO"), QStringLiteral("NAME"), title("Paid CPF~Levy Fund"),
                   title("Actual  CPF~Levy Fund")},
                  parent),
        m_refused(std::move(refused)) {}

  std::vector<compute::FundClass> classes;

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    return index.column() == Actual ? f | Qt::ItemIsEditable : f;
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    const compute::FundClassEmployee& e = at(index.row());
    switch (index.column()) {
      case EmpNo:
        return e.empNo;
      case Name:
        return e.name;
      case Paid:
        return e.paidClass;
      case Actual:
        return e.actualClass;
      default:
        return {};
    }
  }

  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (!index.isValid() || index.column() != Actual || role != Qt::EditRole) return false;
    const QString code = value.toString().trimmed();
    // An unchanged code returns before the check: a stored class that is no longer choosable can
    // be opened and left without a message, and the row is not marked as changed. With "A" in the
    // row, typing " A " ends here too.
    if (code == at(index.row()).actualClass) return true;
    if (!compute::isChoosableClass(classes, code)) {
      m_refused();
      return false;
    }
    edit(index.row()).actualClass = code;
    changed(index.row());
    return true;
  }

 private:
  std::function<void()> m_refused;
};

FundClassScreen::FundClassScreen(data::Database& db, session::YearContext& context, QWidget* parent)
    : QDialog(parent), m_db(db), m_context(context) {
  setObjectName(QStringLiteral("TFormLEvySetup"));
  setWindowTitle(QStringLiteral("Employee Fund Class"));
  auto* layout = new QVBoxLayout(this);

  m_model = new FundClassModel(
      [this] { showError(this, compute::fund_class_messages::kInvalidClass); }, this);
  m_grid = new QTableView(this);
  m_grid->setModel(m_model);
  setUpGrid(m_grid, QStringLiteral("FundClassGrid"));
  m_grid->setItemDelegateForColumn(Actual, new ClassDelegate(m_model->classes, this));
  m_grid->setColumnWidth(EmpNo, 110);
  m_grid->setColumnWidth(Name, 280);
  m_grid->setColumnWidth(Paid, 110);
  m_rows = new RowStorer(m_grid, *m_model, [this](int row) { return storeRow(row); });
  layout->addWidget(m_grid, 1);

  auto classes = compute::fundClasses(m_db, m_context.year);
  auto employees = compute::fundClassEmployees(m_db, m_context);
  // Both results are needed: if either failed the grid gets no rows, and the message of the
  // classes is the one shown when both did.
  if (!classes || !employees) {
    showError(this, !classes ? classes.message() : employees.message());
  } else {
    // Assigned into the vector the delegate already refers to. The classes go in before the rows,
    // so no row can be edited without them.
    m_model->classes = std::move(*classes);
    m_model->setRows(std::move(*employees));
    if (m_model->rowCount() > 0) m_grid->setCurrentIndex(m_model->index(0, Actual));
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(makeCloseButton(this));
  layout->addLayout(buttons);
  applyViewOnly(m_context, this, {}, {m_grid});
  resize(720, 480);
}

FundClassScreen::~FundClassScreen() = default;

bool FundClassScreen::storeRow(int row) {
  const compute::FundClassEmployee& e = m_model->at(row);
  if (Status s = compute::setActualClass(m_db, m_context.year, e.empNo, e.actualClass); !s) {
    showError(this, s.message());
    return false;
  }
  // Reached only after the write succeeded; a row that failed is not marked as stored.
  m_model->markStored(row);
  return true;
}

void FundClassScreen::reject() {
  // The dialog closes only when the row storer agrees; otherwise it stays open.
  if (m_rows->storeBeforeClosing(this, compute::fund_class_messages::kSaveChanges))
    QDialog::reject();
}

}  // namespace ye::ui
