/*
 * Shows a year's fund rows in a grid and writes them back row by row. MosqModel holds the rows and
 * takes the cell edits, and RowStorer hands a changed row to storeRow(), which saves it and then
 * marks it stored. Generating and closing both call storeAll() first and go no further when it
 * returns false. A generation is followed by load(), which replaces the rows of the model with
 * those of the database.
 */
#include "gui/compute/mosq_screen.h"

#include "compute/funds.h"
#include "gui/widgets/messages.h"
#include "gui/widgets/row_grid.h"
#include "gui/widgets/view_only.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace ye::ui {

namespace {
// The order matches the headings of the model and the widths given to the grid. Tests such as
// column >= Mosq rely on the amounts standing after Code and Name.
enum Column { Code, Name, Mosq, Mendaki, Total, Overwrite };
}

class MosqModel : public RowsModel<compute::MosqRow> {
 public:
  explicit MosqModel(QObject* parent)
      : RowsModel(
            {QStringLiteral("Employee No"), QStringLiteral("Name"), QStringLiteral("MOSQ"),
             QStringLiteral("MENDAKI"), QStringLiteral("TOTAL"), QStringLiteral("Overwrite?")},
            parent) {}

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // This test has to come first: Overwrite also satisfies column >= Mosq and would otherwise be
    // given a text editor instead of a tick box.
    if (index.column() == Overwrite) return f | Qt::ItemIsUserCheckable;
    if (index.column() >= Mosq) return f | Qt::ItemIsEditable;
    return f;
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    const compute::MosqRow& r = at(index.row());
    if (index.column() == Overwrite) {
      if (role == Qt::CheckStateRole) return r.overwrite ? Qt::Checked : Qt::Unchecked;
      return {};
    }
    if (role == Qt::TextAlignmentRole && index.column() >= Mosq)
      return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    switch (index.column()) {
      case Code:
        return r.empNo;
      case Name:
        return r.name;
      case Mosq:
        return QString::fromStdString(r.mosq.toString(2));
      case Mendaki:
        return QString::fromStdString(r.mendaki.toString(2));
      case Total:
        return QString::fromStdString(r.total.toString(2));
      default:
        return {};
    }
  }

  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (!index.isValid()) return false;
    compute::MosqRow& r = edit(index.row());
    if (index.column() == Overwrite) {
      if (role != Qt::CheckStateRole) return false;
      // The check state arrives as a number. Qt::Checked is 2, so 2 sets the flag, while 0 and the
      // partial state 1 clear it.
      r.overwrite = value.toInt() == Qt::Checked;
      changed(index.row());
      return true;
    }
    if (role != Qt::EditRole || index.column() < Mosq) return false;
    const std::optional<Money> amount = compute::parseFundAmount(value.toString());
    if (!amount) return false;
    // The two parts go through setters of the row, but a typed total is assigned as it is and
    // leaves both parts as they were.
    if (index.column() == Mosq)
      r.setMosq(*amount);
    else if (index.column() == Mendaki)
      r.setMendaki(*amount);
    else
      r.total = *amount;
    // An amount typed by hand is kept by the next generation, which otherwise recomputes it.
    r.overwrite = true;
    changed(index.row());
    return true;
  }
};

