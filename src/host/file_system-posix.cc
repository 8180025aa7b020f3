#include "host/file_system-posix.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "host/dos_name.h"
#include "host/host_error-posix.h"
#include "host/open_dos_name-posix.h"
#include "host/rename_path-posix.h"

namespace vortelin {
namespace {

// Linux releases the descriptor even when close() is interrupted.
HostError closeDescriptor(int fd) {
  if (::close(fd) == 0 || errno == EINTR) return HostError::none;
  return hostErrorOf(errno);
}

}  // namespace

PosixFileSystem::PosixFileSystem() : PosixFileSystem(hostRenameCalls()) {}

PosixFileSystem::PosixFileSystem(RenameCalls& renameCalls)
    : renameCalls_(renameCalls) {}

PosixFileSystem::~PosixFileSystem() { closeAll(); }

HostError PosixFileSystem::open(std::string_view name, FileHandle& file) {
  UniqueFd opened;
  if (HostError error = openDosName(name, Reading::waitForData, opened);
      error != HostError::none) {
    return error;
  }
  openFiles_.push_back(OpenFile{opened.get(), std::string(name)});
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
  if (!isOpen(file)) return hostErrorOf(EBADF);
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
  openFiles_.erase(open);
  return closeDescriptor(file);
}

HostError PosixFileSystem::closeAll() {
  HostError first = HostError::none;
  for (const OpenFile& open : openFiles_) {
    const HostError error = closeDescriptor(open.handle);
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

HostError PosixFileSystem::probe(std::string_view name) {
  UniqueFd opened;
  return openDosName(name, Reading::probeOnly, opened);
}

HostError PosixFileSystem::currentDirectory(char drive,
                                            std::string& directory) {
  if (drive == 0 || !isHostDrive(drive)) return HostError::noCurrentDirectory;
  std::string buffer(256, '\0');
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return HostError::noCurrentDirectory;
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(buffer.find('\0'));
  // Anything but a path from the root is no current directory of C:.
  if (!buffer.starts_with('/')) return HostError::noCurrentDirectory;
  directory = std::move(buffer);
  return HostError::none;
}

HostError PosixFileSystem::rename(const FullPath& from, const FullPath& to) {
  return renamePath(from, to, renameCalls_);
}

}  // namespace vortelin
