/*
 * Sorts error numbers into kinds with a single switch, in which only ENOENT depends on `name`.
 */
#include "host/host_error-posix.h"

#include <cerrno>

namespace vortelin {

HostError hostErrorOf(int error, FailedName name) {
  switch (error) {
    case ENOENT:
      return name == FailedName::file ? HostError::notFound
                                      : HostError::pathNotFound;
    // A part used as a directory is not one, so the path is at fault even when `name` is `file`.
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
    // Linux gives both names one value, and a repeated case label would not compile.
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
    case EMFILE:
    case ENFILE:
      return HostError::tooManyOpenFiles;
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
    // Zero lands here too, so callers must establish that a call failed before they ask.
    default:
      return HostError::other;
  }
}

}  // namespace vortelin
