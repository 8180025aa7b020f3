#include "host/journal.h"

#include <charconv>
#include <system_error>

namespace vortelin {
namespace {

// Reads a decimal number that fills `text` wholly.
bool parseNumber(std::string_view text, std::uint64_t& number) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, number);
  return error == std::errc() && stop == end;
}

}  // namespace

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

bool journalStreamNames(const char* setting, std::uint64_t device,
                        std::uint64_t inode) {
  if (setting == nullptr) return false;
  const std::string_view text = setting;
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  std::uint64_t namedDevice = 0;
  std::uint64_t namedInode = 0;
  return parseNumber(text.substr(0, colon), namedDevice) &&
         parseNumber(text.substr(colon + 1), namedInode) &&
         namedDevice == device && namedInode == inode;
}

}  // namespace vortelin
