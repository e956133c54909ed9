#pragma once
// The demo company logged in as MASTER with its main menu up, on either engine: the place most
// screen tests start from, as a clerk does.

#include "gui/shell/main_menu.h"
#include "gui_support.h"
#include "session/year_context.h"
#include "support/test_db.h"

#include <QTemporaryDir>

#include <memory>

namespace ye::test {

class DemoMenuTest : public testing::TestWithParam<data::Engine> {
 protected:
  void SetUp() override;
  // After a run: nothing modal is left up, and a real click on the menu's "MOSQ Setup" (input
  // that a blocked window would not receive) opens its screen.
  void expectTheMenuResponds();

  ScratchCompany company{GetParam()};
  data::Database& db = company.db();
  session::YearContext context;
  RecordingMessages messages;
  QTemporaryDir base;  // the site's folder of the run
  std::unique_ptr<ui::MainMenu> menu;
};

}  // namespace ye::test
