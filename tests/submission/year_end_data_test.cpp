// The year's data of a submission run: which employee belongs to the year by his pay group, the
// three missing-row warnings (each told once, the data still usable), and the datasets of the
// year, each kept to its own employee, year and range.

#include "submission/year_end_data.h"
#include "support/fixtures.h"
#include "support/recording_prompter.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <tuple>

using namespace ye;
using namespace ye::data;
using namespace ye::session;
using namespace ye::submission;
using ye::test::column;
using ye::test::put;
using ye::test::putEmployee;
using ye::test::putPayPeriod;
using ye::test::RecordingPrompter;

namespace {

QString q(const char* s) { return QString::fromLatin1(s); }
QVariant date(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); }

class YearData : public testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    // Group P's year runs from 26 December 2013 to 25 December 2014; group Q has no December
    // period. Another year's periods must not count.
    for (const auto& [group, year, period, start, end] :
         {std::tuple{"P", 2014, "201401", QDate(2013, 12, 26), QDate(2014, 1, 25)},
          std::tuple{"P", 2014, "201412", QDate(2014, 11, 26), QDate(2014, 12, 25)},
          std::tuple{"Q", 2014, "201401", QDate(2014, 1, 1), QDate(2014, 1, 31)},
          std::tuple{"P", 2015, "201501", QDate(2014, 12, 26), QDate(2015, 1, 25)}})
      putPayPeriod(db, q(group), year, q(period), start, end);
  }

  YearEndData open(RecordingPrompter& prompter) {
    auto data = YearEndData::open(db, context, prompter);
    if (!data) throw std::runtime_error(data.message().toStdString());
    return std::move(*data);
  }

  ye::test::ScratchCompany company{GetParam()};
  Database& db = company.db();
  YearContext context;
};

TEST_P(YearData, OneEmployeeBelongsToTheYearByHisPayGroupsCalendar) {
  struct Case {
    const char* no;
    const char* group;
    QDate hired, lastPaid, terminated;
    bool in;
  };
  const Case cases[] = {
      {"E01", "P", QDate(2010, 1, 1), QDate(2013, 12, 27), {}, true},  // paid in P's year
      {"E02", "P", QDate(2010, 1, 1), QDate(2013, 12, 20), {}, false},
      // Terminated in the previous year, paid after the group's start.
      {"E03", "P", QDate(2010, 1, 1), QDate(2014, 1, 10), QDate(2013, 12, 20), true},
      // Terminated before the start and paid on it, not after it.
      {"E04", "P", QDate(2010, 1, 1), QDate(2013, 12, 26), QDate(2013, 12, 20), false},
      {"E05", "P", QDate(2014, 12, 28), {}, {}, false},  // hired after P's year
      {"E06", "Q", QDate(2014, 12, 28), {}, {}, true},   // no December period: 31 December
      {"E07", "", QDate(2010, 1, 1), {}, {}, true},      // never left, no group
  };
  for (const Case& c : cases)
    putEmployee(db, q(c.no),
                {{q("PAY_GROUP"), q(c.group)},
                 {q("HIRED_DATE"), c.hired},
                 {q("LAST_PAYMENT_DATE"), date(c.lastPaid)},
                 {q("TERMINATION_DATE"), date(c.terminated)},
                 {q("INCOME_TAX_AC_NO"), q("F1234567N")},
                 {q("BANK_ID"), q("7171")}});
  RecordingPrompter prompter;
  const YearEndData data = open(prompter);
  for (const Case& c : cases) {
    auto e = data.employee(q(c.no));
    ASSERT_TRUE(e.ok()) << e.message().toStdString();
    EXPECT_EQ(e->has_value(), c.in) << c.no;
    if (c.in && *e) {
      EXPECT_EQ((*e)->text(u"INCOME_TAX_AC_NO"), q("F1234567N"));
      EXPECT_EQ((*e)->text(u"BANK_ID"), q("7171"));
      EXPECT_EQ((*e)->date(u"HIRED_DATE"), c.hired);
    }
  }
  auto unknown = data.employee(q("E99"));
  ASSERT_TRUE(unknown.ok());
  EXPECT_FALSE(unknown->has_value());
}

