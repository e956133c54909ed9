// The Appendix 8B report: the appendix of an employee through a PDF reader (rows, section
// totals, the section E total, what section A leaves blank), the duplicate check and its
// listing, and the E-run into the document store.
#include "reports/appendix8b.h"
#include "reports/e_forms.h"
#include "reports/render.h"
#include "support/files.h"
#include "support/fixtures.h"
#include "support/page_geometry.h"
#include "support/test_db.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ye;
using namespace ye::reports;
using ye::test::count;
using ye::test::put;

namespace {

// Runs its tests against a scratch company on the engine given as the test parameter. GoogleTest
// builds a new fixture object for each test and parameter, so rows, log entries and context
// changes made through this object's members don't carry over in memory from one test to the next.
class Appendix8b : public testing::TestWithParam<data::Engine> {
 protected:
  // An ASSERT that fails here also keeps the test body from running, so the tests can take the
  // logged-in context for granted.
  void SetUp() override {
    Status s = test::loggedInCompany(db, context, QStringLiteral("DEMO PTE LTD"), 3);
    ASSERT_TRUE(s.ok()) << s.message().toStdString();
    // Fixed rather than taken from the clock, because the first test looks for 27/02/2015 in the
    // printed text.
    context.printDate = QDate(2015, 2, 27);
  }

  // A section row of the year; an empty slot when `shares` is 0.
  void row(const char* emp, int page, const char* type, const char* company, double shares,
           double price, double atGrant, double atExercise, double scheme, double notQualifying,
           double gross) {
    // The amounts are stored exactly as passed; nothing here derives gross from shares and prices,
    // so a caller has to pass figures that agree. The three scheme columns start at zero and at
    // most one is filled in below.
    QVariantMap v{{QStringLiteral("EMP_NO"), QString::fromLatin1(emp)},
                  {QStringLiteral("YEAR"), QStringLiteral("2014")},
                  {QStringLiteral("GRPID"), page},
                  {QStringLiteral("TYPE"), QString::fromLatin1(type)},
                  {QStringLiteral("RCB_NO"), QStringLiteral("199912345K")},
                  {QStringLiteral("COMPY_NAME"), QString::fromLatin1(company)},
                  {QStringLiteral("SHARE_TYPE"), QStringLiteral("ESOP")},
                  {QStringLiteral("DATE_SOG"), QDate(2012, 5, 1)},
                  {QStringLiteral("DATE_ESO"), QDate(2014, 5, 1)},
                  {QStringLiteral("PRICE_SO"), price},
                  {QStringLiteral("MKT_VAL_SOG"), atGrant},
                  {QStringLiteral("MKT_VAL_ESO"), atExercise},
                  {QStringLiteral("NUM_SHARE_ACQ"), shares},
                  {QStringLiteral("EESOP"), 0.0},
                  {QStringLiteral("CSOP"), 0.0},
                  {QStringLiteral("ERIS"), 0.0},
                  {QStringLiteral("GROSS_NQTE"), notQualifying},
                  {QStringLiteral("GROSS_SOG"), gross}};
    // The scheme amount goes to the column of its own section. A_ESOP matches none of the three,
    // so whatever is passed as scheme for section A is dropped and its columns stay 0.
    const QString t = QString::fromLatin1(type);
    if (t == QLatin1String("B_EESOP")) v[QStringLiteral("EESOP")] = scheme;
    if (t == QLatin1String("C_CSOP")) v[QStringLiteral("CSOP")] = scheme;
    if (t == QLatin1String("D_ERIS")) v[QStringLiteral("ERIS")] = scheme;
    put(db, "APPD8B", v);
  }

  // Counts the rows of the logged-in user alone; a row under another USERID has to be counted by a
  // separate query, as the listing test does.
  qint64 errorLog() {
    return count(db, QStringLiteral("SELECT COUNT(*) FROM ERRORLOG WHERE USERID = :U"),
                 {{QStringLiteral("U"), context.user}});
  }

