// The checks before a submission run: who lacks a nationality, FIN, gender or address within
// the year's window and the user's selection, what the dialog may store, and the marking of
// foreign addresses.

#include "submission/itf_checks.h"
#include "support/fixtures.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

using namespace ye;
using namespace ye::submission;
using namespace ye::data;
using namespace ye::session;
using ye::test::count;
using ye::test::put;
using ye::test::putEmployee;

namespace {

// Seeds a scratch company with employees who each lack chosen data, then runs the submission
// checks against it on each database engine. The fixture's employee() writes a complete row with
// selected values overridden and links it to the user held in the shared context. found() runs one
// check under that context and reduces the rows to employee numbers. The tests narrow the context,
// save corrected rows or mark addresses, and then read the result back through found() or by
// counting rows. The nationality codes from SetUp must be in place first, because the nationality
// checks compare against them.
QString q(const char* s) { return QString::fromLatin1(s); }

class ItfChecks : public testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    context.user = q("MASTER");
    // SG carries an N1CLAIM value and MY does not. Both are known codes, but only MY counts as
    // unmapped.
    put(db, "CODE", {{q("CATEGORY"), q("NAT")}, {q("CODE"), q("SG")}, {q("N1CLAIM"), q("301")}});
    put(db, "CODE", {{q("CATEGORY"), q("NAT")}, {q("CODE"), q("MY")}});
  }
  // A complete employee of the year unless the values say otherwise.
  void employee(const char* no, QVariantMap values = {}) {
    const QVariantMap complete{{q("NATIONAL_CODE"), q("SG")},
                               {q("NEW_IC"), q("S1234567D")},
                               {q("SEX"), q("F")},
                               {q("ADDR1"), q("1 MAIN ST")},
                               {q("POSTAL_CODE"), q("123456")},
                               {q("DEPARTMENT_CODE"), q("HR")}};
    // Defaults fill only the keys the caller left out. A key passed with a null QString is still
    // contained in the map, so it stays blank; that is how a test takes one item away from an
    // otherwise complete employee.
    for (auto it = complete.begin(); it != complete.end(); ++it)
      if (!values.contains(it.key())) values.insert(it.key(), it.value());
    putEmployee(db, q(no), values);
    // The context's user is MASTER, so this row puts the employee in that user's selection.
    put(db, "EMPSERV", {{q("EMP_NO"), q(no)}, {q("USERID"), q("MASTER")}});
  }
  QStringList found(EmployeeCheck check) {
    auto rows = employeesToFix(db, context, check);
    // EXPECT does not leave the function, so the rows are tested again before they are
    // dereferenced. A failed query returns an empty list but has already failed the test, so an
    // isEmpty() expectation cannot hide it.
    EXPECT_TRUE(rows.ok()) << rows.message().toStdString();
    QStringList out;
    if (rows.ok())
      for (const CheckRow& r : *rows) out << r.empNo;
    return out;
  }

  // Must stay above db, which is a reference obtained from it: members are initialised in the
  // order of declaration.
  ye::test::ScratchCompany company{GetParam()};
  Database& db = company.db();
  YearContext context;
};

TEST_P(ItfChecks, EachCheckFindsTheEmployeesOfTheWindowThatLackItsData) {
  employee("E01");
  // SPR is filled in but is not among the codes of SetUp, so it is reported just like the null
  // value of N2.
  employee("N1", {{q("NATIONAL_CODE"), q("SPR")}});
  employee("N2", {{q("NATIONAL_CODE"), QString()}});
  employee("F1", {{q("NEW_IC"), q("G1234567X")}});
  employee("F2", {{q("NEW_IC"), q("G7654321X")}, {q("INCOME_TAX_AC_NO"), q("G7654321X")}});
  // A work permit holder with no identity card number is not asked for a FIN.
  employee("F3", {{q("NEW_IC"), QString()}, {q("EMP_PASS_AC_NO"), q("0 12345678")}});
  employee("G1", {{q("SEX"), QString()}});
  employee("A1", {{q("ADDR1"), QString()}});
  employee("A2", {{q("POSTAL_CODE"), QString()}});
  // Outside the window: last paid two years back, or hired after the year.
  employee("X1", {{q("SEX"), QString()}, {q("LAST_PAYMENT_DATE"), QDate(2012, 12, 31)}});
  employee("X2", {{q("SEX"), QString()}, {q("HIRED_DATE"), QDate(2015, 1, 1)}});
  // Paid last in the previous year is still inside.
  employee("G2", {{q("SEX"), QString()}, {q("LAST_PAYMENT_DATE"), QDate(2013, 1, 1)}});

  EXPECT_EQ(found(EmployeeCheck::Nationality), (QStringList{q("N1"), q("N2")}));
  EXPECT_EQ(found(EmployeeCheck::Fin), QStringList{q("F1")});
  // X1 and G2 were last paid on 31 December 2012 and 1 January 2013, so these two rows fix the
  // lower edge of the window to the day. X1 and X2 also have no gender and would appear here if
  // the window were ignored.
  EXPECT_EQ(found(EmployeeCheck::Gender), (QStringList{q("G1"), q("G2")}));
  EXPECT_EQ(found(EmployeeCheck::Address), (QStringList{q("A1"), q("A2")}));

  auto unmapped = unmappedNationalities(db);
  ASSERT_TRUE(unmapped.ok());
  EXPECT_EQ(*unmapped, QStringList{q("MY")});
}

