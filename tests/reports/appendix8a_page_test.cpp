// The printed Appendix 8A and its E-run: the rules of the page as a table of cases, the pages a
// run prints and the documents the E-run stores, and the demo's employee with two places of
// residence through the command line, read back with other PDF readers.

#include "reports/appendix8a_page.h"
#include "reports/e_forms.h"
#include "reports/render.h"
#include "support/cli_runner.h"
#include "support/files.h"
#include "support/fixtures.h"
#include "support/stored_documents.h"
#include "support/test_db.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace ye::reports {
namespace {

using test::put;

const QString kUser = QStringLiteral("MASTER");

// The year is left at the context's default, and the tests count on that being 2014: putPlace
// writes 2014 and the expected titles name it.
session::YearContext masterContext() {
  session::YearContext c;
  c.user = kUser;
  c.builtInUser = true;
  c.printDate = QDate(2015, 2, 20);
  return c;
}

QString q(const char* s) { return QString::fromUtf8(s); }

// An employee of the user with his computed benefits in kind.
void putEmployee(data::Database& db, const QString& emp, double valueInKind) {
  // An employee needs a row in each of three tables: the master, the user's working set and his
  // computed figures. A valueInKind of 0 stands for an employee without benefits in kind.
  test::putEmployee(db, emp,
                    {{q("EMP_NAME"), q("STAFF ") + emp}, {q("NEW_IC"), q("S1234567") + emp}});
  put(db, "EMPSERV", {{q("EMP_NO"), emp}, {q("USERID"), kUser}});
  put(db, "IR8AR",
      {{q("USERID"), kUser},
       {q("EMPCODE"), emp},
       {q("TYPE"), q("C")},
       {q("BATCH_IND"), q("O")},
       {q("VALUEINKIND"), valueInKind}});
}

void putPlace(data::Database& db, const QString& emp, const QString& recId, QVariantMap values) {
  // The map is a copy, so the key columns can be added without changing the caller's. They
  // overwrite any values given for the same columns.
  values.insert(q("EMPCODE"), emp);
  values.insert(q("YEAR"), q("2014"));
  values.insert(q("REC_ID"), recId);
  // The first place, O, counts as 1 and any other as 2, so E3's places O and P are numbered 1 and
  // 2.
  values.insert(q("REC_COUNT_ID"), recId == QLatin1String("O") ? 1 : 2);
  put(db, "IRDX8A", values);
}

// Builds a row in memory, without a database. Names and values are matched by position, so a new
// column needs its value at the same place in the second list.
data::Row employeeRow(const QString& ic, const QString& taxRef, const QString& pass) {
  return data::Row(std::make_shared<data::RowShape>(
                       QStringList{q("EMP_NO"), q("EMP_NAME"), q("NEW_IC"), q("INCOME_TAX_AC_NO"),
                                   q("EMP_PASS_AC_NO"), q("VALUEINKIND")}),
                   {q("E1"), q("ZOE TAN"), ic, taxRef, pass, 1.0});
}

QString tool(const QString& program, const QStringList& args, int* exitCode = nullptr) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(60000);
  if (exitCode) *exitCode = p.exitCode();
  // Both channels are returned, so that a tool's complaint shows up in the message of a failed
  // check.
  return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

class Appendix8aRuns : public testing::TestWithParam<data::Engine> {
 protected:
  test::ScratchCompany company{GetParam()};
  session::YearContext context = masterContext();
};

TEST_P(Appendix8aRuns, RulesOfThePage) {
  // One place of residence with the options and year to print it under. Only the texts listed are
  // compared, so a case can leave out fields that do not concern it.
  struct Case {
    const char* what;
    QVariantMap place;
    Appendix8aPageOptions options;
    int year;
    std::vector<std::pair<const char*, const char*>> texts;
  };
  // The annual value is the yearly amount by days and sharers: 36,500 * 100 / 365 / 2 = 5,000. In
  // 2016 the divisor is 366, so 36,600 * 100 / 366 = 10,000. With no sharers it is 0.00, not a
  // division by zero. For the partly furnished place, 36,500 for the full year plus 14,600 of
  // furniture make 51,100; the rent of 999 is shown but not added. Rent paid by the employee adds
  // up without signs: 300 + 200 = 500.
  const Case cases[] = {
      {"Benefits but no employee sharing: no annual value",
       {{q("NO_OF_EMP_SHARE"), 0}, {q("AV/RENT_EMPLOYER"), 36500.0}, {q("NO_OF_DAY"), 100}},
       {},
       2014,
       {{"annualValue", "0.00"}, {"sharers", "0.00"}, {"days", "100"}}},
      {"Shared by two for 100 days",
       {{q("NO_OF_EMP_SHARE"), 2}, {q("AV/RENT_EMPLOYER"), 36500.0}, {q("NO_OF_DAY"), 100}},
       {.noRoundDown = true},
       2014,
       {{"annualValue", "5,000.00"}, {"sharers", "2.00"}}},
      {"A leap year divides by 366",
       {{q("NO_OF_EMP_SHARE"), 1}, {q("AV/RENT_EMPLOYER"), 36600.0}, {q("NO_OF_DAY"), 100}},
       {.noRoundDown = true},
       2016,
       {{"annualValue", "10,000.00"},
        {"title",
         "Value of Benefits-in-Kind for the Year Ended "
         "31 Dec 2016"}}},
      {"Rounded down to the dollar",
       {{q("FURNITURE_RENT"), 1234.56}, {q("RESIDENCE_VALUE"), 1234.56}},
       {},
       2014,
       {{"employerRent", "1,234.00"},
        {"residence", "1,234.00"},
        {"totalResidence", "1,234.00"},
        {"total", "1,234.00"}}},
      {"Not rounded down",
       {{q("FURNITURE_RENT"), 1234.56}, {q("RESIDENCE_VALUE"), 1234.56}},
       {.noRoundDown = true},
       2014,
       {{"employerRent", "1,234.56"}, {"residence", "1,234.56"}, {"total", "1,234.56"}}},
      {"Furniture of a partly furnished place with its annual value",
       {{q("NO_OF_EMP_SHARE"), 1},
        {q("AV/RENT_EMPLOYER"), 36500.0},
        {q("NO_OF_DAY"), 365},
        {q("FURNITURE_INDICATOR"), q("P")},
        {q("FURNITURE_VALUE"), 14600.0},
        {q("FURNITURE_RENT"), 999.0}},
       {},
       2014,
       {{"partlyFurnished", "14,600.00"},
        {"fullyFurnished", ""},
        {"residence", "51,100.00"},
        {"employerRent", "999.00"}}},
      {"Fully furnished",
       {{q("FURNITURE_INDICATOR"), q("F")}, {q("FURNITURE_VALUE"), 500.0}},
       {},
       2014,
       {{"partlyFurnished", ""}, {"fullyFurnished", "500.00"}}},
      {"Postal code with the option",
       {{q("ADDR3"), q("SINGAPORE")}, {q("POSTAL"), q("123456")}},
       {.postalCode = true},
       2014,
       {{"address3", "SINGAPORE  POSTAL CODE : 123456"}}},
      {"Postal code without the option, no postal code",
       {{q("ADDR3"), q("SINGAPORE")}, {q("POSTAL"), q("123456")}},
       {},
       2014,
       {{"address3", "SINGAPORE 123456"}}},
      {"Hotel, utilities, a benefit in two parts and the total",
       {{q("HOTEL_ACCOMMODATION"), 4200.5},
        {q("HOTEL_AMT"), 600.7},
        {q("DRIVER"), 100.9},
        {q("TEL"), 50.5},
        {q("SERVANT"), 20.0},
        {q("UPKEEP"), 5.0},
        {q("CAR_BENEFIT"), 1000.6},
        {q("CAR_BENEFIT1"), 500.5},
        {q("COST_OF_HOME"), 300.0},
        {q("HOME_PASSAGE_CHILD"), 2.0},
        {q("QHQ_STATUS"), q("Y")},
        {q("BENEFIT_REMARK"), q("CAR")}},
       {},
       2014,
       {{"hotelCost", "4,200.00"},
        {"hotelPaid", "600.00"},
        {"hotel", "3,600.00"},
        {"gadgets", "50.00"},
        {"driver", "100.00"},
        {"servant", "25.00"},
        {"utilities", "175.00"},
        {"car", "1,501.00"},
        {"homeLeave", "300.00"},
        {"passagesChildren", "2.00"},
        {"ohqYesBox", "[X]"},
        {"ohqNoBox", "[ ]"},
        {"benefitRemark", "CAR"},
        {"total", "5,576.00"}}},
      {"Rent paid by the employee counts by its size",
       {{q("AV/RENT_EMPLOYEE"), -300.0}, {q("AVRENT_EMPLOYEE1"), 200.0}, {q("QHQ_STATUS"), q("N")}},
       {},
       2014,
       {{"employeeRent", "500.00"}, {"ohqYesBox", "[ ]"}, {"ohqNoBox", "[X]"}}},
  };
  int n = 0;
  // Each case becomes the place of an employee of its own, C0, C1 and so on. All are written
  // before the single load, and the second loop finds them again by the same numbering.
  for (const Case& c : cases)
    putPlace(company.db(), QStringLiteral("C%1").arg(n++), q("O"), c.place);
  auto loaded = loadAppendix8aPageContext(company.db(), context);
  ASSERT_TRUE(loaded.ok()) << loaded.message().toStdString();
  const data::Row employee = employeeRow(q("S7654321Z"), q("X1"), q("P1"));
  n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A copy, because the case sets its own year and the loaded context is used again after the
    // loop with its year unchanged.
    Appendix8aPageContext page = *loaded;
    page.year = c.year;
    const data::Row& place = page.places.at(QStringLiteral("C%1").arg(n++)).front();
    // In the hotel case the cents go before the subtraction: 4,200 - 600 = 3,600, where 4,200.50 -
    // 600.70 would give 3,599. The two car amounts are added first: 1,501.10 becomes 1,501.
    // Utilities are 50 + 100 + 25 = 175. The total is 3,600 + 175 + 1,501 + 300 = 5,576; the 2.00
    // for the children's passages is not in it.
    const auto t = appendix8aPageTexts(employee, place, page, c.options);
    for (const auto& [name, text] : c.texts)
      EXPECT_EQ(t.value(QString::fromLatin1(name)), QString::fromUtf8(text)) << name;
    // The form code names the year after the income year, so 2014 prints as IR8A(A/1/2015).
    EXPECT_EQ(t.value(q("formCode")), QString::number(c.year + 1).prepend(q("IR8A(A/1/")) + q(")"));
  }