MosqScreen::MosqScreen(data::Database& db, session::YearContext& context, QWidget* parent)
    : QDialog(parent), m_db(db), m_context(context) {
  setObjectName(QStringLiteral("TFormMOSQ"));
  setWindowTitle(QStringLiteral("FUND CONTRIBUTION - ADJUST MOSQ"));
  auto* layout = new QVBoxLayout(this);

  m_model = new MosqModel(this);
  m_grid = new QTableView(this);
  m_grid->setModel(m_model);
  setUpGrid(m_grid, QStringLiteral("MosqGrid"));
  // The editor checks its text with the same parser that setData() uses, so the two agree on what
  // counts as an amount.
  auto* amounts = new CheckedTextDelegate(
      [](const QString& text) { return compute::parseFundAmount(text).has_value(); }, this);
  for (int c : {Mosq, Mendaki, Total}) m_grid->setItemDelegateForColumn(c, amounts);
  const int columns = setColumnWidthsInChars(m_grid, {12, 30, 10, 10, 10, 10});
  m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
  // deleteCurrent() works on the current cell, so the cursor is moved to the clicked row first. A
  // click outside the rows does nothing.
  connect(m_grid, &QTableView::customContextMenuRequested, this, [this](const QPoint& pos) {
    const QModelIndex at = m_grid->indexAt(pos);
    if (!at.isValid()) return;
    m_grid->setCurrentIndex(at);
    deleteCurrent();
  });
  m_rows = new RowStorer(m_grid, *m_model, [this](int row) { return storeRow(row); });
  layout->addWidget(m_grid, 1);

  auto* buttons = new QHBoxLayout;
  auto button = [&](const QString& caption, const char* name) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    // Qt makes the buttons of a dialog auto-default, and Enter could then press one of them while
    // the user works in the grid.
    b->setAutoDefault(false);
    buttons->addWidget(b);
    return b;
  };
  connect(button(QStringLiteral("First"), "FirstButton"), &QPushButton::clicked, this,
          [this] { moveTo(0); });
  // With no current cell row() is -1, so this asks for row -2 and moveTo() clamps it to 0.
  connect(button(QStringLiteral("Prior"), "PriorButton"), &QPushButton::clicked, this,
          [this] { moveTo(m_grid->currentIndex().row() - 1); });
  connect(button(QStringLiteral("Next"), "NextButton"), &QPushButton::clicked, this,
          [this] { moveTo(m_grid->currentIndex().row() + 1); });
  connect(button(QStringLiteral("Last"), "LastButton"), &QPushButton::clicked, this,
          [this] { moveTo(m_model->rowCount() - 1); });
  buttons->addStretch(1);
  QPushButton* generateButton = button(QStringLiteral("Generate"), "GenerateButton");
  connect(generateButton, &QPushButton::clicked, this, &MosqScreen::generate);
  buttons->addWidget(makeCloseButton(this));
  layout->addLayout(buttons);
  // The flag is kept because F4 and the right click delete without a button that could be
  // disabled; deleteCurrent() tests it instead.
  m_viewOnly = applyViewOnly(m_context, this, {generateButton}, {m_grid});

  load();
  resize(columns + 60, 480);
}

MosqScreen::~MosqScreen() = default;

void MosqScreen::load() {
  auto rows = compute::mosqRows(m_db, m_context.yearText());
  // On failure the model keeps the rows it already had.
  if (!rows) {
    showError(this, rows.message());
    return;
  }
  m_model->setRows(std::move(*rows));
  moveTo(0);
}

bool MosqScreen::storeRow(int row) {
  if (Status s = compute::saveMosqRow(m_db, m_model->at(row), m_context.user); !s) {
    showError(this, s.message());
    return false;
  }
  // Reached only after a successful save, so a refused row is not marked as stored.
  m_model->markStored(row);
  return true;
}

void MosqScreen::moveTo(int row) {
  // An empty grid has to leave here: std::clamp is undefined when its upper bound, then -1, is
  // below the lower one.
  if (m_model->rowCount() == 0) return;
  // Stepping past an end stays on the end row: with 10 rows, Next on row 9 asks for 10 and gets 9.
  row = std::clamp(row, 0, m_model->rowCount() - 1);
  const int column = std::max(m_grid->currentIndex().column(), 0);
  m_grid->setCurrentIndex(m_model->index(row, column));
}

void MosqScreen::deleteCurrent() {
  const int row = m_grid->currentIndex().row();
  // The question comes last in the condition, so it is not asked on a view-only screen or without
  // a current row.
  if (m_viewOnly || row < 0 || !confirm(this, compute::mosq_messages::kDelete)) return;
  const compute::MosqRow& r = m_model->at(row);
  if (Status s = compute::deleteMosqRow(m_db, r.year, r.empNo); !s) {
    showError(this, s.message());
    return;
  }
  // The row leaves the grid after the database has deleted it, so a failed deletion keeps it in
  // view.
  m_model->removeRowAt(row);
}

void MosqScreen::generate() {
  // The generation works on the database, so amounts and ticks still waiting in the grid must be
  // written before it starts.
  if (!m_rows->storeAll()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  auto run = compute::generateMosq(m_db, m_context.yearText(), m_context.user);
  // The wait cursor is taken off before an error can be shown, as it would otherwise stay over the
  // message.
  QApplication::restoreOverrideCursor();
  if (!run) showError(this, run.message());
  load();
}

void MosqScreen::reject() {
  if (!m_rows->storeAll()) return;
  QDialog::reject();
}

void MosqScreen::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F4) {
    deleteCurrent();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace ye::ui
