/*
 * Carries out the steps that tests share: writing the config file, running the program in the
 * scratch directory and checking how it ended. run() is runEndingWith() for status 0 and compares
 * standard error as captured in a file, while runOnScreen() goes through tmux and returns the
 * screen. Both ways fill in the scratch directory when the setup names none. A wrong result is
 * recorded as a non-fatal failure, so the caller still gets the result back.
 */
#include "harness/program_test.h"

#include <unistd.h>

#include <filesystem>

namespace vortelin::harness {

std::string configFile(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

void ProgramTest::SetUp() {
  if (faketimeLibrary().empty()) {
    GTEST_SKIP() << "libfaketime not found; the date cannot be fixed";
  }
}

void ProgramTest::writeConfig(const std::vector<std::string>& lines) {
  scratch_.addFile("VORTELIN.DAT", configFile(lines));
}

void ProgramTest::giveScratchTo(const RunAs& user) {
  namespace fs = std::filesystem;
  // lchown() changes a symbolic link itself and not its target, which may lie outside the scratch
  // directory.
  const auto give = [&user](const fs::path& path) {
    if (::lchown(path.c_str(), user.uid, user.gid) != 0) {
      ADD_FAILURE() << "cannot give " << path << " to uid " << user.uid;
    }
  };
  give(scratch_.path());
  for (const auto& entry : fs::recursive_directory_iterator(scratch_.path())) {
    give(entry.path());
  }
}

bool ProgramTest::canRunUnprivileged() {
  return ::geteuid() != 0 || nobodyUser().has_value();
}

RunSetup ProgramTest::unprivileged(RunSetup setup) {
  if (::geteuid() != 0) return setup;
  setup.user = nobodyUser();
  if (!setup.user) {
    ADD_FAILURE() << "no user nobody to run as";
    return setup;
  }
  // This covers what exists now; a file that the test adds after this call belongs to the test's
  // own user.
  giveScratchTo(*setup.user);
  return setup;
}

void ScreenTest::SetUp() {
  ProgramTest::SetUp();
  // GTEST_SKIP() in the base class returns from that SetUp() alone, so the skip has to be asked
  // for here.
  if (IsSkipped()) return;
  if (tmuxProgram().empty()) GTEST_SKIP() << "tmux not found";
}

RunResult ProgramTest::run(RunSetup setup, std::string_view errors) {
  return runEndingWith(0, std::move(setup), errors);
}

RunResult ProgramTest::runEndingWith(int status, RunSetup setup,
                                     std::string_view errors) {
  if (setup.directory.empty()) setup.directory = scratch_.path();
  RunResult result = runProgram(setup, scratch_.besidePath(""));
  EXPECT_TRUE(result.exited && result.exitStatus == status)
      << describeEnd(result);
  EXPECT_EQ(result.errorOutput, errors);
  return result;
}

std::optional<TerminalScreen> ProgramTest::runOnScreen(RunSetup setup) {
  if (setup.directory.empty()) setup.directory = scratch_.path();
  int exitStatus = -1;
  std::optional<TerminalScreen> screen =
      runInTmux(setup, scratch_.besidePath(""), exitStatus);
  EXPECT_TRUE(screen.has_value()) << "the run in tmux did not end";
  if (screen) {
    // The program's standard error goes to the terminal, so the screen
    // shows why a run ended otherwise.
    EXPECT_EQ(exitStatus, 0) << "the screen:\n" << screen->text();
  }
  return screen;
}

}  // namespace vortelin::harness
