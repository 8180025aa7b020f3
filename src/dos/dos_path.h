#pragma once

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vortelin {

// Case in DOS names: only the letters a-z and A-Z have it; every other
// byte, those from 0x80 up included, stands for itself.
constexpr bool isCaseLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

constexpr char upperCaseOf(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Whether `a` and `b` are the same name without regard to case.
constexpr bool sameWithoutCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, {}, upperCaseOf, upperCaseOf);
}

// `name` with every letter in upper case, but for those whose bit is set in
// `lowered` (bit 0 for the first letter, bit 1 for the second, ...), which
// are in lower case: as `lowered` counts up, every spelling of `name` that
// differs only in case, the upper-case one first.
std::string caseSpelling(std::string_view name, unsigned long lowered);

// The host's one drive, its whole tree, which names without a drive letter
// lie on too.
inline constexpr char hostDrive = 'C';

// Whether `drive` (upper case) is the host's one drive.
constexpr bool isHostDrive(char drive) { return drive == hostDrive; }

// The lengths of a DOS name: at most 8 characters before the period of a
// part and 3 after it; at most 128 characters in full form, counted as
// "C:\SPOOL\X.PKT" with the current directory taken as the root.
inline constexpr std::size_t maxBaseLength = 8;
inline constexpr std::size_t maxExtensionLength = 3;
inline constexpr std::size_t maxFullNameLength = 128;

// Which rules a lookup of a part follows.
enum class Lookup {
  open,    // opening: the part as spelled, DOS short forms count
  rename,  // renaming: the part in full form, short forms do not
};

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
// the part is read: its entry name, whether that can name an entry at all
// (no "/" and no NUL, at most NAME_MAX bytes), and its DOS short form.
struct EntryName {
  explicit EntryName(std::string_view part);

  std::string text;       // entryNameOf(part)
  bool nameable = false;  // whether an entry can be spelled `text`
  std::string shortForm;  // dosShortForm(text)
};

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

// One name looked for among the entries of a directory, without regard to
// case: an entry spelled exactly like the name wins; otherwise, of the
// entries that match, the one that sorts first bytewise. Entries that match
// the name's DOS short form, if one is given, count only when none matches
// the name.
class EntrySearch {
 public:
  explicit EntrySearch(std::string_view name, std::string_view shortForm = {});
  // A search for the entry name of a part, with its short form for
  // Lookup::open.
  EntrySearch(const EntryName& name, Lookup lookup);

  // Takes the directory entry `entry` (ended by NUL) into account.
  void consider(const char* entry);
  // Whether no later entry can change the outcome.
  bool settled() const { return name_.exact; }

  bool found() const { return name_.found || shortForm_.found; }
  // The names this search can match, with or without regard to case.
  std::array<std::string_view, 2> wanted() const;
  // The entry found; valid while the search lives.
  std::string_view match() const;

 private:
  struct Best {
    void consider(std::string_view entry);

    std::string_view wanted;
    bool reachable;  // false when no entry can be spelled like `wanted`
    bool found = false;
    bool exact = false;
    std::array<char, NAME_MAX + 1> spelling{};
  };

  Best name_;
  Best shortForm_;
};

// What a directory answered to a step of a lookup. The cause of a failure
// is the directory's own to keep: these rules know nothing of it.
enum class LookupAnswer {
  found,
  notFound,
  failed,
};

// Finds the entry of `directory` that `name`, a part's entry name (which
// holds no separator and no NUL: the parser cut them out), stands for: the
// entry spelled exactly so when there is one that can be used; otherwise the
// entry that an EntrySearch finds for it. `entry` gets its spelling. The rules
// of every lookup; `directory` answers two questions:
//   LookupAnswer tryExactly(const std::string& name): found when the entry
//     spelled exactly `name` exists and can be used, notFound when not;
//   LookupAnswer scan(std::span<EntrySearch* const> searches): lets every
//     search consider every entry it could match; found when it could
//     read them all.
template <typename Directory>
LookupAnswer findEntry(Directory& directory, const EntryName& name,
                       Lookup lookup, std::string& entry) {
  // A name too long for any entry may still be found by its short form.
  if (name.nameable) {
    const LookupAnswer answer = directory.tryExactly(name.text);
    if (answer == LookupAnswer::found) {
      entry = name.text;
      return answer;
    }
    if (answer != LookupAnswer::notFound) return answer;
  }
  EntrySearch search(name, lookup);
  EntrySearch* const searches[] = {&search};
  if (const LookupAnswer answer = directory.scan(searches);
      answer != LookupAnswer::found) {
    return answer;
  }
  // The exact spelling can only be found here as an entry that cannot be
  // used, such as a dangling symbolic link: it stays missing.
  if (!search.found() || search.match() == name.text) {
    return LookupAnswer::notFound;
  }
  entry = std::string(search.match());
  return LookupAnswer::found;
}

}  // namespace vortelin
