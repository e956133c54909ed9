/*
 * Runs one of eight actions on the stored documents of the year: five render documents into the
 * store, and the others list, export or clear them. run() checks the action, logs in with the
 * rights that action needs, then goes through a chain of branches that each return. All rendering
 * actions except appendix8b first compute the user's IR8A rows afresh, because the documents are
 * based on them. Results go to standard output and progress to standard error.
 */
#include "cli/commands.h"

#include "reports/appendix8a_page.h"
#include "reports/appendix8b.h"
#include "reports/e_forms.h"
#include "reports/e_pay_history.h"
#include "reports/ir8a_runs.h"
#include "reports/ir8s_page.h"
#include "session/menu_actions.h"

#include <QElapsedTimer>

namespace ye::cli {

namespace {

// What a cancel-less command line run shows: one line when the run starts.
class LineProgress : public Progress {
 public:
  explicit LineProgress(QTextStream& err) : m_err(err) {}
  // Reports the start of a run as its text and size, for example "Forms (60)" for a maximum of 60.
  void show(int maximum, const QString& text) override {
    m_err << text << " (" << maximum << ")" << Qt::endl;
  }
  void message(const QString&) override {}
  // The result is true at every step, since the command line offers no way to cancel.
  bool step() override { return true; }
  void close() override {}

