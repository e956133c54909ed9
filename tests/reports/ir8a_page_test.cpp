// The printed IR8A form and the E-IR8A run: the rules of the page as a table of cases, the page
// read back by another PDF reader, the rows a run prints, and the documents the E-run stores.

#include "reports/ir8a_page.h"
#include "reports/e_forms.h"
#include "reports/ir8a_runs.h"
#include "reports/layout.h"
#include "reports/render.h"
#include "support/files.h"
#include "support/fixtures.h"
#include "support/page_geometry.h"
#include "support/stored_documents.h"
#include "support/test_db.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <map>

#include <gtest/gtest.h>

namespace ye::reports {
namespace {

using test::crossings;
using test::extentOf;
using test::put;

// The user whose working set the runs below read. Fixture rows default to this user, and rows
// written under OTHER must stay out of the runs.
const QString kUser = QStringLiteral("MASTER");

// The print date is fixed rather than taken from the clock because it appears on the page: the
// read-back test looks for 20/02/2015. No year is set here, while the fixtures write their
// parameter rows for YEAR 2014.
session::YearContext masterContext() {
  session::YearContext c;
  c.user = kUser;
  c.builtInUser = true;
  c.printDate = QDate(2015, 2, 20);
  return c;
}

// Writes one form row. The map is taken by value so that the key columns can be added to the copy.
// These inserts replace a USERID, EMPCODE or TYPE already in the map, so the arguments win over
// it.
void putForm(data::Database& db, const QString& emp, const QString& type, QVariantMap amounts,
             const QString& user = kUser) {
  amounts.insert(QStringLiteral("USERID"), user);
  amounts.insert(QStringLiteral("EMPCODE"), emp);
  amounts.insert(QStringLiteral("TYPE"), type);
  // BATCH_IND is the one column a caller may override: a value already in the map is kept, and O
  // is filled in otherwise.
  if (!amounts.contains(QStringLiteral("BATCH_IND")))
    amounts.insert(QStringLiteral("BATCH_IND"), QStringLiteral("O"));
  put(db, "IR8AR", amounts);
}

// E001 with a current and a supplementary form, E002 and E003 with a current form each; E004
// belongs to another user's working set only.
void fillCompany(data::Database& db, int more = 0) {
  // The name given here is what the page prints for the employer. The missing-parameters test
  // deletes this row and expects a blank employer name and a warning.
  put(db, "PAYPARA1",
      {{QStringLiteral("YEAR"), QStringLiteral("2014")},
       {QStringLiteral("COMPANY"), QStringLiteral("ACME PTE LTD")},
       {QStringLiteral("CO_REG"), QStringLiteral("199912345K")},
       {QStringLiteral("CADDR1"), QStringLiteral("1 Raffles Place")},
       {QStringLiteral("CPOSTAL_CODE"), QStringLiteral("048616")},
       {QStringLiteral("CTEL_NO"), QStringLiteral("62220000")}});
  // The signatory of the declaration, read back from the page as MARY LIM. Only the row's presence
  // matters to the warning about missing parameters.
  put(db, "IR8APARA",
      {{QStringLiteral("YEAR"), QStringLiteral("2014")},
       {QStringLiteral("AUTHORISED_PERSON"), QStringLiteral("MARY LIM")},
       {QStringLiteral("DESIGNATION"), QStringLiteral("HR MANAGER")},
       {QStringLiteral("COMM_PAYMENT"), QStringLiteral("M")}});
  put(db, "CODE",
      {{QStringLiteral("CATEGORY"), QStringLiteral("NAT")},
       {QStringLiteral("CODE"), QStringLiteral("SG")},
       {QStringLiteral("DESC"), QStringLiteral("SINGAPOREAN")}});
  // Adds the employee record and the EMPSERV row that ties the employee to a user. The user
  // defaults to the one the runs use, so only a call that names another user puts an employee
  // outside their working set.
  auto employee = [&](const QString& emp, const QString& name, const QString& ic,
                      const QString& user = kUser) {
    test::putEmployee(db, emp,
                      {{QStringLiteral("EMP_NAME"), name},
                       {QStringLiteral("NEW_IC"), ic},
                       {QStringLiteral("SEX"), QStringLiteral("M")},
                       {QStringLiteral("NATIONAL_CODE"), QStringLiteral("SG")},
                       {QStringLiteral("ADDR1"), QStringLiteral("10 Orchard Road")},
                       {QStringLiteral("POSTAL_CODE"), QStringLiteral("238826")}});
    put(db, "EMPSERV", {{QStringLiteral("EMP_NO"), emp}, {QStringLiteral("USERID"), user}});
  };
  // The names sort differently from the codes: by name ADAM LEE would come first, by code ZOE TAN
  // does.
  employee(QStringLiteral("E001"), QStringLiteral("ZOE TAN"), QStringLiteral("S7654321Z"));
  employee(QStringLiteral("E002"), QStringLiteral("ADAM LEE"), QStringLiteral("G1234567X"));
  employee(QStringLiteral("E003"), QStringLiteral("BEN ONG"), QStringLiteral("S1111111A"));
  employee(QStringLiteral("E004"), QStringLiteral("CAROL NG"), QStringLiteral("S2222222B"),
           QStringLiteral("OTHER"));
  // The amounts are chosen so that the printed figures can be told apart and added up: 1,200
  // transport and 300 other give the allowance sum of 1,500.00, and with 2,500 commission and
  // 4,000 in kind they make the TOTAL of 8,000. GROSSWAGE and BONUS are not part of that total.
  putForm(db, QStringLiteral("E001"), QStringLiteral("C"),
          {{QStringLiteral("GROSSWAGE"), 60000.0},
           {QStringLiteral("BONUS"), 5000.0},
           {QStringLiteral("TRANSAMT"), 1200.0},
           {QStringLiteral("OTHERAMT"), 300.0},
           {QStringLiteral("COMMISSIONAMT"), 2500.0},
           {QStringLiteral("VALUEINKIND"), 4000.0},
           {QStringLiteral("TOTAL"), 8000.0},
           {QStringLiteral("CPFEE"), 12000.0},
           {QStringLiteral("FUNDAMT"), 36.0},
           {QStringLiteral("ISCDAC"), QStringLiteral("X")}});
  // The only supplementary form in the company. It makes the difference between the page counts of
  // a current run, 3, and a run of both types, 4.
  putForm(db, QStringLiteral("E001"), QStringLiteral("L"),
          {{QStringLiteral("BONUS"), 1500.0},
           {QStringLiteral("TRANSAMT"), 50.0},
           {QStringLiteral("TOTAL"), 50.0}});
  putForm(db, QStringLiteral("E002"), QStringLiteral("C"),
          {{QStringLiteral("GROSSWAGE"), 30000.0}});
  putForm(db, QStringLiteral("E003"), QStringLiteral("C"),
          {{QStringLiteral("GROSSWAGE"), 42000.0}});
  // The wage of 1 keeps this row harmless to the figures. It is here to show that a form under
  // another USERID neither prints nor counts.
  putForm(db, QStringLiteral("E004"), QStringLiteral("C"), {{QStringLiteral("GROSSWAGE"), 1.0}},
          QStringLiteral("OTHER"));
  // Extra staff for runs long enough to be stopped midway. Codes are padded to five digits, so
  // text order equals number order: with 100 extra they run from X00000 to X00099 and come after
  // the E codes. Each wage differs by one dollar.
  for (int i = 0; i < more; ++i) {
    const QString emp = QStringLiteral("X%1").arg(i, 5, 10, QChar(u'0'));
    employee(emp, QStringLiteral("STAFF ") + emp, QStringLiteral("S%1").arg(i, 7, 10, QChar(u'0')));
    putForm(db, emp, QStringLiteral("C"), {{QStringLiteral("GROSSWAGE"), 1000.0 + i}});
  }
}

// Runs an outside program to its end and returns what it printed, standard output first and
// standard error after it, whatever order they were written in. The wait is limited to 60 seconds,
// longer than Qt's default of 30.
QString tool(const QString& program, const QStringList& args, int* exitCode = nullptr) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(60000);
  if (exitCode) *exitCode = p.exitCode();
  return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

// ---- The rules of the page -------------------------------------------------------------------

data::Row formRow(const QVariantMap& values) {
  // Names and values are kept in step: the value at an index of v belongs to the column at the
  // same index of columns, because the shape built at the end holds names and the row holds values
  // by position.
  QStringList columns;
  std::vector<QVariant> v;
  for (auto it = values.begin(); it != values.end(); ++it) {
    columns << it.key();
    v.push_back(it.value());
  }
  // Every column the page reads, empty unless given.
  for (QString c : ir8aPageColumns().split(u',')) {
    // Reduces an item of a select list to the name its result column has: the last word drops an
    // expression before an alias, and the last part after a dot drops a table prefix. So "E.ADDR1"
    // becomes "ADDR1" and "P.FOO AS BAR" becomes "BAR".
    c = c.trimmed().section(u' ', -1).section(u'.', -1);
    // A column the case gave keeps its value, and a name that occurs twice in the list is added
    // once.
    if (!columns.contains(c)) {
      columns << c;
      // A default QVariant is invalid and stands for a null, which differs from the explicit 0.0
      // that some cases pass.
      v.emplace_back();
    }
  }
  return data::Row(std::make_shared<data::RowShape>(columns), v);
}

// Checks the rules without a database: each case becomes a row through formRow, ir8aPageTexts
// turns it into named texts and a set of struck labels, and both are compared with the case. Items
// a case does not name are not checked.
TEST(Ir8aPage, RulesOfThePage) {
  Ir8aPageContext page;
  // With 2014 as the year, a current form shows 2015 in its year box, and a supplementary form
  // shows 2014 with a heading for the year ended 31 Dec 2013.
  page.year = 2014;
  // M makes the monthly wording the one that stays, so a form with commission has the other
  // wording struck.
  page.commPayment = QStringLiteral("M");
  struct Case {
    const char* what;
    QVariantMap row;
    Ir8aPageOptions options;
    // Pairs of item name and expected text. An empty expected text means the item must print
    // blank, which the rules keep apart from the printed NA.
    std::vector<std::pair<const char*, const char*>> texts;
    // Labels that must be struck out and labels that must not. Both lists are needed, since a
    // check of the struck ones alone would pass if the page struck out everything.
    std::vector<const char*> struck, plain;
  };
  const QString S = QStringLiteral("S1234567A");
  // Several cases work as pairs. The tax reference falls from the IC to the pass and then the
  // passport. A termination date of 31/01/2015 is blank against the form's year 2014, yet
  // 02/01/2015 prints once the last payment falls on 31/12/2014. A supplementary form with 50 for
  // transport prints NA on the transport line but 50.00 as the sum of allowances. CPF of 0 strikes
  // both fund labels, while a paid amount strikes only the fund not chosen.
  const std::vector<Case> cases = {
      {"NRIC: the IC is the reference, FIN struck",
       {{"NEW_IC", S}, {"INCOME_TAX_AC_NO", QStringLiteral("T999")}},
       {},
       {{"employeeTaxRef", "S1234567A"}},
       {"finLabel"},
       {"nricLabel"}},
      {"No IC nor tax number: the pass, NRIC struck",
       {{"NEW_IC", QString()},
        {"EMP_PASS_AC_NO", QStringLiteral("WP777")},
        {"PASSPORT_NO", QStringLiteral("P1")}},
       {},
       {{"employeeTaxRef", "WP777"}},
       {"nricLabel"},
       {"finLabel"}},
      {"Then the passport",
       {{"PASSPORT_NO", QStringLiteral("P1")}},
       {},
       {{"employeeTaxRef", "P1"}},
       {},
       {}},
      {"Allowances 0: each NA and the sum NA",
       {{"TRANSAMT", 0.0}},
       {},
       {{"transport", "NA"},
        {"entertainment", "NA"},
        {"otherAllowance", "NA"},
        {"allowances", "NA"}},
       {},
       {}},
      {"Supplementary: allowances NA, their sum printed, heading of last year",
       {{"TYPE", QStringLiteral("L")}, {"TRANSAMT", 50.0}, {"PROFIT", 10.0}, {"FUNDAMT", 2.0}},
       {},
       {{"transport", "NA"},
        {"allowances", "50.00"},
        {"esop", "NA"},
        {"donations", "NA"},
        {"supplementary", "Supplimentary"},
        {"yearBox", "2014"},
        {"title", "Return of Employee's Remuneration for the year ended 31 Dec 2013"}},
       {},
       {}},
      {"Current year: the year of assessment",
       {{"GROSSWAGE", 1234.5}},
       {},
       {{"yearBox", "2015"}, {"gross", "1,234.50"}, {"supplementary", ""}},
       {},
       {}},
      {"All lump sums 0: NA, no years, NA unit",
       {{"LEN_OF_SVS_YRS", 3.5}},
       {},
       {{"lumpSum", "NA"}, {"serviceYears", ""}, {"serviceUnit", "NA "}},
       {},
       {}},
      {"A gratuity: the years of service",
       {{"GRATUITY1", 100.0}, {"LEN_OF_SVS_YRS", 3.5}},
       {},
       {{"serviceYears", "3.5"}, {"serviceUnit", " YR(S) "}},
       {},
       {}},
      {"Service years option blanks them",
       {{"GRATUITY1", 100.0}, {"LEN_OF_SVS_YRS", 3.5}},
       {.noServiceYears = true},
       {{"serviceYears", ""}, {"serviceUnit", ""}},
       {},
       {}},
      {"Commencement in an earlier year blank, cessation in the year shown",
       {{"HIRED_DATE", QDate(2010, 1, 1)}, {"TERMINATION_DATE", QDate(2014, 6, 30)}},
       {},
       {{"commencement", ""}, {"cessation", "30/06/2014"}},
       {},
       {}},
      {"Commencement in the year shown; cessation in another year blank",
       {{"HIRED_DATE", QDate(2014, 3, 1)}, {"TERMINATION_DATE", QDate(2015, 1, 31)}},
       {},
       {{"commencement", "01/03/2014"}, {"cessation", ""}},
       {},
       {}},
      {"Cessation follows the last payment's year",
       {{"LAST_PAYMENT_DATE", QDate(2014, 12, 31)}, {"TERMINATION_DATE", QDate(2015, 1, 2)}},
       {},
       {{"cessation", "02/01/2015"}},
       {},
       {}},
      {"CPF 0 strikes CPF and the designated fund",
       {{"CPFEE", 0.0}},
       {},
       {{"cpf", "NA"}, {"cpfName", "CENTRAL PROVIDENT FUND"}},
       {"cpfFundLabel", "designatedFundLabel"},
       {}},
      {"CPF paid",
       {{"CPFEE", 100.0}},
       {},
       {{"cpf", "100.00"}},
       {"designatedFundLabel"},
       {"cpfFundLabel"}},
      {"Designated fund chosen",
       {{"CPFEE", 100.0}},
       {.designatedFund = true},
       {{"cpfName", "Designated Pension/Provident Fund"}},
       {"cpfFundLabel"},
       {"designatedFundLabel"}},
      {"Only the CDAC flag stays plain",
       {{"ISCDAC", QStringLiteral("X")}, {"FUNDAMT", 3.0}},
       {},
       {{"donations", "3.00"}},
       {"mendakiLabel", "comchestLabel", "sindaLabel", "ecfLabel", "otherDonationsLabel"},
       {"cdacLabel"}},
      {"Monthly commission strikes the other wording",
       {{"COMMISSIONAMT", 10.0}},
       {},
       {{"commission", "10.00"}},
       {"otherThanMonthlyLabel"},
       {"monthlyLabel"}},
      {"No commission strikes nothing",
       {},
       {},
       {{"commission", "NA"}},
       {},
       {"otherThanMonthlyLabel", "monthlyLabel"}},
      {"IR8A wording: instructions, statement, form code",
       {},
       {.ir8e = false},
       {{"formTitle", "FORM IR8A"},
        {"formCode", "IR8A(1/2015)"},
        {"ir8eStatement", ""},
        {"statement", "This is a computer generated document, no signature is required."}},
       {},
       {}},
      {"IR8E wording hides them",
       {},
       {.ir8e = true},
       {{"formTitle", "FORM IR8E"}, {"formCode", ""}, {"instruction1", ""}, {"statement", ""}},
       {},
       {}},
      {"Statement removed",
       {},
       {.ir8e = false, .removeStatement = true},
       {{"statement", ""}},
       {},
       {}},
      {"Employee number and amendment mark",
       {{"EMP_NO", QStringLiteral("E9")}, {"BATCH_IND", QStringLiteral("R")}},
       {.employeeNumber = true},
       {{"employeeNumber", "Employee No : E9"}, {"batchMark", "(A)"}},
       {},
       {}},
  };
  // The checks inside are of the EXPECT kind, so one run reports the failures of the whole table
  // instead of stopping at the first.
  for (const Case& c : cases) {
    // Adds the case's description to a failure message, which would otherwise show only the shared
    // line in this loop.
    SCOPED_TRACE(c.what);
    const Ir8aPageTexts t = ir8aPageTexts(formRow(c.row), page, c.options);
    for (const auto& [name, text] : c.texts)
      EXPECT_EQ(t[QString::fromLatin1(name)], QString::fromUtf8(text)) << name;
    for (const char* name : c.struck)
      EXPECT_TRUE(t.struck.contains(QString::fromLatin1(name))) << name;
    for (const char* name : c.plain)
      EXPECT_FALSE(t.struck.contains(QString::fromLatin1(name))) << name;
  }
}

// ---- Runs on both engines --------------------------------------------------------------------

class Ir8aRuns : public testing::TestWithParam<data::Engine> {
 protected:
  // The test framework builds a new fixture object for each test and engine, so each starts with a
  // company of its own and fills it itself. A change to the rows in one test does not reach the
  // next.
  test::ScratchCompany company{GetParam()};
  session::YearContext context = masterContext();
};

// Follows the whole path from rows to paper: the run is selected, laid out, written as PDF and
// read back as text, so that an amount placed on the wrong line is caught even when the page texts
// are right.
TEST_P(Ir8aRuns, ThePageReadBackHoldsTheAmountsInTheirBoxesInOrder) {
  fillCompany(company.db());
  FormSelection selection;
  // Equal bounds select a single employee. E001 has a form of each type, so the one page expected
  // below also shows that a selection takes current forms only unless told otherwise.
  selection.fromEmp = QStringLiteral("E001");
  selection.toEmp = QStringLiteral("E001");
  Ir8aPageOptions options;
  // The form code and the signature statement, the last patterns looked for, are hidden under the
  // IR8E wording.
  options.ir8e = false;
  options.postalCode = true;
  // Selecting and laying out can fail separately, so each result is asserted before it is
  // dereferenced.
  auto run = ir8aPageRun(company.db(), context, selection, options);
  ASSERT_TRUE(run.ok()) << run.message().toStdString();
  auto doc = run->layout();
  ASSERT_TRUE(doc.ok()) << doc.message().toStdString();
  ASSERT_EQ(doc->pages.size(), 1u);  // the current form only
  auto pdf = pdfBytes(*doc);
  ASSERT_TRUE(pdf.ok());
  const QString text = test::pdfText(*pdf);
  // Each amount at the end of its line, in the order of the form.
  const QStringList inOrder = {
      QStringLiteral("FORM IR8A"),
      QStringLiteral("ZOE TAN"),
      QStringLiteral("10 Orchard Road"),
      QStringLiteral("Postal Code \\(238826\\)"),
      QStringLiteral("Overtime Pay :[^\\n]*60,000\\.00\\n"),
      QStringLiteral("Bonus[^\\n]*5,000\\.00\\n"),
      QStringLiteral("Director's fees[^\\n]*NA\\n"),
      QStringLiteral("Transport\\$\\s+1,200\\.00[^\\n]*Others\\$\\s+300\\.00\\s+1,500\\.00\\n"),
      QStringLiteral("Commission[^\\n]*2,500\\.00\\n"),
      QStringLiteral("Pension \\$[^\\n]*NA\\n"),
      QStringLiteral("Benefits-in-kind[^\\n]*4,000\\.00\\n"),
      QStringLiteral("TOTAL \\( items d1 to d9\\)\\s+8,000\\.00\\n"),
      QStringLiteral("Designated Pension/Provident Fund\\s+12,000\\.00\\n"),
      QStringLiteral("CENTRAL PROVIDENT FUND"),
      QStringLiteral("Donations[^\\n]*36\\.00\\n"),
      QStringLiteral("Mosque Building Fund\\s+NA\\n"),
      QStringLiteral("ACME PTE LTD"),
      QStringLiteral("MARY LIM"),
      QStringLiteral("20/02/2015"),
      QStringLiteral("IR8A\\(1/2015\\)"),
      QStringLiteral("no signature is required"),
  };
  // Each search begins where the last match ended, so the patterns must occur in the order of the
  // form and not merely somewhere. This matters for NA, which appears on several lines. Within a
  // pattern, [^\n]* ties an amount to the line of its own label.
  qsizetype from = 0;
  for (const QString& pattern : inOrder) {
    const auto m = QRegularExpression(pattern).match(text, from);
    // This has to stop the test: without a match capturedEnd gives -1, and a negative offset would
    // make the next search count from the end of the text.
    ASSERT_TRUE(m.hasMatch()) << pattern.toStdString() << "\n" << text.toStdString();
    from = m.capturedEnd();
  }
}

// Page counts follow from fillCompany: three current forms, one supplementary form, and four with
// both. The year box of the first page shows which type leads: 2015 for a current form, 2014 for a
// supplementary one.
TEST_P(Ir8aRuns, TheTypesARunPrintsAndTheRangeCheck) {
  fillCompany(company.db());
  struct Case {
    FormTypes types;
    int pages;
    const char* firstYear;
  };
  for (const Case& c :
       {Case{FormTypes::Current, 3, "2015"}, Case{FormTypes::Supplementary, 1, "2014"},
        Case{FormTypes::Both, 4, "2015"}}) {
    FormSelection selection;
    selection.types = c.types;
    auto run = ir8aPageRun(company.db(), context, selection, {});
    ASSERT_TRUE(run.ok()) << run.message().toStdString();
    auto doc = run->layout();
    ASSERT_TRUE(doc.ok()) << doc.message().toStdString();
    // Asserted rather than expected because the next check reads the first page, which must exist.
    ASSERT_EQ(static_cast<int>(doc->pages.size()), c.pages);
    EXPECT_EQ(doc->pages[0].texts(QStringLiteral("yearBox")).value(0),
              QString::fromLatin1(c.firstYear));
    // Another user's employee never prints.
    for (const Page& p : doc->pages)
      EXPECT_NE(p.texts(QStringLiteral("name")).value(0), QStringLiteral("CAROL NG"));
  }
  // A range whose start lies after its end is refused when the run is made, before any layout, and
  // with this exact message instead of an empty run.
  FormSelection backwards;
  backwards.fromEmp = QStringLiteral("E003");
  backwards.toEmp = QStringLiteral("E001");
  auto refused = ir8aPageRun(company.db(), context, backwards, {});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.message(), form_messages::kInvalidRange);
}

// Absent parameter rows are not an error. The run succeeds, the caller gets one message for each
// missing row through the optional last argument, and the items fed by them print blank.
TEST_P(Ir8aRuns, MissingParametersAreSaidAndThePagesStillPrint) {
  fillCompany(company.db());
  ASSERT_TRUE(company->exec(QStringLiteral("DELETE FROM PAYPARA1")).ok());
  ASSERT_TRUE(company->exec(QStringLiteral("DELETE FROM IR8APARA")).ok());
  QStringList warnings;
  // The empty selection sets no range and so covers the three employees of this user. The warnings
  // are compared as a list, which fixes their order as well: company first, then the IR8A
  // parameters.
  auto run = ir8aPageRun(company.db(), context, {}, {}, &warnings);
  ASSERT_TRUE(run.ok()) << run.message().toStdString();
  EXPECT_EQ(warnings, (QStringList{QStringLiteral("Company Year not found!"),
                                   QStringLiteral("IRPARA Year not found!")}));
  auto doc = run->layout();
  ASSERT_TRUE(doc.ok()) << doc.message().toStdString();
  ASSERT_EQ(doc->pages.size(), 3u);
  EXPECT_EQ(doc->pages[0].texts(QStringLiteral("employerName")).value(0), QString());
}

// The customised page's band and bonus wording: the declaration years come from the director's
// approval of the employee, else the company's declaration of this year, and from last year's
// declaration on a supplementary form.
void prepareCustomised(data::Database& db) {
  // The assertion leaves the lambda only, so a statement that fails is reported with its message
  // while the preparation goes on.
  auto exec = [&](const QString& sql, const data::Params& params = {}) {
    auto done = db.exec(sql, params);
    ASSERT_TRUE(done.ok()) << done.message().toStdString();
  };
  // The column names start with a digit and must be quoted to be valid SQL, and quoting goes
  // through the dialect helper. The years differ so that the page shows which date was used: 2012
  // belongs on the supplementary form and 2014 on the current one.
  exec(QStringLiteral("UPDATE IR8APARA SET %1 = :LAST, %2 = :THIS")
           .arg(data::Dialect::quote("1997_BONUS_DECLARED"),
                data::Dialect::quote("1998_BONUS_DECLARED")),
       {{QStringLiteral("LAST"), QDate(2012, 12, 31)},
        {QStringLiteral("THIS"), QDate(2014, 11, 30)}});
  // The approval falls in 2015 while the company's declaration falls in 2014, so E002's page
  // saying 2015 proves that the approval takes precedence.
  put(db, "IRDX8A",
      {{QStringLiteral("EMPCODE"), QStringLiteral("E002")},
       {QStringLiteral("YEAR"), QStringLiteral("2014")},
       {QStringLiteral("REC_ID"), QStringLiteral("1")},
       {QStringLiteral("DIRECTOR_APPROVAL"), QDate(2015, 3, 1)}});
  // E002 has no bonus in fillCompany. With 100 his bonus line shows both a year and an amount,
  // whereas E003, left without a bonus, must show NA and no year.
  exec(QStringLiteral("UPDATE IR8AR SET BONUS = 100 WHERE EMPCODE = 'E002'"));
  // The employee record holds only the code SAL. The page must print this description, which is
  // looked up under category DEP.
  put(db, "CODE",
      {{QStringLiteral("CATEGORY"), QStringLiteral("DEP")},
       {QStringLiteral("CODE"), QStringLiteral("SAL")},
       {QStringLiteral("DESC"), QStringLiteral("SALES AND MARKETING")}});
  // E002 lives without a second address line, E003 with one.
  exec(QStringLiteral("UPDATE EMPLOYEE SET DEPARTMENT_CODE = 'SAL', ADDR3 = 'SINGAPORE'"));
  // Runs after the update of the whole table and touches E003 alone, giving him three address
  // lines against the two of E002. The expected band shows that an empty second line leaves no
  // gap: the third moves up.
  exec(QStringLiteral("UPDATE EMPLOYEE SET ADDR2 = :ADDR2 WHERE EMP_NO = 'E003'"),
       {{QStringLiteral("ADDR2"), QStringLiteral("#05-01 TOWER B")}});
}

// Each page's text as another reader sees it, by the employee and type it is for.
std::map<QString, QString> pagesByForm(const QString& text) {
  // The keys are the employee code plus L or C, such as E001L for his supplementary page and E001C
  // for the current one. Two pages for the same form would share a key, so the size of the map
  // also shows that the pages are distinct.
  std::map<QString, QString> out;
  for (const QString& page : text.split(u'\f')) {
    // The code is found in parentheses after the employee's name, as the customised page prints
    // it. What follows the last form feed has no such code and is skipped.
    const auto m = QRegularExpression(QStringLiteral("\\((E\\d+)\\)")).match(page);
    if (!m.hasMatch()) continue;
    out[m.captured(1) + (page.contains(QStringLiteral("Supplimentary")) ? u'L' : u'C')] = page;
  }
  return out;
}

// Lays out the four forms twice, with and without the department, and checks each page's top band
// and bonus line as they read in the finished PDF.
TEST_P(Ir8aRuns, TheCustomisedPageCarriesTheBandAndTheYearTheBonusWasDeclared) {
  fillCompany(company.db());
  prepareCustomised(company.db());
  FormSelection selection;
  selection.types = FormTypes::Both;
  for (bool department : {false, true}) {
    SCOPED_TRACE(department ? "with the department" : "without the department");
    Ir8aPageOptions options;
    options.customised = true;
    options.department = department;
    // Tying the wording to the department lets two passes cover both values of both options: IR8E
    // without a department, then IR8A with one.
    options.ir8e = !department;  // either wording
    auto run = ir8aPageRun(company.db(), context, selection, options);
    ASSERT_TRUE(run.ok()) << run.message().toStdString();
    auto doc = run->layout();
    ASSERT_TRUE(doc.ok()) << doc.message().toStdString();
    auto pdf = pdfBytes(*doc);
    ASSERT_TRUE(pdf.ok());
    const auto pages = pagesByForm(test::pdfText(*pdf));
    ASSERT_EQ(pages.size(), 4u);

    struct Expect {
      const char* form;
      const char* band;   // the name and the address lines, from the top
      const char* bonus;  // the bonus line
    };
    // The declaration years differ for each source: 2014 is the company's for E001, 2012 is last
    // year's on his supplementary form, 2015 is the director's approval for E002, and E003 has no
    // bonus and so no year. The bands of E001C and E002C end in a blank line, which proves that
    // nothing follows the last address line. The [^\n]* after the employee number leaves room for
    // the department on that line.
    const Expect expected[] = {
        {"E001C",
         R"(Company Name :\s+ACME PTE LTD\n\s*Employee Name\(No\) :\s+ZOE TAN \(E001\)[^\n]*\n)"
         R"(\s*Address :\s+10 Orchard Road\n\s+SINGAPORE \(238826\)\n\s*\n)",
         R"(b\) Bonus\s+\(non-contractual bonus declared on 2014 and/or contractual bonus\)\s+5,000\.00\n)"},
        {"E001L", R"(ZOE TAN \(E001\))",
         R"(b\) Bonus\s+\(non-contractual bonus declared on 2012 and/or contractual bonus for )"
         R"(servises rendered in\s+2013\)\s+1,500\.00\n)"},
        {"E002C",
         R"(Employee Name\(No\) :\s+ADAM LEE \(E002\)[^\n]*\n)"
         R"(\s*Address :\s+10 Orchard Road\n\s+SINGAPORE \(238826\)\n\s*\n)",
         R"(\(non-contractual bonus declared on 2015 and/or contractual bonus\)\s+100\.00\n)"},
        {"E003C",
         R"(Employee Name\(No\) :\s+BEN ONG \(E003\)[^\n]*\n)"
         R"(\s*Address :\s+10 Orchard Road\n\s+#05-01 TOWER B\n\s+SINGAPORE \(238826\)\n)",
         R"(\(non-contractual bonus declared on\s+and/or contractual bonus\)\s+NA\n)"},
    };
    for (const Expect& e : expected) {
      SCOPED_TRACE(e.form);
      const QString page = pages.at(QString::fromLatin1(e.form));
      // Band and bonus are matched separately, each from the top of the page, so a change in the
      // rows between them does not disturb this check.
      for (const char* pattern : {e.band, e.bonus})
        EXPECT_TRUE(QRegularExpression(QString::fromUtf8(pattern)).match(page).hasMatch())
            << pattern << "\n"
            << page.toStdString();
      // Compared with the option itself, so the label and description must appear when asked for
      // and be absent when not.
      EXPECT_EQ(page.contains(QStringLiteral("Department :")), department);
      EXPECT_EQ(page.contains(QStringLiteral("SALES AND MARKETING")), department);
      EXPECT_EQ(page.contains(QStringLiteral("This statement is for your retention")),
                options.ir8e);
      EXPECT_EQ(page.contains(QStringLiteral("This Form will take about 10 minutes")),
                !options.ir8e);
    }
  }
}

// First proves on a small hand-made page that the crossing check finds what it should, then
// applies it to the real pages filled with long values. Without the first part, an empty result on
// the real pages would prove little.
TEST_P(Ir8aRuns, TheRuledBoxesOfTheFormHoldEveryTextClearOfTheirLines) {
  {
    // The check sees a text that runs through an upright or a level line or over hatching,
    // and not one beside them.
    Page probe;
    // The text runs from x 40 to 60 at y 50, so it meets the upright line at x 50, the level line
    // at y 49 and the hatching from x 55 to 65. The clear text starts at x 66, just right of the
    // hatching, and at y 60, below the level line.
    PlacedItem upright, level, hatch, clear, text;
    upright.kind = level.kind = ItemKind::Line;
    upright.name = QStringLiteral("upright");
    upright.box = QRectF(50, 0, 0, 100);
    level.name = QStringLiteral("level");
    level.box = QRectF(0, 49, 100, 0);
    hatch.kind = ItemKind::Hatch;
    hatch.name = QStringLiteral("hatch");
    hatch.box = QRectF(55, 45, 10, 10);
    text.name = QStringLiteral("text");
    text.lines.push_back({QStringLiteral("x"), QPointF(40, 50), 20});
    clear.name = QStringLiteral("clear");
    clear.lines.push_back({QStringLiteral("x"), QPointF(66, 60), 20});
    // The texts come after the lines here, and the expected list names the crossed items in this
    // order. Moving the items around may change the order of the result.
    probe.items = {upright, level, hatch, clear, text};
    EXPECT_EQ(crossings(probe),
              (QStringList{QStringLiteral("text / upright"), QStringLiteral("text / level"),
                           QStringLiteral("text / hatch")}));
  }
  fillCompany(company.db());
  // Must come before the long values are set: it writes ADDR3 for the whole EMPLOYEE table and
  // would overwrite E001's long third line.
  prepareCustomised(company.db());
  // The longest the columns hold.
  auto done = company->exec(
      QStringLiteral("UPDATE EMPLOYEE SET EMP_NAME = :NAME, ADDR1 = :ADDR, ADDR2 = :ADDR, "
                     "ADDR3 = :ADDR WHERE EMP_NO = 'E001'"),
      {{QStringLiteral("NAME"), QStringLiteral("MUHAMMAD ABDUL RAHMAN BIN HAJI MOHAMED A")},
       {QStringLiteral("ADDR"), QStringLiteral("BLK 1234 WOODLANDS AVENUE 12 #12-345 WWW")}});
  ASSERT_TRUE(done.ok()) << done.message().toStdString();
  done =
      company->exec(QStringLiteral("UPDATE PAYPARA1 SET COMPANY = :NAME"),
                    {{QStringLiteral("NAME"),
                      QStringLiteral("WORLDWIDE MANUFACTURING AND WAREHOUSING HOLDINGS PTE LTD")}});
  ASSERT_TRUE(done.ok()) << done.message().toStdString();
  FormSelection selection;
  // Both types bring E001's supplementary page in as well, so the long name and address are tried
  // on both kinds of form.
  selection.types = FormTypes::Both;
  for (bool customised : {false, true}) {
    SCOPED_TRACE(customised ? "customised" : "the form");
    Ir8aPageOptions options;
    options.customised = customised;
    options.department = customised;
    options.ir8e = false;  // every text of the form shown
    options.employeeNumber = true;
    auto run = ir8aPageRun(company.db(), context, selection, options);
    ASSERT_TRUE(run.ok()) << run.message().toStdString();
    auto doc = run->layout();
    ASSERT_TRUE(doc.ok()) << doc.message().toStdString();
    ASSERT_EQ(doc->pages.size(), 4u);
    // The boxes are looked up by name first because a page drawn without them would have no lines
    // to cross, and the crossing check would pass on it.
    for (const Page& page : doc->pages) {
      for (const char* box : {"particularsBox", "incomeBox", "deductionsBox", "declarationBox"})
        EXPECT_NE(page.find(QString::fromLatin1(box)), nullptr) << box;
      // The header box belongs to the customised page only, so its absence from the plain form is
      // checked too.
      EXPECT_EQ(page.find(u"headerBox") != nullptr, customised);
      EXPECT_EQ(crossings(page), QStringList{});
      // Everything stays on the sheet.
      for (const PlacedItem& p : page.items) {
        // The right edge may reach 207.46, which is the sheet's 210 less a margin of 2.54, and the
        // 0.01 absorbs rounding. The bottom is measured from the extent of each text line rather
        // than from the item's box.
        EXPECT_LE(p.box.right(), 210.0 - 2.54 + 0.01) << p.name.toStdString();
        for (const TextLine& line : p.lines)
          EXPECT_LE(extentOf(p, line).bottom, 297.0) << p.name.toStdString();
      }
    }
  }
}

// Stops the run after `allowed` employees.
class StopAfter : public Progress {
 public:
  explicit StopAfter(int allowed) : m_allowed(allowed) {}
  void show(int, const QString&) override {}
  void message(const QString&) override {}
  // Compares first and counts down afterwards. With 2 allowed, the first two calls return true and
  // the third returns false, which tells the run to stop.
  bool step() override { return m_allowed-- > 0; }
  void close() override {}

