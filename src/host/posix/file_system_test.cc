/*
 * Drives the file system against real entries on disk. A test plants files in their host spelling
 * through `scratch`, or through a disk of its own, then reaches them by DOS names that
 * parseDosPath() has parsed. opened() runs a whole open, read and close and folds contents or
 * error into one string, while probe() keeps just the error; tests that need a file to stay open
 * call `files` directly. Relative names depend on the working directory, so a test that needs
 * another one enters it with a further WorkingDirectory.
 */
#include "host/posix/file_system.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "harness/scratch.h"
#include "host/posix/shown_name.h"
#include "host/testing/lookup_cases.h"

namespace vortelin {
namespace {

using harness::ScratchDirectory;
using harness::WorkingDirectory;

// Each test runs in a scratch directory that is also the working directory.
class PosixFileSystemTest : public ::testing::Test {
 protected:
  // The contents of the file that `name` opens, or why it does not open.
  std::string opened(std::string_view name) {
    // A failed open is returned as text in the form failure() builds, so that one string
    // comparison covers both outcomes.
    FileHandle file = -1;
    if (HostError error = files.open(parseDosPath(name), file).error;
        error != HostError::none) {
      return "error " + std::to_string(static_cast<int>(error.kind()));
    }
    std::string contents;
    // Three bytes, so that longer contents have to be joined from several reads: "packet" does not
    // fit in one. The loop ends on a count of zero, which is how read() reports the end of the
    // file.
    char buffer[3];
    std::size_t count = 0;
    do {
      EXPECT_EQ(files.read(file, buffer, count), HostError::none);
      contents.append(buffer, count);
    } while (count != 0);
    EXPECT_EQ(files.close(file), HostError::none);
    return contents;
  }
  // Reduces the Failure to its error, for tests that compare the kind of answer and not its words.
  HostError probe(std::string_view name, FileKind kind = FileKind::openable) {
    return files.probe(parseDosPath(name), kind).error;
  }
  // What `failure` tells.
  static std::string told(const Failure& failure) {
    BoundedText<480> text;
    failure.tellInto(text);
    return std::string(text.text());
  }
  // The same text that opened() returns when an open ends in `error`, for use as the expected
  // value.
  static std::string failure(HostError error) {
    return "error " + std::to_string(static_cast<int>(error.kind()));
  }
  // The scratch directory as a rooted DOS name with backslashes.
  std::string dosRoot() const {
    // No drive is put in front: /tmp/x becomes \tmp\x, and callers add "C:" or "D:" themselves.
    std::string root = scratch.path();
    std::replace(root.begin(), root.end(), '/', '\\');
    return root;
  }

