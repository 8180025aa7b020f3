#include "host/posix/lookup.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "dos/dos_path.h"
#include "host/failure.h"

namespace vortelin {
namespace {

constexpr int directoryFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
constexpr int fileFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// One directory as findEntry asks it. The exact spelling is tried by
// opening it with `flags`, so that the common case costs one call, or,
// with no flags, only looked at (a symbolic link as itself).
struct AskedDirectory {
  AskedDirectory(int directory, int flags, FailedName role)
      : directory(directory), flags(flags), role(role) {}

  LookupAnswer tryExactly(const std::string& name) {
    struct stat status;
    if (flags != 0) {
      opened.reset(::openat(directory, name.c_str(), flags));
      if (opened.valid()) return LookupAnswer::found;
    } else if (::fstatat(directory, name.c_str(), &status,
                         AT_SYMLINK_NOFOLLOW) == 0) {
      return LookupAnswer::found;
    }
    if (errno == ENOENT) return LookupAnswer::notFound;
    failure = hostErrorOf(errno, role);
    return LookupAnswer::failed;
  }
  LookupAnswer scan(std::span<EntrySearch* const> searches) {
    failure = scanDirectory(directory, searches);
    return failure == HostError::none ? LookupAnswer::found
                                      : LookupAnswer::failed;
  }

