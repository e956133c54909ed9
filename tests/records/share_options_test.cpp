// Share options: the gains of each section in exact decimals, pages of 13 rows, saving with the
// plan type check, deleting a page, the recalculation and the save checks over stored rows.

#include "records/share_options.h"
#include "support/fixtures.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

using namespace ye;
using namespace ye::records;
using ye::test::count;
using ye::test::put;

namespace {

// ---- The gain computation ----------------------------------------------------------------

struct GainCase {
  // For the reader of the table only: the test name is made from the index.
  const char* what;
  bool screen;  // the screen rounds prices to five decimals first; the import does not
  const char* section;
  // Kept as text so that the test can parse the same digits at the screen's precision or at the
  // import's, with no binary floating point in between.
  const char *price, *atGrant, *atExercise, *shares;
  const char *scheme, *notQualifying, *gross;
};

// The scheme gain is (at exercise - at grant) x shares and the non-qualifying one (at grant -
// price) x shares, except in A_ESOP, where all of (at exercise - price) x shares is
// non-qualifying. Products are cut to cents: (1.2345 - 1.50) x 333 = -88.4115 gives -88.41, where
// rounding down would give -88.42.
const GainCase kGainCases[] = {
    {"the worked example", true, "B_EESOP", "1.00", "1.50", "2.25", "1000", "750.00", "500.00",
     "1250.00"},
    {"333.333 is cut to 333.33", true, "A_ESOP", "0", "0", "3.33333", "100", "0.00", "333.33",
     "333.33"},
    {"333.3375 is cut, not rounded up", true, "A_ESOP", "0", "0", "1.33335", "250", "0.00",
     "333.33", "333.33"},
    {"a loss is cut toward zero", true, "C_CSOP", "2.00", "1.50", "1.2345", "333", "-88.41",
     "-166.50", "-254.91"},
    {"the screen rounds a price to five decimals", true, "D_ERIS", "1.000004999", "1.000004999",
     "2", "1000000", "1000000.00", "0.00", "1000000.00"},
    {"the import keeps every decimal of a price", false, "D_ERIS", "1.000004999", "1.000004999",
     "2", "1000000", "999995.00", "0.00", "999995.00"},
    {"the import's A_ESOP gain is the cut one", false, "A_ESOP", "0", "0", "1.33335", "250", "0.00",
     "333.33", "333.33"},
    {"fractional shares", true, "B_EESOP", "1", "1.1", "1.2", "10.5", "1.05", "1.05", "2.10"},
};

class Gains : public testing::TestWithParam<GainCase> {};

TEST_P(Gains, AreCutToCents) {
  const GainCase& c = GetParam();
  // Starts as a failure, so a branch that assigned nothing would be caught by the ASSERT below.
  Result<ShareGains> g = fail({});
  if (c.screen) {
    // The screen's path: 1.000004999 becomes 1.00000 before the gain is computed, so a million
    // shares worth 2 at exercise gain 1000000.00.
    auto figure = [](const char* t) { return *parseShareFigure(QString::fromLatin1(t)); };
    g = shareGains(QString::fromLatin1(c.section), figure(c.price), figure(c.atGrant),
                   figure(c.atExercise), figure(c.shares));
  } else {
    // The import's path: nine decimals are kept, so the same figures give (2 - 1.000004999) x
    // 1000000 = 999995.001, cut to 999995.00.
    auto figure = [](const char* t) { return *Scaled9::parse(t); };
    g = shareGains(QString::fromLatin1(c.section), figure(c.price), figure(c.atGrant),
                   figure(c.atExercise), figure(c.shares));
  }
  ASSERT_TRUE(g.ok()) << g.message().toStdString();
  EXPECT_EQ(g->scheme.toString(), c.scheme);
  EXPECT_EQ(g->grossNotQualifying.toString(), c.notQualifying);
  EXPECT_EQ(g->gross.toString(), c.gross);
}

INSTANTIATE_TEST_SUITE_P(Cases, Gains, testing::ValuesIn(kGainCases),
                         [](const testing::TestParamInfo<GainCase>& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, which the texts in what would break with their spaces.
                           return "case" + std::to_string(info.index);
                         });

TEST(ShareFigures, TypedTextIsRoundedHalfAwayToFiveDecimalsOrRefused) {
  // 1.000005 lies exactly halfway between two figures of five decimals, so this pair fixes the
  // direction: away from zero on both sides, not toward the larger number.
  EXPECT_EQ(parseShareFigure(QStringLiteral("1.000005"))->toString(5), "1.00001");
  EXPECT_EQ(parseShareFigure(QStringLiteral("-1.000005"))->toString(5), "-1.00001");
  EXPECT_EQ(parseShareFigure(QStringLiteral(" 2.5 "))->toString(5), "2.50000");
  // An empty field counts as zero, while a thousands separator or letters give no figure at all.
  EXPECT_TRUE(parseShareFigure(QString())->isZero());
  EXPECT_FALSE(parseShareFigure(QStringLiteral("1,000")));
  EXPECT_FALSE(parseShareFigure(QStringLiteral("abc")));
  // A gain beyond what an amount holds is refused, not wrapped.
  auto huge = shareGains(QStringLiteral("A_ESOP"), Scaled5{}, Scaled5{},
                         Scaled5::fromDollars(900'000'000), Scaled5::fromDollars(900'000'000));
  // The product would be 8.1e17 dollars, or 8.1e19 cents, where a signed 64-bit integer ends near
  // 9.2e18.
  EXPECT_FALSE(huge.ok());
  // An unknown section is an error, so it cannot pass for a row without gains.
  EXPECT_FALSE(
      shareGains(QStringLiteral("X_NONE"), Scaled5{}, Scaled5{}, Scaled5{}, Scaled5{}).ok());
}

// ---- Pages on the database ---------------------------------------------------------------

class Shares : public testing::TestWithParam<data::Engine> {
 protected:
  void SetUp() override {
    Status s = test::loggedInCompany(db, context, QStringLiteral("DEMO PTE LTD"), 3);
    ASSERT_TRUE(s.ok()) << s.message().toStdString();
    // New pages copy this number into their rows as rcbNo when asked to populate it.
    auto r = db.exec(QStringLiteral("UPDATE PAYPARA1 SET CO_REG = :R"),
                     {{QStringLiteral("R"), QStringLiteral("199912345K")}});
    ASSERT_TRUE(r.ok());
  }
  // The condition is joined into the SQL as it stands, so values that vary belong in p as bound
  // parameters. The default is true for each row and counts the whole table.
  qint64 rows(const QString& where = QStringLiteral("1 = 1"), const data::Params& p = {}) {
    return count(db, QStringLiteral("SELECT COUNT(*) FROM APPD8B WHERE ") + where, p);
  }
  // A failed read is recorded as a test failure and gives an empty vector. Callers that index the
  // result straight away depend on the page being there.
  std::vector<ShareRow> section(const char* emp, int page, const char* type) {
    auto r = pageRows(db, context, QString::fromLatin1(emp), page, QString::fromLatin1(type));
    EXPECT_TRUE(r.ok()) << r.message().toStdString();
    return r.ok() ? *r : std::vector<ShareRow>{};
  }
  // Every stored value of every row, in key order.
  QStringList snapshot() {
    // INC_NO is compared along with the rest, so a refused call that removed rows and created them
    // again would be noticed.
    auto r = db.select(QStringLiteral("SELECT * FROM APPD8B ORDER BY INC_NO"));
    EXPECT_TRUE(r.ok());
    QStringList out;
    if (r)
      for (const data::Row& row : *r) {
        QStringList cells;
        for (int i = 0; i < row.size(); ++i) cells << row.value(i).toString();
        out << cells.join(u'|');
      }
    return out;
  }
  // Works on a copy of a row read from the database, so the key and page stay those of the stored
  // row and a save goes back to the same place. The figures pass through parseShareFigure and are
  // rounded as typed text is.
  ShareRow filled(ShareRow row, const char* type, const char* price, const char* grant,
                  const char* exercise, const char* shares) {
    row.shareType = QString::fromLatin1(type);
    row.granted = QDate(2012, 5, 1);
    row.exercised = QDate(2014, 5, 1);
    row.price = *parseShareFigure(QString::fromLatin1(price));
    row.atGrant = *parseShareFigure(QString::fromLatin1(grant));
    row.atExercise = *parseShareFigure(QString::fromLatin1(exercise));
    row.shares = *parseShareFigure(QString::fromLatin1(shares));
    return row;
  }

