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

// A directory as a lookup sees it, whatever it is made of.
class DirectoryEntries {
 public:
  virtual ~DirectoryEntries() = default;
  // found when the entry spelled exactly `name` exists and can be used,
  // notFound when it does not.
  virtual LookupAnswer tryExactly(const std::string& name) = 0;
  // Lets every search consider every entry of the directory that it could
  // match; found when it could read them all.
  virtual LookupAnswer scan(std::span<EntrySearch* const> searches) = 0;
};

// Finds the entry of `directory` that `name`, a part's entry name, stands
// for: the entry spelled exactly so when there is one that can be used;
// otherwise the entry that an EntrySearch finds for it, and, for
// Lookup::open, for its DOS short form. `entry` gets its spelling. The
// rules of every lookup, on the host and in its test fakes alike.
LookupAnswer findEntry(DirectoryEntries& directory, const EntryName& name,
                       Lookup lookup, std::string& entry);

}  // namespace vortelin