  // The order of these members matters. `inside` is built from the path of `scratch`, and as
  // destruction runs in reverse, the working directory is left before the scratch directory goes.
  ScratchDirectory scratch;
  WorkingDirectory inside{scratch.path()};
  PosixFileSystem files;
};

TEST_F(PosixFileSystemTest, LookupFindsEachPartAsDosWould) {
  // Where the host's file system ignores case, two names that differ only in case cannot stand
  // side by side, so cases that need such a pair are passed over.
  const bool foldsCase = scratch.foldsCase();
  for (const testing::LookupCase& c : testing::lookupCases()) {
    SCOPED_TRACE(c.what);
    if (foldsCase && !testing::holdsWhereCaseIsFolded(c.disk)) continue;
    // Each case gets a disk of its own, so that entries of an earlier case cannot answer for it.
    // Each file holds its own name, so the contents that opened() returns tell which entry the
    // lookup chose.
    ScratchDirectory disk;
    for (const std::string& file : c.disk) disk.addFile(file, file);
    WorkingDirectory there(disk.path());
    EXPECT_EQ(opened(c.name), c.found);
    const HostError probed = probe(c.name);
    // Probe and open have to agree on whether the name is found; the kind of error is checked for
    // the open alone.
    if (c.found.starts_with("error ")) {
      EXPECT_NE(probed, HostError::none);
    } else {
      EXPECT_EQ(probed, HostError::none);
    }
  }
}

TEST_F(PosixFileSystemTest, RootedNamesStartAtTheHostRoot) {
  scratch.addFile("spool/outbound.pkt", "packet");
  const std::string root = dosRoot();
  {
    // The working directory plays no part in a rooted name.
    WorkingDirectory elsewhere("/");
    EXPECT_EQ(opened(root + "\\SPOOL\\OUTBOUND.PKT"), "packet");
    EXPECT_EQ(opened("C:" + root + "\\SPOOL\\OUTBOUND.PKT"), "packet");
    EXPECT_EQ(opened("c:" + scratch.path() + "/spool/outbound.pkt"), "packet");
    EXPECT_EQ(probe(root + "\\SPOOL\\OUTBOUND.PKT"), HostError::none);
    // The same file by its relative name is not found from "/", which shows that the working
    // directory really was elsewhere for the checks above.
    EXPECT_NE(probe("SPOOL\\OUTBOUND.PKT"), HostError::none);
  }
  EXPECT_EQ(opened("SPOOL\\OUTBOUND.PKT"), "packet");
  // The rest of the name leads to a file that exists, so the drive letter alone makes this fail.
  EXPECT_EQ(opened("D:" + root + "\\SPOOL\\OUTBOUND.PKT"),
            failure(HostError::pathNotFound));
}

TEST_F(PosixFileSystemTest, AFifoOpensAtOnceButIsNoRegularFile) {
  // Nothing has the FIFO open for writing, so a plain blocking open for reading would wait here
  // and the test would hang.
  ASSERT_EQ(::mkfifo((scratch / "outbound.pkt").c_str(), 0600), 0);
  EXPECT_EQ(probe("OUTBOUND.PKT"), HostError::none);
  EXPECT_EQ(probe("OUTBOUND.PKT", FileKind::regular),
            HostError::notRegularFile);
  EXPECT_EQ(opened("OUTBOUND.PKT"), failure(HostError::notRegularFile));
}

TEST_F(PosixFileSystemTest, OnlyRegularFilesAndLinksToThemAreRegular) {
  scratch.addFile("real.pkt", "real");
  std::filesystem::create_symlink("real.pkt", scratch / "link.pkt");
  std::filesystem::create_symlink("/dev/null", scratch / "device.pkt");
  scratch.addDirectory("dir.pkt");
  struct Case {
    const char* name;
    HostError regular;
  };
  // The symbolic links are judged by what they lead to: link.pkt counts as regular through
  // real.pkt, device.pkt does not because /dev/null is a character device.
  const Case cases[] = {
      {"REAL.PKT", HostError::none},
      {"LINK.PKT", HostError::none},
      {"DEVICE.PKT", HostError::notRegularFile},
      {"DIR.PKT", HostError::isDirectory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(probe(c.name, FileKind::regular), c.regular);
    // The link has to yield the contents of its target, hence "real" for both names that succeed.
    EXPECT_EQ(opened(c.name),
              c.regular == HostError::none ? "real" : failure(c.regular));
  }
  // The device fails only the stricter question: it can be opened, though it is not a regular
  // file.
  EXPECT_EQ(probe("DEVICE.PKT"), HostError::none);
}

TEST_F(PosixFileSystemTest, EntriesThatCannotBeOpenedAreAbsent) {
  // A socket cannot be opened at all.
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = scratch / "socket.pkt";
  // sun_path is a small fixed array. The strict comparison leaves room for the terminating null,
  // which the copy does not write but the zeroed structure already holds.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  socketPath.copy(address.sun_path, socketPath.size());
  // Binding is what creates the socket's entry in the directory.
  ASSERT_EQ(
      ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address),
      0);
  // Nor a link that leads nowhere, or only to itself.
  std::filesystem::create_symlink("nowhere", scratch / "dangling.pkt");
  std::filesystem::create_symlink("loop.pkt", scratch / "loop.pkt");

  for (const char* name : {"SOCKET.PKT", "DANGLING.PKT", "LOOP.PKT"}) {
    SCOPED_TRACE(name);
    FileHandle file = -1;
    EXPECT_NE(probe(name), HostError::none);
    // A refused open must also leave no record behind, or openNames() would list a file that is
    // not open.
    EXPECT_NE(files.open(parseDosPath(name), file), HostError::none);
    EXPECT_TRUE(files.openNames().empty());
  }
  ::close(listener);
}

TEST_F(PosixFileSystemTest, ADanglingExactSpellingHidesACaseVariant) {
  std::filesystem::create_symlink("nowhere", scratch / "OUTBOUND.PKT");
  scratch.addFile("outbound.pkt");
  // The exact spelling is settled on first, and its dangling link ends the search, although the
  // lower-case file could be opened.
  EXPECT_EQ(probe("OUTBOUND.PKT"), HostError::notFound);
  // It is also the bytewise-first variant of any other spelling.
  EXPECT_EQ(probe("Outbound.pkt"), HostError::notFound);
  // Here the regular file is the exact spelling, so the link is passed by. Above, the link came
  // first because 'O' (0x4F) sorts before 'o' (0x6F).
  EXPECT_EQ(probe("outbound.pkt"), HostError::none);
}

TEST_F(PosixFileSystemTest, AnUnreadableFileIsRefused) {
  if (::geteuid() == 0) GTEST_SKIP() << "root opens every file";
  scratch.addFile("outbound.pkt");
  // With no permission bits the entry is still found, so the answer has to be a refusal and not an
  // absence.
  ASSERT_EQ(::chmod((scratch / "outbound.pkt").c_str(), 0), 0);
  EXPECT_EQ(probe("OUTBOUND.PKT"), HostError::accessDenied);
  FileHandle file = -1;
  EXPECT_EQ(files.open(parseDosPath("OUTBOUND.PKT"), file),
            HostError::accessDenied);
}

TEST_F(PosixFileSystemTest, OpenFilesAreKeptUnderTheNamesGiven) {
  scratch.addFile("vortelin.dat", "config");
  scratch.addFile("spool/x.pkt", "x");
  FileHandle config = -1, packet = -1;
  ASSERT_EQ(files.open(parseDosPath("VORTELIN.DAT"), config), HostError::none);
  ASSERT_EQ(files.open(parseDosPath("spool/X.PKT"), packet), HostError::none);
  // The names come back in the order of opening and spelled as the caller gave them, not as the
  // directory lists them.
  EXPECT_EQ(files.openNames(),
            (std::vector<std::string>{"VORTELIN.DAT", "spool/X.PKT"}));

  char buffer[16];
  std::size_t count = 0;
  ASSERT_EQ(files.read(config, buffer, count), HostError::none);
  EXPECT_EQ(std::string(buffer, count), "config");
  // Reading at the end of the file is a success with a count of zero, not an error.
  ASSERT_EQ(files.read(config, buffer, count), HostError::none);
  EXPECT_EQ(count, 0u);

  ASSERT_EQ(files.close(config), HostError::none);
  EXPECT_EQ(files.openNames(), std::vector<std::string>{"spool/X.PKT"});
  // A handle is dead once closed: closing it again or reading from it has to fail, while the other
  // file stays open.
  EXPECT_NE(files.close(config), HostError::none);
  EXPECT_NE(files.read(config, buffer, count), HostError::none);

  ASSERT_EQ(files.open(parseDosPath("VORTELIN.DAT"), config), HostError::none);
  EXPECT_EQ(files.closeAll(), HostError::none);
  EXPECT_TRUE(files.openNames().empty());
  // closeAll() ends `packet` too, though it was opened before `config` was closed and reopened.
  // Calling it again with nothing open succeeds.
  EXPECT_NE(files.read(packet, buffer, count), HostError::none);
  EXPECT_EQ(files.closeAll(), HostError::none);
}

TEST_F(PosixFileSystemTest, ProbeLeavesNothingOpen) {
  scratch.addFile("outbound.pkt");
  // Listing /proc/self/fd itself needs a descriptor. It is open during both counts alike, so it
  // cancels out in the comparison.
  const auto descriptors = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                         std::filesystem::directory_iterator());
  };
  const auto before = descriptors();
  // In turn: a file that is found, a missing file, a missing directory, a file used as a
  // directory, and a directory. The early exits have to release what they opened as well.
  for (const char* name :
       {"OUTBOUND.PKT", "NONE.PKT", "NOSUCH\\X.PKT", "OUTBOUND.PKT\\X", "."}) {
    probe(name);
  }
  EXPECT_EQ(descriptors(), before);
}

