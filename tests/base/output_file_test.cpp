// Output files are whole or absent: a failed write leaves the old file, a link is replaced and
// not written through, and temporaries of stopped writers are cleared.

#include "base/output_file.h"

#include "support/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>

namespace ye {
namespace {

using ye::test::contentOf;
using ye::test::put;

// Temporaries have names starting with a dot, which QDir leaves out unless Hidden is asked for.
QStringList hiddenFiles(const QString& dir) {
  return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System).filter(u".part");
}

// A limit on the size of files this process writes: a write beyond it fails as on a full disk.
class FileSizeLimit {
 public:
  // By default SIGXFSZ ends the process, so it is ignored to make the oversized write return an
  // error. Only the soft limit is lowered; the hard one stays, so the destructor can raise the
  // limit again without privileges.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &m_old);
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = m_old;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // The limit goes back before the signal handler, so the default action is never in force while
  // the low limit still applies.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_oldHandler);
  }

 private:
  rlimit m_old{};
  void (*m_oldHandler)(int) = nullptr;
};

TEST(OutputFile, AWriteThatDoesNotFitLeavesTheOldFileAndNamesTheTarget) {
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("listing.pdf"));
  put(target, "the good old listing");

  Status s;
  {
    // The inner block ends the limit before the checks, which should not run under it. The 64 KiB
    // of content is far beyond the 4096 bytes allowed.
    FileSizeLimit limit(4096);
    s = writeWholeFile(target, QByteArray(64 * 1024, 'x'));
  }
  ASSERT_FALSE(s);
  // The user knows the target, not the temporary, so the message must name the former and never
  // show the .part name.
  EXPECT_TRUE(s.message().contains(QDir::toNativeSeparators(target))) << s.message().toStdString();
  EXPECT_TRUE(s.message().contains(QStringLiteral("file too large"))) << s.message().toStdString();
  EXPECT_FALSE(s.message().contains(QStringLiteral(".part")));
  EXPECT_EQ(contentOf(target), QByteArray("the good old listing"));
  EXPECT_TRUE(hiddenFiles(dir.path()).isEmpty());
}

TEST(OutputFile, ALinkAtTheTargetIsReplacedNotWrittenThrough) {
  QTemporaryDir dir;
  const QString victim = dir.filePath(QStringLiteral("victim.txt"));
  put(victim, "not to be touched");
  const QString target = dir.filePath(QStringLiteral("out.pdf"));
  ASSERT_TRUE(QFile::link(victim, target));

  ASSERT_TRUE(writeWholeFile(target, "new"));
  EXPECT_FALSE(QFileInfo(target).isSymLink());
  EXPECT_EQ(contentOf(target), QByteArray("new"));
  EXPECT_EQ(contentOf(victim), QByteArray("not to be touched"));
  // Users outside the owner and group must have neither read nor write permission on the new file.
  EXPECT_EQ(QFileInfo(target).permissions() & (QFile::ReadOther | QFile::WriteOther),
            QFile::Permissions());
}

TEST(OutputFile, TemporariesOfStoppedWritersGoThoseBeingWrittenStay) {
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("IR8A.txt"));
  const QString stopped = dir.filePath(QStringLiteral(".IR8A.txt.0badf00d.part"));
  const QString other = dir.filePath(QStringLiteral(".IR8S.txt.0badf00d.part"));
  put(stopped, "half a file");
  put(other, "another target's");

  // Keeps its own temporary open during the cleanup below, standing for a second writer at work on
  // the same target.
  OutputFile running(target);
  ASSERT_TRUE(running.open());
  ASSERT_TRUE(running.write("being written"));

  // Matching goes by target name: the IR8S temporary has the same suffix but belongs to another
  // file and must stay.
  const QStringList removed = removeLeftoverTemporaries(target);
  EXPECT_EQ(removed, QStringList{QStringLiteral(".IR8A.txt.0badf00d.part")});
  EXPECT_FALSE(QFileInfo::exists(stopped));
  EXPECT_TRUE(QFileInfo::exists(other));
  EXPECT_TRUE(QFileInfo::exists(running.temporary()));

  // Committing after the cleanup proves the running writer's temporary was left usable, not merely
  // present.
  ASSERT_TRUE(running.commit());
  EXPECT_EQ(contentOf(target), QByteArray("being written"));
}

}  // namespace
}  // namespace ye
