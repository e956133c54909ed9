/*
 * Accepts the single word recalc, logs in for a change and recomputes the share option rows of the
 * user's employees. Refused rows are listed on the error stream ahead of the total, and one
 * refusal is enough to make the command fail.
 */
#include "cli/commands.h"

#include "records/share_options.h"

namespace ye::cli {

QString SharesCommand::name() const { return QStringLiteral("shares"); }
QString SharesCommand::summary() const {
  return QStringLiteral(
      "shares recalc: compute the gains of every share option row of the user's employees anew.");
}
void SharesCommand::setup(QCommandLineParser& parser) {
  addLoginOptions(parser);
  parser.addPositionalArgument(QStringLiteral("recalc"), QStringLiteral("What to do."));
}

int SharesCommand::run(QCommandLineParser& parser) {
  const QStringList args = parser.positionalArguments();
  // Comparing the whole list refuses a missing word and a surplus one alike.
  if (args != QStringList{QStringLiteral("recalc")})
    return failure(
        QStringLiteral("usage: yearend-cli shares recalc --base DIR --company CODE --user ID"),
        kUsage);
  int code = kOk;
  auto session = loginToChange(parser, &code, QStringLiteral("the share recalculation"));
  if (!session) return failure(session.message(), code);
  NullProgress quiet;
  auto run = records::recalculateShares(*(*session)->db, (*session)->context, quiet);
  if (!run) return failure(run.message());
  namespace m = records::share_messages;
  // Having no employees counts as bad input rather than as a run over zero rows.
  if (run->employees == 0) return failure(m::kNoEmployee, kBadInput);
  for (const records::Finding& f : run->refused)
    err() << "Employee " << f.empNo << ": " << f.text << Qt::endl;
  out() << m::kRecalculated << ' ' << run->rows << " rows of " << run->employees << " employees"
        << Qt::endl;
  // Tested after the total is printed, so the user sees what was done even when the exit code
  // reports rows left alone.
  if (!run->refused.empty())
    return failure(QStringLiteral("%1 row(s) were left as they were.").arg(run->refused.size()),
                   kBadInput);
  return kOk;
}

}  // namespace ye::cli
