#include "host/open_dos_name-posix.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <string>

#include "host/dos_name.h"
#include "host/host_error-posix.h"
#include "host/name_lookup-posix.h"

namespace vortelin {
namespace {

constexpr int directoryFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
constexpr int fileFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// Opens the entry of `directory` that the DOS part `part` names.
HostError openPart(int directory, std::string_view part, int flags,
                   FailedName role, UniqueFd& opened) {
  const std::string_view name = entryNameOf(part);
  const std::string shortForm = dosShortForm(name);
  int fd = -1;
  const HostError error =
      openEntry(directory, name, shortForm, flags, role, fd);
  opened.reset(fd);
  return error;
}

// The host path of `split` with every part as it stands, or nothing when a
// part cannot be spelled so.
std::optional<std::string> spelledPath(const DosName& split) {
  std::string path;
  if (split.rooted) path.push_back('/');
  for (std::string_view part : split.parts) {
    const std::string_view entry = entryNameOf(part);
    if (!canNameEntry(entry)) return std::nullopt;
    path.append(entry).push_back('/');
  }
  if (!split.endsAtDirectory && !path.empty()) path.pop_back();
  if (path.empty()) path.push_back('.');
  return path;
}

// Opens the path of `split` part by part, each found as a lookup finds it.
HostError walkDosName(const DosName& split, UniqueFd& opened) {
  UniqueFd directory;
  if (split.rooted) {
    directory.reset(::open("/", directoryFlags));
    if (!directory.valid()) return hostErrorOf(errno, FailedName::directory);
  }
  const std::size_t directoryParts =
      split.parts.size() - (split.endsAtDirectory ? 0 : 1);
  for (std::size_t i = 0; i < directoryParts; ++i) {
    UniqueFd next;
    const int at = directory.valid() ? directory.get() : AT_FDCWD;
    if (HostError error = openPart(at, split.parts[i], directoryFlags,
                                   FailedName::directory, next);
        error != HostError::none) {
      return error;
    }
    directory = std::move(next);
  }

  const int at = directory.valid() ? directory.get() : AT_FDCWD;
  const std::string_view last =
      split.endsAtDirectory ? std::string_view(".") : split.parts.back();
  return openPart(at, last, fileFlags, FailedName::file, opened);
}

}  // namespace

HostError openDosName(std::string_view name, Reading reading, UniqueFd& file) {
  const DosName split = splitDosName(name);
  if (!isHostDrive(split.drive)) return HostError::pathNotFound;

  // Spelled as it stands all the way down, the name opens in one call, as
  // the walk would find it; only a miss needs the walk.
  UniqueFd opened;
  if (const std::optional<std::string> path = spelledPath(split)) {
    opened.reset(::openat(AT_FDCWD, path->c_str(), fileFlags));
  }
  if (!opened.valid()) {
    if (HostError error = walkDosName(split, opened);
        error != HostError::none) {
      return error;
    }
  }
  struct stat status;
  if (::fstat(opened.get(), &status) != 0) return hostErrorOf(errno);
  if (S_ISDIR(status.st_mode)) return HostError::isDirectory;
  if (reading == Reading::waitForData && !S_ISREG(status.st_mode)) {
    const int flags = ::fcntl(opened.get(), F_GETFL);
    if (flags < 0 || ::fcntl(opened.get(), F_SETFL, flags & ~O_NONBLOCK) < 0) {
      return hostErrorOf(errno);
    }
  }
  file = std::move(opened);
  return HostError::none;
}

}  // namespace vortelin
