/*
 * Checks how loadConfig turns the first four lines of VORTELIN.DAT into a packet directory, a base
 * name and two extensions. The tests hand it a FakeFileSystem holding chosen contents, then
 * compare the PacketConfig fields or the number of the failure raised. Several also look at the
 * file system afterwards, because a load that succeeds leaves no file open while one that fails on
 * broken contents does. The field table varies one line at a time; separate tables cover line
 * ends, broken files and the limit on bytes read.
 */
#include "config/load_config.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>

#include "host/testing/fake_file_system.h"
#include "services/testing/failure_code.h"

namespace vortelin {
namespace {

using testing::failureCode;
using testing::FakeFileSystem;
using namespace std::string_literals;

// The file system is gone when this returns, so the configuration handed back must not refer to
// it.
PacketConfig loadFrom(const std::string& contents) {
  FakeFileSystem files;
  files.addFile("VORTELIN.DAT", contents);
  return loadConfig(files);
}

TEST(LoadConfigTest, WorkedExample) {
  FakeFileSystem files;
  // The fifth line must have no effect. Hub.pkt loses everything from its period, and packet is
  // cut to three bytes, PAC.
  const std::string contents =
      "c:\\data\\in\r\nHub.pkt\r\npkt\r\npacket\r\nanything at all\r\n";
  files.addFile("VORTELIN.DAT", contents);
  const auto before = files.files;
  const PacketConfig config = loadConfig(files);
  EXPECT_EQ(config.packetDir, "C:\\DATA\\IN\\");
  EXPECT_EQ(config.baseName, "HUB");
  EXPECT_EQ(config.firstExt, "PKT");
  EXPECT_EQ(config.secondExt, "PAC");
  EXPECT_TRUE(files.openNames().empty());
  EXPECT_EQ(files.files, before);  // nothing written, nothing created
}

TEST(LoadConfigTest, TheFileIsLookedForInTheCurrentDirectory) {
  FakeFileSystem files;
  files.currentDir = "/SPOOL";
  // A decoy in the root: the load must still fail with 53. It succeeds only once C:\SPOOL holds
  // the file, and the base name S rather than A shows which one was read.
  files.addFile("C:\\VORTELIN.DAT", "\r\nA\r\nB\r\nC\r\n");
  EXPECT_EQ(failureCode([&] { loadConfig(files); }), 53);
  files.addFile("C:\\SPOOL\\VORTELIN.DAT", "\r\nS\r\nB\r\nC\r\n");
  EXPECT_EQ(loadConfig(files).baseName, "S");
}

// One line of the file and the field it gives; the other lines are plain.
struct FieldCase {
  int line;  // 1 to 4
  std::string bytes;
  Text field;
};

const FieldCase fieldCases[] = {
    {1, "", ""},
    {1, "\\", "\\"},
    {1, "c:", "C:\\"},
    {1, "C:\\PKT\\", "C:\\PKT\\"},
    {1, "C:/PKT/", "C:/PKT/\\"},
    {1, "   ", "   \\"},
    {1, "\xEF\xBB\xBFin", "\xEF\xBB\xBFIN\\"},
    {1, "d\xE9j\xE0", "D\xE9J\xE0\\"},
    {2, "abc.pkt", "ABC"},
    {2, "a.b.c", "A"},
    {2, ".pkt", ""},
    {2, "", ""},
    {2, " name ", " NAME "},
    {2, "averylongbasename", "AVERYLONGBASENAME"},
    {3, ".pkt", ".PK"},
    {3, "ab", "AB"},
    {3, "", ""},
    {3, "pkt\t", "PKT"},
    {3, "pk\t", "PK\t"},
    {3, "p\0k\0t"s, "PKT"},
    {4, "packet", "PAC"},
    {4, "*?", "*?"},
};

// GoogleTest finds this overload by argument-dependent lookup when it prints a parameter.
void PrintTo(const FieldCase& fieldCase, std::ostream* out) {
  *out << "line " << fieldCase.line << " ";
  *out << ::testing::PrintToString(fieldCase.bytes);
}

class LoadConfigFieldTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(LoadConfigFieldTest, NormalisesTheLineIntoItsField) {
  // Plain lines that stay as they are.
  const std::array<std::string, 4> plain = {"DIR\\", "BASE", "EXT", "EXT"};
  std::array<std::string, 4> lines = plain;
  lines[GetParam().line - 1] = GetParam().bytes;
  const PacketConfig config = loadFrom(lines[0] + "\r\n" + lines[1] + "\r\n" +
                                       lines[2] + "\r\n" + lines[3] + "\r\n");
  const std::array<Text, 4> fields = {config.packetDir, config.baseName,
                                      config.firstExt, config.secondExt};
  for (int line = 1; line <= 4; ++line) {
    const Text expected =
        line == GetParam().line ? GetParam().field : plain[line - 1];
    EXPECT_EQ(fields[line - 1], expected) << "line " << line;
  }
}

INSTANTIATE_TEST_SUITE_P(Edges, LoadConfigFieldTest,
                         ::testing::ValuesIn(fieldCases));

TEST(LoadConfigTest, LineEndsAndTheEndOfTheFile) {
  const PacketConfig expected{"D\\", "B", "E1", "E2"};
  for (const std::string& contents : {
           "d\rb\re1\re2\r"s,               // CR alone
           "d\r\nb\r\ne1\r\ne2"s,           // last line without a line end
           "d\r\nb\r\ne1\r\ne2\r\n\x1A"s,   // Ctrl-Z after the fourth line
           "d\r\nb\r\ne1\r\ne2\x1A junk"s,  // Ctrl-Z ends the fourth line
       }) {
    const PacketConfig config = loadFrom(contents);
    EXPECT_EQ(config.packetDir, expected.packetDir);
    EXPECT_EQ(config.baseName, expected.baseName);
    EXPECT_EQ(config.firstExt, expected.firstExt);
    EXPECT_EQ(config.secondExt, expected.secondExt);
  }
}

struct BrokenCase {
  const char* shape;
  std::string contents;
  ErrorCode code;
};

// LF alone ends no line, so the second entry never gets past its first line. The Ctrl-Z literal is
// split because a following "a" would be read as another hex digit of the escape. The overlong
// line fails with 5, not 62, although it has no line end either.
const BrokenCase brokenCases[] = {
    {"empty file", "", 62},
    {"lines ending in LF only", "d\nb\ne1\ne2\n", 62},
    {"three lines", "d\r\nb\r\ne1\r\n", 62},
    {"Ctrl-Z in line 2",
     "d\r\nb\x1A"
     "ase\r\ne1\r\ne2\r\n",
     62},
    {"a line of 32,767 bytes", "d\r\nb\r\n" + std::string(32767, 'e'), 5},
};

TEST(LoadConfigTest, ABrokenFileFailsAndStaysOpenUntilTheRunEnds) {
  for (const BrokenCase& broken : brokenCases) {
    FakeFileSystem files;
    files.addFile("VORTELIN.DAT", broken.contents);
    EXPECT_EQ(failureCode([&] { loadConfig(files); }), broken.code)
        << broken.shape;
    // Must be checked before closeAll, which empties the list.
    EXPECT_EQ(files.openNames(), std::vector<std::string>{"VORTELIN.DAT"})
        << broken.shape;
    EXPECT_EQ(files.closeAll(), HostError::none);
    EXPECT_TRUE(files.openNames().empty());
  }
}

// The reader takes at most LineReader::maxBytesRead bytes of the file, the
// NULs it drops included, so that a file of NULs without end is given up.
TEST(LoadConfigTest, ReadingStopsAtItsBoundNulsIncluded) {
  const std::size_t bound = LineReader::maxBytesRead;
  const std::string lines = "d\r\nb\r\ne1\r\ne2\r\n";
  struct Case {
    const char* shape;
    std::string contents;
    bool loads;
  };
  const Case cases[] = {
      {"four lines ending at the bound",
       std::string(bound - lines.size(), '\0') + lines, true},
      {"the LF of line 4 behind the bound",
       std::string(bound - lines.size() + 1, '\0') + lines, true},
      {"the CR of line 4 behind the bound",
       std::string(bound - lines.size() + 2, '\0') + lines, false},
      {"the bound in line 2", "d\r\n" + std::string(bound, '\0') + lines,
       false},
      {"NULs without end", std::string(3 * bound, '\0'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    FakeFileSystem files;
    files.addFile("VORTELIN.DAT", c.contents);
    if (c.loads) {
      EXPECT_EQ(loadConfig(files).secondExt, "E2");
      continue;
    }
    // Caught by hand because the message is checked as well as the number.
    try {
      loadConfig(files);
      ADD_FAILURE() << "loaded";
    } catch (const RunError& failure) {
      EXPECT_EQ(failure.code, 5);
      EXPECT_NE(failure.cause.text().find(
                    "VORTELIN.DAT: more than 1048576 bytes (NULs included)"),
                std::string_view::npos)
          << failure.cause.text();
    }
  }
}

TEST(LoadConfigTest, AMissingFileIsNotCreated) {
  FakeFileSystem files;
  EXPECT_EQ(failureCode([&] { loadConfig(files); }), 53);
  EXPECT_FALSE(files.hasFile("VORTELIN.DAT"));
  EXPECT_TRUE(files.files.empty());
  // Unlike a file with broken contents, a missing one leaves nothing open.
  EXPECT_TRUE(files.openNames().empty());
}

}  // namespace
}  // namespace vortelin
