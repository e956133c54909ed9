/*
 * Builds an editable combo box that works in one of two ways, fixed at construction by the search
 * rule. With Contains, each employee is a single line of text and a Qt completer filters the list.
 * Otherwise a two-column table replaces the list and completeTyped finishes the text in the edit
 * itself. Both ways keep the number under Qt::UserRole and the name under kNameRole, which
 * showEmployee and the accessors rely on.
 */
#include "gui/widgets/employee_picker.h"

#include <QCompleter>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>

namespace ye::ui {

namespace {

constexpr int kNumberChars = 12, kNameChars = 40;

}  // namespace

EmployeePicker::EmployeePicker(QWidget* parent, const char* objectName, SearchRule rule,
                               Shown shown)
    : QComboBox(parent), m_rule(rule), m_shown(shown) {
  setObjectName(QString::fromLatin1(objectName));
  // This comes first because lineEdit() is null until the combo is editable.
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  if (rule == SearchRule::Contains) {
    setMinimumContentsLength(40);
    lineEdit()->setPlaceholderText(QStringLiteral("Search number or name"));
    // The completer works on the combo's own model, so employees added later are offered too.
    auto* completer = new QCompleter(model(), this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    setCompleter(completer);
    return;
  }

  const bool nameFirst = shown == Shown::Name;
  auto* table = new QStandardItemModel(0, 2, this);
  table->setHorizontalHeaderLabels(
      nameFirst ? QStringList{QStringLiteral("Name"), QStringLiteral("Code")}
                : QStringList{QStringLiteral("Code"), QStringLiteral("Name")});
  setModel(table);
  auto* view = new QTableView(this);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->verticalHeader()->hide();
  view->setShowGrid(false);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  setView(view);
  setModelColumn(0);
  const int charWidth = fontMetrics().averageCharWidth();
  const int numberWidth = (kNumberChars + 2) * charWidth, nameWidth = (kNameChars + 2) * charWidth;
  view->setColumnWidth(0, nameFirst ? nameWidth : numberWidth);
  view->setColumnWidth(1, nameFirst ? numberWidth : nameWidth);
  // With an average character 7 pixels wide the columns take 14 * 7 = 98 and 42 * 7 = 294, so the
  // list is at least 416 wide even under a narrower combo.
  view->setMinimumWidth(numberWidth + nameWidth + 24);
  // An editable combo brings a completer of its own, which would compete with completeTyped over
  // the same text.
  setCompleter(nullptr);
  connect(lineEdit(), &QLineEdit::textEdited, this, &EmployeePicker::completeTyped);
  setMinimumContentsLength(nameFirst ? 30 : kNumberChars);
}

void EmployeePicker::addEmployee(const QString& empNo, const QString& name) {
  if (m_rule == SearchRule::Contains) {
    addItem(empNo + QStringLiteral("  ") + name, empNo);
    setItemData(count() - 1, name, kNameRole);
    return;
  }
  auto* number = new QStandardItem(empNo);
  auto* shownName = new QStandardItem(name);
  QStandardItem* first = m_shown == Shown::Name ? shownName : number;
  // Both values go on the item in column 0, whichever it shows, because itemData and findData read
  // the model column.
  first->setData(empNo, Qt::UserRole);
  first->setData(name, kNameRole);
  // The cast holds because the constructor installed a QStandardItemModel for this rule.
  static_cast<QStandardItemModel*>(model())->appendRow(
      m_shown == Shown::Name ? QList<QStandardItem*>{shownName, number}
                             : QList<QStandardItem*>{number, shownName});
}

void EmployeePicker::showEmployee(const QString& empNo) {
  const QSignalBlocker quiet(this);
  const int index = empNo.isEmpty() ? -1 : findData(empNo, Qt::UserRole);
  setCurrentIndex(index);
  if (index < 0) setEditText(QString());
}

// The text is completed with the first entry that begins with it, the completion selected so
// that the next key replaces it; deleting (the completion too) completes nothing.
void EmployeePicker::completeTyped(const QString& typed) {
  const QString before = m_typed;
  m_typed = typed;
  // After "10" was completed to "1023", Backspace removes the selected "23" and "10" arrives
  // again: it equals the last text, so nothing is completed and the deletion stands.
  if (typed.isEmpty() ||
      (before.startsWith(typed, Qt::CaseInsensitive) && typed.size() <= before.size()))
    return;
  const int row = firstMatchingRow(*model(), {modelColumn()}, typed, SearchRule::Prefix);
  if (row < 0) return;
  const QString entry = itemText(row);
  // setText does not emit textEdited, so this does not call completeTyped again.
  lineEdit()->setText(entry);
  lineEdit()->setSelection(static_cast<int>(typed.size()),
                           static_cast<int>(entry.size() - typed.size()));
  // Moves only the highlight in the drop-down; the combo's current index is not set here.
  view()->setCurrentIndex(model()->index(row, 0));
}

}  // namespace ye::ui
