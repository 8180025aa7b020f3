// The report on a real terminal: the program runs in tmux at 80x25 and the
// screen is read back once it has ended. Every end leaves the cursor shown
// where the report ended and the scroll region reset to the whole screen.

#include <gtest/gtest.h>

#include "harness/program_test.h"

namespace vortelin::e2e {
namespace {

using namespace harness;

// Checks the whole screen: the banner on rows 1 to 8, `report` from row 9
// on, every row below it empty, the cursor shown at column 1 of `cursorRow`,
// and the terminal's scroll region the whole screen again.
void expectScreen(const TerminalScreen& screen,
                  const std::vector<std::string>& report, int cursorRow) {
  ASSERT_EQ(screen.rows.size(), 25u);
  std::vector<std::string> expected = bannerLines();
  expected.insert(expected.end(), report.begin(), report.end());
  expected.resize(25);
  for (std::string& row : expected) {
    while (!row.empty() && row.back() == ' ') row.pop_back();
  }
  EXPECT_EQ(screen.rows, expected);
  EXPECT_TRUE(screen.cursorShown);
  EXPECT_EQ(screen.cursorRow, cursorRow);
  EXPECT_EQ(screen.cursorColumn, 1);
  EXPECT_EQ(screen.scrollTop, 1);
  EXPECT_EQ(screen.scrollBottom, 25);
}

// A relative directory of parts of at most eight characters that makes
// "<directory>OUTBOUND.PKT" exactly `length` characters long.
std::string directoryFor(int length) {
  int left = length - 12;  // OUTBOUND.PKT
  std::string directory;
  while (left > 0) {
    int part = std::min(left - 1, 8);
    if (left - (part + 1) == 1) --part;  // never leave a lone backslash
    directory += std::string(static_cast<std::size_t>(part), 'D') + "\\";
    left -= part + 1;
  }
  return directory;
}

std::string hostPath(std::string dos) {
  for (char& c : dos) {
    if (c == '\\') c = '/';
  }
  return dos;
}

TEST_F(ScreenTest, WorkedExample) {
  const std::string line = scratch_.dosPath() + "\\spool\\";
  std::string dir;  // as the report shows it, upper-cased
  for (char c : line) dir += static_cast<char>(std::toupper(c));
  writeConfig({line, "OUTBOUND", "PKT", "MSG"});
  scratch_.create({{"SPOOL/OUTBOUND.PKT", "the new packet"},
                   {"SPOOL/OU060190.PKT", "kept first"},
                   {"SPOOL/OU060190.PK2", "kept second"}});

  std::optional<TerminalScreen> screen = runOnScreen();
  ASSERT_TRUE(screen);

  expectScreen(*screen,
               {"Packet Name: " + dir + "OUTBOUND.PKT",
                "Changing To: " + dir + "OU060190.PK3", "",
                "Packet Name: " + dir + "OUTBOUND.MSG",
                "Changing To: Not Found - Unchanged!", "", "Done ...", ""},
               17);
  EXPECT_EQ(scratch_.list("SPOOL"),
            (Listing{{"OU060190.PKT", "kept first"},
                     {"OU060190.PK2", "kept second"},
                     {"OU060190.PK3", "the new packet"}}));
}

// A packet that an earlier run left waiting is told of on standard error,
// which is the screen's terminal here: below the whole report, once the
// terminal is left as it was found, never in the middle of the drawing.
TEST_F(ScreenTest, WhatWasFinishedFromTheQueueIsToldBelowTheReport) {
  writeConfig({"SPOOL\\", "OUTBOUND", "PKT", "MSG"});
  scratch_.create({{"SPOOL/.vortelin/q1-OUTBOUND.PKT", "waited"}});

  std::optional<TerminalScreen> screen = runOnScreen();
  ASSERT_TRUE(screen);

  std::vector<std::string> expected = bannerLines();
  for (const std::string row :
       {"Packet Name: SPOOL\\OUTBOUND.PKT",
        "Changing To: Not Found - Unchanged!", "",
        "Packet Name: SPOOL\\OUTBOUND.MSG",
        "Changing To: Not Found - Unchanged!", "", "Done ...", "",
        "vortelin: SPOOL/.vortelin/q1-OUTBOUND.PKT, taken from OUTBOUND.PKT by "
        "an earlier run, saved as SPOOL/OU060190.PKT"}) {
    expected.push_back(row);
  }
  ASSERT_GE(screen->rows.size(), expected.size());
  for (std::size_t row = 0; row < expected.size(); ++row) {
    EXPECT_EQ(screen->rows[row].substr(0, 80), expected[row].substr(0, 80))
        << "row " << row + 1;
  }
  EXPECT_EQ(scratch_.list("SPOOL"), (Listing{{"OU060190.PKT", "waited"}}));
}

// Q060190.P is two characters shorter than "Working ...", whose last two
// periods stay visible behind it.
TEST_F(ScreenTest, ShortFirstCandidateLeavesTheRestOfWorkingVisible) {
  writeConfig({"", "Q", "P", "M"});
  scratch_.create({{"Q.P", "packet"}});

  std::optional<TerminalScreen> screen = runOnScreen();
  ASSERT_TRUE(screen);

  expectScreen(
      *screen,
      {"Packet Name: Q.P", "Changing To: Q060190.P..", "", "Packet Name: Q.M",
       "Changing To: Not Found - Unchanged!", "", "Done ...", ""},
      17);
}

// 67 characters fill the line behind the prompt to column 80 exactly; the
// line end that follows moves one row down, not two.
TEST_F(ScreenTest, NameOfSixtySevenCharactersFitsBehindThePrompt) {
  const std::string dir = directoryFor(67);
  ASSERT_EQ(dir.size() + 12, 67u);
  writeConfig({dir, "OUTBOUND", "PKT", "MSG"});
  scratch_.create({{hostPath(dir) + "OUTBOUND.PKT", "packet"}});

  std::optional<TerminalScreen> screen = runOnScreen();
  ASSERT_TRUE(screen);

  expectScreen(*screen,
               {"Packet Name: " + dir + "OUTBOUND.PKT",
                "Changing To: " + dir + "OU060190.PKT", "",
                "Packet Name: " + dir + "OUTBOUND.MSG",
                "Changing To: Not Found - Unchanged!", "", "Done ...", ""},
               17);
}

// 68 characters do not fit behind the prompt: the name starts on the next
// row, and so does the candidate, below the prompt line that keeps showing
// "Working ...".
TEST_F(ScreenTest, NameOfSixtyEightCharactersStartsOnTheNextRow) {
  const std::string dir = directoryFor(68);
  ASSERT_EQ(dir.size() + 12, 68u);
  writeConfig({dir, "OUTBOUND", "PKT", "MSG"});
  scratch_.create({{hostPath(dir) + "OUTBOUND.PKT", "packet"}});

  std::optional<TerminalScreen> screen = runOnScreen();
  ASSERT_TRUE(screen);

  expectScreen(
      *screen,
      {"Packet Name:", dir + "OUTBOUND.PKT", "Changing To: Working ...",
       dir + "OU060190.PKT", "", "Packet Name:", dir + "OUTBOUND.MSG",
       "Changing To: Not Found - Unchanged!", "", "Done ...", ""},
      20);
  EXPECT_EQ(scratch_.list(hostPath(dir)),
            (Listing{{"OU060190.PKT", "packet"}}));
}

// The first drawing resets the character attributes: whatever colours the
// shell left set, the report is in the terminal's own.
TEST_F(ScreenTest, ReportIsInTheDefaultColoursWhateverTheShellLeftSet) {
  writeConfig({"SPOOL", "OUTBOUND", "PKT", "MSG"});
  scratch_.create({{"SPOOL/OUTBOUND.PKT", "packet"}});
  RunSetup setup;
  setup.directory = scratch_.path();
  TmuxRun run(setup, scratch_.besidePath(""), 80, 25,
              TmuxRun::Start::fromShell);
  ASSERT_TRUE(run.started());
  run.runFromShell("printf '\\033[41;97m'; ");
  ASSERT_EQ(run.waitForEnd(), 0);

  const std::vector<std::string> rows = run.styledRows();
  ASSERT_GE(rows.size(), 16u);
  for (std::size_t row = 0; row < 16; ++row) {
    EXPECT_EQ(rows[row].find('\x1b'), std::string::npos)
        << "row " << row + 1 << ": " << rows[row];
  }
  EXPECT_EQ(rows[1], bannerLines()[1]);
  EXPECT_EQ(rows[14], "Done ...");
}

// The ends that stop the run early, on the screen.
struct EarlyEndCase {
  const char* name;
  Listing files;
  std::vector<std::string> report;  // rows from 9 on
  int cursorRow;
};

std::ostream& operator<<(std::ostream& out, const EarlyEndCase& c) {
  return out << c.name;
}

const std::string kConfig = "SPOOL\r\nOUTBOUND\r\nPKT\r\nMSG\r\n";

Listing fullSeries() {
  Listing files = {{"VORTELIN.DAT", kConfig},
                   {"SPOOL/OUTBOUND.PKT", "packet"},
                   {"SPOOL/OU060190.PKT", "kept"}};
  for (char n = '2'; n <= '9'; ++n) {
    files[std::string("SPOOL/OU060190.PK") + n] = "kept";
  }
  return files;
}

std::vector<EarlyEndCase> earlyEndCases() {
  return {
      {"MissingConfiguration", {}, {"", "Error # 53 ... Aborting!", ""}, 12},
      {"ConfigurationIsADirectory",
       {{"VORTELIN.DAT/", ""}},
       {"", "Error # 75 ... Aborting!", ""},
       12},
      {"ConfigurationOfThreeLines",
       {{"VORTELIN.DAT", "SPOOL\r\nOUTBOUND\r\nPKT\r\n"}},
       {"", "Error # 62 ... Aborting!", ""},
       12},
      {"CandidateIsADirectory",
       {{"VORTELIN.DAT", kConfig},
        {"SPOOL/OUTBOUND.PKT", "packet"},
        {"SPOOL/OU060190.PKT/", ""}},
       {"Packet Name: SPOOL\\OUTBOUND.PKT", "Changing To: SPOOL\\OU060190.PKT",
        "", "Error # 58 ... Aborting!", ""},
       14},
      {"LimitOfNinePackets",
       fullSeries(),
       {"Packet Name: SPOOL\\OUTBOUND.PKT", "Changing To: SPOOL\\OU060190.PK9",
        "", "Error!  Exceeded limit of 9 packets for today!  Aborting ...", ""},
       14},
  };
}

class ScreenEarlyEndTest : public ScreenTest,
                           public testing::WithParamInterface<EarlyEndCase> {};

TEST_P(ScreenEarlyEndTest, ReportAndRestoredTerminal) {
  const EarlyEndCase& c = GetParam();
  scratch_.create(c.files);

  std::optional<TerminalScreen> screen = runOnScreen();
  ASSERT_TRUE(screen);

  expectScreen(*screen, c.report, c.cursorRow);
  EXPECT_EQ(scratch_.list(), [&] {
    Listing files = c.files;
    if (!files.empty() && files.count("SPOOL/OUTBOUND.PKT")) {
      files["SPOOL/"] = "";
    }
    return files;
  }()) << "nothing was renamed";
}

INSTANTIATE_TEST_SUITE_P(Cases, ScreenEarlyEndTest,
                         testing::ValuesIn(earlyEndCases()),
                         [](const testing::TestParamInfo<EarlyEndCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace vortelin::e2e
