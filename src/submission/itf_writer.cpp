#include "submission/itf_writer.h"

namespace ye::submission {

Status writeRecord(OutputFile& file, const Record& record, ErrorLog& log, const QString& who) {
  QStringList overflows;
  auto text = record.render(&overflows);
  if (!text) return text.error();
  for (const QString& field : overflows) log.log(log_messages::tooWide(who, field));
  return writeLine(file, *text);
}

}  // namespace ye::submission