  test::ScratchCompany company{GetParam()};
  // Bound to company, which therefore has to be declared first.
  data::Database& db = company.db();
  session::YearContext context;
};

TEST_P(Shares, NewPageAddsThirteenRowsOnceWithTheCompanyOrGroupCompany) {
  auto added = newSharePage(db, context, QStringLiteral("E001"), 1, true);
  ASSERT_TRUE(added.ok()) << added.message().toStdString();
  EXPECT_TRUE(*added);
  EXPECT_EQ(rows(), 13);
  // Four sections of three rows and the single REM row make up the 13 rows of a page.
  for (const QString& s : kShareSections) {
    auto three = section("E001", 1, s.toLatin1().constData());
    ASSERT_EQ(three.size(), 3u) << s.toStdString();
    EXPECT_EQ(three[0].rcbNo, QStringLiteral("199912345K"));
    EXPECT_EQ(three[0].companyName, QStringLiteral("DEMO PTE LTD"));
  }
  EXPECT_EQ(section("E001", 1, "REM").size(), 1u);

  // New on a page that has rows adds nothing.
  added = newSharePage(db, context, QStringLiteral("E001"), 1, true);
  ASSERT_TRUE(added.ok());
  EXPECT_FALSE(*added);
  EXPECT_EQ(rows(), 13);

  // The group company chosen gives its own number and name; one not found leaves the company's;
  // without "Populate RCB No" they stay blank.
  put(db, "PAYPARA2",
      {{QStringLiteral("CODE"), QStringLiteral("SUB")},
       {QStringLiteral("CO_REG"), QStringLiteral("200055555Z")},
       {QStringLiteral("COMPANY"), QStringLiteral("DEMO SUBSIDIARY")}});
  // The choice is read from the context when a page is created, so changing it between calls
  // affects only the pages added afterwards.
  context.groupCompany = QStringLiteral("SUB");
  ASSERT_TRUE(newSharePage(db, context, QStringLiteral("E001"), 2, true).ok());
  EXPECT_EQ(section("E001", 2, "B_EESOP")[1].companyName, QStringLiteral("DEMO SUBSIDIARY"));
  context.groupCompany = QStringLiteral("GONE");
  ASSERT_TRUE(newSharePage(db, context, QStringLiteral("E001"), 3, true).ok());
  EXPECT_EQ(section("E001", 3, "D_ERIS")[2].rcbNo, QStringLiteral("199912345K"));
  ASSERT_TRUE(newSharePage(db, context, QStringLiteral("E001"), 7, false).ok());
  EXPECT_TRUE(section("E001", 7, "A_ESOP")[0].rcbNo.isEmpty());
  // Pages 1, 2, 3 and 7: a page can be created although the numbers before it are missing.
  EXPECT_EQ(rows(), 4 * 13);

  // Page 5 is the last one without a finding. The finding does not block anything by itself, as
  // page 7 was stored above.
  EXPECT_TRUE(pageFindings(QStringLiteral("E001"), 5).empty());
  ASSERT_EQ(pageFindings(QStringLiteral("E001"), 6).size(), 1u);
  EXPECT_EQ(pageFindings(QStringLiteral("E001"), 6)[0].text, share_messages::kTooManyPages);
}

TEST_P(Shares, SaveComputesTheGainsAndRefusesSharesWithoutAPlanType) {
  ASSERT_TRUE(newSharePage(db, context, QStringLiteral("E001"), 1, true).ok());
  // Kept for the whole test: it is the row to fill in, and later the outdated copy of a row that
  // has been deleted.
  const ShareRow blank = section("E001", 1, "B_EESOP")[1];
  const QStringList before = snapshot();

  // Shares above zero need a plan type, and the refusal must come before anything is written,
  // which the snapshot confirms.
  auto refused = saveShareRow(db, context, filled(blank, "", "1.00", "1.50", "2.25", "1000"));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.message(), share_messages::kBlankShareType);
  EXPECT_EQ(snapshot(), before);

