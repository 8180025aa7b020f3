// Faults met on a real terminal (tmux at 80x25): whatever ends the run, a
// refusal, a terminating signal or a failure while the run ends, the
// terminal is left as it was found: cursor shown where the report ended,
// scroll region the whole screen.

#include <gtest/gtest.h>
#include <csignal>

#include <chrono>
#include <thread>

#include "harness/fault_test.h"

namespace vortelin::fault {
namespace {

using namespace harness;

const std::vector<std::string> kConfig = {"SPOOL\\", "OUTBOUND", "PKT", "MSG"};

class FaultScreenTest : public FaultTest {
 protected:
  void SetUp() override {
    FaultTest::SetUp();
    if (IsSkipped()) return;
    if (tmuxProgram().empty()) GTEST_SKIP() << "tmux not found";
    writeConfig(kConfig);
    scratch_.create({{"SPOOL/OUTBOUND.PKT", "packet"}});
  }

  void expectRestored(const TerminalScreen& screen, int cursorRow) {
    EXPECT_TRUE(screen.cursorShown);
    EXPECT_EQ(screen.cursorRow, cursorRow);
    EXPECT_EQ(screen.cursorColumn, 1);
    EXPECT_EQ(screen.scrollTop, 1);
    EXPECT_EQ(screen.scrollBottom, 25);
  }

  void expectPacketUntouched() {
    EXPECT_EQ(scratch_.list("SPOOL"), (Listing{{"OUTBOUND.PKT", "packet"}}));
  }
};

TEST_F(FaultScreenTest, RefusedRenameIsReportedAndTheTerminalRestored) {
  TmuxRun run(faulty("renameat2=EROFS"), scratch_.besidePath(""));
  ASSERT_TRUE(run.started());
  ASSERT_EQ(run.waitForEnd(), 0);

  const TerminalScreen screen = run.screen();
  EXPECT_EQ(screen.row(9), "Packet Name: SPOOL\\OUTBOUND.PKT");
  EXPECT_EQ(screen.row(10), "Changing To: SPOOL\\OU060190.PKT");
  EXPECT_EQ(screen.row(11), "");
  EXPECT_EQ(screen.row(12), "Error # 70 ... Aborting!");
  EXPECT_EQ(screen.row(13), "");
  expectRestored(screen, 14);
  expectPacketUntouched();
}

// A failure while the run ends gets the untrapped report, which on a
// terminal waits for one key, not echoed, before the run ends.
TEST_F(FaultScreenTest, FailureWhileTheRunEndsWaitsForAKey) {
  TmuxRun run(faulty("read@VORTELIN.DAT=EIO;close@VORTELIN.DAT=EIO"),
              scratch_.besidePath(""));
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(struck("close EIO"));
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (run.screen().row(15) != "Hit any key to return to system" &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  TerminalScreen waiting = run.screen();
  ASSERT_EQ(waiting.row(15), "Hit any key to return to system");
  EXPECT_FALSE(run.waitForEnd(1).has_value()) << "it did not wait for a key";

  run.sendKeys("x");
  ASSERT_EQ(run.waitForEnd(), 0);

  const TerminalScreen screen = run.screen();
  EXPECT_EQ(screen.row(9), "");
  EXPECT_EQ(screen.row(10), "Error # 57 ... Aborting!");
  EXPECT_EQ(screen.row(11), "");
  EXPECT_EQ(screen.row(12), "");
  EXPECT_TRUE(screen.row(13).starts_with(
      "Device I/O error in line No line number in module VORTELIN at "
      "address "))
      << screen.row(13);
  EXPECT_EQ(screen.row(14), "");
  EXPECT_EQ(screen.row(15), "Hit any key to return to system")
      << "the key is not echoed";
  expectRestored(screen, 16);
  expectPacketUntouched();
}

// A terminating signal during the run: the terminal is restored and the
// process ends by that signal.
class SignalTest : public FaultScreenTest,
                   public testing::WithParamInterface<int> {};

TEST_P(SignalTest, TerminalIsRestoredAndTheSignalEndsTheRun) {
  const int signal = GetParam();
  TmuxRun run(faulty("openat@OU060190.PKT=STALL"), scratch_.besidePath(""));
  ASSERT_TRUE(run.started());
  const std::optional<pid_t> pid = run.programPid();
  ASSERT_TRUE(pid);
  ASSERT_TRUE(struck("openat STALL " + spoolEntry("OU060190.PKT")));

  ASSERT_EQ(kill(*pid, signal), 0);
  ASSERT_EQ(run.waitForEnd(), 128 + signal);

  const TerminalScreen screen = run.screen();
  EXPECT_EQ(screen.row(9), "Packet Name: SPOOL\\OUTBOUND.PKT");
  EXPECT_EQ(screen.row(10), "Changing To: SPOOL\\OU060190.PKT");
  expectRestored(screen, 11);
  expectPacketUntouched();
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalTest,
                         testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

}  // namespace
}  // namespace vortelin::fault
