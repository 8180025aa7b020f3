/*
 * Walks the host's directory tree through *at() calls, each relative to the directory already
 * held. A walk starts at openRoot() or openWorking(), and each successful step hands back a new
 * PosixDirectory that owns its own descriptor, leaving the current one as it was. The out
 * parameter is written only on success.
 */
#include "host/posix/directory.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "host/posix/host_error.h"
#include "host/posix/resolve_dos_path.h"
#include "host/posix/same_file.h"
#include "host/posix/scan_directory.h"

namespace vortelin {
namespace {

// O_PATH needs no read permission on the directory, and O_DIRECTORY makes the open fail with
// ENOTDIR on anything else.
constexpr int directoryFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

}  // namespace

// No descriptor means the working directory, so such an object follows a later chdir().
int PosixDirectory::at() const { return fd_.valid() ? fd_.get() : AT_FDCWD; }

HostError PosixDirectory::openChild(const std::string& entry,
                                    std::unique_ptr<Directory>& child) {
  UniqueFd opened(::openat(at(), entry.c_str(), directoryFlags));
  if (!opened.valid()) {
    // An absent entry is notFound, kept apart from missingDirectory(), which maps the same ENOENT
    // as a directory's failure.
    return errno == ENOENT ? HostError::notFound
                           : hostErrorOf(errno, FailedName::directory);
  }
  child = std::make_unique<PosixDirectory>(std::move(opened));
  return HostError::none;
}

bool PosixDirectory::tryDescend(const std::string& spelled,
                                std::unique_ptr<Directory>& descendant) {
  // openat() resolves several parts at once, so "a/b" takes one call; false carries no reason.
  UniqueFd opened(::openat(at(), spelled.c_str(), directoryFlags));
  if (!opened.valid()) return false;
  descendant = std::make_unique<PosixDirectory>(std::move(opened));
  return true;
}

HostError PosixDirectory::openParent(std::unique_ptr<Directory>& parent) {
  struct stat here, above;
  if (::fstatat(at(), ".", &here, 0) != 0) {
    return hostErrorOf(errno, FailedName::directory);
  }
  UniqueFd up(::openat(at(), "..", directoryFlags));
  if (!up.valid() || ::fstat(up.get(), &above) != 0) {
    return hostErrorOf(errno, FailedName::directory);
  }
  // The root is its own parent.
  if (sameFile(here, above)) return HostError::aboveRoot;
  parent = std::make_unique<PosixDirectory>(std::move(up));
  return HostError::none;
}

HostError PosixDirectory::scan(std::span<EntrySearch* const> searches) {
  return scanDirectory(at(), searches);
}

HostError PosixDirectory::hasEntry(const std::string& entry) {
  struct stat status;
  // Not followed, so a dangling symbolic link still counts as an entry.
  if (::fstatat(at(), entry.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
    return HostError::none;
  }
  return errno == ENOENT ? HostError::notFound : hostErrorOf(errno);
}

bool PosixDirectory::sameAs(Directory& other) {
  // The cast is unchecked: `other` must be a PosixDirectory.
  const int otherAt = static_cast<PosixDirectory&>(other).at();
  struct stat first, second;
  return ::fstatat(at(), ".", &first, 0) == 0 &&
         ::fstatat(otherAt, ".", &second, 0) == 0 && sameFile(first, second);
}

HostError PosixDirectory::missingDirectory() {
  return hostErrorOf(ENOENT, FailedName::directory);
}

HostError PosixDirectoryTree::openRoot(std::unique_ptr<Directory>& root) {
  UniqueFd opened(::open("/", directoryFlags));
  if (!opened.valid()) return hostErrorOf(errno, FailedName::directory);
  root = std::make_unique<PosixDirectory>(std::move(opened));
  return HostError::none;
}

HostError PosixDirectoryTree::checkWorking() {
  return workingDirectoryUsable() ? HostError::none
                                  : HostError::noCurrentDirectory;
}

HostError PosixDirectoryTree::openWorking(std::unique_ptr<Directory>& working) {
  // Opens nothing and so reports no failure; checkWorking() does the testing.
  working = std::make_unique<PosixDirectory>();
  return HostError::none;
}

}  // namespace vortelin
