// The file that the existence test finds is the file that is renamed: the
// working directory is taken as the host has it, never looked up as a DOS
// name, and "." and ".." are resolved once, as text, for both.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "harness/program_test.h"

namespace vortelin::e2e {
namespace {

using namespace harness;

// A working directory whose own name ends in a period ("spool."), beside a
// directory whose name a DOS lookup of that part would reach instead.
struct WorkingDirectoryCase {
  const char* name;
  const char* sibling;  // nullptr: the working directory stands alone
};

std::ostream& operator<<(std::ostream& out, const WorkingDirectoryCase& c) {
  return out << c.name;
}

class WorkingDirectoryNameTest
    : public ProgramTest,
      public testing::WithParamInterface<WorkingDirectoryCase> {};

TEST_P(WorkingDirectoryNameTest, PacketOfTheWorkingDirectoryIsSaved) {
  const WorkingDirectoryCase& c = GetParam();
  const std::string config = configFile({"", "OUTBOUND", "PKT", "MSG"});
  Listing before = {{"w/spool./OUTBOUND.PKT", "cwd"},
                    {"w/spool./VORTELIN.DAT", config}};
  if (c.sibling != nullptr) {
    before[std::string("w/") + c.sibling + "/OUTBOUND.PKT"] = "other";
  }
  scratch_.create(before);

  RunSetup setup;
  setup.directory = scratch_.path() + "/w/spool.";
  RunResult result = run(setup);

  EXPECT_EQ(readable(result.output), readable(ExpectedReport()
                                                  .packet("OUTBOUND.PKT")
                                                  .candidates({"OU060190.PKT"})
                                                  .between()
                                                  .packet("OUTBOUND.MSG")
                                                  .notFound()
                                                  .done()));
  Listing after = before;
  after.erase("w/spool./OUTBOUND.PKT");
  after["w/spool./OU060190.PKT"] = "cwd";
  after["w/"] = "";
  after["w/spool./"] = "";
  if (c.sibling != nullptr) after[std::string("w/") + c.sibling + "/"] = "";
  EXPECT_EQ(scratch_.list(), after)
      << "nothing outside the working directory is renamed";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WorkingDirectoryNameTest,
    testing::Values(WorkingDirectoryCase{"SiblingWithoutThePeriod", "spool"},
                    WorkingDirectoryCase{"SiblingInOtherCase", "SPOOL"},
                    WorkingDirectoryCase{"NoSibling", nullptr}),
    [](const testing::TestParamInfo<WorkingDirectoryCase>& info) {
      return std::string(info.param.name);
    });

// LINK\..\SPOOL with LINK a symbolic link into another tree: on the host
// the ".." of LINK would climb to the link target's parent; as text it
// removes LINK, so the name is SPOOL of the working directory.
struct DotDotCase {
  const char* name;
  bool packetHere;  // SPOOL/OUTBOUND.PKT in the working directory
  bool takenThere;  // elsewhere/SPOOL/OU060190.PKT, behind the link
};

std::ostream& operator<<(std::ostream& out, const DotDotCase& c) {
  return out << c.name;
}

class DotDotThroughLinkTest : public ProgramTest,
                              public testing::WithParamInterface<DotDotCase> {};

TEST_P(DotDotThroughLinkTest, FileTestedIsFileRenamed) {
  const DotDotCase& c = GetParam();
  writeConfig({"LINK\\..\\SPOOL", "OUTBOUND", "PKT", "MSG"});
  Listing before = {{"elsewhere/deep/", ""},
                    {"elsewhere/SPOOL/OUTBOUND.PKT", "there"},
                    {"SPOOL/", ""}};
  if (c.packetHere) before["SPOOL/OUTBOUND.PKT"] = "here";
  if (c.takenThere) before["elsewhere/SPOOL/OU060190.PKT"] = "kept there";
  scratch_.create(before);
  std::filesystem::create_directory_symlink("elsewhere/deep",
                                            scratch_.path() + "/LINK");

  RunResult result = run();

  ExpectedReport report;
  report.packet("LINK\\..\\SPOOL\\OUTBOUND.PKT");
  if (c.packetHere) {
    report.candidates({"LINK\\..\\SPOOL\\OU060190.PKT"});
  } else {
    report.notFound();
  }
  report.between().packet("LINK\\..\\SPOOL\\OUTBOUND.MSG").notFound().done();
  EXPECT_EQ(readable(result.output), readable(report));

  Listing after = before;
  after["elsewhere/"] = "";
  after["elsewhere/SPOOL/"] = "";
  after["LINK"] = "";  // a link to a directory lists as one, not entered
  after["VORTELIN.DAT"] = scratch_.list()["VORTELIN.DAT"];
  if (c.packetHere) {
    after.erase("SPOOL/OUTBOUND.PKT");
    after["SPOOL/OU060190.PKT"] = "here";
  }
  Listing left = scratch_.list();
  left.erase("LINK/");
  left["LINK"] = "";
  EXPECT_EQ(left, after) << "the link's tree is never touched";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DotDotThroughLinkTest,
    testing::Values(DotDotCase{"PacketInBothTrees", true, false},
                    DotDotCase{"PacketOnlyBehindTheLink", false, false},
                    DotDotCase{"DatedNameTakenOnlyBehindTheLink", true, true}),
    [](const testing::TestParamInfo<DotDotCase>& info) {
      return std::string(info.param.name);
    });

// A name whose ".." climbs above the root names no file, whether it starts
// at the root or climbs there from the working directory: both packets
// are absent and the run goes on to its end.
TEST_F(ProgramTest, NameThatClimbsAboveTheRootIsAbsent) {
  std::string below;  // the scratch directory from the root: \TMP\VT123456
  for (char c : scratch_.path()) {
    below += c == '/' ? '\\' : static_cast<char>(std::toupper(c));
  }
  const std::string forms[] = {"\\.." + below + "\\SPOOL",
                               "..\\..\\.." + below + "\\SPOOL"};
  const Listing packets = {{"SPOOL/OUTBOUND.PKT", "first"},
                           {"SPOOL/OUTBOUND.MSG", "second"}};
  scratch_.create(packets);
  for (const std::string& directory : forms) {
    SCOPED_TRACE(directory);
    writeConfig({directory, "OUTBOUND", "PKT", "MSG"});
    const Listing before = scratch_.list();
    RunSetup setup;
    setup.arguments = {"--exit-status"};
    const RunResult result = run(setup);
    EXPECT_EQ(readable(result.output),
              readable(ExpectedReport()
                           .packet(directory + "\\OUTBOUND.PKT")
                           .notFound()
                           .between()
                           .packet(directory + "\\OUTBOUND.MSG")
                           .notFound()
                           .done()));
    EXPECT_EQ(scratch_.list(), before);
  }
}

// A working directory that no longer exists is a current directory that
// cannot be determined (68), for the run, the dry run and --check alike;
// the VORTELIN.DAT it held is gone with it.
TEST_F(ProgramTest, RemovedWorkingDirectoryIsNoCurrentDirectory) {
  const char* const cause =
      "vortelin: VORTELIN.DAT: the working directory cannot be used\n";
  struct Case {
    std::vector<std::string> options;
    int status;
    std::string output;
    std::string errors;
  };
  const Case cases[] = {
      {{}, 0, ExpectedReport().trap(68), cause},
      {{"--exit-status"}, 1, ExpectedReport().trap(68), cause},
      {{"-n", "--exit-status"},
       1,
       ExpectedReport().trap(68),
       std::string(cause) +
           "vortelin: dry run: nothing was renamed; the report shows what a "
           "run would do\n"},
      {{"--check"},
       1,
       "VORTELIN.DAT: the working directory cannot be used\n"
       "VORTELIN.DAT: a run would not work (1 problem above)\n",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.options));
    RunSetup setup;
    setup.program = "/bin/sh";
    setup.arguments = {"-c",
                       "mkdir W && cd W && rmdir \"$PWD\" && exec \"$0\" "
                       "\"$@\"",
                       programPath()};
    setup.arguments.insert(setup.arguments.end(), c.options.begin(),
                           c.options.end());
    const RunResult result = runEndingWith(c.status, setup, c.errors);
    EXPECT_EQ(readable(result.output), readable(c.output));
    EXPECT_EQ(scratch_.list(), Listing{});
  }
}

}  // namespace
}  // namespace vortelin::e2e
