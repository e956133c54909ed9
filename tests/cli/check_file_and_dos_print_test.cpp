// check-file on the files the demo company's run writes, and print dos-ir8a to a file or to a
// printer that is not there.

#include "support/cli_runner.h"
#include "support/files.h"
#include "support/test_db.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ye;
using ye::test::runCli;

namespace {

// Generates the demo company's files and reads them back with check-file, then prints the dos-ir8a
// forms to a file and to a printer that does not exist. The fixture builds the company for each
// test and engine, and its run() compares the exit code of each command, so the tests themselves
// look mostly at the output. Within a test the files must be generated before check-file can open
// them. The last test needs no company or login: it gives check-file a small hand-written file and
// wrong arguments.
QString q(const char* s) { return QString::fromLatin1(s); }

class DemoFiles : public testing::TestWithParam<data::Engine> {
 protected:
  // Each entry of the site's environment is split at its first equals sign, so a value may hold
  // further ones: "A=b=c" becomes the variable A with the value "b=c".
  void SetUp() override {
    for (const QString& e : site.environment()) {
      const qsizetype eq = e.indexOf(QLatin1Char('='));
      env.insert(e.left(eq), e.mid(eq + 1));
    }
    // The password is put in before the first command, so every later run() finds it and login()
    // need only name the user.
    env.insert(q("YEAREND_PASSWORD"), q("demo2014"));
    run({q("demo"), q("--base"), site.base(), q("--company"), q("DEMO")});
  }
  QStringList login() const {
    return {q("--base"), site.base(), q("--company"), q("DEMO"), q("--user"), q("MASTER")};
  }
  // A wrong exit code is recorded without ending the test, because the fatal assertions cannot be
  // used in a function that returns a value. The result goes back to the caller even then.
  ye::test::CliRun run(const QStringList& args, int expected = 0) {
    auto r = runCli(args, env);
    EXPECT_EQ(r.exitCode, expected) << args.join(QLatin1Char(' ')).toStdString() << "\n"
                                    << r.out.toStdString() << r.err.toStdString();
    return r;
  }

