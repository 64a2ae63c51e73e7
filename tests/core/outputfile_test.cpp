#include "env/outputfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "core/file_bytes.h"

namespace {

using namespace tlm;
using tlm::test::ReadAll;
using tlm::test::WriteAll;
namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

class OutputFile : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const {
    return dir.filePath(name.c_str()).toStdString();
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path().toStdString()))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  static struct stat Stat(const std::string& name) {
    struct stat st {};
    EXPECT_EQ(::lstat(name.c_str(), &st), 0) << name;
    return st;
  }

  QTemporaryDir dir;
};

TEST_F(OutputFile, ReplacesAnOrdinaryFileInOneStepKeepingItsModeAndOwner) {
  const std::string name = Path("a.csv");
  WriteAll(name, "old contents that are longer than the new ones\n");
  ASSERT_EQ(::chmod(name.c_str(), 0640), 0);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(name.c_str(), kNobody, kNobody), 0);
  }
  const ino_t before = Stat(name).st_ino;

  std::string reason;
  ASSERT_TRUE(WriteOutputFile(name, "new\n", reason)) << reason;
  EXPECT_EQ(ReadAll(name), "new\n");
  const struct stat after = Stat(name);
  EXPECT_NE(after.st_ino, before);  // renamed over, not written into
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(after.st_uid, kNobody);
  }
  EXPECT_EQ(Names(), std::vector<std::string>{"a.csv"});  // no temporary file left

  // A new name gets the usual mode of a new file.
  const mode_t mask = ::umask(022);
  ASSERT_TRUE(WriteOutputFile(Path("b.csv"), "b", reason)) << reason;
  ::umask(mask);
  EXPECT_EQ(Stat(Path("b.csv")).st_mode & 07777, 0644u);
}

TEST_F(OutputFile, FollowsLinksAndKeepsHardLinks) {
  const std::string target = Path("target.svg");
  WriteAll(target, "old");
  ASSERT_EQ(::symlink("target.svg", Path("link.svg").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere/new.svg", Path("dangling.svg").c_str()), 0);
  std::string reason;
  ASSERT_TRUE(WriteOutputFile(Path("link.svg"), "through the link", reason)) << reason;
  EXPECT_TRUE(S_ISLNK(Stat(Path("link.svg")).st_mode));
  EXPECT_EQ(ReadAll(target), "through the link");

  // A rename would part the names; both must show the new contents.
  ASSERT_EQ(::link(target.c_str(), Path("second.svg").c_str()), 0);
  ASSERT_TRUE(WriteOutputFile(Path("second.svg"), "both", reason)) << reason;
  EXPECT_EQ(ReadAll(target), "both");
  EXPECT_EQ(Stat(target).st_nlink, 2u);

  // A link into a missing folder says so and creates nothing.
  EXPECT_FALSE(WriteOutputFile(Path("dangling.svg"), "x", reason));
  EXPECT_EQ(reason, "No such file or directory");
}

TEST_F(OutputFile, RefusesFoldersAndNamesThatAreNotUtf8) {
  const std::string folder = Path("folder");
  ASSERT_TRUE(fs::create_directory(folder));
  std::string reason;
  EXPECT_FALSE(WriteOutputFile(folder, "x", reason));
  EXPECT_EQ(reason, "It is a folder.");
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(fs::is_empty(folder));

  // Built by hand: Path() would turn the byte into U+FFFD.
  EXPECT_FALSE(WriteOutputFile(dir.path().toStdString() + "/M\xE4rz.csv", "x", reason));
  EXPECT_EQ(reason, "The file name is not valid UTF-8.");
  EXPECT_FALSE(WriteOutputFile("", "x", reason));
  EXPECT_EQ(Names(), std::vector<std::string>{"folder"});
}

// The reader runs in a child process, as a shell's "cat fifo" would.
TEST_F(OutputFile, WritesIntoAFifoThatStaysAFifo) {
  const std::string fifo = Path("pipe");
  const std::string copy = Path("copy");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int in = ::open(fifo.c_str(), O_RDONLY);
    const int out = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    char buffer[4096];
    ssize_t n = 0;
    while (in >= 0 && out >= 0 && (n = ::read(in, buffer, sizeof buffer)) > 0)
      if (::write(out, buffer, static_cast<std::size_t>(n)) != n) ::_exit(1);
    ::_exit(in >= 0 && out >= 0 && n == 0 ? 0 : 1);
  }
  const std::string bytes(100000, 'x');
  std::string reason;
  EXPECT_TRUE(WriteOutputFile(fifo, bytes, reason)) << reason;
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ReadAll(copy), bytes);
  EXPECT_TRUE(S_ISFIFO(Stat(fifo).st_mode));
}

