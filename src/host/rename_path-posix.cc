#include "host/rename_path-posix.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <span>
#include <string>
#include <vector>

#include "host/dos_name.h"
#include "host/host_error-posix.h"
#include "host/name_lookup-posix.h"
#include "host/unique_fd-posix.h"

namespace vortelin {
namespace {

constexpr int directoryFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// Opens the directory that holds the last part of `path`.
HostError openParentOf(const FullPath& path, UniqueFd& directory) {
  // Spelled as it stands all the way down (the current directory always
  // is), the directory opens in one call, as the walk below would find it.
  std::string spelled = "/";
  bool spellable = true;
  for (std::size_t i = 0; i + 1 < path.parts.size(); ++i) {
    const std::string_view part = entryNameOf(path.parts[i]);
    spellable = spellable && canNameEntry(part);
    spelled.append(part).push_back('/');
  }
  if (spellable) {
    directory.reset(::openat(AT_FDCWD, spelled.c_str(), directoryFlags));
    if (directory.valid()) return HostError::none;
  }
  directory.reset(::open("/", directoryFlags));
  if (!directory.valid()) return hostErrorOf(errno, FailedName::directory);
  for (std::size_t i = 0; i + 1 < path.parts.size(); ++i) {
    int next = -1;
    const HostError error =
        openEntry(directory.get(), entryNameOf(path.parts[i]), {},
                  directoryFlags, FailedName::directory, next);
    if (error != HostError::none) return error;
    directory.reset(next);
  }
  return HostError::none;
}

// Whether the entry `name` of `directory` exists as spelled; a symbolic
// link counts as itself.
HostError spelledEntryExists(int directory, std::string_view name,
                             bool& exists) {
  exists = false;
  if (!canNameEntry(name)) return HostError::none;
  const std::string spelled(name);
  struct stat status;
  if (::fstatat(directory, spelled.c_str(), &status, AT_SYMLINK_NOFOLLOW) ==
      0) {
    exists = true;
    return HostError::none;
  }
  return errno == ENOENT ? HostError::none : hostErrorOf(errno);
}

bool sameDirectory(int a, int b) {
  struct stat first, second;
  return ::fstat(a, &first) == 0 && ::fstat(b, &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace

HostError renamePath(const FullPath& from, const FullPath& to,
                     RenameCalls& calls) {
  if (!isHostDrive(from.drive) || !isHostDrive(to.drive)) {
    return HostError::noSuchDrive;
  }
  if (from.parts.empty()) return HostError::notFound;  // the root itself
  if (to.parts.empty()) return HostError::alreadyExists;

  UniqueFd fromDirectory, toDirectory;
  if (HostError error = openParentOf(from, fromDirectory);
      error != HostError::none) {
    return error;
  }
  const bool sameParent =
      std::ranges::equal(std::span(from.parts).first(from.parts.size() - 1),
                         std::span(to.parts).first(to.parts.size() - 1));
  if (!sameParent) {
    if (HostError error = openParentOf(to, toDirectory);
        error != HostError::none) {
      return error;
    }
  }
  const int toParent = sameParent ? fromDirectory.get() : toDirectory.get();
  const std::string_view oldName = entryNameOf(from.parts.back());
  const std::string_view newName = entryNameOf(to.parts.back());
  if (!canNameEntry(oldName)) return HostError::notFound;
  if (!canNameEntry(newName)) return HostError::other;

  bool oldSpelled = false, newSpelled = false;
  if (HostError error =
          spelledEntryExists(fromDirectory.get(), oldName, oldSpelled);
      error != HostError::none) {
    return error;
  }
  if (HostError error = spelledEntryExists(toParent, newName, newSpelled);
      error != HostError::none) {
    return error;
  }

  // The old name as spelled on disk, and any case variant of the new one;
  // one reading of each directory, or one in all when both are the same.
  EntrySearch oldSearch(oldName), newSearch(newName);
  if (!oldSpelled && !newSpelled &&
      (sameParent || sameDirectory(fromDirectory.get(), toParent))) {
    EntrySearch* const both[] = {&oldSearch, &newSearch};
    if (HostError error = scanDirectory(fromDirectory.get(), both);
        error != HostError::none) {
      return error;
    }
  } else {
    if (!oldSpelled) {
      EntrySearch* const searches[] = {&oldSearch};
      if (HostError error = scanDirectory(fromDirectory.get(), searches);
          error != HostError::none) {
        return error;
      }
    }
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
  if (newSpelled || newSearch.found()) return HostError::alreadyExists;

  const std::string oldEntry(oldSpelled ? oldName : oldSearch.match());
  const std::string newEntry(newName);
  return renameNoReplace(fromDirectory.get(), oldEntry.c_str(), toParent,
                         newEntry.c_str(), calls);
}

}  // namespace vortelin
