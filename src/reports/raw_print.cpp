/*
 * Sends bytes unrendered through CUPS as a job with a single document. Opening creates the job and
 * starts its document, each write adds to that document, and finishing closes it; a job dropped
 * before that is cancelled by the destructor, which reads the two flags to know how far it got.
 */
#include "reports/raw_print.h"

#include <cups/cups.h>

namespace ye::reports {

namespace msg = raw_print_messages;

namespace {

// Call it straight after the failed call: CUPS keeps only its latest error.
Error lastError(const QString& printer) {
  return fail(msg::error(static_cast<int>(cupsLastError()), printer,
                         QString::fromUtf8(cupsLastErrorString())));
}

}  // namespace

Result<std::unique_ptr<RawPrintJob>> RawPrintJob::open(const QString& printer,
                                                       const QString& document) {
  QString queue = printer.trimmed();
  if (queue.isEmpty()) {
    const char* byDefault = cupsGetDefault();
    if (!byDefault)
      return fail(msg::error(static_cast<int>(cupsLastError()), QString(), msg::kNoPrinter));
    queue = QString::fromUtf8(byDefault);
  }
  const QByteArray name = queue.toUtf8(), title = document.toUtf8();
  const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), title.constData(), 0, nullptr);
  if (job == 0) return lastError(queue);
  // From here the object owns the job, so a failed start cancels it on return; the error is read
  // before that cancel runs.
  std::unique_ptr<RawPrintJob> out(new RawPrintJob(queue, job));
  // The raw format: the bytes go to the printer untouched, no filter renders them.
  if (cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), job, title.constData(),
                        CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE)
    return lastError(queue);
  out->m_started = true;
  return out;
}

RawPrintJob::~RawPrintJob() {
  if (m_done) return;
  const QByteArray name = m_printer.toUtf8();
  if (m_started) (void)cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData());
  cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), m_job, 0);
}

Status RawPrintJob::write(const QByteArray& bytes) {
  if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.constData(),
                           static_cast<size_t>(bytes.size())) != HTTP_STATUS_CONTINUE)
    return lastError(m_printer);
  return {};
}

Status RawPrintJob::finish() {
  const QByteArray name = m_printer.toUtf8();
  // Set before the call, so the destructor leaves the job alone whatever the result.
  m_done = true;
  if (cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData()) != IPP_STATUS_OK)
    return lastError(m_printer);
  return {};
}

}  // namespace ye::reports
