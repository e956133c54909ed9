/*
 * Shows a long run's progress and collects the wish to cancel it, for runs on the interface thread
 * and for jobs on a worker thread. A run on the interface thread calls the window directly through
 * Here, whose step() also processes events. A worker's calls are queued to the window by
 * WorkerProgress, while its questions block it until the interface thread has answered. Both kinds
 * read the window's one cancel flag at their steps. runInWorker() clears that flag, shows the
 * window, runs an event loop until the thread has finished and rethrows what the job threw.
 */
#include "gui/widgets/progress_window.h"

#include "gui/widgets/messages.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <atomic>
#include <exception>
#include <memory>

namespace ye::ui {

// The window seen from a run on the interface thread.
class ProgressWindow::Here : public Progress {
 public:
  explicit Here(ProgressWindow& window) : m_window(window) {}
  void show(int maximum, const QString& text) override {
    // A new run starts with no cancel; a run that only changes its text keeps it.
    if (!m_window.isVisible()) m_window.m_cancel.clear();
    m_window.start(maximum, text);
  }
  void message(const QString& text) override { m_window.setText(text); }
  void log(const QString& lines) override { m_window.appendLog(lines); }
  bool step() override {
    // Events are handled before the flag is read, so an Escape or a click still in the queue
    // counts in this same step.
    QCoreApplication::processEvents();
    m_window.advance();
    return !m_window.m_cancel.requested();
  }
  void withdrawCancel() override { m_window.m_cancel.clear(); }
  void close() override { m_window.finish(); }

 private:
  ProgressWindow& m_window;
};

ProgressWindow::ProgressWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), m_here(std::make_unique<Here>(*this)) {
  setObjectName(QStringLiteral("ProgressWindow"));
  setWindowTitle(QStringLiteral("Progress Bar"));
  setWindowModality(Qt::ApplicationModal);
  setFocusPolicy(Qt::StrongFocus);
  auto* layout = new QVBoxLayout(this);
  m_bar = new QProgressBar(this);
  m_bar->setObjectName(QStringLiteral("ProgressBar"));
  // Busy until start() gives a range.
  m_bar->setRange(0, 0);
  m_text = new QLabel(this);
  m_text->setObjectName(QStringLiteral("ProgressText"));
  m_log = new QPlainTextEdit(this);
  m_log->setObjectName(QStringLiteral("ProgressLog"));
  m_log->setReadOnly(true);
  m_log->setMaximumBlockCount(5000);
  m_log->hide();
  layout->addWidget(m_bar);
  layout->addWidget(m_text);
  layout->addWidget(m_log);
  resize(420, 90);
}

ProgressWindow::~ProgressWindow() = default;

void ProgressWindow::setCancelMode(CancelMode mode) {
  m_mode = mode;
  // The button is made once, at the first switch to Request; later calls only show or hide it.
  if (mode == CancelMode::Request && !m_button) {
    m_button = new QPushButton(kCancelCaption, this);
    m_button->setObjectName(QStringLiteral("Button1"));
    m_button->setAutoDefault(false);
    m_button->setFocusPolicy(Qt::NoFocus);  // Escape stays with the window
    connect(m_button, &QPushButton::clicked, this, &ProgressWindow::buttonPressed);
    static_cast<QVBoxLayout*>(layout())->addWidget(m_button, 0, Qt::AlignHCenter);
  }
  if (m_button) m_button->setVisible(mode == CancelMode::Request);
}

void ProgressWindow::ended(const QString& text, bool completed) {
  m_ended = true;
  if (completed) {
    // A busy bar has maximum 0 and cannot look full, so it gets the range 0..1 and the value 1.
    if (m_bar->maximum() <= 0) m_bar->setRange(0, 1);
    m_bar->setValue(m_bar->maximum());
  }
  setText(text);
  if (m_button) m_button->setText(kCloseCaption);
}

Progress& ProgressWindow::progress() { return *m_here; }

void ProgressWindow::start(int maximum, const QString& text) {
  m_bar->setRange(0, qMax(0, maximum));
  m_bar->setValue(0);
  m_text->setText(text);
  if (!isVisible()) {
    // A new run: the button asks to cancel again.
    m_ended = false;
    if (m_button) m_button->setText(kCancelCaption);
    centreOnOwner();
    show();
    raise();
    activateWindow();
    setFocus();
  }
  // Paints now: a run on this thread may not return to the event loop for a while.
  repaint();
}

void ProgressWindow::centreOnOwner() {
  // A window of its own is placed by the window manager wherever it likes; the run belongs to the
  // screen that started it, so it opens over that screen's middle.
  QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
  if (!owner || !owner->isVisible()) return;
  QRect area = geometry();
  area.moveCenter(owner->frameGeometry().center());
  move(area.topLeft());
}

void ProgressWindow::setText(const QString& text) {
  m_text->setText(text);
  m_text->repaint();
}

void ProgressWindow::setPosition(int position) {
  // QProgressBar ignores a value above its maximum, so the position is capped: 12 of 10 shows 10,
  // and a busy bar stays at 0.
  m_bar->setValue(qMin(position, m_bar->maximum()));
}

void ProgressWindow::appendLog(const QString& lines) {
  // isHidden() looks at the log's own state, not at whether the window is up, so the window grows
  // only when the log first appears.
  if (m_log->isHidden()) {
    m_log->show();
    resize(width(), qMax(height(), 320));
  }
  m_log->appendPlainText(lines);
}

