// The configuration file as the built program finds and reads it: a file
// that cannot give four lines ends the run with its number before any
// packet is looked at.

#include <gtest/gtest.h>

#include "harness/program_test.h"

namespace vortelin::e2e {
namespace {

using namespace harness;

using namespace std::string_literals;

// Runs the program once per row against a configuration file that is missing, malformed or oddly
// spelled, and checks the report, standard error and the files left behind. configCases() builds
// the rows, the instantiation turns each into a named test, and ReportAndPackets lays out the
// row's files plus one packet before the run. A flag in the row decides whether that packet must
// end under its dated name or stay where it was.
struct ConfigCase {
  const char* name;
  Listing config;  // VORTELIN.DAT (or what stands in its place)
  std::string report;
  bool packetsTreated;
  // Stands last so that a row can leave it out, as the three rows whose packet is treated do;
  // run() then gets the empty string.
  std::string errors = "";  // standard error
};

std::ostream& operator<<(std::ostream& out, const ConfigCase& c) {
  return out << c.name;
}

const std::string kFourLines = "SPOOL\r\nOUTBOUND\r\nPKT\r\nMSG\r\n";

// In the row with carriage returns only, "OutBound.txt" and "pktx" must give the same report as
// OUTBOUND and PKT, and the last line needs no end. The s suffix in the last row keeps its zero
// byte, where a plain literal would be cut short.
std::vector<ConfigCase> configCases() {
  return {
      {"Missing",
       {},
       ExpectedReport().trap(53),
       false,
       "vortelin: VORTELIN.DAT: No such file or directory\n"},
      {"DirectoryInItsPlace",
       {{"VORTELIN.DAT/", ""}},
       ExpectedReport().trap(75),
       false,
       "vortelin: VORTELIN.DAT: Is a directory\n"},
      {"Empty",
       {{"VORTELIN.DAT", ""}},
       ExpectedReport().trap(62),
       false,
       "vortelin: VORTELIN.DAT: the file is empty; four lines are needed\n"},
      {"ThreeLines",
       {{"VORTELIN.DAT", "SPOOL\r\nOUTBOUND\r\nPKT\r\n"}},
       ExpectedReport().trap(62),
       false,
       "vortelin: VORTELIN.DAT: the file ends after line 3; four lines are "
       "needed\n"},
      // LF alone ends no line: the whole file is one line.
      {"LinesEndedByLineFeedOnly",
       {{"VORTELIN.DAT", "SPOOL\nOUTBOUND\nPKT\nMSG\n"}},
       ExpectedReport().trap(62),
       false,
       "vortelin: VORTELIN.DAT: lines end in LF alone, not in CR LF (mend it "
       "with: sed -i 's/\\r*$/\\r/' VORTELIN.DAT)\n"},
      // The first line ends in CR LF, the rest in LF alone.
      {"LineEndsMixed",
       {{"VORTELIN.DAT", "SPOOL\r\nOUTBOUND\nPKT\nMSG\n"}},
       ExpectedReport().trap(62),
       false,
       "vortelin: VORTELIN.DAT: some lines end in LF alone, not in CR LF (mend "
       "it with: sed -i 's/\\r*$/\\r/' VORTELIN.DAT)\n"},
      {"EndOfFileMarkBeforeTheFourthLine",
       {{"VORTELIN.DAT", "SPOOL\r\nOUTBOUND\r\nPKT\r\n\x1aMSG\r\n"}},
       ExpectedReport().trap(62),
       false,
       "vortelin: VORTELIN.DAT: the file ends after line 3; four lines are "
       "needed\n"},
      {"SpelledInLowerCase",
       {{"vortelin.dat", kFourLines}},
       firstPacketSavedSecondAbsent(),
       true},
      {"LinesEndedByCarriageReturnOnly",
       {{"VORTELIN.DAT", "spool\rOutBound.txt\rpktx\rmsg"}},
       firstPacketSavedSecondAbsent(),
       true},
      {"LinesAfterTheFourthAreNeverRead",
       {{"VORTELIN.DAT", kFourLines + "\xff\x00 anything\r\n"s}},
       firstPacketSavedSecondAbsent(),
       true},
  };
}

class ConfigFileTest : public ProgramTest,
                       public testing::WithParamInterface<ConfigCase> {};

TEST_P(ConfigFileTest, ReportAndPackets) {
  const ConfigCase& c = GetParam();
  // The row's files are created as they stand, not through writeConfig(), because a row may want
  // no file, a directory or a lower-case name.
  scratch_.create(c.config);
  scratch_.create({{"SPOOL/OUTBOUND.PKT", "packet"}});

  RunResult result = run({}, c.errors);

  EXPECT_EQ(readable(result.output), readable(c.report));
  // Starting from the row's own files makes a changed or added file fail the comparison below.
  Listing expected = c.config;
  expected["SPOOL/"] = "";
  expected[c.packetsTreated ? "SPOOL/OU060190.PKT" : "SPOOL/OUTBOUND.PKT"] =
      "packet";
  EXPECT_EQ(scratch_.list(), expected)
      << "the configuration file is never written";
}

INSTANTIATE_TEST_SUITE_P(Cases, ConfigFileTest,
                         testing::ValuesIn(configCases()),
                         [](const testing::TestParamInfo<ConfigCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace vortelin::e2e
