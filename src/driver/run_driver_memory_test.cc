// The whole run with memory running out at each of its allocations in turn:
// every shortage after the start reaches the error trap as 14 (7 for the
// reader's buffer), a shortage before the trap ends the run with the
// untrapped report, and every run ends in order with status 0.

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <regex>
#include <set>
#include <string>
#include <string_view>

#include "driver/run_driver.h"
#include "host/testing/fake_env.h"
#include "services/testing/failing_allocation.h"

namespace vortelin {
namespace {

// Which allocations fail: while `counting`, the `failAt`-th allocation
// counted and, when `forGood`, every one after it.
struct Shortage {
  bool counting = false;
  bool forGood = false;
  long failAt = 0;
  long counted = 0;

  bool strikes() {
    if (!counting) return false;
    ++counted;
    return forGood ? counted >= failAt : counted == failAt;
  }
};

Shortage shortage;

// While one lives, allocations are neither counted nor failed.
class Unmetered {
 public:
  Unmetered() : was_(shortage.counting) { shortage.counting = false; }
  ~Unmetered() { shortage.counting = was_; }

 private:
  bool was_;
};

// Standard output that, like the host's, needs no memory to write.
class OutputWithoutMemory : public testing::FakeStandardOutput {
 public:
  HostError write(std::string_view data) override {
    Unmetered unmetered;
    return FakeStandardOutput::write(data);
  }
  void setRestoreText(std::string_view text) override {
    Unmetered unmetered;
    FakeStandardOutput::setRestoreText(text);
  }
};

// Files that, like the host's, need no memory to be closed.
class FilesClosedWithoutMemory : public testing::FakeFileSystem {
 public:
  Failure close(FileHandle file) override {
    Unmetered unmetered;
    return FakeFileSystem::close(file);
  }
  Failure closeAll() override {
    Unmetered unmetered;
    return FakeFileSystem::closeAll();
  }
};

const std::string config = "c:\\spool\r\noutbound\r\npkt\r\nmsg\r\n";

struct ShortRun {
  int status = -1;
  std::string output;
  bool struck = false;  // the shortage came within the run
  bool packetKeptOnce = false;
  bool orderlyEnd = false;
};

// One run of the worked example on a host of fakes, OUTBOUND.PKT becoming
// OU060190.PK2, memory running out at allocation `failAt` (none when 0).
ShortRun runShort(long failAt, bool forGood, bool terminal) {
  testing::FakeEnv host;
  FilesClosedWithoutMemory files;
  OutputWithoutMemory output;
  output.terminal = terminal;
  Env env{files, host.clock, output, host.keyboard, host.signals, host.errors};
  files.addFile("VORTELIN.DAT", config);
  files.addFile("C:\\SPOOL\\OUTBOUND.PKT", "packet");
  files.addFile("C:\\SPOOL\\OU060190.PKT");

  ShortRun run;
  shortage = Shortage{failAt > 0, forGood, failAt, 0};
  testing::setAllocationFails([](std::size_t) { return shortage.strikes(); });
  try {
    run.status = runDriver(env);
  } catch (...) {
    shortage.counting = false;
    ADD_FAILURE() << "an exception left the run";
  }
  shortage.counting = false;
  run.struck = shortage.counted >= failAt;

  run.output = output.bytes;
  run.packetKeptOnce = files.hasFile("C:\\SPOOL\\OUTBOUND.PKT") !=
                       files.hasFile("C:\\SPOOL\\OU060190.PK2");
  run.orderlyEnd = files.openNames().empty() && !host.signals.armed;
  return run;
}

std::string trapReport(int code) {
  return "\r\n\aError # " + std::to_string(code) + " ... Aborting!\r\n\r\n";
}

// How `output` ended, given the report `whole` of a run with memory enough:
// "whole", "trap N" (a beginning of the report, then the trap's report of
// N), "untrapped TEXT" (a beginning of the report, maybe a beginning of the
// trap's report, then the untrapped report with TEXT), or "" for any other
// end.
std::string endOf(const std::string& output, const std::string& whole) {
  if (output == whole) return "whole";
  for (int code : {7, 14}) {
    const std::string trap = trapReport(code);
    if (output.ends_with(trap) &&
        whole.starts_with(output.substr(0, output.size() - trap.size()))) {
      return "trap " + std::to_string(code);
    }
  }
  static const std::regex untrapped(
      "([\\s\\S]*)\r\n(Out of memory|Out of string space) in line No line "
      "number "
      "in module VORTELIN at address [0-9A-F]{4}:[0-9A-F]{4}\r\n");
  std::smatch parts;
  if (!std::regex_match(output, parts, untrapped)) return "";
  const std::string before = parts[1];
  for (std::size_t split = 0; split <= before.size(); ++split) {
    if (!whole.starts_with(std::string_view(before).substr(0, split))) break;
    for (int code : {7, 14}) {
      if (trapReport(code).starts_with(
              std::string_view(before).substr(split))) {
        return "untrapped " + parts[2].str() + (before.empty() ? "" : " late");
      }
    }
  }
  return "";
}

struct ShortageCase {
  const char* what;
  bool forGood;
  bool terminal;
};

void PrintTo(const ShortageCase& shortCase, std::ostream* out) {
  *out << shortCase.what;
}

class RunDriverMemoryTest : public ::testing::TestWithParam<ShortageCase> {};

TEST_P(RunDriverMemoryTest, EveryShortageEndsTheRunInOrder) {
  const ShortageCase& shortCase = GetParam();
  const ShortRun reference = runShort(0, false, shortCase.terminal);
  ASSERT_EQ(reference.status, 0);
  ASSERT_TRUE(reference.output.ends_with(
      shortCase.terminal ? "\x1b[?25h" : "Done ...\r\n\r\n"));

  std::set<std::string> ends;
  long failAt = 1;
  for (;; ++failAt) {
    SCOPED_TRACE("memory running out at allocation " + std::to_string(failAt));
    const ShortRun run =
        runShort(failAt, shortCase.forGood, shortCase.terminal);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.packetKeptOnce);
    EXPECT_TRUE(run.orderlyEnd);
    if (!run.struck) {
      EXPECT_EQ(run.output, reference.output);
      break;
    }
    if (shortCase.terminal) {
      // The terminal is left as it was found: the cursor shown again after
      // the last time it was hidden.
      const std::size_t hidden = run.output.rfind("\x1b[?25l");
      if (hidden != std::string::npos && !shortCase.forGood) {
        EXPECT_NE(run.output.find("\x1b[?25h", hidden), std::string::npos);
      }
      continue;
    }
    const std::string end = endOf(run.output, reference.output);
    EXPECT_NE(end, "") << run.output;
    ends.insert(end);
  }
  EXPECT_GT(failAt, 20);  // the run does allocate
  if (shortCase.terminal) return;
  if (shortCase.forGood) {
    EXPECT_TRUE(ends.count("untrapped Out of string space late"));
  } else {
    // With the reserve given back, nothing but the start misses the trap.
    EXPECT_EQ(ends, (std::set<std::string>{"untrapped Out of memory", "trap 7",
                                           "trap 14"}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shortages, RunDriverMemoryTest,
    ::testing::Values(ShortageCase{"Redirected", false, false},
                      ShortageCase{"RedirectedForGood", true, false},
                      ShortageCase{"Terminal", false, true},
                      ShortageCase{"TerminalForGood", true, true}),
    [](const ::testing::TestParamInfo<ShortageCase>& info) {
      return std::string(info.param.what);
    });

}  // namespace
}  // namespace vortelin
