#include "host/posix/rename_no_replace.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "harness/scratch.h"
#include "host/posix/lookup.h"

namespace vortelin {
namespace {

using harness::Listing;
using harness::ScratchDirectory;

// The host's calls, but for what a case steers: a file system without
// RENAME_NOREPLACE (and without links, when asked), and a call of those
// that come after the packet stands under its new name failing.
class SteeredCalls : public SpoolCalls {
 public:
  bool noReplace = false;  // RENAME_NOREPLACE works
  bool links = true;       // the file system is known to have hard links
  int unlinkError = 0;     // unlink() fails so
  int removeError = 0;     // rmdir() fails so
  int syncError = 0;       // fsync() of the packet directory fails so
  ino_t packetDirectory = 0;
  std::string host = "here";
  // Called inside link(), after the link is made.
  std::function<void()> duringLink;
  std::function<void()> duringUnlink;
  bool madeQueue = false;

  int renameNoReplace(int fromDirectory, const char* from, int toDirectory,
                      const char* to) override {
    if (!noReplace) return errno = EINVAL, -1;
    return SpoolCalls::renameNoReplace(fromDirectory, from, toDirectory, to);
  }
  int link(int fromDirectory, const char* from, int toDirectory,
           const char* to) override {
    if (!links) return errno = EPERM, -1;
    const int result = SpoolCalls::link(fromDirectory, from, toDirectory, to);
    if (duringLink) duringLink();
    return result;
  }
  int unlink(int directory, const char* name) override {
    if (duringUnlink) duringUnlink();
    if (unlinkError != 0) return errno = unlinkError, -1;
    return SpoolCalls::unlink(directory, name);
  }
  int removeDirectory(int directory, const char* name) override {
    if (removeError != 0) return errno = removeError, -1;
    return SpoolCalls::removeDirectory(directory, name);
  }
  int makeDirectory(int directory, const char* name) override {
    madeQueue = true;
    return SpoolCalls::makeDirectory(directory, name);
  }
  int sync(int fd) override {
    struct stat status;
    if (syncError != 0 && ::fstat(fd, &status) == 0 &&
        status.st_ino == packetDirectory) {
      return errno = syncError, -1;
    }
    return SpoolCalls::sync(fd);
  }
  bool linksWork(int) override { return links; }
  std::string hostName() override { return host; }
  pid_t processId() override { return 7; }
  int random(std::uint64_t& bits) override {
    bits = 0xabc;
    return 0;
  }
};

constexpr char kEntry[] =
    ".vortelin/uhere.7.0000000000000abc+OUTBOUND.PKT+OU060190.PKT";

class RenameNoReplaceTest : public ::testing::Test {
 protected:
  RenameNoReplaceTest() {
    scratch.addFile("OUTBOUND.PKT", "packet");
    spool.reset(::open(scratch.path().c_str(), O_RDONLY | O_DIRECTORY));
    struct stat status;
    ::fstat(spool.get(), &status);
    calls.packetDirectory = status.st_ino;
  }

  HostError rename(std::string& left) {
    return renameNoReplace(spool.get(), "OUTBOUND.PKT", spool.get(),
                           "OU060190.PKT", calls, &left);
  }

  ScratchDirectory scratch;
  UniqueFd spool;
  SteeredCalls calls;
};

// Once the packet stands under its new name the rename has worked: what
// fails after that is told as left behind, never as a failed rename that
// would have the packet saved again, on every way a rename goes.
TEST_F(RenameNoReplaceTest, WhatFailsAfterTheSaveIsToldAsLeftBehind) {
  struct Case {
    const char* what;
    bool noReplace, links;
    int unlinkError, removeError, syncError;
    std::string left;
    Listing after;
  };
  const Listing saved = {{"OU060190.PKT", "packet"}};
  const Case cases[] = {
      {"the queue name cannot be removed",
       false,
       true,
       EIO,
       0,
       0,
       std::string(kEntry) + " could not be removed: Input/output error",
       {{"OU060190.PKT", "packet"}, {".vortelin/", ""}, {kEntry, "packet"}}},
      {"the queue cannot be removed",
       false,
       true,
       0,
       EPERM,
       0,
       "the empty queue .vortelin could not be removed: Operation not "
       "permitted",
       {{"OU060190.PKT", "packet"}, {".vortelin/", ""}}},
      {"the directory cannot be synced after the link", false, true, 0, 0, EIO,
       "the directory could not be synced: Input/output error", saved},
      {"the directory cannot be synced without links", false, false, 0, 0, EIO,
       "the directory could not be synced: Input/output error", saved},
      {"the directory cannot be synced on the native way", true, true, 0, 0,
       EIO, "the directory could not be synced: Input/output error", saved},
      {"nothing", false, true, 0, 0, 0, "", saved},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    calls.noReplace = c.noReplace;
    calls.links = c.links;
    calls.unlinkError = c.unlinkError;
    calls.removeError = c.removeError;
    calls.syncError = c.syncError;
    std::string left;
    EXPECT_EQ(rename(left), HostError::none);
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(scratch.list(), c.after);
    std::filesystem::remove_all(scratch / ".vortelin");
    std::filesystem::remove(scratch / "OU060190.PKT");
    scratch.addFile("OUTBOUND.PKT", "packet");
  }
}

TEST_F(RenameNoReplaceTest, WithoutLinksNothingGoesThroughTheQueue) {
  calls.links = false;
  std::string left;
  ASSERT_EQ(rename(left), HostError::none);
  EXPECT_FALSE(calls.madeQueue);
  EXPECT_EQ(scratch.list(), (Listing{{"OU060190.PKT", "packet"}}));
  // The name found taken under the lock is never renamed onto.
  scratch.addFile("OUTBOUND.PKT", "second");
  EXPECT_EQ(rename(left), HostError::alreadyExists);
  EXPECT_EQ(scratch.list(),
            (Listing{{"OU060190.PKT", "packet"}, {"OUTBOUND.PKT", "second"}}));
}

int terminations = 0;
extern "C" void countTermination(int) { ++terminations; }

// A TERM between the link and the unlink would leave the packet under two
// names; it takes effect once both are done.
TEST_F(RenameNoReplaceTest, TheTerminatingSignalsWaitForTheUnlink) {
  struct sigaction counting = {}, before;
  counting.sa_handler = countTermination;
  sigemptyset(&counting.sa_mask);
  ASSERT_EQ(sigaction(SIGTERM, &counting, &before), 0);
  terminations = 0;
  int atUnlink = -1;
  calls.duringLink = [] { ::raise(SIGTERM); };
  calls.duringUnlink = [&] { atUnlink = terminations; };
  std::string left;
  EXPECT_EQ(rename(left), HostError::none);
  sigaction(SIGTERM, &before, nullptr);
  EXPECT_EQ(atUnlink, 0);
  EXPECT_EQ(terminations, 1);
  EXPECT_EQ(scratch.list(), (Listing{{"OU060190.PKT", "packet"}}));
}

}  // namespace
}  // namespace vortelin
