/*
 * Splits a setting at its first colon and compares both halves, parsed strictly as unsigned 64-bit
 * decimals, with a device and inode.
 */
#include "host/journal_stream.h"

#include <charconv>
#include <string_view>
#include <system_error>

namespace vortelin {
namespace {

// Reads a decimal number that fills `text` wholly.
bool parseNumber(std::string_view text, std::uint64_t& number) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, number);
  // from_chars skips no leading space or plus sign, an overflow sets error, and trailing
  // characters leave stop short of end.
  return error == std::errc() && stop == end;
}

}  // namespace

bool journalStreamNames(const char* setting, std::uint64_t device,
                        std::uint64_t inode) {
  if (setting == nullptr) return false;
  const std::string_view text = setting;
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  std::uint64_t namedDevice = 0;
  std::uint64_t namedInode = 0;
  // A second colon stays in the inode half and fails its parse.
  return parseNumber(text.substr(0, colon), namedDevice) &&
         parseNumber(text.substr(colon + 1), namedInode) &&
         namedDevice == device && namedInode == inode;
}

}  // namespace vortelin
