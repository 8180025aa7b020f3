#pragma once

#include <string_view>

namespace vortelin {

// Whether `byte` is written as it stands in a line of vortelin's own:
// printable ASCII, 0x20 to 0x7E. Every other byte (a control, DEL, any
// byte of 0x80 and up) is written as "\xHH".
constexpr bool isPlainByte(unsigned char byte) {
  return byte >= 0x20 && byte < 0x7F;
}

// The four bytes "\xHH" that stand for `byte`, upper-case hexadecimal.
struct EscapedByte {
  char bytes[4];
  explicit constexpr EscapedByte(unsigned char byte)
      : bytes{'\\', 'x', digit(byte >> 4), digit(byte & 0xF)} {}
  constexpr operator std::string_view() const { return {bytes, 4}; }

 private:
  static constexpr char digit(int value) {
    return static_cast<char>(value < 10 ? '0' + value : 'A' + value - 10);
  }
};

// Appends `bytes` to `out` (anything with append(std::string_view)) with
// every byte that isPlainByte() refuses written as "\xHH", and every other
// byte, a backslash included, as it stands: what a name or a text from
// outside holds can neither end the line it is quoted in, nor give it a
// priority, nor reach a terminal as a control. Runs of plain bytes go in
// one piece.
template <typename Out>
void appendEscaped(Out& out, std::string_view bytes) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (isPlainByte(byte)) continue;
    if (i > start) out.append(bytes.substr(start, i - start));
    out.append(std::string_view(EscapedByte(byte)));
    start = i + 1;
  }
  if (start < bytes.size()) out.append(bytes.substr(start));
}

}  // namespace vortelin
