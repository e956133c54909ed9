#include "reports/ir8a_runs.h"

#include "reports/e_forms.h"
#include "reports/render.h"

#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace ye::reports {

Result<FormCounts> computeForForms(data::Database& db, const session::YearContext& context,
                                   const FormComputeOptions& chosen, Prompter& prompter,
                                   Progress& progress) {
  compute::Ir8aOptions options;
  options.noRoundFunds = chosen.noRoundFunds;
  options.globalZero = false;
  options.roundDown = !chosen.noRoundDown;
  options.excludeIr21 = chosen.excludeIr21;
  options.batch = chosen.batch;
  options.medisave = chosen.medisave;
  options.formE = chosen.formE;
  auto run = compute::computeIr8a(db, context, options, prompter, progress);
  if (!run) return run.error();
  FormCounts counts;
  counts.ir21 = run->skippedIr21;
  counts.cancelled = run->cancelled;
  auto rows = db.selectOne(
      QStringLiteral("SELECT COUNT(DISTINCT EMPCODE) AS ALLFORMS, COUNT(DISTINCT CASE WHEN "
                     "BATCH_IND IN ('A', 'R') THEN EMPCODE END) AS AMENDED FROM IR8AR WHERE "
                     "USERID = :USERID"),
      {{QStringLiteral("USERID"), context.user}});
  if (!rows) return rows.error();
  if (*rows) {
    counts.amendment = (*rows)->integer(u"AMENDED");
    counts.original = (*rows)->integer(u"ALLFORMS") - counts.amendment;
  }
  return counts;
}

namespace {

// Documents stored in one transaction.
constexpr size_t kBatch = 64;
// How far the renderers may run ahead of the writer (documents held in memory).
constexpr size_t kAhead = 256;

struct Pending {
  QString empNo;
  data::Rows rows;
  QByteArray pdf;
  Status status;
};

void render(const Report& report, const Ir8aPageContext& page, const Ir8aPageOptions& options,
            Pending& p) {
  auto source = ir8aPageSource(std::make_shared<RowsSource>(p.rows), page, options);
  auto doc = layoutReport(report, *source);
  if (!doc) {
    p.status = doc.error();
    return;
  }
  auto bytes = pdfBytes(*doc);
  if (!bytes) {
    p.status = bytes.error();
    return;
  }
  p.pdf = std::move(*bytes);
}

}  // namespace

Result<EIr8aResult> runEIr8a(data::Database& db, const session::YearContext& context,
                             FormSelection selection, Ir8aPageOptions options, Progress& progress) {
  if (Status s = ensureReportFont(); !s) return s.error();
  options.ir8e = true;
  options.electronic = true;
  options.customised = false;  // the documents are the form itself
  selection.fromEmp.clear();
  selection.toEmp.clear();
  selection.types = FormTypes::Both;
  selection.sort = FormSort::EmpNo;
  selection.formE = false;
  auto page = loadIr8aPageContext(db, context);
  if (!page) return page.error();
  const FormQuery fq = formQuery(db, context, selection, ir8aPageColumns());

  // The employees in number order, each with his rows.
  std::vector<Pending> all;
  Status read = db.forEach(fq.sql, fq.params, [&](const data::Row& r) {
    const QString emp = r.text(u"EMP_NO").trimmed();
    if (all.empty() || all.back().empNo != emp) all.push_back({emp, {}, {}, {}});
    all.back().rows.push_back(r);
    return true;
  });
  if (!read) return read.error();

  EIr8aResult result;
  result.employees = static_cast<qint64>(all.size());
  progress.show(static_cast<int>(all.size()), e_ir8a_messages::kGenerating);
  const Report report = ir8aPageReport();
  EFormWriter writer(db, context, e_form::kIr8a);

  // Each core renders with its own painter (and keeps its fonts from one document to the next),
  // taking the employees in order and staying at most kAhead ahead of the writer; this thread
  // stores them in order, in batches.
  std::mutex mutex;
  std::condition_variable changed;
  size_t next = 0, consumed = 0;
  std::vector<char> done(all.size(), 0);
  bool stop = false;
  auto work = [&] {
    for (;;) {
      size_t i;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return stop || next >= all.size() || next < consumed + kAhead; });
        if (stop || next >= all.size()) return;
        i = next++;
      }
      render(report, *page, options, all[i]);
      {
        const std::lock_guard lock(mutex);
        done[i] = 1;
      }
      changed.notify_all();
    }
  };
  const size_t workers =
      std::min<size_t>(static_cast<size_t>(std::max(1, QThread::idealThreadCount())), all.size());
  std::vector<std::thread> threads;
  for (size_t w = 0; w < workers; ++w) threads.emplace_back(work);
  auto finish = [&] {
    {
      const std::lock_guard lock(mutex);
      stop = true;
    }
    changed.notify_all();
    for (std::thread& t : threads) t.join();
  };

  std::vector<EFormDocument> batch;
  auto store = [&]() -> Status {
    if (Status s = writer.write(batch); !s)
      return fail(e_ir8a_messages::stopped(result.written, result.employees) +
                  QStringLiteral("\n") + s.message());
    result.written += static_cast<qint64>(batch.size());
    batch.clear();
    return {};
  };
  for (size_t i = 0; i < all.size(); ++i) {
    {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return done[i] != 0; });
    }
    Pending& p = all[i];
    if (!p.status) {
      finish();
      if (Status s = store(); !s) return s.error();
      return fail(e_ir8a_messages::stopped(result.written, result.employees) +
                  QStringLiteral("\nEmployee ") + p.empNo + QStringLiteral(": ") +
                  p.status.message());
    }
    progress.message(e_ir8a_messages::kGenerating + p.empNo);
    if (!progress.step()) {
      result.cancelled = true;
      break;
    }
    batch.push_back({p.empNo, std::move(p.pdf)});
    p.rows.clear();
    {
      const std::lock_guard lock(mutex);
      consumed = i + 1;
    }
    changed.notify_all();
    if (batch.size() >= kBatch) {
      if (Status s = store(); !s) {
        finish();
        return s.error();
      }
    }
  }
  finish();
  if (Status s = store(); !s) return s.error();
  if (Status s = removeUnnamedEForms(db); !s) return s.error();
  return result;
}

}  // namespace ye::reports
