/*
 * Reduces one part of a path to the entry name it stands for, then judges and shortens that name
 * rather than the part as spelled.
 */
#include "dos/entry_name.h"

#include <climits>

namespace vortelin {

bool canNameEntry(std::string_view name) {
  return !name.empty() && name.size() <= NAME_MAX &&
         name.find_first_of(std::string_view("/\0", 2)) ==
             std::string_view::npos;
}

std::string_view entryNameOf(std::string_view part) {
  // The size test keeps "." as it is; ".." stays too, since its first period is not its last
  // character.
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

// Members are initialized in the order of their declaration, so text must stay declared first: the
// other two are worked out from it.
EntryName::EntryName(std::string_view part)
    : text(entryNameOf(part)),
      nameable(canNameEntry(text)),
      shortForm(dosShortForm(text)) {}

}  // namespace vortelin
