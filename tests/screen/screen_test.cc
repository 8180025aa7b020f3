// Runs the console demo on a real terminal (tmux at 80 by 25) and checks
// that the terminal shows exactly what the console holds in memory.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "harness/program_test.h"

namespace vortelin::screen {
namespace {

using namespace harness;

// Each test case runs the demo under one locale and gets two accounts of the same output: the grid
// file the demo writes from memory, and the screen read back from tmux. The file supplies the
// expected rows and cursor, so no expected text is kept here. Both are read only once the demo has
// ended, as it writes the grid last.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // For a blank row the search gives npos, and npos + 1 wraps to 0, so the whole line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    lines.push_back(line);
  }
  return lines;
}

class ConsoleScreenTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (tmuxProgram().empty()) GTEST_SKIP() << "tmux not found";
  }
  ScratchDirectory scratch_;
};

TEST_P(ConsoleScreenTest, TerminalShowsTheConsolesGrid) {
  const std::string grid = scratch_ / "grid";
  RunSetup setup;
  setup.directory = scratch_.path();
  setup.program = CONSOLE_DEMO;
  setup.arguments = {grid};
  setup.environment = {std::string("LANG=") + GetParam()};
  TmuxRun run(setup, scratch_.besidePath(""));
  ASSERT_TRUE(run.started());
  const std::optional<int> status = run.waitForEnd();
  ASSERT_TRUE(status.has_value()) << "the demo did not end";
  EXPECT_EQ(*status, 0);

  std::ifstream in(grid, std::ios::binary);
  std::stringstream expected;
  expected << in.rdbuf();
  std::vector<std::string> rows = linesOf(expected.str());
  // One cursor line plus 25 screen rows.
  ASSERT_EQ(rows.size(), 26u) << expected.str();
  int row = 0, column = 0;
  ASSERT_EQ(std::sscanf(rows[0].c_str(), "cursor %d %d", &row, &column), 2);
  // With the cursor line gone, index 0 is screen row 1 on both sides.
  rows.erase(rows.begin());

  const TerminalScreen shown = run.screen();
  ASSERT_EQ(shown.rows.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(shown.rows[i], rows[i]) << "row " << i + 1;
  }
  EXPECT_TRUE(shown.cursorShown);
  EXPECT_EQ(shown.cursorRow, row);
  EXPECT_EQ(shown.cursorColumn, column);
  // The bell leaves no mark in the grid, so it needs its own check.
  EXPECT_TRUE(shown.bell);
}

INSTANTIATE_TEST_SUITE_P(Locales, ConsoleScreenTest,
                         ::testing::Values("C.UTF-8", "C"),
                         [](const auto& info) {
                           // Test names allow no dot or hyphen, so "C.UTF-8" cannot serve as one.
                           return std::string(info.index == 0 ? "Utf8"
                                                              : "Ascii");
                         });

}  // namespace
}  // namespace vortelin::screen