QString ProgressWindow::logText() const { return m_log->toPlainText(); }

// A bar without a value yet reports one below its minimum, here -1; callers get 0.
int ProgressWindow::position() const { return qMax(0, m_bar->value()); }
int ProgressWindow::maximum() const { return m_bar->maximum(); }
QString ProgressWindow::text() const { return m_text->text(); }

void ProgressWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    if (m_mode == CancelMode::Request)
      buttonPressed();
    else
      askToTerminate();
    return;
  }
  QWidget::keyPressEvent(event);
}

void ProgressWindow::closeEvent(QCloseEvent* event) {
  // Only the run closes the window (or the user once it has ended); the user asks it to stop.
  if (event->spontaneous() && !m_ended) {
    event->ignore();
    if (m_mode == CancelMode::Request)
      m_cancel.request();
    else
      askToTerminate();
    return;
  }
  QWidget::closeEvent(event);
}

void ProgressWindow::buttonPressed() {
  if (m_ended)
    finish();
  else
    m_cancel.request();
}

void ProgressWindow::askToTerminate() {
  // Escape or the close button may come again while the question is open; m_asking keeps a second
  // box from opening over the first.
  if (m_asking || m_cancel.requested()) return;
  m_asking = true;
  if (confirm(this, kTerminateQuestion)) m_cancel.request();
  m_asking = false;
}

namespace {

// What the worker and the window share; it outlives both ends of a queued update.
struct WorkerState {
  std::atomic<int> steps{0};
  std::atomic<bool> updatePending{false};
};

class WorkerProgress : public Progress {
 public:
  WorkerProgress(ProgressWindow& window, std::shared_ptr<WorkerState> state)
      : m_window(&window), m_state(std::move(state)) {}

  void show(int maximum, const QString& text) override {
    m_state->steps.store(0);
    post([maximum, text](ProgressWindow* w) { w->start(maximum, text); });
  }
  void message(const QString& text) override {
    post([text](ProgressWindow* w) { w->setText(text); });
  }
  void log(const QString& lines) override {
    post([lines](ProgressWindow* w) { w->appendLog(lines); });
  }
  bool step() override {
    m_state->steps.fetch_add(1);
    // One update on its way at a time: a fast run must not flood the window.
    if (!m_state->updatePending.exchange(true)) {
      post([state = m_state](ProgressWindow* w) {
        // Cleared before the count is read: a step that falls in between then posts another
        // update. In the other order its count could be missed and the bar left behind. A burst of
        // 1000 steps may need just one update, which reads 1000.
        state->updatePending.store(false);
        w->setPosition(state->steps.load());
      });
    }
    return !m_window->cancelFlag().requested();
  }
  void withdrawCancel() override { m_window->cancelFlag().clear(); }
  void close() override {
    post([](ProgressWindow* w) { w->finish(); });
  }

 private:
  template <class F>
  void post(F f) {
    // The queued call holds the window and f by value, as it runs after post() has returned. With
    // the window as its context, Qt drops the call if the window is destroyed first.
    ProgressWindow* w = m_window;
    QMetaObject::invokeMethod(
        w, [w, f = std::move(f)]() { f(w); }, Qt::QueuedConnection);
  }

  ProgressWindow* m_window;
  std::shared_ptr<WorkerState> m_state;
};

}  // namespace

template <class F>
void WorkerPrompter::onInterfaceThread(F f) {
  // A blocking queued call to the thread one is already on would deadlock, so f runs directly
  // there.
  if (QThread::currentThread() == m_window.thread()) {
    f();
    return;
  }
  // The worker waits here until f has run, which is why the callers' lambdas may refer to their
  // locals.
  QMetaObject::invokeMethod(&m_window, f, Qt::BlockingQueuedConnection);
}

void WorkerPrompter::inform(const QString& message) {
  onInterfaceThread([&] { m_screen.inform(message); });
}

void WorkerPrompter::error(const QString& message) {
  onInterfaceThread([&] { m_screen.error(message); });
}

bool WorkerPrompter::confirm(const QString& question) {
  bool answer = false;
  onInterfaceThread([&] { answer = m_screen.confirm(question); });
  return answer;
}

void runInWorker(ProgressWindow& window, const std::function<void(Progress&)>& job,
                 AfterRun after) {
  // A cancel left from an earlier run would stop this one at its first step.
  window.cancelFlag().clear();
  window.start(0, QString());
  auto state = std::make_shared<WorkerState>();
  WorkerProgress progress(window, state);
  std::exception_ptr failure;
  // The job uses this function's locals by reference, which holds because wait() below comes
  // before they go. An exception must not leave the thread's function, so it is carried over in
  // `failure`.
  std::unique_ptr<QThread> thread(QThread::create([&]() {
    try {
      job(progress);
    } catch (...) {
      failure = std::current_exception();
    }
  }));
  QEventLoop loop;
  // Connected before the thread starts, so that a job ending at once is not missed: the quit is
  // queued to this thread and takes effect in loop.exec().
  QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
  thread->start();
  loop.exec();
  // finished() is emitted shortly before the thread really ends, and a QThread must not be
  // destroyed while it runs.
  thread->wait();
  // Deliver what the job posted last, then put the window away.
  QCoreApplication::sendPostedEvents(&window, QEvent::MetaCall);
  // Hidden only after the posted calls have run, since a late start() would show the window again.
  if (after == AfterRun::Hide) window.finish();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace ye::ui
