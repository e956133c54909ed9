// The CPF recalculation on demo companies of several sizes, next to its floor: the same
// process reading every input row of the run once and writing every output row once with
// plain statements. Each size runs in a child process of its own, so that its peak memory is
// its own (on the server: the program's memory, not the server's).
//
//   yearend-bench [--employees 1000,10000] [--postgres] [--recalculate-wages]
//
// --recalculate-wages runs with that option, which rewrites the paid CPF wage of every pay row:
// the demo payroll is consistent, so without it the run has few rows to write.
//
// With --postgres the same runs go to a PostgreSQL server too, the one named by
// YEAREND_TEST_PG_HOST / _PORT / _DATABASE / _USER (and YEAREND_PG_PASSWORD) as for the tests;
// scripts/bench starts a throw-away server for it. Each company is a schema of its own, dropped
// afterwards; its floor runs after the recalculation on the same rows.

#include "app/demo_company.h"
#include "app/progress.h"
#include "app/prompter.h"
#include "app/site.h"
#include "app/working_set.h"
#include "compute/period_init.h"
#include "data/database.h"
#include "data/migrations.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

using namespace ye;

namespace {

class QuietPrompter : public Prompter {
 public:
  void inform(const QString&) override {}
  void error(const QString&) override {}
  bool confirm(const QString&) override { return true; }
};

long peakKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

[[noreturn]] void die(const QString& why) {
  QTextStream(stderr) << why << Qt::endl;
  std::exit(1);
}

QString env(const char* name) { return QString::fromLocal8Bit(qgetenv(name)); }

// The server the tests use, from the environment.
data::PgSettings server() {
  data::PgSettings s;
  s.host = env("YEAREND_TEST_PG_HOST");
  s.port = env("YEAREND_TEST_PG_PORT").toInt();
  s.database = env("YEAREND_TEST_PG_DATABASE");
  s.user = env("YEAREND_TEST_PG_USER");
  s.password = env("YEAREND_PG_PASSWORD");
  if (s.database.isEmpty())
    die(
        QStringLiteral("--postgres needs a server: YEAREND_TEST_PG_HOST, _PORT, _DATABASE and "
                       "_USER (scripts/bench starts one)."));
  return s;
}

// A company: "sqlite FILE" or "pg SCHEMA".
std::unique_ptr<data::Database> open(const QString& engine, const QString& where, bool create) {
  auto db = engine == QLatin1String("pg") ? data::Database::openPostgres(server(), where, create)
                                          : data::Database::openSqlite(where, create);
  if (!db) die(db.message());
  return std::move(*db);
}

struct Measure {
  double seconds = 0;
  qint64 statements = 0;
};

// Reads what the run reads and writes what it writes, once, with plain statements.
Measure floorOf(data::Database& db) {
  QElapsedTimer clock;
  clock.start();
  const qint64 before = db.statementCount();
  const data::Params range{{QStringLiteral("A"), QStringLiteral("201401")},
                           {QStringLiteral("B"), QStringLiteral("201506")}};
  for (const char* table : {"P_HTRX", "P_DTRXAW", "P_DTRXOT", "P_DTRXSF", "P_DTRXRD", "YTDEMPL",
                            "CPFTRX", "EMPBONUS"}) {
    const QString column =
        QString::fromLatin1(qstrcmp(table, "CPFTRX") == 0 ? "PPERIOD" : "PERIOD");
    Status s = db.forEach(QStringLiteral("SELECT * FROM %1 WHERE %2 >= :A AND %2 <= :B")
                              .arg(QString::fromLatin1(table), column),
                          range, [](const data::Row&) { return true; });
    if (!s) die(s.message());
  }
  for (const char* table : {"EMPLOYEE", "EMPSERV", "EMPVOL"}) {
    Status s = db.forEach(QStringLiteral("SELECT * FROM %1").arg(QString::fromLatin1(table)), {},
                          [](const data::Row&) { return true; });
    if (!s) die(s.message());
  }
  // Every row of the period range written once.
  auto keys = db.select(QStringLiteral("SELECT EMPCODE, PERIOD, CYCLE, OWCPFEMPEE FROM YTDEMPL "
                                       "WHERE PERIOD >= :A AND PERIOD <= :B"),
                        range);
  if (!keys) die(keys.message());
  if (Status s = db.begin(); !s) die(s.message());
  auto update = db.prepare(QStringLiteral(
      "UPDATE YTDEMPL SET OWCPFEMPEE = :V, AWCPFEMPEE = :V, OWCPFEMPER = :V, AWCPFEMPER = :V, "
      "NSPRATE = :V, NSPDAILY = :V WHERE EMPCODE = :E AND PERIOD = :P AND CYCLE = :C"));
  if (!update) die(update.message());
  for (const data::Row& r : *keys) {
    auto done = update->exec({{QStringLiteral("V"), r.real(u"OWCPFEMPEE")},
                              {QStringLiteral("E"), r.text(u"EMPCODE")},
                              {QStringLiteral("P"), r.text(u"PERIOD")},
                              {QStringLiteral("C"), r.text(u"CYCLE")}});
    if (!done) die(done.message());
  }
  if (Status s = db.commit(); !s) die(s.message());
  return {clock.elapsed() / 1000.0, db.statementCount() - before};
}

// Makes the demo company of one size.
int makeCompany(const QString& engine, const QString& where, int employees) {
  auto db = open(engine, where, true);
  if (Status s = data::migrate(*db, data::Scope::Company); !s) die(s.message());
  DemoOptions options;
  options.employees = employees;
  if (Status s = generateDemoCompany(*db, options); !s) die(s.message());
  NullProgress progress;
  if (auto built = rebuildWorkingSet(*db, QStringLiteral("MASTER"), data::kIncomeYear, progress);
      !built)
    die(built.message());
  return 0;
}

// The run (or its floor) on a company made before, in this process: prints "seconds statements
// peak-kilobytes".
int runOne(const QString& engine, const QString& where, bool floorOnly, const QString& lockDir,
           bool recalculateWages) {
  auto db = open(engine, where, false);
  Measure run;
  if (floorOnly) {
    run = floorOf(*db);
  } else {
    data::YearContext context;
    context.user = QStringLiteral("MASTER");
    context.companyCode = QStringLiteral("BENCH");
    const Site site = Site::forBase(lockDir);
    QuietPrompter prompter;
    NullProgress progress;
    QElapsedTimer clock;
    clock.start();
    const qint64 before = db->statementCount();
    compute::RecalcOptions options;
    options.recalculateWages = recalculateWages;
    auto done = compute::runRecalculation(*db, site, context, options, prompter, progress);
    if (!done) die(done.message());
    run = {clock.elapsed() / 1000.0, db->statementCount() - before};
  }
  std::printf("%.3f %lld %ld\n", run.seconds, static_cast<long long>(run.statements), peakKb());
  return 0;
}

int dropSchema(const QString& schema) {
  auto db = open(QStringLiteral("pg"), QStringLiteral("public"), false);
  Status s = db->execDdl(
      QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(data::Dialect::quote(schema)));
  if (!s) die(s.message());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  const bool recalculateWages = args.contains(QStringLiteral("--recalculate-wages"));
  // The children: --make ENGINE WHERE N, --one ENGINE WHERE LOCKDIR [floor], --drop SCHEMA, each
  // perhaps followed by the options. A child never goes on to start children of its own.
  const QString mode = args.value(1);
  if (mode == QLatin1String("--make"))
    return args.size() >= 5 ? makeCompany(args.at(2), args.at(3), args.at(4).toInt()) : 2;
  if (mode == QLatin1String("--one"))
    return args.size() >= 5
               ? runOne(args.at(2), args.at(3), args.mid(5).contains(QStringLiteral("floor")),
                        args.at(4), recalculateWages)
               : 2;
  if (mode == QLatin1String("--drop")) return args.size() >= 3 ? dropSchema(args.at(2)) : 2;

  QStringList sizes = {QStringLiteral("1000"), QStringLiteral("10000")};
  if (const qsizetype i = args.indexOf(QStringLiteral("--employees")); i > 0 && i + 1 < args.size())
    sizes = args.at(i + 1).split(QLatin1Char(','));
  const bool postgres = args.contains(QStringLiteral("--postgres"));
  if (postgres) (void)server();

  QTextStream out(stdout);
  out << "CPF recalculation (demo company, income year 2014"
      << (recalculateWages ? ", recalculating wages)" : ")");
  if (postgres) {
    const data::PgSettings pg = server();
    out << "; PostgreSQL at " << pg.host << ':' << pg.port;
  }
  out << '\n';
  out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
             .arg(QStringLiteral("engine"), 10)
             .arg(QStringLiteral("employees"), 9)
             .arg(QStringLiteral("floor s"), 9)
             .arg(QStringLiteral("floor stm"), 10)
             .arg(QStringLiteral("recalc s"), 9)
             .arg(QStringLiteral("recalc stm"), 11)
             .arg(QStringLiteral("x floor"), 8)
             .arg(QStringLiteral("peak MB"), 8)
             .arg(QStringLiteral("floor MB"), 9);
  if (postgres) out << QStringLiteral(" %1").arg(QStringLiteral("x SQLite"), 9);
  out << '\n';
  out.flush();

  QTemporaryDir dir;
  for (const QString& size : sizes) {
    auto child = [&](QStringList childArgs) {
      if (recalculateWages) childArgs << QStringLiteral("--recalculate-wages");
      QProcess p;
      p.start(app.applicationFilePath(), childArgs);
      if (!p.waitForFinished(-1) || p.exitCode() != 0)
        die(QStringLiteral("the run of %1 employees failed: %2")
                .arg(size, QString::fromLocal8Bit(p.readAllStandardError())));
      return QString::fromLatin1(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    };
    auto line = [&](const QString& engine, const QStringList& floor, const QStringList& run,
                    const QString& versus) {
      const double ratio = run.at(0).toDouble() / qMax(0.001, floor.at(0).toDouble());
      out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                 .arg(engine, 10)
                 .arg(size, 9)
                 .arg(floor.at(0), 9)
                 .arg(floor.at(1), 10)
                 .arg(run.at(0), 9)
                 .arg(run.at(1), 11)
                 .arg(QString::number(ratio, 'f', 1), 8)
                 .arg(QString::number(run.at(2).toDouble() / 1024, 'f', 0), 8)
                 .arg(QString::number(floor.at(2).toDouble() / 1024, 'f', 0), 9);
      if (postgres) out << QStringLiteral(" %1").arg(versus, 9);
      out << '\n';
      out.flush();
    };

    const QString sqlite = QStringLiteral("sqlite");
    const QString company = dir.filePath(size + QStringLiteral(".sqlite"));
    const QString copy = dir.filePath(size + QStringLiteral("-floor.sqlite"));
    child({QStringLiteral("--make"), sqlite, company, size});
    if (!QFile::copy(company, copy)) die(QStringLiteral("cannot copy %1").arg(company));
    const QStringList floor =
        child({QStringLiteral("--one"), sqlite, copy, dir.path(), QStringLiteral("floor")});
    const QStringList run = child({QStringLiteral("--one"), sqlite, company, dir.path()});
    line(QStringLiteral("SQLite"), floor, run, QString());

    if (postgres) {
      const QString pg = QStringLiteral("pg");
      const QString schema = QStringLiteral("bench_%1_%2").arg(::getpid()).arg(size);
      child({QStringLiteral("--make"), pg, schema, size});
      const QStringList pgRun = child({QStringLiteral("--one"), pg, schema, dir.path()});
      const QStringList pgFloor =
          child({QStringLiteral("--one"), pg, schema, dir.path(), QStringLiteral("floor")});
      child({QStringLiteral("--drop"), schema});
      line(QStringLiteral("PostgreSQL"), pgFloor, pgRun,
           QString::number(pgRun.at(0).toDouble() / qMax(0.001, run.at(0).toDouble()), 'f', 1));
    }
  }
  return 0;
}