  // The tax reference: the NRIC, else the tax number, else the pass, else the tax number.
  const data::Row& place = loaded->places.begin()->second.front();
  // The second row has a number beginning with G, which is not taken as an NRIC, so the tax number
  // X1 follows. In the third the tax number is a single space, which counts as empty, and the pass
  // number is used.
  const std::pair<data::Row, const char*> refs[] = {
      {employeeRow(q("S7654321Z"), q("X1"), q("P1")), "S7654321Z"},
      {employeeRow(q("G1234567X"), q("X1"), q("P1")), "X1"},
      {employeeRow(q("G1234567X"), q(" "), q("P1")), "P1"},
  };
  for (const auto& [row, expected] : refs)
    EXPECT_EQ(appendix8aPageTexts(row, place, *loaded, {}).value(q("taxRef")), q(expected));
  // The generated documents carry their own wording of the title.
  EXPECT_EQ(
      appendix8aPageTexts(refs[0].first, place, *loaded, {.electronic = true}).value(q("title")),
      q("Value of benefits-in-Kind for the Year Ended 31 Dec 2014"));
  // Both parameter rows are missing here: said, and the page goes on.
  EXPECT_EQ(loaded->warnings, QStringList({appendix8a_messages::kNoCompanyYear,
                                           appendix8a_messages::kNoParameterYear}));
}

