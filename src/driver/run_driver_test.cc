/*
 * Runs the driver against fake files, clock, output and signals and compares the bytes it writes,
 * or the screen it leaves, with the expected report. The tests cover renaming, the day's limit,
 * failures caught by the error trap, and failures that strike while the trap or the end of the run
 * is at work. Most use a fixture whose output can refuse a chosen write; tests that go through
 * tables build a new host for each case, so that one case's files cannot affect the next. Files
 * and faults have to be set up before the run, since the run reads the configuration and probes
 * the names itself. The last tests hand the run a console and read its cells afterwards.
 */
#include "driver/run_driver.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "host/testing/fake_env.h"

namespace vortelin {
namespace {

using testing::FakeEnv;
using testing::FakeFileSystem;
using testing::FakeStandardOutput;
using Op = FakeFileSystem::Op;

// Comes out ahead of anything that can fail in these tests, so even the report of a missing
// configuration file begins with it.
const std::string banner =
    "\r\n" + std::string(25, ' ') + "VORTELIN - Tarnwick v1.0\r\n\r\n" +
    std::string(6, ' ') + "Copyright (C) 2026 the vortelin authors\r\n\r\n" +
    std::string(8, ' ') +
    "Report problems to vortelin@tarnwick.example"
    "\r\n\r\n\r\n";

// Directory, base name, first extension, second extension. The candidates join the first two
// letters of the base name to the date as month, day and year: OU and June 1, 1990 give OU060190.
const std::string workedConfig = "c:\\spool\r\noutbound\r\npkt\r\nmsg\r\n";

const std::string limitLines =
    "\r\nError!  Exceeded limit of 9 packets for today!  Aborting ...\r\n"
    "\r\n";

// Standard output that refuses, once, the first write holding `failingByte`
// with `error`, and notes whether the signals were armed at the first write.
class WatchedOutput : public FakeStandardOutput {
 public:
  // Keeps a reference, so the signals must outlive this output.
  explicit WatchedOutput(const testing::FakeSignals& signals)
      : signals_(signals) {}
  HostError write(std::string_view data) override {
    // Relies on each write being recorded in `writes`, the refused one included; otherwise a later
    // write could pass for the first and overwrite the answer.
    if (writes.empty()) armedAtFirstWrite = signals_.armed;
    if (!failed && data.find(failingByte) != std::string_view::npos) {
      // Set before returning, so the next write goes through even if it holds the same byte. The
      // report of the failure can therefore still be written.
      failed = true;
      writes.emplace_back();  // a write was attempted
      return error;
    }
    return FakeStandardOutput::write(data);
  }
  char failingByte = '\0';
  HostError error = HostError::deviceFailure;
  // Starts as true, which means there is no refusal to come; failWriteOf() clears it to arm one.
  bool failed = true;
  bool armedAtFirstWrite = false;

 private:
  const testing::FakeSignals& signals_;
};

// Adds the files of the space-separated `names` to C:\SPOOL.
void addPacketsTo(FakeFileSystem& files, const std::string& names) {
  // Each pass takes the text up to the next space, or to the end for the last name: "A.P B.P" adds
  // A.P from position 0 and B.P from position 4. An empty string adds nothing. Names must be
  // parted by exactly one space, since two in a row would add an empty name.
  std::size_t start = 0;
  while (start < names.size()) {
    std::size_t end = names.find(' ', start);
    if (end == std::string::npos) end = names.size();
    files.addFile("C:\\SPOOL\\" + names.substr(start, end - start));
    start = end + 1;
  }
}

class RunDriverTest : public ::testing::Test {
 protected:
  void configure(const std::string& contents) {
    host.files.addFile("VORTELIN.DAT", contents);
  }
  void addPackets(const std::string& names) { addPacketsTo(host.files, names); }
  // Arms a single refusal: the first write from now on that holds `byte` returns `error` and puts
  // nothing in the output. Writes without that byte are unaffected.
  void failWriteOf(char byte, HostError error = HostError::deviceFailure) {
    output.failingByte = byte;
    output.error = error;
    output.failed = false;
  }
  int run() { return runDriver(env); }
  // Every run ends in order, whatever ended it.
  void expectOrderlyEnd() {
    // Expects exactly one arming and one disarming, so it fits a test that has called run() once.
    EXPECT_TRUE(host.files.openNames().empty());
    EXPECT_EQ(host.signals.arms, 1);
    EXPECT_EQ(host.signals.disarms, 1);
  }

