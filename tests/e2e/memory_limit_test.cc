// The built program under a limit of its address space (ulimit -v), at
// every limit from just below the smallest at which it starts up to where
// it has memory enough: every run that starts ends with status 0 and either
// its whole report, or the beginning of it followed by the error trap's
// report of the shortage, or followed by the untrapped report. No packet is
// lost on the way.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "harness/program_run.h"
#include "harness/program_test.h"

namespace vortelin::e2e {
namespace {

using namespace harness;

constexpr long pageKb = 4;

// Runs the program in `directory` with its address space limited to
// `limitKb` KiB (none when 0), on the real date: libfaketime needs memory
// of its own and fails in its own way when it finds none.
RunResult runLimited(const ScratchDirectory& directory, long limitKb) {
  RunSetup setup;
  setup.directory = directory.path();
  setup.fixedDate = false;
  setup.addressSpaceLimitKb = limitKb;
  return runProgram(setup, directory.besidePath(""));
}

// Whether the program got as far as running at all: below some limit the
// kernel cannot map it (killed before anything is written) or the dynamic
// loader cannot map the C library or the first thread's data (status 127).
bool started(const RunResult& result) {
  if (result.exited && result.exitStatus == 127 && result.output.empty()) {
    return false;
  }
  return !(!result.exited &&
           (result.signal == SIGSEGV || result.signal == SIGKILL) &&
           result.output.empty() && result.errorOutput.empty());
}

// The error trap's report of `code` at the start of a line, as redirected
// output carries it.
std::string trapReport(int code) {
  return "\r\n\aError # " + std::to_string(code) + " ... Aborting!\r\n\r\n";
}

enum class End { whole, trapped, untrapped };

// How a run with output `output` ended, given the report `whole` of a run
// with memory enough; an error message when it ended in no allowed way.
struct Judgement {
  End end = End::whole;
  std::string error;
};

Judgement judge(const std::string& output, const std::string& whole) {
  if (output == whole) return {End::whole, ""};
  for (int code : {14, 7}) {
    const std::string trap = trapReport(code);
    if (output.ends_with(trap) &&
        whole.starts_with(
            std::string_view(output).substr(0, output.size() - trap.size()))) {
      return {End::trapped, ""};
    }
  }
  // The untrapped report: a line end, then its one line.
  static const std::regex untrappedLine(
      "(Out of memory|Out of string space) in line No line number in module "
      "VORTELIN at address [0-9A-F]{4}:[0-9A-F]{4}");
  if (output.size() >= 4 && output.ends_with("\r\n")) {
    const std::size_t before = output.rfind("\r\n", output.size() - 3);
    if (before != std::string::npos &&
        std::regex_match(output.substr(before + 2, output.size() - before - 4),
                         untrappedLine)) {
      // What came before it: a beginning of the report, maybe followed by
      // a beginning of the trap's report.
      const std::string_view rest = std::string_view(output).substr(0, before);
      const std::size_t common =
          std::mismatch(rest.begin(), rest.end(), whole.begin(), whole.end())
              .first -
          rest.begin();
      for (std::size_t split = 0; split <= common; ++split) {
        for (int code : {14, 7}) {
          if (trapReport(code).starts_with(rest.substr(split))) {
            return {End::untrapped, ""};
          }
        }
      }
    }
  }
  return {End::whole, "ends in no allowed way"};
}

// The contents of the files under `listing`'s SPOOL, each with the number
// of names it stands under.
std::map<std::string, int> spoolContents(const Listing& listing) {
  std::map<std::string, int> contents;
  for (const auto& [name, bytes] : listing) {
    if (name.starts_with("SPOOL/") && !name.ends_with('/')) ++contents[bytes];
  }
  return contents;
}

struct MemoryCase {
  const char* name;
  Listing files;
};

void PrintTo(const MemoryCase& memoryCase, std::ostream* out) {
  *out << memoryCase.name;
}

std::string line(char fill, std::size_t length) {
  return std::string(length, fill);
}

const MemoryCase memoryCases[] = {
    // A packet saved under a dated name, the other one absent.
    {"PacketSaved",
     {{"VORTELIN.DAT", configFile({"SPOOL", "OUTBOUND", "PKT", "MSG"})},
      {"SPOOL/OUTBOUND.PKT", "the first packet"}}},
    // Long configuration lines: memory runs out in the midst of the run.
    {"LongLines",
     {{"VORTELIN.DAT", configFile({"C:\\" + line('D', 20000), line('B', 8000),
                                   line('E', 8000), line('F', 8000)})},
      {"SPOOL/", ""}}},
};

class MemoryLimitTest : public testing::TestWithParam<MemoryCase> {
 protected:
  void SetUp() override {
#if VORTELIN_SANITIZED_PROGRAM
    GTEST_SKIP() << "the program is built with AddressSanitizer, whose "
                    "shadow memory cannot be mapped under an address-space "
                    "limit";
#endif
  }