TEST_F(PosixFileSystemTest, RelativeNamesStartAtTheWorkingDirectoryItself) {
  // The working directory's own name is never looked up as a DOS name: a
  // part ending in a period stays as it is, and a sibling spelled like its
  // DOS reading plays no part.
  for (const char* sibling : {"spool", "SPOOL", ""}) {
    SCOPED_TRACE(sibling);
    ScratchDirectory disk;
    disk.addFile("spool./OUTBOUND.PKT", "cwd");
    // The empty string stands for no sibling at all. Only the file in "spool." is given the
    // contents "cwd", so reading them back proves which directory was used.
    if (*sibling != '\0') disk.addFile(std::string(sibling) + "/OUTBOUND.PKT");
    WorkingDirectory there(disk / "spool.");
    EXPECT_EQ(opened("OUTBOUND.PKT"), "cwd");
    EXPECT_EQ(files.rename(parseDosPath("OUTBOUND.PKT"),
                           parseDosPath("OU060190.PKT")),
              HostError::none);
    // The rename has to act in "spool." too, not in the sibling.
    EXPECT_EQ(disk.contentsOf("spool./OU060190.PKT"), "cwd");
  }
}

TEST_F(PosixFileSystemTest, ARemovedWorkingDirectoryIsNoCurrentDirectory) {
  scratch.addDirectory("gone");
  WorkingDirectory gone(scratch / "gone");
  // Linux lets a directory be removed while a process is working in it. The process stays there,
  // but the directory no longer has a path.
  std::filesystem::remove(scratch / "gone");
  EXPECT_EQ(files.rename(parseDosPath("X.PKT"), parseDosPath("Y.PKT")),
            HostError::noCurrentDirectory);
  EXPECT_NE(probe("VORTELIN.DAT"), HostError::none);
}

