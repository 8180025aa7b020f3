/*
 * Turns two parsed DOS paths into open parent directories and entry names, settles whether the old
 * entry exists and the new one is free, and hands the move to renameNoReplace. Checks run from
 * cheap to costly: the paths alone, then opening the directories, then a stat of the exact
 * spelling, and a directory scan only for a name that the stat did not find. The results can go
 * stale before the rename, so the exact new spelling is guarded again by renameNoReplace itself.
 */
#include "host/rename_path-posix.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <span>
#include <string>
#include <vector>

#include "host/host_error-posix.h"
#include "host/name_lookup-posix.h"
#include "host/resolve_dos_path-posix.h"
#include "host/unique_fd-posix.h"

namespace vortelin {
namespace {

// Whether the entry `name` of `directory` exists as spelled; a symbolic
// link counts as itself.
HostError spelledEntryExists(int directory, const EntryName& name,
                             bool& exists) {
  exists = false;
  if (!name.nameable) return HostError::none;
  struct stat status;
  if (::fstatat(directory, name.text.c_str(), &status, AT_SYMLINK_NOFOLLOW) ==
      0) {
    exists = true;
    return HostError::none;
  }
  // A missing entry is an answer, not a failure; any other errno stops the caller, since existence
  // is then unknown.
  return errno == ENOENT ? HostError::none : hostErrorOf(errno);
}

// Whether the two paths name their last parts in the same directory, as
// text.
bool sameParentText(const DosPath& from, const DosPath& to) {
  const auto fullOf = [](const DosPart& part) -> const std::string& {
    return part.full;
  };
  return from.rooted == to.rooted && from.climbs == to.climbs &&
         std::ranges::equal(std::span(from.parts).first(from.parts.size() - 1),
                            std::span(to.parts).first(to.parts.size() - 1), {},
                            fullOf, fullOf);
}

// Compares device and inode. A failed stat counts as different, which costs renamePath a second
// scan but does not change its result.
bool sameDirectory(int a, int b) {
  struct stat first, second;
  return ::fstatat(a, ".", &first, 0) == 0 &&
         ::fstatat(b, ".", &second, 0) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

}  // namespace

HostError checkNewNameFree(int directory, const EntryName& name) {
  bool spelled = false;
  if (HostError error = spelledEntryExists(directory, name, spelled);
      error != HostError::none) {
    return error;
  }
  if (spelled) return HostError::alreadyExists;
  EntrySearch search(name, Lookup::rename);
  EntrySearch* const searches[] = {&search};
  if (HostError error = scanDirectory(directory, searches);
      error != HostError::none) {
    return error;
  }
  return search.found() ? HostError::alreadyExists : HostError::none;
}

HostError renamePath(const DosPath& from, const DosPath& to,
                     RenameCalls& calls) {
  if (!isHostDrive(from.drive) || !isHostDrive(to.drive)) {
    return HostError::noSuchDrive;
  }
  if ((!from.rooted || !to.rooted) && !workingDirectoryUsable()) {
    return HostError::noCurrentDirectory;
  }
  // These two returns must stay ahead of sameParentText() and parts.back(), which need a last
  // part.
  if (from.parts.empty()) return HostError::notFound;  // a directory itself
  if (to.parts.empty()) return HostError::alreadyExists;

  UniqueFd fromDirectory, toDirectory;
  if (HostError error = openDirectoryOf(from, Lookup::rename, fromDirectory);
      error != HostError::none) {
    return error;
  }
  const bool sameParent = sameParentText(from, to);
  // With equal parents toDirectory stays unopened and toParent borrows the descriptor that
  // fromDirectory owns.
  if (!sameParent) {
    if (HostError error = openDirectoryOf(to, Lookup::rename, toDirectory);
        error != HostError::none) {
      return error;
    }
  }
  const int fromParent = atDescriptor(fromDirectory);
  const int toParent = sameParent ? fromParent : atDescriptor(toDirectory);
  const EntryName& oldName = from.parts.back().fullEntry;
  const EntryName& newName = to.parts.back().fullEntry;
  if (!oldName.nameable) return HostError::notFound;
  if (!newName.nameable) return HostError::other;

  bool oldSpelled = false, newSpelled = false;
  if (HostError error = spelledEntryExists(fromParent, oldName, oldSpelled);
      error != HostError::none) {
    return error;
  }
  if (HostError error = spelledEntryExists(toParent, newName, newSpelled);
      error != HostError::none) {
    return error;
  }

  // The old name as spelled on disk, and any case variant of the new one;
  // one reading of each directory, or one in all when both are the same.
  EntrySearch oldSearch(oldName, Lookup::rename),
      newSearch(newName, Lookup::rename);
  if (!oldSpelled && !newSpelled &&
      (sameParent || sameDirectory(fromParent, toParent))) {
    EntrySearch* const both[] = {&oldSearch, &newSearch};
    if (HostError error = scanDirectory(fromParent, both);
        error != HostError::none) {
      return error;
    }
  } else {
    if (!oldSpelled) {
      EntrySearch* const searches[] = {&oldSearch};
      if (HostError error = scanDirectory(fromParent, searches);
          error != HostError::none) {
        return error;
      }
    }
    // Reported before the target directory is read, so a missing old name wins over an existing
    // new one and saves that scan.
    if (!oldSpelled && !oldSearch.found()) return HostError::notFound;
    if (!newSpelled) {
      EntrySearch* const searches[] = {&newSearch};
      if (HostError error = scanDirectory(toParent, searches);
          error != HostError::none) {
        return error;
      }
    }
  }
  if (!oldSpelled && !oldSearch.found()) return HostError::notFound;
  // The old entry itself counts as a match: renaming "old" to "OLD" in one directory finds "old"
  // in newSearch and gives alreadyExists.
  if (newSpelled || newSearch.found()) return HostError::alreadyExists;

  // The host needs the spelling on disk; an exact match wins over a case variant.
  const std::string oldEntry(oldSpelled ? oldName.text : oldSearch.match());
  return renameNoReplace(fromParent, oldEntry.c_str(), toParent,
                         newName.text.c_str(), calls);
}

}  // namespace vortelin
