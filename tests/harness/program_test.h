#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "harness/expected_report.h"
#include "harness/program_run.h"
#include "harness/scratch.h"
#include "harness/tmux_screen.h"

namespace vortelin::harness {

// The bytes of a configuration file: each line ended by CR LF.
std::string configFile(const std::vector<std::string>& lines);

// A test that runs the built program in a scratch directory of its own on
// 1 June 1990. Skipped when libfaketime, which fixes the date, is missing.
class ProgramTest : public testing::Test {
 protected:
  void SetUp() override;

  // Writes VORTELIN.DAT with `lines`, each ended by CR LF.
  void writeConfig(const std::vector<std::string>& lines);
  // Gives the scratch directory and everything in it to `user` (a link
  // itself, not what it leads to), so that a run as that user works in a
  // directory of its own.
  void giveScratchTo(const RunAs& user);
  // `setup` for a run without rights over other users' files, in a scratch
  // directory of its own: as the user nobody, given the scratch directory,
  // when the test runs as root; as it is otherwise. Only where
  // canRunUnprivileged().
  RunSetup unprivileged(RunSetup setup = {});
  // Whether a run without rights over other users' files can be had: the
  // test does not run as root, or nobody can start the program.
  static bool canRunUnprivileged();
  // Runs the program in the scratch directory; every run must end by exit
  // with status 0, whatever it reports, and write `errors` to standard
  // error.
  RunResult run(RunSetup setup = {}, std::string_view errors = "");
  // The same, ending with `status`.
  RunResult runEndingWith(int status, RunSetup setup, std::string_view errors);
  // Runs in tmux at 80x25 and reads the screen once the run has ended;
  // nothing, and the test failed, when the run did not end.
  std::optional<TerminalScreen> runOnScreen(RunSetup setup = {});

  ScratchDirectory scratch_;
};

// A ProgramTest on a terminal; skipped when tmux is missing.
class ScreenTest : public ProgramTest {
 protected:
  void SetUp() override;
};

}  // namespace vortelin::harness
