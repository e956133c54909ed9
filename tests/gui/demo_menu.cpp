/*
 * Brings up the demo company's menu for the screen tests and checks afterwards that it still takes
 * input, using a real mouse click that opens another screen.
 */
#include "demo_menu.h"

#include <QTest>

namespace ye::test {

void DemoMenuTest::SetUp() {
  logInToDemo(db, {"MASTER"});
  context.user = QStringLiteral("MASTER");
  context.companyCode = QStringLiteral("DEMO");
  context.baseDir = base.path() + QLatin1Char('/');
  menu = std::make_unique<ui::MainMenu>(db, context);
  menu->prepare();
  menu->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.get()));
}

void DemoMenuTest::expectTheMenuResponds() {
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  bool opened = false;
  whenModal(
      QStringLiteral("TFormMOSQ"),
      [&](QWidget* w) {
        opened = true;
        static_cast<QDialog*>(w)->reject();
      },
      5000);
  QPushButton* mosq = menu->button(QStringLiteral("MosqSetupButton"));
  QTest::mouseClick(mosq, Qt::LeftButton, {}, mosq->rect().center());
  // Waits a little longer than the 5000 given to the handler above.
  QTRY_VERIFY_WITH_TIMEOUT(opened, 6000);
}

}  // namespace ye::test
