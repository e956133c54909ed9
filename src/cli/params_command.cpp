/*
 * Shows the year's IRAS parameters or changes some of them from name and value pairs on the
 * command line. Both paths log in and open the same parameters. Showing prints them and stops,
 * while setting edits the copy in memory and hands it to closeParameters at the end, so a refused
 * pair returns before that call.
 */
#include "cli/commands.h"

#include "records/iras_params.h"

namespace ye::cli {

QString ParamsCommand::name() const { return QStringLiteral("params"); }
QString ParamsCommand::summary() const {
  return QStringLiteral(
      "Show the IRAS parameters of the year, or set fields: params set FIELD VALUE [FIELD "
      "VALUE ...].");
}
void ParamsCommand::setup(QCommandLineParser& parser) {
  addLoginOptions(parser);
  parser.addPositionalArgument(QStringLiteral("show|set"), QStringLiteral("What to do."));
}

int ParamsCommand::run(QCommandLineParser& parser) {
  const QStringList args = parser.positionalArguments();
  const bool show = args.size() == 1 && args[0] == QLatin1String("show");
  // The word set plus whole pairs makes an odd count: set A 1 B 2 has five arguments, while set A
  // 1 B has four and gets the usage message.
  const bool set = args.size() >= 3 && args.size() % 2 == 1 && args[0] == QLatin1String("set");
  if (!show && !set)
    return failure(
        QStringLiteral("usage: yearend-cli params show|set FIELD VALUE [FIELD VALUE ...] "
                       "--base DIR --company CODE --user ID"),
        kUsage);
  int code = kOk;
  auto session = set ? loginToChange(parser, &code, QStringLiteral("changing the IRAS parameters"))
                     : login(parser, &code);
  if (!session) return failure(session.message(), code);
  auto params = records::openParameters(*(*session)->db, (*session)->context.year,
                                        !(*session)->context.rights.viewOnly());
  if (!params) return failure(params.message());
  if (show) {
    for (auto it = params->row.constBegin(); it != params->row.constEnd(); ++it) {
      const QVariant& v = it.value();
      // Dates are formatted by hand because QVariant would give them in ISO form.
      out() << it.key() << '='
            << (v.typeId() == QMetaType::QDate ? v.toDate().toString(QStringLiteral("dd/MM/yyyy"))
                                               : v.toString())
            << '\n';
    }
    out() << "COMPUTE_RESIDENCE=" << (params->computeResidence ? "T" : "F") << Qt::endl;
    return kOk;
  }
  // i stands on a field name and i + 1 on its value; with five arguments it takes 1 and 3.
  for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
    // This flag lives outside the row, so it bypasses params->set and is tested here.
    if (args[i].compare(QLatin1String("COMPUTE_RESIDENCE"), Qt::CaseInsensitive) == 0) {
      const QString v = args[i + 1].trimmed().toUpper();
      if (v != QLatin1String("T") && v != QLatin1String("F"))
        return failure(QStringLiteral("COMPUTE_RESIDENCE: answer T or F"), kBadInput);
      params->computeResidence = v == QLatin1String("T");
      continue;
    }
    if (Status s = params->set(args[i], args[i + 1]); !s) return failure(s.message(), kBadInput);
  }
  CliPrompter prompter(err());
  auto closed = records::closeParameters(*(*session)->db, *params, prompter);
  if (!closed) return failure(closed.message());
  // The call can succeed and still not close the parameters, so its value is tested as well as its
  // status.
  if (*closed != records::CloseResult::Closed)
    return failure(QStringLiteral("Nothing was saved."), kBadInput);
  out() << "Saved." << Qt::endl;
  return kOk;
}

}  // namespace ye::cli
