#include "host/posix/lookup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <span>
#include <utility>

#include "dos/entry_search.h"
#include "host/posix/same_file.h"
#include "host/posix/scan_directory.h"

namespace vortelin {
namespace {

constexpr int directoryFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// One directory as findEntry asks it. The exact spelling is tried by
// opening it with `flags`, so that the common case costs one call, or,
// with no flags, only looked at (a symbolic link as itself).
class AskedDirectory {
 public:
  AskedDirectory(int directory, int flags, FailedName role)
      : directory_(directory), flags_(flags), role_(role) {}

  LookupAnswer tryExactly(const std::string& name) {
    if (flags_ != 0) {
      opened.reset(::openat(directory_, name.c_str(), flags_));
      if (opened.valid()) return LookupAnswer::found;
    } else {
      struct stat status;
      if (::fstatat(directory_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) ==
          0) {
        return LookupAnswer::found;
      }
    }
    if (errno == ENOENT) return LookupAnswer::notFound;
    return failWith(hostErrorOf(errno, role_));
  }
  LookupAnswer scan(std::span<EntrySearch* const> searches) {
    return failWith(scanDirectory(directory_, searches));
  }

  // The entry tried exactly, when it was found so and flags were given.
  UniqueFd opened;
  // Why an answer was `failed`.
  HostError failure = HostError::none;

 private:
  LookupAnswer failWith(HostError error) {
    failure = error;
    return error == HostError::none ? LookupAnswer::found
                                    : LookupAnswer::failed;
  }

