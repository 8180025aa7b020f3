#include "host/posix/rename_path.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <span>
#include <string>
#include <vector>

#include "host/posix/host_error.h"
#include "host/posix/resolve_dos_path.h"
#include "host/posix/same_file.h"
#include "host/posix/scan_directory.h"
#include "host/posix/unique_fd.h"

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

bool sameDirectory(int a, int b) {
  struct stat first, second;
  return ::fstatat(a, ".", &first, 0) == 0 &&
         ::fstatat(b, ".", &second, 0) == 0 && sameFile(first, second);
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

namespace {

// The answer to a rename that no directory needs to be opened for: another
// drive, a relative name without a usable working directory, a name of a
// directory itself. none when the rename can go on.
HostError refusedOutright(const DosPath& from, const DosPath& to) {
  if (!isHostDrive(from.drive) || !isHostDrive(to.drive)) {
    return HostError::noSuchDrive;
  }
  if ((!from.rooted || !to.rooted) && !workingDirectoryUsable()) {
    return HostError::noCurrentDirectory;
  }
  if (from.parts.empty()) return HostError::notFound;  // a directory itself
  if (to.parts.empty()) return HostError::alreadyExists;
  return HostError::none;
}

// The directories that hold the old and the new name; one opened for both
// when the names say they are the same.
struct Parents {
  UniqueFd fromDirectory;
  UniqueFd toDirectory;
  bool sameParent = false;

  int from() const { return atDescriptor(fromDirectory); }
  int to() const { return sameParent ? from() : atDescriptor(toDirectory); }
};

HostError openParents(const DosPath& from, const DosPath& to,
                      Parents& parents) {
  if (HostError error =
          openDirectoryOf(from, Lookup::rename, parents.fromDirectory);
      error != HostError::none) {
    return error;
  }
  parents.sameParent = sameParentText(from, to);
  if (parents.sameParent) return HostError::none;
  return openDirectoryOf(to, Lookup::rename, parents.toDirectory);
}

// Finds the old name as spelled on disk (`oldEntry`) and makes sure that
// neither the new name nor any case variant of it stands: one reading of
// each directory, or one in all when both are the same.
HostError findOldKeepNewFree(const Parents& parents, const EntryName& oldName,
                             const EntryName& newName, std::string& oldEntry) {
  bool oldSpelled = false, newSpelled = false;
  if (HostError error = spelledEntryExists(parents.from(), oldName, oldSpelled);
      error != HostError::none) {
    return error;
  }
  if (HostError error = spelledEntryExists(parents.to(), newName, newSpelled);
      error != HostError::none) {
    return error;
  }
  EntrySearch oldSearch(oldName, Lookup::rename),
      newSearch(newName, Lookup::rename);
  if (!oldSpelled && !newSpelled &&
      (parents.sameParent || sameDirectory(parents.from(), parents.to()))) {
    EntrySearch* const both[] = {&oldSearch, &newSearch};
    if (HostError error = scanDirectory(parents.from(), both);
        error != HostError::none) {
      return error;
    }
  } else {
    if (!oldSpelled) {
      EntrySearch* const searches[] = {&oldSearch};
      if (HostError error = scanDirectory(parents.from(), searches);
          error != HostError::none) {
        return error;
      }
    }
    if (!oldSpelled && !oldSearch.found()) return HostError::notFound;
    if (!newSpelled) {
      EntrySearch* const searches[] = {&newSearch};
      if (HostError error = scanDirectory(parents.to(), searches);
          error != HostError::none) {
        return error;
      }
    }
  }
  if (!oldSpelled && !oldSearch.found()) return HostError::notFound;
  if (newSpelled || newSearch.found()) return HostError::alreadyExists;
  oldEntry = oldSpelled ? oldName.text : std::string(oldSearch.match());
  return HostError::none;
}

}  // namespace

HostError renamePath(const DosPath& from, const DosPath& to,
                     RenameCalls& calls) {
  if (HostError error = refusedOutright(from, to); error != HostError::none) {
    return error;
  }
  Parents parents;
  if (HostError error = openParents(from, to, parents);
      error != HostError::none) {
    return error;
  }
  const EntryName& oldName = from.parts.back().fullEntry;
  const EntryName& newName = to.parts.back().fullEntry;
  if (!oldName.nameable) return HostError::notFound;
  if (!newName.nameable) return HostError::other;
  std::string oldEntry;
  if (HostError error = findOldKeepNewFree(parents, oldName, newName, oldEntry);
      error != HostError::none) {
    return error;
  }
  return renameNoReplace(parents.from(), oldEntry.c_str(), parents.to(),
                         newName.text.c_str(), calls);
}

}  // namespace vortelin
