/*
 * Makes, trims, cuts and joins 8-bit texts, and gives the screen glyph of a character code. A
 * refused argument is raised before a result is built. The functions share no changing state;
 * cp437Glyph reads a constant table and hands out a view.
 */
#include "services/text.h"

#include <array>

#include "services/run_error.h"

namespace vortelin {

Text numberText(long number) {
  Text text(1, number < 0 ? '-' : ' ');
  // The sign is already in the text, so only the magnitude follows. It is taken in unsigned
  // arithmetic because negating the lowest long would overflow; -42 gives 42 and so "-42".
  const unsigned long magnitude =
      number < 0 ? 0UL - static_cast<unsigned long>(number) : number;
  return text.append(std::to_string(magnitude));
}

Text trimLeft(const Text& text) {
  const std::size_t first = text.find_first_not_of(' ');
  // A text that is empty or all spaces has no first character to keep, and substr(npos) would
  // throw std::out_of_range.
  if (first == Text::npos) return Text();
  return text.substr(first);
}

Text leftText(const Text& text, int count) {
  // substr takes an unsigned count, so -1 let through would become a huge one and return the whole
  // text.
  if (count < 0) raise(errc::illegalFunctionCall);
  return text.substr(0, count);
}

Text midText(const Text& text, int start, int count) {
  if (count < 0 || start < 1) raise(errc::illegalFunctionCall);
  const std::size_t from = static_cast<std::size_t>(start) - 1;
  // substr throws std::out_of_range when it starts beyond the end, so such a start is answered
  // here. With "abc", start 3 gives from 2 and "c"; start 4 gives from 3 and an empty text.
  if (from >= text.size()) return Text();
  return text.substr(from, count);
}

Text joinText(const Text& first, const Text& second) {
  if (first.size() + second.size() > maxTextLength) {
    raise(errc::illegalFunctionCall);
  }
  return first + second;
}

Text charText(int code) {
  if (code < 0 || code > 255) raise(errc::illegalFunctionCall);
  return Text(1, static_cast<char>(code));
}

namespace {

// Code page 437 as the PC shows it, indexed by character code.
constexpr std::array<std::u8string_view, 256> glyphs = {
    u8" ", u8"☺", u8"☻",  u8"♥", u8"♦",  u8"♣", u8"♠", u8"•",       // 0
    u8"◘", u8"○", u8"◙",  u8"♂", u8"♀",  u8"♪", u8"♫", u8"☼",       // 8
    u8"►", u8"◄", u8"↕",  u8"‼", u8"¶",  u8"§", u8"▬", u8"↨",       // 16
    u8"↑", u8"↓", u8"→",  u8"←", u8"∟",  u8"↔", u8"▲", u8"▼",       // 24
    u8" ", u8"!", u8"\"", u8"#", u8"$",  u8"%", u8"&", u8"'",       // 32
    u8"(", u8")", u8"*",  u8"+", u8",",  u8"-", u8".", u8"/",       // 40
    u8"0", u8"1", u8"2",  u8"3", u8"4",  u8"5", u8"6", u8"7",       // 48
    u8"8", u8"9", u8":",  u8";", u8"<",  u8"=", u8">", u8"?",       // 56
    u8"@", u8"A", u8"B",  u8"C", u8"D",  u8"E", u8"F", u8"G",       // 64
    u8"H", u8"I", u8"J",  u8"K", u8"L",  u8"M", u8"N", u8"O",       // 72
    u8"P", u8"Q", u8"R",  u8"S", u8"T",  u8"U", u8"V", u8"W",       // 80
    u8"X", u8"Y", u8"Z",  u8"[", u8"\\", u8"]", u8"^", u8"_",       // 88
    u8"`", u8"a", u8"b",  u8"c", u8"d",  u8"e", u8"f", u8"g",       // 96
    u8"h", u8"i", u8"j",  u8"k", u8"l",  u8"m", u8"n", u8"o",       // 104
    u8"p", u8"q", u8"r",  u8"s", u8"t",  u8"u", u8"v", u8"w",       // 112
    u8"x", u8"y", u8"z",  u8"{", u8"|",  u8"}", u8"~", u8"⌂",       // 120
    u8"Ç", u8"ü", u8"é",  u8"â", u8"ä",  u8"à", u8"å", u8"ç",       // 128
    u8"ê", u8"ë", u8"è",  u8"ï", u8"î",  u8"ì", u8"Ä", u8"Å",       // 136
    u8"É", u8"æ", u8"Æ",  u8"ô", u8"ö",  u8"ò", u8"û", u8"ù",       // 144
    u8"ÿ", u8"Ö", u8"Ü",  u8"¢", u8"£",  u8"¥", u8"₧", u8"ƒ",       // 152
    u8"á", u8"í", u8"ó",  u8"ú", u8"ñ",  u8"Ñ", u8"ª", u8"º",       // 160
    u8"¿", u8"⌐", u8"¬",  u8"½", u8"¼",  u8"¡", u8"«", u8"»",       // 168
    u8"░", u8"▒", u8"▓",  u8"│", u8"┤",  u8"╡", u8"╢", u8"╖",       // 176
    u8"╕", u8"╣", u8"║",  u8"╗", u8"╝",  u8"╜", u8"╛", u8"┐",       // 184
    u8"└", u8"┴", u8"┬",  u8"├", u8"─",  u8"┼", u8"╞", u8"╟",       // 192
    u8"╚", u8"╔", u8"╩",  u8"╦", u8"╠",  u8"═", u8"╬", u8"╧",       // 200
    u8"╨", u8"╤", u8"╥",  u8"╙", u8"╘",  u8"╒", u8"╓", u8"╫",       // 208
    u8"╪", u8"┘", u8"┌",  u8"█", u8"▄",  u8"▌", u8"▐", u8"▀",       // 216
    u8"α", u8"ß", u8"Γ",  u8"π", u8"Σ",  u8"σ", u8"µ", u8"τ",       // 224
    u8"Φ", u8"Θ", u8"Ω",  u8"δ", u8"∞",  u8"φ", u8"ε", u8"∩",       // 232
    u8"≡", u8"±", u8"≥",  u8"≤", u8"⌠",  u8"⌡", u8"÷", u8"≈",       // 240
    u8"°", u8"∙", u8"·",  u8"√", u8"ⁿ",  u8"²", u8"■", u8"\u00a0",  // 248
};

}  // namespace

std::string_view cp437Glyph(unsigned char code, bool utf8) {
  const std::u8string_view glyph = glyphs[code];
  // Only a single byte below 0x80 passes as ASCII: 'A' is kept, while the glyph of 219 takes three
  // bytes in UTF-8 and becomes "?". Both returns view static storage, so the result outlives the
  // call.
  if (!utf8 && (glyph.size() != 1 || glyph[0] >= 0x80)) return "?";
  return {reinterpret_cast<const char*>(glyph.data()), glyph.size()};
}

}  // namespace vortelin