  // Here 1.000004 is stored as 1.00000 and "esop" as ESOP. The gains follow from the rounded
  // price: 0.75 x 1000 and 0.50 x 1000, together 1250.00.
  auto saved = saveShareRow(db, context, filled(blank, "esop", "1.000004", "1.50", "2.25", "1000"));
  ASSERT_TRUE(saved.ok()) << saved.message().toStdString();
  const ShareRow stored = section("E001", 1, "B_EESOP")[1];
  EXPECT_EQ(stored.shareType, QStringLiteral("ESOP"));
  EXPECT_EQ(stored.price.toString(5), "1.00000");
  EXPECT_EQ(stored.gains.scheme.toString(), "750.00");
  EXPECT_EQ(stored.gains.grossNotQualifying.toString(), "500.00");
  EXPECT_EQ(stored.gains.gross.toString(), "1250.00");
  EXPECT_EQ(stored.granted, QDate(2012, 5, 1));
  // The returned row carries the computed gains, so a caller can show them without reading the row
  // again.
  EXPECT_EQ(saved->gains.gross, stored.gains.gross);

  // A row with no shares is an empty slot: no plan type needed.
  ASSERT_TRUE(
      saveShareRow(db, context, filled(section("E001", 1, "A_ESOP")[0], "", "1", "1", "2", "0"))
          .ok());
  // The remark row keeps its two remarks.
  ShareRow remark = section("E001", 1, "REM")[0];
  remark.remark1 = QStringLiteral("Options granted by the parent");
  ASSERT_TRUE(saveShareRow(db, context, remark).ok());
  EXPECT_EQ(section("E001", 1, "REM")[0].remark1, QStringLiteral("Options granted by the parent"));

