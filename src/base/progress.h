#pragma once
// How a long run reports progress and learns that the user wants it to stop. The screens show a
// progress window (Escape asks "Terminate processing ?", or only takes the request where the run
// asks its own question); the command line writes to stderr.

#include <QString>
#include <QtGlobal>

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

// A run made of several passes (the months of a recalculation, the files of a submission) shows
// one bar that goes once from 0 to 100 % over all of them: each pass takes an equal share, and
// a pass's own show() only sets its length and text. The run calls nextStage() before each pass.
class StagedProgress : public Progress {
 public:
  StagedProgress(Progress& outer, int stages) : m_outer(outer), m_stages(qMax(1, stages)) {}

  void nextStage() {
    if (m_stage >= 0) advanceTo(qMin(m_stage + 1, m_stages) * kUnits);
    m_stage = qMin(m_stage + 1, m_stages - 1);
    m_maximum = 0;
    m_done = 0;
  }
  void show(int maximum, const QString& text) override {
    if (m_stage < 0) nextStage();
    m_maximum = qMax(0, maximum);
    m_done = 0;
    if (!m_shown) {
      m_shown = true;
      m_outer.show(m_stages * kUnits, text);
    } else if (!text.isEmpty()) {
      m_outer.message(text);
    }
  }
  void message(const QString& text) override { m_outer.message(text); }
  void log(const QString& lines) override { m_outer.log(lines); }
  bool step() override {
    ++m_done;
    const int within =
        m_maximum > 0 ? static_cast<int>(qint64(qMin(m_done, m_maximum)) * kUnits / m_maximum) : 0;
    return advanceTo(qMax(m_stage, 0) * kUnits + within);
  }
  void withdrawCancel() override {
    m_live = true;
    m_outer.withdrawCancel();
  }
  void close() override { m_outer.close(); }

 private:
  static constexpr int kUnits = 1000;  // of the bar, per stage
  // The outer bar moves by single steps; between them the last answer about a cancel stands. A
  // cancel stops the bar where it was asked for, so that the run hears of it at once.
  bool advanceTo(int position) {
    while (m_position < position) {
      ++m_position;
      if (!m_outer.step()) {
        m_live = false;
        break;
      }
    }
    return m_live;
  }

  Progress& m_outer;
  int m_stages;
  int m_stage = -1;
  int m_maximum = 0;
  int m_done = 0;
  int m_position = 0;
  bool m_shown = false;
  bool m_live = true;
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
