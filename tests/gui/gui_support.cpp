// One application object for the whole run, on the offscreen platform unless told otherwise.

#include "gui_support.h"

#include "demo/demo_company.h"
#include "session/working_set.h"
#include "session/year_context.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

class Application : public testing::Environment {
 public:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
      qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    m_app = std::make_unique<QApplication>(m_argc, m_argv);
    QApplication::setApplicationName(QStringLiteral("Year End Program"));
  }
  void TearDown() override { m_app.reset(); }

 private:
  int m_argc = 1;
  char m_name[16] = "yearend_gui";
  char* m_argv[2] = {m_name, nullptr};
  std::unique_ptr<QApplication> m_app;
};

[[maybe_unused]] testing::Environment* const g_application =
    testing::AddGlobalTestEnvironment(new Application);

}  // namespace

namespace ye::test {

void logInToDemo(data::Database& db, std::initializer_list<const char*> users) {
  Status made = generateDemoCompany(db, {});
  ASSERT_TRUE(made.ok()) << made.message().toStdString();
  NullProgress none;
  for (const char* user : users) {
    auto built = rebuildWorkingSet(db, QString::fromLatin1(user), session::kIncomeYear, none);
    ASSERT_TRUE(built.ok()) << built.message().toStdString();
  }
}

}  // namespace ye::test
