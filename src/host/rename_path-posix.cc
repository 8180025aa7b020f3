#include "host/rename_path-posix.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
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
  if (HostError error = openParentOf(to, toDirectory);
      error != HostError::none) {
    return error;
  }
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
  if (HostError error =
          spelledEntryExists(toDirectory.get(), newName, newSpelled);
      error != HostError::none) {
    return error;
  }

  // The old name as spelled on disk, and any case variant of the new one;
  // one reading of each directory, or one in all when both are the same.
  EntrySearch oldSearch(oldName), newSearch(newName);
  if (!oldSpelled && !newSpelled &&
      sameDirectory(fromDirectory.get(), toDirectory.get())) {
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
      if (HostError error = scanDirectory(toDirectory.get(), searches);
          error != HostError::none) {
        return error;
      }
    }
  }
  if (!oldSpelled && !oldSearch.found()) return HostError::notFound;
  if (newSpelled || newSearch.found()) return HostError::alreadyExists;

  const std::string oldEntry(oldSpelled ? oldName : oldSearch.match());
  const std::string newEntry(newName);
  return renameNoReplace(fromDirectory.get(), oldEntry.c_str(),
                         toDirectory.get(), newEntry.c_str(), calls);
}

}  // namespace vortelin
