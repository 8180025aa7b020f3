// Standard error on the terminal that shows the screen: the report says it
// all there, so no cause is written over it; a quiet run that finds
// nothing draws nothing at all.

#include <gtest/gtest.h>

#include <string>

#include "harness/program_test.h"

namespace vortelin::e2e {
namespace {

using namespace harness;

const std::vector<std::string> kSpool = {"SPOOL", "OUTBOUND", "PKT", "MSG"};

bool blank(const TerminalScreen& screen) {
  for (const std::string& row : screen.rows) {
    if (!row.empty()) return false;
  }
  return true;
}

TEST_F(ScreenTest, QuietRunThatFindsNothingLeavesTheTerminalUntouched) {
  writeConfig(kSpool);
  scratch_.addDirectory("SPOOL");
  RunSetup setup;
  setup.arguments = {"--quiet"};
  const std::optional<TerminalScreen> screen = runOnScreen(setup);
  ASSERT_TRUE(screen.has_value());
  EXPECT_TRUE(blank(*screen)) << screen->text();
  EXPECT_EQ(screen->cursorRow, 1);
  EXPECT_EQ(screen->cursorColumn, 1);
}

TEST_F(ScreenTest, QuietRunWarnsOfAMissingPacketDirectoryAndDrawsNothingElse) {
  writeConfig({"NOWHERE", "OUTBOUND", "PKT", "MSG"});
  RunSetup setup;
  setup.arguments = {"--quiet"};
  const std::optional<TerminalScreen> screen = runOnScreen(setup);
  ASSERT_TRUE(screen.has_value());
  // One line of standard error, wrapped at the 80th column.
  EXPECT_EQ(screen->row(1) + screen->row(2),
            "vortelin: configured name NOWHERE\\OUTBOUND.PKT: no directory "
            "NOWHERE in .: the packet cannot be saved");
  EXPECT_EQ(screen->row(1).size(), 80u);
  EXPECT_EQ(screen->row(3), "");
}

// Held back until the packet is found, the report then shows as a run
// without --quiet shows it.
TEST_F(ScreenTest, QuietRunThatFindsAPacketShowsTheWholeReport) {
  ScratchDirectory plain;
  for (const ScratchDirectory* spool : {&scratch_, &plain}) {
    spool->addFile("VORTELIN.DAT", configFile(kSpool));
    spool->addFile("SPOOL/OUTBOUND.PKT", "packet");
  }
  RunSetup plainSetup;
  plainSetup.directory = plain.path();
  const std::optional<TerminalScreen> expected = runOnScreen(plainSetup);
  RunSetup setup;
  setup.arguments = {"--quiet"};
  const std::optional<TerminalScreen> screen = runOnScreen(setup);
  ASSERT_TRUE(expected.has_value() && screen.has_value());
  EXPECT_EQ(screen->text(), expected->text());
  EXPECT_EQ(screen->cursorRow, expected->cursorRow);
  EXPECT_EQ(screen->cursorShown, expected->cursorShown);
  EXPECT_EQ(scratch_.list("SPOOL"), (Listing{{"OU060190.PKT", "packet"}}));
}

TEST_F(ScreenTest, NoCauseIsWrittenOverTheReportOnItsTerminal) {
  const std::optional<TerminalScreen> screen = runOnScreen();
  ASSERT_TRUE(screen.has_value());
  EXPECT_NE(screen->text().find("Error # 53 ... Aborting!"), std::string::npos)
      << screen->text();
  EXPECT_EQ(screen->text().find("vortelin:"), std::string::npos)
      << screen->text();
}

}  // namespace
}  // namespace vortelin::e2e
