// One application object for the whole run, on the offscreen platform unless told otherwise,
// with settings of its own: tests running side by side never share a remembered value, and
// none of them touches the settings of the person running them.

#include "gui_support.h"

#include "demo/demo_company.h"
#include "session/working_set.h"
#include "session/year_context.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class Application : public testing::Environment {
 public:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
      qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    m_settings = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(m_settings->isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings->path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings->path());
    m_app = std::make_unique<QApplication>(m_argc, m_argv);
    QApplication::setApplicationName(QStringLiteral("Year End Program"));
  }
  void TearDown() override {
    m_app.reset();
    m_settings.reset();
  }

 private:
  int m_argc = 1;
  char m_name[16] = "yearend_gui";
  char* m_argv[2] = {m_name, nullptr};
  std::unique_ptr<QTemporaryDir> m_settings;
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