  // Must stay declared before db: members are initialised in declaration order, and the reference
  // below is bound by calling company.db().
  test::ScratchCompany company{GetParam()};
  data::Database& db = company.db();
  session::YearContext context;
};

// The figures agree by hand: section A gives 1000 x (2.25 - 1) = 1,250 and 200 x (1.5 - 1) = 100,
// together 1,350. Section C gives 1000 x (2.25 - 1.5) = 750 plus 1000 x (1.5 - 1) = 500, so 1,250.
// Section E is then 1,350 + 1,250 = 2,600.
TEST_P(Appendix8b, ShowsTheRowsTheSectionTotalsAndTheSectionETotal) {
  // Section A: two rows; section C: one row and an empty slot; the remark row never prints.
  row("E001", 1, "A_ESOP", "ALPHA HOLDINGS", 1000, 1, 0, 2.25, 0, 1250, 1250);
  row("E001", 1, "A_ESOP", "ALPHA HOLDINGS", 200, 1, 0, 1.5, 0, 100, 100);
  row("E001", 1, "C_CSOP", "GAMMA CORP", 1000, 1, 1.5, 2.25, 750, 500, 1250);
  // Zero shares make this an empty slot. It carries a company name on purpose, so that the check
  // further down can tell that the name is suppressed and not merely absent from the data.
  row("E001", 1, "C_CSOP", "EMPTY SLOT CO", 0, 0, 0, 0, 0, 0, 0);
  put(db, "APPD8B",
      {{QStringLiteral("EMP_NO"), QStringLiteral("E001")},
       {QStringLiteral("YEAR"), QStringLiteral("2014")},
       {QStringLiteral("GRPID"), 1},
       {QStringLiteral("TYPE"), QStringLiteral("REM")},
       {QStringLiteral("REMARK1"), QStringLiteral("A REMARK NEVER PRINTED")}});
  // Falls in the same year and page number as the rows above, so the employee range alone has to
  // keep it out.
  row("E002", 1, "B_EESOP", "BETA LTD", 10, 1, 2, 3, 10, 10, 20);

  Appendix8bOptions options;
  options.fromEmp = options.toEmp = QStringLiteral("E001");
  auto run = appendix8bRun(db, context, options);
  ASSERT_TRUE(run.ok()) << run.message().toStdString();
  auto doc = run->layout();
  ASSERT_TRUE(doc.ok()) << doc.message().toStdString();
  ASSERT_FALSE(doc->pages.empty());

  // Section A leaves (f) and (i)-(k) blank and its total carries only (l) and (m).
  QStringList grants, totals;
  for (const Page& p : doc->pages) {
    grants << p.texts(u"MKT_VAL_SOG");
    totals << p.texts(u"sectionTotal");
  }
  // Both values come from section C: 1.5000 from the real row and 0.0000 from the empty slot,
  // whose figures print although its company does not. The two section A rows add nothing to the
  // list.
  EXPECT_EQ(grants, (QStringList{QStringLiteral("1.5000"), QStringLiteral("0.0000")}));
  // Two totals from section A, then three from section C. A total printed in a blank column of
  // section A would lengthen the list and fail the comparison.
  EXPECT_EQ(totals, (QStringList{QStringLiteral("1,350.00"), QStringLiteral("1,350.00"),
                                 QStringLiteral("750.00"), QStringLiteral("500.00"),
                                 QStringLiteral("1,250.00")}));

  auto pdf = pdfBytes(*doc);
  ASSERT_TRUE(pdf.ok()) << pdf.message().toStdString();
  // simplified() turns runs of spaces and line breaks into one space, so a label and the amounts
  // beside it can be matched as a single string.
  const QString text = test::pdfText(*pdf).simplified();
  for (const char* expected :
       {"Appendix 8B", "2015", "S0000099A", "EMPLOYEE 1", "ALPHA HOLDINGS", "GAMMA CORP",
        "SECTION A: EMPLOYEE EQUITY-BASED REMUNERATION (EEBR) SCHEME",
        "SECTION C: EQUITY REMUNERATION INCENTIVE SCHEME (ERIS) ALL CORPORATION",
        "(I) TOTAL OF GROSS ESOP/ESOW GAINS IN SECTION A 1,350.00 1,350.00",
        "(III) TOTAL OF GROSS ESOP/ESOW GAINS IN SECTION C 750.00 500.00 1,250.00", "(j)=(g-f)xh",
        "2,600.00", "DECLARATION", "App8B (1/2015)", "27/02/2015"})
    EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected << "\n"
                                                              << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("SECTION E : TOTAL GROSS AMOUNT")));
  EXPECT_FALSE(text.contains(QStringLiteral("EMPTY SLOT CO")));  // an empty slot names no company
  EXPECT_FALSE(text.contains(QStringLiteral("A REMARK NEVER PRINTED")));
  EXPECT_FALSE(text.contains(QStringLiteral("BETA LTD")));  // outside the range
  EXPECT_FALSE(text.contains(QStringLiteral("REVISED COPY")));

  // The FORM8E wording and the revised mark when asked for.
  options.form8e = options.revised = true;
  // Same rows and same range as before; only the two flags differ, so the changed wording can come
  // from nothing else.
  auto marked = appendix8bRun(db, context, options);
  ASSERT_TRUE(marked.ok());
  auto markedDoc = marked->layout();
  ASSERT_TRUE(markedDoc.ok());
  auto markedPdf = pdfBytes(*markedDoc);
  ASSERT_TRUE(markedPdf.ok());
  const QString markedText = test::pdfText(*markedPdf).simplified();
  EXPECT_TRUE(markedText.contains(QStringLiteral("Appendix 8E")));
  EXPECT_TRUE(markedText.contains(QStringLiteral("REVISED COPY")));
  EXPECT_TRUE(markedText.contains(QStringLiteral("NOT REQUIRED to be reported")));
}

