/*
 * Checks the glyph lookup in three ways: a sample of known codes, then two sweeps over all 256
 * codes, one for each output mode. The UTF-8 sweep passes each glyph through a strict decoder, so
 * that the tests for control characters and duplicates compare code points instead of bytes.
 */
#include "services/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace vortelin {
namespace {

// The single code point of a UTF-8 sequence; -1 when `bytes` is anything
// else.
long onlyCodePoint(std::string_view bytes) {
  if (bytes.empty()) return -1;
  const auto lead = static_cast<unsigned char>(bytes[0]);
  // The lead byte alone fixes the length. 0x80 to 0xBF only continue a sequence, and 0xC0 and 0xC1
  // could only begin overlong forms, so they give 0; so does 0xF0 and above, which rejects
  // four-byte sequences.
  const std::size_t length = lead < 0x80   ? 1
                             : lead < 0xC2 ? 0
                             : lead < 0xE0 ? 2
                             : lead < 0xF0 ? 3
                                           : 0;
  if (length == 0 || bytes.size() != length) return -1;
  // Strips the length marker from the lead byte. For "☺", E2 98 BA, the mask is 0x0F and leaves 2;
  // the loop then makes 0x98 and finally 0x263A.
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
    // Code 0 shows the same blank as 32 and is left out; the other 255 must all differ. Code 255
    // passes as U+00A0, just past the C1 controls.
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
