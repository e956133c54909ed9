#pragma once
// A raw printer job: bytes that go to the printer as they are, without a driver's rendering
// (the line printer's own escape codes and page feeds). The job goes through the print system
// (CUPS) to a named queue, or to its default queue. A job must be opened, written and ended on
// one thread: the print system's connection belongs to the thread that opened it.

#include "base/output_file.h"
#include "base/result.h"
#include "reports/dos_ir8a.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace ye::reports {

namespace raw_print_messages {
// "error " and the print system's error number, as the line printer's users know it, then the
// printer and what the number means.
inline QString error(int number, const QString& printer, const QString& what) {
  return printer.isEmpty() ? QStringLiteral("error %1: %2").arg(number).arg(what)
                           : QStringLiteral("error %1: %2: %3").arg(number).arg(printer, what);
}
inline const QString kNoPrinter = QStringLiteral("no printer is chosen and none is the default");
}  // namespace raw_print_messages

class RawPrintJob : public DosSink {
 public:
  // Opens a job named `document` on `printer` (empty: the default printer); a printer that
  // cannot be reached or refuses the job fails with "error " and the number.
  static Result<std::unique_ptr<RawPrintJob>> open(const QString& printer, const QString& document);
  ~RawPrintJob() override;  // a job not finished is cancelled

  Status write(const QByteArray& bytes) override;
  // Ends the document: the printer prints what was written.
  Status finish();
  int id() const { return m_job; }
  const QString& printer() const { return m_printer; }

 private:
  RawPrintJob(QString printer, int job) : m_printer(std::move(printer)), m_job(job) {}
  QString m_printer;
  int m_job;
  bool m_started = false, m_done = false;
};

// The bytes to a file instead, written whole or not at all.
class DosFileSink : public DosSink {
 public:
  explicit DosFileSink(const QString& target) : m_file(target) {}
  Status open() { return m_file.open(); }
  Status write(const QByteArray& bytes) override { return m_file.write(bytes); }
  Status commit() { return m_file.commit(); }

 private:
  OutputFile m_file;
};

}  // namespace ye::reports
