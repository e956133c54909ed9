/*
 * Turns marked values of one field into a condition that restricts the employees, and puts it in
 * force through the year context. Choosing a field reloads the grid and drops the marks, while the
 * search box only moves the current row. Grid row r and m_rows[r] stand for the same value, so the
 * grid must not be sorted or reordered on its own. The check boxes drive m_marked through
 * itemChanged, which is ignored while m_filling is set. The dialog closes as accepted only once
 * the condition has been built and taken; a failure at either step leaves it open with its marks.
 */
#include "gui/query/adhoc_query_screen.h"

#include "gui/widgets/messages.h"
#include "gui/widgets/search_rule.h"
#include "session/menu_actions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace ye::ui {

namespace {
// Column of the check box; it must agree with the order of the header labels set in showValues.
constexpr int kSelected = 2;
}

AdhocQueryScreen::AdhocQueryScreen(data::Database& db, session::YearContext& context,
                                   QWidget* parent)
    : QDialog(parent), m_db(db), m_context(context) {
  setObjectName(QStringLiteral("TFormACQuery"));
  setWindowTitle(QStringLiteral("Adhoc Query"));
  auto* layout = new QVBoxLayout(this);

  auto* top = new QHBoxLayout;
  auto* fieldLabel = new QLabel(QStringLiteral("Query Field"), this);
  m_field = new QComboBox(this);
  m_field->setObjectName(QStringLiteral("QueryField"));
  for (const query::AdhocField& f : query::adhocFields()) m_field->addItem(f.caption);
  fieldLabel->setBuddy(m_field);
  auto* searchLabel = new QLabel(QStringLiteral("Search"), this);
  m_search = new QLineEdit(this);
  m_search->setObjectName(QStringLiteral("Search"));
  searchLabel->setBuddy(m_search);
  top->addWidget(fieldLabel);
  top->addWidget(m_field);
  top->addWidget(searchLabel);
  top->addWidget(m_search, 1);
  layout->addLayout(top);

  m_values = new QTableWidget(0, 3, this);
  m_values->setObjectName(QStringLiteral("ValueList"));
  m_values->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_values->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_values->verticalHeader()->setVisible(false);
  layout->addWidget(m_values, 1);

  auto* bottom = new QHBoxLayout;
  m_exclude = new QCheckBox(QStringLiteral("Apply Exclusion?"), this);
  m_exclude->setObjectName(QStringLiteral("ApplyExclusion"));
  auto* use = new QPushButton(QStringLiteral("Use Query"), this);
  use->setObjectName(QStringLiteral("UseQueryButton"));
  // Otherwise Return in the search box would press a button of the dialog.
  use->setAutoDefault(false);
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  close->setObjectName(QStringLiteral("CloseButton"));
  close->setAutoDefault(false);
  bottom->addWidget(m_exclude);
  bottom->addStretch(1);
  bottom->addWidget(use);
  bottom->addWidget(close);
  layout->addLayout(bottom);

  connect(m_field, &QComboBox::currentIndexChanged, this, &AdhocQueryScreen::showValues);
  connect(m_search, &QLineEdit::textChanged, this, &AdhocQueryScreen::search);
  connect(m_values, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (item->column() == kSelected) markChanged(item->row());
  });
  // A double click marks or unmarks the row.
  connect(m_values, &QTableWidget::itemDoubleClicked, this, [this](QTableWidgetItem* item) {
    // The new check state goes out as itemChanged, so m_marked is updated by markChanged and not
    // here. A double click on the check box column is left to the box itself.
    QTableWidgetItem* mark = m_values->item(item->row(), kSelected);
    if (item->column() != kSelected)
      mark->setCheckState(mark->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  });
  connect(use, &QPushButton::clicked, this, &AdhocQueryScreen::useQuery);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);

  // The combo was filled before its signal was connected, so the first field has to be loaded by
  // hand.
  showValues(0);
  resize(640, 480);
}

void AdhocQueryScreen::showValues(int fieldIndex) {
  const auto& fields = query::adhocFields();
  if (fieldIndex < 0 || fieldIndex >= static_cast<int>(fields.size())) return;
  const query::AdhocField& field = fields[static_cast<size_t>(fieldIndex)];
  auto rows = query::adhocValues(m_db, field, m_context.year);
  // Marks are row numbers of the old list and mean nothing in the new one.
  m_marked.clear();
  m_filling = true;
  m_values->setRowCount(0);
  m_rows.clear();
  // After a failed read the grid, m_rows and m_marked are all empty, so "Use Query" does nothing.
  if (!rows) {
    m_filling = false;
    showError(this, rows.message());
    return;
  }
  m_rows = std::move(*rows);
  m_values->setHorizontalHeaderLabels(
      {field.code1Title, field.code2Title, QStringLiteral("Selected")});
  const QFontMetrics metrics(m_values->font());
  const int ch = metrics.horizontalAdvance(QLatin1Char('0'));
  // Names put the long text in the first column, other sources in the second. With a digit 8
  // pixels wide the first two columns get 320 and 96 for names, 112 and 240 otherwise.
  const bool names = field.source == query::AdhocField::Source::Names;
  m_values->setColumnWidth(0, ch * (names ? 40 : 14));
  m_values->setColumnWidth(1, ch * (names ? 12 : 30));
  m_values->setColumnWidth(2, ch * 10);
  m_values->setRowCount(static_cast<int>(m_rows.size()));
  for (int r = 0; r < static_cast<int>(m_rows.size()); ++r) {
    m_values->setItem(r, 0, new QTableWidgetItem(m_rows[static_cast<size_t>(r)].code1));
    m_values->setItem(r, 1, new QTableWidgetItem(m_rows[static_cast<size_t>(r)].code2));
    auto* mark = new QTableWidgetItem;
    mark->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    mark->setCheckState(Qt::Unchecked);
    m_values->setItem(r, kSelected, mark);
  }
  m_filling = false;
  // The text already typed is applied to the new rows as well.
  search(m_search->text());
}

// Looks in the first column only; without a match the current row stays where it was.
void AdhocQueryScreen::search(const QString& text) {
  const int row = firstMatchingRow(*m_values->model(), {0}, text);
  if (row < 0) return;
  m_values->setCurrentCell(row, 0);
  m_values->scrollToItem(m_values->item(row, 0));
}

// Compares the box with the list before touching it, so a repeated signal for the same state adds
// no duplicate. Marking rows 4 and 1 and then clearing 4 leaves {1}.
void AdhocQueryScreen::markChanged(int row) {
  if (m_filling) return;
  auto at = std::find(m_marked.begin(), m_marked.end(), row);
  const bool marked = m_values->item(row, kSelected)->checkState() == Qt::Checked;
  if (marked && at == m_marked.end()) m_marked.push_back(row);
  if (!marked && at != m_marked.end()) m_marked.erase(at);
}

void AdhocQueryScreen::useQuery() {
  if (m_marked.empty()) return;
  const query::AdhocField& field =
      query::adhocFields()[static_cast<size_t>(m_field->currentIndex())];
  QStringList taken;
  for (int row : m_marked) taken << m_rows[static_cast<size_t>(row)].taken(field);
  auto condition = query::adhocCondition(field, taken, m_exclude->isChecked());
  if (!condition) {
    showError(this, condition.message());
    return;
  }
  if (Status s = useAdhocQuery(m_db, m_context, *condition); !s) {
    showError(this, s.message());
    return;
  }
  // Set before accept() so that usedQuery() is already right when the caller regains control.
  m_used = true;
  accept();
}

}  // namespace ye::ui