 private:
  // Steps still allowed. It drops below zero after the first refusal, so later calls keep
  // refusing.
  int m_allowed;
};

// Runs the E-run twice over the same company: the first run must store one document for each
// employee, the second must replace their content without adding rows.
TEST_P(Ir8aRuns, TheERunStoresOneValidPdfPerEmployeeAndReplacesThem) {
  fillCompany(company.db());
  NullProgress none;
  // Employees are counted, not forms: E001 has two forms but yields one document, so four forms
  // give 3. The empty selection still brings in his supplementary form here, unlike a page run,
  // where it gives current forms only.
  auto first = runEIr8a(company.db(), context, {}, {}, none);
  ASSERT_TRUE(first.ok()) << first.message().toStdString();
  EXPECT_EQ(first->employees, 3);
  EXPECT_EQ(first->written, 3);
  EXPECT_FALSE(first->cancelled);
  auto listed = listEForms(company.db(), context);
  ASSERT_TRUE(listed.ok());
  ASSERT_EQ(listed->size(), 3u);

  // The folder is deleted when this object goes out of scope, so it must outlive the loop that has
  // qpdf read the exported files.
  QTemporaryDir dir;
  auto exported = exportEForms(company.db(), context, dir.path());
  ASSERT_TRUE(exported.ok()) << exported.message().toStdString();
  EXPECT_EQ(*exported, 3);
  for (const EFormEntry& e : *listed) {
    SCOPED_TRACE(e.empNo.toStdString());
    EXPECT_EQ(e.type, e_form::kIr8a);
    EXPECT_EQ(e.year, QStringLiteral("2014"));
    // Keeps a stored document under 61,440 bytes, which guards against a change that makes each
    // PDF much larger.
    EXPECT_LT(e.bytes, 60 * 1024);
    int code = -1;
    // The file name is the employee code followed by IR8A.pdf, for example E001IR8A.pdf. qpdf must
    // be installed where the tests run, and it exits with 0 only when it finds neither errors nor
    // warnings.
    const QString check = tool(
        QStringLiteral("qpdf"),
        {QStringLiteral("--check"), dir.filePath(e.empNo + QStringLiteral("IR8A.pdf"))}, &code);
    EXPECT_EQ(code, 0) << check.toStdString();
  }
  // E001's document holds both his forms, the current one first.
  auto e001 = readEForm(company.db(), context, QStringLiteral("E001"), e_form::kIr8a);
  // Two things can be missing: the read may fail, or it may succeed and find no document. Both are
  // ruled out here, and the double dereference below then reaches the bytes.
  ASSERT_TRUE(e001.ok() && e001->has_value());
  const QString text = test::pdfText(**e001);
  EXPECT_TRUE(text.contains(QStringLiteral("FORM IR8E"))) << text.toStdString();
  // An absent word gives index -1, so the check also fails when the supplementary form is left
  // out. The spelling is the one the form prints.
  EXPECT_LT(text.indexOf(QStringLiteral("2015")), text.indexOf(QStringLiteral("Supplimentary")));

  // A second run replaces the rows and keeps who first wrote them.
  ASSERT_TRUE(company->exec(QStringLiteral("UPDATE E_IRAS SET USERID = 'FIRST'")).ok());
  // Changes one wage so that a replaced document can be told from one left over from the first
  // run.
  ASSERT_TRUE(
      company->exec(QStringLiteral("UPDATE IR8AR SET GROSSWAGE = 77777 WHERE EMPCODE = 'E002'"))
          .ok());
  // Runs as MASTER although the stored rows now say FIRST. The checks below expect three rows
  // still, each with FIRST kept, and E002's document showing the new wage of 77,777.00.
  auto second = runEIr8a(company.db(), context, {}, {}, none);
  ASSERT_TRUE(second.ok()) << second.message().toStdString();
  EXPECT_EQ(test::count(company.db(), QStringLiteral("SELECT COUNT(*) FROM E_IRAS")), 3);
  EXPECT_EQ(test::count(company.db(),
                        QStringLiteral("SELECT COUNT(*) FROM E_IRAS WHERE USERID = 'FIRST'")),
            3);
  auto e002 = readEForm(company.db(), context, QStringLiteral("E002"), e_form::kIr8a);
  ASSERT_TRUE(e002.ok() && e002->has_value());
  EXPECT_TRUE(test::pdfText(**e002).contains(QStringLiteral("77,777.00")));
}

// Read a few employees at a time, each employee's document is the one the run reads at once
// makes: E001's current and supplementary forms stay together whichever slice he falls in.
TEST_P(Ir8aRuns, TheERunInSlicesStoresTheSameDocuments) {
  fillCompany(company.db());
  NullProgress none;
  // Gives the stored documents as text by employee, so that the runs are compared by what the
  // pages say and not by their PDF bytes.
  auto stored = [&] { return test::takeStoredTexts(company.db(), context, e_form::kIr8a); };
  auto whole = runEIr8a(company.db(), context, {}, {}, none);
  ASSERT_TRUE(whole.ok()) << whole.message().toStdString();
  const std::map<QString, QString> expected = stored();
  ASSERT_EQ(expected.size(), 3u);
  // Makes sure the reference itself holds E001's second form. Otherwise a sliced run that lost it
  // could match a reference that had lost it too.
  EXPECT_TRUE(expected.at(QStringLiteral("E001")).contains(QStringLiteral("Supplimentary")));
  // A slice of 1 puts each employee in a slice of his own, and a slice of 2 leaves the third
  // employee in a last slice that is not full.
  for (const qsizetype size : {1, 2}) {
    auto sliced = runEIr8a(company.db(), context, {}, {}, none, size);
    ASSERT_TRUE(sliced.ok()) << sliced.message().toStdString();
    EXPECT_EQ(sliced->employees, whole->employees) << size;
    EXPECT_EQ(sliced->written, whole->written) << size;
    // Comparing the maps checks the set of employees and each text at once, so a missing, extra or
    // shortened document fails.
    EXPECT_EQ(stored(), expected) << "slices of " << size;
  }
}

// Stopping a run must keep the documents made so far and leave the stored ones beyond that point
// untouched.
TEST_P(Ir8aRuns, ACancelledERunKeepsTheDocumentsItDidNotReach) {
  fillCompany(company.db(), 100);
  NullProgress none;
  // An earlier document for an employee late in the order.
  EFormWriter writer(company.db(), context, e_form::kIr8a);
  // Written before the run and for the last code, so that 70 steps cannot reach it. The content is
  // plain bytes, which no PDF from a run could equal.
  ASSERT_TRUE(writer.write({{QStringLiteral("X00099"), QByteArray("old")}}).ok());
  StopAfter stop(70);
  auto run = runEIr8a(company.db(), context, {}, {}, stop);
  ASSERT_TRUE(run.ok()) << run.message().toStdString();
  EXPECT_TRUE(run->cancelled);
  // Counts the employees selected, 3 plus 100 extra, and not those reached before the stop.
  // Written counts the 70 documents made.
  EXPECT_EQ(run->employees, 103);
  EXPECT_EQ(run->written, 70);
  // The 70 new documents plus the earlier one. A run that cleared the table before writing would
  // leave 70.
  EXPECT_EQ(test::count(company.db(), QStringLiteral("SELECT COUNT(*) FROM E_IRAS")), 71);
  auto old = readEForm(company.db(), context, QStringLiteral("X00099"), e_form::kIr8a);
  ASSERT_TRUE(old.ok() && old->has_value());
  EXPECT_EQ(**old, QByteArray("old"));
}

// Repeats each test of the Ir8aRuns suite once for each engine and puts the engine in the test's
// name. The rules test needs no database, is not part of this suite and runs once.
INSTANTIATE_TEST_SUITE_P(Engines, Ir8aRuns, testing::ValuesIn(test::engines()), test::engineName);

}  // namespace
}  // namespace ye::reports
