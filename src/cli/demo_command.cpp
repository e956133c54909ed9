/*
 * Creates a demo company in a base directory and fills it with invented data. The options are
 * checked first, then the directory, the settings file, the workspace and the company database are
 * prepared in that order, each step relying on the one before. The target company is checked
 * before anything is generated into it. The summary filled by the generator supplies the staff
 * total and the closing report.
 */
#include "cli/commands.h"

#include "demo/demo_company.h"
#include "mail/mail_settings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

namespace ye::cli {

QString DemoCommand::name() const { return QStringLiteral("demo"); }
QString DemoCommand::summary() const {
  return QStringLiteral("Create the demo company DEMO (or a company of any size).");
}

// The login options are not declared, because this command opens the workspace by itself without a
// user. The limits shown in the help come from the same constants the code uses, so they cannot
// drift apart.
void DemoCommand::setup(QCommandLineParser& parser) {
  addBaseOption(parser);
  addCompanyOption(parser);
  parser.addOption({QStringLiteral("name"), QStringLiteral("Company name (DEMO PTE LTD)."),
                    QStringLiteral("NAME")});
  parser.addOption(
      {QStringLiteral("employees"),
       QStringLiteral("Employees, the %1 special cases included (60).").arg(kDemoSpecialEmployees),
       QStringLiteral("N")});
  parser.addOption({QStringLiteral("seed"),
                    QStringLiteral("Seed of the invented data (2014); one seed, one company."),
                    QStringLiteral("S")});
  parser.addOption({QStringLiteral("benefits-for-all"),
                    QStringLiteral("Give every ordinary employee benefits in kind and share "
                                   "options (for timing the appendix runs).")});
}

// Wrong options end with kUsage before anything is created on disk. A target that cannot take the
// demo ends with kBadInput, and other failures mostly with kFailure. Nothing is rolled back here
// on a later failure: the directory and the settings file stay.
int DemoCommand::run(QCommandLineParser& parser) {
  static const QString kUsageText = QStringLiteral(
      "usage: yearend-cli demo --base DIR [--company CODE] [--name NAME] [--employees N] "
      "[--seed S] [--benefits-for-all]");
  DemoOptions options;
  const QString base = parser.value(QStringLiteral("base"));
  if (base.isEmpty() || !parser.positionalArguments().isEmpty()) return failure(kUsageText, kUsage);
  if (parser.isSet(QStringLiteral("company")))
    options.code = parser.value(QStringLiteral("company"));
  if (parser.isSet(QStringLiteral("name"))) options.name = parser.value(QStringLiteral("name"));
  if (parser.isSet(QStringLiteral("employees"))) {
    bool ok = false;
    options.employees = parser.value(QStringLiteral("employees")).toInt(&ok);
    // toInt gives 0 and clears ok for text such as "abc", so both tests lead to the same message.
    // The range includes its ends: 1 and kDemoMaxEmployees are accepted, 0 is not.
    if (!ok || options.employees < 1 || options.employees > kDemoMaxEmployees)
      return failure(
          QStringLiteral("--employees takes a number from 1 to %1.").arg(kDemoMaxEmployees),
          kUsage);
  }
  if (parser.isSet(QStringLiteral("seed"))) {
    bool ok = false;
    // toUInt refuses a minus sign and anything above 32 bits, so 4294967295 passes and 4294967296
    // does not.
    options.seed = parser.value(QStringLiteral("seed")).toUInt(&ok);
    if (!ok)
      return failure(QStringLiteral("--seed takes a whole number from 0 to 4294967295."), kUsage);
  }

  options.benefitsForAll = parser.isSet(QStringLiteral("benefits-for-all"));

  // mkpath also succeeds when the directory is already there, so the command can be run on an
  // existing base.
  if (!QDir().mkpath(base))
    return failure(QStringLiteral("Cannot create the base directory %1.").arg(base));
  const Site s = Site::forBase(base);
  // Settings that already exist are kept; defaults are written only for a new base. This has to
  // come before workspace(), which opens the site of this same directory.
  if (!QFileInfo::exists(s.settingsFile))
    if (Status st = s.settings.write(s.settingsFile); !st) return failure(st.message());
  auto ws = workspace(parser);
  if (!ws) return failure(ws.message());
  auto db = (*ws)->openCompany(options.code, true);
  if (!db) return failure(db.message());
  // A company that holds anything the demo would write is left alone: the demo never mixes
  // with real data.
  if (Status st = checkDemoTarget(**db); !st)
    return failure(QStringLiteral("Company %1: %2").arg(options.code, st.message()), kBadInput);
  // A company already on the list (made by init) keeps its name unless --name gives another.
  if (!parser.isSet(QStringLiteral("name"))) {
    // The first matching entry is not singled out: the loop runs to the end, and an entry without
    // a name leaves the default in place. For example, a company listed as "Trial" stays "Trial"
    // when --name is absent.
    auto listed = (*ws)->companies();
    if (!listed) return failure(listed.message());
    for (const data::CompanyEntry& c : *listed)
      if (c.code == options.code && !c.name.isEmpty()) options.name = c.name;
  }
  if (Status st = (*ws)->addCompany(options.code, options.name); !st)
    return failure(st.message(), kBadInput);

  // Started after the checks and the opening of the databases, so the seconds reported cover the
  // generation and the two short steps after it.
  QElapsedTimer timer;
  timer.start();
  DemoSummary summary;
  if (Status st = generateDemoCompany(**db, options, &summary); !st) return failure(st.message());
  // Has to follow the generation, because the count is taken from the summary that the generator
  // fills.
  if (Status st = (*ws)->setTotalStaff(options.code, summary.employees); !st)
    return failure(st.message());
  if (Status st =
          mail::allowLocalRelay(QDir(base).filePath(QLatin1String(mail::kMailSettingsFileName)));
      !st)
    return failure(st.message());
  out() << "Company " << options.code << " ready in " << (*db)->describe() << Qt::endl
        << "  " << summary.employees << " employees (" << kDemoSpecialEmployees
        << " special cases), " << summary.payRows << " pay history rows (P_HTRX), "
        << summary.totalRows << " rows in all" << Qt::endl
        << "  seed " << options.seed << ", "
        << QString::number(static_cast<double>(timer.elapsed()) / 1000.0, 'f', 1) << " s"
        << Qt::endl
        << "  log in as MASTER with the password " << kDemoMasterPassword << Qt::endl;
  return kOk;
}

}  // namespace ye::cli
