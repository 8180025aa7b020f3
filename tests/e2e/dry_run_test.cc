// --dry-run on real files: the report a run would give, as if every rename
// succeeded, with the program's own checks; nothing renamed, nothing
// created; a note on standard error says it was a dry run.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness/program_test.h"

namespace vortelin::e2e {
namespace {

using namespace harness;

// Checks a dry run from two sides: against reports, errors and statuses written out by hand, and
// against a real run on the same files. Each test builds a scratch spool, lists it, runs the
// program with -n or --dry-run, and requires the listing to be the same afterwards. Where a real
// run follows, it must come second, because it renames the packets the dry run has to see. The two
// case tables feed parameterized tests, and kSpool is the configuration they mostly share: a
// directory, a base name and two extensions, giving SPOOL\OUTBOUND.PKT and SPOOL\OUTBOUND.MSG.
const std::vector<std::string> kSpool = {"SPOOL", "OUTBOUND", "PKT", "MSG"};

// Compared to the byte and expected as the last text on standard error, so a change of wording in
// the program must be repeated here.
const std::string kDryRunNote =
    "vortelin: dry run: nothing was renamed; the report shows what a run "
    "would do\n";

// One spool and the outcome written out for it, so that a mistake shared by the dry run and the
// real run would still show.
struct DryRunCase {
  const char* name;
  std::vector<std::string> config;
  // Path to contents; a path ending in a slash, with empty contents, is a directory.
  Listing files;  // besides VORTELIN.DAT
  std::string report;
  // 0 also covers an absent packet; 1 goes with a trapped error and 4 with a missing packet
  // directory.
  int status;          // with --exit-status
  std::string errors;  // standard error, before the note of the dry run
};

// Lets a failing test print the case by its name.
std::ostream& operator<<(std::ostream& out, const DryRunCase& c) {
  return out << c.name;
}

// A dated name is two letters of the base name, the date and the extension; when it is taken, a
// digit replaces the extension's last letter. In TwoPacketsAndTakenNames, OU060190.PKT is taken
// and so is PK2, since ou060190.pk2 counts despite its case, which leaves PK3. A directory does
// not count as taken: the report stops at that candidate, and the predicted rename then fails with
// error 58.
std::vector<DryRunCase> dryRunCases() {
  return {
      {"OnePacket",
       kSpool,
       {{"SPOOL/OUTBOUND.PKT", "packet"}},
       firstPacketSavedSecondAbsent(),
       0,
       ""},
      {"TwoPacketsAndTakenNames",
       kSpool,
       {{"SPOOL/OUTBOUND.PKT", "packet"},
        {"SPOOL/OUTBOUND.MSG", "message"},
        {"SPOOL/OU060190.PKT", "kept"},
        {"SPOOL/ou060190.pk2", "kept"}},
       ExpectedReport()
           .packet("SPOOL\\OUTBOUND.PKT")
           .candidates({"SPOOL\\OU060190.PKT", "SPOOL\\OU060190.PK2",
                        "SPOOL\\OU060190.PK3"})
           .between()
           .packet("SPOOL\\OUTBOUND.MSG")
           .candidates({"SPOOL\\OU060190.MSG"})
           .done(),
       0,
       ""},
      // Both packets share their dated names: the second sees the name the
      // first would have taken.
      {"LaterTestsSeeTheDryRunsOwnRenames",
       {"SPOOL", "OUTBOUND", "PKT", "PKT"},
       {{"SPOOL/OUTBOUND.PKT", "packet"}},
       ExpectedReport()
           .packet("SPOOL\\OUTBOUND.PKT")
           .candidates({"SPOOL\\OU060190.PKT"})
           .between()
           .packet("SPOOL\\OUTBOUND.PKT")
           .notFound()
           .done(),
       0,
       ""},
      {"DirectoryUnderACandidateIsPredicted",
       kSpool,
       {{"SPOOL/OUTBOUND.PKT", "packet"}, {"SPOOL/OU060190.PKT/", ""}},
       ExpectedReport()
           .packet("SPOOL\\OUTBOUND.PKT")
           .candidates({"SPOOL\\OU060190.PKT"})
           .trap(58),
       1,
       "vortelin: rename SPOOL/OUTBOUND.PKT to SPOOL/OU060190.PKT: the "
       "directory SPOOL/OU060190.PKT stands there\n"},
      {"BadNameIsPredicted",
       {"SPOOL", "OUT+B", "PKT", "MSG"},
       {{"SPOOL/OUT+B.PKT", "packet"}},
       ExpectedReport()
           .packet("SPOOL\\OUT+B.PKT")
           .candidates({"SPOOL\\OU060190.PKT"})
           .trap(64),
       1,
       "vortelin: rename SPOOL/OUT+B.PKT to SPOOL/OU060190.PKT: the old name: "
       "the character '+' is not allowed in a DOS name\n"},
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
       "NOWHERE in .: the packet cannot be saved\n"},
  };
}

class DryRunTest : public ProgramTest,
                   public testing::WithParamInterface<DryRunCase> {};

TEST_P(DryRunTest, ReportsWhatARunWouldDoAndTouchesNothing) {
  const DryRunCase& c = GetParam();
  writeConfig(c.config);
  scratch_.create(c.files);
  // Taken after the configuration and files are in place; both options are held against this one
  // listing, so the second starts from the same spool as the first.
  const Listing before = scratch_.list();
  for (const char* option : {"-n", "--dry-run"}) {
    RunSetup setup;
    setup.arguments = {option, "--exit-status"};
    // The case's own errors must come before the note, in this order.
    const RunResult result =
        runEndingWith(c.status, setup, c.errors + kDryRunNote);
    EXPECT_EQ(readable(result.output), readable(c.report)) << option;
    EXPECT_EQ(scratch_.list(), before) << option;
  }
}

// The case name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DryRunTest, testing::ValuesIn(dryRunCases()),
                         [](const testing::TestParamInfo<DryRunCase>& info) {
                           return std::string(info.param.name);
                         });

