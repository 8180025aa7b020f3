/*
 * Carries out file calls on DOS names with Linux descriptors. Opening records the descriptor and
 * its name in openFiles_, and reading and closing accept only handles found there. Renames and
 * queue work go to helper functions, which all receive the same renameCalls_ given at
 * construction.
 */
#include "host/file_system-posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "host/entry_search.h"
#include "host/host_error-posix.h"
#include "host/name_lookup-posix.h"
#include "host/rename_path-posix.h"
#include "host/resolve_dos_path-posix.h"
#include "host/waiting_packets-posix.h"

namespace vortelin {
namespace {

// Linux releases the descriptor even when close() is interrupted.
HostError closeDescriptor(int fd) {
  // A retry after EINTR could close a number that has meanwhile been given to another file, so the
  // interruption counts as success.
  if (::close(fd) == 0 || errno == EINTR) return HostError::none;
  return hostErrorOf(errno);
}

}  // namespace

PosixFileSystem::PosixFileSystem() : PosixFileSystem(hostRenameCalls()) {}

PosixFileSystem::PosixFileSystem(RenameCalls& renameCalls)
    : renameCalls_(renameCalls) {}

// The result of closeAll is dropped here, so a caller that needs to know of a failed close must
// call closeAll first.
PosixFileSystem::~PosixFileSystem() { closeAll(); }

HostError PosixFileSystem::open(const DosPath& name, FileHandle& file) {
  UniqueFd opened;
  if (HostError error = openDosPath(name, FileKind::regular, opened);
      error != HostError::none) {
    return error;
  }
  // Recorded before release(), so that `opened` still owns the descriptor if push_back throws.
  // `file` is set only on success.
  openFiles_.push_back(OpenFile{opened.get(), name.name});
  file = opened.release();
  return HostError::none;
}

bool PosixFileSystem::isOpen(FileHandle file) const {
  return std::ranges::any_of(
      openFiles_, [file](const OpenFile& open) { return open.handle == file; });
}

HostError PosixFileSystem::read(FileHandle file, std::span<char> buffer,
                                std::size_t& count) {
  // Cleared first, so every failure leaves a count of 0. An empty buffer also gives 0, which looks
  // the same as the end of the file.
  count = 0;
  if (!isOpen(file)) return hostErrorOf(EBADF);
  // Only an interrupted read is repeated; a short read is returned as it is, so callers must go on
  // until the count is 0.
  for (;;) {
    const ssize_t length = ::read(file, buffer.data(), buffer.size());
    if (length >= 0) {
      count = static_cast<std::size_t>(length);
      return HostError::none;
    }
    if (errno != EINTR) return hostErrorOf(errno);
  }
}

HostError PosixFileSystem::close(FileHandle file) {
  const auto open = std::ranges::find(openFiles_, file, &OpenFile::handle);
  if (open == openFiles_.end()) return hostErrorOf(EBADF);
  // Forgotten before the close, whatever that answers: a second close of the handle gets EBADF
  // instead of reaching a reused descriptor number.
  openFiles_.erase(open);
  return closeDescriptor(file);
}

HostError PosixFileSystem::closeAll() {
  HostError first = HostError::none;
  for (const OpenFile& open : openFiles_) {
    const HostError error = closeDescriptor(open.handle);
    // A failure does not stop the loop, so every descriptor is tried. If the closes answer none,
    // deviceFailure, noSpace, the result is deviceFailure.
    if (first == HostError::none) first = error;
  }
  openFiles_.clear();
  return first;
}

std::vector<std::string> PosixFileSystem::openNames() const {
  std::vector<std::string> names;
  for (const OpenFile& open : openFiles_) names.push_back(open.name);
  return names;
}

HostError PosixFileSystem::probe(const DosPath& name, FileKind kind) {
  UniqueFd opened;
  return openDosPath(name, kind, opened);
}

// Files are compared by device and inode, not by name, so a hard link or another path to an open
// file is recognised too. A lookup that fails answers none.
HostError PosixFileSystem::heldOpen(const DosPath& name) {
  if (openFiles_.empty() || name.parts.empty() || !isHostDrive(name.drive)) {
    return HostError::none;
  }
  UniqueFd directory;
  if (openDirectoryOf(name, Lookup::rename, directory) != HostError::none) {
    return HostError::none;
  }
  int fd = -1;
  // O_PATH needs no read permission on the file and does not wait on a FIFO. With O_NOFOLLOW a
  // symbolic link is compared as itself, since a rename moves the link and not its target.
  if (openEntry(atDescriptor(directory), name.parts.back().full, Lookup::rename,
                O_PATH | O_NOFOLLOW | O_CLOEXEC, FailedName::file,
                fd) != HostError::none) {
    return HostError::none;
  }
  const UniqueFd entry(fd);
  struct stat named;
  if (::fstat(entry.get(), &named) != 0) return HostError::none;
  for (const OpenFile& open : openFiles_) {
    struct stat held;
    if (::fstat(open.handle, &held) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino) {
      return HostError::heldOpen;
    }
  }
  return HostError::none;
}

HostError PosixFileSystem::rename(const DosPath& from, const DosPath& to) {
  return renamePath(from, to, renameCalls_);
}

HostError PosixFileSystem::listWaiting(const DosPath& packet,
                                       QueueListing& listing) {
  return listWaitingPackets(packet, listing, renameCalls_);
}

HostError PosixFileSystem::finishWaiting(const DosPath& packet,
                                         const WaitingPacket& waiting,
                                         const DosPath& to) {
  return finishWaitingPacket(packet, waiting, to, renameCalls_);
}

void PosixFileSystem::tidyQueue(const DosPath& packet) {
  tidyQueueOf(packet, renameCalls_);
}

}  // namespace vortelin
