// The grid pieces the setup screens share: taking over an open editor (also one in the fixed
// columns), and storing edited rows when the cursor leaves them, all at once, or on closing.

#include "gui/widgets/row_grid.h"
#include "gui/widgets/edit_grid.h"
#include "gui_support.h"

#include <QLineEdit>
#include <QStandardItemModel>

#include <set>

using namespace ye;
using namespace ye::test;

namespace {

// Qt's warnings while it lives (an editor closed by a view that does not hold it, say).
class Warnings {
 public:
  // Takes over Qt's message handler and keeps the previous one for the destructor to put back. The
  // list is emptied here because it outlives the object, and the second pass of the loop must not
  // see the first one's warnings.
  Warnings() : m_previous(qInstallMessageHandler(&Warnings::record)) { seen().clear(); }
  ~Warnings() { qInstallMessageHandler(m_previous); }
  // Static because Qt's handler is a plain function without an object to write to.
  static QStringList& seen() {
    static QStringList list;
    return list;
  }

 private:
  static void record(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtDebugMsg && type != QtInfoMsg) seen() << text;
  }
  QtMessageHandler m_previous;
};

TEST(CommitOpenEditor, TakesTheTextFromTheViewThatHoldsTheEditor) {
  // The edited cell is in column 0. With no frozen columns the grid itself holds its editor; with
  // one, the frozen view lying over the grid does.
  for (int frozen : {0, 1}) {
    SCOPED_TRACE(frozen);
    QStandardItemModel model(2, 3);
    ui::EditGrid grid;
    grid.setModel(&model);
    grid.setFrozenColumns(frozen);
    grid.show();
    const QModelIndex cell = model.index(1, 0);
    grid.setCurrentIndex(cell);
    QTableView* holder = frozen ? grid.frozenView() : &grid;
    ASSERT_NE(holder, nullptr);
    // Starts after the setup, so it collects what opening and committing the editor causes.
    Warnings warnings;
    holder->edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(grid.delegate()->openEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->parentWidget(), holder->viewport());
    editor->setText(QStringLiteral("typed"));

    grid.commitEditor();
    EXPECT_EQ(model.data(cell).toString(), QStringLiteral("typed"));
    // The editor must be gone from both the delegate and the view that held it, not merely have
    // handed over its text.
    EXPECT_EQ(grid.delegate()->openEditor(), nullptr);
    EXPECT_EQ(holder->indexWidget(cell), nullptr);
    EXPECT_TRUE(warnings.seen().isEmpty()) << warnings.seen().join(u'\n').toStdString();
    grid.commitEditor();  // none open: nothing happens
    EXPECT_EQ(model.data(cell).toString(), QStringLiteral("typed"));
  }
}

struct Amount {
  int value = 0;
};

class AmountsModel : public ui::RowsModel<Amount> {
 public:
  explicit AmountsModel(QObject* parent)
      : RowsModel({QStringLiteral("A"), QStringLiteral("B")}, parent) {}
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    return at(index.row()).value;
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
  }
  // After edit and changed the row counts as pending until markStored is called. Text that is not
  // a number becomes 0.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (role != Qt::EditRole) return false;
    edit(index.row()).value = value.toInt();
    changed(index.row());
    return true;
  }
};

class RowStorerTest : public testing::Test {
 protected:
  void SetUp() override {
    model->setRows({{1}, {2}, {3}, {4}});
    grid.setModel(model);
    // Notes the row before deciding, so stores lists refused attempts too. An accepted row has to
    // be marked as stored, or it would stay pending and be offered again.
    storer = new ui::RowStorer(&grid, *model, [this](int row) {
      stores.push_back(row);
      if (refuse.count(row)) return false;
      model->markStored(row);
      return true;
    });
    // Puts the cursor on row 0 once the storer exists, so the first move in a test leaves a known
    // row.
    grid.setCurrentIndex(model->index(0, 0));
  }
  void change(int row, int value) { model->setData(model->index(row, 0), value, Qt::EditRole); }
  void moveTo(int row, int column = 0) { grid.setCurrentIndex(model->index(row, column)); }

  QTableView grid;
  // Declared after grid, which is its parent and must be built first.
  AmountsModel* model = new AmountsModel(&grid);
  ui::RowStorer* storer = nullptr;
  std::vector<int> stores;
  std::set<int> refuse;
  RecordingMessages messages;
};

