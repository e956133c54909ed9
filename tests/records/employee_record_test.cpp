// The employee's year-end record: the residence value, the editing rules, the save checks, the
// two places stored in one go, the benefit list, and the two benefit imports.

#include "records/employee_record.h"
#include "records/benefit_imports.h"
#include "support/fixtures.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

using namespace ye;
using namespace ye::data;
using namespace ye::records;
using ye::test::count;
using ye::test::put;

namespace {

// Text, as the YEAR column of a record is written here, while the context and checkPlace take the
// year as a number.
const QString kYear = QStringLiteral("2014");

// Most tests follow one path: open a record, type into it with set, look at it with shown, save
// it, then read the table back with stored and rows. The free functions for saving, deleting and
// importing are also called directly where a refusal is expected.
class EmpRec : public testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    Status s = ye::test::loggedInCompany(db, context, QStringLiteral("ACME"), 4);
    ASSERT_TRUE(s.ok()) << s.message().toStdString();
  }

  // Opens the record for the context's user and year; it stores nothing by itself. The check is
  // not a fatal one because those may only be used in functions that return void.
  EmployeeRecord open(const char* emp = "E001") {
    auto r = EmployeeRecord::open(db, context, QString::fromLatin1(emp));
    EXPECT_TRUE(r.ok()) << r.message().toStdString();
    return std::move(*r);
  }
  // Types a text as the screen would, so the editing rules run at each call. One field can change
  // another, which makes the order of the calls in a test matter.
  static void set(EmployeeRecord& r, Place p, const char* column, const QString& typed) {
    Status s = r.setText(p, QString::fromLatin1(column), typed);
    EXPECT_TRUE(s.ok()) << column << ": " << s.message().toStdString();
  }
  // Goes through money for every column, so a number of days also shows two decimals: 31 days read
  // "31.00".
  static QString shown(const EmployeeRecord& r, Place p, const char* column) {
    return QString::fromStdString(r.money(p, QString::fromLatin1(column)).toString(2));
  }
  // Separates two outcomes: a save that fails with an error fails the test here, while one refused
  // by its findings comes back with saved false and is left to the caller to judge.
  SaveOutcome save(EmployeeRecord& r) {
    auto saved = saveEmployeeRecord(db, context, r);
    EXPECT_TRUE(saved.ok()) << saved.message().toStdString();
    return saved.ok() ? *saved : SaveOutcome{};
  }
  // A stored column of a place, as text (amounts with two decimals).
  QString stored(const char* emp, const char* recId, const char* column) {
    // The column name is quoted because names such as AV/RENT_EMPLOYER hold a slash. REC_ID is "O"
    // for the first place and "P" for the second. The year is not part of the query, so it suits
    // employees with records of one year.
    auto row =
        db.selectOne(QStringLiteral("SELECT %1 FROM IRDX8A WHERE EMPCODE = :E AND REC_ID = :R")
                         .arg(Dialect::quote(column)),
                     {{QStringLiteral("E"), QString::fromLatin1(emp)},
                      {QStringLiteral("R"), QString::fromLatin1(recId)}});
    EXPECT_TRUE(row.ok()) << row.message().toStdString();
    // A missing row gives a text of its own, so it cannot be taken for an empty column.
    if (!row.ok() || !*row) return QStringLiteral("<none>");
    const QVariant v = (*row)->value(0);
    // Only doubles are brought to two decimals. Whole numbers and dates keep their own form, such
    // as "3" or "2014-12-31".
    if (v.typeId() == QMetaType::Double)
      return QString::fromStdString((*row)->money(QString::fromLatin1(column)).toString(2));
    return (*row)->text(QString::fromLatin1(column));
  }
  // Counts both places and all years of an employee.
  qint64 rows(const char* emp) {
    return count(db, QStringLiteral("SELECT COUNT(*) FROM IRDX8A WHERE EMPCODE = :E"),
                 {{QStringLiteral("E"), QString::fromLatin1(emp)}});
  }
  // Puts a main row straight into the table, past the editing rules and save checks, so a test can
  // start from a record the save would refuse. Given values replace the defaults of the same name.
  void mainRecord(const char* emp, QVariantMap values = {}) {
    QVariantMap row = newMainRow(QString::fromLatin1(emp), kYear);
    row.insert(values);
    put(db, "IRDX8A", row);
  }
  // Puts the severity in front of each text, so one comparison covers severity, wording and order.
  static QStringList texts(const Findings& findings) {
    QStringList out;
    for (const Finding& f : findings)
      out << (f.severity == Severity::Error ? QStringLiteral("E:") : QStringLiteral("W:")) + f.text;
    return out;
  }

  // Comes before db, which refers into it.
  ye::test::ScratchCompany company{GetParam()};
  Database& db = company.db();
  session::YearContext context;
};

// One place of residence typed in: the residence value as "Calculate" and the save give it.
struct ResidenceCase {
  const char* name;
  // What is typed, except for days: that is the number expected to follow from the two dates.
  const char *days, *annualValue, *sharers, *furniture, *paid;
  // Expected results. In the first case the furniture value is half the share of 24,000.00, and
  // 24,000.00 + 12,000.00 - 1,200.00 gives 34,800.00. In the second, 500.02 + 200.00 gives 700.02.
  const char *furnitureValue, *residenceValue;
};