  // A row whose page another user deleted meanwhile is not stored silently.
  ASSERT_TRUE(deleteSharePage(db, context, QStringLiteral("E001"), 1).ok());
  // The copy still holds the key of a deleted row. The save has to report that, and must not bring
  // the row back by inserting it.
  EXPECT_FALSE(saveShareRow(db, context, filled(blank, "ESOP", "1", "1", "2", "5")).ok());
  EXPECT_EQ(rows(), 0);
}

TEST_P(Shares, DeletingAPageRemovesItsThirteenRowsOnly) {
  for (int page : {1, 2, 3})
    ASSERT_TRUE(newSharePage(db, context, QStringLiteral("E001"), page, false).ok());
  // The same page number under another employee shows that the delete goes by employee and page
  // together.
  ASSERT_TRUE(newSharePage(db, context, QStringLiteral("E002"), 2, false).ok());
  auto gone = deleteSharePage(db, context, QStringLiteral("E001"), 2);
  ASSERT_TRUE(gone.ok());
  EXPECT_EQ(*gone, 13);
  EXPECT_EQ(rows(QStringLiteral("EMP_NO = 'E001' AND GRPID = 1")), 13);
  EXPECT_EQ(rows(QStringLiteral("EMP_NO = 'E001' AND GRPID = 2")), 0);
  EXPECT_EQ(rows(QStringLiteral("EMP_NO = 'E001' AND GRPID = 3")), 13);
  EXPECT_EQ(rows(QStringLiteral("EMP_NO = 'E002' AND GRPID = 2")), 13);
}

