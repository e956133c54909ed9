// The presealed IR8A: each value where the stationery has its box, moved by the printer's
// calibration offset, and the sheet's own rules (the years it prints, the struck boxes of a
// supplementary form, the commencement dates).

#include "reports/presealed_page.h"
#include "reports/render.h"
#include "support/files.h"
#include "support/fixtures.h"
#include "support/test_db.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ye::reports {
namespace {

QString q(const char* s) { return QString::fromLatin1(s); }

// A row as the sheet reads it, from the columns given (the others empty).
data::Row formRow(const QVariantMap& values) {
  // The column names come from the sheet's own select list: each item is cut to its last word and
  // then to what follows the last dot, so "T.NAME" gives NAME and "T.A AS B" gives B. The list is
  // split at every comma, so an expression with a comma inside it would be cut into two names.
  QStringList columns;
  for (const QString& c : ir8aPageColumns().split(u','))
    columns << c.trimmed().section(u' ', -1).section(u'.', -1);
  std::vector<QVariant> row;
  // A column not among the given values becomes an invalid QVariant. A key that matches no column
  // is dropped without notice, so a misspelt name in a test reads as an empty column.
  for (const QString& c : columns) row.push_back(values.value(c));
  return RowsSource::fromValues(columns, {row}).rows().front();
}

// Calls presealedTexts directly on rows built by hand, with no database, and goes from an ordinary
// form to a later start date and then to a supplementary form, changing one column each time.
TEST(PresealedSheet, RulesOfTheSheet) {
  Ir8aPageContext page;
  page.year = 2014;
  page.commPayment = q("M");
  page.commPeriod1 = q("201401");
  page.commPeriod2 = q("201412");
  // The order matters: the values below are set by index, so x[0] is FUND_DESC and x[1] is
  // INCOME_TAX, and the rest stay empty.
  const QStringList irdx8a{q("FUND_DESC"),
                           q("INCOME_TAX"),
                           q("GRATUITY_REMARK"),
                           q("RETRENCH_APPROVED"),
                           q("RETRENCH_APPR_DATE"),
                           q("LUMPSUM_DESC1"),
                           q("LUMPSUM_DESC2"),
                           q("ACCRUED_1"),
                           q("ACCRUED_2"),
                           q("FUND_PAID_EMPLOYER"),
                           q("INC_BORNE_ER"),
                           q("INC_BORNE_EE"),
                           q("VOL_EE")};
  std::vector<QVariant> x(static_cast<size_t>(irdx8a.size()));
  x[0] = q("PROVIDENT");
  x[1] = q("F");
  // Keyed by employee number, which has to equal EMP_NO of the form row for the fund name to be
  // found.
  page.irdx8a.emplace(q("E1"), RowsSource::fromValues(irdx8a, {x}).rows().front());
  const QVariantMap current{
      {q("EMP_NO"), q("E1")},   {q("TYPE"), q("C")},        {q("HIRED_DATE"), QDate(1965, 3, 1)},
      {q("GROSSWAGE"), 1000.0}, {q("COMMISSIONAMT"), 10.0}, {q("CPFEE"), 200.0},
      {q("ISCDAC"), q("X")},    {q("ISMOSQ"), q("X")}};
  auto texts = presealedTexts(formRow(current), page, {});
  EXPECT_EQ(texts[q("commencement")], q("01/03/1965"));  // before 1969: printed in any year
  EXPECT_EQ(texts[q("gross")], q("1,000.00"));
  // No bonus was given, and the box then says NA instead of staying blank.
  EXPECT_EQ(texts[q("bonus")], q("NA"));
  // The period 201401 is printed with a slash between year and month.
  EXPECT_EQ(texts[q("commissionFrom")], q("2014/01"));
  EXPECT_EQ(texts[q("commissionMonthly")], QString());  // paid monthly: the other is struck
  EXPECT_EQ(texts[q("commissionOther")], q("----------------"));
  EXPECT_EQ(texts[q("cpfName")], q("CENTRAL PROVIDENT FUND"));
  // A fund marked X is left unstruck, and one without a mark gets dashes. The unstruck text is a
  // single space for this box but empty for the mosque fund, and the comparison tells the two
  // apart.
  EXPECT_EQ(texts[q("cdacStrike")], q(" "));
  EXPECT_EQ(texts[q("sindaStrike")], q("---"));
  EXPECT_EQ(texts[q("mosqueFundStrike")], QString());
  EXPECT_EQ(texts[q("communityChestStrike")], q(" --------------- "));
  EXPECT_EQ(texts[q("fundName")], q("PROVIDENT"));
  EXPECT_EQ(texts[q("taxBorneStrike")], q("    --"));

  QVariantMap later = current;
  later.insert(q("HIRED_DATE"), QDate(2010, 5, 1));
  // A start in 2010 is neither before 1969 nor in the form's year 2014, and the box stays blank.
  EXPECT_EQ(presealedTexts(formRow(later), page, {})[q("commencement")], QString());

  // A supplementary form strikes every fund box and has no fund, accrual or lump sum.
  QVariantMap supplementary = current;
  supplementary.insert(q("TYPE"), q("L"));
  texts = presealedTexts(formRow(supplementary), page, {});
  EXPECT_EQ(texts[q("supplementary")], q("Supplementary"));
  // The strike texts differ in length from box to box, so only the presence of a dash is checked.
  // CDAC and the mosque fund are still marked X in this row, which shows that the form's type
  // overrides the marks.
  for (const char* box :
       {"mosqueFundStrike", "communityChestStrike", "sindaStrike", "cdacStrike", "ecfStrike"})
    EXPECT_TRUE(texts[q(box)].contains(u'-')) << box;
  // The page still holds the PROVIDENT row for E1, so NA here comes from the form's type and not
  // from a lack of data.
  for (const char* na : {"fundName", "accrued1", "accrued2", "lumpSumReason", "lumpSumBasis",
                         "transport", "retrenchDate"})
    EXPECT_EQ(texts[q(na)], q("NA")) << na;
  // Blank although the row still has a CPF amount of 200 and a commission of 10.
  EXPECT_EQ(texts[q("cpfName")], QString());
  EXPECT_EQ(texts[q("commissionFrom")], QString());
}

// Where a word starts on the page, in mm from the paper's top-left corner.
std::optional<QPointF> wordAt(const QByteArray& pdf, const QString& word) {
  QTemporaryDir dir;
  const QString path = dir.filePath(q("sheet.pdf"));
  test::put(path, pdf);
  QProcess p;
  // With -bbox pdftotext writes each word with its box in points, measured from the top-left
  // corner, and the last argument sends it to standard output. If the tool cannot run, the output
  // is empty and the function returns nothing.
  p.start(q("pdftotext"), {q("-bbox"), path, q("-")});
  p.waitForFinished(60000);
  const QString html = QString::fromUtf8(p.readAllStandardOutput());
  // The word must fill the whole element, so ZOE is found but "ZOE TAN" would not be, as each word
  // has its own box. The first match in the document wins.
  const QRegularExpression re(QStringLiteral(R"re(xMin="([\d.]+)" yMin="([\d.]+)"[^>]*>%1<)re")
                                  .arg(QRegularExpression::escape(word)));
  const auto m = re.match(html);
  if (!m.hasMatch()) return std::nullopt;
  // An inch is 72 points or 25.4 mm, so 91.4 points come to about 32.25 mm.
  constexpr double kMmPerPoint = 25.4 / 72;
  return QPointF(m.captured(1).toDouble() * kMmPerPoint, m.captured(2).toDouble() * kMmPerPoint);
}

// Gives one employee a current and a supplementary form on the engine under test. The user in the
// context has to match the USERID of the stored forms.
class PresealedRuns : public testing::TestWithParam<data::Engine> {
 protected:
  void SetUp() override {
    data::Database& db = company.db();
    test::put(db, "PAYPARA1",
              {{q("YEAR"), q("2014")},
               {q("COMPANY"), q("ACME PTE LTD")},
               {q("CO_REG"), q("199912345K")}});
    test::put(db, "IR8APARA", {{q("YEAR"), q("2014")}});
    test::putEmployee(db, q("E001"),
                      {{q("EMP_NAME"), q("ZOE TAN")}, {q("NEW_IC"), q("S7654321Z")}});
    test::put(db, "EMPSERV", {{q("EMP_NO"), q("E001")}, {q("USERID"), q("MASTER")}});
    // Two forms for the same employee, so the number of pages shows which types a selection took.
    for (const char* type : {"C", "L"})
      test::put(db, "IR8AR",
                {{q("USERID"), q("MASTER")},
                 {q("EMPCODE"), q("E001")},
                 {q("TYPE"), q(type)},
                 {q("BATCH_IND"), q("O")},
                 {q("GROSSWAGE"), 60000.0}});
    context.user = q("MASTER");
    context.builtInUser = true;
  }
  // Lays the run out and returns the PDF, with the page count through the pointer if one is given.
  // After a failure the bytes are empty and the count keeps its old value; wordAt then finds no
  // word and the caller's check fails.
  QByteArray sheet(const FormSelection& selection, QPointF offset, int* pages = nullptr) {
    PresealedOptions options;
    options.offset = offset;
    auto run = presealedRun(company.db(), context, selection, options);
    EXPECT_TRUE(run.ok()) << run.message().toStdString();
    if (!run) return {};
    auto doc = run->layout();
    EXPECT_TRUE(doc.ok()) << doc.message().toStdString();
    if (!doc) return {};
    if (pages) *pages = static_cast<int>(doc->pages.size());
    return pdfBytes(*doc).value();
  }

