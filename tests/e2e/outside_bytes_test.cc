// What vortelin quotes from outside (a name in the queue, a configured
// name, the -C directory, an operand) reaches standard error and --check's
// output with every byte outside printable ASCII written as \xHH: a quoted
// text can neither end vortelin's line, nor start one of its own, nor
// reach the terminal as a control. A backslash stays one backslash.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/program_test.h"

namespace vortelin::e2e {
namespace {

using namespace harness;

struct OutsideBytes {
  const char* what;
  std::string bytes;
  std::string escaped;
  // Whether a line of VORTELIN.DAT can hold them as part of a name: a CR
  // ends the line, a backslash separates the parts.
  bool inConfiguredName;
};

const OutsideBytes kBytes[] = {
    {"LF", "\n", "\\x0A", true},
    {"CR", "\r", "\\x0D", false},
    {"ESC", "\x1B", "\\x1B", true},
    {"BEL", "\a", "\\x07", true},
    {"DEL", "\x7F", "\\x7F", true},
    {"CSI", "\x9B", "\\x9B", true},
    {"UTF8CSI", "\xC2\x9B", "\\xC2\\x9B", true},
    {"Backslash", "\\", "\\", false},
};

std::ostream& operator<<(std::ostream& out, const OutsideBytes& b) {
  return out << b.what;
}

// Whether every line of `text` is vortelin's own: printable ASCII, each
// ended by LF; `lines` of them, or any number for 0.
::testing::AssertionResult onlyOwnLines(const std::string& text,
                                        std::size_t lines = 0) {
  std::size_t ends = 0;
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (ch == '\n') {
      ++ends;
    } else if (byte < 0x20 || byte > 0x7E) {
      return ::testing::AssertionFailure()
             << "byte " << static_cast<int>(byte) << " in: " << text;
    }
  }
  if ((lines != 0 && ends != lines) || (!text.empty() && text.back() != '\n')) {
    return ::testing::AssertionFailure() << ends << " lines in: " << text;
  }
  return ::testing::AssertionSuccess();
}

class OutsideBytesTest : public ProgramTest,
                         public testing::WithParamInterface<OutsideBytes> {
 protected:
  // Runs with `arguments`; its standard error must be exactly `errors`.
  RunResult runWith(std::vector<std::string> arguments,
                    const std::string& errors, int status = 0) {
    RunSetup setup;
    setup.arguments = std::move(arguments);
    return runEndingWith(status, setup, errors);
  }
};

TEST_P(OutsideBytesTest, ANameInTheQueueThatNoRunMade) {
  const OutsideBytes& b = GetParam();
  writeConfig({"SPOOL", "OUTBOUND", "PKT", "MSG"});
  scratch_.addFile("SPOOL/.vortelin/x" + b.bytes + "<0>y", "someone's");
  const std::string note = "SPOOL/.vortelin/x" + b.escaped +
                           "<0>y: not made by vortelin; left alone";
  const RunResult quiet = runWith({"-q"}, "vortelin: " + note + "\n");
  EXPECT_TRUE(onlyOwnLines(quiet.errorOutput, 1));
  const RunResult check = runWith({"--check"}, "");
  EXPECT_NE(check.output.find("\nwaiting: " + note + "\n"), std::string::npos)
      << check.output;
  EXPECT_TRUE(onlyOwnLines(check.output));
}

TEST_P(OutsideBytesTest, AConfiguredDirectoryThatDoesNotExist) {
  const OutsideBytes& b = GetParam();
  if (!b.inConfiguredName) GTEST_SKIP() << "no name can hold them";
  writeConfig({"NO" + b.bytes + "WHERE", "OUTBOUND", "PKT", "MSG"});
  const std::string directory = "NO" + b.escaped + "WHERE";
  const RunResult quiet =
      runWith({"-q"}, "vortelin: configured name " + directory +
                          "\\OUTBOUND.PKT: no directory " + directory +
                          " in .: the packet cannot be saved\n");
  EXPECT_TRUE(onlyOwnLines(quiet.errorOutput, 1));
  const RunResult check = runWith({"--check"}, "", 1);
  EXPECT_NE(check.output.find("the packet directory '" + directory +
                              "' does not exist; a run finds no packet\n"),
            std::string::npos)
      << check.output;
  EXPECT_TRUE(onlyOwnLines(check.output));
}

TEST_P(OutsideBytesTest, TheCauseOfARefusedRename) {
  const OutsideBytes& b = GetParam();
  if (!b.inConfiguredName) GTEST_SKIP() << "no name can hold them";
  const std::string directory = "SP" + b.bytes + "OL";
  writeConfig({directory, "OUTBOUND", "PKT", "MSG"});
  scratch_.addFile(directory + "/OUTBOUND.PKT", "packet");
  scratch_.addDirectory(directory + "/OU060190.PKT");
  RunSetup setup;
  setup.arguments = {"-q"};
  setup.directory = scratch_.path();
  const RunResult result = runProgram(setup, scratch_.besidePath(""));
  EXPECT_TRUE(result.exited && result.exitStatus == 0) << describeEnd(result);
  const std::string escaped = "SP" + b.escaped + "OL";
  EXPECT_TRUE(result.errorOutput.starts_with("vortelin: rename " + escaped +
                                             "/OUTBOUND.PKT to " + escaped +
                                             "/OU060190.PKT: "))
      << result.errorOutput;
  EXPECT_TRUE(onlyOwnLines(result.errorOutput, 1));
  EXPECT_TRUE(scratch_.exists(directory + "/OUTBOUND.PKT"));
}

TEST_P(OutsideBytesTest, TheDirectoryOfMinusC) {
  const OutsideBytes& b = GetParam();
  const RunResult result =
      runWith({"-C", "/no" + b.bytes + "where"},
              "vortelin: cannot enter directory '/no" + b.escaped +
                  "where': No such file or directory\n",
              2);
  EXPECT_TRUE(onlyOwnLines(result.errorOutput, 1));
}

TEST_P(OutsideBytesTest, AnIgnoredOperand) {
  const OutsideBytes& b = GetParam();
  writeConfig({"SPOOL", "OUTBOUND", "PKT", "MSG"});
  scratch_.addDirectory("SPOOL");
  const RunResult result = runWith(
      {"-q", "extra" + b.bytes + "<1>"},
      "vortelin: operand ignored: 'extra" + b.escaped +
          "<1>'; vortelin works in the current directory (use -C DIR to run "
          "in another)\n");
  EXPECT_TRUE(onlyOwnLines(result.errorOutput, 1));
}

INSTANTIATE_TEST_SUITE_P(Bytes, OutsideBytesTest, testing::ValuesIn(kBytes),
                         [](const testing::TestParamInfo<OutsideBytes>& info) {
                           return std::string(info.param.what);
                         });

}  // namespace
}  // namespace vortelin::e2e