// The share counts 1, 2 and 3 serve as tags for E001 page 1, E001 page 2 and E002 page 1. Just the
// first count on a sheet is collected, so two of these groups sharing a sheet would lose a tag.
// Sheets without a share count are skipped, which also keeps first() off an empty list.
TEST_P(Appendix8b, EachPageOfEachEmployeeStartsAPage) {
  row("E001", 1, "A_ESOP", "ALPHA", 1, 0, 0, 1, 0, 1, 1);
  row("E001", 2, "A_ESOP", "ALPHA", 2, 0, 0, 1, 0, 2, 2);
  row("E002", 1, "A_ESOP", "ALPHA", 3, 0, 0, 1, 0, 3, 3);
  auto run = appendix8bRun(db, context, {});
  ASSERT_TRUE(run.ok()) << run.message().toStdString();
  auto doc = run->layout();
  ASSERT_TRUE(doc.ok()) << doc.message().toStdString();
  QStringList firstShares;
  for (const Page& p : doc->pages)
    if (!p.texts(u"NUM_SHARE_ACQ").isEmpty()) firstShares << p.texts(u"NUM_SHARE_ACQ").first();
  EXPECT_EQ(firstShares,
            (QStringList{QStringLiteral("1.00"), QStringLiteral("2.00"), QStringLiteral("3.00")}));
}

