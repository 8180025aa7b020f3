#pragma once

#include <array>
#include <climits>
#include <span>
#include <string>
#include <string_view>

#include "dos/entry_name.h"

namespace vortelin {

// One name looked for among the entries of a directory, without regard to
// the case of a-z and A-Z (bytes from 0x80 up compared as they are): an
// entry spelled exactly like the name wins; otherwise, of the entries that
// match, the one that sorts first bytewise. Entries that match the name's
// DOS short form, if one is given, count only when none matches the name.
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
    explicit Best(std::string_view wanted);
    Best(std::string_view wanted, bool reachable);
    void consider(const char* entry);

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

// Finds the entry of `directory` that `name`, a part's entry name, stands
// for: the entry spelled exactly so when there is one that can be used;
// otherwise the entry that an EntrySearch finds for it, and, for
// Lookup::open, for its DOS short form. `entry` gets its spelling. The
// rules of every lookup; `directory` answers two questions:
//   LookupAnswer tryExactly(const std::string& name): found when the entry
//     spelled exactly `name` exists and can be used, notFound when not;
//   LookupAnswer scan(std::span<EntrySearch* const> searches): lets every
//     search consider every entry it could match; found when it could
//     read them all.
template <typename Directory>
LookupAnswer findEntry(Directory& directory, const EntryName& name,
                       Lookup lookup, std::string& entry) {
  if (name.text.find_first_of(std::string_view("/\0", 2)) !=
      std::string_view::npos) {
    return LookupAnswer::notFound;
  }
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
