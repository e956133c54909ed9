#pragma once
// The progress window of long runs: a bar and one line of text. Escape (or the window's close
// button) asks "Terminate processing ?"; a Yes marks the run cancelled, and the run stops at its
// next step. A run that asks its own question instead gets a "&Cancel" button that, like Escape,
// only requests the cancel (see CancelMode). While it is up, the other windows take no input, so a
// run cannot be started twice.

#include "base/progress.h"
#include "base/prompter.h"
#include "base/result.h"
#include "data/database.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace ye::ui {

inline const QString kTerminateQuestion = QStringLiteral("Terminate processing ?");
inline const QString kCancelCaption = QStringLiteral("&Cancel");
inline const QString kCloseCaption = QStringLiteral("&Close");

class ProgressWindow : public QWidget {
  Q_OBJECT
 public:
  explicit ProgressWindow(QWidget* parent = nullptr);
  ~ProgressWindow() override;

  // Confirm: Escape asks "Terminate processing ?" and the run sees the cancel once it was
  // confirmed. Request: the button "&Cancel" (object name Button1), Escape and the close button
  // only set the request; the run asks its own question at its next step and withdraws the
  // request on No (Progress::withdrawCancel).
  enum class CancelMode { Confirm, Request };
  void setCancelMode(CancelMode mode);
  // The run is over: `text` is shown and the button, now "&Close", closes the window. A run that
  // completed shows a full bar.
  void ended(const QString& text, bool completed = false);

  // The window as a run on this (the interface) thread sees it: each step lets the window
  // handle what the user did in the meantime.
  Progress& progress();
  CancelFlag& cancelFlag() { return m_cancel; }

  // Range 0..maximum (0: busy), the text, shown and painted at once.
  void start(int maximum, const QString& text);
  void setText(const QString& text);
  void setPosition(int position);
  void reset() { setPosition(0); }
  void advance() { setPosition(position() + 1); }
  int position() const;
  int maximum() const;
  QString text() const;
  void finish() { hide(); }
  // The run's log, below the bar; shown once the first lines come.
  void appendLog(const QString& lines);
  QString logText() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void askToTerminate();
  void buttonPressed();
  void centreOnOwner();

  QProgressBar* m_bar;
  QLabel* m_text;
  QPlainTextEdit* m_log;
  QPushButton* m_button = nullptr;  // in the Request mode only
  CancelFlag m_cancel;
  CancelMode m_mode = CancelMode::Confirm;
  bool m_asking = false;
  bool m_ended = false;
  class Here;
  std::unique_ptr<Here> m_here;
};

// The questions and messages of a job on a worker thread, shown by `screen` on the interface
// thread while the worker waits for the answer; on the interface thread itself they go straight
// through. `window` must outlive the job and belong to the interface thread.
class WorkerPrompter : public Prompter {
 public:
  WorkerPrompter(QObject& window, Prompter& screen) : m_window(window), m_screen(screen) {}
  void inform(const QString& message) override;
  void error(const QString& message) override;
  bool confirm(const QString& question) override;

 private:
  template <class F>
  void onInterfaceThread(F f);
  QObject& m_window;
  Prompter& m_screen;
};

// Runs `job` on a thread of its own while the window shows its progress and answers Escape;
// returns when the job has ended (an exception it threw is thrown again here). The job must
// open its own database connection (a connection belongs to the thread that opened it) and
// must not touch widgets: it reaches the window only through the Progress it is given. The window
// is put away at the end unless the caller keeps it up to say how the run ended.
enum class AfterRun { Hide, KeepShown };
void runInWorker(ProgressWindow& window, const std::function<void(Progress&)>& job,
                 AfterRun after = AfterRun::Hide);

// runInWorker for a job on the company's database: the worker opens a connection of its own to
// the database of `db` and hands it to `job`, whose result (or the failure to connect) comes
// back here.
template <class T, class Job>
Result<T> runOnOwnConnection(ProgressWindow& window, const data::Database& db, const Job& job,
                             AfterRun after = AfterRun::Hide) {
  std::optional<Result<T>> outcome;
  runInWorker(
      window,
      [&](Progress& progress) {
        auto own = db.openAnother();
        if (!own)
          outcome.emplace(own.error());
        else
          outcome.emplace(job(**own, progress));
      },
      after);
  return std::move(*outcome);
}

}  // namespace ye::ui
