/*
 * Renders documents on worker threads while the calling thread stores them in order. Each job has
 * a slot in one vector: a worker takes the next slot, fills in the PDF or the error and marks it
 * done, and the calling thread waits for the slots one by one and batches the documents for
 * EFormWriter. One mutex and one condition variable guard the counters, the done flags and the
 * stop flag that both sides share. For large runs storeEDocumentsInSlices repeats this slice by
 * slice and adds up the results.
 */
#include "reports/e_run.h"

#include "reports/e_forms.h"

#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace ye::reports {

namespace {

// Documents stored in one transaction.
constexpr size_t kBatch = 64;
// How far the renderers may run ahead of the writer (documents held in memory).
constexpr size_t kAhead = 256;

struct Pending {
  EDocumentJob job;
  QByteArray pdf;
  Status status;
};

}  // namespace

// Each row is compared only with the last job, so rows E1, E1, E2 give two jobs, while E1, E2, E1
// would give three.
Result<std::vector<EDocumentJob>> jobsByEmployee(const data::Database& db, const QString& sql,
                                                 const data::Params& params) {
  std::vector<EDocumentJob> jobs;
  const Status read = db.forEach(sql, params, [&](const data::Row& r) {
    const QString emp = r.text(u"EMP_NO").trimmed();
    if (jobs.empty() || jobs.back().empNo != emp) jobs.push_back({emp, {}});
    jobs.back().rows.push_back(r);
    return true;
  });
  if (!read) return read.error();
  return jobs;
}

// The column goes into the SQL text itself and only the two values are bound, so it must be a
// column name fixed in the code. The values stay untrimmed to compare with the numbers as stored.
QString sliceCondition(const QStringList& slice, const QString& column, data::Params& params) {
  if (slice.isEmpty()) return {};
  params.insert(QStringLiteral("SLICE1"), slice.first());
  params.insert(QStringLiteral("SLICE2"), slice.last());
  return QStringLiteral(" AND %1 >= :SLICE1 AND %1 <= :SLICE2").arg(column);
}

Result<ERunResult> storeEDocuments(data::Database& db, const session::YearContext& context,
                                   const QString& type, const QString& document,
                                   std::vector<EDocumentJob> jobs, const EDocumentRenderer& render,
                                   Progress& progress, std::optional<ERunSlice> slice) {
  std::vector<Pending> all;
  all.reserve(jobs.size());
  for (EDocumentJob& job : jobs) all.push_back({std::move(job), {}, {}});
  jobs.clear();

  ERunResult result;
  result.employees = static_cast<qint64>(all.size());
  if (!slice) progress.show(static_cast<int>(all.size()), e_run_messages::kGenerating);
  EFormWriter writer(db, context, type);

  // The renderers take the employees in order and stay at most kAhead ahead of the writer.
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
        // With nothing consumed yet, slots 0 to 255 can be taken; slot 256 waits until the first
        // has been consumed.
        changed.wait(lock, [&] { return stop || next >= all.size() || next < consumed + kAhead; });
        if (stop || next >= all.size()) return;
        i = next++;
      }
      // Rendering runs outside the lock, or the workers would take turns. The slot belongs to this
      // worker alone until its done flag is set under the mutex, which also makes the result
      // visible to the writer.
      auto pdf = render(all[i].job);
      if (pdf)
        all[i].pdf = std::move(*pdf);
      else
        all[i].status = pdf.error();
      {
        const std::lock_guard lock(mutex);
        done[i] = 1;
      }
      changed.notify_all();
    }
  };
  // There are no more threads than jobs, and none at all for an empty list.
  const size_t workers =
      std::min<size_t>(static_cast<size_t>(std::max(1, QThread::idealThreadCount())), all.size());
  std::vector<std::thread> threads;
  for (size_t w = 0; w < workers; ++w) threads.emplace_back(work);
  // Has to run exactly once on every way out after the threads start: destroying a joinable
  // std::thread ends the program, and the workers use this function's locals. A document being
  // rendered is finished first.
  auto finish = [&] {
    {
      const std::lock_guard lock(mutex);
      stop = true;
    }
    changed.notify_all();
    for (std::thread& t : threads) t.join();
  };
  auto stoppedText = [&] {
    return slice ? e_run_messages::stopped(document, slice->doneBefore + result.done,
                                           slice->employees)
                 : e_run_messages::stopped(document, result.done, result.employees);
  };

  std::vector<EFormDocument> batch;
  qint64 reached = 0;  // employees of the batch not yet counted as done
  // The counts grow only after the write succeeds, so the message on failure covers stored work
  // only. If 64 documents came from 70 employees, six of them with nothing to show, written grows
  // by 64 and done by 70.
  auto store = [&]() -> Status {
    if (Status s = writer.write(batch); !s)
      return fail(stoppedText() + QStringLiteral("\n") + s.message());
    result.written += static_cast<qint64>(batch.size());
    result.done += reached;
    batch.clear();
    reached = 0;
    return {};
  };
  for (size_t i = 0; i < all.size(); ++i) {
    {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return done[i] != 0; });
    }
    Pending& p = all[i];
    // The batch is stored before the failure is reported, so the employees ahead of the failing
    // one keep their new documents and are in the count.
    if (!p.status) {
      finish();
      if (Status s = store(); !s) return s.error();
      return fail(stoppedText() + QStringLiteral("\nEmployee ") + p.job.empNo +
                  QStringLiteral(": ") + p.status.message());
    }
    progress.message(e_run_messages::kGenerating + p.job.empNo);
    // The employee at whom the run is cancelled is neither batched nor counted; the batch before
    // him is stored after the loop.
    if (!progress.step()) {
      result.cancelled = true;
      break;
    }
    if (!p.pdf.isEmpty()) batch.push_back({p.job.empNo, std::move(p.pdf)});
    ++reached;
    // His rows are freed now, so they are not held until the end of the run.
    p.job.rows.clear();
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
  // After a cancel this also wakes the workers waiting for room ahead of the writer.
  finish();
  if (Status s = store(); !s) return s.error();
  // Once a run: a run in slices clears them after its last slice (a look through the whole
  // store each slice made a long run's time grow with the square of its size).
  if (!slice)
    if (Status s = removeUnnamedEForms(db); !s) return s.error();
  return result;
}

// The totals so far go into each slice for its messages: with 1,200 employees in slices of 500, a
// failure after 30 stored in the third slice reads 1030 of 1200.
Result<ERunResult> storeEDocumentsInSlices(data::Database& db, const session::YearContext& context,
                                           const QString& type, const QString& document,
                                           const QStringList& employees, qsizetype size,
                                           const ESlicePreparer& prepare, Progress& progress) {
  ERunResult result;
  result.employees = employees.size();
  progress.show(static_cast<int>(employees.size()), e_run_messages::kGenerating);
  // The size must be above zero, as the loop advances by it; mid gives a shorter last slice.
  for (qsizetype first = 0; first < employees.size(); first += size) {
    auto slice = prepare(employees.mid(first, size));
    if (!slice) return slice.error();
    auto stored =
        storeEDocuments(db, context, type, document, std::move(slice->jobs), slice->render,
                        progress, ERunSlice{result.done, result.employees});
    if (!stored) return stored.error();
    result.done += stored->done;
    result.written += stored->written;
    // Leaves the loop instead of returning, so the clearing below still runs after a cancel.
    if (stored->cancelled) {
      result.cancelled = true;
      break;
    }
  }
  if (Status s = removeUnnamedEForms(db); !s) return s.error();
  return result;
}

}  // namespace ye::reports
