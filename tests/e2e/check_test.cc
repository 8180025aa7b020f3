// --check on real files: what is wrong with VORTELIN.DAT in Linux terms,
// with the line number; then the packets, their dated names for today and
// what waits from an earlier run; status 0 when a run would work, 1 when
// not; nothing renamed, nothing created.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "harness/program_test.h"

namespace vortelin::e2e {
namespace {

using namespace harness;

// The last line of a report without problems. The whole output is compared, so the line end
// belongs to the string.
const std::string kWorks = "VORTELIN.DAT: a run would work\n";

// The last line of a report with problems, in the singular for one: wouldNot(1) ends in "(1
// problem above)", wouldNot(3) in "(3 problems above)". The number must be that of the findings
// that count as problems, which can be fewer than the lines above it.
std::string wouldNot(int problems) {
  return "VORTELIN.DAT: a run would not work (" + std::to_string(problems) +
         (problems == 1 ? " problem above)\n" : " problems above)\n");
}

// One run of --check: the files it finds, everything it must say, to the letter, and the status it
// must end with. A path ending in a slash, such as "SPOOL/", stands for a directory with nothing
// in it.
struct CheckCase {
  const char* name;
  Listing files;  // VORTELIN.DAT included
  std::string said;
  int status;
};

// GoogleTest prints a parameter with this operator when a case fails; without it the struct would
// be shown as raw bytes.
std::ostream& operator<<(std::ostream& out, const CheckCase& c) {
  return out << c.name;
}

// The four values in the order the program reads them: packet directory, base name, first
// extension, second extension. Each ends in CR LF, the only line end that a run accepts.
const std::string kFourLines = "SPOOL\r\nOUTBOUND\r\nPKT\r\nMSG\r\n";

std::vector<CheckCase> checkCases() {
  // Worked numbers: OUTBOUND.PKT on 1 June 1990 becomes OU060190.PKT, or .PK2 when that is taken,
  // up to .PK9, nine names in all. With mixed line ends, the CR LF after SPOOL is the only one, so
  // a run finds SPOOL and the whole rest as 2 lines. Trailing blanks and an extension cut to three
  // characters are told but not counted: the case with PKTX has four findings and wouldNot(3), and
  // the one with blanks has three and wouldNot(1).
  return {
      {"RunWouldWork",
       {{"VORTELIN.DAT", kFourLines},
        {"SPOOL/OUTBOUND.PKT", "packet"},
        {"SPOOL/OU060190.PKT", "kept"}},
       "packet SPOOL/OUTBOUND.PKT: there; a run today renames it to "
       "SPOOL/OU060190.PK2\n"
       "packet SPOOL/OUTBOUND.MSG: absent\n" +
           kWorks,
       0},
      {"Missing",
       {{"SPOOL/", ""}},
       "VORTELIN.DAT: No such file or directory\n" + wouldNot(1),
       1},
      {"LinesEndedByLineFeedAlone",
       {{"VORTELIN.DAT", "SPOOL\nOUTBOUND\nPKT\nMSG\n"}, {"SPOOL/", ""}},
       "VORTELIN.DAT: lines end in LF alone, as a Linux editor ends them; a "
       "run reads CR LF, so it finds one line and stops with error 62 (mend "
       "it with: sed -i 's/\\r*$/\\r/' VORTELIN.DAT)\n"
       "VORTELIN.DAT: read as a run will read it once mended:\n"
       "packet SPOOL/OUTBOUND.PKT: absent\n"
       "packet SPOOL/OUTBOUND.MSG: absent\n" +
           wouldNot(1),
       1},
      {"LinesEndedByLineFeedAloneAndMore",
       {{"VORTELIN.DAT", "SPOL\nOUTBOUND \nPKT\nMSG"}, {"SPOOL/", ""}},
       "VORTELIN.DAT: lines end in LF alone, as a Linux editor ends them; a "
       "run reads CR LF, so it finds one line and stops with error 62 (mend "
       "it with: sed -i 's/\\r*$/\\r/' VORTELIN.DAT)\n"
       "VORTELIN.DAT: read as a run will read it once mended:\n"
       "VORTELIN.DAT: line 2 (the base name): the base name 'OUTBOUND ' is "
       "longer than eight characters; a run would refuse to rename its "
       "packets (error 64)\n"
       "VORTELIN.DAT: line 1 (the packet directory): the packet directory "
       "'SPOL' does not exist; a run finds no packet\n"
       "packet SPOL/OUTBOUND .PKT: absent\n"
       "packet SPOL/OUTBOUND .MSG: absent\n" +
           wouldNot(3),
       1},
      // Told line by line, with the one mend of the documents, which
      // leaves the line already ended by CR LF as it is.
      {"MixedLineEnds",
       {{"VORTELIN.DAT", "SPOOL\r\nOUTBOUND\nPKT\nMSG\n"}, {"SPOOL/", ""}},
       "VORTELIN.DAT: line ends are mixed: line 1 ends in CR LF, lines 2, 3 "
       "and 4 in LF alone, which a run does not take for a line end, so it "
       "finds 2 lines and stops with error 62 (mend it with: sed -i "
       "'s/\\r*$/\\r/' VORTELIN.DAT)\n" +
           wouldNot(1),
       1},
      {"Empty",
       {{"VORTELIN.DAT", ""}, {"SPOOL/", ""}},
       "VORTELIN.DAT: the file is empty; four lines are needed\n" + wouldNot(1),
       1},
      {"EmptyBaseName",
       {{"VORTELIN.DAT", "SPOOL\r\n\r\nPKT\r\nMSG\r\n"}, {"SPOOL/", ""}},
       "VORTELIN.DAT: line 2 (the base name): the base name is empty, so "
       "each packet's name is only a period and its extension\n"
       "packet SPOOL/.PKT: absent\n"
       "packet SPOOL/.MSG: absent\n" +
           wouldNot(1),
       1},
      {"EmptyExtension",
       {{"VORTELIN.DAT", "SPOOL\r\nOUTBOUND\r\n\r\nMSG\r\n"}, {"SPOOL/", ""}},
       "VORTELIN.DAT: line 3 (the first extension): the first extension is "
       "empty, so that packet's name ends in its period, which names the "
       "entry without it\n"
       "packet SPOOL/OUTBOUND.: absent\n"
       "packet SPOOL/OUTBOUND.MSG: absent\n" +
           wouldNot(1),
       1},
      // The name of the first packet is SPOOL\., the directory itself.
      {"EmptyBaseNameAndExtension",
       {{"VORTELIN.DAT", "SPOOL\r\n\r\n\r\nMSG\r\n"}, {"SPOOL/", ""}},
       "VORTELIN.DAT: line 2 (the base name): the base name is empty, so "
       "each packet's name is only a period and its extension\n"
       "VORTELIN.DAT: line 3 (the first extension): the first extension is "
       "empty and so is the base name, so that packet's name is only a "
       "period, which names its directory: a run never finds that packet\n"
       "packet SPOOL: absent\n"
       "packet SPOOL/.MSG: absent\n" +
           wouldNot(2),
       1},
      {"ThreeLines",
       {{"VORTELIN.DAT", "SPOOL\r\nOUTBOUND\r\nPKT\r\n"}, {"SPOOL/", ""}},
       "VORTELIN.DAT: ends after line 3; a run needs four lines and stops "
       "with error 62\n" +
           wouldNot(1),
       1},
      {"TrailingBlanksAndAMissingDirectory",
       {{"VORTELIN.DAT", "SPOOL \r\nOUT \r\nPKT\r\nMSG\r\n"}, {"SPOOL/", ""}},
       "VORTELIN.DAT: line 1 (the packet directory): ends in blanks "
       "(\"SPOOL \"); they are part of the name, which matches only a name "
       "that has them too\n"
       "VORTELIN.DAT: line 2 (the base name): ends in blanks "
       "(\"OUT \"); they are part of the name, which matches only a name that "
       "has them too\n"
       "VORTELIN.DAT: line 1 (the packet directory): the packet directory "
       "'SPOOL ' does not exist; a run finds no packet\n"
       "packet SPOOL /OUT .PKT: absent\n"
       "packet SPOOL /OUT .MSG: absent\n" +
           wouldNot(1),
       1},
      {"DirectoryThatIsAFile",
       {{"VORTELIN.DAT", "SPOOL\r\nOUTBOUND\r\nPKT\r\nMSG\r\n"},
        {"SPOOL", "a file"}},
       "VORTELIN.DAT: line 1 (the packet directory): the packet directory "
       "'SPOOL' is not a directory; a run finds no packet\n"
       "packet SPOOL/OUTBOUND.PKT: absent\n"
       "packet SPOOL/OUTBOUND.MSG: absent\n" +
           wouldNot(1),
       1},
      {"OtherDrive",
       {{"VORTELIN.DAT", "D:\\SPOOL\r\nOUTBOUND\r\nPKT\r\nMSG\r\n"}},
       "VORTELIN.DAT: line 1 (the packet directory): drive D: does not exist "
       "on Linux (the whole file tree is drive C:); a run finds no packet "
       "there\n"
       "packet D:/SPOOL/OUTBOUND.PKT: absent\n"
       "packet D:/SPOOL/OUTBOUND.MSG: absent\n" +
           wouldNot(1),
       1},
      {"NamesLongerThanEightPlusThreeAndABadCharacter",
       {{"VORTELIN.DAT", "SPOOLDIRX\r\nOUTBOUNDX\r\nPKTX\r\nM+G\r\n"},
        {"SPOOLDIRX/", ""}},
       "VORTELIN.DAT: line 1 (the packet directory): the directory 'SPOOLDIRX' "
       "is longer than eight plus three characters; a run finds a packet in "
       "it but renames in 'SPOOLDIR.X' (error 76)\n"
       "VORTELIN.DAT: line 2 (the base name): the base name 'OUTBOUNDX' is "
       "longer than eight characters; a run would refuse to rename its "
       "packets (error 64)\n"
       "VORTELIN.DAT: line 3 (the first extension): 'PKTX' is cut to its "
       "first three characters\n"
       "VORTELIN.DAT: line 4 (the second extension): the character '+' is not "
       "allowed in a DOS name; a run would refuse to rename (error 64)\n"
       "packet SPOOLDIRX/OUTBOUNDX.PKT: absent\n"
       "packet SPOOLDIRX/OUTBOUNDX.M+G: absent\n" +
           wouldNot(3),
       1},
      {"DayLimit",
       {{"VORTELIN.DAT", kFourLines},
        {"SPOOL/OUTBOUND.PKT", "packet"},
        {"SPOOL/OU060190.PKT", "1"},
        {"SPOOL/OU060190.PK2", "2"},
        {"SPOOL/OU060190.PK3", "3"},
        {"SPOOL/OU060190.PK4", "4"},
        {"SPOOL/OU060190.PK5", "5"},
        {"SPOOL/OU060190.PK6", "6"},
        {"SPOOL/OU060190.PK7", "7"},
        {"SPOOL/OU060190.PK8", "8"},
        {"SPOOL/OU060190.PK9", "9"}},
       "packet SPOOL/OUTBOUND.PKT: there, but all nine names of today are "
       "taken (SPOOL/OU060190.PKT to SPOOL/OU060190.PK9); a run stops at the "
       "day's limit\n"
       "packet SPOOL/OUTBOUND.MSG: absent\n" +
           wouldNot(1),
       1},
      // The paths as the directories list them, not as DOS spells them.
      {"LowerCaseSpoolIsNamedAsItStands",
       {{"VORTELIN.DAT", kFourLines}, {"spool/outbound.pkt", "packet"}},
       "packet spool/outbound.pkt: there; a run today renames it to "
       "spool/OU060190.PKT\n"
       "packet spool/OUTBOUND.MSG: absent\n" +
           kWorks,
       0},
      {"PacketsWaitingFromAnEarlierRun",
       {{"VORTELIN.DAT", kFourLines},
        {"SPOOL/.vortelin/q1-OUTBOUND.PKT+OU053190.PKT", "waits"},
        {"SPOOL/.vortelin/notes.txt", "someone else's"}},
       "packet SPOOL/OUTBOUND.PKT: absent\n"
       "packet SPOOL/OUTBOUND.MSG: absent\n"
       "waiting: SPOOL/.vortelin/q1-OUTBOUND.PKT+OU053190.PKT, taken from "
       "OUTBOUND.PKT by an earlier run; the next run names it\n"
       "waiting: SPOOL/.vortelin/notes.txt: not made by vortelin; left "
       "alone\n" +
           kWorks,
       0},
  };
}

// The parameter comes in through WithParamInterface because ProgramTest already is a test fixture;
// TestWithParam would bring in testing::Test a second time.
class CheckTest : public ProgramTest,
                  public testing::WithParamInterface<CheckCase> {};

TEST_P(CheckTest, SaysWhatIsWrongAndRenamesNothing) {
  const CheckCase& c = GetParam();
  scratch_.create(c.files);
  // Taken after the files are made and before the program starts, so that a difference at the end
  // can only come from the program.
  const Listing before = scratch_.list();
  RunSetup setup;
  setup.arguments = {"--check"};
  const RunResult result = runEndingWith(c.status, setup, "");
  // The whole output is compared, not a part of it, so an extra line or a changed order fails as
  // well.
  EXPECT_EQ(result.output, c.said);
  // The check only foretells names: even where it says that a run renames a packet, the packet
  // must still stand under its old name.
  EXPECT_EQ(scratch_.list(), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, CheckTest, testing::ValuesIn(checkCases()),
                         [](const testing::TestParamInfo<CheckCase>& info) {
                           // The name becomes part of the test's name, so it must be unique among
                           // the cases and hold only letters, digits and underscores.
                           return std::string(info.param.name);
                         });

// With -C the check is of that directory, whose name leads the paths it
// tells of, and --check wins over a run's options.
TEST_F(ProgramTest, CheckOfAnotherDirectory) {
  // VORTELIN.DAT and the packet directory both lie below SPOOLDIR: the configured SPOOL is taken
  // from the directory given with -C, not from where the program starts.
  scratch_.create({{"SPOOLDIR/VORTELIN.DAT", kFourLines},
                   {"SPOOLDIR/SPOOL/OUTBOUND.PKT", "packet"}});
  const Listing before = scratch_.list();
  RunSetup setup;
  // --dry-run and -q belong to a run. The full report is expected despite them, so -q must not
  // silence what --check says.
  setup.arguments = {"-C", "SPOOLDIR", "--check", "--dry-run", "-q"};
  const RunResult result = runEndingWith(0, setup, "");
  // The packet paths, old and new, are led by SPOOLDIR, but the last line still names plain
  // VORTELIN.DAT.
  EXPECT_EQ(result.output,
            "packet SPOOLDIR/SPOOL/OUTBOUND.PKT: there; a run today renames "
            "it to SPOOLDIR/SPOOL/OU060190.PKT\n"
            "packet SPOOLDIR/SPOOL/OUTBOUND.MSG: absent\n" +
                kWorks);
  EXPECT_EQ(scratch_.list(), before);
}

// Each packet gets one verdict from --check, and it is the run's: the name
// it is given, "absent", or the number the run stops with and its cause,
// word for word.
struct VerdictCase {
  // Used as the test's name too, so the rule for names in CheckCase holds here as well.
  const char* name;
  std::vector<std::string> config;
  Listing files;           // besides VORTELIN.DAT
  // The path is relative to the scratch directory, and its parent must be among the files, since
  // making a link makes no directories.
  const char* danglingAt;  // a symbolic link to nothing there, or nullptr
  bool asNobody;           // the check and the run as the user nobody
  std::vector<std::string> verdicts;  // the lines that begin "packet "
  std::vector<std::string> told;      // the others, but for the last line
  // The two statuses are kept apart because they can differ: with a directory that cannot be
  // searched, the check ends with 1 and the run with 5. Where a run would save or finds nothing,
  // both are 0.
  int checkStatus;
  // 1 means that the run stopped with an error, and the test then compares the cause as well; for
  // 0 and 5 the status alone is compared.
  int runStatus;      // with --exit-status
  // Of use only together with asNobody, because root may search a directory whatever its mode.
  bool unsearchable;  // the packet directory of mode 000
};

// "@" in a configured line or a verdict stands for the scratch directory as
// DOS spells it, from the root: "\TMP\SCRATCH".
std::string withScratch(std::string text, const std::string& scratch) {
  // Only the first "@" is replaced, so a line can hold one at most; a text without it comes back
  // unchanged.
  const std::size_t at = text.find('@');
  if (at == std::string::npos) return text;
  std::string dos;
  for (const char c : scratch) {
    // The path is turned into DOS spelling one character at a time. toupper is undefined for
    // negative values other than EOF, so a byte above 127 must pass through unsigned char first.
    dos += c == '/'
               ? '\\'
               : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  // With the scratch directory /tmp/scratch, "\..@\SPOOL" becomes "\..\TMP\SCRATCH\SPOOL": the
  // replacement brings its own leading backslash, so none is written before the "@".
  return text.replace(at, 1, dos);
}

std::ostream& operator<<(std::ostream& out, const VerdictCase& c) {
  return out << c.name;
}

// The plain configuration, with the same four values as kFourLines but as separate lines, since
// these cases are written through writeConfig.
const std::vector<std::string> kSpool = {"SPOOL", "OUTBOUND", "PKT", "MSG"};

// A fixture of its own, because a parameterized suite has one type of parameter and CheckTest
// already takes CheckCase.
class CheckVerdictTest : public ProgramTest,
                         public testing::WithParamInterface<VerdictCase> {};

// Runs the check and then the real program on the same files, and holds the one to the other. The
// check must give the expected verdicts and leave the files alone; the run must then end with the
// expected status, and if it stops, its cause must be found in what the check said.
TEST_P(CheckVerdictTest, OneVerdictPerPacketAndItIsTheRuns) {
  const VerdictCase& c = GetParam();
  // Only root can start a program as another user, so elsewhere these cases are skipped rather
  // than failed.
  if (c.asNobody && (::geteuid() != 0 || !nobodyUser())) {
    GTEST_SKIP() << "needs root and a user nobody to run as";
  }
  std::vector<std::string> config;
  for (const std::string& line : c.config) {
    // The path of the scratch directory is known only now, not when the cases are listed, hence
    // the "@" in them.
    config.push_back(withScratch(line, scratch_.path()));
  }
  writeConfig(config);
  scratch_.create(c.files);
  if (c.danglingAt != nullptr) {
    // The target does not exist, so a test that follows links would take the name for free, while
    // a rename to it must still see that something stands there.
    std::filesystem::create_symlink("nothing", scratch_ / c.danglingAt);
  }
  if (c.unsearchable) {
    // Comes after the files and the link are made, and before the listing. The listing can still
    // look inside because this case runs only when the test itself is root.
    std::filesystem::permissions(scratch_ / "SPOOL",
                                 std::filesystem::perms::none);
  }
  const Listing before = scratch_.list();
  RunSetup check;
  check.directory = scratch_.path();
  check.arguments = {"--check"};
  // The files are made by the test's own user, root in these cases, so nobody meets a directory
  // that belongs to someone else.
  if (c.asNobody) check.user = nobodyUser();
  const RunResult checked = runProgram(check, scratch_.besidePath(""));
  // Both parts are needed, as a program that did not exit has no status to trust. EXPECT rather
  // than ASSERT lets the verdicts below still be compared, which helps to explain a wrong status.
  EXPECT_TRUE(checked.exited && checked.exitStatus == c.checkStatus)
      << describeEnd(checked) << checked.output;
  std::vector<std::string> verdicts, told;
  std::istringstream lines(checked.output);
  // Sorts the report into packet lines and other lines. Each group keeps its order, but the order
  // between the two is lost here; CheckTest covers it by comparing whole reports.
  for (std::string line; std::getline(lines, line);) {
    (line.starts_with("packet ") ? verdicts : told).push_back(line);
  }
  // The last line is left to checkStatus and CheckTest. The guard matters when the program printed
  // nothing, because pop_back on an empty vector is undefined.
  if (!told.empty()) told.pop_back();  // whether a run would work
  std::vector<std::string> expected;
  for (const std::string& verdict : c.verdicts) {
    expected.push_back(withScratch(verdict, scratch_.path()));
  }
  // Compares the order as well: the packet of the first extension comes first. This matters where
  // both extensions are the same and only the order tells the two verdicts apart.
  EXPECT_EQ(verdicts, expected);
  EXPECT_EQ(told, c.told);
  // Must stand before the run below, which may rename packets. It also shows that the run starts
  // from the same files as the check did.
  EXPECT_EQ(scratch_.list(), before);

  // Copied from the check so that directory and user stay the same; under another user, rights
  // could differ and the verdicts would not be comparable.
  RunSetup run = check;
  run.arguments = {"--exit-status"};
  const RunResult result = runProgram(run, scratch_.besidePath(""));
  EXPECT_TRUE(result.exited && result.exitStatus == c.runStatus)
      << describeEnd(result);
  if (c.runStatus == 1) {
    // The cause the run gives is the one the verdict gave, but for the
    // packet's name, which the verdict says once.
    const std::string prefix = "vortelin: ";
    // ASSERT, because the substr below relies on the prefix being there and would throw
    // std::out_of_range on a shorter output.
    ASSERT_TRUE(result.errorOutput.starts_with(prefix)) << result.errorOutput;
    // Takes the first line of the error output without its ten-character prefix. From "vortelin:
    // rename SPOOL/OUTBOUND.PKT to SPOOL/OU060190.PKT: Permission denied" it keeps the part from
    // "rename" to "denied".
    std::string cause = result.errorOutput.substr(
        prefix.size(), result.errorOutput.find('\n') - prefix.size());
    // "packet " has 7 characters, so the name runs from there to the first ": ": in "packet
    // SPOOL/OUTBOUND.PKT: there" that is position 25, which leaves 18 characters. The first
    // verdict is used, so in a case with runStatus 1 the run must stop at the first packet.
    const std::string packet =
        c.verdicts.front().substr(7, c.verdicts.front().find(": ") - 7);
    const std::string renamed = "rename " + packet + " to ";
    // Brings the run's wording into the verdict's: "rename SPOOL/OUTBOUND.PKT to
    // SPOOL/OU060190.PKT: Permission denied" becomes "at the rename to SPOOL/OU060190.PKT:
    // Permission denied".
    if (cause.starts_with(renamed)) {
      cause = "at the rename to " + cause.substr(renamed.size());
    } else {
      // An error that comes before any rename follows the error number directly in the verdict, as
      // in "a run stops with error 76: configured name ...", so the colon is put in front to tie
      // the two together.
      cause = ": " + cause;
    }
    // The added line end makes the cause reach to the end of the verdict, so a verdict that goes
    // on with more words does not match.
    EXPECT_NE(checked.output.find(cause + "\n"), std::string::npos) << cause;
  }
}

// The limits can be counted in the names. OUTBOUNDX has nine characters and so has OUTBOUND with a
// blank, one more than eight, so the rename is refused for the old name although the new one,
// OU060190.PKT, would fit; OUT with a blank has four and is saved. MAILSPOOLS has ten, is cut to
// eight and two as MAILSPOO.LS, and no such directory exists, hence error 76. Each case gives
// exactly one verdict per packet, even when both have the same name.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckVerdictTest,
    testing::Values(
        VerdictCase{"Saved",
                    kSpool,
                    {{"SPOOL/OUTBOUND.PKT", "packet"}},
                    nullptr,
                    false,
                    {"packet SPOOL/OUTBOUND.PKT: there; a run today renames "
                     "it to SPOOL/OU060190.PKT",
                     "packet SPOOL/OUTBOUND.MSG: absent"},
                    {},
                    0,
                    0,
                    false},
        // The second packet is the first one, renamed by then.
        VerdictCase{"OneExtensionTwice",
                    {"SPOOL", "OUTBOUND", "PKT", "PKT"},
                    {{"SPOOL/OUTBOUND.PKT", "packet"}},
                    nullptr,
                    false,
                    {"packet SPOOL/OUTBOUND.PKT: there; a run today renames "
                     "it to SPOOL/OU060190.PKT",
                     "packet SPOOL/OUTBOUND.PKT: absent"},
                    {},
                    0,
                    0,
                    false},
        VerdictCase{"NineCharacterBaseName",
                    {"SPOOL", "OUTBOUNDX", "PKT", "MSG"},
                    {{"SPOOL/OUTBOUNDX.PKT", "packet"}},
                    nullptr,
                    false,
                    {"packet SPOOL/OUTBOUNDX.PKT: there; a run stops with "
                     "error 64 at the rename to SPOOL/OU060190.PKT:"
                     " the old name: a part has more "
                     "than 8 characters before its period",
                     "packet SPOOL/OUTBOUNDX.MSG: absent"},
                    {"VORTELIN.DAT: line 2 (the base name): the base name "
                     "'OUTBOUNDX' is "
                     "longer than eight characters; a run would refuse to "
                     "rename its packets (error 64)"},
                    1,
                    1,
                    false},
        VerdictCase{"BaseNameWithATrailingBlank",
                    {"SPOOL", "OUTBOUND ", "PKT", "MSG"},
                    {{"SPOOL/OUTBOUND .PKT", "packet"}},
                    nullptr,
                    false,
                    {"packet SPOOL/OUTBOUND .PKT: there; a run stops with "
                     "error 64 at the rename to SPOOL/OU060190.PKT:"
                     " the old name: a part has more "
                     "than 8 characters before its period",
                     "packet SPOOL/OUTBOUND .MSG: absent"},
                    {"VORTELIN.DAT: line 2 (the base name): the base name "
                     "'OUTBOUND ' is "
                     "longer than eight characters; a run would refuse to "
                     "rename its packets (error 64)"},
                    1,
                    1,
                    false},
        VerdictCase{
            "ShortenedDirectoryPart",
            {"MAILSPOOLS\\SPOOL", "OUTBOUND", "PKT", "MSG"},
            {{"MAILSPOOLS/SPOOL/OUTBOUND.PKT", "packet"}},
            nullptr,
            false,
            {"packet MAILSPOOLS/SPOOL/OUTBOUND.PKT: there; a run "
             "stops with error 76: configured name "
             "MAILSPOOLS\\SPOOL\\OUTBOUND.PKT: no directory "
             "MAILSPOO.LS in .",
             "packet MAILSPOOLS/SPOOL/OUTBOUND.MSG: absent"},
            {"VORTELIN.DAT: line 1 (the packet directory): the directory "
             "'MAILSPOOLS' is longer than eight plus three "
             "characters; a run finds a packet in it but renames in "
             "'MAILSPOO.LS' (error 76)"},
            1,
            1,
            false},
        VerdictCase{"DatedNameTakenByALink",
                    kSpool,
                    {{"SPOOL/OUTBOUND.PKT", "packet"}},
                    "SPOOL/OU060190.PKT",
                    false,
                    {"packet SPOOL/OUTBOUND.PKT: there; a run stops with "
                     "error 58 at the rename to SPOOL/OU060190.PKT: "
                     "the symbolic link "
                     "SPOOL/OU060190.PKT stands there",
                     "packet SPOOL/OUTBOUND.MSG: absent"},
                    {},
                    1,
                    1,
                    false},
        VerdictCase{
            "SpoolThisUserCannotWrite",
            kSpool,
            {{"SPOOL/OUTBOUND.PKT", "packet"}},
            nullptr,
            true,
            {"packet SPOOL/OUTBOUND.PKT: there; a run stops with "
             "error 58 at the rename to SPOOL/OU060190.PKT: "
             "Permission denied",
             "packet SPOOL/OUTBOUND.MSG: absent"},
            {"VORTELIN.DAT: line 1 (the packet directory): this user may not "
             "write in the packet directory 'SPOOL'; a run stops "
             "with error 58 at a packet's rename"},
            1,
            1,
            false},
        // Blanks that leave the base name within eight characters: the
        // packet is the file whose name has them, and a run saves it.
        VerdictCase{"BaseNameWithATrailingBlankThatFits",
                    {"SPOOL", "OUT ", "PKT", "MSG"},
                    {{"SPOOL/OUT .PKT", "packet"}},
                    nullptr,
                    false,
                    {"packet SPOOL/OUT .PKT: there; a run today renames it "
                     "to SPOOL/OU060190.PKT",
                     "packet SPOOL/OUT .MSG: absent"},
                    {"VORTELIN.DAT: line 2 (the base name): ends in blanks "
                     "(\"OUT \"); they are part of the name, which matches "
                     "only a name that has them too"},
                    0,
                    0,
                    false},
        // A run climbs into no parent of the root: its packets are absent,
        // even though the directory it would name stands.
        VerdictCase{"NameClimbingAboveTheRoot",
                    {"\\..@\\SPOOL", "OUTBOUND", "PKT", "MSG"},
                    {{"SPOOL/OUTBOUND.PKT", "packet"}},
                    nullptr,
                    false,
                    {"packet \\..@\\SPOOL\\OUTBOUND.PKT: absent",
                     "packet \\..@\\SPOOL\\OUTBOUND.MSG: absent"},
                    {},
                    0,
                    0,
                    false},
        // A directory this user cannot even search: the packets cannot be
        // tested, and a run comes to no rename and no queue there.
        VerdictCase{"SpoolThisUserCannotSearch",
                    kSpool,
                    {{"SPOOL/OUTBOUND.PKT", "packet"}},
                    nullptr,
                    true,
                    {"packet SPOOL/OUTBOUND.PKT: cannot be tested (Permission "
                     "denied); a run reports it not found and is not saved",
                     "packet SPOOL/OUTBOUND.MSG: cannot be tested (Permission "
                     "denied); a run reports it not found and is not saved"},
                    {},
                    1,
                    5,
                    true}),
    [](const testing::TestParamInfo<VerdictCase>& info) {
      // Makes a failure show the case by its name instead of by its number in the list.
      return std::string(info.param.name);
    });

}  // namespace
}  // namespace vortelin::e2e
