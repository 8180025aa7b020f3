#include "host/journal_lines.h"

#include "host/outside_bytes.h"

namespace vortelin {
std::string JournalLines::convert(std::string_view bytes) {
  std::string lines;
  lines.reserve(bytes.size() + 4);
  for (const char ch : bytes) {
    // Every line end of the report is CR LF; the LF alone ends a line here.
    if (ch == '\r' || ch == bell) continue;
    if (atLineStart_ && ch != '\n') {
      if (priority_ == LinePriority::error) {
        lines += "<3>";
      } else if (ch == '<') {
        lines += "<6>";
      }
    }
    const auto byte = static_cast<unsigned char>(ch);
    if (ch != '\n' && (byte < 0x20 || byte == 0x7F)) {
      // A control inside a line is kept as text: a name that holds one
      // never reaches a reader of the journal as a control.
      lines += std::string_view(EscapedByte(byte));
    } else {
      lines += ch;
    }
    atLineStart_ = ch == '\n';
  }
  return lines;
}

}  // namespace vortelin
