// The run on a terminal that a user stops (Ctrl-Z) and continues (fg) from
// an interactive shell, or resizes, in the middle of the run: held at a
// chosen call by the fault library, which a signal lets go on. The shell
// works while the run is stopped, and at the end the report stands on the
// screen with the shell's prompt below it.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "harness/fault_test.h"

namespace vortelin::fault {
namespace {

using namespace harness;

const std::vector<std::string> kConfig = {"SPOOL\\", "OUTBOUND", "PKT", "MSG"};
const Listing kSpool = {{"SPOOL/OUTBOUND.PKT", "packet"}};

// Held, once, where the first packet's first dated name is tested, and
// where the second packet is looked for.
constexpr const char* kHoldAtFirstPacket = "openat@OU060190.PKT=STALL/0/1";
constexpr const char* kHoldAtSecondPacket = "openat@OUTBOUND.MSG=STALL/0/1";

bool promptShown(const TerminalScreen& screen) {
  return shellPromptStatus(screen).has_value();
}

class StopAndResizeTest : public FaultTest {
 protected:
  void SetUp() override {
    FaultTest::SetUp();
    if (IsSkipped()) return;
    if (tmuxProgram().empty()) GTEST_SKIP() << "tmux not found";
    writeConfig(kConfig);
    scratch_.create(kSpool);
    reference_.addFile("VORTELIN.DAT", configFile(kConfig));
    reference_.create(kSpool);
  }

  // The end of a run started from the shell: status 0, and the screen once
  // the shell's prompt stands at the cursor.
  TerminalScreen endFromShell(TmuxRun& run) {
    EXPECT_EQ(run.waitForEnd(), 0);
    const TerminalScreen screen = run.waitForScreen(promptShown);
    EXPECT_TRUE(promptShown(screen)) << screen.text();
    return screen;
  }

  // The screen of an undisturbed run from the shell, in a spool of its own.
  TerminalScreen undisturbed(int columns, int rows) {
    RunSetup setup;
    setup.directory = reference_.path();
    TmuxRun run(setup, reference_.besidePath(""), columns, rows,
                TmuxRun::Start::fromShell);
    EXPECT_TRUE(run.started());
    run.runFromShell();
    return endFromShell(run);
  }

  // The same screen; on a window grown since, with empty rows below.
  void expectSameScreen(const TerminalScreen& screen,
                        const TerminalScreen& expected) {
    std::vector<std::string> rows = expected.rows;
    if (screen.rows.size() > rows.size()) rows.resize(screen.rows.size());
    EXPECT_EQ(screen.rows, rows) << screen.text();
    EXPECT_EQ(screen.cursorRow, expected.cursorRow);
    EXPECT_EQ(screen.cursorColumn, expected.cursorColumn);
  }

  void expectPacketSaved() {
    EXPECT_EQ(scratch_.list("SPOOL"), (Listing{{"OU060190.PKT", "packet"}}));
  }