TEST_F(PosixFileSystemTest, ADeepWorkingDirectoryIsUsedWhole) {
  std::string deep;
  // Each round adds 29 characters, so the path below the scratch directory grows to 40 * 29 =
  // 1160, while each single part stays at 28.
  for (int i = 0; i < 40; ++i) deep += "/a-rather-long-directory-name";
  // Dropping the leading slash makes the name relative to the scratch directory.
  scratch.addFile(deep.substr(1) + "/x.pkt", "deep");
  WorkingDirectory there(scratch.path() + deep);
  EXPECT_EQ(opened("X.PKT"), "deep");
  EXPECT_EQ(files.rename(parseDosPath("X.PKT"), parseDosPath("Y.PKT")),
            HostError::none);
  EXPECT_EQ(opened("Y.PKT"), "deep");
}

TEST_F(PosixFileSystemTest, AFileHeldOpenIsKnownUnderEveryNameOfIt) {
  // The files sit one level down, so that a name can climb out with ".." and come back in through
  // WORK.
  scratch.addFile("work/vortelin.dat", "config");
  scratch.addFile("work/spool/open.pkt");
  scratch.addFile("work/spool/other.pkt");
  WorkingDirectory work(scratch / "work");
  EXPECT_EQ(files.heldOpen(parseDosPath("VORTELIN.DAT")), HostError::none);
  FileHandle config = -1, packet = -1;
  ASSERT_EQ(files.open(parseDosPath("VORTELIN.DAT"), config), HostError::none);
  ASSERT_EQ(files.open(parseDosPath("SPOOL\\OPEN.PKT"), packet),
            HostError::none);
  // These spellings differ from the ones used to open, in case or by "." and ".." parts, yet lead
  // to the same two files.
  for (const char* name : {"vortelin.dat", "..\\WORK\\VORTELIN.DAT",
                           "spool\\.\\open.pkt", "spool\\..\\vortelin.dat"}) {
    EXPECT_EQ(files.heldOpen(parseDosPath(name)), HostError::heldOpen) << name;
  }
  // A name without a file, a file that is not open and a directory: none of them is held, and a
  // name that finds nothing is not an error here.
  for (const char* name : {"VORTELIN.DAX", "SPOOL\\OTHER.PKT", "SPOOL\\"}) {
    EXPECT_EQ(files.heldOpen(parseDosPath(name)), HostError::none) << name;
  }
  EXPECT_EQ(files.closeAll(), HostError::none);
}

