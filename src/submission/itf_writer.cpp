#include "submission/itf_writer.h"

#include <algorithm>

namespace ye::submission {

Status writeRecord(OutputFile& file, const Record& record, ErrorLog& log, const QString& who) {
  QStringList overflows;
  auto text = record.render(&overflows);
  if (!text) return text.error();
  for (const QString& field : overflows) log.log(log_messages::tooWide(who, field));
  // The file's character set is Latin-1: a character beyond it (a name in Chinese) is told,
  // never written as "?".
  for (const FieldSpec& f : record.layout().fields) {
    const QStringView value = QStringView(*text).sliced(f.position - 1, f.width);
    if (std::any_of(value.begin(), value.end(), [](QChar c) { return c.unicode() > 0xFF; }))
      log.log(log_messages::notLatin(who, QString::fromLatin1(f.title)));
  }
  return writeLine(file, *text);
}

}  // namespace ye::submission