TEST_P(EmpRec, TheResidenceValueThroughCalculateAndThroughTheSave) {
  const ResidenceCase cases[] = {
      // One sharer, fully furnished, the employee pays 1,200.00: share 24,000.00.
      {"fully furnished", "365", "24,000.00", "1", "F", "1200", "12000.00", "34800.00"},
      // Two sharers, partly furnished: the share 500.025 is cut to 500.02 before 40% is taken
      // (200.008 cut to 200.00; from the uncut share it would be 200.01).
      {"two sharers", "365", "1000.05", "2", "P", "0", "200.00", "700.02"},
  };
  for (const ResidenceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case uses E001 again, which works because the loop deletes the stored record at its
    // end.
    EmployeeRecord r = open();
    set(r, Place::First, "ADDR1", QStringLiteral("1 ORCHARD ROAD"));
    set(r, Place::First, "OCCP_FROM", QStringLiteral("01/01/2014"));
    set(r, Place::First, "OCCP_TO", QStringLiteral("31/12/2014"));
    // 1 January to 31 December counts both end days and gives 365; nothing was typed into
    // NO_OF_DAY.
    EXPECT_EQ(shown(r, Place::First, "NO_OF_DAY"), QString::fromLatin1(c.days) + ".00");
    set(r, Place::First, "NO_OF_EMP_SHARE", QString::fromLatin1(c.sharers));
    set(r, Place::First, "AV/RENT_EMPLOYER", QString::fromLatin1(c.annualValue));
    set(r, Place::First, "FURNITURE_INDICATOR", QString::fromLatin1(c.furniture));
    set(r, Place::First, "AVRENT_EMPLOYEE1", QString::fromLatin1(c.paid));
    r.calculate(Place::First);
    EXPECT_EQ(shown(r, Place::First, "FURNITURE_VALUE"), QString::fromLatin1(c.furnitureValue));
    EXPECT_EQ(shown(r, Place::First, "RESIDENCE_VALUE"), QString::fromLatin1(c.residenceValue));

    // The save computes it afresh from what is typed, then stores it.
    r.editRow(Place::First).insert(QStringLiteral("RESIDENCE_VALUE"), 0.0);
    // The value was just set to 0 through editRow, without the editing rules, so the stored figure
    // below can only come from the save's own calculation.
    const SaveOutcome out = save(r);
    EXPECT_TRUE(out.saved) << texts(out.findings).join(u'\n').toStdString();
    EXPECT_EQ(stored("E001", "O", "RESIDENCE_VALUE"), QString::fromLatin1(c.residenceValue));
    EXPECT_EQ(stored("E001", "O", "FURNITURE_VALUE"), QString::fromLatin1(c.furnitureValue));
    // Clears the row so that the next case starts with an unstored record.
    ASSERT_TRUE(deleteEmployeeRecord(db, context, QStringLiteral("E001")).ok());
  }
}

// The period from 1 July to 31 December has 184 days, so a calculation would give 12,098.63 for
// the annual value alone (24,000 x 184 / 365). Finding 5,000.00 after Calculate and after the save
// shows that neither replaced the typed figure.
TEST_P(EmpRec, OverwriteKeepsTheTypedValues) {
  EmployeeRecord r = open();
  set(r, Place::First, "ADDR1", QStringLiteral("1 ORCHARD ROAD"));
  set(r, Place::First, "OCCP_FROM", QStringLiteral("01/07/2014"));
  set(r, Place::First, "OCCP_TO", QStringLiteral("31/12/2014"));
  set(r, Place::First, "NO_OF_EMP_SHARE", QStringLiteral("1"));
  set(r, Place::First, "AV/RENT_EMPLOYER", QStringLiteral("24000"));
  // Set before the two values are typed, and as a true or false value through set instead of as
  // text.
  ASSERT_TRUE(r.set(Place::First, QStringLiteral("OVERWRITE"), true).ok());
  set(r, Place::First, "RESIDENCE_VALUE", QStringLiteral("5000"));
  set(r, Place::First, "FURNITURE_VALUE", QStringLiteral("123.45"));
  r.calculate(Place::First);
  EXPECT_EQ(shown(r, Place::First, "RESIDENCE_VALUE"), QStringLiteral("5000.00"));
  EXPECT_TRUE(save(r).saved);
  EXPECT_EQ(stored("E001", "O", "RESIDENCE_VALUE"), QStringLiteral("5000.00"));
  EXPECT_EQ(stored("E001", "O", "FURNITURE_VALUE"), QStringLiteral("123.45"));
}

// The steps build on one another: each set starts from what the rules left behind in the step
// before, so they cannot be put in another order without changing the expected values.
TEST_P(EmpRec, TheEditingRulesOfAPlace) {
  EmployeeRecord r = open();
  // The annual value decides the furniture type and the landlord's rent.
  set(r, Place::Second, "FURNITURE_RENT", QStringLiteral("800"));
  set(r, Place::Second, "AV/RENT_EMPLOYER", QStringLiteral("12000"));
  // An annual value typed into an empty place picks "P" (partly furnished) and drops the rent of
  // 800 typed just before.
  EXPECT_EQ(r.text(Place::Second, QStringLiteral("FURNITURE_INDICATOR")), QStringLiteral("P"));
  EXPECT_EQ(shown(r, Place::Second, "FURNITURE_RENT"), QStringLiteral("0.00"));
  set(r, Place::Second, "FURNITURE_INDICATOR", QStringLiteral("F"));
  set(r, Place::Second, "FURNITURE_VALUE", QStringLiteral("99"));
  set(r, Place::Second, "AV/RENT_EMPLOYER", QStringLiteral("0"));
  // With the annual value back at 0, the type "F" and the furniture value of 99 are both cleared.
  EXPECT_EQ(r.text(Place::Second, QStringLiteral("FURNITURE_INDICATOR")), QString());
  EXPECT_EQ(shown(r, Place::Second, "FURNITURE_VALUE"), QStringLiteral("0.00"));
  // "NA" clears the annual value and the furniture value.
  set(r, Place::Second, "AV/RENT_EMPLOYER", QStringLiteral("12000"));
  set(r, Place::Second, "FURNITURE_VALUE", QStringLiteral("99"));
  set(r, Place::Second, "FURNITURE_INDICATOR", QString());
  // It works the other way too: blanking the type takes away the annual value of 12,000.
  EXPECT_EQ(shown(r, Place::Second, "AV/RENT_EMPLOYER"), QStringLiteral("0.00"));
  EXPECT_EQ(shown(r, Place::Second, "FURNITURE_VALUE"), QStringLiteral("0.00"));

  // The days: from the dates, never more than the year has, never negative.
  set(r, Place::First, "OCCP_FROM", QStringLiteral("01/03/2014"));
  set(r, Place::First, "OCCP_TO", QStringLiteral("31/03/2014"));
  // Both end days count, so 1 to 31 March is 31 days.
  EXPECT_EQ(shown(r, Place::First, "NO_OF_DAY"), QStringLiteral("31.00"));
  // One more than the days of 2014. A refused text must leave the field at its earlier value, here
  // 31.
  Status s = r.setText(Place::First, QStringLiteral("NO_OF_DAY"), QStringLiteral("366"));
  EXPECT_EQ(s.message(), QStringLiteral("No of Day cannot exceed 365"));
  EXPECT_EQ(shown(r, Place::First, "NO_OF_DAY"), QStringLiteral("31.00"));
  // From 1 March 2014 to 1 March 2015 is 366 days with both ends counted, one too many. The date
  // itself is refused, so OCCP_TO stays at 31 March and not only the day count.
  s = r.setText(Place::First, QStringLiteral("OCCP_TO"), QStringLiteral("01/03/2015"));
  EXPECT_EQ(s.message(), QStringLiteral("No of Day cannot exceed 365"));
  EXPECT_EQ(r.value(Place::First, QStringLiteral("OCCP_TO")).toDate(), QDate(2014, 3, 31));
  EXPECT_FALSE(r.setText(Place::First, QStringLiteral("NO_OF_DAY"), QStringLiteral("-1")).ok());
  // Well formed, but February has no such day.
  EXPECT_FALSE(
      r.setText(Place::First, QStringLiteral("OCCP_FROM"), QStringLiteral("31/02/2014")).ok());
  EXPECT_FALSE(r.setText(Place::First, QStringLiteral("DIRECTOR_FEE"), QStringLiteral("12x")).ok());
}

