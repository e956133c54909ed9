/*
 * Builds and drives an editable combo box that finds employees by number or by name. Which of the
 * two comes first is kept as a property on the widget, and filling reads it back to put the
 * columns in the same order. Each entry carries the employee number as data on its first column,
 * whichever text is shown, and showing an employee searches that data. Filling and showing block
 * the picker's signals, so neither counts as a choice.
 */
#include "gui/records/employee_picker.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>

namespace ye::ui {

namespace {

constexpr int kNumberChars = 12, kNameChars = 40;

// Reads the order set by makeEmployeePicker; a picker without the property counts as number first.
bool isNameFirst(const QComboBox* picker) { return picker->property("nameFirst").toBool(); }

}  // namespace

QComboBox* makeEmployeePicker(QWidget* parent, const char* objectName, bool nameFirst) {
  auto* picker = new QComboBox(parent);
  picker->setObjectName(QString::fromLatin1(objectName));
  picker->setProperty("nameFirst", nameFirst);
  picker->setEditable(true);
  picker->setInsertPolicy(QComboBox::NoInsert);
  auto* model = new QStandardItemModel(0, 2, picker);
  model->setHorizontalHeaderLabels(
      nameFirst ? QStringList{QStringLiteral("Name"), QStringLiteral("Code")}
                : QStringList{QStringLiteral("Code"), QStringLiteral("Name")});
  // The entries live in a two-column model owned by the picker; fillEmployeePicker relies on its
  // being a QStandardItemModel when it casts.
  picker->setModel(model);
  auto* view = new QTableView(picker);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->verticalHeader()->hide();
  view->setShowGrid(false);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  picker->setView(view);
  picker->setModelColumn(0);
  const int charWidth = picker->fontMetrics().averageCharWidth();
  // Two characters of margin are added to each column: 14 for the number and 42 for the name.
  const int numberWidth = (kNumberChars + 2) * charWidth, nameWidth = (kNameChars + 2) * charWidth;
  view->setColumnWidth(0, nameFirst ? nameWidth : numberWidth);
  view->setColumnWidth(1, nameFirst ? numberWidth : nameWidth);
  view->setMinimumWidth(numberWidth + nameWidth + 24);
  // Search as one types: the text is completed with the first entry that begins with it, the
  // completion selected so that the next key replaces it; deleting completes nothing.
  picker->setCompleter(nullptr);
  QLineEdit* edit = picker->lineEdit();
  // textEdited is emitted for the user's typing only, so the setText below does not call this
  // handler again.
  QObject::connect(edit, &QLineEdit::textEdited, picker, [picker, edit](const QString& typed) {
    const QString before = picker->property("typed").toString();
    picker->setProperty("typed", typed);
    // Text shorter than before and equal to its beginning means a deletion: after "100", a typed
    // "10" is left alone, or the removed character would come straight back.
    if (typed.isEmpty() || (before.startsWith(typed) && typed.size() < before.size())) return;
    for (int i = 0; i < picker->count(); ++i) {
      const QString entry = picker->itemText(i);
      if (!entry.startsWith(typed, Qt::CaseInsensitive)) continue;
      edit->setText(entry);
      // Only the added part is selected: with "10" typed and the entry "1005", the selection
      // starts at 2 and is 2 long, so the next key replaces "05".
      edit->setSelection(static_cast<int>(typed.size()),
                         static_cast<int>(entry.size() - typed.size()));
      picker->view()->setCurrentIndex(picker->model()->index(i, 0));
      return;
    }
  });
  picker->setMinimumContentsLength(nameFirst ? 30 : kNumberChars);
  return picker;
}

void fillEmployeePicker(QComboBox* picker, const std::vector<records::RecordEmployee>& employees) {
  auto* model = static_cast<QStandardItemModel*>(picker->model());
  const bool nameFirst = isNameFirst(picker);
  // Removing and adding rows moves the combo's current index, which listeners would otherwise be
  // told of.
  const QSignalBlocker quiet(picker);
  model->removeRows(0, model->rowCount());
  for (const records::RecordEmployee& e : employees) {
    auto* number = new QStandardItem(e.empNo);
    auto* name = new QStandardItem(e.name);
    QStandardItem* first = nameFirst ? name : number;
    // The data must sit in the first column, because that is the combo's model column, the one
    // itemData and findData use.
    first->setData(e.empNo, Qt::UserRole);
    model->appendRow(nameFirst ? QList<QStandardItem*>{name, number}
                               : QList<QStandardItem*>{number, name});
  }
}

void showInPicker(QComboBox* picker, const QString& empNo) {
  const QSignalBlocker quiet(picker);
  const int index = empNo.isEmpty() ? -1 : picker->findData(empNo, Qt::UserRole);
  picker->setCurrentIndex(index);
  // If the index was already -1, setCurrentIndex changes nothing, and text typed earlier would
  // remain without this.
  if (index < 0) picker->setEditText(QString());
}

}  // namespace ye::ui