  ScratchDirectory reference_;
};

// Where the stop finds the run: in the middle of a write to the terminal,
// or between two writes.
struct StopCase {
  const char* name;
  const char* faults;
  std::string strike;
};

std::ostream& operator<<(std::ostream& out, const StopCase& c) {
  return out << c.name;
}

class StopTest : public StopAndResizeTest,
                 public testing::WithParamInterface<StopCase> {};

TEST_P(StopTest, StoppedRunLeavesTheTerminalToTheShellAndRedrawsOnContinue) {
  const StopCase& c = GetParam();
  const TerminalScreen expected = undisturbed(80, 25);

  TmuxRun run(faulty(c.faults), scratch_.besidePath(""), 80, 25,
              TmuxRun::Start::fromShell);
  ASSERT_TRUE(run.started());
  run.runFromShell();
  ASSERT_TRUE(struck(c.strike));

  run.sendKeys("C-z");
  const TerminalScreen stopped =
      run.waitForScreen([](const TerminalScreen& screen) {
        return promptShown(screen) && screen.cursorRow >= 2 &&
               screen.row(screen.cursorRow - 1).find("Stopped") !=
                   std::string::npos;
      });
  ASSERT_EQ(shellPromptStatus(stopped), 128 + SIGTSTP) << stopped.text();
  EXPECT_EQ(stopped.scrollTop, 1);
  EXPECT_EQ(stopped.scrollBottom, 25);

  run.typeLine("echo shell-$((6*7))");
  const TerminalScreen working = run.waitForScreen([](const auto& screen) {
    return screen.cursorRow >= 2 &&
           screen.row(screen.cursorRow - 1) == "shell-42" &&
           promptShown(screen);
  });
  EXPECT_EQ(working.row(working.cursorRow - 1), "shell-42") << working.text();

  run.typeLine("fg");
  const TerminalScreen screen = endFromShell(run);
  expectSameScreen(screen, expected);
  EXPECT_EQ(screen.scrollBottom, 25);
  expectPacketSaved();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StopTest,
    testing::Values(StopCase{"DuringAWrite", "write@OUTBOUND.MSG=STALL/0/1",
                             "write STALL SPOOL\\OUTBOUND.MSG"},
                    StopCase{"BetweenWrites", kHoldAtFirstPacket,
                             "openat STALL " + spoolEntry("OU060190.PKT")}),
    [](const testing::TestParamInfo<StopCase>& info) {
      return std::string(info.param.name);
    });

struct Size {
  int columns, rows;
};

// The sizes that the window takes while the run is held at each point.
struct ResizeCase {
  const char* name;
  int columns, rows;                  // at the start
  std::vector<std::string> holds;     // faults
  std::vector<Size> sizes;            // one for each hold
  bool likeUndisturbed;               // the screen of an undisturbed run
  std::vector<std::string> lastRows;  // otherwise: the screen's last rows
};

std::ostream& operator<<(std::ostream& out, const ResizeCase& c) {
  return out << c.name;
}

class ResizeTest : public StopAndResizeTest,
                   public testing::WithParamInterface<ResizeCase> {};

TEST_P(ResizeTest, ReportGoesOnAndEndsAboveThePrompt) {
  const ResizeCase& c = GetParam();
  std::string faults;
  for (const std::string& hold : c.holds) {
    faults += (faults.empty() ? "" : ";") + hold;
  }
  std::optional<TerminalScreen> expected;
  if (c.likeUndisturbed) expected = undisturbed(c.columns, c.rows);

  TmuxRun run(faulty(faults), scratch_.besidePath(""), c.columns, c.rows,
              TmuxRun::Start::fromShell);
  ASSERT_TRUE(run.started());
  run.runFromShell();
  for (std::size_t i = 0; i < c.holds.size(); ++i) {
    const std::string& hold = c.holds[i];
    const std::string name =
        hold.substr(hold.find('@') + 1, hold.find('=') - hold.find('@') - 1);
    ASSERT_TRUE(struck("openat STALL " + spoolEntry(name))) << name;
    // The resize's signal lets the held call go on.
    run.resize(c.sizes[i].columns, c.sizes[i].rows);
  }
  const TerminalScreen screen = endFromShell(run);

  if (expected) {
    expectSameScreen(screen, *expected);
  } else {
    const Size last = c.sizes.back();
    ASSERT_EQ(screen.rows.size(), static_cast<std::size_t>(last.rows));
    const std::vector<std::string> tail(screen.rows.end() - c.lastRows.size(),
                                        screen.rows.end());
    EXPECT_EQ(tail, c.lastRows) << screen.text();
    EXPECT_EQ(screen.cursorRow, last.rows);
    EXPECT_EQ(screen.cursorColumn, 4);
  }
  EXPECT_EQ(screen.scrollTop, 1);
  EXPECT_EQ(screen.scrollBottom, static_cast<int>(screen.rows.size()));
  expectPacketSaved();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResizeTest,
    testing::Values(
        ResizeCase{
            "Shrink",
            80,
            25,
            {kHoldAtFirstPacket},
            {{40, 12}},
            false,
            {"Packet Name: SPOOL\\OUTBOUND.PKT",
             "Changing To: SPOOL\\OU060190.PKT", "",
             "Packet Name: SPOOL\\OUTBOUND.MSG",
             "Changing To: Not Found - Unchanged!", "", "Done ...", "", "0$"}},
        ResizeCase{"Grow", 40, 12, {kHoldAtFirstPacket}, {{100, 30}}, true, {}},
        ResizeCase{"ShrinkAndGrowBack",
                   80,
                   25,
                   {kHoldAtFirstPacket, kHoldAtSecondPacket},
                   {{40, 12}, {80, 25}},
                   true,
                   {}}),
    [](const testing::TestParamInfo<ResizeCase>& info) {
      return std::string(info.param.name);
    });

}  // namespace
}  // namespace vortelin::fault