TEST_P(EmpRec, ALeapYearHas366Days) {
  // Changed before open, because the record takes the length of its year from the context.
  context.year = 2016;
  EmployeeRecord leap = open();
  EXPECT_EQ(leap.days(), 366);
  EXPECT_TRUE(leap.setText(Place::First, QStringLiteral("NO_OF_DAY"), QStringLiteral("366")).ok());
  set(leap, Place::First, "OCCP_FROM", QStringLiteral("01/01/2016"));
  set(leap, Place::First, "OCCP_TO", QStringLiteral("31/12/2016"));
  // The same first and last day that give 365 in 2014 give 366 here.
  EXPECT_EQ(shown(leap, Place::First, "NO_OF_DAY"), QStringLiteral("366.00"));
  context.year = 2100;  // divisible by 100, not by 400: not a leap year
  EmployeeRecord common = open();
  EXPECT_EQ(
      common.setText(Place::First, QStringLiteral("NO_OF_DAY"), QStringLiteral("366")).message(),
      QStringLiteral("No of Day cannot exceed 365"));
}

TEST_P(EmpRec, TheAddressBoxCopiesTheEmployeesAddressAndPeriod) {
  // Unlike the employees of SetUp, N01 joins and leaves within the year, so the copied period
  // differs from the full year.
  put(db, "EMPLOYEE",
      {{QStringLiteral("EMP_NO"), QStringLiteral("N01")},
       {QStringLiteral("EMP_NAME"), QStringLiteral("NEW JOINER")},
       {QStringLiteral("ADDR1"), QStringLiteral("5 JALAN BESAR")},
       {QStringLiteral("POSTAL_CODE"), QStringLiteral("208790")},
       {QStringLiteral("HIRED_DATE"), QDate(2014, 4, 1)},
       {QStringLiteral("TERMINATION_DATE"), QDate(2014, 9, 30)}});
  EmployeeRecord r = open("N01");
  // True stands for the box ticked, false for it cleared. Ticking also fills the period, the days
  // and the sharers.
  r.setAddressFromEmployee(Place::Second, true);
  EXPECT_EQ(r.text(Place::Second, QStringLiteral("ADDR1")), QStringLiteral("5 JALAN BESAR"));
  // The column is named POSTAL_CODE for the employee but POSTAL in the record.
  EXPECT_EQ(r.text(Place::Second, QStringLiteral("POSTAL")), QStringLiteral("208790"));
  EXPECT_EQ(r.value(Place::Second, QStringLiteral("OCCP_FROM")).toDate(), QDate(2014, 4, 1));
  EXPECT_EQ(r.value(Place::Second, QStringLiteral("OCCP_TO")).toDate(), QDate(2014, 9, 30));
  // 1 April to 30 September: 30 + 31 + 30 + 31 + 31 + 30 = 183 days.
  EXPECT_EQ(shown(r, Place::Second, "NO_OF_DAY"), QStringLiteral("183.00"));
  EXPECT_EQ(r.value(Place::Second, QStringLiteral("NO_OF_EMP_SHARE")).toInt(), 1);
  // Someone employed all year lives there from 1 January to 31 December.
  EmployeeRecord all = open("E002");
  all.setAddressFromEmployee(Place::First, true);
  EXPECT_EQ(shown(all, Place::First, "NO_OF_DAY"), QStringLiteral("365.00"));
  // Clearing the box takes the copied address, the dates and the day count away again.
  all.setAddressFromEmployee(Place::First, false);
  EXPECT_EQ(all.text(Place::First, QStringLiteral("ADDR1")), QString());
  EXPECT_FALSE(all.value(Place::First, QStringLiteral("OCCP_FROM")).toDate().isValid());
  EXPECT_EQ(shown(all, Place::First, "NO_OF_DAY"), QStringLiteral("0.00"));
}

// The checks of a place as it is stored: each case changes a valid main row.
struct CheckCase {
  const char* name;
  // Laid over the default main row; an empty map checks that row as it is.
  QVariantMap changes;
  // Tells checkPlace whether to treat the row as the main one; false is the second place, with
  // fewer checks.
  bool mainRow;
  QStringList expected;  // "W:" warnings and "E:" errors, in the order of the checks
};