TEST_P(YearData, AMissingRowIsToldOnceAndTheDataStaysUsable) {
  namespace m = year_end_messages;
  putEmployee(db, q("E01"));
  // Rows of another year and another company are no rows of this one.
  put(db, "PAYPARA1", {{q("YEAR"), q("2013")}, {q("COMPANY"), q("Old Year Pte Ltd")}});
  put(db, "IR8APARA", {{q("YEAR"), q("2013")}});
  put(db, "PAYPARA2", {{q("CODE"), q("GC2")}, {q("COMPANY"), q("Sister Pte Ltd")}});
  context.groupCompany = q("GC1");
  {
    RecordingPrompter prompter;
    const YearEndData data = open(prompter);
    EXPECT_EQ(prompter.said, (QStringList{m::kNoCompanyYear, m::kNoIrasYear, m::kNoGroupCompany}));
    EXPECT_FALSE(data.companyParameters() || data.irasParameters() || data.groupCompany());
    auto e = data.employee(q("E01"));
    ASSERT_TRUE(e.ok()) << e.message().toStdString();
    EXPECT_TRUE(e->has_value());
    EXPECT_EQ(prompter.said.size(), 3);
  }

  put(db, "PAYPARA1", {{q("YEAR"), q("2014")}, {q("COMPANY"), q("Example Pte Ltd")}});
  put(db, "IR8APARA", {{q("YEAR"), q("2014")}, {q("AUTHORISED_PERSON"), q("Tan Ah Kow")}});
  put(db, "PAYPARA2", {{q("CODE"), q("GC1")}, {q("COMPANY"), q("Group One Pte Ltd")}});
  {
    RecordingPrompter prompter;
    const YearEndData data = open(prompter);
    EXPECT_TRUE(prompter.said.isEmpty()) << prompter.said.join(u'|').toStdString();
    ASSERT_TRUE(data.companyParameters() && data.irasParameters() && data.groupCompany());
    EXPECT_EQ(data.companyParameters()->text(u"COMPANY"), q("Example Pte Ltd"));
    EXPECT_EQ(data.irasParameters()->text(u"AUTHORISED_PERSON"), q("Tan Ah Kow"));
    EXPECT_EQ(data.groupCompany()->text(u"COMPANY"), q("Group One Pte Ltd"));
  }

  // Without a group company chosen there is nothing to look for.
  context.groupCompany.clear();
  ASSERT_TRUE(db.exec(q("DELETE FROM PAYPARA2")).ok());
  RecordingPrompter prompter;
  const YearEndData data = open(prompter);
  EXPECT_TRUE(prompter.said.isEmpty()) << prompter.said.join(u'|').toStdString();
  EXPECT_FALSE(data.groupCompany());
}