// E1: benefits and one place; E2: no benefits in kind but a residence value; E3: benefits and
// two places; E4: benefits without an Appendix 8A row; E5: an Appendix 8A row and nothing to
// print.
void fillCompany(data::Database& db) {
  // The tests below rely on these five: four printed pages, from E1, E2 and twice E3, but only two
  // stored documents, for E1 and E3.
  putEmployee(db, q("E1"), 5000);
  putPlace(db, q("E1"), q("O"), {{q("ADDR1"), q("1 FIRST ROAD")}, {q("RESIDENCE_VALUE"), 5000.0}});
  putEmployee(db, q("E2"), 0);
  putPlace(db, q("E2"), q("O"), {{q("ADDR1"), q("2 SECOND ROAD")}, {q("RESIDENCE_VALUE"), 700.0}});
  putEmployee(db, q("E3"), 3000);
  putPlace(db, q("E3"), q("O"), {{q("ADDR1"), q("3 THIRD ROAD")}, {q("RESIDENCE_VALUE"), 1000.0}});
  putPlace(db, q("E3"), q("P"), {{q("ADDR1"), q("4 FOURTH ROAD")}, {q("RESIDENCE_VALUE"), 2000.0}});
  putEmployee(db, q("E4"), 100);
  putEmployee(db, q("E5"), 0);
  putPlace(db, q("E5"), q("O"), {{q("ADDR1"), q("5 FIFTH ROAD")}});
}