// Calls checkPlace directly on rows made in memory, so nothing is saved, and figures the editing
// rules would have changed reach the checks as written.
TEST_P(EmpRec, TheSaveChecks) {
  const QString e = QStringLiteral("Employee# E001");
  auto d = [](int m, int day) { return QVariant(QDate(2014, m, day)); };
  // A complete place of residence that passes each check. The cases built on it spoil one part, so
  // the finding they expect comes from that part.
  const QVariantMap housed{{"ADDR1", "1 ORCHARD ROAD"},  {"OCCP_FROM", d(1, 1)},
                           {"OCCP_TO", d(12, 31)},       {"NO_OF_DAY", 365.0},
                           {"NO_OF_EMP_SHARE", 1},       {"AV/RENT_EMPLOYER", 24000.0},
                           {"FURNITURE_INDICATOR", "F"}, {"FURNITURE_VALUE", 12000.0}};
  // Takes the base by value, so housed itself stays unchanged for the next case.
  auto with = [&](QVariantMap base, const QVariantMap& more) {
    base.insert(more);
    return base;
  };
  // An empty list at the end means no findings at all. Several cases lie just past a limit: the
  // hotel amount of 100.01 against 100.00 is one cent too much. The overseas dates from June 2014
  // to May 2013 break three rules at once, and all three are reported, in that order.
  const std::vector<CheckCase> cases = {
      {"valid", {}, true, {}},
      {"housed", housed, true, {}},
      {"other employee",
       {{"EMPCODE", "E009"}},
       true,
       {"E:Error 1200. Unable to locate employee# E001"}},
      {"passages without OHQ",
       {{"COST_OF_HOME", 100.0}},
       true,
       {"W:" + e + " OHQ status must be Yes or No !"}},
      {"OHQ without passages",
       {{"QHQ_STATUS", "Y"}, {"COST_OF_HOME", 100.0}},
       true,
       {"W:" + e + " Home Leave passage for self/wife/children cannot be zero !"}},
      {"OHQ without cost",
       {{"QHQ_STATUS", "N"}, {"HOME_PASSAGE_SELF", 1.0}},
       true,
       {"W:" + e + " Home Leave passage cannot be zero !"}},
      {"days without address",
       {{"NO_OF_DAY", 10.0}},
       true,
       {"W:" + e + " Address 1 cannot be blank !"}},
      {"address without period",
       {{"ADDR1", "1 ORCHARD ROAD"}, {"FURNITURE_RENT", 500.0}},
       true,
       {"W:" + e + " Occp From & Occp To & Day cannot be zero !"}},
      {"period across years",
       with(housed, {{"OCCP_FROM", QDate(2013, 12, 1)}}),
       true,
       {"W:" + e + " Occp From & Occp To must be same basis year !"}},
      {"period backwards",
       with(housed, {{"OCCP_FROM", d(6, 1)}, {"OCCP_TO", d(5, 1)}}),
       true,
       {"W:" + e + " Occp From Date cannot be greater than Occp To Date !"}},
      {"overseas without dates",
       {{"OVERSEA_CONTRIBUTE", "T"}},
       true,
       {"W:" + e + " Oversea From & To date must not be blank !"}},
      {"overseas dates wrong",
       {{"OVERSEA_FROM", d(6, 1)}, {"OVERSEA_TO", QDate(2013, 5, 1)}},
       true,
       {"W:" + e + " Oversea From & To must be same basis year !",
        "W:" + e + " Oversea From Date cannot be greater than Oversea To Date !",
        "W:" + e +
            " Oversea Voluntary CPF contributions are obligatory by contract of employment must "
            "be Yes or No !"}},
      {"fund without amounts",
       {{"FUND_DESC", "OVERSEAS FUND"}},
       true,
       {"W:" + e + " Accured amount cannot be blank !"}},
      {"director approval",
       {{"DIRECTOR_APPROVAL", QDate(2013, 12, 1)}},
       true,
       {"W:" + e + " Bonus Declaration Date must within 2014 !"}},
      {"tax partly borne",
       {{"INCOME_TAX", "P"}},
       true,
       {"E:zero amount of employment income for which tax is borne by employer not allowed!"}},
      {"tax fixed",
       {{"INCOME_TAX", "H"}},
       true,
       {"E:zero Fixed Amount of income tax liability for which tax borne by employee not "
        "allowed!"}},
      {"hotel",
       {{"HOTEL_ACCOMMODATION", 100.0}, {"HOTEL_AMT", 100.01}},
       true,
       {"E:Value in Hotel amount paid by the employee cannot larger than Actual Hotel "
        "accommodation amount."}},
      {"no furniture type",
       with(housed, {{"FURNITURE_INDICATOR", ""}}),
       true,
       {"E:" + e + " Please select Furniture Type to Partially/Fully Furnished"}},
      {"no sharers",
       with(housed, {{"NO_OF_EMP_SHARE", 0}}),
       true,
       {"E:" + e + " Number of employee sharing the Quarter cannot be blank or zero"}},
      {"rent with furniture type",
       with(housed, {{"FURNITURE_RENT", 10.0}}),
       true,
       {"E:" + e + " Please select Furniture Type to NA"}},
      {"address without value",
       with(housed,
            {{"AV/RENT_EMPLOYER", 0.0}, {"FURNITURE_VALUE", 0.0}, {"FURNITURE_INDICATOR", ""}}),
       true,
       {"E:" + e + " Employer AV rent or Rent paid to landlord cannot be zero."}},
      // The second place is spared the main row's checks, and its address counts when blank.
      {"second place: main checks skipped",
       {{"INCOME_TAX", "P"}, {"COST_OF_HOME", 1.0}, {"EMPCODE", "E009"}},
       false,
       {}},
      {"second place: blank address",
       {{"ADDR1", "   "}},
       false,
       {"E:Employee# E001 Employer AV rent or Rent paid to landlord cannot be zero."}},
      {"main row: blank address", {{"ADDR1", "   "}}, true, {}},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new default row each time, so no change carries over from one case to the next.
    QVariantMap row = newMainRow(QStringLiteral("E001"), kYear);
    row.insert(c.changes);
    const QString owner = row.value(QStringLiteral("EMPCODE")).toString();
    QStringList expected = c.expected;
    // Messages name the employee in the row, not the one asked for. The comparison minds upper and
    // lower case, so the text of error 1200, with its small "employee#", keeps E001 although that
    // row belongs to E009.
    for (QString& x : expected)
      x.replace(QStringLiteral("Employee# E001"), QStringLiteral("Employee# ") + owner);
    EXPECT_EQ(texts(checkPlace(row, c.mainRow, QStringLiteral("E001"), 2014)), expected);
  }
}