  ye::test::ScratchSite site{GetParam()};
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  QTemporaryDir out;
};

TEST_P(DemoFiles, EveryGeneratedFileIsReadBackRecordByRecord) {
  run(QStringList{q("recalc")} + login());
  run(QStringList{q("generate"), q("itf"), q("--out"), out.path()} + login());
  const QDir dir(out.path());
  // The length is that of a record without its line end, which check-file leaves out of the count.
  struct Case {
    const char* file;
    const char* header;
    const char* detail;
    int length;
  } cases[] = {
      {"DEMO_IRAS_IR8A_2015.txt", "IR8A header (Income Tax Format IR8A)",
       "IR8A detail (Income Tax Format IR8A)", 1200},
      {"DEMO_IRAS_IR8S_2015.txt", "IR8S header (Income Tax Format IR8S)",
       "IR8S detail (Income Tax Format IR8S)", 1200},
      {"DEMO_IRAS_App8A_2015.txt", "Appendix 8A header (Income Tax Format Appendix 8A)",
       "Appendix 8A detail (Income Tax Format Appendix 8A)", 700},
      {"DEMO_IRAS_APP8B_2015_1.TXT", "Appendix 8B header (Income Tax Format Appendix 8B)",
       "Appendix 8B detail (Income Tax Format Appendix 8B)", 9300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const QString path = dir.filePath(q(c.file));
    // Without --line the first record is read, here the header, and without a range its fields are
    // listed.
    auto header = run({q("check-file"), path});
    EXPECT_TRUE(header.out.startsWith(q("Record Length : %1\n").arg(c.length)))
        << header.out.toStdString();
    EXPECT_TRUE(header.out.contains(q(c.header))) << header.out.toStdString();
    EXPECT_TRUE(header.out.contains(q("     1     1     1  Record type: \"0\"")));
    auto detail =
        run({q("check-file"), path, q("--line"), q("2"), q("--from"), q("1"), q("--to"), q("1")});
    EXPECT_TRUE(detail.out.contains(q("Result : 1\n"))) << detail.out.toStdString();
    EXPECT_TRUE(detail.out.contains(q(c.detail))) << detail.out.toStdString();
  }
  // The IR8A file's first character, and the employee's ID number where the record has it.
  const QString ir8a = dir.filePath(q("DEMO_IRAS_IR8A_2015.txt"));
  auto first = run({q("check-file"), ir8a, q("--from"), q("1"), q("--to"), q("1")});
  EXPECT_TRUE(first.out.startsWith(q("Record Length : 1200\nResult : 0\n")))
      << first.out.toStdString();
  // Both ends of the range count, so 3 to 14 are 12 characters, the same 12 that the field's line
  // shows below.
  auto id =
      run({q("check-file"), ir8a, q("--line"), q("2"), q("--from"), q("3"), q("--to"), q("14")});
  // Takes what follows "Result : " up to the end of that line. The number is trimmed before the
  // comparison, since the field's line has the closing quote straight after it.
  const QString number = id.out.section(q("Result : "), 1).section(u'\n', 0, 0);
  EXPECT_FALSE(number.trimmed().isEmpty());
  EXPECT_TRUE(id.out.contains(q("     3     3    12  ID number: \"") + number.trimmed() + u'"'))
      << id.out.toStdString();
}

TEST_P(DemoFiles, EverySegmentLineFileIsReadBackSegmentBySegment) {
  run(QStringList{q("recalc")} + login());
  run(QStringList{q("generate"), q("crimson"), q("--out"), out.path()} + login());
  const QDir dir(out.path());
  // The additional-record file is expected under the same kind as the main Appendix 8A file.
  const struct {
    const char* file;
    const char* kind;
  } cases[] = {{"DEMO_CS_IR8A.txt", "Segment-line IR8A"},
               {"DEMO_CS_IR8S.txt", "Segment-line IR8S"},
               {"DEMO_CS_App8A.txt", "Segment-line Appendix 8A"},
               {"DEMO_CS_App8A_AdditionalRecord.txt", "Segment-line Appendix 8A"},
               {"DEMO_CS_APP8B.txt", "Segment-line Appendix 8B"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const QString path = dir.filePath(q(c.file));
    // With every line ended by a newline, the number of newlines is also the number of the last
    // line, which is what --line is given below.
    const qsizetype lines = test::contentOf(path).count('\n');
    // Stops here on an empty or nearly empty file, before its count is used as a line number.
    ASSERT_GT(lines, 10);
    auto first = run({q("check-file"), path});
    EXPECT_TRUE(first.out.contains(q("H1 UNB (%1)").arg(q(c.kind)))) << first.out.toStdString();
    // Characters 1 to 7 of the closing line are "RES", two spaces and "ZZ". The segment's name
    // must follow on the very next line of the output.
    auto last = run({q("check-file"), path, q("--line"), QString::number(lines), q("--from"),
                     q("1"), q("--to"), q("7")});
    EXPECT_TRUE(last.out.contains(q("Result : RES  ZZ\nEND RES (%1)").arg(q(c.kind))))
        << last.out.toStdString();
  }
}

TEST_P(DemoFiles, TheLinePrintersFormsGoToAFileOrTheirPrinterIsRefused) {
  const QString target = out.filePath(q("IR8A.txt"));
  auto r = run(QStringList{q("print"), q("dos-ir8a"), q("--out"), target} + login());
  // Reads the count out of the message: "IR8A.txt: 1 form(s) written to" gives 1. If the message
  // is missing, the text is empty and toInt() gives 0, which the next check rejects.
  const int forms = r.out.section(q("IR8A.txt: "), 1).section(u' ', 0, 0).toInt();
  EXPECT_GT(forms, 0) << r.out.toStdString();
  const QByteArray bytes = test::contentOf(target);
  // One form feed is expected for each form, so the file can be counted without knowing its text.
  EXPECT_EQ(bytes.count('\x0c'), forms);
  // The literal is in pieces because a hexadecimal escape takes in every hex digit after it:
  // written together, the escape byte and the character 2 would be read as one number. The
  // compiler joins the pieces again.
  EXPECT_EQ(bytes.count("\x1b@\n\x1b"
                        "2"
                        "\x1b:"),
            forms);
  // One employee, this year's form only.
  r = run(QStringList{q("print"), q("dos-ir8a"), q("--out"), target, q("--from"), q("000001"),
                      q("--to"), q("000001"), q("--current-only")} +
          login());
  EXPECT_TRUE(r.out.contains(q("IR8A.txt: 1 form(s) written to "))) << r.out.toStdString();
  // The same target is written a second time, and a single form feed shows that the new job
  // replaced the old one instead of being added to it.
  EXPECT_EQ(test::contentOf(target).count('\x0c'), 1);

  // Where the job cannot go, nothing is printed and the error number is said.
  r = run(QStringList{q("print"), q("dos-ir8a"), q("--printer"), q("no-such-printer")} + login(),
          3);
  // A job that cannot be delivered exits 3, apart from 1 for a refused value and 2 for a wrong set
  // of options.
  EXPECT_TRUE(r.err.contains(q("error "))) << r.err.toStdString();
  // Exactly one of --out and --printer, and a range the right way round.
  run(QStringList{q("print"), q("dos-ir8a")} + login(), 2);
  run(QStringList{q("print"), q("dos-ir8a"), q("--out"), target, q("--printer"), q("p")} + login(),
      2);
  // Both numbers are well formed and only their order is wrong, so this is a refused value with
  // exit 1, not a usage error.
  r = run(QStringList{q("print"), q("dos-ir8a"), q("--out"), target, q("--from"), q("000009"),
                      q("--to"), q("000001")} +
              login(),
          1);
  EXPECT_TRUE(r.err.contains(q("Invalid Employee No# range !"))) << r.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, DemoFiles, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

TEST(CheckFile, BadInputExitsWithItsMessage) {
  QTemporaryDir dir;
  const QString file = dir.filePath(q("TWO.TXT"));
  // Two lines of 3 and 4 characters, each ended by a carriage return and a newline.
  test::put(file, "ABC\r\nDEFG\r\n");
  // A value that cannot be used, or a file that cannot be opened, exits 1 with its own message. A
  // missing file name, or --from without --to, exits 2 with the usage text.
  struct Case {
    QStringList args;
    int exit;
    const char* says;
  } cases[] = {
      {{file, q("--line"), q("3")}, 1, "The file has 2 line(s); there is no line 3."},
      {{file, q("--line"), q("two")}, 1, "--line \"two\" is not a whole number."},
      {{file, q("--from"), q("x"), q("--to"), q("2")}, 1, "--from \"x\" is not a whole number."},
      {{dir.filePath(q("NONE.TXT"))}, 1, "Cannot open "},
      {{file, q("--from"), q("1")}, 2, "usage: yearend-cli check-file"},
      {{}, 2, "usage: yearend-cli check-file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(u' ').toStdString());
    auto r = runCli(QStringList{q("check-file")} + c.args);
    EXPECT_EQ(r.exitCode, c.exit);
    EXPECT_TRUE(r.err.contains(q(c.says))) << r.err.toStdString();
  }
  // The range runs past the end of the line and is cut there: characters 2 to 9 of "DEFG" give
  // "EFG", and the length stays 4.
  auto r =
      runCli({q("check-file"), file, q("--line"), q("2"), q("--from"), q("2"), q("--to"), q("9")});
  EXPECT_EQ(r.exitCode, 0);
  // The whole output is compared, so a line that matches no known layout must be followed by no
  // list of fields.
  EXPECT_EQ(r.out, q("Record Length : 4\nResult : EFG\n"));
}

}  // namespace
