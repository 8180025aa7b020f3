#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dos/entry_name.h"

namespace vortelin {

// The host's one drive, its whole tree, which names without a drive letter
// lie on too.
inline constexpr char hostDrive = 'C';

// Whether `drive` (upper case) is the host's one drive.
constexpr bool isHostDrive(char drive) { return drive == hostDrive; }

// The most characters a name in full form may hold, counted as
// "C:\SPOOL\X.PKT" with the current directory taken as the root.
inline constexpr std::size_t maxFullNameLength = 128;

// What DOS's checks of a name in full form make of it.
enum class NameVerdict {
  ok,
  // A character below 0x20 or from 0x7F up, one of " + , : ; < = > [ ] |,
  // a wildcard (* ?), a second period in a part, a part beginning ".." with
  // more after it, a climb above the root, or more than maxFullNameLength
  // characters.
  badName,
  // A name that continues the current directory of a drive that has none:
  // every drive but C:.
  noCurrentDirectory,
};

// Which of DOS's checks a name failed, for a message.
enum class NameFault {
  none,
  character,     // a character DOS refuses (faultCharacter)
  wildcard,      // a wildcard (faultCharacter)
  aboveRoot,     // a ".." climbs above the root
  dotDotPart,    // a part beginning ".." with more after it
  secondPeriod,  // a part with a second period
  longBase,      // more than 8 characters before a part's period
  tooLong,       // more than maxFullNameLength characters in full form
  otherDrive,    // a drive without a current directory
};

// One part of a name: as the name spells it, and in full form (upper case,
// a period put in before the ninth character of a part that has none by
// then: "outboundx" is "OUTBOUND.X"); each with the entry name it stands
// for, worked out when the name is parsed.
struct DosPart {
  DosPart(std::string given, std::string full)
      : given(std::move(given)),
        full(std::move(full)),
        givenEntry(this->given),
        fullEntry(this->full) {}

  std::string given;
  std::string full;
  EntryName givenEntry;
  EntryName fullEntry;

  // The spelling that a lookup follows: the given one for Lookup::open,
  // the full form for Lookup::rename.
  const EntryName& entry(Lookup lookup) const {
    return lookup == Lookup::open ? givenEntry : fullEntry;
  }
};

// A DOS name, parsed once. "." and ".." are resolved here, as text, as DOS
// does: a ".." removes the part before it, and one that has none before it
// in a name that continues the current directory climbs into that
// directory's parents (`climbs`). The current directory itself is opaque:
// nothing here knows its path.
struct DosPath {
  // The name as the program built it, up to its first NUL.
  std::string name;
  // The drive letter, upper case: the name's own, or the current drive.
  char drive = hostDrive;
  // Whether the path starts at the drive's root rather than at its current
  // directory.
  bool rooted = false;
  // The ".." that climb above the current directory (never when rooted).
  std::size_t climbs = 0;
  // Whether a ".." of a rooted name climbs above the root: such a name
  // names no file, however its other parts read.
  bool climbsAboveRoot = false;
  // The parts after "." and ".." are resolved, empty ones left out.
  std::vector<DosPart> parts;
  // Whether the name ends at a directory: nothing after the drive, or a
  // separator at the end.
  bool endsAtDirectory = false;
  // The first of DOS's checks that the full form fails.
  NameVerdict verdict = NameVerdict::ok;
  // What that check found, and the character it refused.
  NameFault fault = NameFault::none;
  char faultCharacter = 0;
};

// Parses `name`; "\" and "/" both separate its parts.
DosPath parseDosPath(std::string_view name);

// The full form written out as DOS counts it: "C:\SPOOL\X.PKT", with the
// current directory of a relative name taken as the root and its climbs
// left out. The dry run keys the names it has renamed by it.
std::string fullFormText(const DosPath& path);

}  // namespace vortelin