// Each failure says what was asked and why, in Linux terms: the paths as
// the call used them and the system's words.
TEST_F(PosixFileSystemTest, EachFailureSaysWhatWasAskedAndWhy) {
  scratch.addFile("SPOOL/OUTBOUND.PKT", "packet");
  // This directory differs from the new name only in case, so it blocks the rename below.
  scratch.addDirectory("SPOOL/ou060190.pkt");
  FileHandle file = -1;
  // Kept until the end of the test, where its words are checked again after other calls have
  // failed and succeeded.
  const Failure missing = files.open(parseDosPath("VORTELIN.DAT"), file);
  EXPECT_EQ(missing, HostError::notFound);
  EXPECT_EQ(missing.error.number(), ENOENT);
  EXPECT_EQ(told(missing), "VORTELIN.DAT: No such file or directory");
  const Failure directory = files.open(parseDosPath("SPOOL"), file);
  EXPECT_EQ(directory, HostError::isDirectory);
  EXPECT_EQ(told(directory), "SPOOL: Is a directory");
  // The new name taken in other case: the entry that stands is named.
  const Failure taken = files.rename(parseDosPath("SPOOL\\OUTBOUND.PKT"),
                                     parseDosPath("SPOOL\\OU060190.PKT"));
  EXPECT_EQ(taken, HostError::alreadyExists);
  EXPECT_EQ(told(taken),
            "rename SPOOL/OUTBOUND.PKT to SPOOL/OU060190.PKT: the directory "
            "SPOOL/ou060190.pkt stands there");
  // A success tells nothing; a failure told earlier stays as it was.
  const Failure found =
      files.probe(parseDosPath("SPOOL\\OUTBOUND.PKT"), FileKind::openable);
  EXPECT_EQ(found, HostError::none);
  EXPECT_EQ(told(found), "");
  EXPECT_EQ(told(missing), "VORTELIN.DAT: No such file or directory");
}

