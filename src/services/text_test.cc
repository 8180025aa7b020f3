/*
 * Tests the text operations at their edges and the glyph table code by code. Refused calls are
 * compared by error number through failureCode. For exhausted memory the binary has its own
 * operator new, which throws while allocationsFail is set; OutOfMemory sets that flag for one
 * block only, so that GoogleTest itself can still allocate.
 */
#include "services/text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <set>
#include <string>

#include "services/run_error.h"
#include "services/testing/failure_code.h"

namespace vortelin {
namespace {

// Arms a failure of every allocation made while it lives.
bool allocationsFail = false;

// The destructor also runs while std::bad_alloc leaves the block, so memory is back before the
// test goes on. Two of these must not overlap: the first to end would clear the flag for both.
struct OutOfMemory {
  OutOfMemory() { allocationsFail = true; }
  ~OutOfMemory() { allocationsFail = false; }
};

TEST(TextTest, NumberTextHasASignPositionAndTrimsToTheDigit) {
  for (int digit = 1; digit <= 9; ++digit) {
    const Text digitText(1, static_cast<char>('0' + digit));
    const Text text = numberText(digit);
    EXPECT_EQ(text, Text(" ").append(digitText));
    EXPECT_EQ(trimLeft(text), digitText);
  }
  EXPECT_EQ(numberText(-42), "-42");
  EXPECT_EQ(numberText(9999999), " 9999999");
}

TEST(TextTest, TrimLeftRemovesOnlyLeadingSpaces) {
  EXPECT_EQ(trimLeft("  a b "), "a b ");
  EXPECT_EQ(trimLeft("\tx"), "\tx");
  EXPECT_EQ(trimLeft("   "), "");
  EXPECT_EQ(trimLeft(""), "");
}

TEST(TextTest, PartsAtTheirEdges) {
  const Text date = "06-01-1990";
  EXPECT_EQ(midText(date, 9, 2), "90");
  EXPECT_EQ(midText(date, 1, 2), leftText(date, 2));
  // Position 10 is the last of the ten characters, so a count of 5 is cut to one; position 11 lies
  // just past the end and gives an empty text, not an error.
  EXPECT_EQ(midText(date, 10, 5), "0");
  EXPECT_EQ(midText(date, 11, 1), "");
  EXPECT_EQ(midText(date, 4, 0), "");
  EXPECT_EQ(leftText("Q", 2), "Q");
  EXPECT_EQ(leftText("OUTBOUND", 0), "");
}

TEST(TextTest, OutOfRangeArgumentsAreIllegalFunctionCalls) {
  // failureCode answers 0 when nothing is raised, so a call wrongly let through fails the
  // comparison with 5 too.
  EXPECT_EQ(testing::failureCode([] { midText("abc", 0, 1); }), 5);
  EXPECT_EQ(testing::failureCode([] { midText("abc", 1, -1); }), 5);
  EXPECT_EQ(testing::failureCode([] { leftText("abc", -1); }), 5);
  EXPECT_EQ(testing::failureCode([] { charText(-1); }), 5);
  EXPECT_EQ(testing::failureCode([] { charText(256); }), 5);
}

TEST(TextTest, JoinStopsAtTheLongestText) {
  const Text half(16383, 'a');
  // 16383 + 16384 is exactly 32767, the longest text allowed; the next line joins 16384 twice,
  // 32768, one too many.
  EXPECT_EQ(joinText(half, half + "b").size(), maxTextLength);
  EXPECT_EQ(testing::failureCode([&] { joinText(half + "b", half + "b"); }), 5);
  EXPECT_EQ(joinText("", ""), "");
}

TEST(TextTest, CharTextKeepsEveryCode) {
  // The count is needed here: a text made from the literal "\0" would stop at the zero and be
  // empty.
  EXPECT_EQ(charText(0), Text(1, '\0'));
  EXPECT_EQ(charText(7), "\a");
  EXPECT_EQ(charText(255), "\xFF");
}

// The error trap numbers a shortage (run_driver_memory_test.cc): the
// texts let it out as it is rather than raise a number of their own.
TEST(TextTest, ExhaustedMemoryReachesTheCallerAsItIs) {
  // Made before memory fails, and long enough that the results below do not fit in a string's own
  // small buffer and must allocate.
  const Text longText(100, 'x');
  EXPECT_THROW(
      {
        OutOfMemory outOfMemory;
        joinText(longText, longText);
      },
      std::bad_alloc);
  EXPECT_THROW(
      {
        OutOfMemory outOfMemory;
        midText(longText, 2, 50);
      },
      std::bad_alloc);
}

// The single code point of a UTF-8 sequence; -1 when `bytes` is anything
// else.
long onlyCodePoint(std::string_view bytes) {
  if (bytes.empty()) return -1;
  const auto lead = static_cast<unsigned char>(bytes[0]);
  // The lead byte tells the length. 0x80 to 0xBF are continuation bytes, and 0xC0 and 0xC1 would
  // only start overlong forms, so both get 0; so do four-byte leads, which are refused here.
  const std::size_t length = lead < 0x80   ? 1
                             : lead < 0xC2 ? 0
                             : lead < 0xE0 ? 2
                             : lead < 0xF0 ? 3
                                           : 0;
  if (length == 0 || bytes.size() != length) return -1;
  // The mask drops the length bits of the lead byte. For "é", 0xC3 0xA9, the length is 2: 0xC3 &
  // 0x1F is 3, and 3 << 6 | 0x29 is 0xE9.
  long point = length == 1 ? lead : lead & (0xFF >> (length + 1));
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xC0) != 0x80) return -1;
    point = point << 6 | (next & 0x3F);
  }
  return point;
}