// A page with its three rows in each of the four sections and the longest values the columns
// hold prints on one sheet, every text clear of the ruled lines and the hatching.
TEST_P(Appendix8b, AFullPageFitsOneSheet) {
  const char* kCompany = "WORLDWIDE MANUFACTURING HOLDINGS PTE LTD";  // 40, the column's length
  // Shares per section add up to 475,000. Times 8.642 that is 4,104,950.00; in B to D it splits
  // into 475,000 x 7.5309 = 3,577,177.50 and 475,000 x 1.1111 = 527,772.50. Four sections give the
  // 16,419,800.00 expected below.
  for (const char* type : {"A_ESOP", "B_EESOP", "C_CSOP", "D_ERIS"}) {
    const bool a = QLatin1String(type) == QLatin1String("A_ESOP");
    // Per share: (g-e) 8.642 in section A; (g-f) 7.5309 and (f-e) 1.1111 in the others.
    for (double shares : {250000.0, 125000.0, 100000.0})
      row("E001", 1, type, kCompany, shares, 1.2345, a ? 0 : 2.3456, 9.8765,
          a ? 0 : 7.5309 * shares, (a ? 8.642 : 1.1111) * shares, 8.642 * shares);
  }
  // Has to come after the rows are inserted, since the first statement widens RCB_NO in rows that
  // already exist.
  for (auto [sql, value] :
       {std::pair{"UPDATE APPD8B SET RCB_NO = :V", "T08LL1234ABCDEF"},
        std::pair{"UPDATE EMPLOYEE SET EMP_NAME = :V WHERE EMP_NO = 'E001'",
                  "MUHAMMAD ABDUL RAHMAN BIN HAJI MOHAMED A"},
        std::pair{"UPDATE PAYPARA1 SET COMPANY = :V",
                  "WORLDWIDE MANUFACTURING AND WAREHOUSING HOLDINGS PTE LTD"}}) {
    auto done =
        db.exec(QString::fromLatin1(sql), {{QStringLiteral("V"), QString::fromLatin1(value)}});
    ASSERT_TRUE(done.ok()) << done.message().toStdString();
  }

  Appendix8bOptions options;
  for (bool form8e : {false, true}) {
    SCOPED_TRACE(form8e ? "FORM8E" : "Appendix 8B");
    options.form8e = options.revised = form8e;  // the longer wording and the mark
    auto run = appendix8bRun(db, context, options);
    ASSERT_TRUE(run.ok()) << run.message().toStdString();
    auto doc = run->layout();
    ASSERT_TRUE(doc.ok()) << doc.message().toStdString();
    // Fatal on a mismatch, because front() on an empty page list would be undefined behaviour.
    ASSERT_EQ(doc->pages.size(), 1u);
    const Page& page = doc->pages.front();
    // Four sections with three filled rows each make 12 company names; fewer would mean that a row
    // was dropped to make the page fit.
    EXPECT_EQ(page.texts(u"COMPY_NAME").size(), 12);
    EXPECT_EQ(test::crossings(page), QStringList{});
    const QSizeF paper = run->report.page.size();
    // Width is checked on the item's box, height on the extent of each text line, so a text that
    // wraps to more lines than planned is caught at the foot of the paper.
    for (const PlacedItem& p : page.items) {
      EXPECT_LE(p.box.right(), paper.width()) << p.name.toStdString();
      for (const TextLine& line : p.lines)
        EXPECT_LE(test::extentOf(p, line).bottom, paper.height()) << p.name.toStdString();
    }

    auto pdf = pdfBytes(*doc);
    ASSERT_TRUE(pdf.ok()) << pdf.message().toStdString();
    const QString text = test::pdfText(*pdf);
    // Counts form feeds as page ends in the extracted text. This needs the raw text: simplified()
    // treats a form feed as white space and would remove it.
    EXPECT_EQ(text.count(u'\f'), 1) << text.toStdString();
    const QString flat = text.simplified();
    for (const char* expected :
         {"(I) TOTAL OF GROSS ESOP/ESOW GAINS IN SECTION A 4,104,950.00 4,104,950.00",
          "(II) TOTAL OF GROSS ESOP/ESOW IN SECTION B 3,577,177.50 527,772.50 4,104,950.00",
          "(III) TOTAL OF GROSS ESOP/ESOW GAINS IN SECTION C 3,577,177.50 527,772.50 "
          "4,104,950.00",
          "(IV) TOTAL OF GROSS ESOP/ESOW GAINS IN SECTION D 3,577,177.50 527,772.50 4,104,950.00",
          "16,419,800.00", "MUHAMMAD ABDUL RAHMAN BIN HAJI MOHAMED A", "App8B (1/2015)"})
      EXPECT_TRUE(flat.contains(QString::fromLatin1(expected))) << expected << "\n"
                                                                << text.toStdString();
  }
}

// One pair of rows for employee E001 and the range to check them with. The first row has price 1
// and normally 100 shares, so shares2, price2 and the two types say how the second differs from
// it.
struct DuplicateCase {
  const char* what;
  const char* type1;
  const char* type2;
  double shares2;  // the second row's shares
  double price2;
  const char* from;  // the range
  const char* to;
  bool found;
};

