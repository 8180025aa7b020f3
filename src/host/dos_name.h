#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vortelin {

// A DOS name taken apart as it was given.
struct DosName {
  // The drive letter as written, or 0 when the name names none.
  char drive = 0;
  // Whether the path starts at the drive's root rather than at its current
  // directory.
  bool rooted = false;
  // The parts between separators ("\" or "/"), empty ones left out.
  std::vector<std::string_view> parts;
  // Whether the name ends at a directory: nothing after the drive, or a
  // separator at the end.
  bool endsAtDirectory = false;
};

// Splits `name`, which ends at its first NUL character if it holds one. The
// parts view `name`.
DosName splitDosName(std::string_view name);

// Whether `drive` (as written, 0 for none) is the host's one drive, C:.
bool isHostDrive(char drive);

// The entry name that a part stands for: a part that ends in its only
// period, with a name before it ("OUTBOUND."), has an empty extension and
// stands for the name without the period; every other part stands for
// itself.
std::string_view entryNameOf(std::string_view part);

// The part as DOS reads it when it opens a file: at most 8 characters
// before the first period and 3 after it ("OUTBOUNDX.PKTX" reads as
// "OUTBOUND.PKT"). Empty when the part is within those lengths already.
std::string dosShortForm(std::string_view part);

}  // namespace vortelin
