// The queue of a packet directory, where a rename without the no-replace
// primitive holds the packet it took: what waits there is finished by the
// next run, new packet or not; a queue another user could have filled, or
// a name that is no queue, is refused; a run never waits long for another.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

#include "harness/fault_test.h"

namespace vortelin::fault {
namespace {

using namespace harness;

const std::vector<std::string> kConfig = {"SPOOL\\", "OUTBOUND", "PKT", "MSG"};
constexpr const char* kFallback = "renameat2=EINVAL";
constexpr const char* kFallbackWithoutLinks = "renameat2=EINVAL;linkat=EPERM";

std::string firstSavedAs(std::initializer_list<std::string_view> candidates) {
  return ExpectedReport()
      .packet("SPOOL\\OUTBOUND.PKT")
      .candidates(candidates)
      .between()
      .packet("SPOOL\\OUTBOUND.MSG")
      .notFound()
      .done();
}

class QueueTest : public FaultTest {
 protected:
  void SetUp() override {
    FaultTest::SetUp();
    if (IsSkipped()) return;
    writeConfig(kConfig);
  }
  Listing spool() { return scratch_.list("SPOOL"); }
  // A run that says on standard error what it finished or found waiting.
  RunResult runNoting(RunSetup setup) {
    RunResult result = runProgram(setup, scratch_.besidePath(""));
    EXPECT_TRUE(result.exited && result.exitStatus == 0) << describeEnd(result);
    return result;
  }
};

// What a run that failed or was killed left in the queue, in this version's
// forms and in those of the version before, finished by the next run in
// order, under today's names of the name it was taken under, though no new
// packet arrived, with a line each on standard error.
TEST_F(QueueTest, WhatWaitsIsFinishedByTheNextRunWithoutANewPacket) {
  for (const char* faults : {"", kFallback, kFallbackWithoutLinks}) {
    SCOPED_TRACE(faults);
    scratch_.create({{"SPOOL/.vortelin/q1-OUTBOUND.PKT+OU053190.PKT", "one"},
                     {"SPOOL/.vortelin/c2-OUTBOUND.PKT", "two"},
                     {"SPOOL/.vortelin/l3-1-outbound.msg", "three"},
                     {"SPOOL/OU060190.PKT", "kept"}});
    const RunResult result = runNoting(faulty(faults));
    EXPECT_EQ(result.output, neitherPacketFound());
    EXPECT_EQ(spool(), (Listing{{"OU060190.PKT", "kept"},
                                {"OU060190.PK2", "one"},
                                {"OU060190.PK3", "two"},
                                {"OU060190.MSG", "three"}}));
    EXPECT_EQ(result.errorOutput,
              "vortelin: SPOOL/.vortelin/q1-OUTBOUND.PKT+OU053190.PKT, taken "
              "from OUTBOUND.PKT by an earlier run, saved as "
              "SPOOL/OU060190.PK2\n"
              "vortelin: SPOOL/.vortelin/c2-OUTBOUND.PKT, taken from "
              "OUTBOUND.PKT by an earlier run, saved as SPOOL/OU060190.PK3\n"
              "vortelin: SPOOL/.vortelin/l3-1-outbound.msg, taken from "
              "outbound.msg by an earlier run, saved as SPOOL/OU060190.MSG\n");
    std::filesystem::remove_all(scratch_ / "SPOOL");
  }
}

// An empty queue, as a run killed before it took a packet leaves it, goes
// with the next run, whichever way it renames and whether or not it finds
// a packet.
TEST_F(QueueTest, AnEmptyQueueGoesWithTheNextRun) {
  for (const char* faults : {"", kFallback}) {
    for (const bool packet : {false, true}) {
      SCOPED_TRACE(std::string(faults) + (packet ? " packet" : " none"));
      scratch_.addDirectory("SPOOL/.vortelin");
      if (packet) scratch_.create({{"SPOOL/OUTBOUND.PKT", "packet"}});
      const RunResult result = runNoting(faulty(faults));
      EXPECT_EQ(result.output, packet ? firstSavedAs({"SPOOL\\OU060190.PKT"})
                                      : neitherPacketFound());
      const Listing left =
          packet ? Listing{{"OU060190.PKT", "packet"}} : Listing{};
      EXPECT_EQ(spool(), left);
      EXPECT_EQ(result.errorOutput, "");
      std::filesystem::remove_all(scratch_ / "SPOOL");
    }
  }
}

// A packet that could not be named waits; the run after it, once the
// cause is gone, names it before it looks at the new packet.
TEST_F(QueueTest, APacketThatCouldNotBeNamedIsNamedFirstByTheNextRun) {
  scratch_.create({{"SPOOL/OUTBOUND.PKT", "first"}});
  const RunResult failed =
      run(faulty(std::string(kFallback) + ";linkat@OU060190.PKT=ENOSPC"),
          "vortelin: rename SPOOL/OUTBOUND.PKT to SPOOL/OU060190.PKT: No space "
          "left on device\n");
  EXPECT_NE(failed.output.find("Error # 5 "), std::string::npos);
  EXPECT_EQ(
      spool(),
      (Listing{
          {".vortelin/", ""},
          {".vortelin/uclient.1.0000000000000000+OUTBOUND.PKT+OU060190.PKT",
           "first"}}));
  // Still full: the waiting packet fails again, and the new one is not
  // taken the same way.
  scratch_.create({{"SPOOL/OUTBOUND.PKT", "second"}});
  const RunResult full = run(
      faulty(std::string(kFallback) + ";linkat@OU060190.PKT=ENOSPC"),
      "vortelin: rename "
      "SPOOL/.vortelin/uclient.1.0000000000000000+OUTBOUND.PKT+OU060190.PKT to "
      "SPOOL/OU060190.PKT: No space left on device\n");
  EXPECT_EQ(full.output, ExpectedReport().trap(5).bytes());
  EXPECT_EQ(
      spool(),
      (Listing{
          {".vortelin/", ""},
          {".vortelin/uclient.1.0000000000000000+OUTBOUND.PKT+OU060190.PKT",
           "first"},
          {"OUTBOUND.PKT", "second"}}));
  // Space is back.
  const RunResult saved = runNoting(faulty(kFallback));
  EXPECT_EQ(saved.output,
            firstSavedAs({"SPOOL\\OU060190.PKT", "SPOOL\\OU060190.PK2"}));
  EXPECT_EQ(spool(),
            (Listing{{"OU060190.PKT", "first"}, {"OU060190.PK2", "second"}}));
}

// A run holding the lock for good (stopped, say) holds others up for a
// while, never for ever: they end with 70 and touch nothing.
TEST_F(QueueTest, ARunThatKeepsTheLockHoldsOthersUpOnlySoLong) {
  scratch_.create({{"SPOOL/OUTBOUND.PKT", "packet"}});
  const int directory =
      ::open((scratch_ / "SPOOL").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(directory, 0);
  ASSERT_EQ(::flock(directory, LOCK_EX), 0);
  const RunResult held = runNoting(faulty(kFallback));
  ::close(directory);
  EXPECT_EQ(held.output, ExpectedReport()
                             .packet("SPOOL\\OUTBOUND.PKT")
                             .candidates({"SPOOL\\OU060190.PKT"})
                             .trap(70)
                             .bytes());
  EXPECT_EQ(spool(), (Listing{{"OUTBOUND.PKT", "packet"}}));
}

// Whatever stands under the queue's name that this run cannot trust is
// refused: the rename that needs it is 75 and nothing is touched; each run
// says why.
TEST_F(QueueTest, AQueueThatCannotBeTrustedIsRefused) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> plant;
    const char* why;
  };
  const Case cases[] = {
      {"a file", [](const std::string& queue) { std::ofstream(queue) << "x"; },
       "is not a directory"},
      {"a link",
       [](const std::string& queue) {
         ASSERT_EQ(::symlink("/tmp", queue.c_str()), 0);
       },
       "is not a directory"},
      {"another user's",
       [](const std::string& queue) {
         ASSERT_EQ(::mkdir(queue.c_str(), 0700), 0);
         ASSERT_EQ(::chown(queue.c_str(), 65534, 65534), 0);
       },
       "belongs to another user"},
      {"writable by all",
       [](const std::string& queue) {
         ASSERT_EQ(::mkdir(queue.c_str(), 0700), 0);
         ASSERT_EQ(::chmod(queue.c_str(), 0777), 0);
       },
       "may be written by users who cannot write the spool"},
  };
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a queue away";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scratch_.create({{"SPOOL/OUTBOUND.PKT", "packet"}});
    ::chmod((scratch_ / "SPOOL").c_str(), 0755);
    c.plant(scratch_ / "SPOOL/.vortelin");
    const Listing before = spool();
    const RunResult result = runNoting(faulty(kFallback));
    EXPECT_EQ(result.output, ExpectedReport()
                                 .packet("SPOOL\\OUTBOUND.PKT")
                                 .candidates({"SPOOL\\OU060190.PKT"})
                                 .trap(75)
                                 .bytes());
    EXPECT_EQ(spool(), before);
    EXPECT_NE(result.errorOutput.find(c.why), std::string::npos)
        << result.errorOutput;
    std::filesystem::remove_all(scratch_ / "SPOOL");
  }
}