 private:
  QTextStream& m_err;
};

const QString kUsageText = QStringLiteral(
    "usage: yearend-cli e-forms ir8a|ir8s|appendix8a|appendix8b|pay-history|list|export|clear "
    "--base "
    "DIR --company "
    "CODE "
    "--user ID [--out DIR --employee EMP] [--from EMP --to EMP --period-from YYYYMM "
    "--period-to YYYYMM]");

}  // namespace

QString EFormsCommand::name() const { return QStringLiteral("e-forms"); }
QString EFormsCommand::summary() const {
  return QStringLiteral(
      "The generated documents of the year: ir8a, ir8s, appendix8a, appendix8b and pay-history "
      "render every employee's IR8A, IR8S, Appendix 8A, Appendix 8B or pay history into the "
      "store, list shows "
      "them (CSV), export "
      "writes them to a folder, "
      "clear removes them.");
}

void EFormsCommand::setup(QCommandLineParser& parser) {
  addLoginOptions(parser);
  parser.addPositionalArgument(
      QStringLiteral("ACTION"),
      QStringLiteral("ir8a, ir8s, appendix8a, appendix8b, pay-history, list, export or clear"));
  parser.addOption({QStringLiteral("out"), QStringLiteral("export: the folder to write to."),
                    QStringLiteral("DIR")});
  parser.addOption({QStringLiteral("employee"),
                    QStringLiteral("export: only this employee's documents."),
                    QStringLiteral("EMP")});
  parser.addOption(
      {QStringLiteral("from"),
       QStringLiteral("ir8s, appendix8a, appendix8b, pay-history: the first employee."),
       QStringLiteral("EMP")});
  parser.addOption({QStringLiteral("to"),
                    QStringLiteral("ir8s, appendix8a, appendix8b, pay-history: the last employee."),
                    QStringLiteral("EMP")});
  parser.addOption({QStringLiteral("period-from"),
                    QStringLiteral("pay-history: the first period (default: January)."),
                    QStringLiteral("YYYYMM")});
  parser.addOption({QStringLiteral("period-to"),
                    QStringLiteral("pay-history: the last period (default: December)."),
                    QStringLiteral("YYYYMM")});
}

int EFormsCommand::run(QCommandLineParser& parser) {
  const QStringList args = parser.positionalArguments();
  // value(0) yields an empty string when no argument was given, where at(0) would be out of range;
  // the size check below then answers with the usage text.
  const QString action = args.value(0);
  const QStringList actions{QStringLiteral("ir8a"),        QStringLiteral("ir8s"),
                            QStringLiteral("appendix8a"),  QStringLiteral("appendix8b"),
                            QStringLiteral("pay-history"), QStringLiteral("list"),
                            QStringLiteral("export"),      QStringLiteral("clear")};
  // Exactly one action is accepted, so "list export" is refused rather than run in part.
  if (args.size() != 1 || !actions.contains(action)) return failure(kUsageText, kUsage);
  const QString folder = parser.value(QStringLiteral("out")).trimmed();
  if (action == QLatin1String("export") && folder.isEmpty())
    return failure(QStringLiteral("export needs --out DIR."), kUsage);

  // list and export are left out because they do not change the store; they work with a view-only
  // login, while the six actions named here need the right to change. A new action that writes
  // must be added here, or it runs without that check.
  const bool changes = action == QLatin1String("ir8a") || action == QLatin1String("appendix8a") ||
                       action == QLatin1String("appendix8b") || action == QLatin1String("ir8s") ||
                       action == QLatin1String("pay-history") || action == QLatin1String("clear");
  int code = kOk;
  // Both calls return the same type and fill the same code, so one check below covers a failed
  // login and a refused right.
  auto session =
      changes ? loginToChange(parser, &code, QStringLiteral("Storing the generated documents"))
              : login(parser, &code);
  if (!session) return failure(session.message(), code);
  data::Database& db = *(*session)->db;
  const session::YearContext& context = (*session)->context;

  if (action == QLatin1String("ir8a")) {
    CliPrompter prompter(err());
    NullProgress quiet;
    // The rows must be computed before runEIr8a(), which takes no figures from here. The returned
    // counts serve only to detect a failure. The empty braces pass default options; --from and
    // --to are not read for this action.
    auto counts = reports::computeForForms(db, context, {}, prompter, quiet);
    if (!counts) return failure(counts.message());
    LineProgress progress(err());
    QElapsedTimer clock;
    // Started after the computation, so the printed seconds cover only the rendering and storing.
    clock.start();
    auto run = reports::runEIr8a(db, context, {}, {}, progress);
    if (!run) return failure(run.message());
    out() << run->written << " of " << run->employees << " IR8A documents stored in "
          << QString::number(clock.elapsed() / 1000.0, 'f', 1) << " s" << Qt::endl;
    out() << reports::e_ir8a_messages::kDone << Qt::endl;
    return kOk;
  }
  // The IR8S and Appendix 8A documents over the range: the user's IR8A rows computed afresh
  // (their contributions and benefits are what the forms print), then the run.
  auto formDocuments = [&](const QString& form, const QString& done, auto run) -> int {
    // Shared by ir8s and appendix8a, which differ in the form's name, the closing message and the
    // run itself, passed in as a callable.
    reports::FormSelection selection;
    selection.fromEmp = parser.value(QStringLiteral("from")).trimmed();
    selection.toEmp = parser.value(QStringLiteral("to")).trimmed();
    // An invalid range exits with 1 before the computation starts, so nothing has been computed or
    // stored by then.
    if (Status s = reports::checkRange(selection); !s) return failure(s.message(), kBadInput);
    CliPrompter prompter(err());
    NullProgress quiet;
    auto counts = reports::computeForForms(db, context, {}, prompter, quiet);
    if (!counts) return failure(counts.message());
    LineProgress progress(err());
    // The type is spelled out because run is a generic callable: both lambdas have to return
    // something that converts to this result.
    Result<reports::ERunResult> stored = run(selection, progress);
    if (!stored) return failure(stored.message());
    // A stopped run is a successful result with a flag, so it needs its own test; it exits with 3
    // and reports how many employees were done.
    if (stored->cancelled)
      return failure(reports::e_run_messages::stopped(form, stored->done, stored->employees));
    // The two counts can differ: 58 written of 60 employees is still a success.
    out() << stored->written << " of " << stored->employees << " " << form << " documents stored"
          << Qt::endl;
    out() << done << Qt::endl;
    return kOk;
  };
  // The lambda may capture by reference because formDocuments calls it before returning.
  if (action == QLatin1String("ir8s"))
    return formDocuments(QStringLiteral("IR8S"), reports::ir8s_page_messages::kDone,
                         [&](const reports::FormSelection& selection, Progress& progress) {
                           return reports::runEIr8s(db, context, selection, {}, progress);
                         });
  if (action == QLatin1String("appendix8a"))
    return formDocuments(QStringLiteral("Appendix 8A"), reports::appendix8a_messages::kDone,
                         [&](const reports::FormSelection& selection, Progress& progress) {
                           return reports::runEAppendix8a(db, context, selection, {}, progress);
                         });
  if (action == QLatin1String("appendix8b")) {
    LineProgress progress(err());
    // Unlike the other rendering actions, this one neither computes the IR8A rows nor calls
    // checkRange(); the range goes to the run as typed, empty when not given.
    auto run = reports::runEAppendix8b(db, context, parser.value(QStringLiteral("from")).trimmed(),
                                       parser.value(QStringLiteral("to")).trimmed(), progress);
    if (!run) return failure(run.message());
    out() << run->written << " Appendix 8B documents stored" << Qt::endl;
    out() << reports::appendix8b_messages::kDone << Qt::endl;
    return kOk;
  }
  if (action == QLatin1String("pay-history")) {
    // The employee range replaces the defaults in every case, with empty text if the options are
    // missing. The periods replace them only when given, so --period-from 201403 alone keeps the
    // default last period.
    reports::PayHistoryParameters p = reports::defaultPayHistoryParameters(context);
    p.fromEmployee = parser.value(QStringLiteral("from")).trimmed();
    p.toEmployee = parser.value(QStringLiteral("to")).trimmed();
    if (parser.isSet(QStringLiteral("period-from")))
      p.fromPeriod = parser.value(QStringLiteral("period-from")).trimmed();
    if (parser.isSet(QStringLiteral("period-to")))
      p.toPeriod = parser.value(QStringLiteral("period-to")).trimmed();
    // The parameters are checked after all overrides and before the computation, so a bad period
    // costs no computing time.
    if (Status s = reports::checkPayHistory(context, p); !s) return failure(s.message(), kBadInput);
    // The documents go to the employees of the user's IR8A rows as computed now.
    CliPrompter prompter(err());
    NullProgress quiet;
    auto counts = reports::computeForForms(db, context, {}, prompter, quiet);
    if (!counts) return failure(counts.message());
    LineProgress progress(err());
    auto run = reports::runEPayHistory(db, context, p, progress);
    if (!run) return failure(run.message());
    // Documents and employees are counted separately, so the line shows both figures rather than
    // one as part of the other.
    out() << run->written << " pay history documents stored for " << run->employees << " employees"
          << Qt::endl;
    out() << reports::e_pay_history_messages::kDone << Qt::endl;
    return kOk;
  }
  if (action == QLatin1String("list")) {
    auto entries = reports::listEForms(db, context);
    if (!entries) return failure(entries.message());
    // The heading is printed even when the store holds nothing, so a reader of the CSV always
    // finds the columns.
    out() << "EMPNO,YEAR,TYPE,BYTES" << Qt::endl;
    for (const reports::EFormEntry& e : *entries)
      out() << e.empNo << ',' << e.year << ',' << e.type << ',' << e.bytes << Qt::endl;
    return kOk;
  }
  if (action == QLatin1String("export")) {
    // Without --employee an empty string is passed. A failure here exits with 1, not 3, unlike
    // those of the other actions after the login.
    auto written = reports::exportEForms(db, context, folder,
                                         parser.value(QStringLiteral("employee")).trimmed());
    if (!written) return failure(written.message(), kBadInput);
    out() << *written << " document(s) written to " << folder << Qt::endl;
    return kOk;
  }
  // Only clear reaches this point, because the seven other actions have returned above. An action
  // added to the list of names without a branch of its own would fall through to here and remove
  // the year's documents.
  auto removed = clearEIrasYear(db, context);
  if (!removed) return failure(removed.message());
  out() << *removed << " document(s) removed" << Qt::endl;
  return kOk;
}

}  // namespace ye::cli
