// The demo company: one seed gives one company, its payroll pays what the rate rows it stores
// say, the cases the year-end runs must meet are all there, and the command refuses to write
// over a company that holds data.

#include "compute/cpf_rates.h"
#include "data/csv.h"
#include "data/table_io.h"
#include "demo/demo_company.h"
#include "support/cli_runner.h"
#include "support/test_db.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace ye;
using namespace ye::data;
using ye::test::ScratchCompany;

namespace {

QString exportOf(const Database& db, const char* table) {
  QBuffer buf;
  buf.open(QIODevice::WriteOnly);
  Status s = exportCsv(db, **requireTable(QString::fromLatin1(table)), buf);
  EXPECT_TRUE(s.ok()) << s.message().toStdString();
  return QString::fromUtf8(buf.data());
}

Rows select(const Database& db, const char* sql, const Params& params = {}) {
  auto rows = db.select(QString::fromLatin1(sql), params);
  EXPECT_TRUE(rows.ok()) << rows.message().toStdString();
  return rows.ok() ? *rows : Rows{};
}

using Key = std::pair<QString, QString>;  // employee, period
std::string str(const Key& k) { return (k.first + u' ' + k.second).toStdString(); }

class Demo : public testing::TestWithParam<Engine> {
 protected:
  ScratchCompany company{GetParam()};
  Database& db = company.db();

