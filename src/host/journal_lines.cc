#include "host/journal_lines.h"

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
    lines += ch;
    atLineStart_ = ch == '\n';
  }
  return lines;
}

}  // namespace vortelin