  RunResult runFresh(long limitKb, Listing* left = nullptr) const {
    ScratchDirectory directory;
    directory.create(GetParam().files);
    RunResult result = runLimited(directory, limitKb);
    if (left != nullptr) *left = directory.list();
    return result;
  }

  // The smallest limit, in whole pages, at which the program starts.
  long smallestStartingLimit() const {
    long low = 256;              // far too little for anything
    long high = 256 * 1024 * 4;  // plenty
    EXPECT_FALSE(started(runFresh(low)));
    EXPECT_TRUE(started(runFresh(high)));
    while (high - low > pageKb) {
      const long middle = (low + high) / 2 / pageKb * pageKb;
      if (started(runFresh(middle))) {
        high = middle;
      } else {
        low = middle;
      }
    }
    return high;
  }
};

TEST_P(MemoryLimitTest, EveryRunThatStartsEndsInOrder) {
  if (IsSkipped()) return;
  const std::map<std::string, int> packetsBefore =
      spoolContents(GetParam().files);
  // The date is the real one: a run that straddles midnight is tried again.
  for (int attempt = 1; attempt <= 2; ++attempt) {
    const RunResult reference = runFresh(0);
    ASSERT_TRUE(reference.exited && reference.exitStatus == 0)
        << reference.errorOutput;
    ASSERT_TRUE(reference.output.ends_with("Done ...\r\n\r\n"))
        << readable(reference.output);
    const long smallest = smallestStartingLimit();

    std::map<End, int> ends;
    std::vector<std::string> failures;
    // From a little below the smallest limit that starts up to where 16
    // runs in a row have memory enough for the whole report.
    int wholeInARow = 0;
    long limit = std::max(pageKb, smallest - 16 * pageKb);
    for (; wholeInARow < 16 && limit <= smallest + 8 * 1024; limit += pageKb) {
      Listing left;
      const RunResult result = runFresh(limit, &left);
      if (limit < smallest && !started(result)) continue;
      const std::string at = "at " + std::to_string(limit) + " KiB: ";
      if (!result.exited || result.exitStatus != 0) {
        failures.push_back(
            at +
            (result.exited
                 ? "status " + std::to_string(result.exitStatus)
                 : "ended by signal " + std::to_string(result.signal)) +
            ", standard error \"" + result.errorOutput + "\"");
        wholeInARow = 0;
        continue;
      }
      const Judgement judgement = judge(result.output, reference.output);
      if (!judgement.error.empty()) {
        failures.push_back(
            at + judgement.error + ":\n" +
            readable(result.output.substr(
                result.output.size() -
                std::min<std::size_t>(result.output.size(), 400))));
      }
      if (spoolContents(left) != packetsBefore) {
        failures.push_back(at + "the packets were not all kept, once each");
      }
      ++ends[judgement.end];
      wholeInARow = judgement.end == End::whole ? wholeInARow + 1 : 0;
    }
    if (runFresh(0).output != reference.output && attempt == 1) continue;

    for (const std::string& failure : failures) ADD_FAILURE() << failure;
    EXPECT_EQ(wholeInARow, 16) << "no whole report up to " << limit << " KiB";
    // The range covers both sides: runs cut short by the shortage, and
    // runs with memory enough.
    EXPECT_GT(ends[End::untrapped] + ends[End::trapped], 0);
    EXPECT_GT(ends[End::whole], 0);
    break;
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, MemoryLimitTest, testing::ValuesIn(memoryCases),
                         [](const testing::TestParamInfo<MemoryCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace vortelin::e2e
