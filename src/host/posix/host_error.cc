#include "host/posix/host_error.h"

#include <cerrno>
#include <cstring>
#include <string_view>

namespace vortelin {
namespace {

thread_local int convertedLast = 0;

// Words for an answer that no error number gave.
std::string_view ownWordsFor(HostError error) {
  switch (error) {
    case HostError::none:
      return "Success";
    case HostError::notFound:
      return "No such file or directory";
    case HostError::pathNotFound:
      return "a directory of the path does not exist";
    case HostError::alreadyExists:
      return "the new name is taken";
    case HostError::accessDenied:
      return "Permission denied";
    case HostError::isDirectory:
      return "Is a directory";
    case HostError::notRegularFile:
      return "not a regular file";
    case HostError::sharingOrLock:
      return "locked by another program";
    case HostError::crossDevice:
      return "Invalid cross-device link";
    case HostError::noSuchDrive:
      return "no such drive (the whole file tree is drive C:)";
    case HostError::noCurrentDirectory:
      return "the working directory cannot be used";
    case HostError::aboveRoot:
      return "the name climbs above /";
    case HostError::heldOpen:
      return "vortelin holds the file open";
    case HostError::noMemory:
      return "Cannot allocate memory";
    case HostError::writeProtected:
      return "Read-only file system";
    case HostError::driveNotReady:
      return "No medium found";
    case HostError::unknownMedia:
      return "Wrong medium type";
    case HostError::deviceFailure:
      return "Input/output error";
    case HostError::noSpace:
      return "No space left on device";
    case HostError::stashUnusable:
      return "the queue .vortelin cannot be used";
    case HostError::hostIncomplete:
      return "the system lacks /proc/self/fd";
    case HostError::other:
      break;
  }
  return "refused by the system";
}

HostError convert(int error, FailedName name) {
  switch (error) {
    case ENOENT:
      return name == FailedName::file ? HostError::notFound
                                      : HostError::pathNotFound;
    case ENOTDIR:
      return HostError::pathNotFound;
    case EEXIST:
    case ENOTEMPTY:
      return HostError::alreadyExists;
    case EACCES:
    case EPERM:
      return HostError::accessDenied;
    case EISDIR:
      return HostError::isDirectory;
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case ETXTBSY:
    case EBUSY:
    case ENOLCK:
    case EDEADLK:
      return HostError::sharingOrLock;
    case EXDEV:
      return HostError::crossDevice;
    case ENOMEM:
      return HostError::noMemory;
    case ENOSPC:
    case EDQUOT:
      return HostError::noSpace;
    case EROFS:
      return HostError::writeProtected;
#ifdef ENOMEDIUM
    case ENOMEDIUM:
      return HostError::driveNotReady;
#endif
#ifdef EMEDIUMTYPE
    case EMEDIUMTYPE:
      return HostError::unknownMedia;
#endif
    case EIO:
      return HostError::deviceFailure;
    default:
      return HostError::other;
  }
}

}  // namespace

HostError hostErrorOf(int error, FailedName name) {
  convertedLast = error;
  return convert(error, name);
}

int lastConvertedError() { return convertedLast; }

void forgetConvertedError() { convertedLast = 0; }

std::string reasonFor(HostError error) {
  const int number = convertedLast;
  if (number != 0 && (convert(number, FailedName::file) == error ||
                      convert(number, FailedName::directory) == error)) {
    return reasonOf(number);
  }
  return std::string(ownWordsFor(error));
}

std::string reasonOf(int error) {
  // strerror would follow LC_MESSAGES once a locale is set; the
  // description is the same in every locale.
  if (const char* description = ::strerrordesc_np(error)) return description;
  return "Unknown error " + std::to_string(error);
}

}  // namespace vortelin
