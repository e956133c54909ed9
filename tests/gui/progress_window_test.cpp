// The progress window's cancel protocol, on the interface thread and for a run on a worker.

#include "gui/widgets/progress_window.h"
#include "gui_support.h"

#include <QKeyEvent>
#include <QThread>

#include <atomic>
#include <functional>

using namespace ye;
using namespace ye::test;

namespace {

void pressEscape(QWidget* w) {
  QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
}

TEST(ProgressWindow, EscapeAsksAndOnlyYesStopsTheRun) {
  RecordingMessages messages;
  messages.answers = {false, true};
  ui::ProgressWindow window;
  Progress& progress = window.progress();
  progress.show(10, QStringLiteral("Initialing login...."));
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Progress Bar"));

  pressEscape(&window);
  EXPECT_TRUE(progress.step());  // No: the run goes on
  EXPECT_EQ(messages.asked,
            QStringList{QStringLiteral("Year End Program | Terminate processing ?")});
  EXPECT_EQ(window.position(), 1);

  pressEscape(&window);
  EXPECT_FALSE(progress.step());  // Yes
  EXPECT_FALSE(progress.step());
  EXPECT_EQ(messages.asked.size(), 2);

  // The next run starts afresh.
  progress.close();
  EXPECT_FALSE(window.isVisible());
  progress.show(3, QStringLiteral("again"));
  EXPECT_EQ(window.position(), 0);
  EXPECT_TRUE(progress.step());
  progress.close();
}

// A run that asks its own question: the button and Escape only request the cancel; the run
// withdraws it on No; once ended the button closes the window.
TEST(ProgressWindow, TheCancelButtonOnlyRequestsAndCloseEndsTheWindow) {
  RecordingMessages messages;
  ui::ProgressWindow window;
  window.setCancelMode(ui::ProgressWindow::CancelMode::Request);
  Progress& progress = window.progress();
  progress.show(10, QStringLiteral("Working"));
  auto* button = child<QPushButton>(&window, "Button1");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), QStringLiteral("&Cancel"));
  EXPECT_TRUE(button->isVisible());

  const std::function<void()> presses[] = {[&] { button->click(); }, [&] { pressEscape(&window); }};
  for (const auto& press : presses) {
    EXPECT_TRUE(progress.step());
    press();
    EXPECT_FALSE(progress.step());
    EXPECT_FALSE(progress.step());  // the request stands until the run withdraws it
    EXPECT_TRUE(window.isVisible());
    progress.withdrawCancel();
    EXPECT_TRUE(progress.step());
  }
  EXPECT_TRUE(messages.asked.isEmpty()) << messages.asked.join(QLatin1Char('|')).toStdString();

  window.ended(QStringLiteral("Done"));
  EXPECT_EQ(window.text(), QStringLiteral("Done"));
  EXPECT_EQ(button->text(), QStringLiteral("&Close"));
  button->click();
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(messages.asked.isEmpty());

  // The next run's button cancels again.
  progress.show(3, QStringLiteral("again"));
  EXPECT_EQ(button->text(), QStringLiteral("&Cancel"));
  EXPECT_TRUE(progress.step());
}

TEST(ProgressWindow, AWorkerRunShowsItsProgressAndStopsOnCancel) {
  RecordingMessages messages;
  messages.answers = {true};
  ui::ProgressWindow window;
  constexpr int kLimit = 100000;
  std::atomic<int> steps{0};
  bool onWorker = false;
  QTimer::singleShot(50, &window, [&] { pressEscape(&window); });
  ui::runInWorker(window, [&](Progress& progress) {
    onWorker = QThread::currentThread() != QCoreApplication::instance()->thread();
    progress.show(kLimit, QStringLiteral("Working"));
    while (steps < kLimit && progress.step()) {
      ++steps;
      QThread::usleep(200);
    }
    progress.message(QStringLiteral("Stopped"));
  });
  EXPECT_TRUE(onWorker);
  EXPECT_EQ(messages.asked.size(), 1);
  EXPECT_GT(steps.load(), 0);
  EXPECT_LT(steps.load(), kLimit);
  EXPECT_EQ(window.text(), QStringLiteral("Stopped"));
  EXPECT_FALSE(window.isVisible());

  // An exception of the job reaches the caller.
  EXPECT_THROW(ui::runInWorker(window, [](Progress&) { throw std::runtime_error("broken"); }),
               std::runtime_error);
}

}  // namespace