// Devices of our own in the test folder: the null device swallows, the full device fails
// with the system's reason. Making them needs root.
TEST_F(OutputFile, WritesIntoDevicesThatStayDevices) {
  if (::geteuid() != 0) GTEST_SKIP() << "mknod needs root";
  const std::string null = Path("null"), full = Path("full");
  ASSERT_EQ(::mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  ASSERT_EQ(::mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
  std::string reason;
  EXPECT_TRUE(WriteOutputFile(null, std::string(50000, 'n'), reason)) << reason;
  EXPECT_FALSE(WriteOutputFile(full, "x", reason));
  EXPECT_EQ(reason, "No space left on device");
  for (const std::string& name : {null, full}) {
    const struct stat st = Stat(name);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << name;
    EXPECT_EQ(st.st_size, 0);
  }
  EXPECT_EQ(Names(), (std::vector<std::string>{"full", "null"}));
}

// A read-only folder takes a writable file in place but no new one; a read-only file is not
// replaced. Root passes every permission check, so the user without rights is played by a
// child process that gives up root.
TEST_F(OutputFile, PermissionsAreThoseOfTheShell) {
  const std::string folder = Path("ro");
  const std::string file = folder + "/kept.csv";
  ASSERT_TRUE(fs::create_directory(folder));
  WriteAll(file, "old contents\n");
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(dir.path().toStdString().c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown(folder.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown(file.c_str(), kNobody, kNobody), 0);
  }
  // A read-only file in a folder that would let us replace it.
  const std::string locked = Path("locked.csv");
  WriteAll(locked, "locked\n");
  ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
  if (root) {
    ASSERT_EQ(::chown(locked.c_str(), kNobody, kNobody), 0);
  }
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  const pid_t child = root ? ::fork() : 0;
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (root && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(3);
    std::string reason;
    const bool inPlace = WriteOutputFile(file, "new\n", reason);
    const bool created = WriteOutputFile(folder + "/new.csv", "x", reason);
    const bool refusedNew = !created && reason == "Permission denied";
    const bool readOnly = WriteOutputFile(locked, "x", reason);
    const int code = inPlace && refusedNew && !readOnly && reason == "Permission denied" ? 0 : 1;
    if (root) ::_exit(code);
    EXPECT_EQ(code, 0) << reason;
  } else {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  EXPECT_EQ(ReadAll(file), "new\n");
  EXPECT_FALSE(fs::exists(folder + "/new.csv"));
  EXPECT_EQ(ReadAll(locked), "locked\n");
  ::chmod(folder.c_str(), 0755);
}

// Only temporary files of this program whose process has ended go, whoever's folder it is.
TEST_F(OutputFile, LeftoverTemporaryFilesOfEndedProcessesAreRemoved) {
  const pid_t ended = ::fork();
  ASSERT_GE(ended, 0);
  if (ended == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
  const std::string gone = std::to_string(ended);
  const bool root = ::geteuid() == 0;
  struct Case {
    std::string name;
    bool removed;
  };
  const std::vector<Case> cases = {
      {".a.csv." + gone + "-0.tmp", true},
      {".x y.nwd." + gone + "-12.tmp", true},
      {".a.csv.1-0.tmp", false},  // a process that runs
      {"a.csv." + gone + "-0.tmp", false},
      {".a.csv." + gone + ".tmp", false},
      {".a.csv." + gone + "-0.tmp.bak", false},
      {".." + gone + "-0.tmp", false},
      {".a.csv.0" + gone + "-0.tmp", false},
  };
  for (const Case& c : cases) WriteAll(Path(c.name), "left over");
  // Not an ordinary file of ours: a folder, a link, another user's file.
  const std::string folder = ".d.csv." + gone + "-0.tmp";
  const std::string link = ".l.csv." + gone + "-0.tmp";
  const std::string foreign = ".f.csv." + gone + "-0.tmp";
  ASSERT_TRUE(fs::create_directory(Path(folder)));
  ASSERT_EQ(::symlink("a.csv", Path(link).c_str()), 0);
  WriteAll(Path(foreign), "theirs");
  if (root) {
    ASSERT_EQ(::chown(Path(foreign).c_str(), kNobody, kNobody), 0);
  }

  std::string reason;
  ASSERT_TRUE(WriteOutputFile(Path("b.csv"), "new\n", reason)) << reason;
  const std::vector<std::string> names = Names();
  for (const Case& c : cases)
    EXPECT_EQ(std::count(names.begin(), names.end(), c.name), c.removed ? 0 : 1) << c.name;
  for (const std::string& kept : {folder, link})
    EXPECT_EQ(std::count(names.begin(), names.end(), kept), 1) << kept;
  if (root) {
    EXPECT_EQ(std::count(names.begin(), names.end(), foreign), 1);
  }
  EXPECT_EQ(ReadAll(Path("b.csv")), "new\n");
}

// Pieces of every size, empty ones among them, and more than one call of the system takes,
// come out joined in order on every path a file can take.
TEST_F(OutputFile, PiecesAreWrittenJoinedInOrder) {
  std::vector<std::string> texts;
  for (int i = 0; i < 300; ++i)
    texts.push_back(i % 7 == 3 ? std::string() : std::string(1 + i * 37 % 5000, 'a' + i % 26));
  texts.push_back(std::string(200000, 'z'));
  const std::vector<std::string_view> pieces(texts.begin(), texts.end());
  std::string joined;
  for (const std::string& t : texts) joined += t;
  const std::string longer(joined.size() + 1000, 'o');

  WriteAll(Path("replaced.csv"), longer);
  WriteAll(Path("linked.csv"), longer);
  ASSERT_EQ(::link(Path("linked.csv").c_str(), Path("second.csv").c_str()), 0);
  for (const char* name : {"new.csv", "replaced.csv", "linked.csv"}) {
    for (const TOutputSync sync : {TOutputSync::osDisk, TOutputSync::osNone}) {
      std::string reason;
      EXPECT_TRUE(WriteOutputFile(Path(name), pieces, reason, sync)) << name << ": " << reason;
      EXPECT_EQ(ReadAll(Path(name)), joined) << name;
    }
  }
  EXPECT_EQ(ReadAll(Path("second.csv")), joined);

  // Nothing but empty pieces, or none at all, is an empty file.
  const std::vector<std::string_view> empty(3);
  std::string reason;
  ASSERT_TRUE(WriteOutputFile(Path("replaced.csv"), empty, reason)) << reason;
  EXPECT_EQ(Stat(Path("replaced.csv")).st_size, 0);
  WriteAll(Path("replaced.csv"), "old");
  ASSERT_TRUE(WriteOutputFile(Path("replaced.csv"), TOutputPieces(), reason)) << reason;
  EXPECT_EQ(Stat(Path("replaced.csv")).st_size, 0);
  EXPECT_EQ(Names(),
            (std::vector<std::string>{"linked.csv", "new.csv", "replaced.csv", "second.csv"}));
}

// A disk that fills up while the file is written: a small tmpfs mounted in the test folder,
// which needs root. The file replaced stays as it was and no temporary file is left, whether
// the bytes are forced onto the disk or not.
TEST_F(OutputFile, AFullDiskLeavesTheOldFileAsItWas) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
  const std::string disk = Path("disk");
  ASSERT_TRUE(fs::create_directory(disk));
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=256k") != 0)
    GTEST_SKIP() << "no tmpfs can be mounted here";
  const std::string name = disk + "/a.csv";
  WriteAll(name, "old\n");
  const std::string big(400 * 1024, 'x');
  const std::string_view halves[] = {std::string_view(big).substr(0, 1000),
                                     std::string_view(big).substr(1000)};
  for (const TOutputSync sync : {TOutputSync::osDisk, TOutputSync::osNone}) {
    std::string reason;
    EXPECT_FALSE(WriteOutputFile(name, halves, reason, sync));
    EXPECT_EQ(reason, "No space left on device");
    EXPECT_EQ(ReadAll(name), "old\n");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(disk)) names.push_back(e.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"a.csv"});
  }
  // Room for what fits is still there.
  std::string reason;
  EXPECT_TRUE(WriteOutputFile(name, big.substr(0, 100 * 1024), reason, TOutputSync::osNone))
      << reason;
  EXPECT_EQ(Stat(name).st_size, 100 * 1024);
  ASSERT_EQ(::umount(disk.c_str()), 0);
}

// A write the system cuts short (here at the process's file size limit) fails with its
// reason and leaves no half file behind.
TEST_F(OutputFile, AWriteCutShortFailsWithoutAHalfFile) {
  const std::string name = Path("a.csv");
  WriteAll(name, "old\n");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{10000, 10000};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(2);
    const std::string text(30000, 'x');
    const std::string_view pieces[] = {std::string_view(text).substr(0, 9000),
                                       std::string_view(text).substr(9000)};
    std::string reason;
    const bool ok = WriteOutputFile(name, pieces, reason, TOutputSync::osDisk);
    ::_exit(!ok && reason == "File too large" ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ReadAll(name), "old\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"a.csv"});
}

TEST_F(OutputFile, SameFileThroughAnotherNameOrALink) {
  WriteAll(Path("c.nwd"), "[Global]\n");
  ASSERT_EQ(::symlink("c.nwd", Path("l.nwd").c_str()), 0);
  EXPECT_TRUE(IsSameFile(Path("c.nwd"), Path("l.nwd")));
  EXPECT_TRUE(IsSameFile(Path("c.nwd"), dir.path().toStdString() + "/./c.nwd"));
  EXPECT_FALSE(IsSameFile(Path("c.nwd"), Path("other.nwd")));
}

}  // namespace
