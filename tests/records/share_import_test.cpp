// The share option import: lines laid out on pages, the plan type of each line kept, and a bad
// or cancelled file that changes nothing.

#include "records/share_import.h"
#include "records/share_options.h"
#include "support/files.h"
#include "support/fixtures.h"
#include "support/test_db.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ye;
using namespace ye::records;
using ye::test::count;

namespace {

const QByteArray kHeading =
    "TYPE,EMP_NO,NAME,SHARE_TYPE,NRIC,DATE_SOG,DATE_ESO,PRICE_SO,MKT_VAL_SOG,MKT_VAL_ESO,"
    "NUM_SHARE_ACQ,GROSS_NQTE,GROSS_SOG,REMARK1,REMARK2\r\n";

// Builds one line of 15 fields; the closing comma leaves REMARK2 empty. The values at grant and at
// exercise are fixed at 1.50 and 2.25, so a price of 1.00 gains 1.25 a share, or 125.00 on 100
// shares. Both gross columns say 999, a figure that must not turn up among the stored gains.
QByteArray line(const char* section, const char* emp, const char* plan, const char* price,
                const char* shares, const char* remark1 = "") {
  return QByteArray(section) + ',' + emp + ",A NAME," + plan + ",S1234567A,01/02/2012,15/7/2014," +
         price + ",1.50,2.25," + shares + ",999,999," + remark1 + ",\r\n";
}

// Stops the run at its n-th step.
class StopAt : public Progress {
 public:
  explicit StopAt(int n) : m_left(n) {}
  void show(int, const QString&) override {}
  void message(const QString&) override {}
  // Counts down before it compares: with n = 2 the first call gives true and the second false,
  // which the import takes as a cancel.
  bool step() override { return --m_left > 0; }
  void close() override {}

