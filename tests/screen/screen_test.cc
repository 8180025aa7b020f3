// Runs the console demo on a real terminal (tmux at 80 by 25) and checks
// that the terminal shows exactly what the console holds in memory.

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string quoted(const std::string& text) {
  std::string result = "'";
  for (char ch : text)
    result += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return result + "'";
}

// The standard output of a shell command; empty when it fails.
std::string outputOf(const std::string& command) {
  std::string result;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
    result.append(buffer, got);
  }
  return ::pclose(pipe) == 0 ? result : std::string();
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    line.erase(line.find_last_not_of(' ') + 1);
    lines.push_back(line);
  }
  return lines;
}

class ScreenTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (outputOf("command -v tmux").empty()) GTEST_SKIP() << "no tmux";
    char dir[] = "/tmp/vortelin-screen-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    dir_ = dir;
  }
  void TearDown() override {
    if (dir_.empty()) return;
    if (started_) outputOf(tmux("kill-server") + " 2>/dev/null");
    std::filesystem::remove_all(dir_);
  }

  // A tmux command on this test's own server, never a user's.
  std::string tmux(const std::string& arguments) const {
    return "env -u TMUX LANG=C.UTF-8 tmux -u -f /dev/null -S " +
           quoted(dir_ + "/tmux") + " " + arguments;
  }
  std::string display(const std::string& format) const {
    std::string value = outputOf(tmux("display -p -t demo " + quoted(format)));
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }

  std::string dir_;
  bool started_ = false;
};

TEST_P(ScreenTest, TerminalShowsTheConsolesGrid) {
  const std::string grid = dir_ + "/grid";
  const std::string done = dir_ + "/done";
  const std::string run =
      "env -u LC_ALL -u LC_CTYPE LANG=" + std::string(GetParam()) + " " +
      quoted(CONSOLE_DEMO) + " " + quoted(grid) + "; touch " + quoted(done) +
      "; exec sleep 600";
  ASSERT_EQ(std::system((tmux("start-server \\; set-option -g status off "
                              "\\; new-session -d -s demo -x 80 -y 25 ") +
                         quoted(run))
                            .c_str()),
            0);
  started_ = true;

  // The cursor shown again is the last thing the demo sends, so once tmux
  // shows it, tmux has drawn all that came before.
  bool finished = false;
  for (int tries = 0; tries < 2000 && !finished; ++tries) {
    ::poll(nullptr, 0, 10);
    finished =
        std::filesystem::exists(done) && display("#{cursor_flag}") == "1";
  }
  ASSERT_TRUE(finished) << "the demo did not end with the cursor shown";

  std::ifstream in(grid, std::ios::binary);
  std::stringstream expected;
  expected << in.rdbuf();
  std::vector<std::string> rows = linesOf(expected.str());
  ASSERT_EQ(rows.size(), 26u) << expected.str();
  int row = 0, column = 0;
  ASSERT_EQ(std::sscanf(rows[0].c_str(), "cursor %d %d", &row, &column), 2);
  rows.erase(rows.begin());

  const std::vector<std::string> shown =
      linesOf(outputOf(tmux("capture-pane -p -t demo")));
  ASSERT_EQ(shown.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(shown[i], rows[i]) << "row " << i + 1;
  }
  EXPECT_EQ(display("#{cursor_x},#{cursor_y}"),
            std::to_string(column - 1) + "," + std::to_string(row - 1));
  EXPECT_EQ(display("#{window_bell_flag}"), "1");
}

INSTANTIATE_TEST_SUITE_P(Locales, ScreenTest, ::testing::Values("C.UTF-8", "C"),
                         [](const auto& info) {
                           return std::string(info.index == 0 ? "Utf8"
                                                              : "Ascii");
                         });

}  // namespace
