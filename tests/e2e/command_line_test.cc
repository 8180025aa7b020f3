// The command line of the built program: --help and --version, each as the
// only argument, answer on standard output and touch nothing; every other
// command line is ignored and the run goes on as without one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_test.h"

namespace vortelin::e2e {
namespace {

class CommandLineTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (IsSkipped()) return;
    writeConfig({"SPOOL", "OUTBOUND", "PKT", "MSG"});
    scratch_.create({{"SPOOL/OUTBOUND.PKT", "the new packet"}});
    before_ = scratch_.list();
  }

  RunResult runWith(std::vector<std::string> arguments) {
    RunSetup setup;
    setup.arguments = std::move(arguments);
    return run(setup);
  }

  Listing before_;
};

TEST_F(CommandLineTest, VersionAnswersAndTouchesNothing) {
  const RunResult result = runWith({"--version"});
  EXPECT_EQ(result.output, "vortelin " VORTELIN_VERSION "\n");
  EXPECT_EQ(scratch_.list(), before_);
}

TEST_F(CommandLineTest, HelpAnswersAndTouchesNothing) {
  const RunResult result = runWith({"--help"});
  EXPECT_TRUE(
      result.output.starts_with("Usage: vortelin [--help | --version]\n\n"))
      << readable(result.output);
  EXPECT_NE(result.output.find("  --version  show the version and exit\n"),
            std::string::npos);
  EXPECT_EQ(result.output.find('\r'), std::string::npos);
  EXPECT_EQ(scratch_.list(), before_);
}

TEST_F(CommandLineTest, EveryOtherCommandLineIsIgnored) {
  const std::vector<std::vector<std::string>> commandLines = {
      {"-h"},         {"--HELP"},           {"--help", "--version"},
      {"--version="}, {"--version", "now"}, {"OTHER.DAT"},
  };
  for (const auto& arguments : commandLines) {
    ScratchDirectory spool;
    spool.addFile("VORTELIN.DAT",
                  configFile({"SPOOL", "OUTBOUND", "PKT", "MSG"}));
    spool.addFile("SPOOL/OUTBOUND.PKT", "the new packet");
    RunSetup setup;
    setup.directory = spool.path();
    setup.arguments = arguments;
    const RunResult result = run(setup);
    EXPECT_EQ(readable(result.output), readable(firstPacketSavedSecondAbsent()))
        << arguments.front();
    EXPECT_EQ(spool.list("SPOOL"),
              (Listing{{"OU060190.PKT", "the new packet"}}))
        << arguments.front();
  }
}

}  // namespace
}  // namespace vortelin::e2e