TEST_P(ItfChecks, TheUsersConditionsRestrictTheChecksAsTheyAreNotAsRewrittenText) {
  employee("G1", {{q("SEX"), QString()}, {q("DEPARTMENT_CODE"), q("SALES")}});
  employee("G2", {{q("SEX"), QString()}, {q("DEPARTMENT_CODE"), q("HR")}});
  employee("G3", {{q("SEX"), QString()}, {q("DEPARTMENT_CODE"), q("IT")}});
  auto notSales =
      query::Condition::compare(q("EMPLOYEE"), q("DEPARTMENT_CODE"), query::Op::Ne, q("SALES"));
  ASSERT_TRUE(notSales.ok());
  context.selectionCondition = *notSales;
  EXPECT_EQ(found(EmployeeCheck::Gender), (QStringList{q("G2"), q("G3")}));
  // A value that looks like SQL stays a value.
  auto odd = query::Condition::compare(q("EMPLOYEE"), q("DEPARTMENT_CODE"), query::Op::Eq,
                                       q("HR' OR '1'='1"));
  // Building the condition succeeds, quotes included. Pasted into the SQL text it would read
  // DEPARTMENT_CODE = 'HR' OR '1'='1' and let G2 through; compared as one value it equals no
  // department, so the list is empty.
  ASSERT_TRUE(odd.ok());
  context.selectionCondition = *odd;
  EXPECT_TRUE(found(EmployeeCheck::Gender).isEmpty());
}

TEST_P(ItfChecks, TheDialogStoresOnlyValuesThatMakeSense) {
  employee("G1", {{q("SEX"), QString()}, {q("NATIONAL_CODE"), QString()}});
  // For the gender check, values holds the identity number at index 0 and the gender at index 1.
  // For the nationality check below, index 0 is the code itself.
  CheckRow gender{q("G1"), {}, {q("S1234567D"), q("X")}};
  EXPECT_FALSE(saveCheckRow(db, EmployeeCheck::Gender, gender).ok());
  gender.values[1] = q("M");
  // The identity number shown is read-only: a changed one is not stored.
  gender.values[0] = q("S0000000A");
  ASSERT_TRUE(saveCheckRow(db, EmployeeCheck::Gender, gender).ok());
  // The save succeeds despite the altered identity number, so the count asks for both the new
  // gender and the old NEW_IC in the same row.
  EXPECT_EQ(count(db, q("SELECT COUNT(*) FROM EMPLOYEE WHERE SEX = 'M' AND NEW_IC = 'S1234567D'")),
            1);

  CheckRow nationality{q("G1"), {}, {q("ZZ")}};
  const Status refused = saveCheckRow(db, EmployeeCheck::Nationality, nationality);
  EXPECT_EQ(refused.message(), check_messages::unknownNationality(q("ZZ")));
  // MY is accepted although it has no N1CLAIM: saving asks only that the code is known, and ZZ is
  // not.
  nationality.values[0] = q("MY");
  ASSERT_TRUE(saveCheckRow(db, EmployeeCheck::Nationality, nationality).ok());
  EXPECT_TRUE(found(EmployeeCheck::Nationality).isEmpty());
}

TEST_P(ItfChecks, PostalCodesNotSixLongMarkAForeignAddress) {
  employee("E1", {{q("POSTAL_CODE"), q("12345")}});
  employee("E2");
  employee("E3", {{q("POSTAL_CODE"), QString()}});
  employee("E4", {{q("POSTAL_CODE"), q("1234")}, {q("LAST_PAYMENT_DATE"), QDate(2011, 5, 1)}});
  auto marked = markForeignAddresses(db, context);
  ASSERT_TRUE(marked.ok()) << marked.message().toStdString();
  // E1 has five characters and E3 none, so both are marked. E2 has the default six, and E4 has
  // four but was last paid in 2011, outside the window.
  EXPECT_EQ(*marked, 2);
  EXPECT_EQ(count(db, q("SELECT COUNT(*) FROM EMPLOYEE WHERE IS_EA_OLD = 'F' AND EMP_NO IN "
                        "('E1', 'E3')")),
            2);
  // The query above shows that E1 and E3 are marked; this one, without the employee filter, shows
  // that nobody else is.
  EXPECT_EQ(count(db, q("SELECT COUNT(*) FROM EMPLOYEE WHERE IS_EA_OLD = 'F'")), 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, ItfChecks, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

}  // namespace
