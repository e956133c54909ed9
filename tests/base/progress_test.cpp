// One bar over a run of several passes: it goes once from 0 to its end, whatever the passes'
// lengths, and a cancel seen by the outer bar reaches the run.

#include "base/progress.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ye;

namespace {

class Recorded : public Progress {
 public:
  void show(int maximum, const QString&) override {
    ++shows;
    this->maximum = maximum;
    position = 0;
  }
  void message(const QString&) override {}
  bool step() override {
    ++position;
    positions.push_back(position);
    return !cancel;
  }
  void withdrawCancel() override { cancel = false; }
  void close() override {}
  int shows = 0, maximum = -1, position = 0;
  bool cancel = false;
  std::vector<int> positions;
};

TEST(StagedProgress, PassesOfAnyLengthFillOneBarOnce) {
  struct Case {
    const char* name;
    std::vector<int> lengths;  // a pass's maximum
    std::vector<int> steps;    // the steps it takes
  };
  const std::vector<Case> cases{
      {"equal passes", {60, 60, 60}, {60, 60, 60}},
      {"short, long and empty passes", {3, 5000, 0}, {3, 5000, 0}},
      {"a pass that skips employees", {10, 10}, {4, 10}},
      {"more steps than announced", {2, 2}, {5, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorded outer;
    StagedProgress staged(outer, static_cast<int>(c.lengths.size()));
    for (size_t i = 0; i < c.lengths.size(); ++i) {
      staged.nextStage();
      staged.show(c.lengths[i], QStringLiteral("pass"));
      staged.show(c.lengths[i], QStringLiteral("the same pass, new text"));
      for (int s = 0; s < c.steps[i]; ++s) EXPECT_TRUE(staged.step());
    }
    // Shown once, never going back, ending where the passes' share says.
    EXPECT_EQ(outer.shows, 1);
    for (size_t i = 1; i < outer.positions.size(); ++i)
      EXPECT_EQ(outer.positions[i], outer.positions[i - 1] + 1);
    const int last = c.lengths.back();
    const int full = static_cast<int>(c.lengths.size()) * 1000;
    EXPECT_EQ(outer.maximum, full);
    EXPECT_EQ(outer.position, last > 0 ? full : full - 1000);
  }
}

TEST(StagedProgress, ACancelReachesTheRunAndAWithdrawalLetsItGoOn) {
  Recorded outer;
  StagedProgress staged(outer, 2);
  staged.nextStage();
  staged.show(4, QString());
  EXPECT_TRUE(staged.step());
  outer.cancel = true;
  EXPECT_FALSE(staged.step());
  staged.withdrawCancel();
  EXPECT_TRUE(staged.step());
}

}  // namespace
