/*
 * Runs reportUntrapped against fakes of the host and checks the text it writes, the closing of
 * files, the wait for a key and the disarming of the signals. The fixture opens a file so that
 * there is one to close, and its Env uses a WatchedKeyboard in place of the host's own keyboard.
 */
#include "driver/run_driver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "host/testing/fake_env.h"

namespace vortelin {
namespace {

using testing::FakeEnv;

// The second group of a location: the line, in four upper-case hex digits.
std::string hexLine(unsigned line) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", line & 0xFFFF);
  return text;
}

// A keyboard that notes what standard output held when a key was awaited.
class WatchedKeyboard : public testing::FakeKeyboard {
 public:
  explicit WatchedKeyboard(const std::string& output) : output_(output) {}
  void waitForKey() override {
    FakeKeyboard::waitForKey();
    // A copy, because the report writes on after the key; the final output alone could not show
    // that the prompt came before the wait.
    outputAtWait = output_;
  }
  std::string outputAtWait;

 private:
  // Refers to the live output, which must outlive the keyboard.
  const std::string& output_;
};

class ReportUntrappedTest : public ::testing::Test {
 protected:
  ReportUntrappedTest() {
    host.files.addFile("VORTELIN.DAT", "C:\\SPOOL\r\n");
    FileHandle handle = 0;
    host.files.open(parseDosPath("VORTELIN.DAT"), handle);
  }

  // Stays ahead of keyboard and env, which are built from its members in the order of declaration.
  FakeEnv host;
  WatchedKeyboard keyboard{host.output.bytes};
  Env env{host.files, host.clock,   host.output,
          keyboard,   host.signals, host.errors};
};

TEST_F(ReportUntrappedTest, WritesTheTextAndTheLocationAndClosesFiles) {
  Console console(host.output);
  // 6F92 is the FNV-1a hash of "report_untrapped_test.cc", modulo 0x10000.
  const RunError failure{errc::outOfStringSpace, SourceLocation::current(), {}};
  // Must directly follow the line that takes SourceLocation::current(), since it subtracts one to
  // name it.
  const unsigned line = __LINE__ - 1;
  EXPECT_EQ(reportUntrapped(env, &console, failure), 0);
  EXPECT_EQ(host.output.bytes,
            "\r\nOut of string space in line No line number in module "
            "VORTELIN at address 6F92:" +
                hexLine(line) + "\r\n");
  EXPECT_TRUE(host.files.openNames().empty());
  EXPECT_EQ(keyboard.waits, 0);
  EXPECT_EQ(host.signals.disarms, 1);
}

TEST_F(ReportUntrappedTest, NamesNumbersWithoutTextUnprintable) {
  Console console(host.output);
  reportUntrapped(env, &console, RunError{1, SourceLocation::current(), {}});
  // The comparison stops before the line group, which moves with every edit above.
  EXPECT_TRUE(host.output.bytes.starts_with(
      "\r\nUnprintable error in line No line number in module VORTELIN at "
      "address 6F92:"));
}

TEST_F(ReportUntrappedTest, AwaitsAKeyOnlyWhenInputAndOutputAreTerminals) {
  struct Case {
    bool input;
    bool output;
  };
  for (const Case c : {Case{true, true}, Case{true, false}, Case{false, true},
                       Case{false, false}}) {
    // A new host for each case keeps the output and the count of waits from carrying over.
    FakeEnv other;
    WatchedKeyboard watched{other.output.bytes};
    watched.terminal = c.input;
    other.output.terminal = c.output;
    Env both{other.files, other.clock,   other.output,
             watched,     other.signals, other.errors};
    Console console(other.output);
    reportUntrapped(both, &console,
                    RunError{53, SourceLocation::current(), {}});
    const std::string prompt = "\r\nHit any key to return to system";
    if (c.input && c.output) {
      EXPECT_EQ(watched.waits, 1);
      EXPECT_TRUE(watched.outputAtWait.ends_with(prompt));
      EXPECT_TRUE(other.output.bytes.ends_with(prompt + "\r\n"));
    } else {
      EXPECT_EQ(watched.waits, 0);
      EXPECT_EQ(other.output.bytes.find("Hit any key"), std::string::npos);
    }
  }
}

TEST_F(ReportUntrappedTest, IgnoresFailuresToWriteAndToClose) {
  Console console(host.output);
  // Twenty faults are more than the five writes of a report that awaits no key.
  host.output.faults.assign(20, HostError::deviceFailure);
  host.files.failNext(testing::FakeFileSystem::Op::close,
                      HostError::deviceFailure);
  EXPECT_EQ(reportUntrapped(env, &console,
                            RunError{57, SourceLocation::current(), {}}),
            0);
  // A failed close must neither leave the file listed as open nor keep the report from disarming
  // the signals.
  EXPECT_TRUE(host.files.openNames().empty());
  EXPECT_EQ(host.signals.disarms, 1);
}

}  // namespace
}  // namespace vortelin
