#pragma once
// "3.) Recalculate CPF *": the CPF recalculation of the year, with its hidden options (F10), the
// clearing of the bonus records (F11), a progress window with the run's log, and the warnings
// of the run printed at the end.

#include "compute/period_init.h"
#include "data/database.h"
#include "session/year_context.h"

#include <QDialog>

class QCheckBox;

namespace ye::ui {

class ProgressWindow;

class PeriodInitScreen : public QDialog {
  Q_OBJECT
 public:
  PeriodInitScreen(data::Database& db, session::YearContext& context, QWidget* parent = nullptr);
  ~PeriodInitScreen() override;

  // A year without company setup refuses the screen: exec() returns at once.
  int exec() override;

  // "&Process": the run, then the warnings; the screen closes when it is done. The run goes on a
  // worker thread with a connection of its own to the company, while the progress window
  // repaints and answers Escape; the engine's messages are shown here as they come.
  void process();
  // F10: the hidden options come into view.
  void showHiddenOptions();
  // F11: empties the bonus records after a confirmation, and closes.
  void clearBonus();

  compute::RecalcOptions options() const;
  ProgressWindow& progressWindow() { return *m_progress; }
  // The result of the last Process, for the caller and tests.
  const std::optional<compute::RecalcRun>& lastRun() const { return m_lastRun; }

  // The engine of the run (tests put a recorder in its place).
  void setProcessorFactory(compute::ProcessorFactory factory) { m_factory = std::move(factory); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  data::Database& m_db;
  session::YearContext& m_context;
  bool m_viewOnly = false;
  bool m_refused = false;
  QCheckBox* m_recalculateWages;
  QCheckBox* m_clearVoluntary;
  QCheckBox* m_excludeBonusp;
  QCheckBox* m_noBonuspInCpfMax;
  ProgressWindow* m_progress;
  compute::ProcessorFactory m_factory = compute::cpfEngineFactory();
  std::optional<compute::RecalcRun> m_lastRun;
};

}  // namespace ye::ui