// Packets waiting from an earlier run are listed, not touched, and the
// dry run's packets see the names they would be given.
TEST_F(ProgramTest, DryRunListsWhatWaitsAndTouchesNothing) {
  writeConfig(kSpool);
  // The waiting entry carries OU053190.PKT in its name, yet the message expected below gives it a
  // name of the current date, OU060190.PKT.
  scratch_.create({{"SPOOL/.vortelin/q1-OUTBOUND.PKT+OU053190.PKT", "waits"},
                   {"SPOOL/OUTBOUND.PKT", "packet"}});
  const Listing before = scratch_.list();
  RunSetup setup;
  setup.arguments = {"--dry-run"};
  const RunResult result =
      run(setup,
          "vortelin: SPOOL/.vortelin/q1-OUTBOUND.PKT+OU053190.PKT, taken from "
          "OUTBOUND.PKT by an earlier run, would be saved as "
          "SPOOL/OU060190.PKT\n" +
              kDryRunNote);
  // The waiting packet has no entry in the report; it shows only in that OU060190.PKT is already
  // spoken for, so OUTBOUND.PKT moves on to PK2.
  EXPECT_EQ(
      readable(result.output),
      readable(ExpectedReport()
                   .packet("SPOOL\\OUTBOUND.PKT")
                   .candidates({"SPOOL\\OU060190.PKT", "SPOOL\\OU060190.PK2"})
                   .between()
                   .packet("SPOOL\\OUTBOUND.MSG")
                   .notFound()
                   .done()));
  EXPECT_EQ(scratch_.list(), before);
}

// The same report as the run itself, which then does what the dry run said.
TEST_F(ProgramTest, DryRunReportIsTheReportOfTheRun) {
  writeConfig(kSpool);
  scratch_.create({{"SPOOL/OUTBOUND.PKT", "packet"},
                   {"SPOOL/OUTBOUND.MSG", "message"},
                   {"SPOOL/OU060190.PKT", "kept"}});
  RunSetup dry;
  dry.arguments = {"--dry-run"};
  // Has to precede the real run, which empties the OUTBOUND names.
  const RunResult predicted = run(dry, kDryRunNote);
  const RunResult real = run();
  EXPECT_EQ(readable(predicted.output), readable(real.output));
  // The full listing is compared: the kept file is not overwritten, its rival went to PK2, and
  // neither OUTBOUND name remains.
  EXPECT_EQ(scratch_.list("SPOOL"), (Listing{{"OU060190.PKT", "kept"},
                                             {"OU060190.PK2", "packet"},
                                             {"OU060190.MSG", "message"}}));
}

// Configurations on which the dry run must predict the run: the same
// status with --exit-status, the same report, and the same cause on
// standard error; the run itself then ends as pinned here.
struct AgreementCase {
  const char* name;
  std::vector<std::string> config;
  Listing files;           // besides VORTELIN.DAT
  const char* danglingAt;  // a symbolic link to nothing there, or nullptr
  int status;              // of both, with --exit-status
};

std::ostream& operator<<(std::ostream& out, const AgreementCase& c) {
  return out << c.name;
}

// Every name a .PKT packet could get that day is taken: PKT itself and PK2 to PK9, nine files in
// all. The search finds nothing free, and the case expects status 3.
Listing atTheDayLimit() {
  Listing files = {{"SPOOL/OUTBOUND.PKT", "packet"},
                   {"SPOOL/OU060190.PKT", "kept"}};
  // Counts in characters, so that n is appended as a digit.
  for (char n = '2'; n <= '9'; ++n) {
    files[std::string("SPOOL/OU060190.PK") + n] = "kept";
  }
  return files;
}