// A failure names each path as the user would type it to find the file
// from where vortelin was started: the entries as their directories list
// them, the directory of -C in front; where a directory does not stand,
// the configured name and which of its directories is missing where.
TEST_F(PosixFileSystemTest, AFailureNamesTheRealPaths) {
  scratch.addFile("spool/outbound.pkt", "packet");
  scratch.addDirectory("spool/ou060190.pkt");
  scratch.addFile("MAILSPOOLS/SPOOL/OUTBOUND.PKT", "packet");
  struct Case {
    const char* what;
    std::string shownFrom;  // as -C gives it
    std::string from, to;
    std::string told;
  };
  // MAILSPOOLS has ten characters, so its short form puts the first eight before the period and
  // the other two after: MAILSPOO.LS. The rename looks for that form and does not fall back on the
  // directory that bears the full name.
  const Case cases[] = {
      {"lower case", "", "SPOOL\\OUTBOUND.PKT", "SPOOL\\OU060190.PKT",
       "rename spool/outbound.pkt to spool/OU060190.PKT: the directory "
       "spool/ou060190.pkt stands there"},
      {"-C", "/var/spool/ftn", "SPOOL\\OUTBOUND.PKT", "SPOOL\\OU060190.PKT",
       "rename /var/spool/ftn/spool/outbound.pkt to "
       "/var/spool/ftn/spool/OU060190.PKT: the directory "
       "/var/spool/ftn/spool/ou060190.pkt stands there"},
      {"-C relative", "ftn/", "SPOOL\\OUTBOUND.PKT", "SPOOL\\OU060190.PKT",
       "rename ftn/spool/outbound.pkt to ftn/spool/OU060190.PKT: the "
       "directory ftn/spool/ou060190.pkt stands there"},
      // Opened by its short form, renamed in full form: another directory.
      {"shortened part", "", "MAILSPOOLS\\SPOOL\\OUTBOUND.PKT",
       "MAILSPOOLS\\SPOOL\\OU060190.PKT",
       "configured name MAILSPOOLS\\SPOOL\\OUTBOUND.PKT: no directory "
       "MAILSPOO.LS in ."},
      {"shortened part, -C", "/var/spool/ftn",
       "MAILSPOOLS\\SPOOL\\OUTBOUND.PKT", "MAILSPOOLS\\SPOOL\\OU060190.PKT",
       "configured name MAILSPOOLS\\SPOOL\\OUTBOUND.PKT: no directory "
       "MAILSPOO.LS in /var/spool/ftn"},
      {"no such directory", "", "SPOOL\\NOWHERE\\OUTBOUND.PKT",
       "SPOOL\\NOWHERE\\OU060190.PKT",
       "configured name SPOOL\\NOWHERE\\OUTBOUND.PKT: no directory NOWHERE "
       "in spool"},
  };
  for (const Case& c : cases) {
    // This changes the words alone. The working directory stays the scratch directory, so cases
    // with the same names meet the same entries whatever prefix is shown; "ftn/" must not lead to
    // a doubled slash.
    showNamesFrom(c.shownFrom);
    // Each of these renames is refused, so the tree stays as it was planted and the cases do not
    // depend on their order.
    EXPECT_EQ(told(files.rename(parseDosPath(c.from), parseDosPath(c.to))),
              c.told)
        << c.what;
  }
  // The prefix outlasts the call that set it, so it is cleared before the checks below, which
  // expect names without one.
  showNamesFrom("");
  // An open finds the short form, and names the entry as it stands.
  FileHandle file = -1;
  // OUTBOUND.PKT exists but is a file, so as a part on the way it counts as a missing directory.
  EXPECT_EQ(told(files.open(parseDosPath("SPOOL\\OUTBOUND.PKT\\X"), file)),
            "configured name SPOOL\\OUTBOUND.PKT\\X: no directory "
            "OUTBOUND.PKT in spool");
  EXPECT_EQ(
      told(files.probe(parseDosPath("NOWHERE\\X.PKT"), FileKind::openable)),
      "configured name NOWHERE\\X.PKT: no directory NOWHERE in .");
  // The given spelling keeps the full MAILSPOOLS; only the separators change.
  EXPECT_EQ(files
                .show(parseDosPath("MAILSPOOLS\\SPOOL\\OUTBOUND.PKT"),
                      Spelling::given)
                .path,
            "MAILSPOOLS/SPOOL/OUTBOUND.PKT");
  EXPECT_TRUE(scratch.exists("spool/outbound.pkt"));
}

}  // namespace
}  // namespace vortelin