// What no run made stays where it is, and every run says so.
TEST_F(QueueTest, WhatNoRunMadeIsLeftAndReported) {
  scratch_.create({{"SPOOL/.vortelin/notes.txt", "mine"},
                   {"SPOOL/.vortelin/c1-VORTELIN.DAT", "planted"},
                   {"SPOOL/OUTBOUND.PKT", "packet"}});
  const RunResult result = runNoting(faulty(kFallback));
  EXPECT_EQ(result.output, firstSavedAs({"SPOOL\\OU060190.PKT"}));
  EXPECT_EQ(spool(), (Listing{{".vortelin/", ""},
                              {".vortelin/notes.txt", "mine"},
                              {".vortelin/c1-VORTELIN.DAT", "planted"},
                              {"OU060190.PKT", "packet"}}));
  EXPECT_NE(result.errorOutput.find("c1-VORTELIN.DAT waits: taken from "
                                    "neither packet name"),
            std::string::npos)
      << result.errorOutput;
  EXPECT_NE(result.errorOutput.find(
                "SPOOL/.vortelin/notes.txt: not made by vortelin; left alone"),
            std::string::npos)
      << result.errorOutput;
}

// A FIFO under a candidate's name, planted with a writer waiting for a
// reader, counts as taken without being opened: the writer stays waiting.
TEST_F(QueueTest, AFifoUnderACandidateIsNeverOpened) {
  scratch_.create({{"SPOOL/OUTBOUND.PKT", "packet"}});
  const std::string fifo = scratch_ / "SPOOL/OU060190.PKT";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    ::open(fifo.c_str(), O_WRONLY);  // returns only once a reader opens
    ::_exit(0);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const RunResult result = runNoting(faulty(""));
  int status = 0;
  EXPECT_EQ(::waitpid(writer, &status, WNOHANG), 0) << "the FIFO was opened";
  ::kill(writer, SIGKILL);
  ::waitpid(writer, &status, 0);
  EXPECT_EQ(result.output,
            firstSavedAs({"SPOOL\\OU060190.PKT", "SPOOL\\OU060190.PK2"}));
}

}  // namespace
}  // namespace vortelin::fault