  const int directory;
  const int flags;
  const FailedName role;
  // The entry tried exactly, when it was found so and flags were given.
  UniqueFd opened;
  // Why an answer was `failed`.
  HostError failure = HostError::none;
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
  AskedDirectory asked(directory, 0, FailedName::file);
  exists = name.nameable && asked.tryExactly(name.text) == LookupAnswer::found;
  return asked.failure;
}

// Finds the old name as spelled on disk (`oldEntry`) and makes sure that
// neither the new name nor any case variant of it stands: one reading of
// each directory, or one in all when both are the same.
HostError findOldKeepNewFree(CheckedRename& checked, const EntryName& oldName,
                             const EntryName& newName) {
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
  EntrySearch* const searches[] = {&oldSearch, &newSearch};
  const bool together =
      !oldSpelled && !newSpelled &&
      (checked.oneDirectory || sameDirectory(checked.from(), checked.to()));
  if (!oldSpelled) {
    if (HostError error = scanDirectory(
            checked.from(), std::span(searches).first(together ? 2 : 1));
        error != HostError::none) {
      return error;
    }
    if (!oldSearch.found()) return HostError::notFound;
  }
  if (!newSpelled && !together) {
    if (HostError error =
            scanDirectory(checked.to(), std::span(searches).last(1));
        error != HostError::none) {
      return error;
    }
  }
  if (newSpelled || newSearch.found()) {
    checked.standing =
        newSpelled ? newName.text : std::string(newSearch.match());
    return HostError::alreadyExists;
  }
  checked.oldEntry = oldSpelled ? oldName.text : std::string(oldSearch.match());
  return HostError::none;
}

// Opens the first `count` parts of `path` from `start` in one call with
// `flags`, each part spelled as its entry name under `lookup`, between "/"
// ("." for no part), which `spelled` gets; nothing when a part cannot be
// spelled so, or the call fails.
UniqueFd openSpelled(const UniqueFd& start, const DosPath& path, Lookup lookup,
                     std::size_t count, int flags, std::string& spelled) {
  for (std::size_t i = 0; i < count; ++i) {
    const EntryName& entry = path.parts[i].entry(lookup);
    if (!entry.nameable) return UniqueFd();
    if (!spelled.empty()) spelled.push_back('/');
    spelled.append(entry.text);
  }
  if (spelled.empty()) spelled.push_back('.');  // the start itself
  return UniqueFd(::openat(atDescriptor(start), spelled.c_str(), flags));
}

// What a failed reopen through /proc/self/fd of a file just looked at
// means. A file the system refuses to open for reading is simply absent,
// unlike one that this user cannot get to, which cannot be tested at all.
// Without /proc the file could only be opened by name again: the host
// lacks what the test needs. With it, a missing or stale file is one that
// went away meanwhile, as a path-based file system (FUSE over a directory
// that another program changes) says even while its cache still showed
// it: the name is not there.
HostError reopenFailure(int error) {
  if (error != ENOENT && error != ESTALE) {
    const HostError answer = hostErrorOf(error);
    if (answer != HostError::accessDenied) return answer;
    return HostError{HostError::Kind::unreadable, error};
  }
  struct stat status;
  if (::stat("/proc/self/fd", &status) != 0 || !S_ISDIR(status.st_mode)) {
    return HostError::hostIncomplete;
  }
  return HostError::notFound;
}

// Whether the run holds CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH or CAP_FOWNER
// in its effective set.
bool holdsOverridingCapability() {
  __user_cap_header_struct header{};
  header.version = _LINUX_CAPABILITY_VERSION_3;
  header.pid = 0;  // this process
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  // The C library has no wrapper of its own for capget().
  if (::syscall(SYS_capget, &header, data) != 0) {
    // A kernel that cannot tell is taken at its worst.
    return true;
  }
  const auto holds = [&data](unsigned capability) {
    return ((data[capability / 32].effective >> (capability % 32)) & 1U) != 0;
  };
  return holds(CAP_DAC_OVERRIDE) || holds(CAP_DAC_READ_SEARCH) ||
         holds(CAP_FOWNER);
}

// Large enough that a directory of a million entries takes about a
// thousand reads; small enough for the stack.
constexpr std::size_t scanBufferSize = 32 * 1024;

// A directory this large (as its size reports it) takes longer to read than
// asking for up to mostSpellings names one by one; a smaller one is read.
constexpr off_t largeDirectorySize = 64 * 1024;
constexpr unsigned mostSpellings = 64;

// The number of spellings of `name` that differ only in the case of a-z.
unsigned long spellingsOf(std::string_view name) {
  const auto letters = std::ranges::count_if(name, isCaseLetter);
  return letters >= 32 ? ~0UL : 1UL << letters;
}

// Offers the searches each spelling of their names that exists in
// `directory`. Every entry that a search can match is one of them, so the
// searches end as a full reading would leave them.
HostError probeSpellings(int directory,
                         std::span<EntrySearch* const> searches) {
  for (EntrySearch* search : searches) {
    for (std::string_view wanted : search->wanted()) {
      if (wanted.empty()) continue;
      for (unsigned long variant = 0; variant < spellingsOf(wanted);
           ++variant) {
        const std::string spelling = caseSpelling(wanted, variant);
        struct stat status;
        if (::fstatat(directory, spelling.c_str(), &status,
                      AT_SYMLINK_NOFOLLOW) == 0) {
          for (EntrySearch* each : searches) each->consider(spelling.c_str());
        } else if (errno != ENOENT) {
          return hostErrorOf(errno, FailedName::directory);
        }
      }
    }
  }
  return HostError::none;
}

// Whether asking for each spelling is the cheaper way to search `directory`.
bool worthProbing(int directory, std::span<EntrySearch* const> searches) {
  unsigned long spellings = 0;
  for (const EntrySearch* search : searches) {
    for (std::string_view wanted : search->wanted()) {
      if (!wanted.empty()) spellings += spellingsOf(wanted);
    }
  }
  if (spellings > mostSpellings) return false;
  struct stat status;
  return ::fstatat(directory, ".", &status, 0) == 0 &&
         status.st_size >= largeDirectorySize;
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
  if (path.rooted) {
    start.reset(::open("/", directoryFlags));
    return start.valid() ? HostError()
                         : hostErrorOf(errno, FailedName::directory);
  }
  // A working directory that was removed still opens, empty, and would
  // make every name in it look absent.
  struct stat status;
  if (::fstatat(AT_FDCWD, ".", &status, 0) != 0) {
    return hostErrorOf(errno, FailedName::directory);
  }
  if (status.st_nlink == 0) return HostError::noCurrentDirectory;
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

// Opens the directory of `parent` that `name` stands for, as a privileged
// run may: a symbolic link found there is followed only where no other
// user than root and the run's own could have made it lead elsewhere than
// into a directory of their own. Where the directory holding the link, or
// the link itself, belongs to another user, the directory it leads to must
// belong to that user too; otherwise unsafeLink, and `why`, when given,
// tells of the link, `walked` being the path to `parent` ("" or ending in
// "/"). Nothing behind a link so refused is opened for reading or listed.
HostError openDirectoryPart(int parent, const EntryName& name, Lookup lookup,
                            UniqueFd& child, std::string& spelling,
                            std::string_view walked, std::string* why) {
  if (!runsPrivileged()) {
    return openEntry(parent, name, lookup, directoryFlags,
                     FailedName::directory, child, &spelling);
  }
  UniqueFd entry;
  if (HostError error =
          openEntry(parent, name, lookup, O_PATH | O_NOFOLLOW | O_CLOEXEC,
                    FailedName::directory, entry, &spelling);
      error != HostError::none) {
    return error;
  }
  struct stat link;
  if (::fstat(entry.get(), &link) != 0) {
    return hostErrorOf(errno, FailedName::directory);
  }
  if (S_ISDIR(link.st_mode)) {
    child = std::move(entry);
    return HostError::none;
  }
  if (!S_ISLNK(link.st_mode))
    return hostErrorOf(ENOTDIR, FailedName::directory);
  // The link as it was looked at, followed from where it stands: a link
  // swapped in meanwhile is not the one followed.
  // A buffer of a size known where it is read into, so that the C library
  // checks the call; a link's text is at most PATH_MAX bytes long.
  char target[PATH_MAX + 1];
  const ssize_t length = ::readlinkat(entry.get(), "", target, sizeof target);
  if (length < 0) return hostErrorOf(errno, FailedName::directory);
  if (static_cast<std::size_t>(length) == sizeof target) {
    return hostErrorOf(ENAMETOOLONG, FailedName::directory);
  }
  target[length] = '\0';
  UniqueFd reached(::openat(parent, target, directoryFlags));
  struct stat holder, led;
  if (!reached.valid() || ::fstat(reached.get(), &led) != 0 ||
      ::fstatat(parent, ".", &holder, 0) != 0) {
    return hostErrorOf(errno, FailedName::directory);
  }
  const uid_t runUser = ::geteuid();
  for (const uid_t owner : {holder.st_uid, link.st_uid}) {
    if (owner == 0 || owner == runUser || owner == led.st_uid) continue;
    if (why != nullptr) {
      *why = "the symbolic link " + std::string(walked) + spelling + " of " +
             ownerText(link.st_uid) + ", in a directory of " +
             ownerText(holder.st_uid) + ", leads to a directory of " +
             ownerText(led.st_uid) +
             ": a privileged run follows no link of another user's there";
    }
    return HostError::unsafeLink;
  }
  child = std::move(reached);
  return HostError::none;
}

HostError openDirectoryOf(const DosPath& path, Lookup lookup,
                          UniqueFd& directory, std::string* unsafeWhy) {
  if (HostError error = openStartOf(path, directory);
      error != HostError::none) {
    return error;
  }
  const std::size_t count = directoryParts(path);
  if (count == 0) return HostError::none;
  // Spelled as it stands all the way down, the directory opens in one
  // call, unless a privileged run must look at each link on the way.
  std::string spelled;
  if (!runsPrivileged()) {
    if (UniqueFd descendant = openSpelled(directory, path, lookup, count,
                                          directoryFlags, spelled);
        descendant.valid()) {
      directory = std::move(descendant);
      return HostError::none;
    }
  }
  // The path to the directory reached, for a message: "" or "/", then each
  // part as spelled in its directory, followed by "/".
  std::string walked = path.rooted ? "/" : "";
  for (std::size_t i = 0; i < count; ++i) {
    UniqueFd child;
    std::string spelling;
    if (HostError error = openDirectoryPart(atDescriptor(directory),
                                            path.parts[i].entry(lookup), lookup,
                                            child, spelling, walked, unsafeWhy);
        error != HostError::none) {
      return error;
    }
    directory = std::move(child);
    walked += spelling + "/";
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
  if (findEntry(asked, name, Lookup::rename, entry) == LookupAnswer::notFound) {
    return HostError::notFound;
  }
  return asked.failure;
}

HostError checkNewNameFree(int directory, const EntryName& name) {
  std::string entry;
  const HostError error = findEntryOf(directory, name, entry);
  if (error == HostError::none) return HostError::alreadyExists;
  return error == HostError::notFound ? HostError() : error;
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
  checked.directoriesHeld = true;
  const EntryName& oldName = from.parts.back().fullEntry;
  const EntryName& newName = to.parts.back().fullEntry;
  if (!oldName.nameable) return HostError::notFound;
  if (!newName.nameable) return HostError::other;
  return findOldKeepNewFree(checked, oldName, newName);
}

// `spelling` gets the path to the entry from where the name starts when
// the name opened as it stands, and otherwise its spelling in its
// directory.
HostError lookAtDosPath(const DosPath& path, bool followLink, UniqueFd& looked,
                        std::string& spelling, std::string* unsafeWhy) {
  const int flags = O_PATH | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
  if (!isHostDrive(path.drive)) return HostError::pathNotFound;
  UniqueFd directory;
  if (HostError error = openStartOf(path, directory);
      error != HostError::none) {
    return error;
  }
  // The whole name spelled as it stands opens in one call, unless a
  // privileged run must look at each link on the way to its directory.
  const std::size_t directories = directoryParts(path);
  if (directories == 0 || !runsPrivileged()) {
    looked = openSpelled(directory, path, Lookup::open, path.parts.size(),
                         flags, spelling);
    if (looked.valid()) return HostError::none;
  }
  if (HostError error =
          openDirectoryOf(path, Lookup::open, directory, unsafeWhy);
      error != HostError::none) {
    return error;
  }
  static const EntryName itself(".");
  const EntryName& last = directories == path.parts.size()
                              ? itself
                              : path.parts.back().entry(Lookup::open);
  return openEntry(atDescriptor(directory), last, Lookup::open, flags,
                   FailedName::file, looked, &spelling);
}

HostError openLooked(UniqueFd& looked, FileKind kind, UniqueFd& file) {
  struct stat status;
  if (::fstat(looked.get(), &status) != 0) return hostErrorOf(errno);
  if (S_ISDIR(status.st_mode)) return HostError::isDirectory;
  const std::string path = "/proc/self/fd/" + std::to_string(looked.get());
  if (S_ISREG(status.st_mode)) {
    UniqueFd reading(::open(path.c_str(), fileFlags));
    if (!reading.valid()) return reopenFailure(errno);
    file = std::move(reading);
    return HostError::none;
  }
  if (kind == FileKind::regular || S_ISSOCK(status.st_mode) ||
      S_ISLNK(status.st_mode)) {
    return HostError::notRegularFile;
  }
  // A FIFO or a device is present when the run may read it; opening it
  // could block, or act on the device.
  if (::faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) != 0) {
    return reopenFailure(errno);
  }
  file = std::move(looked);
  return HostError::none;
}

bool runsPrivileged() {
  // The run's rights do not change while it runs; asked once.
  static const bool privileged =
      ::geteuid() == 0 || holdsOverridingCapability();
  return privileged;
}

std::string ownerText(uid_t uid) {
  std::string text = "uid " + std::to_string(uid);
  passwd entry{};
  passwd* found = nullptr;
  std::vector<char> buffer(4096);
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found != nullptr && found->pw_name != nullptr) {
    text += " (" + std::string(found->pw_name) + ")";
  }
  return text;
}

HostError scanDirectory(int directory, std::span<EntrySearch* const> searches) {
  if (worthProbing(directory, searches)) {
    return probeSpellings(directory, searches);
  }
  return readDirectory(directory, [searches](const char* name) {
    for (EntrySearch* search : searches) search->consider(name);
    return !std::ranges::all_of(searches, &EntrySearch::settled);
  });
}

HostError readDirectory(int directory,
                        const std::function<bool(const char* name)>& each) {
  // A listing that fails is told as such, whatever the operation it was
  // for: a rename that could not read its directory made no rename call.
  const auto failed = [] {
    return hostErrorOf(errno, FailedName::directory)
        .madeBy(HostError::Call::listing);
  };
  // A description of its own, so that the reading starts at the beginning.
  UniqueFd listing(
      ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!listing.valid()) return failed();
  alignas(dirent64) char buffer[scanBufferSize];
  for (;;) {
    const ssize_t length = ::getdents64(listing.get(), buffer, sizeof buffer);
    if (length == 0) return HostError::none;
    if (length < 0 && errno == EINTR) continue;
    if (length < 0) return failed();
    for (ssize_t offset = 0; offset < length;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + offset);
      if (!each(entry->d_name)) return HostError::none;
      offset += entry->d_reclen;
    }
  }
}

}  // namespace vortelin
