// The command line of the built program, GNU style: --help and --version
// answer on standard output and touch nothing; a command line that is not
// understood is refused with exit status 2 and touches nothing; operands
// are ignored with a note; each option does what it says, and a run
// without options stays as it always was.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/program_test.h"

namespace vortelin::e2e {
namespace {

using namespace harness;

const std::string kUsageLine =
    "Usage: vortelin [-C DIR] [-n] [-q] [--check] [--exit-status]\n";

const std::vector<std::string> kSpool = {"SPOOL", "OUTBOUND", "PKT", "MSG"};

class CommandLineTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (IsSkipped()) return;
    writeConfig(kSpool);
    scratch_.create({{"SPOOL/OUTBOUND.PKT", "the new packet"}});
    before_ = scratch_.list();
  }

  static RunSetup with(std::vector<std::string> arguments) {
    RunSetup setup;
    setup.arguments = std::move(arguments);
    return setup;
  }

  Listing before_;
};

// As GNU programs answer, so that help2man and a reader find the version,
// the copyright and the licence where they look for them.
const std::string kVersionText =
    "vortelin " VORTELIN_VERSION
    "\n"
    "Copyright (C) 2026 the vortelin authors\n"
    "License Expat: the MIT License <https://spdx.org/licenses/MIT.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

TEST_F(CommandLineTest, VersionAnswersAndTouchesNothing) {
  for (const char* option : {"--version", "-V", "--vers"}) {
    const RunResult result = run(with({option}));
    EXPECT_EQ(result.output, kVersionText) << option;
    EXPECT_EQ(scratch_.list(), before_) << option;
  }
}

TEST_F(CommandLineTest, HelpAnswersAndTouchesNothing) {
  for (const char* option : {"--help", "-h", "--he"}) {
    const RunResult result = run(with({option}));
    EXPECT_TRUE(result.output.starts_with(kUsageLine))
        << readable(result.output);
    for (const char* line :
         {"\n  -C, --directory=DIR  ", "\n  -n, --dry-run  ",
          "\n  -q, --quiet  ", "\n      --check  ", "\n      --exit-status  ",
          "\n  -h, --help  ", "\n  -V, --version  "}) {
      EXPECT_NE(result.output.find(line), std::string::npos) << line;
    }
    // It ends by naming the README's section on problems, where the
    // install puts the README.
    EXPECT_TRUE(result.output.ends_with(
        "\n\nReporting problems: see the section of that name in the README "
        "in\n" VORTELIN_DOC_DIR ".\n"))
        << readable(result.output);
    EXPECT_EQ(result.output.find('\r'), std::string::npos);
    EXPECT_EQ(scratch_.list(), before_) << option;
  }
}

// Not one of these runs: each says what is wrong, then the usage line.
TEST_F(CommandLineTest, CommandLinesNotUnderstoodAreRefusedAndTouchNothing) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--bogus"}, "unrecognized option '--bogus'"},
      {{"-x"}, "invalid option -- 'x'"},
      {{"--dry-rum"}, "unrecognized option '--dry-rum'"},
      {{"--HELP"}, "unrecognized option '--HELP'"},
      {{"--version=now"}, "option '--version' doesn't allow an argument"},
      {{"-C"}, "option requires an argument -- 'C'"},
      {{"--directory"}, "option '--directory' requires an argument"},
      {{"--d"},
       "option '--d' is ambiguous; possibilities: '--directory' '--dry-run'"},
      {{"-n", "--bogus", "--help"}, "unrecognized option '--bogus'"},
      {{"--exit-status", "-x"}, "invalid option -- 'x'"},
  };
  for (const auto& [arguments, fault] : cases) {
    const RunResult result = runEndingWith(
        2, with(arguments), "vortelin: " + fault + "\n" + kUsageLine);
    EXPECT_EQ(result.output, "") << arguments.front();
    EXPECT_EQ(scratch_.list(), before_) << arguments.front();
  }
}

TEST_F(CommandLineTest, OperandsAreIgnoredWithANoteThatPointsToTheDirectory) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"OTHER.DAT"}, "operand ignored: 'OTHER.DAT'"},
      {{"/var/spool/x", "--", "-n"}, "operands ignored: '/var/spool/x' '-n'"},
  };
  for (const auto& [arguments, ignored] : cases) {
    ScratchDirectory spool;
    spool.addFile("VORTELIN.DAT", configFile(kSpool));
    spool.addFile("SPOOL/OUTBOUND.PKT", "the new packet");
    RunSetup setup = with(arguments);
    setup.directory = spool.path();
    const RunResult result =
        run(setup, "vortelin: " + ignored +
                       "; vortelin works in the current directory (use -C "
                       "DIR to run in another)\n");
    EXPECT_EQ(readable(result.output), readable(firstPacketSavedSecondAbsent()))
        << arguments.front();
    EXPECT_EQ(spool.list("SPOOL"),
              (Listing{{"OU060190.PKT", "the new packet"}}))
        << arguments.front();
  }
}

// Started elsewhere, with -C the run is the run in that directory.
TEST_F(CommandLineTest, DirectoryOptionRunsThere) {
  const std::vector<std::vector<std::string>> commandLines = {
      {"-C", "SPOOLDIR"},
      {"--directory=SPOOLDIR"},
      {"--dir", "SPOOLDIR"},
      {"-CSPOOLDIR"}};
  for (const auto& arguments : commandLines) {
    ScratchDirectory elsewhere;
    elsewhere.addFile("SPOOLDIR/VORTELIN.DAT", configFile(kSpool));
    elsewhere.addFile("SPOOLDIR/SPOOL/OUTBOUND.PKT", "the new packet");
    RunSetup setup = with(arguments);
    setup.directory = elsewhere.path();
    const RunResult result = run(setup);
    EXPECT_EQ(readable(result.output), readable(firstPacketSavedSecondAbsent()))
        << arguments.front();
    EXPECT_EQ(elsewhere.list(),
              (Listing{{"SPOOLDIR/", ""},
                       {"SPOOLDIR/SPOOL/", ""},
                       {"SPOOLDIR/SPOOL/OU060190.PKT", "the new packet"},
                       {"SPOOLDIR/VORTELIN.DAT", configFile(kSpool)}}))
        << arguments.front();
  }
}

TEST_F(CommandLineTest, DirectoryThatCannotBeEnteredIsRefused) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"NOWHERE", "No such file or directory"},
      {"VORTELIN.DAT", "Not a directory"},
      {"", "No such file or directory"},
  };
  for (const auto& [directory, reason] : cases) {
    const RunResult result =
        runEndingWith(2, with({"-C", directory, "--exit-status"}),
                      "vortelin: cannot enter directory '" + directory +
                          "': " + reason + "\n");
    EXPECT_EQ(result.output, "") << directory;
    EXPECT_EQ(scratch_.list(), before_) << directory;
  }
}

}  // namespace
}  // namespace vortelin::e2e