TEST_P(Shares, RecalculationStoresWhatSavingEveryRowStores) {
  ASSERT_TRUE(newSharePage(db, context, QStringLiteral("E001"), 1, true).ok());
  // A high page number, to show that the recalculation reaches pages far beyond the five that give
  // no finding.
  ASSERT_TRUE(newSharePage(db, context, QStringLiteral("E002"), 31, true).ok());
  // Rows as an older program or a hand edit left them: six decimals, stale gains.
  auto stale = db.exec(QStringLiteral(
      "UPDATE APPD8B SET SHARE_TYPE = 'ESOW', PRICE_SO = 1.0000049, MKT_VAL_SOG = 1.5, "
      "MKT_VAL_ESO = 2.333337, NUM_SHARE_ACQ = 300, EESOP = 1, CSOP = 2, ERIS = 3, "
      "GROSS_NQTE = 4, GROSS_SOG = 5 WHERE TYPE <> 'REM'"));
  ASSERT_TRUE(stale.ok()) << stale.message().toStdString();
  // One row Save would refuse, and an employee the user does not work on.
  const ShareRow refusedRow = section("E001", 1, "C_CSOP")[2];
  // With its shares still at 300 and no plan type, this row is one that Save refuses, so the run
  // has to report it and pass over it.
  ASSERT_TRUE(db.exec(QStringLiteral("UPDATE APPD8B SET SHARE_TYPE = '' WHERE INC_NO = :I"),
                      {{QStringLiteral("I"), refusedRow.incNo}})
                  .ok());
  // X900 gets a row whose stored gain of 99 is plainly not (2 - 1) x 10, so a recalculation that
  // touched it would show.
  test::putEmployee(db, QStringLiteral("X900"));
  put(db, "APPD8B",
      {{QStringLiteral("EMP_NO"), QStringLiteral("X900")},
       {QStringLiteral("YEAR"), QStringLiteral("2014")},
       {QStringLiteral("GRPID"), 1},
       {QStringLiteral("TYPE"), QStringLiteral("A_ESOP")},
       {QStringLiteral("SHARE_TYPE"), QStringLiteral("ESOP")},
       {QStringLiteral("PRICE_SO"), 1.0},
       {QStringLiteral("MKT_VAL_ESO"), 2.0},
       {QStringLiteral("NUM_SHARE_ACQ"), 10.0},
       {QStringLiteral("GROSS_SOG"), 99.0}});

  NullProgress quiet;
  auto run = recalculateShares(db, context, quiet);
  ASSERT_TRUE(run.ok()) << run.message().toStdString();
  // E003 counts although it has no pages; X900 does not.
  EXPECT_EQ(run->employees, 3);
  // Twelve rows on each of two pages, less the refused one; the remark rows are not counted.
  EXPECT_EQ(run->rows, 2 * 12 - 1);
  ASSERT_EQ(run->refused.size(), 1u);
  EXPECT_EQ(run->refused[0].empNo, QStringLiteral("E001"));

  const ShareRow b = section("E002", 31, "B_EESOP")[0];
  // 1.0000049 is rounded to 1.00000 first, so the other gains are (1.5 - 1) x 300 = 150.00 and
  // (2.33334 - 1) x 300 = 400.002, cut to 400.00.
  EXPECT_EQ(b.price.toString(5), "1.00000");
  EXPECT_EQ(b.gains.scheme.toString(), "250.00");  // (2.33334 - 1.5) x 300 = 250.002
  EXPECT_EQ(b.gains.grossNotQualifying.toString(), "150.00");
  EXPECT_EQ(b.gains.gross.toString(), "400.00");
  EXPECT_EQ(section("E001", 1, "C_CSOP")[2].gains.gross.toString(), "5.00");  // left as it was
  EXPECT_EQ(count(db, QStringLiteral("SELECT GROSS_SOG FROM APPD8B WHERE EMP_NO = 'X900'")), 99);

  // Saving every row again changes nothing.
  const QStringList after = snapshot();
  // Each employee has only one of the two pages; the other comes back as an empty list and adds
  // nothing. The refused row is skipped because saving it would fail.
  for (const char* emp : {"E001", "E002"})
    for (int page : {1, 31})
      for (const QString& s : kShareSections)
        for (const ShareRow& r : section(emp, page, s.toLatin1().constData()))
          if (r.incNo != refusedRow.incNo) {
            ASSERT_TRUE(saveShareRow(db, context, r).ok());
          }
  // Equal snapshots mean that both paths round and cut alike, and that working on figures already
  // rounded does not shift them again.
  EXPECT_EQ(snapshot(), after);

  // Without employees there is nothing to do.
  context.user = QStringLiteral("NOBODY");
  // A user without employees gets a successful run with a count of zero, not an error.
  run = recalculateShares(db, context, quiet);
  ASSERT_TRUE(run.ok());
  EXPECT_EQ(run->employees, 0);
}