TEST_P(Appendix8aRuns, APageForEachPlaceOfAnEmployeeWithBenefitsOrAResidenceValue) {
  fillCompany(company.db());
  auto run = appendix8aPageRun(company.db(), context, {}, {});
  ASSERT_TRUE(run.ok()) << run.message().toStdString();
  // The rows of the run are places and not employees, so a page for each row gives E3 two pages.
  EXPECT_TRUE(run->pagePerRow);
  auto doc = run->layout();
  ASSERT_TRUE(doc.ok()) << doc.message().toStdString();
  ASSERT_EQ(doc->pages.size(), 4u);
  auto pdf = pdfBytes(*doc);
  ASSERT_TRUE(pdf.ok());
  const QString text = test::pdfText(*pdf);
  QStringList order;
  for (const char* a : {"1 FIRST ROAD", "2 SECOND ROAD", "3 THIRD ROAD", "4 FOURTH ROAD"})
    order << q(a);
  // Starting at -1 lets one comparison check two things: an address that is missing gives -1 and
  // fails, and one that is found must come after the address before it.
  qsizetype at = -1;
  for (const QString& a : order) {
    const qsizetype next = text.indexOf(a);
    EXPECT_GT(next, at) << a.toStdString();
    at = next;
  }
  EXPECT_FALSE(text.contains(q("5 FIFTH ROAD")));

  // The range, and a reversed one.
  FormSelection one;
  one.fromEmp = one.toEmp = q("E3");
  auto narrow = appendix8aPageRun(company.db(), context, one, {});
  ASSERT_TRUE(narrow.ok());
  // One employee but two rows, since the rows count his places.
  EXPECT_EQ(*narrow->rows->size(), 2);
  FormSelection reversed;
  reversed.fromEmp = q("E3");
  reversed.toEmp = q("E1");
  auto refused = appendix8aPageRun(company.db(), context, reversed, {});
  ASSERT_FALSE(refused.ok());
  // Reversed limits are an error with a message of its own; they are neither swapped nor read as
  // an empty range.
  EXPECT_EQ(refused.message(), form_messages::kInvalidRange);
}

