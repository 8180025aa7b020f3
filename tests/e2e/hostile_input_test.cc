// What a user who may write the spool can plant there costs a run a bounded
// amount of work: a sparse VORTELIN.DAT of a terabyte is given up after
// 1 MiB, in the run and in --check, and a flood of entries in the queue
// that vortelin did not make is told in eleven lines, with memory to
// match. As root in nobody's spool, and as nobody in its own.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>

#include "harness/program_test.h"

namespace vortelin::e2e {
namespace {

using namespace harness;

// Root's run, then nobody's in the scratch directory given to it; only
// root's where the test does not run as root.
std::vector<std::optional<RunAs>> runUsers() {
  std::vector<std::optional<RunAs>> users = {std::nullopt};
  if (::geteuid() == 0 && nobodyUser()) users.push_back(nobodyUser());
  return users;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(ProgramTest, ASparseConfigurationOfATerabyteIsGivenUpAfter1MiB) {
  scratch_.addFile("VORTELIN.DAT");
  ASSERT_EQ(::truncate((scratch_ / "VORTELIN.DAT").c_str(), 1LL << 40), 0);
  scratch_.addFile("SPOOL/OUTBOUND.PKT", "packet");
  const Listing before = scratch_.list("SPOOL");
  for (const std::optional<RunAs>& user : runUsers()) {
    SCOPED_TRACE(user ? "as nobody" : "as root");
    if (user) giveScratchTo(*user);
    // A run that read it all would take hours; `timeout` ends such a run.
    RunSetup setup;
    setup.user = user;
    setup.program = "/usr/bin/timeout";
    setup.arguments = {"-s", "KILL", "60", programPath()};

    RunResult result =
        run(setup,
            "vortelin: VORTELIN.DAT: more than 1048576 bytes (NULs included) "
            "before the end of line 1; four short lines are needed\n");

    EXPECT_EQ(readable(result.output), readable(ExpectedReport().trap(5)));
    setup.arguments.push_back("--check");
    const RunResult check = runEndingWith(1, setup, "");
    EXPECT_EQ(check.output,
              "VORTELIN.DAT: more than 1048576 bytes (NULs included) before "
              "the end of line 1; four short lines are needed\n"
              "VORTELIN.DAT: a run would not work (1 problem above)\n");
    EXPECT_EQ(scratch_.list("SPOOL"), before);
  }
}

TEST_F(ProgramTest, AFloodOfPlantedQueueEntriesIsToldInElevenLines) {
  constexpr int planted = 100000;
  writeConfig({"SPOOL", "OUTBOUND", "PKT", "MSG"});
  scratch_.addDirectory("SPOOL");
  ASSERT_EQ(::mkdir((scratch_ / "SPOOL/.vortelin").c_str(), 0700), 0);
  scratch_.addFile("SPOOL/OUTBOUND.PKT", "packet");
  for (int i = 0; i < planted; ++i) {
    const std::string name =
        scratch_ / ("SPOOL/.vortelin/planted-" + std::to_string(i));
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0) << name;
    ::close(fd);
  }
  // The same run with a single planted entry, for the memory a run needs
  // in any case.
  ScratchDirectory alone;
  alone.addFile("VORTELIN.DAT",
                configFile({"SPOOL", "OUTBOUND", "PKT", "MSG"}));
  alone.addDirectory("SPOOL");
  ASSERT_EQ(::mkdir((alone / "SPOOL/.vortelin").c_str(), 0700), 0);
  alone.addFile("SPOOL/.vortelin/planted-0");

  // Both in a spool of nobody's, where the test runs as root.
  if (runUsers().size() > 1) {
    giveScratchTo(*nobodyUser());
    for (const std::filesystem::directory_entry& entry :
         std::filesystem::recursive_directory_iterator(alone.path())) {
      ASSERT_EQ(
          ::lchown(entry.path().c_str(), nobodyUser()->uid, nobodyUser()->gid),
          0);
    }
    ASSERT_EQ(
        ::lchown(alone.path().c_str(), nobodyUser()->uid, nobodyUser()->gid),
        0);
    // VORTELIN.DAT stays root's, as a run as root needs it.
    for (const std::string& config :
         {scratch_ / "VORTELIN.DAT", alone / "VORTELIN.DAT"}) {
      ASSERT_EQ(::lchown(config.c_str(), 0, 0), 0);
    }
  }
  const std::string queue = "SPOOL/.vortelin";
  const std::regex named("vortelin: " + queue +
                         "/planted-[0-9]+: not made by vortelin; left alone");
  const std::string more = "vortelin: " + queue + ": " +
                           std::to_string(planted - 10) +
                           " more entries not made by vortelin; left alone";
  for (const std::optional<RunAs>& user : runUsers()) {
    SCOPED_TRACE(user ? "as nobody" : "as root");
    RunSetup setup;
    setup.user = user;
    setup.directory = scratch_.path();
    const RunResult result = runProgram(setup, scratch_.besidePath(""));
    setup.directory = alone.path();
    const RunResult single = runProgram(setup, alone.besidePath(""));

    ASSERT_TRUE(result.exited && result.exitStatus == 0) << describeEnd(result);
    const std::vector<std::string> lines = linesOf(result.errorOutput);
    ASSERT_EQ(lines.size(), 11u) << result.errorOutput.substr(0, 2000);
    for (std::size_t i = 0; i < 10; ++i) {
      EXPECT_TRUE(std::regex_match(lines[i], named)) << lines[i];
    }
    EXPECT_EQ(lines[10], more);
#if !VORTELIN_SANITIZED_PROGRAM
    // Each entry costs a few bytes of the listing, no line of its own: a
    // line each took twice the memory.
    EXPECT_LT(result.maxResidentKb - single.maxResidentKb, 10 * 1024)
        << result.maxResidentKb << " KiB against " << single.maxResidentKb;
#endif
    // The packet is saved all the same, and every planted entry stays.
    EXPECT_TRUE(scratch_.exists("SPOOL/OU060190.PKT"));
    EXPECT_EQ(scratch_.entries("SPOOL/.vortelin").size(),
              static_cast<std::size_t>(planted));
    // --check tells of them the same way.
    setup.directory = scratch_.path();
    setup.arguments = {"--check"};
    const RunResult check = runProgram(setup, scratch_.besidePath(""));
    const std::vector<std::string> told = linesOf(check.output);
    EXPECT_EQ(std::count_if(told.begin(), told.end(),
                            [](const std::string& line) {
                              return line.find("not made by vortelin") !=
                                     std::string::npos;
                            }),
              11)
        << check.output.substr(0, 2000);
    scratch_.addFile("SPOOL/OUTBOUND.PKT", "packet");
    std::filesystem::remove(scratch_ / "SPOOL/OU060190.PKT");
  }
}

}  // namespace
}  // namespace vortelin::e2e