 private:
  int m_left;
};

class ShareImports : public testing::TestWithParam<data::Engine> {
 protected:
  void SetUp() override {
    // The tests rely on employees E001 to E003 being in the master. A fatal failure here keeps the
    // test body from running on a company that is only half set up.
    Status s = test::loggedInCompany(db, context, QStringLiteral("DEMO PTE LTD"), 3);
    ASSERT_TRUE(s.ok()) << s.message().toStdString();
  }
  // The name matters for bad files, because the text of a problem opens with it.
  QString file(const QByteArray& body, const char* name = "TAX.CSV") {
    const QString path = dir.filePath(QString::fromLatin1(name));
    test::put(path, body);
    return path;
  }
  Result<ShareImport> import(const QString& path, Progress& progress) {
    return importShares(db, context, path, progress);
  }
  Result<ShareImport> import(const QString& path) {
    NullProgress quiet;
    return import(path, quiet);
  }
  // The filled rows: employee, page, section, plan type, shares and gross gain.
  QStringList filled() {
    // Pages are stored whole, so rows with zero shares are the empty slots and are left out here.
    auto r = db.select(QStringLiteral(
        "SELECT EMP_NO, GRPID, TYPE, SHARE_TYPE, NUM_SHARE_ACQ, GROSS_SOG FROM APPD8B "
        "WHERE NUM_SHARE_ACQ <> 0 ORDER BY INC_NO"));
    EXPECT_TRUE(r.ok()) << r.message().toStdString();
    QStringList out;
    if (r)
      for (const data::Row& row : *r)
        out << QStringLiteral("%1 p%2 %3 %4 %5 %6")
                   .arg(row.text(u"EMP_NO"))
                   .arg(row.integer(u"GRPID"))
                   .arg(row.text(u"TYPE"), row.text(u"SHARE_TYPE"))
                   .arg(row.real(u"NUM_SHARE_ACQ"))
                   .arg(QString::fromStdString(row.money(u"GROSS_SOG").toString()));
    return out;
  }
  // INC_NO is among the columns, so rows deleted and written again under new keys show up as a
  // difference too, not only changed values.
  QStringList everything() {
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

  // db refers into company, so company must stay declared before it: members are built in this
  // order and destroyed in the reverse one.
  test::ScratchCompany company{GetParam()};
  data::Database& db = company.db();
  session::YearContext context;
  QTemporaryDir dir;
};

TEST_P(ShareImports, LinesFillPagesInOrderEachWithItsOwnPlanType) {
  // A page entered on the screen for an employee the file does not name goes too.
  ASSERT_TRUE(newSharePage(db, context, QStringLiteral("E003"), 1, true).ok());
  // A section has three slots on a page. The first three A_ESOP lines of E001 fill them, so its
  // fourth opens page 2, while its C_CSOP line still finds room on page 1. The blank line at the
  // end must not count as a share line.
  const QString path = file(
      kHeading + line("A_ESOP", "E001", "ESOP", "1.00", "100", "first remark") +
      line("A_ESOP", "E001", "ESOW", "1.00", "200") + line("B_EESOP", "E002", "ESOP", "1", "1000") +
      line("A_ESOP", "E001", "esop", "1.00", "300") +
      line("A_ESOP", "E001", "ESOW", "1.00", "400", "second remark") +
      line("C_CSOP", "E001", "", "1.00", "500") + "\r\n");
  auto run = import(path);
  ASSERT_TRUE(run.ok()) << run.message().toStdString();
  ASSERT_TRUE(run->problems.empty()) << run->problems[0].describe().toStdString();
  EXPECT_EQ(run->lines, 6);
  EXPECT_EQ(run->employees, 2);
  EXPECT_EQ(run->pages, 3);
  // Rows are stored by employee and page, so the C_CSOP line comes ahead of the page 2 line, and
  // E002 comes last though its line is third in the file. "esop" is stored as ESOP; a blank plan
  // type stays blank, hence the two spaces.
  EXPECT_EQ(filled(), (QStringList{
                          QStringLiteral("E001 p1 A_ESOP ESOP 100 125.00"),
                          QStringLiteral("E001 p1 A_ESOP ESOW 200 250.00"),
                          QStringLiteral("E001 p1 A_ESOP ESOP 300 375.00"),
                          QStringLiteral("E001 p1 C_CSOP  500 625.00"),
                          QStringLiteral("E001 p2 A_ESOP ESOW 400 500.00"),
                          QStringLiteral("E002 p1 B_EESOP ESOP 1000 1250.00"),
                      }));
  // Each page has 3 rows for each of the 4 sections and 1 remark row, filled or not.
  EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM APPD8B")), 3 * 13);
  EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM APPD8B WHERE EMP_NO = 'E003'")), 0);
  // The slots left empty take the plan type of the line that opened the page.
  auto page2 = pageRows(db, context, QStringLiteral("E001"), 2, QStringLiteral("A_ESOP"));
  ASSERT_TRUE(page2.ok());
  EXPECT_EQ((*page2)[1].shareType, QStringLiteral("ESOW"));
  EXPECT_TRUE((*page2)[1].shares.isZero());
  // Each page's remark row holds the remarks of its lines.
  auto remark1 = pageRows(db, context, QStringLiteral("E001"), 1, kRemarkType);
  auto remark2 = pageRows(db, context, QStringLiteral("E001"), 2, kRemarkType);
  ASSERT_TRUE(remark1.ok() && remark2.ok());
  EXPECT_EQ((*remark1)[0].remark1, QStringLiteral("first remark"));
  EXPECT_EQ((*remark2)[0].remark1, QStringLiteral("second remark"));
  // The EESOP line's gains, from the prices and not from the file's 999.
  auto b = pageRows(db, context, QStringLiteral("E002"), 1, QStringLiteral("B_EESOP"));
  ASSERT_TRUE(b.ok());
  // On 1000 shares, (2.25 - 1.50) x 1000 = 750.00 and (1.50 - 1.00) x 1000 = 500.00.
  EXPECT_EQ((*b)[0].gains.scheme.toString(), "750.00");
  EXPECT_EQ((*b)[0].gains.grossNotQualifying.toString(), "500.00");
  // 01/02/2012 is read day first, as 1 February, and 15/7/2014 shows that a month of one digit is
  // accepted.
  EXPECT_EQ((*b)[0].granted, QDate(2012, 2, 1));
  EXPECT_EQ((*b)[0].exercised, QDate(2014, 7, 15));
  EXPECT_EQ((*b)[0].companyName, QStringLiteral("DEMO PTE LTD"));
}

TEST_P(ShareImports, ABadFileListsEveryBadLineAndChangesNothing) {
  // A good import comes first, so that there is a stored page for the bad file to leave alone.
  ASSERT_TRUE(import(file(kHeading + line("A_ESOP", "E001", "ESOP", "1", "10"))).ok());
  const QStringList before = everything();
  ASSERT_EQ(before.size(), 13);

  const QString path =
      file(kHeading + line("A_ESOP", "E002", "ESOP", "1", "10") + "A_ESOP,E002,short line\r\n" +
               line("Z_NONE", "E404", "ESOX", "1", "10") +
               line("B_EESOP", "E001", "ESOP", "1.2.3", "-5") +
               "B_EESOP,E001,N,ESOP,X,31/02/2014,2014-07-15,1,1,1,1,0,0,,\r\n" +
               line("C_CSOP", "E001", "ESOP", "1", "1") + line("C_CSOP", "E001", "ESOP", "1", "1"),
           "BAD.CSV");
  auto run = import(path);
  // Bad lines do not make the call fail: they are listed in problems, and a failed Result is kept
  // for cases such as a file that cannot be read.
  ASSERT_TRUE(run.ok()) << run.message().toStdString();
  EXPECT_FALSE(run->changed());
  QStringList said;
  for (const ShareImportProblem& p : run->problems) said << p.describe();
  EXPECT_EQ(said,
            (QStringList{
                QStringLiteral("BAD.CSV line 3: 3 fields where 15 are expected (fields are "
                               "separated by commas, which a value cannot hold)"),
                QStringLiteral("BAD.CSV line 4, field 1: \"Z_NONE\" is not a section (A_ESOP, "
                               "B_EESOP, C_CSOP or D_ERIS) (section)"),
                QStringLiteral("BAD.CSV line 4, field 2: employee \"E404\" is not in the "
                               "employee master (employee number)"),
                QStringLiteral("BAD.CSV line 4, field 4: \"ESOX\" is not a plan type (ESOP, "
                               "ESOW or blank) (plan type)"),
                QStringLiteral("BAD.CSV line 5, field 8: \"1.2.3\" is not a number (digits "
                               "and a point, at most nine decimals) (exercise price)"),
                QStringLiteral("BAD.CSV line 5, field 11: \"-5\" is negative (number of "
                               "shares)"),
                QStringLiteral("BAD.CSV line 6, field 6: \"31/02/2014\" is not a date "
                               "day/month/year (grant date)"),
                QStringLiteral("BAD.CSV line 6, field 7: \"2014-07-15\" is not a date "
                               "day/month/year (exercise date)"),
            }));
  EXPECT_EQ(everything(), before);

  // A file without a single share line, or one that cannot be read, changes nothing either.
  auto empty = import(file(kHeading, "EMPTY.CSV"));
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(empty->problems.size(), 1u);
  EXPECT_FALSE(import(dir.filePath(QStringLiteral("MISSING.CSV"))).ok());
  EXPECT_EQ(everything(), before);
}

TEST_P(ShareImports, AFileInTheWindowsCodePageIsReadAndControlCharactersAreRefused) {
  // "Caf\xE9 \x80" is "Café €" in the Windows code page, not valid UTF-8.
  auto run = import(file(kHeading + line("A_ESOP", "E001", "ESOP", "1", "10", "Caf\xE9 \x80")));
  ASSERT_TRUE(run.ok()) << run.message().toStdString();
  ASSERT_TRUE(run->problems.empty()) << run->problems[0].describe().toStdString();
  auto remark = pageRows(db, context, QStringLiteral("E001"), 1, kRemarkType);
  ASSERT_TRUE(remark.ok());
  // Byte E9 has to arrive as U+00E9 and byte 80 as U+20AC, the euro sign; Latin-1 would turn byte
  // 80 into a control character instead.
  EXPECT_EQ((*remark)[0].remark1, QStringLiteral("Caf\u00E9 \u20AC"));

  const QStringList before = everything();
  QByteArray withNul = line("A_ESOP", "E002", "ESOP", "1", "10", "a\x01b");
  auto refused = import(file(kHeading + withNul, "NUL.CSV"));
  ASSERT_TRUE(refused.ok());
  ASSERT_EQ(refused->problems.size(), 1u);
  EXPECT_TRUE(
      refused->problems[0].describe().startsWith(QStringLiteral("NUL.CSV line 2, field 14")))
      << refused->problems[0].describe().toStdString();
  EXPECT_EQ(everything(), before);
}

TEST_P(ShareImports, ACancelChangesNothing) {
  ASSERT_TRUE(import(file(kHeading + line("D_ERIS", "E001", "ESOP", "1", "10"))).ok());
  const QStringList before = everything();
  // The file leaves out E001, so a write that slipped through would show twice: new rows present
  // and the rows of E001 gone.
  const QString path = file(kHeading + line("A_ESOP", "E002", "ESOP", "1", "10") +
                                line("A_ESOP", "E003", "ESOP", "1", "10"),
                            "NEXT.CSV");
  // While the file is read (step 2), and while the rows are written (the last step).
  for (int stopAt : {2, 5}) {
    // Step 5 is the last for this two-line file: a stop at 5 still cancels, and the stop at 6
    // tried after the loop is not reached. Calling step() more or less often in the import moves
    // these numbers.
    StopAt stop(stopAt);
    auto run = import(path, stop);
    ASSERT_TRUE(run.ok()) << run.message().toStdString();
    EXPECT_TRUE(run->cancelled) << stopAt;
    EXPECT_EQ(everything(), before) << stopAt;
  }
  StopAt notYet(6);
  auto run = import(path, notYet);
  ASSERT_TRUE(run.ok());
  EXPECT_TRUE(run->changed());
  // A finished import replaces the stored rows instead of adding to them, so E001, absent from
  // this file, has none left.
  EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM APPD8B WHERE EMP_NO = 'E001'")), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, ShareImports, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

}  // namespace