TEST_P(Shares, StoredRowsAreCheckedAsSaveWouldAndViewOnlyChangesNothing) {
  ASSERT_TRUE(newSharePage(db, context, QStringLiteral("E001"), 1, false).ok());
  ASSERT_TRUE(newSharePage(db, context, QStringLiteral("E002"), 6, false).ok());
  ASSERT_TRUE(newSharePage(db, context, QStringLiteral("E003"), 7, false).ok());  // all empty
  // Three rows of page 6 get shares, yet a single warning is expected below: the page is reported,
  // not its rows.
  ASSERT_TRUE(db.exec(QStringLiteral("UPDATE APPD8B SET NUM_SHARE_ACQ = 10, SHARE_TYPE = 'ESOP' "
                                     "WHERE EMP_NO = 'E002' AND TYPE = 'A_ESOP'"))
                  .ok());
  const ShareRow blank = section("E001", 1, "D_ERIS")[0];
  // Written by SQL because saveShareRow would refuse shares without a plan type.
  ASSERT_TRUE(db.exec(QStringLiteral("UPDATE APPD8B SET NUM_SHARE_ACQ = 5 WHERE INC_NO = :I"),
                      {{QStringLiteral("I"), blank.incNo}})
                  .ok());
  auto findings = checkStoredShareOptions(db, context);
  ASSERT_TRUE(findings.ok()) << findings.message().toStdString();
  // Only rows with shares matter: page 7 of E003 is also beyond the limit but empty, so it gives
  // no finding. The blank plan type is an error, the page number only a warning.
  ASSERT_EQ(findings->size(), 2u);
  EXPECT_EQ((*findings)[0].empNo, QStringLiteral("E001"));
  EXPECT_EQ((*findings)[0].severity, Severity::Error);
  EXPECT_TRUE((*findings)[0].text.startsWith(share_messages::kBlankShareType));
  EXPECT_EQ((*findings)[1].empNo, QStringLiteral("E002"));
  EXPECT_EQ((*findings)[1].severity, Severity::Warning);
  EXPECT_TRUE((*findings)[1].text.startsWith(share_messages::kTooManyPages));

  // This right turns the session into view only. Reading still works, as the section() call inside
  // the save check below shows.
  context.rights.viewData = QStringLiteral("T");
  const QStringList before = snapshot();
  NullProgress quiet;
  EXPECT_FALSE(newSharePage(db, context, QStringLiteral("E001"), 2, false).ok());
  EXPECT_FALSE(deleteSharePage(db, context, QStringLiteral("E001"), 1).ok());
  // The row is an empty slot that could otherwise be saved, so the refusal comes from the right
  // and not from the plan type check.
  EXPECT_FALSE(saveShareRow(db, context, section("E001", 1, "A_ESOP")[0]).ok());
  EXPECT_FALSE(recalculateShares(db, context, quiet).ok());
  EXPECT_EQ(snapshot(), before);
}

TEST_P(Shares, TheEmployeeListLeavesOutThoseNotOfTheYear) {
  // A last payment on 31/12/2013 falls just before the year 2014, which takes E002 off the list.
  ASSERT_TRUE(db.exec(QStringLiteral("UPDATE EMPLOYEE SET LAST_PAYMENT_DATE = :D WHERE EMP_NO = "
                                     "'E002'"),
                      {{QStringLiteral("D"), QDate(2013, 12, 31)}})
                  .ok());
  // The new name sorts ahead of the one E001 has, so the two orders differ and a list that ignored
  // the requested order would fail one comparison.
  ASSERT_TRUE(
      db.exec(QStringLiteral("UPDATE EMPLOYEE SET EMP_NAME = 'AARON' WHERE EMP_NO = 'E003'")).ok());
  auto byNo = shareEmployees(db, context, ShareOrder::EmpNo);
  auto byName = shareEmployees(db, context, ShareOrder::EmpName);
  ASSERT_TRUE(byNo.ok() && byName.ok());
  QStringList no, name;
  for (const auto& e : *byNo) no << e.empNo;
  for (const auto& e : *byName) name << e.empNo;
  EXPECT_EQ(no, (QStringList{QStringLiteral("E001"), QStringLiteral("E003")}));
  EXPECT_EQ(name, (QStringList{QStringLiteral("E003"), QStringLiteral("E001")}));
}

INSTANTIATE_TEST_SUITE_P(Engines, Shares, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

}  // namespace
