// How a run ends, on real files: --exit-status tells the end (0 completed,
// 1 error, 3 the day's limit, 4 a packet directory that does not exist, 5
// a packet that could not be tested),
// the default status stays 0 at every end, the cause of a failure or of the
// limit goes to standard error, and --quiet holds the report back until
// there is something to say. The report itself never changes.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "harness/program_test.h"

namespace vortelin::e2e {
namespace {

using namespace harness;

const std::vector<std::string> kSpool = {"SPOOL", "OUTBOUND", "PKT", "MSG"};

// `files` with all nine dated names of OUTBOUND.PKT on 1 June 1990 taken.
Listing withDayLimit(Listing files) {
  files["SPOOL/OU060190.PKT"] = "kept 1";
  for (char n = '2'; n <= '9'; ++n) {
    files[std::string("SPOOL/OU060190.PK") + n] = std::string("kept ") + n;
  }
  return files;
}

struct EndCase {
  const char* name;
  std::vector<std::string> config;  // empty: no VORTELIN.DAT
  Listing files;                    // besides VORTELIN.DAT
  std::string report;
  int status;          // with --exit-status
  std::string errors;  // standard error
  bool quietShows;     // whether --quiet lets the report out
};

std::ostream& operator<<(std::ostream& out, const EndCase& c) {
  return out << c.name;
}

std::vector<EndCase> endCases() {
  const Listing atLimit = withDayLimit({{"SPOOL/OUTBOUND.PKT", "packet"}});
  std::vector<std::string> series = {"SPOOL\\OU060190.PKT"};
  for (char n = '2'; n <= '9'; ++n) {
    series.push_back(std::string("SPOOL\\OU060190.PK") + n);
  }
  return {
      {"Completed",
       kSpool,
       {{"SPOOL/OUTBOUND.PKT", "packet"}},
       firstPacketSavedSecondAbsent(),
       0,
       "",
       true},
      {"CompletedWithNothingToSave",
       kSpool,
       {{"SPOOL/", ""}},
       neitherPacketFound(),
       0,
       "",
       false},
      {"PacketDirectoryMissing",
       {"NOWHERE", "OUTBOUND", "PKT", "MSG"},
       {},
       ExpectedReport()
           .packet("NOWHERE\\OUTBOUND.PKT")
           .notFound()
           .between()
           .packet("NOWHERE\\OUTBOUND.MSG")
           .notFound()
           .done(),
       4,
       "vortelin: configured name NOWHERE\\OUTBOUND.PKT: no directory "
       "NOWHERE in .: the packet cannot be saved\n",
       false},
      {"ErrorTrap",
       {},
       {{"SPOOL/OUTBOUND.PKT", "packet"}},
       ExpectedReport().trap(53),
       1,
       "vortelin: VORTELIN.DAT: No such file or directory\n",
       true},
      {"ErrorTrapAfterAPacket",
       kSpool,
       {{"SPOOL/OUTBOUND.PKT", "packet"}, {"SPOOL/OU060190.PKT/", ""}},
       ExpectedReport()
           .packet("SPOOL\\OUTBOUND.PKT")
           .candidates({"SPOOL\\OU060190.PKT"})
           .trap(58),
       1,
       "vortelin: rename SPOOL/OUTBOUND.PKT to SPOOL/OU060190.PKT: the "
       "directory SPOOL/OU060190.PKT stands there\n",
       true},
      {"DayLimit", kSpool, atLimit,
       ExpectedReport()
           .packet("SPOOL\\OUTBOUND.PKT")
           .candidates(series)
           .limit(),
       3,
       "vortelin: SPOOL/OUTBOUND.PKT: all nine names of today are taken "
       "(SPOOL/OU060190.PKT to SPOOL/OU060190.PK9)\n",
       true},
  };
}

// Runs as the user nobody, which root can become; skipped otherwise.
class ProgramTestAsOtherUser : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (IsSkipped()) return;
    if (::geteuid() != 0 || !nobodyUser()) {
      GTEST_SKIP() << "needs root and a user nobody to run as";
    }
  }
  // The run of vortelin as nobody, with --exit-status when `tellsEnd`.
  static RunSetup asNobody(bool tellsEnd) {
    RunSetup setup;
    setup.user = nobodyUser();
    if (tellsEnd) setup.arguments.push_back("--exit-status");
    return setup;
  }
};

class RunEndTest : public ProgramTest,
                   public testing::WithParamInterface<EndCase> {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (IsSkipped()) return;
    const EndCase& c = GetParam();
    if (!c.config.empty()) writeConfig(c.config);
    scratch_.create(c.files);
    before_ = scratch_.list();
  }
  Listing before_;
};