TEST_F(RowStorerTest, LeavingAChangedRowStoresItUnlessTheScreenHoldsTheCursor) {
  moveTo(1);  // row 0 unchanged: nothing to store
  EXPECT_TRUE(stores.empty());
  change(1, 20);
  moveTo(1, 1);  // same row
  EXPECT_TRUE(stores.empty());
  moveTo(2);
  EXPECT_EQ(stores, std::vector<int>{1});
  EXPECT_FALSE(model->hasPending());

  change(2, 30);
  {
    // While this guard lives, leaving row 2 stores nothing. Letting go of it does not catch up
    // either: the row stays pending.
    auto held = storer->hold();
    moveTo(3);
  }
  EXPECT_EQ(stores, std::vector<int>{1});
  EXPECT_TRUE(model->isPending(2));
}

TEST_F(RowStorerTest, ARefusedRowKeepsTheCursorOnlyWhenAsked) {
  refuse = {0};
  change(0, 10);
  moveTo(2);
  EXPECT_EQ(grid.currentIndex().row(), 2);
  EXPECT_TRUE(model->isPending(0));

  // The number is the column for the cursor when storeAll stops at a refused row. On a plain move
  // the cursor goes back to the cell it left, here column 1 although 0 was given.
  storer->keepRefusedRows(0);
  moveTo(0, 1);
  moveTo(3);
  EXPECT_EQ(grid.currentIndex(), model->index(0, 1));  // back where it was left
  // One attempt for the move to row 2 and one for the move to row 3; both were refused.
  EXPECT_EQ(stores, (std::vector<int>{0, 0}));
}

// The rows are changed in the order 3, 1, 2 to show that storing follows the row numbers. Row 1 is
// stored, row 2 is refused and ends the round, and the second round takes up 2 and 3 without
// storing 1 again.
TEST_F(RowStorerTest, StoreAllGoesInRowOrderAndStopsAtARefusal) {
  change(3, 40);
  change(1, 20);
  change(2, 30);
  refuse = {2};
  storer->keepRefusedRows(1);
  moveTo(3);
  EXPECT_FALSE(storer->storeAll());
  // Row 3, which the cursor left for the refused row, waits for the next time.
  EXPECT_EQ(stores, (std::vector<int>{1, 2}));
  // The cursor was on row 3 and is put on the refused row, in the column given to keepRefusedRows.
  EXPECT_EQ(grid.currentIndex(), model->index(2, 1));

  refuse.clear();
  EXPECT_TRUE(storer->storeAll());
  EXPECT_EQ(stores, (std::vector<int>{1, 2, 2, 3}));
  EXPECT_FALSE(model->hasPending());
}

// The result says whether the window may close. Without changes it is true and nothing is asked;
// No calls drop and gives true; Yes gives true only if the rows could be stored. That makes three
// questions for four calls.
TEST_F(RowStorerTest, ClosingAsksOnlyWithChangesAndNoDrops) {
  int dropped = 0;
  // Counts the call and leaves the model as it is, so row 0 is still pending after No and the
  // later calls ask again without a new change.
  const auto drop = [&dropped] { ++dropped; };
  EXPECT_TRUE(storer->storeBeforeClosing(&grid, QStringLiteral("Save ?"), drop));
  EXPECT_TRUE(messages.asked.isEmpty());

  change(0, 10);
  messages.answers = {false};
  EXPECT_TRUE(storer->storeBeforeClosing(&grid, QStringLiteral("Save ?"), drop));
  EXPECT_EQ(dropped, 1);
  EXPECT_TRUE(stores.empty());

  refuse = {0};
  messages.answers = {true};
  // The user said Yes but the row was refused, so the window must stay open and the change is not
  // dropped.
  EXPECT_FALSE(storer->storeBeforeClosing(&grid, QStringLiteral("Save ?"), drop));
  refuse.clear();
  messages.answers = {true};
  EXPECT_TRUE(storer->storeBeforeClosing(&grid, QStringLiteral("Save ?"), drop));
  EXPECT_EQ(stores, (std::vector<int>{0, 0}));
  EXPECT_EQ(dropped, 1);
  EXPECT_EQ(messages.asked.size(), 3);
}

}  // namespace
