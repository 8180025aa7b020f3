#include "host/posix/resolve_dos_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>

#include "host/posix/host_error.h"
#include "host/posix/lookup.h"
#include "host/posix/privilege.h"

namespace vortelin {
namespace {

constexpr int fileFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// The entry that `path` names, opened with `flags`, and where it was found:
// the directory it was opened from and its spelling there.
struct Located {
  UniqueFd directory;
  std::string name;
  UniqueFd opened;
};

HostError locate(const DosPath& path, int flags, Located& found) {
  const bool atDirectory = directoryParts(path) == path.parts.size();
  if (HostError error = openStartOf(path, found.directory);
      error != HostError::none) {
    return error;
  }
  // The whole name spelled as it stands opens in one call, unless a
  // privileged run must look at each link on the way to its directory.
  const bool walkEachPart = directoryParts(path) > 0 && runsPrivileged();
  if (std::optional<std::string> spelled =
          spelledPath(path, Lookup::open, path.parts.size());
      spelled && !walkEachPart) {
    if (spelled->empty()) spelled->push_back('.');  // the start itself
    found.opened.reset(
        ::openat(atDescriptor(found.directory), spelled->c_str(), flags));
    if (found.opened.valid()) {
      found.name = *spelled;
      return HostError::none;
    }
  }
  found.directory.reset();
  if (HostError error = openDirectoryOf(path, Lookup::open, found.directory);
      error != HostError::none) {
    return error;
  }
  static const EntryName itself(".");
  const EntryName& last =
      atDirectory ? itself : path.parts.back().entry(Lookup::open);
  return openEntry(atDescriptor(found.directory), last, Lookup::open, flags,
                   FailedName::file, found.opened, &found.name);
}

// The answer when the file was found but may not be read: a file the
// system refuses to open for reading is simply absent, unlike one that
// this user cannot get to, which cannot be tested at all.
HostError readingRefusal(int error) {
  const HostError answer = hostErrorOf(error);
  if (answer != HostError::accessDenied) return answer;
  return HostError{HostError::Kind::unreadable, error};
}

// What a failed reopen through /proc/self/fd of a file just looked at
// means. Without /proc the file could only be opened by name again: the
// host lacks what the test needs. With it, a missing or stale file is one
// that went away meanwhile, as a path-based file system (FUSE over a
// directory that another program changes) says even while its cache
// still showed it: the name is not there.
HostError reopenFailure(int error) {
  if (error != ENOENT && error != ESTALE) return readingRefusal(error);
  struct stat status;
  if (::stat("/proc/self/fd", &status) != 0 || !S_ISDIR(status.st_mode)) {
    return HostError::hostIncomplete;
  }
  return HostError::notFound;
}

}  // namespace

HostError openDosPath(const DosPath& path, FileKind kind, UniqueFd& file) {
  if (!isHostDrive(path.drive)) return HostError::pathNotFound;
  // Whatever the name stands for is first only looked at (O_PATH opens
  // nothing of a FIFO or a device), and a regular file is then opened
  // through that very descriptor, never again by name: a link swapped in
  // meanwhile cannot make the run open another file.
  Located found;
  if (HostError error = locate(path, O_PATH | O_CLOEXEC, found);
      error != HostError::none) {
    return error;
  }
  return openLooked(found.opened, kind, file);
}

HostError lookAtDosPath(const DosPath& path, UniqueFd& looked,
                        std::string& spelling) {
  if (!isHostDrive(path.drive)) return HostError::pathNotFound;
  Located found;
  if (HostError error = locate(path, O_PATH | O_NOFOLLOW | O_CLOEXEC, found);
      error != HostError::none) {
    return error;
  }
  looked = std::move(found.opened);
  spelling = std::move(found.name);
  return HostError::none;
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

}  // namespace vortelin
