// The files of a submission run are put in place over the old ones; a run stopped between two
// of them is found and reported by the next run, and its temporaries are removed.

#include "submission/output_files.h"

#include "support/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ye::submission {
namespace {

using ye::test::contentOf;
using ye::test::put;

class SubmissionFiles : public testing::Test {
 protected:
  QTemporaryDir dir;
  QString ir8a = dir.filePath(QStringLiteral("IR8A.txt"));
  QString ir8s = dir.filePath(QStringLiteral("IR8S.txt"));

  // One run writing both files with `text`; stopped after `renames` files are in place when
  // that is not -1.
  Status run(const QByteArray& text, int renames, QStringList* notices = nullptr) {
    OutputFiles files;
    for (const QString& target : {ir8a, ir8s}) {
      auto file = files.create(target);
      if (!file) return file.error();
      if (Status s = writeLine(**file, QString::fromLatin1(text)); !s) return s;
    }
    if (notices) *notices = files.notices();
    files.stopAfterRenamesForTest(renames);
    return files.commit();
  }
};

TEST_F(SubmissionFiles, ARunStoppedBetweenTwoFilesIsReportedByTheNextAndRepaired) {
  put(ir8a, "old\r\n");
  put(ir8s, "old\r\n");
  // A kill after the first rename: the new IR8A, the old IR8S, the journal and a temporary.
  ASSERT_FALSE(run("new", 1));
  EXPECT_EQ(contentOf(ir8a), QByteArray("new\r\n"));
  EXPECT_EQ(contentOf(ir8s), QByteArray("old\r\n"));  // never deleted before its replacement
  EXPECT_TRUE(QFileInfo::exists(OutputFiles::journalOf(ir8a)));
  put(dir.filePath(QStringLiteral(".IR8S.txt.12345678.part")), "half");

  QStringList notices;
  ASSERT_TRUE(run("next", -1, &notices));
  ASSERT_EQ(notices.size(), 2) << notices.join(u'\n').toStdString();
  EXPECT_TRUE(notices.filter(QStringLiteral("stopped while it put its files in place"))
                  .join(QString())
                  .contains(QDir::toNativeSeparators(ir8s)));
  EXPECT_EQ(notices.filter(QStringLiteral(".IR8S.txt.12345678.part")).size(), 1);
  EXPECT_EQ(contentOf(ir8a), QByteArray("next\r\n"));
  EXPECT_EQ(contentOf(ir8s), QByteArray("next\r\n"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
            (QStringList{QStringLiteral("IR8A.txt"), QStringLiteral("IR8S.txt")}));

  // A run that finished leaves nothing to report.
  ASSERT_TRUE(run("again", -1, &notices));
  EXPECT_TRUE(notices.isEmpty());
}

}  // namespace
}  // namespace ye::submission