TEST(Cp437Test, KnownGlyphs) {
  const struct {
    unsigned char code;
    const char* glyph;
  } cases[] = {
      {0, " "},        {1, "☺"},   {7, "•"},   {8, "◘"},   {9, "○"},
      {10, "◙"},       {13, "♪"},  {27, "←"},  {31, "▼"},  {32, " "},
      {'A', "A"},      {'~', "~"}, {127, "⌂"}, {128, "Ç"}, {155, "¢"},
      {176, "░"},      {196, "─"}, {219, "█"}, {224, "α"}, {225, "ß"},
      {227, "π"},      {230, "µ"}, {249, "∙"}, {250, "·"}, {254, "■"},
      {255, "\u00a0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cp437Glyph(c.code, true), c.glyph) << int{c.code};
  }
}

TEST(Cp437Test, EveryGlyphIsOnePrintableCharacter) {
  std::set<long> seen;
  for (int code = 0; code < 256; ++code) {
    const long point = onlyCodePoint(cp437Glyph(code, true));
    ASSERT_NE(point, -1) << code;
    // No C0 control, DEL or C1 control: nothing a terminal would act on.
    EXPECT_TRUE(point >= 0x20 && !(point >= 0x7F && point < 0xA0)) << code;
    if (code >= 32 && code < 127) {
      EXPECT_EQ(point, code);
    }
    // Codes 0 and 32 are both shown as a space, so 0 is left out of the test that no glyph comes
    // twice.
    if (code != 0) {
      EXPECT_TRUE(seen.insert(point).second) << code;
    }
  }
}

TEST(Cp437Test, WithoutUtf8OnlyAsciiShows) {
  for (int code = 0; code < 256; ++code) {
    const std::string expected = code == 0 ? " "
                                 : code >= 32 && code < 127
                                     ? std::string(1, static_cast<char>(code))
                                     : "?";
    EXPECT_EQ(cp437Glyph(code, false), expected) << code;
  }
}

}  // namespace
}  // namespace vortelin

// The test binary's allocator, switchable to failing.
void* operator new(std::size_t size) {
  // The flag is tested before malloc, so a failure comes at the first allocation made while it is
  // set, whatever its size.
  if (vortelin::allocationsFail) throw std::bad_alloc();
  if (void* memory = std::malloc(size ? size : 1)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
