#pragma once

#include <array>
#include <climits>
#include <span>
#include <string>
#include <string_view>

#include "host/host_error-posix.h"

namespace vortelin {

// One name looked for among the entries of a directory, without regard to
// the case of a-z and A-Z (bytes from 0x80 up compared as they are): an
// entry spelled exactly like the name wins; otherwise, of the entries that
// match, the one that sorts first bytewise. Entries that match the name's
// DOS short form, if one is given, count only when none matches the name.
class EntrySearch {
 public:
  explicit EntrySearch(std::string_view name, std::string_view shortForm = {});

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

// Lets every search consider every entry of the directory `directory` (any
// descriptor of it, or AT_FDCWD) that it could match, as the directory is
// at this moment: a large directory is asked for each case spelling of the
// names wanted when they are few, any other is read once from its start.
// Memory does not grow with the directory. Failures are about the
// directory itself.
HostError scanDirectory(int directory, std::span<EntrySearch* const> searches);

// Whether `name` can be the name of an entry at all (no "/" and no NUL).
bool canNameEntry(std::string_view name);

// Opens the entry of `directory` that `name` stands for, with open(2)
// `flags`: `name` as spelled when it exists so, otherwise the entry that an
// EntrySearch for `name` and `shortForm` finds. A missing entry is reported
// as `role` says: the file itself or a directory of its path.
HostError openEntry(int directory, std::string_view name,
                    std::string_view shortForm, int flags, FailedName role,
                    int& fd);

}  // namespace vortelin
