#pragma once
// How a long run reports progress and learns that the user wants it to stop. The screens show a
// progress window (Escape asks "Terminate processing ?", or only takes the request where the run
// asks its own question); the command line writes to stderr.

#include <QString>

#include <atomic>

namespace ye {

class Progress {
 public:
  virtual ~Progress() = default;
  // Sets the bar's range to 0..maximum and shows the text; called again to change the text.
  virtual void show(int maximum, const QString& text) = 0;
  // Changes the text only.
  virtual void message(const QString& text) = 0;
  // A line for the run's log, where the window keeps one (several lines may come at once).
  virtual void log(const QString& lines) { (void)lines; }
  // Advances by one; false once the user has confirmed a cancel (or, where the run asks its own
  // question, has asked to stop).
  virtual bool step() = 0;
  // The run asked its own question and the user answered No: the request to stop is dropped.
  virtual void withdrawCancel() {}
  virtual void close() = 0;
};

// Progress that goes nowhere; a run with it is never cancelled.
class NullProgress : public Progress {
 public:
  void show(int, const QString&) override {}
  void message(const QString&) override {}
  bool step() override { return true; }
  void close() override {}
};

// A cancel request shared between the thread that shows the progress and the worker.
class CancelFlag {
 public:
  void request() { m_cancelled.store(true); }
  void clear() { m_cancelled.store(false); }
  bool requested() const { return m_cancelled.load(); }

 private:
  std::atomic<bool> m_cancelled{false};
};

}  // namespace ye