// Between them the cases show what makes a duplicate: same section, same price, shares above zero
// and an employee inside the range. Each negative case breaks one of these and leaves the others
// as they are.
const DuplicateCase kDuplicateCases[] = {
    {"two identical rows in section C", "C_CSOP", "C_CSOP", 100, 1, "E001", "E003", true},
    {"the same rows outside the range", "C_CSOP", "C_CSOP", 100, 1, "E002", "E003", false},
    {"two empty rows", "C_CSOP", "C_CSOP", 0, 1, "E001", "E003", false},
    {"the same figures in two sections", "B_EESOP", "C_CSOP", 100, 1, "E001", "E003", false},
    {"another price", "C_CSOP", "C_CSOP", 100, 2, "E001", "E003", false},
    {"two identical rows in section A", "A_ESOP", "A_ESOP", 100, 1, "", "", true},
};

TEST_P(Appendix8b, DuplicateCheck) {
  for (const DuplicateCase& c : kDuplicateCases) {
    SCOPED_TRACE(c.what);
    // The cases share one database, so rows of the previous case would otherwise be compared along
    // with the new pair.
    ASSERT_TRUE(db.exec(QStringLiteral("DELETE FROM APPD8B")).ok());
    // When the second row is empty the first is made empty too. The pair is then identical, and a
    // result of no duplicate can only be due to the missing shares.
    const double shares1 = c.shares2 == 0 ? 0 : 100;
    row("E001", 1, c.type1, "GAMMA CORP", shares1, 1, 1.5, 2, 50, 50, 100);
    row("E001", 1, c.type2, "GAMMA CORP", c.shares2, c.price2, 1.5, 2, 50, 50, 100);
    Appendix8bOptions options;
    options.fromEmp = QString::fromLatin1(c.from);
    options.toEmp = QString::fromLatin1(c.to);
    auto found = checkAppendix8bDuplicates(db, context, options);
    ASSERT_TRUE(found.ok()) << found.message().toStdString();
    if (c.found) {
      // Two equal rows yield one message for the pair, not one per row. The assertion is fatal
      // because first() needs a non-empty list.
      ASSERT_EQ(found->size(), 1);
      EXPECT_EQ(found->first(), appendix8b_messages::duplicate(QStringLiteral("E001"),
                                                               QString::fromLatin1(c.type1)));
      // The check also writes its finding to ERRORLOG under the current user, one row here, which
      // is what the listing later reads.
      EXPECT_EQ(errorLog(), 1);
    } else {
      EXPECT_TRUE(found->isEmpty()) << found->join(u'\n').toStdString();
      EXPECT_EQ(errorLog(), 0);
    }
    // The check adds to the log without emptying it, so the count for the next case would start
    // too high.
    ASSERT_TRUE(db.exec(QStringLiteral("DELETE FROM ERRORLOG")).ok());
  }
  // The loop compares messages built by the same function on both sides and would not notice a
  // wrong wording; this pins the literal text, including C_CSOP shown as Section C (ERIS).
  EXPECT_EQ(appendix8b_messages::duplicate(QStringLiteral("E001"), QStringLiteral("C_CSOP")),
            QStringLiteral("Employee No E001 Section C (ERIS) - Duplicate sub-record exists. "
                           "Please combine the same transaction in one record."));
}

// Follows the log through its whole cycle: a message already there, one added by the check, both
// printed by the listing, then the user's rows gone.
TEST_P(Appendix8b, ListingShowsEveryRowOfTheUserAndEmptiesTheLog) {
  // A row left by another run, a duplicate found now, and another user's row that stays.
  put(db, "ERRORLOG",
      {{QStringLiteral("USERID"), context.user},
       {QStringLiteral("MSG"), QStringLiteral("Employee No E009 left earlier")}});
  put(db, "ERRORLOG",
      {{QStringLiteral("USERID"), QStringLiteral("CLERK1")},
       {QStringLiteral("MSG"), QStringLiteral("Another user's message")}});
  row("E002", 1, "D_ERIS", "DELTA", 5, 1, 1, 2, 5, 0, 5);
  row("E002", 1, "D_ERIS", "DELTA", 5, 1, 1, 2, 5, 0, 5);
  auto found = checkAppendix8bDuplicates(db, context, {});
  ASSERT_TRUE(found.ok()) << found.message().toStdString();
  ASSERT_EQ(found->size(), 1);

  auto listing = appendix8bErrorListing(db, context);
  ASSERT_TRUE(listing.ok()) << listing.message().toStdString();
  // Checked before layout() is called, so the report must already hold the messages when it is
  // returned; the texts compared below can no longer come from the table.
  EXPECT_EQ(errorLog(), 0);
  // The one row left is CLERK1's, which shows that the deletion is limited to the current user.
  EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM ERRORLOG")), 1);
  auto doc = listing->layout();
  ASSERT_TRUE(doc.ok()) << doc.message().toStdString();
  ASSERT_EQ(doc->pages.size(), 1u);
  EXPECT_EQ(doc->pages[0].texts(u"title"), QStringList{appendix8b_messages::kListingTitle});
  EXPECT_EQ(doc->pages[0].texts(u"message"),
            (QStringList{
                QStringLiteral("Employee No E009 left earlier"),
                appendix8b_messages::duplicate(QStringLiteral("E002"), QStringLiteral("D_ERIS"))}));
}

