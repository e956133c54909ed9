// One application object for the whole run, on the offscreen platform unless told otherwise.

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
