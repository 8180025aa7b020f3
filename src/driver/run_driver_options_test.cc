/*
 * Runs the whole driver on fake hosts and checks what the run options change: the returned status,
 * the notes on standard error and the bytes of the report. A table entry says what the host holds
 * and what is expected; it is turned into fake files before the run, and afterwards the collected
 * notes are filtered by priority and compared. Each run gets a new FakeEnv, so no files, notes or
 * output carry over. The quiet and dry-run tests mostly compare against a plain run on an equal
 * host instead of spelling out the report.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/run_driver.h"
#include "host/testing/fake_env.h"

namespace vortelin {
namespace {

using testing::FakeEnv;
using testing::FakeStandardError;

// The lines give the directory, the base name and the two extensions, so a run looks for
// C:\SPOOL\OUTBOUND.PKT first and C:\SPOOL\OUTBOUND.MSG second.
const std::string config = "c:\\spool\r\noutbound\r\npkt\r\nmsg\r\n";

// How a run on a host of fakes ends: its status with and without
// --exit-status, and what standard error gets.
struct EndCase {
  const char* name;
  std::string config;  // empty: no VORTELIN.DAT
  std::vector<std::string> packets;
  bool directory;  // C:\SPOOL exists
  int status;      // with --exit-status
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
  // What each save leaves behind, as the host tells it; none when empty.
  std::string left = {};
};

// Keeps the order in which the notes were given, so comparing the result with a list checks
// wording, number and order at once.
std::vector<std::string> texts(const FakeStandardError& errors,
                               NotePriority priority) {
  std::vector<std::string> found;
  for (const auto& note : errors.notes) {
    if (note.priority == priority) found.push_back(note.text);
  }
  return found;
}

// Must come before the run. It reads only what describes the host; status, errors and warnings are
// left to the caller, which is why some tests below pass entries with those fields unfilled.
void prepare(FakeEnv& host, const EndCase& c) {
  if (!c.config.empty()) host.files.addFile("VORTELIN.DAT", c.config);
  if (c.directory) host.files.addDirectory("C:\\SPOOL");
  for (const std::string& packet : c.packets) {
    host.files.addFile("C:\\SPOOL\\" + packet);
  }
  host.files.leftBehind = c.left;
}

// The packet itself and the nine dated names it could take, so that no name is left: for "PKT"
// these are OUTBOUND.PKT, OU060190.PKT and OU060190.PK2 to OU060190.PK9.
std::vector<std::string> series(const std::string& ext = "PKT") {
  std::vector<std::string> names = {"OUTBOUND." + ext, "OU060190." + ext};
  for (char n = '2'; n <= '9'; ++n) {
    // The digit replaces the third letter of the extension: "MSG" gives MS2 to MS9.
    names.push_back("OU060190." + ext.substr(0, 2) + n);
  }
  return names;
}

TEST(RunDriverOptionsTest, TheStatusTellsTheEndOnlyWhenAskedAndTheCauseIsSaid) {
  const std::vector<EndCase> cases = {
      {"completed", config, {"OUTBOUND.PKT"}, true, 0, {}, {}},
      {"directory missing",
       config,
       {},
       false,
       4,
       {},
       {"packet directory /SPOOL does not exist: /SPOOL/OUTBOUND.PKT cannot "
        "be saved"}},
      {"error trap", "", {}, true, 1, {"File not found (error 53)"}, {}},
      {"day's limit",
       config,
       series(),
       true,
       3,
       {"/SPOOL/OUTBOUND.PKT: all nine names of today are taken "
        "(/SPOOL/OU060190.PKT to /SPOOL/OU060190.PK9)"},
       {}},
      {"saved, but something was left",
       config,
       {"OUTBOUND.PKT"},
       true,
       6,
       {},
       {"/SPOOL/OUTBOUND.PKT saved as /SPOOL/OU060190.PKT, but in /SPOOL: "
        "the directory could not be synced: Input/output error"},
       "in /SPOOL: the directory could not be synced: Input/output error"},
      {"the limit after a save that left something",
       config,
       [] {
         // Only the MSG names are used up, so the PKT packet is still saved and leaves its warning
         // before the second packet meets the limit. The status is then 3, not the 6 of the case
         // above: the limit outranks what was left behind.
         std::vector<std::string> packets = series("MSG");
         packets.push_back("OUTBOUND.PKT");
         return packets;
       }(),
       true,
       3,
       {"/SPOOL/OUTBOUND.MSG: all nine names of today are taken "
        "(/SPOOL/OU060190.MSG to /SPOOL/OU060190.MS9)"},
       {"/SPOOL/OUTBOUND.PKT saved as /SPOOL/OU060190.PKT, but .vortelin/x "
        "could not be removed: Input/output error"},
       ".vortelin/x could not be removed: Input/output error"},
  };
  for (const EndCase& c : cases) {
    // The notes are expected to be the same in both rounds; only the returned status depends on
    // the option, and without it even a trapped error returns 0.
    for (const bool tellsEnd : {false, true}) {
      FakeEnv host;
      prepare(host, c);
      RunOptions options;
      options.exitStatus = tellsEnd;
      EXPECT_EQ(runDriver(host.env, options), tellsEnd ? c.status : 0)
          << c.name;
      EXPECT_EQ(texts(host.errors, NotePriority::error), c.errors) << c.name;
      EXPECT_EQ(texts(host.errors, NotePriority::warning), c.warnings)
          << c.name;
    }
  }
}

TEST(RunDriverOptionsTest, NoNoteOnTheTerminalThatShowsTheReport) {
  FakeEnv host;
  host.output.terminal = true;
  host.errors.screen = true;
  // Nothing was put on the host, so the missing configuration file sends the run into the error
  // trap, whose report is the only word of the failure here.
  EXPECT_EQ(runDriver(host.env), 0);
  EXPECT_NE(host.output.bytes.find("Error # 53"), std::string::npos);
  EXPECT_TRUE(host.errors.notes.empty());
}

TEST(RunDriverOptionsTest, QuietRunThatFindsNothingWritesNothing) {
  for (const bool terminal : {false, true}) {
    FakeEnv host;
    host.output.terminal = terminal;
    host.errors.screen = terminal;
    // No packet and no directory: nothing to save, yet something to warn of.
    prepare(host, {"", config, {}, false, 4, {}, {}});
    RunOptions options;
    options.quiet = true;
    options.exitStatus = true;
    EXPECT_EQ(runDriver(host.env, options), 4);
    EXPECT_EQ(host.output.bytes, "") << terminal;
    EXPECT_EQ(host.output.restoreText, "") << terminal;
    // Nothing on the screen: the warning is the only word of the run.
    EXPECT_EQ(texts(host.errors, NotePriority::warning).size(), 1u) << terminal;
  }
}

// Quiet may hold back the report of an idle run only. A saved packet or a trapped error must bring
// out the same bytes as a plain run, at the same priorities and with the same renames.
TEST(RunDriverOptionsTest, QuietRunThatHasSomethingToSayGivesTheWholeReport) {
  const std::vector<EndCase> cases = {
      {"packet", config, {"OUTBOUND.PKT"}, true, 0, {}, {}},
      {"failure", "", {}, true, 1, {}, {}},
  };
  for (const EndCase& c : cases) {
    FakeEnv plain;
    prepare(plain, c);
    runDriver(plain.env);
    FakeEnv quiet;
    prepare(quiet, c);
    RunOptions options;
    options.quiet = true;
    runDriver(quiet.env, options);
    EXPECT_EQ(quiet.output.bytes, plain.output.bytes) << c.name;
    EXPECT_EQ(quiet.output.errorBytes, plain.output.errorBytes) << c.name;
    EXPECT_EQ(quiet.files.renames, plain.files.renames) << c.name;
  }
}

TEST(RunDriverOptionsTest, DryRunRenamesNothingAndSaysSo) {
  FakeEnv plain;
  prepare(plain,
          {"", config, {"OUTBOUND.PKT", "OUTBOUND.MSG"}, true, 0, {}, {}});
  runDriver(plain.env);
  FakeEnv dry;
  prepare(dry, {"", config, {"OUTBOUND.PKT", "OUTBOUND.MSG"}, true, 0, {}, {}});
  RunOptions options;
  options.dryRun = true;
  EXPECT_EQ(runDriver(dry.env, options), 0);
  // The report is byte for byte that of a real run, so the warning is what tells the two apart.
  EXPECT_EQ(dry.output.bytes, plain.output.bytes);
  EXPECT_TRUE(dry.files.renames.empty());
  EXPECT_TRUE(dry.files.hasFile("C:\\SPOOL\\OUTBOUND.PKT"));
  EXPECT_EQ(texts(dry.errors, NotePriority::warning),
            std::vector<std::string>{
                "dry run: nothing was renamed; the report shows what a run "
                "would do"});
}

// Each packet saved gets a line at notice where standard error is the
// journal's stream, and none elsewhere; a dry run saves none, and a quiet
// run that finds nothing stays silent.
TEST(RunDriverOptionsTest, EachPacketSavedIsToldOnTheJournalAlone) {
  struct Case {
    const char* name;
    bool journal;
    std::vector<std::string> packets;
    RunOptions options;
    std::vector<std::string> notices;
  };
  // Both are changed before the table below uses them; the other cases take default options.
  RunOptions quiet, dry;
  quiet.quiet = true;
  dry.dryRun = true;
  const std::vector<std::string> both = {"OUTBOUND.PKT", "OUTBOUND.MSG"};
  const std::vector<Case> cases = {
      {"journal",
       true,
       both,
       {},
       {"saved /SPOOL/OUTBOUND.PKT as /SPOOL/OU060190.PKT",
        "saved /SPOOL/OUTBOUND.MSG as /SPOOL/OU060190.MSG"}},
      {"terminal or mail", false, both, {}, {}},
      {"dry run", true, both, dry, {}},
      {"quiet and idle", true, {}, quiet, {}},
  };
  for (const Case& c : cases) {
    FakeEnv host;
    prepare(host, {"", config, c.packets, true, 0, {}, {}});
    host.errors.journal = c.journal;
    runDriver(host.env, c.options);
    EXPECT_EQ(texts(host.errors, NotePriority::notice), c.notices) << c.name;
    // The comparison above looks at notices alone; this also rules out warnings and errors. The
    // directory exists in this case, so there is nothing to warn of.
    if (c.options.quiet) {
      EXPECT_TRUE(host.errors.notes.empty()) << c.name;
      EXPECT_TRUE(host.output.bytes.empty()) << c.name;
    }
  }
}

}  // namespace
}  // namespace vortelin