class DryRunAgreesWithTheRunTest
    : public ProgramTest,
      public testing::WithParamInterface<AgreementCase> {};

TEST_P(DryRunAgreesWithTheRunTest, SameStatusReportAndCause) {
  const AgreementCase& c = GetParam();
  writeConfig(c.config);
  scratch_.create(c.files);
  if (c.danglingAt != nullptr) {
    // Made after the files, since SPOOL must exist to hold the link. The relative target is looked
    // up beside the link, where no case puts a file called "nothing".
    std::filesystem::create_symlink("nothing", scratch_ / c.danglingAt);
  }
  const Listing before = scratch_.list();
  RunSetup dry;
  dry.directory = scratch_.path();
  dry.arguments = {"-n", "--exit-status"};
  // Started through runProgram, with no expectation passed in, because the expected errors are
  // known only once the real run has ended.
  const RunResult predicted = runProgram(dry, scratch_.besidePath(""));
  // Also guards the comparison below: had the dry run changed the spool, the real run would start
  // from different files.
  EXPECT_EQ(scratch_.list(), before) << "the dry run touched nothing";
  RunSetup real;
  real.directory = scratch_.path();
  real.arguments = {"--exit-status"};
  const RunResult result = runProgram(real, scratch_.besidePath(""));
  // An exit status means something only if the program exited, so a run ended by a signal fails
  // here and is described.
  EXPECT_TRUE(result.exited && result.exitStatus == c.status)
      << describeEnd(result);
  EXPECT_TRUE(predicted.exited && predicted.exitStatus == result.exitStatus)
      << describeEnd(predicted);
  EXPECT_EQ(readable(predicted.output), readable(result.output));
  // The dry run must give the real run's errors unchanged and add just its note at the end.
  EXPECT_EQ(predicted.errorOutput, result.errorOutput + kDryRunNote);
}

// In BothPacketsShareTheirNames the extensions differ only in their last letter, so their numbered
// names coincide: PKT and PKX both lead to PK2. With OU060190.PKX taken, the second packet has to
// move on to those shared names.
INSTANTIATE_TEST_SUITE_P(
    Cases, DryRunAgreesWithTheRunTest,
    testing::Values(
        AgreementCase{"PacketSaved",
                      kSpool,
                      {{"SPOOL/OUTBOUND.PKT", "packet"}},
                      nullptr,
                      0},
        AgreementCase{"BothPacketsShareTheirNames",
                      {"SPOOL", "OUTBOUND", "PKT", "PKX"},
                      {{"SPOOL/OUTBOUND.PKT", "packet"},
                       {"SPOOL/OUTBOUND.PKX", "other"},
                       {"SPOOL/OU060190.PKX", "kept"}},
                      nullptr,
                      0},
        // Found by its first eight characters, renamed as MAILSPOO.LS.
        AgreementCase{"ShortenedDirectoryPart",
                      {"MAILSPOOLS\\SPOOL", "OUTBOUND", "PKT", "MSG"},
                      {{"MAILSPOOLS/SPOOL/OUTBOUND.PKT", "packet"}},
                      nullptr,
                      1},
        AgreementCase{"NineCharacterBaseName",
                      {"SPOOL", "OUTBOUNDX", "PKT", "MSG"},
                      {{"SPOOL/OUTBOUNDX.PKT", "packet"}},
                      nullptr,
                      1},
        // Absent to the existence test, which follows the link; the
        // rename finds the link standing.
        AgreementCase{"DatedNameTakenByALink",
                      kSpool,
                      {{"SPOOL/OUTBOUND.PKT", "packet"}},
                      "SPOOL/OU060190.PKT",
                      1},
        AgreementCase{
            "DirectoryUnderADatedName",
            kSpool,
            {{"SPOOL/OUTBOUND.PKT", "packet"}, {"SPOOL/OU060190.PKT/", ""}},
            nullptr,
            1},
        AgreementCase{
            "DatedNameTakenInOtherCase",
            kSpool,
            {{"SPOOL/OUTBOUND.PKT", "packet"}, {"SPOOL/ou060190.pkt", "kept"}},
            nullptr,
            0},
        AgreementCase{"DayLimit", kSpool, atTheDayLimit(), nullptr, 3},
        AgreementCase{"PacketDirectoryMissing",
                      {"NOWHERE", "OUTBOUND", "PKT", "MSG"},
                      {},
                      nullptr,
                      4}),
    [](const testing::TestParamInfo<AgreementCase>& info) {
      return std::string(info.param.name);
    });

}  // namespace
}  // namespace vortelin::e2e