  test::ScratchCompany company{GetParam()};
  session::YearContext context;
};

TEST_P(PresealedRuns, ValuesStandAtTheirPlacesMovedByTheOffset) {
  FormSelection both;
  both.types = FormTypes::Both;
  int pages = 0;
  const auto plain = wordAt(sheet(both, {}, &pages), q("ZOE"));
  EXPECT_EQ(pages, 2);  // both years' forms
  ASSERT_TRUE(plain.has_value());
  // 25.9 mm into the printable area, which starts 6.35 mm in; the top within a point of the box.
  EXPECT_NEAR(plain->x(), 6.35 + 25.9, 0.3);
  // The tolerance is wider than for x because the reader's word box need not start exactly where
  // the value's box does.
  EXPECT_NEAR(plain->y(), 6.35 + 30.7, 1.0);
  const auto moved = wordAt(sheet(both, QPointF(3, -2)), q("ZOE"));
  ASSERT_TRUE(moved.has_value());
  // The two sheets differ only in the offset, so whatever the reader adds to a position cancels
  // out and the tolerance can be tight. A positive x moves right and a negative y moves up.
  EXPECT_NEAR(moved->x() - plain->x(), 3, 0.05);
  EXPECT_NEAR(moved->y() - plain->y(), -2, 0.05);

  FormSelection current;
  current.types = FormTypes::Current;
  // The count still holds 2 from the first sheet, so the 1 below can only come from this run.
  sheet(current, {}, &pages);
  EXPECT_EQ(pages, 1);
}

// Runs the tests of the fixture once per engine.
INSTANTIATE_TEST_SUITE_P(Engines, PresealedRuns, testing::ValuesIn(test::engines()),
                         test::engineName);

}  // namespace
}  // namespace ye::reports