namespace vortelin::fault {
namespace {

// An entry of any form loses only its queue name when one of today's
// dated names, or the name it was meant for, holds the same file; a link
// of any other kind (a backup made by `cp -al`) shows nothing saved, and
// the packet is finished.
TEST_F(QueueTest, AnEntryStandsSavedOnlyUnderItsOwnNames) {
  struct Case {
    const char* what;
    const char* entry;
    const char* linkedAs;  // another name of the entry's file
    Listing after;         // of SPOOL, the backup left out
  };
  const Case cases[] = {
      {"an old staged entry linked to a backup elsewhere",
       "l5-1-OUTBOUND.PKT",
       "BACKUP/OUTBOUND.PKT",
       {{"OU060190.PKT", "packet"}}},
      {"an old staged entry linked to today's name",
       "l5-1-OUTBOUND.PKT",
       "SPOOL/OU060190.PKT",
       {{"OU060190.PKT", "packet"}}},
      {"an entry linked to the name it was meant for",
       "q1-OUTBOUND.PKT+OU053190.PKT",
       "SPOOL/OU053190.PKT",
       {{"OU053190.PKT", "packet"}}},
      {"an entry of this version linked to a backup",
       "uother.5.0000000000000000+OUTBOUND.PKT+OU053190.PKT",
       "BACKUP/OUTBOUND.PKT",
       {{"OU060190.PKT", "packet"}}},
  };
  for (const char* faults : {"", kFallback}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " " + faults);
      const std::string entry = std::string("SPOOL/.vortelin/") + c.entry;
      scratch_.create({{entry, "packet"}});
      scratch_.addDirectory("BACKUP");
      std::filesystem::create_hard_link(scratch_ / entry,
                                        scratch_ / c.linkedAs);
      RunSetup setup = faulty(faults);
      // Long after the entry was made: no run is naming it any more. The
      // dated names of 2090 are those of 1990.
      setup.dateTime = "2090-06-01 12:00:00";
      const RunResult result = runNoting(setup);
      EXPECT_EQ(spool(), c.after) << result.errorOutput;
      std::filesystem::remove_all(scratch_ / "SPOOL");
      std::filesystem::remove_all(scratch_ / "BACKUP");
    }
  }
}

}  // namespace
}  // namespace vortelin::fault

