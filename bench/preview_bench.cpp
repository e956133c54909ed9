// How soon the IR8A preview of a whole company shows its first page, next to laying the whole
// run out before showing anything. Run by hand on a fresh demo company:
//
//   yearend-preview-bench [--employees 10000] [--whole]
//
// Prints "employees rows first-page-seconds [whole-layout-seconds]". The IR8A computation before
// it is not timed.

#include "base/progress.h"
#include "base/prompter.h"
#include "data/database.h"
#include "data/migrations.h"
#include "demo/demo_company.h"
#include "gui/reports/report_preview.h"
#include "reports/ir8a_page.h"
#include "reports/ir8a_runs.h"
#include "session/working_set.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace ye;

namespace {

// Builds a company in a temporary SQLite file, fills its working set and computes the IR8A rows,
// all before the clock starts, so the timed part covers only creating the page run, constructing
// the preview and painting it. Each step needs the rows the one before it left. A failed step ends
// the process through need(), and the prompter agrees to every question so that nothing waits for
// a person.
class QuietPrompter : public Prompter {
 public:
  void inform(const QString&) override {}
  void error(const QString&) override {}
  bool confirm(const QString&) override { return true; }
};

// Moves the value out of the result, so the caller owns it; on failure the message goes to stderr
// and the exit code is 2.
template <class T>
T need(Result<T> r) {
  if (!r) {
    std::fprintf(stderr, "%s\n", qPrintable(r.message()));
    std::exit(2);
  }
  return std::move(*r);
}

void need(const Status& s) {
  if (!s) {
    std::fprintf(stderr, "%s\n", qPrintable(s.message()));
    std::exit(2);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform plugin while QApplication is constructed, so this has to come first. A
  // value already set is kept, which allows a run on a real display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  const int at = args.indexOf(QStringLiteral("--employees"));
  // A flag given last, without a number after it, falls back to 10000.
  const int employees = at > 0 && at + 1 < args.size() ? args.at(at + 1).toInt() : 10000;
  const bool whole = args.contains(QStringLiteral("--whole"));

  // Declared before the database, so it is destroyed after it and the file's folder outlives the
  // connection.
  QTemporaryDir dir;
  auto db = need(data::Database::openSqlite(dir.filePath(QStringLiteral("bench.db"))));
  need(data::migrate(*db, data::Scope::Company));
  DemoOptions demo;
  demo.employees = employees;
  need(generateDemoCompany(*db, demo));
  NullProgress progress;
  const QString user = QStringLiteral("MASTER");
  (void)need(rebuildWorkingSet(*db, user, session::kIncomeYear, progress));
  session::YearContext context;
  context.user = user;
  context.companyCode = demo.code;
  QuietPrompter prompter;
  (void)need(reports::computeForForms(*db, context, {}, prompter, progress));

  QElapsedTimer clock;
  clock.start();
  auto run = need(reports::ir8aPageRun(*db, context, {}, {}));
  ui::ReportPreview preview(run, reports::kIr8aReportCaption);
  preview.show();
  // No event loop runs here, so the paint is forced at once; a queued one would not happen before
  // the clock is read.
  preview.pages()->viewport()->repaint();
  const double first = clock.nsecsElapsed() / 1e9;
  // Checked after the clock is read, to stay out of the figure, but before anything is printed.
  need(preview.status());
  const int rows = preview.pages()->pageCount();
  std::printf("%d %d %.3f", employees, rows, first);
  if (whole) {
    // Starts again from zero: the second figure excludes the first page's time.
    clock.restart();
    (void)need(run.layout());
    std::printf(" %.3f", clock.nsecsElapsed() / 1e9);
  }
  std::printf("\n");
  return 0;
}
