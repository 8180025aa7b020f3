#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vortelin {

// The lengths of a DOS name: at most 8 characters before the period of a
// part and 3 after it.
inline constexpr std::size_t maxBaseLength = 8;
inline constexpr std::size_t maxExtensionLength = 3;

// Which rules a lookup of a part follows.
enum class Lookup {
  open,    // opening: the part as spelled, DOS short forms count
  rename,  // renaming: the part in full form, short forms do not
};

// Whether `name` can be the name of an entry at all (no "/" and no NUL, at
// most NAME_MAX bytes).
bool canNameEntry(std::string_view name);

// The entry name that a part stands for: a part that ends in its only
// period, with a name before it ("OUTBOUND."), has an empty extension and
// stands for the name without the period; every other part stands for
// itself.
std::string_view entryNameOf(std::string_view part);

// The part as DOS reads it when it opens a file: at most maxBaseLength
// characters before the first period and maxExtensionLength after it
// ("OUTBOUNDX.PKTX" reads as "OUTBOUND.PKT"). Empty when the part is within
// those lengths already.
std::string dosShortForm(std::string_view part);

// What one spelling of a part names in a directory, worked out once when
// the part is read: its entry name, whether that can name an entry, and
// its DOS short form.
struct EntryName {
  EntryName() = default;
  explicit EntryName(std::string_view part);

  std::string text;       // entryNameOf(part)
  bool nameable = false;  // canNameEntry(text)
  std::string shortForm;  // dosShortForm(text)
};

}  // namespace vortelin