TEST_P(Appendix8aRuns, TheERunStoresOneValidPdfPerEmployeeWithBenefitsAndReplacesThem) {
  fillCompany(company.db());
  NullProgress none;
  auto first = runEAppendix8a(company.db(), context, {}, {}, none);
  ASSERT_TRUE(first.ok()) << first.message().toStdString();
  // E2 prints but has no benefits in kind: no document.
  EXPECT_EQ(first->employees, 2);
  EXPECT_EQ(first->written, 2);
  auto listed = listEForms(company.db(), context);
  ASSERT_TRUE(listed.ok());
  ASSERT_EQ(listed->size(), 2u);
  QTemporaryDir dir;
  // The documents are written out as files so that qpdf can check them; the names are worked out
  // again below with eFormFileName.
  ASSERT_TRUE(exportEForms(company.db(), context, dir.path()).ok());
  QStringList employees;
  for (const EFormEntry& e : *listed) {
    employees << e.empNo;
    EXPECT_EQ(e.type, q("3"));
    EXPECT_EQ(e.year, q("2014"));
    // Starts at a value other than 0, so that the check cannot pass on a code that was not set.
    int code = -1;
    const QString check =
        tool(q("qpdf"), {q("--check"), dir.filePath(eFormFileName(e.empNo, e.type))}, &code);
    EXPECT_EQ(code, 0) << check.toStdString();
  }
  // Also fixes the order of the list, by employee number.
  EXPECT_EQ(employees, QStringList({q("E1"), q("E3")}));
  // E3's document holds both his places.
  auto e3 = readEForm(company.db(), context, q("E3"), e_form::kAppendix8a);
  ASSERT_TRUE(e3.ok() && e3->has_value());
  const QString text = test::pdfText(**e3);
  // Together with the next check this proves that both addresses are there: the first is at 0 or
  // later, and the second comes after it.
  EXPECT_LT(text.indexOf(q("3 THIRD ROAD")), text.indexOf(q("4 FOURTH ROAD")));
  EXPECT_GE(text.indexOf(q("3 THIRD ROAD")), 0);
  EXPECT_TRUE(text.contains(q("Value of benefits-in-Kind for the Year Ended 31 Dec 2014")));

  // A second run replaces the documents.
  ASSERT_TRUE(company->exec(q("UPDATE IRDX8A SET ADDR1 = 'MOVED' WHERE EMPCODE = 'E1'")).ok());
  auto second = runEAppendix8a(company.db(), context, {}, {}, none);
  ASSERT_TRUE(second.ok()) << second.message().toStdString();
  // Two rows after two runs; if the second run added documents instead of replacing them, there
  // would be four.
  EXPECT_EQ(test::count(company.db(), q("SELECT COUNT(*) FROM E_IRAS")), 2);
  auto e1 = readEForm(company.db(), context, q("E1"), e_form::kAppendix8a);
  ASSERT_TRUE(e1.ok() && e1->has_value());
  EXPECT_TRUE(test::pdfText(**e1).contains(q("MOVED")));
}