TEST_P(RunEndTest, DefaultStatusIsZeroAndTheCauseGoesToStandardError) {
  const EndCase& c = GetParam();
  const RunResult result = run({}, c.errors);
  EXPECT_EQ(readable(result.output), readable(c.report));
}

TEST_P(RunEndTest, ExitStatusTellsTheEnd) {
  const EndCase& c = GetParam();
  RunSetup setup;
  setup.arguments = {"--exit-status"};
  const RunResult result = runEndingWith(c.status, setup, c.errors);
  EXPECT_EQ(readable(result.output), readable(c.report));
}

TEST_P(RunEndTest, QuietHoldsTheReportBackUntilThereIsSomethingToSay) {
  const EndCase& c = GetParam();
  RunSetup setup;
  setup.arguments = {"-q", "--exit-status"};
  const RunResult result = runEndingWith(c.status, setup, c.errors);
  EXPECT_EQ(readable(result.output), readable(c.quietShows ? c.report : ""));
  if (!c.quietShows) {
    EXPECT_EQ(scratch_.list(), before_);
  }
}

// The run with and without the options leaves the same files.
TEST_P(RunEndTest, OptionsLeaveTheFilesAsTheRunDoes) {
  const EndCase& c = GetParam();
  run({}, c.errors);
  const Listing plain = scratch_.list();
  ScratchDirectory other;
  other.create(before_);
  RunSetup setup;
  setup.directory = other.path();
  setup.arguments = {"--quiet", "--exit-status"};
  runEndingWith(c.status, setup, c.errors);
  EXPECT_EQ(other.list(), plain);
}

INSTANTIATE_TEST_SUITE_P(Ends, RunEndTest, testing::ValuesIn(endCases()),
                         [](const testing::TestParamInfo<EndCase>& info) {
                           return std::string(info.param.name);
                         });

// A spool that the user of the run may not search (mode 000) or may search
// but not list (0733, where a packet in other case can only be found by
// the listing) looks as empty as one without packets on the screen, but
// is no empty spool: the status and standard error tell it apart. A packet
// that this user may not read is absent, as DOS has it.
TEST_F(ProgramTestAsOtherUser, SpoolThatCannotBeSearchedIsNoEmptySpool) {
  const std::string untested =
      "vortelin: packet SPOOL/OUTBOUND.PKT cannot be tested, so it is not "
      "saved: this user may not search or list SPOOL or a directory above it "
      "(Permission denied)\n"
      "vortelin: packet SPOOL/OUTBOUND.MSG cannot be tested, so it is not "
      "saved: this user may not search or list SPOOL or a directory above it "
      "(Permission denied)\n";
  struct Case {
    const char* name;
    mode_t spoolMode;
    const char* packet;
    mode_t packetMode;
    int status;  // with --exit-status
    std::string errors;
  };
  const Case cases[] = {
      {"not searchable", 0000, "SPOOL/OUTBOUND.PKT", 0644, 5, untested},
      {"not listable", 0733, "SPOOL/outbound.pkt", 0644, 5, untested},
      {"packet unreadable", 0755, "SPOOL/OUTBOUND.PKT", 0000, 0, ""},
  };
  const std::string report = neitherPacketFound();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory scratch;
    scratch.addFile("VORTELIN.DAT", configFile(kSpool));
    scratch.addFile(c.packet, "packet");
    ASSERT_EQ(::chmod((scratch / c.packet).c_str(), c.packetMode), 0);
    ASSERT_EQ(::chmod((scratch / "SPOOL").c_str(), c.spoolMode), 0);
    for (const bool tellsEnd : {false, true}) {
      RunSetup setup = asNobody(tellsEnd);
      setup.directory = scratch.path();
      const RunResult result = runProgram(setup, scratch.besidePath(""));
      EXPECT_TRUE(result.exited &&
                  result.exitStatus == (tellsEnd ? c.status : 0))
          << describeEnd(result);
      EXPECT_EQ(result.errorOutput, c.errors);
      EXPECT_EQ(readable(result.output), readable(report));
    }
    ASSERT_EQ(::chmod((scratch / "SPOOL").c_str(), 0755), 0);
    ASSERT_EQ(::chmod((scratch / c.packet).c_str(), 0644), 0);
    EXPECT_EQ(scratch.list(), (Listing{{"SPOOL/", ""},
                                       {c.packet, "packet"},
                                       {"VORTELIN.DAT", configFile(kSpool)}}));
  }
}

}  // namespace
}  // namespace vortelin::e2e