  // The order of these members matters: `output` refers to the signals in `host`, and `env` is
  // built from both, so `host` has to be constructed first and destroyed last. `env` takes the
  // place of the host's own environment in order to put the watched output into the run.
  FakeEnv host;
  WatchedOutput output{host.signals};
  Env env{host.files,    host.clock,   output,
          host.keyboard, host.signals, host.errors};
};

TEST_F(RunDriverTest, RenamesTheWorkedExample) {
  configure(workedConfig);
  // The first two candidates are taken, so the run lists both and settles on the third, PK3. There
  // is no OUTBOUND.MSG, which is reported as unchanged and does not stop the run.
  addPackets("OUTBOUND.PKT OU060190.PKT OU060190.PK2");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(output.bytes, banner +
                              "Packet Name: C:\\SPOOL\\OUTBOUND.PKT\r\n"
                              "Changing To: Working ...\r\n"
                              "C:\\SPOOL\\OU060190.PKT\r\n"
                              "C:\\SPOOL\\OU060190.PK2\r\n"
                              "C:\\SPOOL\\OU060190.PK3\r\n"
                              "\r\n"
                              "Packet Name: C:\\SPOOL\\OUTBOUND.MSG\r\n"
                              "Changing To: Working ...\r\n"
                              "Not Found - Unchanged!\r\n"
                              "\r\n"
                              "Done ...\r\n"
                              "\r\n");
  EXPECT_TRUE(host.files.hasFile("C:\\SPOOL\\OU060190.PK3"));
  EXPECT_FALSE(host.files.hasFile("C:\\SPOOL\\OUTBOUND.PKT"));
  ASSERT_EQ(host.files.renames.size(), 1u);
  EXPECT_EQ(host.files.renames[0].first, "C:\\SPOOL\\OUTBOUND.PKT");
  EXPECT_EQ(host.files.closeAllCalls, 1);
  EXPECT_TRUE(output.armedAtFirstWrite);
  expectOrderlyEnd();
}

// The lines of a search that finds all nine names taken: for "PKT" the plain extension first, then
// PK2 to PK9.
std::string candidateLines(const std::string& stem, const std::string& ext) {
  std::string lines = "C:\\SPOOL\\" + stem + "." + ext + "\r\n";
  for (char digit = '2'; digit <= '9'; ++digit) {
    lines += "C:\\SPOOL\\" + stem + "." + ext.substr(0, 2) + digit + "\r\n";
  }
  return lines;
}

TEST_F(RunDriverTest, StopsAtTheLimitForTheFirstPacket) {
  configure(workedConfig);
  addPackets(
      "OUTBOUND.PKT OUTBOUND.MSG OU060190.PKT OU060190.PK2 OU060190.PK3 "
      "OU060190.PK4 OU060190.PK5 OU060190.PK6 OU060190.PK7 OU060190.PK8 "
      "OU060190.PK9");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(output.bytes, banner +
                              "Packet Name: C:\\SPOOL\\OUTBOUND.PKT\r\n"
                              "Changing To: Working ...\r\n" +
                              candidateLines("OU060190", "PKT") + limitLines);
  // The limit ends the whole run: the second packet stays although its own names are all free.
  EXPECT_TRUE(host.files.renames.empty());
  EXPECT_TRUE(host.files.hasFile("C:\\SPOOL\\OUTBOUND.MSG"));
  // One probe for OUTBOUND.PKT and nine for its candidates.
  EXPECT_EQ(host.files.probes.size(), 10u);  // the second packet untouched
  expectOrderlyEnd();
}

TEST_F(RunDriverTest, StopsAtTheLimitForTheSecondPacketKeepingTheFirst) {
  configure(workedConfig);
  // All nine MSG names are taken but no PKT name, so the first packet is saved before the second
  // meets the limit.
  addPackets(
      "OUTBOUND.PKT OUTBOUND.MSG OU060190.MSG OU060190.MS2 OU060190.MS3 "
      "OU060190.MS4 OU060190.MS5 OU060190.MS6 OU060190.MS7 OU060190.MS8 "
      "OU060190.MS9");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(output.bytes, banner +
                              "Packet Name: C:\\SPOOL\\OUTBOUND.PKT\r\n"
                              "Changing To: Working ...\r\n"
                              "C:\\SPOOL\\OU060190.PKT\r\n"
                              "\r\n"
                              "Packet Name: C:\\SPOOL\\OUTBOUND.MSG\r\n"
                              "Changing To: Working ...\r\n" +
                              candidateLines("OU060190", "MSG") + limitLines);
  // The rename already made is not undone by the limit.
  EXPECT_TRUE(host.files.hasFile("C:\\SPOOL\\OU060190.PKT"));
  EXPECT_TRUE(host.files.hasFile("C:\\SPOOL\\OUTBOUND.MSG"));
  expectOrderlyEnd();
}

TEST_F(RunDriverTest, KeepsTheCounterWhenTheDatePassesMidnight) {
  configure(workedConfig);
  addPackets("OUTBOUND.PKT OU053190.PKT");
  // The date is read anew for each candidate while the counter runs on. The first candidate,
  // OU053190.PKT, is taken; by the second the date is June 1, and the name becomes OU060190.PK2
  // although OU060190.PKT is free.
  host.clock.dates = {{1990, 5, 31}, {1990, 6, 1}};
  EXPECT_EQ(run(), 0);
  EXPECT_NE(output.bytes.find("C:\\SPOOL\\OU053190.PKT\r\n"
                              "C:\\SPOOL\\OU060190.PK2\r\n"),
            std::string::npos);
  EXPECT_TRUE(host.files.hasFile("C:\\SPOOL\\OU060190.PK2"));
  // Two candidates, two readings; the missing MSG packet needs no date.
  EXPECT_EQ(host.clock.readings, 2);
}

TEST_F(RunDriverTest, ReportsAMissingConfigurationFile) {
  addPackets("OUTBOUND.PKT");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(output.bytes, banner + "\r\n\aError # 53 ... Aborting!\r\n\r\n");
  // The failure comes before any packet is looked for, so OUTBOUND.PKT is not touched.
  EXPECT_TRUE(host.files.probes.empty());
  EXPECT_EQ(host.files.closeAllCalls, 1);
  expectOrderlyEnd();
}

TEST_F(RunDriverTest, ClosesTheConfigurationFileLeftOpenByAFailure) {
  // The fourth line is missing, so reading runs past the end of the file (error 62) while the file
  // is still open.
  configure("c:\\spool\r\noutbound\r\npkt\r\n");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(output.bytes, banner + "\r\n\aError # 62 ... Aborting!\r\n\r\n");
  EXPECT_EQ(host.files.closeAllCalls, 1);
  expectOrderlyEnd();
}

TEST_F(RunDriverTest, ReportsFailuresOfThePacketsThroughTheTrap) {
  // What each case puts on the host, and how the run must end. An empty `directory` or `renamedTo`
  // means there is none.
  struct Case {
    const char* what;
    std::string config;
    std::string packets;
    std::string directory;  // a directory to add in C:\SPOOL
    // Counts only when faultyError is not none; the cases without a fault name Op::open merely to
    // fill the field.
    Op faultyOp;            // with faultyError: the next call fails
    HostError faultyError;
    std::string tail;       // the end of the report
    std::string renamedTo;  // a file that must exist afterwards
  };
  const std::string first =
      "Packet Name: C:\\SPOOL\\OUTBOUND.PKT\r\nChanging To: Working ...\r\n";
  // A directory under the candidate's name does not count as taken: the candidate is listed once,
  // no PK2 follows, and the rename fails with error 58. In the case of the second rename the first
  // packet must keep its new name. The nine-letter base name still finds its packet and gets a
  // candidate, and only then fails with error 64.
  const Case cases[] = {
      {"a directory bears the candidate's name", workedConfig, "OUTBOUND.PKT",
       "OU060190.PKT", Op::open, HostError::none,
       first + "C:\\SPOOL\\OU060190.PKT\r\n\r\n\aError # 58 ... Aborting!\r\n"
               "\r\n",
       ""},
      {"the drive is not ready", workedConfig, "OUTBOUND.PKT", "", Op::probe,
       HostError::driveNotReady,
       first + "\r\n\aError # 71 ... Aborting!\r\n\r\n", ""},
      {"the second rename is refused", workedConfig,
       "OUTBOUND.PKT OUTBOUND.MSG", "OU060190.MSG", Op::open, HostError::none,
       "Packet Name: C:\\SPOOL\\OUTBOUND.MSG\r\nChanging To: Working ...\r\n"
       "C:\\SPOOL\\OU060190.MSG\r\n\r\n\aError # 58 ... Aborting!\r\n\r\n",
       "C:\\SPOOL\\OU060190.PKT"},
      {"a write-protected disk", workedConfig, "OUTBOUND.PKT", "", Op::rename,
       HostError::writeProtected,
       first + "C:\\SPOOL\\OU060190.PKT\r\n\r\n\aError # 70 ... Aborting!\r\n"
               "\r\n",
       ""},
      {"a base name longer than eight characters",
       "c:\\spool\r\noutboundx\r\npkt\r\nmsg\r\n", "OUTBOUNDX.PKT", "",
       Op::open, HostError::none,
       "C:\\SPOOL\\OU060190.PKT\r\n\r\n\aError # 64 ... Aborting!\r\n\r\n", ""},
  };
  for (const Case& c : cases) {
    FakeEnv other;
    FakeStandardOutput& bytes = other.output;
    other.files.addFile("VORTELIN.DAT", c.config);
    addPacketsTo(other.files, c.packets);
    if (!c.directory.empty()) {
      other.files.addDirectory("C:\\SPOOL\\" + c.directory);
    }
    if (c.faultyError != HostError::none) {
      other.files.failNext(c.faultyOp, c.faultyError);
    }
    EXPECT_EQ(runDriver(other.env), 0) << c.what;
    // Only the end is compared, so each case can start its tail at the part that matters.
    EXPECT_TRUE(bytes.bytes.ends_with(c.tail)) << c.what << "\n" << bytes.bytes;
    // A trapped error must end the run and not let it go on to the closing line.
    EXPECT_EQ(bytes.bytes.find("Done"), std::string::npos) << c.what;
    if (!c.renamedTo.empty()) {
      EXPECT_TRUE(other.files.hasFile(c.renamedTo)) << c.what;
    }
    EXPECT_EQ(other.signals.disarms, 1) << c.what;
  }
}

// A packet is a regular file; what else stands under a dated name still
// counts as taken.
TEST_F(RunDriverTest, OnlyARegularFileIsAPacket) {
  configure(workedConfig);
  // Stands under the packet's own name but is no regular file, so the run must report it as not
  // found and leave it in place.
  host.files.addSpecial("C:\\SPOOL\\OUTBOUND.PKT");
  host.files.addFile("C:\\SPOOL\\OUTBOUND.MSG");
  // Here the same kind of entry stands under a candidate's name, where it does block the name, so
  // the packet moves on to MS2.
  host.files.addSpecial("C:\\SPOOL\\OU060190.MSG");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(output.bytes, banner +
                              "Packet Name: C:\\SPOOL\\OUTBOUND.PKT\r\n"
                              "Changing To: Working ...\r\n"
                              "Not Found - Unchanged!\r\n"
                              "\r\n"
                              "Packet Name: C:\\SPOOL\\OUTBOUND.MSG\r\n"
                              "Changing To: Working ...\r\n"
                              "C:\\SPOOL\\OU060190.MSG\r\n"
                              "C:\\SPOOL\\OU060190.MS2\r\n"
                              "\r\n"
                              "Done ...\r\n"
                              "\r\n");
  EXPECT_TRUE(host.files.specials.count("/SPOOL/OUTBOUND.PKT"));
  EXPECT_TRUE(host.files.hasFile("C:\\SPOOL\\OU060190.MS2"));
  // The probes are OUTBOUND.PKT, OUTBOUND.MSG, OU060190.MSG and OU060190.MS2. Packets are probed
  // as regular files, candidates as anything that can be opened; this difference gives the two
  // results above.
  ASSERT_EQ(host.files.probeKinds.size(), 4u);
  EXPECT_EQ(host.files.probeKinds[0], FileKind::regular);
  EXPECT_EQ(host.files.probeKinds[1], FileKind::regular);
  EXPECT_EQ(host.files.probeKinds[2], FileKind::openable);
  expectOrderlyEnd();
}

TEST_F(RunDriverTest, ReportsAPacketThatWentAwayBeforeItsRename) {
  configure(workedConfig);
  addPackets("OUTBOUND.PKT");
  // Takes the packet away when its first candidate is probed, that is, after the packet was found
  // and before it is renamed. The candidate is free, so the rename is tried and fails with error
  // 53.
  host.files.beforeProbe = [this](std::string_view name) {
    if (name == "C:\\SPOOL\\OU060190.PKT") {
      host.files.removeFile("C:\\SPOOL\\OUTBOUND.PKT");
    }
  };
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(output.bytes.ends_with(
      "C:\\SPOOL\\OU060190.PKT\r\n\r\n\aError # 53 ... Aborting!\r\n\r\n"));
}

TEST_F(RunDriverTest, EndsTheLineBehindAPromptBeforeTheReport) {
  configure(workedConfig);
  addPackets("OUTBOUND.PKT");
  failWriteOf('W');  // the first "W" is that of "Working ..."
  EXPECT_EQ(run(), 0);
  // The refused write leaves the cursor behind "Changing To: ". The line break that opens the
  // trap's report ends that line here, where after a finished line it would give an empty one.
  EXPECT_EQ(output.bytes, banner +
                              "Packet Name: C:\\SPOOL\\OUTBOUND.PKT\r\n"
                              "Changing To: \r\n"
                              "\aError # 57 ... Aborting!\r\n\r\n");
  // "Working ..." is written before the search, so its failure leaves the files unprobed.
  EXPECT_TRUE(host.files.probes.empty());
  expectOrderlyEnd();
}

// "Text in line No line number in module VORTELIN at address XXXX:XXXX",
// located in `source` (its first group of four hex digits).
std::string untrappedPattern(const std::string& text,
                             const std::string& source) {
  // Both arguments go into the regular expression as they are, so they must not hold characters
  // special to it. The four digits behind the colon may be any hex digits, since the tests fix
  // only the source.
  return text + " in line No line number in module VORTELIN at address " +
         source + ":[0-9A-F]{4}\r\n";
}

TEST_F(RunDriverTest, GivesAFailureDuringTheTrapsReportTheUntrappedReport) {
  configure("c:\\spool\r\n");
  // The short configuration file leads to the trap, and the bell is the first thing in its
  // message, so the trap itself fails. The line break before the bell is already out and the
  // untrapped report opens with another, hence the two behind the banner. The banner is escaped to
  // serve as a regular expression: "v1.0" becomes "v1\.0" and "(C)" becomes "\(C\)".
  failWriteOf('\a');
  EXPECT_EQ(run(), 0);
  // C2BA is the hash of "console.cc", where the write failed.
  EXPECT_TRUE(std::regex_match(
      output.bytes,
      std::regex(
          std::regex_replace(banner, std::regex(R"([()\\.])"), R"(\$&)") +
          "\r\n\r\n" + untrappedPattern("Device I/O error", "C2BA"))))
      << output.bytes;
  expectOrderlyEnd();
}

TEST_F(RunDriverTest, GivesAFailureWhileEndingTheUntrappedReport) {
  struct Case {
    HostError error;
    std::string text;
  };
  const Case cases[] = {
      {HostError::sharingOrLock, "Permission denied"},
      {HostError::driveNotReady, "Disk not ready"},
      {HostError::other, "Path/File access error"},
  };
  for (const Case& c : cases) {
    FakeEnv other;
    // One line is too few, so the trap reports error 62 with the configuration file still open;
    // the close that fails then comes after a complete trap report.
    other.files.addFile("VORTELIN.DAT", "c:\\spool\r\n");
    other.files.failNext(Op::close, c.error);
    EXPECT_EQ(runDriver(other.env), 0);
    // B16F is the hash of "run_driver.cc", which ends the run.
    const std::string& bytes = other.output.bytes;
    // The last line break belongs to the untrapped report, which opens with one.
    const std::string report = "\r\n\aError # 62 ... Aborting!\r\n\r\n\r\n";
    ASSERT_NE(bytes.find(report), std::string::npos) << bytes;
    // Matches the whole rest of the output, so nothing may follow the untrapped report.
    EXPECT_TRUE(
        std::regex_match(bytes.substr(bytes.find(report) + report.size()),
                         std::regex(untrappedPattern(c.text, "B16F"))))
        << bytes;
    // The signals are disarmed even when ending the run fails.
    EXPECT_EQ(other.signals.disarms, 1);
  }
}

// The lines that tell of a failure, and only they, are of priority error;
// the bytes stay those of the report.
TEST_F(RunDriverTest, GivesTheFailureAndLimitLinesPriorityError) {
  struct Case {
    const char* name;
    std::string config;
    std::string packets;
    bool failingClose;
    std::string errorBytes;  // a regular expression
  };
  // The empty lines around a message are not of priority error: the report for error 53 is "\r\n",
  // the message with its line end, and "\r\n" again, of which only the middle part is expected.
  // The worked example expects no error bytes at all, since an empty expression matches only an
  // empty string.
  const Case cases[] = {
      {"worked example", workedConfig, "OUTBOUND.PKT OU060190.PKT", false, ""},
      {"no configuration", "", "", false,
       "\a"
       R"(Error # 53 \.\.\. Aborting!)"
       "\r\n"},
      {"limit", workedConfig,
       "OUTBOUND.PKT OU060190.PKT OU060190.PK2 OU060190.PK3 OU060190.PK4 "
       "OU060190.PK5 OU060190.PK6 OU060190.PK7 OU060190.PK8 OU060190.PK9",
       false,
       R"(Error!  Exceeded limit of 9 packets for today!  Aborting \.\.\.)"
       "\r\n"},
      // The trap's report, then the untrapped report of a failed close.
      {"untrapped", "c:\\spool\r\n", "", true,
       "\a"
       R"(Error # 62 \.\.\. Aborting!)"
       "\r\n\r\n" +
           untrappedPattern("Path/File access error", "B16F")},
  };
  for (const Case& c : cases) {
    FakeEnv other;
    if (!c.config.empty()) other.files.addFile("VORTELIN.DAT", c.config);
    addPacketsTo(other.files, c.packets);
    if (c.failingClose) other.files.failNext(Op::close, HostError::other);
    EXPECT_EQ(runDriver(other.env), 0);
    EXPECT_TRUE(
        std::regex_match(other.output.errorBytes, std::regex(c.errorBytes)))
        << c.name << ": " << other.output.errorBytes;
  }
}

// The screen of a run on an 80 by 25 terminal.
class RunDriverScreenTest : public ::testing::Test {
 protected:
  RunDriverScreenTest() {
    host.output.terminal = true;
    host.output.size = {80, 25};
  }
  // The text of a screen row without its trailing blanks; rows and columns count from 1. For a
  // blank row the search returns npos, and adding 1 wraps it to 0, so the result is empty.
  std::string row(const Console& console, int number) {
    std::string text;
    for (int column = 1; column <= console.width(); ++column) {
      text += static_cast<char>(console.cell(number, column));
    }
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  FakeEnv host;
};

TEST_F(RunDriverScreenTest, ShowsTheWorkedExample) {
  host.files.addFile("VORTELIN.DAT", workedConfig);
  for (const char* name : {"OUTBOUND.PKT", "OU060190.PKT", "OU060190.PK2"}) {
    host.files.addFile(std::string("C:\\SPOOL\\") + name);
  }
  // Made here and handed to the run, so that its cells can still be read when the run is over.
  Console console(host.output);
  EXPECT_EQ(runDriver(host.env, {}, &console), 0);
  // On a terminal "Working ..." and the candidates are written over one another in the same row,
  // so only the last, PK3, is left of the lines that redirected output lists one by one.
  const std::string rows[] = {
      "",
      std::string(25, ' ') + "VORTELIN - Tarnwick v1.0",
      "",
      std::string(6, ' ') + "Copyright (C) 2026 the vortelin authors",
      "",
      std::string(8, ' ') + "Report problems to vortelin@tarnwick.example",
      "",
      "",
      "Packet Name: C:\\SPOOL\\OUTBOUND.PKT",
      "Changing To: C:\\SPOOL\\OU060190.PK3",
      "",
      "Packet Name: C:\\SPOOL\\OUTBOUND.MSG",
      "Changing To: Not Found - Unchanged!",
      "",
      "Done ...",
      "",
      "",
  };
  for (int number = 1; number <= 17; ++number) {
    EXPECT_EQ(row(console, number), rows[number - 1]) << "row " << number;
  }
  // "Done ..." stands in row 15, and the two line ends behind it put the cursor at the start of
  // row 17.
  EXPECT_EQ(console.cursorRow(), 17);
  EXPECT_EQ(console.cursorColumn(), 1);
}

TEST_F(RunDriverScreenTest, LeavesTheRestOfWorkingBehindAShortCandidate) {
  // The empty first line means no directory, so the names carry no path. A base name of one letter
  // gives a candidate of nine characters, Q060190.P.
  host.files.addFile("VORTELIN.DAT", "\r\nq\r\np\r\nm\r\n");
  host.files.addFile("Q.P");
  Console console(host.output);
  EXPECT_EQ(runDriver(host.env, {}, &console), 0);
  EXPECT_EQ(row(console, 9), "Packet Name: Q.P");
  // "Working ..." has eleven characters and the candidate covers nine of them, so the last two
  // dots stay on the screen.
  EXPECT_EQ(row(console, 10), "Changing To: Q060190.P..");
  // This text is longer than "Working ...", so nothing shows behind it.
  EXPECT_EQ(row(console, 13), "Changing To: Not Found - Unchanged!");
  // The dots are on the screen only; the file's name does not have them.
  EXPECT_TRUE(host.files.hasFile("Q060190.P"));
}

}  // namespace
}  // namespace vortelin
