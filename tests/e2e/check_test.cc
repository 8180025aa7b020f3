// --check on real files: what is wrong with VORTELIN.DAT in Linux terms,
// with the line number; then the packets, their dated names for today and
// what waits from an earlier run; status 0 when a run would work, 1 when
// not; nothing renamed, nothing created.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/program_test.h"

namespace vortelin::e2e {
namespace {

using namespace harness;

const std::string kWorks = "VORTELIN.DAT: a run would work\n";

std::string wouldNot(int problems) {
  return "VORTELIN.DAT: a run would not work (" + std::to_string(problems) +
         (problems == 1 ? " problem above)\n" : " problems above)\n");
}

struct CheckCase {
  const char* name;
  Listing files;  // VORTELIN.DAT included
  std::string said;
  int status;
};

std::ostream& operator<<(std::ostream& out, const CheckCase& c) {
  return out << c.name;
}

const std::string kFourLines = "SPOOL\r\nOUTBOUND\r\nPKT\r\nMSG\r\n";

std::vector<CheckCase> checkCases() {
  return {
      {"RunWouldWork",
       {{"VORTELIN.DAT", kFourLines},
        {"SPOOL/OUTBOUND.PKT", "packet"},
        {"SPOOL/OU060190.PKT", "kept"}},
       "packet SPOOL/OUTBOUND.PKT: there; a run today renames it to "
       "SPOOL/OU060190.PK2\n"
       "packet SPOOL/OUTBOUND.MSG: not there; a run today would name it "
       "SPOOL/OU060190.MSG\n" +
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
       "it with: sed -i 's/$/\\r/' VORTELIN.DAT)\n"
       "VORTELIN.DAT: read as a run will read it once mended:\n"
       "packet SPOOL/OUTBOUND.PKT: not there; a run today would name it "
       "SPOOL/OU060190.PKT\n"
       "packet SPOOL/OUTBOUND.MSG: not there; a run today would name it "
       "SPOOL/OU060190.MSG\n" +
           wouldNot(1),
       1},
      {"LinesEndedByLineFeedAloneAndMore",
       {{"VORTELIN.DAT", "SPOL\nOUTBOUND \nPKT\nMSG"}, {"SPOOL/", ""}},
       "VORTELIN.DAT: lines end in LF alone, as a Linux editor ends them; a "
       "run reads CR LF, so it finds one line and stops with error 62 (mend "
       "it with: sed -i 's/$/\\r/' VORTELIN.DAT)\n"
       "VORTELIN.DAT: line 2 (the base name): ends in blanks (\"OUTBOUND \"); "
       "they are part of the name, which then matches no file\n"
       "VORTELIN.DAT: read as a run will read it once mended:\n"
       "VORTELIN.DAT: line 2 (the base name): the base name 'OUTBOUND ' is "
       "longer than eight characters; a run would refuse to rename its "
       "packets (error 64)\n"
       "VORTELIN.DAT: line 1 (the packet directory): the packet directory "
       "'SPOL' does not exist; a run finds no packet\n"
       "packet SPOL/OUTBOUND .PKT: not there; a run today would name it "
       "SPOL/OU060190.PKT\n"
       "packet SPOL/OUTBOUND .MSG: not there; a run today would name it "
       "SPOL/OU060190.MSG\n" +
           wouldNot(4),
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
       "(\"SPOOL \"); they are part of the name, which then matches no file\n"
       "VORTELIN.DAT: line 2 (the base name): ends in blanks "
       "(\"OUT \"); they are part of the name, which then matches no "
       "file\n"
       "VORTELIN.DAT: line 1 (the packet directory): the packet directory "
       "'SPOOL ' does not exist; a run finds no packet\n"
       "packet SPOOL /OUT .PKT: not there; a run today would name it "
       "SPOOL /OU060190.PKT\n"
       "packet SPOOL /OUT .MSG: not there; a run today would name it "
       "SPOOL /OU060190.MSG\n" +
           wouldNot(3),
       1},
      {"DirectoryThatIsAFile",
       {{"VORTELIN.DAT", "SPOOL\r\nOUTBOUND\r\nPKT\r\nMSG\r\n"},
        {"SPOOL", "a file"}},
       "VORTELIN.DAT: line 1 (the packet directory): the packet directory "
       "'SPOOL' is not a directory; a run finds no packet\n"
       "packet SPOOL/OUTBOUND.PKT: not there; a run today would name it "
       "SPOOL/OU060190.PKT\n"
       "packet SPOOL/OUTBOUND.MSG: not there; a run today would name it "
       "SPOOL/OU060190.MSG\n" +
           wouldNot(1),
       1},
      {"OtherDrive",
       {{"VORTELIN.DAT", "D:\\SPOOL\r\nOUTBOUND\r\nPKT\r\nMSG\r\n"}},
       "VORTELIN.DAT: line 1 (the packet directory): drive D: does not exist "
       "on Linux (the whole file tree is drive C:); a run finds no packet "
       "there\n"
       "packet D:/SPOOL/OUTBOUND.PKT: not there; a run today would name it "
       "D:/SPOOL/OU060190.PKT\n"
       "packet D:/SPOOL/OUTBOUND.MSG: not there; a run today would name it "
       "D:/SPOOL/OU060190.MSG\n" +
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
       "packet SPOOLDIRX/OUTBOUNDX.PKT: not there; a run today would name it "
       "SPOOLDIRX/OU060190.PKT\n"
       "packet SPOOLDIRX/OUTBOUNDX.M+G: not there; a run today would name it "
       "SPOOLDIRX/OU060190.M+G\n" +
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
       "taken; a run stops at the day's limit\n"
       "packet SPOOL/OUTBOUND.MSG: not there; a run today would name it "
       "SPOOL/OU060190.MSG\n" +
           wouldNot(1),
       1},
      {"PacketsWaitingFromAnEarlierRun",
       {{"VORTELIN.DAT", kFourLines},
        {"SPOOL/.vortelin/q1-OUTBOUND.PKT+OU053190.PKT", "waits"},
        {"SPOOL/.vortelin/notes.txt", "someone else's"}},
       "packet SPOOL/OUTBOUND.PKT: not there; a run today would name it "
       "SPOOL/OU060190.PKT\n"
       "packet SPOOL/OUTBOUND.MSG: not there; a run today would name it "
       "SPOOL/OU060190.MSG\n"
       "waiting: SPOOL/.vortelin/q1-OUTBOUND.PKT+OU053190.PKT, taken from "
       "OUTBOUND.PKT by an earlier run; the next run names it\n"
       "waiting: SPOOL/.vortelin/notes.txt: not made by vortelin; left "
       "alone\n" +
           kWorks,
       0},
  };
}

class CheckTest : public ProgramTest,
                  public testing::WithParamInterface<CheckCase> {};

TEST_P(CheckTest, SaysWhatIsWrongAndRenamesNothing) {
  const CheckCase& c = GetParam();
  scratch_.create(c.files);
  const Listing before = scratch_.list();
  RunSetup setup;
  setup.arguments = {"--check"};
  const RunResult result = runEndingWith(c.status, setup, "");
  EXPECT_EQ(result.output, c.said);
  EXPECT_EQ(scratch_.list(), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, CheckTest, testing::ValuesIn(checkCases()),
                         [](const testing::TestParamInfo<CheckCase>& info) {
                           return std::string(info.param.name);
                         });

// With -C the check is of that directory, and --check wins over a run's
// options.
TEST_F(ProgramTest, CheckOfAnotherDirectory) {
  scratch_.create({{"SPOOLDIR/VORTELIN.DAT", kFourLines},
                   {"SPOOLDIR/SPOOL/OUTBOUND.PKT", "packet"}});
  const Listing before = scratch_.list();
  RunSetup setup;
  setup.arguments = {"-C", "SPOOLDIR", "--check", "--dry-run", "-q"};
  const RunResult result = runEndingWith(0, setup, "");
  EXPECT_EQ(result.output,
            "packet SPOOL/OUTBOUND.PKT: there; a run today renames it to "
            "SPOOL/OU060190.PKT\n"
            "packet SPOOL/OUTBOUND.MSG: not there; a run today would name it "
            "SPOOL/OU060190.MSG\n" +
                kWorks);
  EXPECT_EQ(scratch_.list(), before);
}

}  // namespace
}  // namespace vortelin::e2e