// Only the second place has an error, yet the first must not be stored either. The same record
// object is then mended and saved again, which works because a refused save leaves the typed
// values in it.
TEST_P(EmpRec, AnErrorStoresNeitherPlaceAndKeepsWhatWasTyped) {
  EmployeeRecord r = open();
  set(r, Place::First, "DIRECTOR_FEE", QStringLiteral("5000"));
  set(r, Place::First, "DIRECTOR_APPROVAL", QStringLiteral("15/12/2013"));  // a warning
  set(r, Place::Second, "ADDR1", QStringLiteral("2 SECOND ROAD"));
  set(r, Place::Second, "OCCP_FROM", QStringLiteral("01/07/2014"));
  set(r, Place::Second, "OCCP_TO", QStringLiteral("31/12/2014"));
  set(r, Place::Second, "AV/RENT_EMPLOYER", QStringLiteral("6000"));  // no sharers: an error
  SaveOutcome out = save(r);
  EXPECT_FALSE(out.saved);
  EXPECT_TRUE(
      texts(out.findings)
          .contains(
              "E:Employee# E001 Number of employee sharing the Quarter cannot be blank or zero"));
  // Nothing was stored, not even the first place, which had only a warning.
  EXPECT_EQ(rows("E001"), 0);
  EXPECT_EQ(shown(r, Place::First, "DIRECTOR_FEE"), QStringLiteral("5000.00"));
  EXPECT_EQ(r.text(Place::Second, QStringLiteral("ADDR1")), QStringLiteral("2 SECOND ROAD"));

  // Mended, both go in together; warnings do not stop the save.
  set(r, Place::Second, "NO_OF_EMP_SHARE", QStringLiteral("1"));
  out = save(r);
  EXPECT_TRUE(out.saved);
  // The whole list is compared: the error is gone and just the warning about the date in 2013 is
  // left.
  EXPECT_EQ(texts(out.findings),
            QStringList{"W:Employee# E001 Bonus Declaration Date must within 2014 !"});
  EXPECT_EQ(out.places, 2);
  // One sharer, partly furnished, 184 days of 365. The share gives 6,000 x 184 / 365 = 3,024.65
  // and the furniture 2,400 x 184 / 365 = 1,209.86, each cut to cents, together 4,234.51. Worked
  // out in one go, 8,400 x 184 / 365 would be 4,234.52.
  EXPECT_EQ(stored("E001", "P", "RESIDENCE_VALUE"), QStringLiteral("4234.51"));
  EXPECT_EQ(stored("E001", "O", "DIRECTOR_FEE"), QStringLiteral("5000.00"));
  EXPECT_EQ(stored("E001", "P", "AV/RENT_EMPLOYER"), QStringLiteral("6000.00"));
  // The second place carries count 2.
  EXPECT_EQ(stored("E001", "P", "REC_COUNT_ID"), QStringLiteral("2"));
  // Neither this nor TAX_REMARK was typed; a new main row gets them as defaults.
  EXPECT_EQ(stored("E001", "O", "RETRENCH_APPROVED"), QStringLiteral("N"));
  EXPECT_EQ(stored("E001", "O", "TAX_REMARK"), QStringLiteral("NA"));

  // Edited and saved again: the stored rows are updated, not added to.
  EmployeeRecord again = open();
  // Read back from the table by a new record, not from the object that was saved.
  EXPECT_EQ(shown(again, Place::Second, "AV/RENT_EMPLOYER"), QStringLiteral("6000.00"));
  set(again, Place::First, "DIRECTOR_FEE", QStringLiteral("6000"));
  EXPECT_TRUE(save(again).saved);
  EXPECT_EQ(rows("E001"), 2);
  EXPECT_EQ(stored("E001", "O", "DIRECTOR_FEE"), QStringLiteral("6000.00"));
}

// Amounts typed under one tax choice must not stay behind under another. 700 and 300 are typed
// while the choice is "P", which is then changed to "N".
TEST_P(EmpRec, AnUntouchedSecondPlaceIsNotStoredAndTaxNotBorneStoresNoAmount) {
  EmployeeRecord r = open();
  // The sharer count alone does not make a second place.
  set(r, Place::Second, "NO_OF_EMP_SHARE", QStringLiteral("1"));
  set(r, Place::First, "INCOME_TAX", QStringLiteral("P"));
  set(r, Place::First, "INC_BORNE_ER", QStringLiteral("700"));
  set(r, Place::First, "INC_BORNE_EE", QStringLiteral("300"));
  set(r, Place::First, "INCOME_TAX", QStringLiteral("N"));
  EXPECT_TRUE(save(r).saved);
  // One row, the main one, although the second place had a sharer count typed in.
  EXPECT_EQ(rows("E001"), 1);
  EXPECT_EQ(stored("E001", "O", "INC_BORNE_ER"), QStringLiteral("0.00"));
  EXPECT_EQ(stored("E001", "O", "INC_BORNE_EE"), QStringLiteral("0.00"));
  // "H" keeps the employee's amount only.
  EmployeeRecord h = open();
  set(h, Place::First, "INCOME_TAX", QStringLiteral("H"));
  set(h, Place::First, "INC_BORNE_ER", QStringLiteral("700"));
  set(h, Place::First, "INC_BORNE_EE", QStringLiteral("300"));
  EXPECT_TRUE(save(h).saved);
  EXPECT_EQ(stored("E001", "O", "INC_BORNE_ER"), QStringLiteral("0.00"));
  // Under "H" the 300 is kept while the 700, typed in the same way, is stored as 0.
  EXPECT_EQ(stored("E001", "O", "INC_BORNE_EE"), QStringLiteral("300.00"));
}

