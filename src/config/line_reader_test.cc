/*
 * Checks how LineReader cuts bytes into lines, where it stops and what it leaves open. linesOf
 * reads a fake file until readLine fails and hands back the lines and the error number, so a table
 * row needs only bytes and lines. Separate tests cover what the table leaves out: calls after the
 * end, lines around the maximum length, and the file's state after close and after destruction.
 */
#include "config/load_config.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "host/testing/fake_file_system.h"
#include "services/testing/failure_code.h"

namespace vortelin {
namespace {

using testing::failureCode;
using testing::FakeFileSystem;
using namespace std::string_literals;

struct LineCase {
  const char* shape;
  std::string bytes;
  std::vector<Text> lines;  // every line before the read that raises 62
};

// A dropped NUL still counts as the byte before: in "a\n\0\rb" it parts the LF from the CR, so the
// CR ends the line. It can begin a line too: in "p\0k\0t\r\n\0\r\0" the last NUL is put back after
// the second CR, and the next call takes it, drops it, meets the end and returns an empty third
// line.
const LineCase lineCases[] = {
    {"CR LF ends a line", "ab\r\ncd\r\n", {"ab", "cd"}},
    {"CR alone ends a line", "ab\rcd\r", {"ab", "cd"}},
    {"LF alone stays in the line", "ab\ncd\n", {"ab\ncd\n"}},
    {"LF CR stays in the line", "ab\n\rcd\r\n", {"ab\n\rcd"}},
    {"CR CR LF is a line end and an empty line",
     "ab\r\r\ncd",
     {"ab", "", "cd"}},
    {"LF first after CR LF begins the next line",
     "ab\r\n\ncd\r",
     {"ab", "\ncd"}},
    {"empty line in a CR LF file", "ab\r\n\r\ncd\r\n", {"ab", "", "cd"}},
    {"CR after LF CR ends the line", "a\n\r\rb", {"a\n\r", "b"}},
    {"a NUL between LF and CR", "a\n\0\rb"s, {"a\n", "b"}},
    {"last line without a line end", "ab\r\ncd", {"ab", "cd"}},
    {"empty file", "", {}},
    {"NULs are dropped", "p\0k\0t\r\n\0\r\0"s, {"pkt", "", ""}},
    {"other bytes are kept",
     "\xEF\xBB\xBF\t\x01\x7F\xFF\r",
     {"\xEF\xBB\xBF\t\x01\x7F\xFF"}},
    {"Ctrl-Z ends a line",
     "ab\r\nc\x1A"
     "d\r\ne\r\n",
     {"ab", "c"}},
    {"Ctrl-Z at the start of a line", "ab\r\n\x1A\r\n", {"ab"}},
    {"Ctrl-Z behind a line-ending CR",
     "ab\r\x1A"
     "cd",
     {"ab"}},
    {"NUL behind a line-ending CR begins the next line",
     "ab\r\0\ncd"s,
     {"ab", "\ncd"}},
};

void PrintTo(const LineCase& lineCase, std::ostream* out) {
  *out << lineCase.shape;
}

class LineReaderTest : public ::testing::TestWithParam<LineCase> {};

// Reads every line of `bytes`, handed out by the host `chunk` bytes at a
// time, up to the read that fails.
std::vector<Text> linesOf(const std::string& bytes, std::size_t chunk,
                          ErrorCode& failure) {
  FakeFileSystem files;
  files.readChunk = chunk;
  files.addFile("LINES.TXT", bytes);
  LineReader reader(files);
  reader.open("LINES.TXT");
  std::vector<Text> lines;
  failure = failureCode([&] {
    // Only an exception leaves this loop; failureCode turns it into the number, and the lines
    // gathered before it stay.
    for (;;) lines.push_back(reader.readLine());
  });
  return lines;
}

TEST_P(LineReaderTest, ReadsTheLinesThenThePastEndFailure) {
  for (std::size_t chunk : {std::size_t{4096}, std::size_t{1}}) {
    ErrorCode failure = 0;
    EXPECT_EQ(linesOf(GetParam().bytes, chunk, failure), GetParam().lines)
        << "chunk " << chunk;
    EXPECT_EQ(failure, 62);
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, LineReaderTest,
                         ::testing::ValuesIn(lineCases));

TEST(LineReaderEndTest, TheEndIsNeverLeftAndTheFileNotTouchedAgain) {
  // The second literal is split because a hex escape takes in every hex digit after it: c and d
  // would become part of it.
  for (const std::string& bytes : {"ab\r\n"s,
                                   "ab\x1A"
                                   "cd\r\n"s}) {
    FakeFileSystem files;
    files.addFile("LINES.TXT", bytes);
    LineReader reader(files);
    reader.open("LINES.TXT");
    EXPECT_EQ(reader.readLine(), "ab");
    // The first file ends here, with a read that yields nothing; in the second the mark already
    // ended the file along with the line "ab".
    EXPECT_EQ(failureCode([&] { reader.readLine(); }), 62);
    // A read of the file would now fail with 75; the reader does not read.
    files.failNext(FakeFileSystem::Op::read, HostError::other);
    EXPECT_EQ(failureCode([&] { reader.readLine(); }), 62);
    EXPECT_EQ(failureCode([&] { reader.readLine(); }), 62);
  }
}

TEST(LineReaderLengthTest, LinesUpTo32766BytesAreRead) {
  const std::size_t longest = LineReader::maxLineLength;
  ASSERT_EQ(longest, 32766u);
  for (std::size_t length : {longest - 1, longest}) {
    FakeFileSystem files;
    // The NUL behind a full line is dropped before the length is checked, and the CR ends the line
    // before that check too, so 32766 bytes still pass.
    files.addFile("LINES.TXT", std::string(length, 'x') + "\0\r\nend"s);
    LineReader reader(files);
    reader.open("LINES.TXT");
    EXPECT_EQ(reader.readLine(), std::string(length, 'x'));
    EXPECT_EQ(reader.readLine(), "end");
  }
}

TEST(LineReaderLengthTest, ALongerLineIsAnIllegalFunctionCall) {
  for (const std::string& end : {"\r\n"s, ""s}) {
    FakeFileSystem files;
    // Byte 32767 raises 5 as soon as it is met, so whether a line end follows makes no difference.
    files.addFile("LINES.TXT",
                  std::string(LineReader::maxLineLength + 1, 'x') + end);
    LineReader reader(files);
    reader.open("LINES.TXT");
    EXPECT_EQ(failureCode([&] { reader.readLine(); }), 5);
  }
}

TEST(LineReaderCloseTest, ClosesOnceAndOnlyWhenOpen) {
  FakeFileSystem files;
  files.addFile("LINES.TXT", "ab\r\n");
  LineReader reader(files);
  reader.close();  // not open yet: nothing happens
  // A reader starts out at its end, so reading before open raises 62 without asking the host;
  // close puts it back in that state.
  EXPECT_EQ(failureCode([&] { reader.readLine(); }), 62);
  reader.open("LINES.TXT");
  EXPECT_EQ(files.openNames(), std::vector<std::string>{"LINES.TXT"});
  reader.close();
  EXPECT_TRUE(files.openNames().empty());
  // Would fail if the host were asked to close again.
  files.failNext(FakeFileSystem::Op::close, HostError::other);
  EXPECT_EQ(failureCode([&] { reader.close(); }), 0);
  EXPECT_EQ(failureCode([&] { reader.readLine(); }), 62);
}

TEST(LineReaderCloseTest, TheDestructorLeavesTheFileOpen) {
  FakeFileSystem files;
  files.addFile("LINES.TXT", "ab\r\n");
  {
    // The inner block destroys the reader while the host lives on to be asked.
    LineReader reader(files);
    reader.open("LINES.TXT");
  }
  EXPECT_EQ(files.openNames(), std::vector<std::string>{"LINES.TXT"});
}

}  // namespace
}  // namespace vortelin