TEST_P(Appendix8b, ERunStoresOneDocumentPerEmployeeWithRows) {
  row("E001", 1, "A_ESOP", "ALPHA", 1, 0, 0, 1, 0, 1, 1);
  row("E003", 1, "B_EESOP", "BETA", 10, 1, 2, 3, 10, 10, 20);
  // Returns the stored PDF, or an empty array when there is none or the read fails. It uses EXPECT
  // since an ASSERT contains a plain return, which does not compile in a lambda that returns a
  // value. *doc tests whether a document exists and **doc gets its bytes.
  auto readBack = [&](const char* emp) {
    auto doc = readEForm(db, context, QString::fromLatin1(emp), QStringLiteral("5"));
    EXPECT_TRUE(doc.ok());
    return doc.ok() && *doc ? **doc : QByteArray();
  };
  NullProgress quiet;
  auto first = runEAppendix8b(db, context, {}, {}, quiet);
  ASSERT_TRUE(first.ok()) << first.message().toStdString();
  // Three employees are looked at below but only E001 and E003 have rows, hence two documents.
  EXPECT_EQ(first->written, 2);
  EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM E_IRAS WHERE TYPE = '5'")), 2);
  EXPECT_TRUE(readBack("E002").isEmpty());  // no rows, no document

  QTemporaryDir dir;
  for (const char* emp : {"E001", "E003"}) {
    const QString path = dir.filePath(QString::fromLatin1(emp) + QStringLiteral(".pdf"));
    test::put(path, readBack(emp));
    QProcess check;
    // Needs qpdf on the search path; if it can't be started, waitForFinished() returns false and
    // the test stops there. Its exit code is nonzero for warnings as well as errors, so both fail
    // the check.
    check.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    ASSERT_TRUE(check.waitForFinished(60000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
  }
  EXPECT_TRUE(test::pdfText(readBack("E003")).contains(QStringLiteral("BETA")));

  // A second run replaces the documents.
  ASSERT_TRUE(db.exec(QStringLiteral("UPDATE APPD8B SET COMPY_NAME = 'RENAMED CO'")).ok());
  // The rename above touched the rows of both employees, but this run covers E003 alone. E003's
  // document must therefore show RENAMED CO while E001's still shows ALPHA.
  auto second = runEAppendix8b(db, context, QStringLiteral("E003"), QStringLiteral("E003"), quiet);
  ASSERT_TRUE(second.ok()) << second.message().toStdString();
  EXPECT_EQ(second->written, 1);
  // Still two: the second document for E003 took the place of the first instead of being added
  // beside it.
  EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM E_IRAS WHERE TYPE = '5'")), 2);
  EXPECT_TRUE(test::pdfText(readBack("E003")).contains(QStringLiteral("RENAMED CO")));
  EXPECT_TRUE(test::pdfText(readBack("E001")).contains(QStringLiteral("ALPHA")));
}

// Repeats the whole suite for each engine that engines() returns, with engineName supplying the
// suffix that tells the runs apart in the test output.
INSTANTIATE_TEST_SUITE_P(Engines, Appendix8b, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

}  // namespace