TEST_P(EmpRec, AnOlderMainRowWithoutCountIsEditedInPlace) {
  QVariantMap row = newMainRow(QStringLiteral("E002"), kYear);
  // Makes the row look like one stored without the count, which open and save must still recognise
  // as the first place.
  row.remove(QStringLiteral("REC_COUNT_ID"));
  row.insert(QStringLiteral("DIRECTOR_FEE"), 10.0);
  // The row without a count is put on SQLite only; the second half of the test runs on each
  // engine.
  if (GetParam() == Engine::Sqlite) {
    put(db, "IRDX8A", row);
    EmployeeRecord r = open("E002");
    EXPECT_TRUE(r.isStored(Place::First));
    set(r, Place::First, "DIRECTOR_FEE", QStringLiteral("20"));
    EXPECT_TRUE(save(r).saved);
    // Still one row, so the save found the old one instead of adding a second with a count.
    EXPECT_EQ(rows("E002"), 1);
    EXPECT_EQ(stored("E002", "O", "DIRECTOR_FEE"), QStringLiteral("20.00"));
  }
  // A record deleted by someone else meanwhile is not silently lost.
  mainRecord("E003");
  // Opened while the row exists, so the record takes itself for stored when the row is deleted
  // next.
  EmployeeRecord gone = open("E003");
  ASSERT_TRUE(deleteEmployeeRecord(db, context, QStringLiteral("E003")).ok());
  set(gone, Place::First, "DIRECTOR_FEE", QStringLiteral("20"));
  // Called directly, because the save helper would fail the test on the error wanted here.
  auto saved = saveEmployeeRecord(db, context, gone);
  EXPECT_FALSE(saved.ok());
  EXPECT_TRUE(saved.message().contains(QStringLiteral("deleted meanwhile")));
}

TEST_P(EmpRec, TheListThePickersTheDeleteAndTheStoredChecks) {
  mainRecord("E001");
  // A second place with an annual value and nothing else, put in without the checks. It accounts
  // for the first three findings expected below: no address, no furniture type and no sharers.
  put(db, "IRDX8A",
      {{QStringLiteral("EMPCODE"), QStringLiteral("E001")},
       {QStringLiteral("YEAR"), kYear},
       {QStringLiteral("REC_ID"), QStringLiteral("P")},
       {QStringLiteral("REC_COUNT_ID"), 2},
       {QStringLiteral("AV/RENT_EMPLOYER"), 100.0}});
  // Tax partly borne with no amount, which gives the last finding expected below.
  mainRecord("E003", {{QStringLiteral("INCOME_TAX"), QStringLiteral("P")}});
  // Another year's record and a leaver of last year.
  put(db, "IRDX8A",
      {{QStringLiteral("EMPCODE"), QStringLiteral("E002")},
       {QStringLiteral("YEAR"), QStringLiteral("2013")},
       {QStringLiteral("REC_ID"), QStringLiteral("O")},
       {QStringLiteral("REC_COUNT_ID"), 1}});
  // E004 left on the last day of 2013, so the 2014 list of employees without a record must not
  // offer it.
  ASSERT_TRUE(
      db.exec(QStringLiteral("UPDATE EMPLOYEE SET TERMINATION_DATE = :D WHERE EMP_NO = 'E004'"),
              {{QStringLiteral("D"), QDate(2013, 12, 31)}})
          .ok());
  // Brings a list down to its employee numbers, so that content and order are compared together.
  auto numbers = [](const Result<std::vector<BenefitListRow>>& rows) {
    EXPECT_TRUE(rows.ok()) << rows.message().toStdString();
    QStringList out;
    if (rows)
      for (const BenefitListRow& r : *rows) out << r.empNo;
    return out;
  };
  // E001 has two rows but is listed once; the record of 2013 does not bring in E002.
  EXPECT_EQ(numbers(benefitList(db, context)), (QStringList{"E001", "E003"}));
  EXPECT_EQ(numbers(employeesWithRecord(db, context)), (QStringList{"E001", "E003"}));
  // E002 counts as having no record, since its only one belongs to 2013.
  EXPECT_EQ(numbers(employeesWithoutRecord(db, context)), (QStringList{"E002"}));

  auto found = checkStoredEmployeeRecords(db, context);
  ASSERT_TRUE(found.ok()) << found.message().toStdString();
  // Findings follow the employees in order, E001 before E003. The last text names no employee, so
  // only its position ties it to E003.
  EXPECT_EQ(texts(*found),
            (QStringList{
                "W:Employee# E001 Address 1 cannot be blank !",
                "E:Employee# E001 Please select Furniture Type to Partially/Fully Furnished",
                "E:Employee# E001 Number of employee sharing the Quarter cannot be blank or zero",
                "E:zero amount of employment income for which tax is borne by employer not "
                "allowed!"}));

  auto removed = deleteEmployeeRecord(db, context, QStringLiteral("E001"));
  ASSERT_TRUE(removed.ok());
  // The result is the number of rows removed: the main row and the second place.
  EXPECT_EQ(*removed, 2);
  EXPECT_EQ(numbers(benefitList(db, context)), (QStringList{"E003"}));
  EXPECT_EQ(rows("E002"), 1);

  // A view-only login changes nothing.
  context.rights.viewData = QStringLiteral("T");
  EXPECT_FALSE(deleteEmployeeRecord(db, context, QStringLiteral("E003")).ok());
  // Opening is still allowed for such a login; only the save and the delete are refused.
  EmployeeRecord r = open("E003");
  EXPECT_FALSE(saveEmployeeRecord(db, context, r).ok());
  EXPECT_EQ(rows("E003"), 1);
}