  void SetUp() override {
    Status s = generateDemoCompany(db, DemoOptions{});
    ASSERT_TRUE(s.ok()) << s.message().toStdString();
  }
};

TEST_P(Demo, OneSeedGivesOneCompany) {
  ScratchCompany same(GetParam()), other(GetParam());
  ASSERT_TRUE(generateDemoCompany(same.db(), DemoOptions{}).ok());
  DemoOptions otherSeed;
  otherSeed.seed = 7;
  ASSERT_TRUE(generateDemoCompany(other.db(), otherSeed).ok());
  // Every table exports; the people and their pay change with the seed, the company's
  // parameters and the rate tables do not.
  for (const char* table : {"EMPLOYEE", "P_HTRX", "YTDEMPL", "PAYPARA1", "CPFNEW2"}) {
    const QString mine = exportOf(db, table);
    EXPECT_GT(mine.count(QLatin1Char('\n')), 1) << table;
    EXPECT_EQ(mine, exportOf(same.db(), table)) << table;
    const bool bySeed = qstrcmp(table, "PAYPARA1") != 0 && qstrcmp(table, "CPFNEW2") != 0;
    EXPECT_EQ(mine != exportOf(other.db(), table), bySeed) << table;
  }
  EXPECT_EQ(select(db, "SELECT EMP_NO FROM EMPLOYEE").size(), 60u);
}

// Every month of every employee, recomputed from the CPFNEW2 rows as stored: the band of the
// month's OW + AW, applied to the capped OW plus the AW paid, plus the employer's voluntary
// percentage of that basis. The pay history, the YTDEMPL rows and their OW/AW split must all
// agree with it, and the AW paid must be exactly what the year's AW ceiling leaves.
TEST_P(Demo, PayrollPaysWhatTheStoredRatesSay) {
  auto rates = compute::RateTables::load(db);
  ASSERT_TRUE(rates.ok()) << rates.message().toStdString();

  struct Employee {
    QString levy;
    QDate born, pr;
    double erVol = 0;
  };
  std::map<QString, Employee> employees;
  for (const Row& r :
       select(db, "SELECT EMP_NO, FUND_LEVY, DOB, PR_APPROVE_DATE, ER_VOLNTRY_FUND FROM EMPLOYEE"))
    employees[r.text(u"EMP_NO")] = {r.text(u"FUND_LEVY"), r.date(u"DOB"),
                                    r.date(u"PR_APPROVE_DATE"), r.real(u"ER_VOLNTRY_FUND")};
  std::map<Key, double> monthlyVol;
  for (const Row& r : select(db, "SELECT EMP_NO, PERIOD, ER_VOL FROM EMPVOL"))
    monthlyVol[{r.text(u"EMP_NO"), r.text(u"PERIOD")}] = r.real(u"ER_VOL");

  struct Month {
    Money ow, aw, awPaid, ytdEe, ytdEr, ytdVol;  // YTDEMPL
    Money ee, er;                                // P_HTRX
    int runs = 0;
  };
  std::map<Key, Month> months;
  for (const Row& r : select(db, "SELECT * FROM YTDEMPL")) {
    Month& m = months[{r.text(u"EMPCODE"), r.text(u"PERIOD")}];
    m.ow += r.money(u"CPFOWWAGE");
    m.aw += r.money(u"CPFAWWAGE");
    m.awPaid += r.money(u"ACTUAL_AW_PAID");
    m.ytdEe += r.money(u"EMPLOYEECPF");
    m.ytdEr += r.money(u"EMPLOYERCPF");
    m.ytdVol += r.money(u"NSPRATE");
    EXPECT_EQ(r.money(u"OWCPFEMPEE") + r.money(u"AWCPFEMPEE"), r.money(u"EMPLOYEECPF"));
    EXPECT_EQ(r.money(u"OWCPFEMPER") + r.money(u"AWCPFEMPER"), r.money(u"EMPLOYERCPF"));
    EXPECT_LE(r.money(u"ACTUAL_AW_PAID"), r.money(u"CPFAWWAGE"));
  }
  for (const Row& r : select(db, "SELECT EMPCODE, PERIOD, CPFEMPEE, CPFEMPER FROM P_HTRX")) {
    auto it = months.find({r.text(u"EMPCODE"), r.text(u"PERIOD")});
    ASSERT_NE(it, months.end()) << "pay run without YTDEMPL row: "
                                << r.text(u"EMPCODE").toStdString();
    it->second.ee += r.money(u"CPFEMPEE");
    it->second.er += r.money(u"CPFEMPER");
    ++it->second.runs;
  }
  EXPECT_EQ(select(db, "SELECT EMPCODE FROM P_HTRX").size(),
            select(db, "SELECT EMPCODE FROM YTDEMPL").size());

  int paying = 0, voluntary = 0;
  std::map<std::pair<QString, int>, Money> cappedOw, aw, awPaid;  // by employee and year
  for (const auto& [key, m] : months) {
    const Employee& e = employees.at(key.first);
    const QString& period = key.second;
    Money ee, er, vol;
    auto cat = compute::categoryFor(e.levy, e.born, e.pr, period);
    const compute::RateRow* row = cat ? rates->find(period, cat->cpfCat, cat->age) : nullptr;
    if (row && m.ow + m.aw > Money()) {
      const compute::Band band = compute::bandFor(*row, m.ow + m.aw);
      const Money basis = std::min(m.ow, compute::owCeiling(period, band)) + m.awPaid;
      const compute::Contribution due = compute::contribute(band, basis);
      double rate = e.erVol;
      if (auto v = monthlyVol.find(key); rate != 0 && v != monthlyVol.end()) rate = v->second;
      vol = basis.mulRate(Money::fromDouble(rate / 100)).roundDollar();
      ee = due.ee;
      er = due.er + vol;
    }
    EXPECT_EQ(m.ee, ee) << str(key);
    EXPECT_EQ(m.er, er) << str(key);
    EXPECT_EQ(m.ytdEe, m.ee) << str(key);
    EXPECT_EQ(m.ytdEr, m.er) << str(key);
    EXPECT_EQ(m.ytdVol, vol) << str(key);
    paying += ee.isZero() ? 0 : 1;
    voluntary += vol.isZero() ? 0 : 1;
    const std::pair<QString, int> year{key.first, period.left(4).toInt()};
    cappedOw[year] += std::min(m.ow, *compute::ceiling(QStringLiteral("OWLIMIT"), period));
    aw[year] += m.aw;
    awPaid[year] += m.awPaid;
  }
  EXPECT_GT(paying, 300);
  EXPECT_GE(voluntary, 12);  // two employees, at least six months each

  int capped = 0;
  for (const auto& [year, ow] : cappedOw) {
    const Money room = std::max(Money::fromDollars(85000) - ow, Money());
    EXPECT_EQ(awPaid[year], std::min(aw[year], room)) << year.first.toStdString();
    capped += awPaid[year] < aw[year] ? 1 : 0;
  }
  EXPECT_GE(capped, 1);  // somebody's bonus goes beyond the AW ceiling
}

TEST_P(Demo, HoldsTheCasesTheYearEndMustMeet) {
  const Rows staff = select(db, "SELECT * FROM EMPLOYEE");
  ASSERT_EQ(staff.size(), 60u);
  const QDate jan1(2014, 1, 1), dec31(2014, 12, 31);
  auto in2014 = [](QDate d) { return d.isValid() && d.year() == 2014; };

  std::map<QString, std::vector<const Row*>> byTaxNo;
  int leftIn2014 = 0, paidLastIn2013 = 0, fivePostal = 0, hiredLastDay = 0, hiredNextYear = 0;
  int fin = 0, workPermit = 0, passportOnly = 0;
  for (const Row& e : staff) {
    if (!e.text(u"INCOME_TAX_AC_NO").isEmpty()) byTaxNo[e.text(u"INCOME_TAX_AC_NO")].push_back(&e);
    leftIn2014 += in2014(e.date(u"TERMINATION_DATE")) && in2014(e.date(u"LAST_PAYMENT_DATE"));
    paidLastIn2013 += e.date(u"LAST_PAYMENT_DATE").isValid() && e.date(u"LAST_PAYMENT_DATE") < jan1;
    fivePostal += e.text(u"POSTAL_CODE").size() == 5;
    hiredLastDay += e.date(u"HIRED_DATE") == dec31;
    hiredNextYear += e.date(u"HIRED_DATE") > dec31;
    const bool cpfClass = compute::categoryFor(e.text(u"FUND_LEVY"), e.date(u"DOB"),
                                               e.date(u"PR_APPROVE_DATE"), QStringLiteral("201406"))
                              .has_value();
    if (cpfClass) continue;
    fin += e.text(u"INCOME_TAX_AC_NO").startsWith(u'G');
    workPermit += e.text(u"INCOME_TAX_AC_NO").isEmpty() && e.text(u"EMP_PASS_AC_NO").size() > 1 &&
                  e.text(u"EMP_PASS_AC_NO").at(1) == u' ';
    passportOnly += e.text(u"NEW_IC").isEmpty() && e.text(u"INCOME_TAX_AC_NO").isEmpty() &&
                    e.text(u"EMP_PASS_AC_NO").isEmpty() && !e.text(u"PASSPORT_NO").isEmpty();
  }
  EXPECT_GE(leftIn2014, 3);
  EXPECT_GE(paidLastIn2013, 1);
  EXPECT_GE(fivePostal, 1);
  EXPECT_EQ(hiredLastDay, 1);
  EXPECT_EQ(hiredNextYear, 1);
  EXPECT_GE(fin, 2);
  EXPECT_GE(workPermit, 2);
  EXPECT_GE(passportOnly, 1);

  // One person under two numbers, and nobody else shares a tax reference: the number that
  // left in the year and the one hired after it, with the same NRIC.
  int shared = 0;
  for (const auto& [taxNo, people] : byTaxNo) {
    if (people.size() < 2) continue;
    ++shared;
    ASSERT_EQ(people.size(), 2u) << taxNo.toStdString();
    const Row* left = people[0]->date(u"TERMINATION_DATE").isValid() ? people[0] : people[1];
    const Row* back = left == people[0] ? people[1] : people[0];
    EXPECT_TRUE(in2014(left->date(u"TERMINATION_DATE")));
    EXPECT_TRUE(in2014(back->date(u"HIRED_DATE")));
    EXPECT_GT(back->date(u"HIRED_DATE"), left->date(u"TERMINATION_DATE"));
    EXPECT_EQ(left->text(u"NEW_IC"), back->text(u"NEW_IC"));
  }
  EXPECT_EQ(shared, 1);

  // Nobody is paid before being hired or after the last payment.
  EXPECT_TRUE(select(db,
                     "SELECT P_HTRX.EMPCODE FROM P_HTRX, EMPLOYEE WHERE P_HTRX.EMPCODE = "
                     "EMPLOYEE.EMP_NO AND (P_HTRX.PAYDAY < EMPLOYEE.HIRED_DATE OR "
                     "P_HTRX.PAYDAY > EMPLOYEE.LAST_PAYMENT_DATE)")
                  .empty());
  // Everyone paid in 2014 belongs to 2014 by the login's test, and everyone else does not.
  const Rows paid = select(db, "SELECT DISTINCT EMPCODE FROM P_HTRX WHERE PERIOD <= '201412'");
  const Rows ofYear = select(db,
                             "SELECT EMP_NO FROM EMPLOYEE WHERE HIRED_DATE <= :END AND "
                             "(LAST_PAYMENT_DATE IS NULL OR LAST_PAYMENT_DATE >= :START)",
                             {{QStringLiteral("START"), jan1}, {QStringLiteral("END"), dec31}});
  EXPECT_EQ(paid.size(), ofYear.size());
  EXPECT_EQ(ofYear.size() + paidLastIn2013 + hiredNextYear, staff.size());

  // Every age band of the citizens' rates and every year of permanent residence is paid.
  auto rates = compute::RateTables::load(db);
  ASSERT_TRUE(rates.ok());
  std::set<int> citizenBands;
  std::set<QString> categories;
  for (const Row& r : select(db,
                             "SELECT EMPLOYEE.FUND_LEVY, EMPLOYEE.DOB, EMPLOYEE.PR_APPROVE_DATE, "
                             "P_HTRX.PERIOD FROM P_HTRX, EMPLOYEE WHERE P_HTRX.EMPCODE = "
                             "EMPLOYEE.EMP_NO AND P_HTRX.CPFEMPER <> 0")) {
    const QString period = r.text(u"PERIOD");
    auto cat = compute::categoryFor(r.text(u"FUND_LEVY"), r.date(u"DOB"),
                                    r.date(u"PR_APPROVE_DATE"), period);
    ASSERT_TRUE(cat.has_value());
    categories.insert(cat->cpfCat);
    if (cat->cpfCat == QLatin1String("S"))
      citizenBands.insert(rates->find(period, cat->cpfCat, cat->age)->ageType);
  }
  EXPECT_EQ(citizenBands, (std::set<int>{1, 2, 3, 4, 5}));
  for (const char* c : {"S", "PR1", "PR2", "PR3", "PR1_ER", "PR2_ER"})
    EXPECT_EQ(categories.count(QString::fromLatin1(c)), 1u) << c;

  // The login finds the MASTER password and a complete year of IRAS parameters.
  EXPECT_EQ(select(db, "SELECT MASTER FROM PAYPARA1 WHERE YEAR = '2014'").at(0).text(u"MASTER"),
            QString::fromLatin1(kDemoMasterPassword));
  EXPECT_EQ(select(db,
                   "SELECT YEAR FROM IR8APARA WHERE YEAR = '2014' AND AUTHORISED_PERSON IS NOT "
                   "NULL AND DESIGNATION IS NOT NULL AND EMAIL_ADDR IS NOT NULL")
                .size(),
            1u);
  // Share options: exercised grants and the empty rows of their pages.
  EXPECT_GE(select(db, "SELECT INC_NO FROM APPD8B WHERE NUM_SHARE_ACQ <> 0").size(), 3u);
  EXPECT_GE(select(db, "SELECT INC_NO FROM APPD8B WHERE NUM_SHARE_ACQ = 0").size(), 1u);

  // A second run leaves the company as it is.
  const QString before = exportOf(db, "EMPLOYEE");
  Status again = generateDemoCompany(db, DemoOptions{});
  EXPECT_FALSE(again.ok());
  EXPECT_TRUE(again.message().contains(QStringLiteral("not empty")))
      << again.message().toStdString();
  EXPECT_EQ(exportOf(db, "EMPLOYEE"), before);
}

// With benefits for all, every ordinary employee of the year has his places of residence within
// the days he was employed and a page of share options, while the people, their pay and the
// special cases' own rows stay those of the plain demo.
TEST_P(Demo, BenefitsForAllGiveEveryOrdinaryEmployeeAPlaceAndSharePage) {
  ScratchCompany rich(GetParam());
  DemoOptions options;
  options.benefitsForAll = true;
  ASSERT_TRUE(generateDemoCompany(rich.db(), options).ok());
  for (const char* table : {"EMPLOYEE", "P_HTRX", "YTDEMPL"})
    EXPECT_EQ(exportOf(rich.db(), table), exportOf(db, table)) << table;
  const char* specialsOnly =
      "SELECT * FROM IRDX8A WHERE EMPCODE <= '000030' ORDER BY EMPCODE, "
      "REC_ID, REC_COUNT_ID";
  EXPECT_EQ(select(rich.db(), specialsOnly).size(), select(db, specialsOnly).size());
  EXPECT_EQ(select(rich.db(), "SELECT INC_NO FROM APPD8B WHERE EMP_NO <= '000030'").size(),
            select(db, "SELECT INC_NO FROM APPD8B").size());

  struct Benefits {
    int mainPlaces = 0, places = 0, pageRows = 0, grants = 0;
    QDate firstDay, lastDay;  // of the places, together
    qint64 days = 0;
  };
  std::map<QString, Benefits> of;
  for (const Row& r : select(rich.db(), "SELECT * FROM IRDX8A WHERE EMPCODE > '000030'")) {
    Benefits& b = of[r.text(u"EMPCODE")];
    b.mainPlaces += r.text(u"REC_ID") == QLatin1String("O");
    ++b.places;
    const QDate from = r.date(u"OCCP_FROM"), to = r.date(u"OCCP_TO");
    EXPECT_EQ(r.integer(u"NO_OF_DAY"), from.daysTo(to) + 1) << r.text(u"EMPCODE").toStdString();
    EXPECT_GT(r.money(u"RESIDENCE_VALUE"), Money()) << r.text(u"EMPCODE").toStdString();
    b.days += from.daysTo(to) + 1;
    b.firstDay = b.firstDay.isValid() ? std::min(b.firstDay, from) : from;
    b.lastDay = b.lastDay.isValid() ? std::max(b.lastDay, to) : to;
  }
  for (const Row& r : select(rich.db(), "SELECT * FROM APPD8B WHERE EMP_NO > '000030'")) {
    Benefits& b = of[r.text(u"EMP_NO")];
    ++b.pageRows;
    b.grants += r.real(u"NUM_SHARE_ACQ") != 0;
  }
  int employedIn2014 = 0, twoPlaces = 0, fourSections = 0;
  for (const Row& e : select(rich.db(), "SELECT * FROM EMPLOYEE WHERE EMP_NO > '000030'")) {
    const QString empNo = e.text(u"EMP_NO");
    SCOPED_TRACE(empNo.toStdString());
    const QDate hired = e.date(u"HIRED_DATE"), left = e.date(u"TERMINATION_DATE");
    const QDate from = std::max(hired, QDate(2014, 1, 1));
    const QDate to = left.isValid() ? std::min(left, QDate(2014, 12, 31)) : QDate(2014, 12, 31);
    const Benefits b = of.count(empNo) ? of[empNo] : Benefits{};
    if (from > to) {
      EXPECT_EQ(b.places + b.pageRows, 0);
      continue;
    }
    ++employedIn2014;
    // The places follow one another over exactly the days he was employed.
    EXPECT_EQ(b.mainPlaces, 1);
    EXPECT_EQ(b.firstDay, from);
    EXPECT_EQ(b.lastDay, to);
    EXPECT_EQ(b.days, from.daysTo(to) + 1);
    EXPECT_EQ(b.pageRows, 13);
    EXPECT_GE(b.grants, 1);
    twoPlaces += b.places == 2;
    auto sections = rich->select(QStringLiteral("SELECT DISTINCT %1 FROM APPD8B WHERE EMP_NO = :E "
                                                "AND NUM_SHARE_ACQ <> 0")
                                     .arg(Dialect::quote("TYPE")),
                                 {{QStringLiteral("E"), empNo}});
    ASSERT_TRUE(sections.ok()) << sections.message().toStdString();
    fourSections += sections->size() == 4;
  }
  EXPECT_GE(employedIn2014, 25);
  EXPECT_GE(twoPlaces, 1);
  EXPECT_GE(fourSections, 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, Demo, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

TEST(DemoCommand, CreatesTheCompanyOnceAndRefusesToWriteOverIt) {
  ye::test::ScratchSite site(Engine::Sqlite);
  const QStringList args{QStringLiteral("demo"), QStringLiteral("--base"), site.base(),
                         QStringLiteral("--employees"), QStringLiteral("30")};
  auto made = ye::test::runCli(args);
  ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
  EXPECT_TRUE(made.out.contains(QStringLiteral("30 employees"))) << made.out.toStdString();

  auto staff = ye::test::runCli({QStringLiteral("export"), QStringLiteral("--base"), site.base(),
                                 QStringLiteral("--company"), QStringLiteral("DEMO"),
                                 QStringLiteral("EMPLOYEE")});
  ASSERT_EQ(staff.exitCode, 0) << staff.err.toStdString();
  EXPECT_EQ(staff.out.split(u'\n', Qt::SkipEmptyParts).size(), 31);  // heading + 30

  auto list = ye::test::runCli({QStringLiteral("export"), QStringLiteral("--base"), site.base(),
                                QStringLiteral("MCOMPANY")});
  EXPECT_TRUE(list.out.contains(QStringLiteral("DEMO,DEMO PTE LTD,30"))) << list.out.toStdString();

  auto again = ye::test::runCli(args);
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_TRUE(again.err.contains(QStringLiteral("not empty"))) << again.err.toStdString();

  auto bad = ye::test::runCli({QStringLiteral("demo"), QStringLiteral("--base"), site.base(),
                               QStringLiteral("--employees"), QStringLiteral("many")});
  EXPECT_EQ(bad.exitCode, 2);
}

}  // namespace