namespace vortelin::fault {
namespace {

// Only a regular file, or a symbolic link to one, is a packet to finish;
// a link to anything else is left where it is and told of.
TEST_F(QueueTest, OnlyFilesAndLinksToFilesAreFinished) {
  scratch_.create({{"SPOOL/target", "linked packet"}});
  scratch_.addDirectory("SPOOL/.vortelin");
  const std::string fifo = scratch_ / "SPOOL/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  namespace fs = std::filesystem;
  fs::create_directory_symlink("..",
                               scratch_ / "SPOOL/.vortelin/c1-OUTBOUND.PKT");
  fs::create_symlink("../fifo", scratch_ / "SPOOL/.vortelin/c2-OUTBOUND.PKT");
  fs::create_symlink("../nothing",
                     scratch_ / "SPOOL/.vortelin/c3-OUTBOUND.PKT");
  fs::create_symlink("../target", scratch_ / "SPOOL/.vortelin/c4-OUTBOUND.PKT");
  const RunResult result = runNoting(faulty(kFallback));
  EXPECT_EQ(result.output, neitherPacketFound());
  for (const char* left : {"c1", "c2", "c3"}) {
    EXPECT_TRUE(fs::is_symlink(
        scratch_ / (std::string("SPOOL/.vortelin/") + left + "-OUTBOUND.PKT")))
        << left;
    EXPECT_NE(result.errorOutput.find(std::string("SPOOL/.vortelin/") + left +
                                      "-OUTBOUND.PKT: not made by vortelin; "
                                      "left alone"),
              std::string::npos)
        << result.errorOutput;
  }
  EXPECT_TRUE(fs::is_symlink(scratch_ / "SPOOL/OU060190.PKT"));
  EXPECT_FALSE(fs::exists(scratch_ / "SPOOL/OU060190.PK2"));
}

// A run on another machine, whose lock this one does not see, may be
// naming the entry it took a moment ago: it is left to that run, and
// finished by a run that comes once the lock's patience is long past.
TEST_F(QueueTest, AnotherMachinesFreshEntryIsLeftToItsTaker) {
  const char* entry =
      "SPOOL/.vortelin/uother.5.0000000000000000+OUTBOUND.PKT+OU060190.PKT";
  scratch_.create({{entry, "taken there"}});
  // The clock of this machine a moment after the take.
  RunSetup now = faulty(kFallback);
  now.dateTime = std::to_string(std::time(nullptr));
  const RunResult fresh = runNoting(now);
  EXPECT_TRUE(scratch_.exists(entry));
  EXPECT_NE(fresh.errorOutput.find("waits: taken a moment ago by a run on "
                                   "other, left to it"),
            std::string::npos)
      << fresh.errorOutput;
  // Its own machine's entries are this run's to finish at once.
  RunSetup sameMachine = faulty(kFallback, "other.9");
  sameMachine.dateTime = now.dateTime;
  const RunResult own = runNoting(sameMachine);
  EXPECT_FALSE(scratch_.exists(entry)) << own.errorOutput;
}

// What a save left behind makes --exit-status 6, and the packet is saved.
TEST_F(QueueTest, SomethingLeftAfterTheSaveIsStatusSix) {
  scratch_.create({{"SPOOL/OUTBOUND.PKT", "packet"}});
  RunSetup setup = faulty(std::string(kFallback) + ";unlinkat@uclient=EIO");
  setup.arguments = {"--exit-status"};
  const RunResult result = runProgram(setup, scratch_.besidePath(""));
  EXPECT_TRUE(result.exited && result.exitStatus == 6) << describeEnd(result);
  EXPECT_EQ(result.output, firstSavedAs({"SPOOL\\OU060190.PKT"}));
  // The next run sees the queue name under today's name and removes it.
  const RunResult next = runNoting(faulty(kFallback));
  EXPECT_EQ(spool(), (Listing{{"OU060190.PKT", "packet"}})) << next.errorOutput;
}

}  // namespace
}  // namespace vortelin::fault