TEST_P(EmpRec, TheBenefitItemsAreFixedUp) {
  put(db, "IR8ATBL",
      {{QStringLiteral("CODE"), QStringLiteral("G-1")},
       {QStringLiteral("ID"), 1},
       {QStringLiteral("DESC"), QStringLiteral("Pool")}});
  put(db, "IR8ATBL",
      {{QStringLiteral("CODE"), QStringLiteral("E-3")},
       {QStringLiteral("ID"), 3},
       {QStringLiteral("DESC"), QStringLiteral("CCTV")}});
  // Gives the items with the old texts "Pool" and "CCTV" their full wording and adds D-5 with its
  // rate of 10.
  ASSERT_TRUE(fixBenefitItems(db).ok());
  ASSERT_TRUE(fixBenefitItems(db).ok());  // twice: D-5 is added once
  // DESC is a reserved word in SQL, so it is quoted and read back under the short name D.
  auto items = db.select(QStringLiteral("SELECT CODE, ID, %1 AS D, RATE FROM IR8ATBL ORDER BY CODE")
                             .arg(Dialect::quote("DESC")));
  QStringList out;
  for (const Row& r : *items)
    out << r.text(u"CODE") + "|" + QString::number(r.integer(u"ID")) + "|" + r.text(u"D") + "|" +
               QString::fromStdString(r.money(u"RATE").toString(2));
  EXPECT_EQ(out, (QStringList{"D-5|5|Air Purifier|10.00", "E-3|3|surveillance system|0.00",
                              "G-1|1|Swimming Pool|0.00"}));
}

// ---- imports -----------------------------------------------------------------------------

// Stops at the first step, as a confirmed cancel does.
class CancelAtOnce : public NullProgress {
 public:
  // An import asks this after a step, and false tells it to stop. NullProgress supplies the rest.
  bool step() override { return false; }
};

// One line of the address file with 24 fields, numbered from 0 in the problem messages: 5 and 6
// are the dates, 8 the residence value, 11 the sharers and 23 the furniture value. An empty share
// leaves that field blank but keeps its comma.
QByteArray addressLine(const char* emp, const char* addr1, const char* share = "1") {
  return QByteArray(emp) + "," + addr1 + ",,,018989,01/01/2014,31/12/2014,365,1000.50,24000,0," +
         share + ",0,10,20,0,0,0,0,0,0,0,0,12000\n";
}

// One line of the details file. Most amounts equal their own position counted from 0, so a stored
// value shows which field it came from: 39.00 came from field 39. The exceptions include 450 in
// field 45 and the empty field 40.
QByteArray detailsLine(const char* emp, const QByteArray& last = ",3") {
  QByteArray fields = QByteArray(emp) + ",500.25,1 ORCHARD,,,238801,01/01/2014,,365";
  for (int i = 9; i <= 29; ++i) fields += "," + QByteArray::number(i);
  fields += ",Y";
  for (int i = 31; i <= 39; ++i) fields += "," + QByteArray::number(i);
  fields += ",,41,42,43,44,450,46,F";
  // The caller's ending is added as it is: ",3" makes a 49th field for the sharers, and an empty
  // one leaves the line at 48 fields.
  return fields + last + "\n";
}

// Each line meets a different state: E001 has a main row only, so a second place is inserted; E002
// has both, so its second place is updated; E003 has no record and is skipped.
TEST_P(EmpRec, TheAddressImportSkipsInsertsAndUpdates) {
  mainRecord("E001");
  mainRecord("E002");
  put(db, "IRDX8A",
      {{QStringLiteral("EMPCODE"), QStringLiteral("E002")},
       {QStringLiteral("YEAR"), kYear},
       {QStringLiteral("REC_ID"), QStringLiteral("P")},
       {QStringLiteral("REC_COUNT_ID"), 2},
       {QStringLiteral("ADDR1"), QStringLiteral("OLD")}});
  // The first line is a heading and is not read as data.
  const QByteArray file = "EMPNO,ADDR1,...\n" + addressLine("E001", "NEW PLACE") +
                          addressLine("E002", "UPDATED", "") + addressLine("E003", "NO RECORD");
  NullProgress progress;
  auto run = importBenefits(db, context, BenefitImport::Address, file, "addr.csv", progress);
  ASSERT_TRUE(run.ok()) << run.message().toStdString();
  EXPECT_TRUE(run->problems.isEmpty()) << run->problems.join(u'\n').toStdString();
  EXPECT_EQ(run->summary(), QStringLiteral("Updated 1, inserted 1, skipped 1 line(s)."));
  EXPECT_EQ(stored("E001", "P", "ADDR1"), QStringLiteral("NEW PLACE"));
  EXPECT_EQ(stored("E001", "P", "REC_COUNT_ID"), QStringLiteral("2"));
  // Taken from the file as it stands; the import does not work it out from the annual value.
  EXPECT_EQ(stored("E001", "P", "RESIDENCE_VALUE"), QStringLiteral("1000.50"));
  EXPECT_EQ(stored("E001", "P", "FURNITURE_VALUE"), QStringLiteral("12000.00"));
  EXPECT_EQ(stored("E002", "P", "ADDR1"), QStringLiteral("UPDATED"));
  // The empty sharers field of this line is stored as 0.
  EXPECT_EQ(stored("E002", "P", "NO_OF_EMP_SHARE"), QStringLiteral("0"));
  EXPECT_EQ(stored("E002", "P", "OCCP_TO"), QStringLiteral("2014-12-31"));
  // The address import does not start a record for an employee who has none.
  EXPECT_EQ(rows("E003"), 0);
}