// Read one or two employees at a time, the run stores the same documents: each employee's
// places reach his document whichever slice he falls in, and only those with benefits in kind
// and a place count.
TEST_P(Appendix8aRuns, TheERunInSlicesStoresTheSameDocuments) {
  fillCompany(company.db());
  NullProgress none;
  // Returns the text of each stored document under its employee's number. Texts are compared
  // instead of the PDF bytes, as the content is what has to agree.
  auto stored = [&] { return test::takeStoredTexts(company.db(), context, e_form::kAppendix8a); };
  auto whole = runEAppendix8a(company.db(), context, {}, {}, none);
  ASSERT_TRUE(whole.ok()) << whole.message().toStdString();
  const std::map<QString, QString> expected = stored();
  ASSERT_EQ(expected.size(), 2u);
  EXPECT_TRUE(expected.at(q("E3")).contains(q("4 FOURTH ROAD")));
  // With slices of one, each employee is read alone; with slices of two, employees share a slice,
  // and the places must still reach the right one.
  for (const qsizetype size : {1, 2}) {
    auto sliced = runEAppendix8a(company.db(), context, {}, {}, none, size);
    ASSERT_TRUE(sliced.ok()) << sliced.message().toStdString();
    EXPECT_EQ(sliced->employees, 2) << size;
    EXPECT_EQ(sliced->written, 2) << size;
    // The whole map is compared, so a missing document, an extra one or a place in the wrong
    // employee's document all fail.
    EXPECT_EQ(stored(), expected) << "slices of " << size;
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, Appendix8aRuns, testing::ValuesIn(test::engines()),
                         test::engineName);

// ---- The demo company through the command line ------------------------------------------------

class Appendix8aCli : public testing::TestWithParam<data::Engine> {
 protected:
  test::ScratchSite site{GetParam()};
  QTemporaryDir files;

  // Creates the demo company anew for each test under the site's own base folder; the later
  // commands open it there.
  void SetUp() override {
    auto r = test::runCli({q("demo"), q("--base"), site.base()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  }
  test::CliRun run(QStringList args) {
    // Begins as a copy of the system environment, so the program still finds what it needs there;
    // only the password is added, which the command line does not carry.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(q("YEAREND_PASSWORD"), q("demo2014"));
    // The options common to all commands are appended after the caller's, so a test passes just
    // the command and its own options.
    return test::runCli(args + QStringList{q("--base"), site.base(), q("--company"), q("DEMO"),
                                           q("--user"), q("MASTER")},
                        env);
  }
};

TEST_P(Appendix8aCli, TheExpatriatesTwoPlacesOfResidenceAndTheirTotals) {
  const QString pdf = files.filePath(q("a8a.pdf"));
  auto printed = run({q("print"), q("appendix8a"), q("--pdf"), pdf});
  ASSERT_EQ(printed.exitCode, 0) << printed.err.toStdString();
  const QString text = test::pdfText(test::contentOf(pdf));
  // The first place: half a year fully furnished; the second: half a year partly furnished,
  // less the rent he paid. Each page carries its place's total.
  const qsizetype first = text.indexOf(q("21 ORCHARD BOULEVARD"));
  const qsizetype second = text.indexOf(q("8 NASSIM ROAD"));
  ASSERT_GE(first, 0) << text.toStdString();
  ASSERT_GT(second, first);
  // Cuts the text at the two addresses, so that an amount is looked for beside its own place.
  // Whatever page 2 prints before its address falls into the first part.
  const QString page1 = text.mid(first, second - first);
  const QString page2 = text.mid(second);
  // The figures hang together: 20,827 + 10,413 = 31,240, and 31,241 + 1,500 + 3,000 + 12,000 =
  // 47,741.
  for (const char* amount : {"20,827.00", "10,413.00", "31,240.00", "31,241.00", "1,500.00",
                             "3,000.00", "12,000.00", "47,741.00"})
    EXPECT_TRUE(page1.contains(q(amount))) << amount;
  // Here 27,221 + 10,888 = 38,109. Taking off the 2,400 gives 35,709 from the printed figures,
  // while the page shows 35,710, so do not expect printed amounts to add up to the dollar.
  for (const char* amount :
       {"27,221.00", "10,888.00", "38,109.00", "2,400.00", "35,710.00", "37,210.00"})
    EXPECT_TRUE(page2.contains(q(amount))) << amount;
  EXPECT_TRUE(page2.contains(q("SINGAPORE 258354")));
  // A reversed range is refused before anything is written.
  for (const char* command : {"print", "e-forms"}) {
    QStringList args{q(command), q("appendix8a"), q("--from"), q("Z"), q("--to"), q("A")};
    // The print command is also given a file to write to; e-forms stores its documents in the
    // company and takes no such option.
    if (QLatin1String(command) == QLatin1String("print")) args << q("--pdf") << pdf;
    auto refused = run(args);
    EXPECT_EQ(refused.exitCode, 1) << command;
    EXPECT_TRUE(refused.err.contains(form_messages::kInvalidRange)) << refused.err.toStdString();
  }

  // The documents, twice: the second run replaces the first.
  for (int i = 0; i < 2; ++i) {
    auto stored = run({q("e-forms"), q("appendix8a")});
    ASSERT_EQ(stored.exitCode, 0) << stored.err.toStdString();
    EXPECT_TRUE(stored.out.contains(appendix8a_messages::kDone)) << stored.out.toStdString();
  }
  auto listed = run({q("e-forms"), q("list")});
  ASSERT_EQ(listed.exitCode, 0);
  // The listing has the year and then the document type separated by commas, so this text counts
  // the Appendix 8A documents of 2014, type 3.
  EXPECT_GE(listed.out.count(q(",2014,3,")), 1) << listed.out.toStdString();
  // Runs once more to compare its summary with the listing. Both numbers in the summary are filled
  // from the one count, since arg() replaces every %1, so each employee counted must have had his
  // document written, however many the demo holds.
  auto stored = run({q("e-forms"), q("appendix8a")});
  EXPECT_TRUE(stored.out.contains(
      QStringLiteral("%1 of %1 Appendix 8A documents").arg(listed.out.count(q(",2014,3,")))))
      << stored.out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, Appendix8aCli, testing::ValuesIn(test::engines()),
                         test::engineName);

}  // namespace
}  // namespace ye::reports