TEST_P(YearData, TheDatasetsOfTheYearKeepToTheirEmployeeYearAndRange) {
  // Monthly CPF totals: two pay runs of March are one row; the months around the year are not
  // read.
  for (const auto& [emp, period, cycle, wage, employee] :
       {std::tuple{"E01", "201403", "1", 1000.0, 200.0},
        std::tuple{"E01", "201403", "2", 500.5, 100.1}, std::tuple{"E01", "201312", "1", 9.0, 9.0},
        std::tuple{"E01", "201501", "1", 9.0, 9.0}, std::tuple{"E02", "201412", "1", 300.0, 60.0}})
    put(db, "YTDEMPL",
        {{q("EMPCODE"), q(emp)},
         {q("PERIOD"), q(period)},
         {q("CYCLE"), q(cycle)},
         {q("CPFOWWAGE"), wage},
         {q("EMPLOYEECPF"), employee},
         {q("ACTUAL_AW_PAID"), 1.25}});
  // Share options: groups 1 to 5 hold 150.5 shares of the year; group 6 and 2013 are others.
  for (const auto& [year, group, shares] :
       {std::tuple{"2014", 1, 100.0}, std::tuple{"2014", 5, 50.5}, std::tuple{"2014", 6, 7.0},
        std::tuple{"2013", 3, 11.0}})
    put(db, "APPD8B",
        {{q("EMP_NO"), q("E01")},
         {q("YEAR"), q(year)},
         {q("GRPID"), group},
         {q("NUM_SHARE_ACQ"), shares}});
  // Appendix 8A: the second place of residence, the first (stored before places were
  // counted), another record type and another year.
  for (const auto& [year, rec, place, label] :
       {std::tuple{"2014", "O", QVariant(2), "SECOND"},
        std::tuple{"2014", "O", QVariant(), "FIRST"}, std::tuple{"2014", "H", QVariant(1), "HOTEL"},
        std::tuple{"2013", "O", QVariant(1), "OLD"}})
    put(db, "IRDX8A",
        {{q("EMPCODE"), q("E01")},
         {q("YEAR"), q(year)},
         {q("REC_ID"), q(rec)},
         {q("REC_COUNT_ID"), place},
         {q("FUND_DESC"), q(label)}});
  for (const auto& [emp, year, refund] :
       {std::tuple{"E01", "2014", 10.0}, std::tuple{"E01", "2013", 20.0},
        std::tuple{"E02", "2014", 30.0}, std::tuple{"E01", "2014", 40.0}})
    put(db, "IRREFUND", {{q("EMPCODE"), q(emp)}, {q("YEAR1"), q(year)}, {q("EE_REFUND"), refund}});

  RecordingPrompter prompter;
  const YearEndData data = open(prompter);

  QStringList totals;
  Status read = data.monthlyCpfTotals([&](const Row& r) {
    QStringList line{r.text(u"EMPCODE"), r.text(u"PERIOD")};
    for (const char16_t* sum : {u"CPFOWWAGE", u"EMPLOYEECPF", u"ACTUAL_AW_PAID"})
      line << QString::fromStdString(r.money(sum).toString());
    totals << line.join(u' ');
    return true;
  });
  ASSERT_TRUE(read.ok()) << read.message().toStdString();
  EXPECT_EQ(totals,
            (QStringList{q("E01 201403 1500.50 300.10 2.50"), q("E02 201412 300.00 60.00 1.25")}));

  auto firstFive = shareOptionTotal(db, context, 1, 5),
       sixOn = shareOptionTotal(db, context, 6, 10), none = shareOptionTotal(db, context, 11, 15);
  ASSERT_TRUE(firstFive.ok() && sixOn.ok() && none.ok()) << firstFive.message().toStdString();
  EXPECT_DOUBLE_EQ(*firstFive, 150.5);
  EXPECT_DOUBLE_EQ(*sixOn, 7.0);
  EXPECT_DOUBLE_EQ(*none, 0.0);

  auto periods = data.periods();
  ASSERT_TRUE(periods.ok()) << periods.message().toStdString();
  QStringList shown;
  for (const PeriodEnd& p : *periods) shown << p.period + u' ' + p.end.toString(Qt::ISODate);
  EXPECT_EQ(shown,
            (QStringList{q("201412 2014-12-25"), q("201401 2014-01-25"), q("201401 2014-01-31")}));

  EXPECT_EQ(column(data.appendix8a(q("E01"), q("O")), u"FUND_DESC"),
            (QStringList{q("FIRST"), q("SECOND")}));
  EXPECT_TRUE(column(data.appendix8a(q("E02"), q("O")), u"FUND_DESC").isEmpty());
  auto refunds = data.refunds(q("E01"));
  ASSERT_TRUE(refunds.ok()) << refunds.message().toStdString();
  ASSERT_EQ(refunds->size(), 2u);
  EXPECT_EQ(refunds->at(0).money(u"EE_REFUND"), Money::fromDouble(10.0));
  EXPECT_EQ(refunds->at(1).money(u"EE_REFUND"), Money::fromDouble(40.0));
}

INSTANTIATE_TEST_SUITE_P(Engines, YearData, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

}  // namespace