TEST_P(EmpRec, TheDetailsImportInsertsUpdatesAndReadsTheLastField) {
  // Given an old remark and total, so the checks below can tell whether the update replaces them.
  mainRecord("E002", {{QStringLiteral("BENEFIT_REMARK"), QStringLiteral("OLD")},
                      {QStringLiteral("TOTAL_BENEFIT"), 99.0}});
  // In the employee master but not among the user's employees, so its line is skipped. An employee
  // missing from the master is reported as a problem instead, as the next test shows.
  put(db, "EMPLOYEE", {{QStringLiteral("EMP_NO"), QStringLiteral("X01")}});  // not the user's
  // The X01 line has two commas at its end and the file closes with a blank line; neither is
  // reported as a problem.
  const QByteArray file = "heading\n" + detailsLine("E001") + detailsLine("E002", "") +
                          detailsLine("X01", ",,") + "\r\n";
  NullProgress progress;
  auto run = importBenefits(db, context, BenefitImport::Details, file, "det.csv", progress);
  ASSERT_TRUE(run.ok()) << run.message().toStdString();
  EXPECT_TRUE(run->problems.isEmpty()) << run->problems.join(u'\n').toStdString();
  EXPECT_EQ(run->summary(), QStringLiteral("Updated 1, inserted 1, skipped 1 line(s)."));
  // Inserted with the defaults; the 49th field is the sharers.
  EXPECT_EQ(stored("E001", "O", "NO_OF_EMP_SHARE"), QStringLiteral("3"));
  EXPECT_EQ(stored("E001", "O", "RESIDENCE_VALUE"), QStringLiteral("500.25"));
  // An empty end date is accepted here, while the address import requires one.
  EXPECT_EQ(stored("E001", "O", "OCCP_TO"), QString());
  // Field 9 of the line, whose value is its own position.
  EXPECT_EQ(stored("E001", "O", "AV/RENT_EMPLOYER"), QStringLiteral("9.00"));
  EXPECT_EQ(stored("E001", "O", "QHQ_STATUS"), QStringLiteral("Y"));
  EXPECT_EQ(stored("E001", "O", "CAR_BENEFIT1"), QStringLiteral("39.00"));
  EXPECT_EQ(stored("E001", "O", "OTHER_BENEFIT1"), QStringLiteral("42.00"));
  EXPECT_EQ(stored("E001", "O", "HOTEL_ACCOMMODATION"), QStringLiteral("450.00"));
  EXPECT_EQ(stored("E001", "O", "FURNITURE_INDICATOR"), QStringLiteral("F"));
  // The file leaves the remark empty, and a new row then keeps the default "NA". The updated row
  // of E002 below gets the empty text instead.
  EXPECT_EQ(stored("E001", "O", "BENEFIT_REMARK"), QStringLiteral("NA"));
  EXPECT_EQ(stored("E001", "O", "INCOME_TAX"), QStringLiteral("N"));
  EXPECT_EQ(stored("E001", "O", "TOTAL_BENEFIT"), QStringLiteral("0.00"));
  // Updated: the missing 49th field is 0, an empty remark stays empty.
  EXPECT_EQ(stored("E002", "O", "NO_OF_EMP_SHARE"), QStringLiteral("0"));
  EXPECT_EQ(stored("E002", "O", "BENEFIT_REMARK"), QString());
  // The old total of 99 does not survive the update.
  EXPECT_EQ(stored("E002", "O", "TOTAL_BENEFIT"), QStringLiteral("0.00"));
  EXPECT_EQ(rows("X01"), 0);
}

// All or nothing: problems are collected over the whole file before anything is written, and a
// single one keeps even the correct lines out.
TEST_P(EmpRec, ABadLineOrACancelChangesNothing) {
  mainRecord("E001", {{QStringLiteral("ADDR1"), QStringLiteral("KEPT")}});
  QByteArray bad = detailsLine("E001");
  bad.replace("01/01/2014", "31/02/2014");
  QByteArray longField = detailsLine("E002");
  // Over both limits, the 254 characters of any field and the 40 of this column, so the one field
  // is reported twice.
  longField.replace("1 ORCHARD", QByteArray(300, 'A'));
  const QByteArray file =
      "heading\n" + detailsLine("E002") + bad + "E003,1,2\n" + detailsLine("NOBODY") + longField;
  NullProgress progress;
  auto run = importBenefits(db, context, BenefitImport::Details, file, "det.csv", progress);
  ASSERT_TRUE(run.ok()) << run.message().toStdString();
  EXPECT_EQ(
      run->problems,
      (QStringList{
          "det.csv, line 3, field 6 (OCCP_FROM): is not a date (DD/MM/YYYY)",
          "det.csv, line 4: has 3 fields; the layout has 48 or 49",
          "det.csv, line 5, field 0: employee NOBODY is not in the employee master",
          "det.csv, line 6, field 2 (ADDR1): is 300 characters long; a field holds at most "
          "254",
          "det.csv, line 6, field 2 (ADDR1): longer than the 40 characters the field holds"}));
  EXPECT_FALSE(run->wrote());
  EXPECT_EQ(rows("E002"), 0);
  EXPECT_EQ(stored("E001", "O", "ADDR1"), QStringLiteral("KEPT"));

  // The address import wants its amounts and dates.
  QByteArray noDate = addressLine("E001", "X");
  // Empties the field but leaves its commas, so the fields after it keep their positions.
  noDate.replace("31/12/2014", "");
  QByteArray noAmount = addressLine("E001", "X");
  noAmount.replace(",1000.50,", ",,");
  auto address =
      importBenefits(db, context, BenefitImport::Address,
                     "h\n" + noDate + noAmount + addressLine("E001", "X") +
                         "E001,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24\n",
                     "a.csv", progress);
  ASSERT_TRUE(address.ok());
  EXPECT_EQ(address->problems,
            (QStringList{"a.csv, line 2, field 6 (OCCP_TO): a date is required",
                         "a.csv, line 3, field 8 (RESIDENCE_VALUE): an amount is required",
                         "a.csv, line 5, field 24: is beyond the 24 fields of the layout",
                         "a.csv, line 5, field 5 (OCCP_FROM): is not a date (DD/MM/YYYY)",
                         "a.csv, line 5, field 6 (OCCP_TO): is not a date (DD/MM/YYYY)"}));
  EXPECT_EQ(rows("E001"), 1);

  // A cancel during the writing leaves every row as it was.
  CancelAtOnce cancel;
  // Both lines are correct this time, so the run gets past the checks and it is the cancel that
  // stops it.
  auto stopped = importBenefits(db, context, BenefitImport::Details,
                                "h\n" + detailsLine("E001") + detailsLine("E002"), "d.csv", cancel);
  // A cancel is not an error: the run succeeds and says so in its cancelled flag.
  ASSERT_TRUE(stopped.ok());
  EXPECT_TRUE(stopped->cancelled);
  EXPECT_EQ(rows("E002"), 0);
  // Completed, the import would have updated this row with the address "1 ORCHARD".
  EXPECT_EQ(stored("E001", "O", "ADDR1"), QStringLiteral("KEPT"));
}

// Runs each test above once for every engine that engines() returns, with the engine's name in the
// test name.
INSTANTIATE_TEST_SUITE_P(Engines, EmpRec, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

}  // namespace
