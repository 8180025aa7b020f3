#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/env.h"

namespace vortelin {

// The report as the systemd journal's stream wants it: text lines ended by
// LF alone, without CR and without the bell, each line of priority error
// led by "<3>". A line of priority info goes as it is, but for one that
// begins with '<', which is led by "<6>" so that the journal does not take
// its start for a priority. An empty line gets no prefix. Every other
// control inside a line (below 0x20, and DEL) is written as "\xHH", as
// standard error writes it; bytes of 0x80 and up stay, for the report's
// own characters.
class JournalLines {
 public:
  // The priority of the lines that begin from now on.
  void setPriority(LinePriority priority) { priority_ = priority; }
  // The bytes to send for `bytes` of the report, which may begin or end
  // anywhere in a line.
  std::string convert(std::string_view bytes);

 private:
  LinePriority priority_ = LinePriority::info;
  bool atLineStart_ = true;
};

// Whether `setting`, the value of JOURNAL_STREAM ("DEV:INO", both decimal,
// as systemd sets it), names the file of this device and inode number.
// A missing, malformed or out-of-range setting names no file.
bool journalStreamNames(const char* setting, std::uint64_t device,
                        std::uint64_t inode);

// Whether `byte` is written as it stands in a line of vortelin's own:
// printable ASCII, 0x20 to 0x7E. Every other byte (a control, DEL, any
// byte of 0x80 and up) is written as "\xHH".
constexpr bool isPlainByte(unsigned char byte) {
  return byte >= 0x20 && byte < 0x7F;
}

// The four bytes "\xHH" that stand for `byte`, upper-case hexadecimal.
struct EscapedByte {
  explicit constexpr EscapedByte(unsigned char byte)
      : bytes{'\\', 'x', "0123456789ABCDEF"[byte >> 4],
              "0123456789ABCDEF"[byte & 0xF]} {}
  constexpr operator std::string_view() const { return {bytes, 4}; }

  char bytes[4];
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
