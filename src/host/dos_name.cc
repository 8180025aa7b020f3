/*
 * Takes DOS names apart as text, without touching the file system or changing case. splitDosName
 * cuts a name into views of its caller's buffer. entryNameOf and dosShortForm each work on one
 * such part, and findEntry applies them in that order.
 */
#include "host/dos_name.h"

#include <algorithm>

namespace vortelin {
namespace {

constexpr std::size_t maxBaseLength = 8;
constexpr std::size_t maxExtensionLength = 3;

bool isSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

DosName splitDosName(std::string_view name) {
  name = name.substr(0, name.find('\0'));
  DosName split;
  if (name.size() >= 2 && name[1] == ':') {
    split.drive = name[0];
    name.remove_prefix(2);
  }
  // Judged once the drive is gone: "C:" leaves an empty name, not rooted yet ending at a
  // directory.
  split.rooted = !name.empty() && isSeparator(name.front());
  split.endsAtDirectory = name.empty() || isSeparator(name.back());
  std::size_t start = 0;
  while (start < name.size()) {
    const auto separator =
        std::find_if(name.begin() + start, name.end(), isSeparator);
    const auto end = static_cast<std::size_t>(separator - name.begin());
    if (end > start) split.parts.push_back(name.substr(start, end - start));
    // With no separator left, end is name.size(), so this steps past it and the loop stops.
    start = end + 1;
  }
  return split;
}

bool isHostDrive(char drive) {
  return drive == 0 || drive == 'C' || drive == 'c';
}

std::string_view entryNameOf(std::string_view part) {
  // The length test keeps "."; in ".." the first period is not the last character.
  if (part.size() >= 2 && part.back() == '.' &&
      part.find('.') == part.size() - 1) {
    part.remove_suffix(1);
  }
  return part;
}

std::string dosShortForm(std::string_view part) {
  const std::size_t period = part.find('.');
  const std::string_view base = part.substr(0, period);
  const std::string_view extension = period == std::string_view::npos
                                         ? std::string_view{}
                                         : part.substr(period + 1);
  // "A.B.CD" has the extension "B.CD", 4 characters, and becomes "A.B.C".
  if (base.size() <= maxBaseLength && extension.size() <= maxExtensionLength) {
    return {};
  }
  std::string shortForm(base.substr(0, maxBaseLength));
  if (!extension.empty()) {
    shortForm += '.';
    shortForm += extension.substr(0, maxExtensionLength);
  }
  return shortForm;
}

}  // namespace vortelin
