#include "host/posix/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include "dos/entry_search.h"
#include "host/held_open.h"
#include "host/linux_path.h"
#include "host/posix/directory.h"
#include "host/posix/host_error.h"
#include "host/posix/open_entry.h"
#include "host/posix/rename_path.h"
#include "host/posix/resolve_dos_path.h"
#include "host/posix/same_file.h"
#include "host/posix/waiting_packets.h"

namespace vortelin {
namespace {

// Linux releases the descriptor even when close() is interrupted.
HostError closeDescriptor(int fd) {
  if (::close(fd) == 0 || errno == EINTR) return HostError::none;
  return hostErrorOf(errno);
}

// Which entry stands under the new name `to` of a rename that found it
// taken, as the rename looks for it (without regard to case):
// "SPOOL/ou060190.pkt" standing in place of SPOOL/OU060190.PKT, say. Empty when
// none is found now.
std::string standingEntryOf(const DosPath& to) {
  if (to.parts.empty()) return {};
  UniqueFd directory;
  if (openDirectoryOf(to, Lookup::rename, directory) != HostError::none) {
    return {};
  }
  int fd = -1;
  std::string spelling;
  if (openEntry(atDescriptor(directory), to.parts.back().fullEntry,
                Lookup::rename, O_PATH | O_NOFOLLOW | O_CLOEXEC,
                FailedName::file, fd, &spelling) != HostError::none) {
    return {};
  }
  const UniqueFd entry(fd);
  struct stat status;
  const mode_t type =
      ::fstat(entry.get(), &status) == 0 ? status.st_mode & S_IFMT : S_IFREG;
  const std::string directoryPath = linuxDirectoryOf(to, Spelling::full);
  const std::string path =
      directoryPath == "." ? spelling : directoryPath + "/" + spelling;
  const char* kind = type == S_IFDIR                      ? "the directory "
                     : type == S_IFLNK                    ? "the symbolic link "
                     : type == S_IFSOCK                   ? "the socket "
                     : type == S_IFIFO                    ? "the FIFO "
                     : type == S_IFCHR || type == S_IFBLK ? "the device "
                                                          : "the file ";
  return kind + path;
}

}  // namespace

template <typename Describe>
HostError PosixFileSystem::noteFailure(HostError error, Describe describe) {
  if (error == HostError::none) return error;
  try {
    lastFailure_ = describe() + ": " + reasonFor(error);
  } catch (const std::bad_alloc&) {
    lastFailure_.clear();
  }
  return error;
}

std::string PosixFileSystem::pathOfOpen(FileHandle file) const {
  const auto open = std::ranges::find(openFiles_, file, &OpenFile::handle);
  if (open == openFiles_.end()) return "a file not open";
  return linuxPathOf(parseDosPath(open->name));
}

PosixFileSystem::PosixFileSystem() : PosixFileSystem(hostRenameCalls()) {}

PosixFileSystem::PosixFileSystem(RenameCalls& renameCalls)
    : renameCalls_(renameCalls) {}

PosixFileSystem::~PosixFileSystem() { closeAll(); }

HostError PosixFileSystem::open(const DosPath& name, FileHandle& file) {
  forgetConvertedError();
  UniqueFd opened;
  if (HostError error = openDosPath(name, FileKind::regular, opened);
      error != HostError::none) {
    return noteFailure(error, [&name] { return linuxPathOf(name); });
  }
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
  count = 0;
  forgetConvertedError();
  if (!isOpen(file))
    return noteFailure(hostErrorOf(EBADF), [] { return std::string("read"); });
  for (;;) {
    const ssize_t length = ::read(file, buffer.data(), buffer.size());
    if (length >= 0) {
      count = static_cast<std::size_t>(length);
      return HostError::none;
    }
    if (errno != EINTR) {
      return noteFailure(hostErrorOf(errno),
                         [&] { return "read " + pathOfOpen(file); });
    }
  }
}

HostError PosixFileSystem::close(FileHandle file) {
  forgetConvertedError();
  const auto open = std::ranges::find(openFiles_, file, &OpenFile::handle);
  if (open == openFiles_.end()) {
    return noteFailure(hostErrorOf(EBADF), [] { return std::string("close"); });
  }
  const std::string name = open->name;
  openFiles_.erase(open);
  return noteFailure(closeDescriptor(file), [&name] {
    return "close " + linuxPathOf(parseDosPath(name));
  });
}

HostError PosixFileSystem::closeAll() {
  HostError first = HostError::none;
  for (const OpenFile& open : openFiles_) {
    forgetConvertedError();
    const HostError error = closeDescriptor(open.handle);
    if (first == HostError::none && error != HostError::none) {
      first = noteFailure(error,
                          [&] { return "close " + pathOfOpen(open.handle); });
    }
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
  forgetConvertedError();
  UniqueFd opened;
  return noteFailure(openDosPath(name, kind, opened),
                     [&name] { return linuxPathOf(name); });
}

HostError PosixFileSystem::heldOpen(const DosPath& name) {
  if (openFiles_.empty()) return HostError::none;
  PosixDirectoryTree tree;
  return heldOpenIn(
      tree, name, [this](Directory& directory, const std::string& entry) {
        const UniqueFd opened(
            ::openat(static_cast<PosixDirectory&>(directory).at(),
                     entry.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat named;
        if (!opened.valid() || ::fstat(opened.get(), &named) != 0) return false;
        for (const OpenFile& open : openFiles_) {
          struct stat held;
          if (::fstat(open.handle, &held) == 0 && sameFile(held, named)) {
            return true;
          }
        }
        return false;
      });
}

HostError PosixFileSystem::rename(const DosPath& from, const DosPath& to) {
  forgetConvertedError();
  const HostError error = renamePath(from, to, renameCalls_);
  if (error == HostError::none) return error;
  const auto what = [&] {
    return "rename " + linuxPathOf(from, Spelling::full) + " to " +
           linuxPathOf(to, Spelling::full);
  };
  noteFailure(error, what);
  if (error != HostError::alreadyExists) return error;
  // The new name may stand in other case, or as a directory, which the
  // test before the rename counts as free: the message names what stands.
  try {
    const std::string standing = standingEntryOf(to);
    if (!standing.empty())
      lastFailure_ = what() + ": " + standing + " stands there";
  } catch (const std::bad_alloc&) {
  }
  return error;
}

namespace {

// The queue of the directory of `packet`, as a Linux path.
std::string queuePathOf(const DosPath& packet) {
  const std::string directory = linuxDirectoryOf(packet, Spelling::full);
  return directory == "." ? ".vortelin" : directory + "/.vortelin";
}

}  // namespace

HostError PosixFileSystem::listWaiting(const DosPath& packet,
                                       QueueListing& listing) {
  forgetConvertedError();
  return noteFailure(listWaitingPackets(packet, listing, renameCalls_),
                     [&] { return "list the queue " + queuePathOf(packet); });
}

HostError PosixFileSystem::finishWaiting(const DosPath& packet,
                                         const WaitingPacket& waiting,
                                         const DosPath& to) {
  forgetConvertedError();
  return noteFailure(
      finishWaitingPacket(packet, waiting, to, renameCalls_), [&] {
        return "rename " + queuePathOf(packet) + "/" + waiting.entry + " to " +
               linuxPathOf(to, Spelling::full);
      });
}

void PosixFileSystem::tidyQueue(const DosPath& packet) {
  tidyQueueOf(packet, renameCalls_);
}

}  // namespace vortelin
