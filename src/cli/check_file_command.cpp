/*
 * Prints what submission::checkFile() finds on one line of a text file. The options are turned
 * into numbers before the file is looked at, and the first failure ends the run with its message
 * and exit code. After that the length, the requested characters and, where the line was
 * recognised as a record, its fields are printed in turn.
 */
#include "cli/commands.h"

#include "base/text.h"
#include "submission/file_checker.h"

namespace ye::cli {

namespace msg = submission::checker_messages;

QString CheckFileCommand::name() const { return QStringLiteral("check-file"); }
QString CheckFileCommand::summary() const {
  return QStringLiteral(
      "Show one line of a submission file: its length, the characters between two positions "
      "and, for a file the program writes, its fields.");
}

void CheckFileCommand::setup(QCommandLineParser& parser) {
  parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The text file."));
  parser.addOption({QStringLiteral("line"), QStringLiteral("The line, from 1 (default 1)."),
                    QStringLiteral("N")});
  parser.addOption(
      {QStringLiteral("from"), QStringLiteral("The first position, from 1."), QStringLiteral("P")});
  parser.addOption(
      {QStringLiteral("to"), QStringLiteral("The last position (included)."), QStringLiteral("Q")});
}

int CheckFileCommand::run(QCommandLineParser& parser) {
  const QStringList args = parser.positionalArguments();
  const bool from = parser.isSet(QStringLiteral("from")), to = parser.isSet(QStringLiteral("to"));
  // --from and --to are accepted only together; one without the other is a usage error, as is any
  // number of files but one.
  if (args.size() != 1 || from != to)
    return failure(
        QStringLiteral("usage: yearend-cli check-file FILE [--line N] [--from P --to Q]"), kUsage);
  // Each number is kept as a Result, so its error can wait for the common check below. Without the
  // options the line is 1 and both positions are 0, which is outside positions that count from 1.
  auto line = parser.isSet(QStringLiteral("line"))
                  ? submission::checkerNumber(parser.value(QStringLiteral("line")),
                                              QStringLiteral("--line"))
                  : Result<int>(1);
  auto start = from ? submission::checkerNumber(parser.value(QStringLiteral("from")),
                                                QStringLiteral("--from"))
                    : Result<int>(0);
  auto end =
      to ? submission::checkerNumber(parser.value(QStringLiteral("to")), QStringLiteral("--to"))
         : Result<int>(0);
  // The first bad number in the order line, from, to gives the message. Past this loop all three
  // hold a value and may be dereferenced.
  for (const Result<int>* n : {&line, &start, &end})
    if (!*n) return failure(n->message(), kBadInput);

  auto checked = submission::checkFile(args.at(0), *line, *start, *end);
  if (!checked) return failure(checked.message(), kBadInput);
  // A line past the end is not an error of checkFile() itself: it comes back as a value with found
  // unset, and the line count goes into the message.
  if (!checked->found) return failure(msg::beyondEnd(*line, checked->lines), kBadInput);
  out() << msg::kRecordLength << checked->length << Qt::endl;
  if (from) out() << "Result : " << checked->result << Qt::endl;
  if (const auto& record = checked->record) {
    out() << record->record << " (" << record->kind << ")";
    if (record->expectedLength && record->expectedLength != checked->length)
      out() << ": the record is " << record->expectedLength << " characters long, this line "
            << checked->length;
    out() << Qt::endl;
    // The value as it stands; the blanks that end it are told by its width.
    for (const submission::FieldSpan& f : record->fields)
      out() << QStringLiteral("%1 %2 %3  %4: \"%5\"")
                   .arg(f.no, 6)
                   .arg(f.position, 5)
                   .arg(f.width, 5)
                   .arg(f.title, trimTrailingBlanks(f.value))
            << Qt::endl;
  }
  return kOk;
}

}  // namespace ye::cli