  const int directory_;
  const int flags_;
  const FailedName role_;
};

// Opens the directory above `directory`; aboveRoot when it is the root,
// which is its own parent.
HostError openParent(UniqueFd& directory) {
  struct stat here, above;
  if (::fstatat(atDescriptor(directory), ".", &here, 0) != 0) {
    return hostErrorOf(errno, FailedName::directory);
  }
  UniqueFd up(::openat(atDescriptor(directory), "..", directoryFlags));
  if (!up.valid() || ::fstat(up.get(), &above) != 0) {
    return hostErrorOf(errno, FailedName::directory);
  }
  if (sameFile(here, above)) return HostError::aboveRoot;
  directory = std::move(up);
  return HostError::none;
}

// Whether the two directories are one and the same.
bool sameDirectory(int first, int second) {
  struct stat a, b;
  return ::fstatat(first, ".", &a, 0) == 0 &&
         ::fstatat(second, ".", &b, 0) == 0 && sameFile(a, b);
}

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

// Whether the entry `name` of `directory` stands spelled exactly so.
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

HostError scanFor(int directory, EntrySearch& search) {
  EntrySearch* const searches[] = {&search};
  return scanDirectory(directory, searches);
}

// Finds the old name as spelled on disk (`oldEntry`) and makes sure that
// neither the new name nor any case variant of it stands: one reading of
// each directory, or one in all when both are the same.
HostError findOldKeepNewFree(const CheckedRename& checked,
                             const EntryName& oldName, const EntryName& newName,
                             std::string& oldEntry) {
  bool oldSpelled = false, newSpelled = false;
  if (HostError error = spelledEntryExists(checked.from(), oldName, oldSpelled);
      error != HostError::none) {
    return error;
  }
  if (HostError error = spelledEntryExists(checked.to(), newName, newSpelled);
      error != HostError::none) {
    return error;
  }
  EntrySearch oldSearch(oldName, Lookup::rename),
      newSearch(newName, Lookup::rename);
  if (!oldSpelled && !newSpelled &&
      (checked.oneDirectory || sameDirectory(checked.from(), checked.to()))) {
    EntrySearch* const both[] = {&oldSearch, &newSearch};
    if (HostError error = scanDirectory(checked.from(), both);
        error != HostError::none) {
      return error;
    }
  } else {
    if (!oldSpelled) {
      if (HostError error = scanFor(checked.from(), oldSearch);
          error != HostError::none) {
        return error;
      }
      if (!oldSearch.found()) return HostError::notFound;
    }
    if (!newSpelled) {
      if (HostError error = scanFor(checked.to(), newSearch);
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

bool workingDirectoryUsable() {
  std::string buffer(256, '\0');
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return false;
    buffer.resize(buffer.size() * 2);
  }
  // Anything but a path from the root names no directory of drive C:.
  return buffer.front() == '/';
}

HostError openStartOf(const DosPath& path, UniqueFd& start) {
  start.reset();
  if (path.climbsAboveRoot) return HostError::aboveRoot;
  if (!path.rooted) {
    // A working directory that was removed still opens, empty, and would
    // make every name in it look absent.
    struct stat status;
    if (::fstatat(AT_FDCWD, ".", &status, 0) != 0) {
      return hostErrorOf(errno, FailedName::directory);
    }
    if (status.st_nlink == 0) return HostError::noCurrentDirectory;
  }
  if (path.rooted) {
    start.reset(::open("/", directoryFlags));
    return start.valid() ? HostError::none
                         : hostErrorOf(errno, FailedName::directory);
  }
  for (std::size_t i = 0; i < path.climbs; ++i) {
    if (HostError error = openParent(start); error != HostError::none) {
      return error;
    }
  }
  return HostError::none;
}

std::size_t directoryParts(const DosPath& path) {
  if (path.endsAtDirectory || path.parts.empty()) return path.parts.size();
  return path.parts.size() - 1;
}

std::optional<std::string> spelledPath(const DosPath& path, Lookup lookup,
                                       std::size_t count) {
  std::string spelled;
  for (std::size_t i = 0; i < count; ++i) {
    const EntryName& entry = path.parts[i].entry(lookup);
    if (!entry.nameable) return std::nullopt;
    if (!spelled.empty()) spelled.push_back('/');
    spelled.append(entry.text);
  }
  return spelled;
}

HostError openDirectoryOf(const DosPath& path, Lookup lookup,
                          UniqueFd& directory) {
  if (HostError error = openStartOf(path, directory);
      error != HostError::none) {
    return error;
  }
  const std::size_t count = directoryParts(path);
  if (count == 0) return HostError::none;
  if (const std::optional<std::string> spelled =
          spelledPath(path, lookup, count)) {
    UniqueFd descendant(
        ::openat(atDescriptor(directory), spelled->c_str(), directoryFlags));
    if (descendant.valid()) {
      directory = std::move(descendant);
      return HostError::none;
    }
  }
  for (std::size_t i = 0; i < count; ++i) {
    UniqueFd child;
    if (HostError error =
            openEntry(atDescriptor(directory), path.parts[i].entry(lookup),
                      lookup, directoryFlags, FailedName::directory, child);
        error != HostError::none) {
      return error;
    }
    directory = std::move(child);
  }
  return HostError::none;
}

HostError openEntry(int directory, const EntryName& name, Lookup lookup,
                    int flags, FailedName role, UniqueFd& entry,
                    std::string* spelling) {
  AskedDirectory asked(directory, flags, role);
  std::string found;
  const LookupAnswer answer = findEntry(asked, name, lookup, found);
  if (answer == LookupAnswer::notFound) return hostErrorOf(ENOENT, role);
  if (answer == LookupAnswer::failed) return asked.failure;
  if (!asked.opened.valid()) {
    // Found by the reading: opened by its spelling on disk.
    asked.opened.reset(::openat(directory, found.c_str(), flags));
    if (!asked.opened.valid()) return hostErrorOf(errno, role);
  }
  entry = std::move(asked.opened);
  if (spelling != nullptr) *spelling = std::move(found);
  return HostError::none;
}

HostError findEntryOf(int directory, const EntryName& name,
                      std::string& entry) {
  AskedDirectory asked(directory, 0, FailedName::file);
  switch (findEntry(asked, name, Lookup::rename, entry)) {
    case LookupAnswer::found:
      return HostError::none;
    case LookupAnswer::notFound:
      return HostError::notFound;
    case LookupAnswer::failed:
      break;
  }
  return asked.failure;
}

HostError checkNewNameFree(int directory, const EntryName& name) {
  bool spelled = false;
  if (HostError error = spelledEntryExists(directory, name, spelled);
      error != HostError::none) {
    return error;
  }
  if (spelled) return HostError::alreadyExists;
  EntrySearch search(name, Lookup::rename);
  if (HostError error = scanFor(directory, search); error != HostError::none) {
    return error;
  }
  return search.found() ? HostError::alreadyExists : HostError::none;
}

HostError checkRename(const DosPath& from, const DosPath& to,
                      CheckedRename& checked) {
  if (HostError error = refusedOutright(from, to); error != HostError::none) {
    return error;
  }
  if (HostError error =
          openDirectoryOf(from, Lookup::rename, checked.fromDirectory);
      error != HostError::none) {
    return error;
  }
  checked.oneDirectory = sameParentText(from, to);
  if (!checked.oneDirectory) {
    if (HostError error =
            openDirectoryOf(to, Lookup::rename, checked.toDirectory);
        error != HostError::none) {
      return error;
    }
  }
  const EntryName& oldName = from.parts.back().fullEntry;
  const EntryName& newName = to.parts.back().fullEntry;
  if (!oldName.nameable) return HostError::notFound;
  if (!newName.nameable) return HostError::other;
  return findOldKeepNewFree(checked, oldName, newName, checked.oldEntry);
}

}  // namespace vortelin
