/*
 * Translates between the host's error numbers and HostError, and finds the words for either.
 * hostErrorOf() sorts a number into a kind and keeps the number beside it; reasonFor() later sorts
 * that number again to decide whether the system's description fits the kind or the words have to
 * come from the kind itself.
 */
#include "host/posix/host_error.h"

#include <cerrno>
#include <cstring>
#include <string_view>

namespace vortelin {
namespace {

// Words for an answer that no error number gave.
std::string_view ownWordsFor(HostError::Kind kind) {
  using enum HostError::Kind;
  switch (kind) {
    case none:
      return "Success";
    case savedButLeft:
      return "saved, but something was left";
    case notFound:
      return "No such file or directory";
    case pathNotFound:
      return "a directory of the path does not exist";
    case alreadyExists:
      return "the new name is taken";
    case accessDenied:
    case unreadable:
      return "Permission denied";
    case isDirectory:
      return "Is a directory";
    case notRegularFile:
      return "not a regular file";
    case untrustedFile:
      return "another user may have written it";
    case unsafeLink:
      return "a link of another user's into a directory of a different owner";
    case sharingOrLock:
      return "locked by another program";
    case crossDevice:
      return "Invalid cross-device link";
    case noSuchDrive:
      return "no such drive (the whole file tree is drive C:)";
    case noCurrentDirectory:
      return "the working directory cannot be used";
    case aboveRoot:
      return "the name climbs above /";
    case heldOpen:
      return "vortelin holds the file open";
    case noMemory:
      return "Cannot allocate memory";
    case writeProtected:
      return "Read-only file system";
    case driveNotReady:
      return "No medium found";
    case unknownMedia:
      return "Wrong medium type";
    case deviceFailure:
      return "Input/output error";
    case noSpace:
      return "No space left on device";
    case stashUnusable:
      return "the queue .vortelin cannot be used";
    case hostIncomplete:
      return "the system lacks /proc/self/fd";
    case other:
      break;
  }
  return "refused by the system";
}

// `name` matters for ENOENT alone. ENOTDIR already says that a part on the way is no directory, so
// it gives pathNotFound for both.
HostError::Kind convert(int error, FailedName name) {
  using enum HostError::Kind;
  switch (error) {
    case ENOENT:
      return name == FailedName::file ? notFound : pathNotFound;
    case ENOTDIR:
      return pathNotFound;
    case EEXIST:
    case ENOTEMPTY:
      return alreadyExists;
    case EACCES:
    case EPERM:
      return accessDenied;
    case EISDIR:
      return isDirectory;
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    // Where both names have the same value, as on Linux, a second case label would not compile.
    case EWOULDBLOCK:
#endif
    case ETXTBSY:
    case EBUSY:
    case ENOLCK:
    case EDEADLK:
      return sharingOrLock;
    case EXDEV:
      return crossDevice;
    case ENOMEM:
      return noMemory;
    case ENOSPC:
    case EDQUOT:
      return noSpace;
    case EROFS:
      return writeProtected;
#ifdef ENOMEDIUM
    case ENOMEDIUM:
      return driveNotReady;
#endif
#ifdef EMEDIUMTYPE
    case EMEDIUMTYPE:
      return unknownMedia;
#endif
    case EIO:
      return deviceFailure;
    default:
      return other;
  }
}

}  // namespace

HostError hostErrorOf(int error, FailedName name) {
  return HostError{convert(error, name), error};
}

std::string_view reasonFor(HostError error) {
  const int number = error.number();
  // The error does not record which name it was about, so both readings are tried. ENOENT kept as
  // pathNotFound fails the first and matches the second; EACCES kept as alreadyExists matches
  // neither and gets the words of its kind.
  if (number != 0 && (convert(number, FailedName::file) == error.kind() ||
                      convert(number, FailedName::directory) == error.kind())) {
    // strerror would follow LC_MESSAGES once a locale is set; the
    // description is the same in every locale.
    const char* description = ::strerrordesc_np(number);
    // A number unknown to the system, such as 99999, sorts as `other` and gets here with a null
    // description, which becomes an empty view.
    return description != nullptr ? description : std::string_view();
  }
  return ownWordsFor(error.kind());
}

std::string reasonOf(int error) {
  // Unlike reasonFor(), this builds a string, so an unknown number can be spelled out: 99999 gives
  // "Unknown error 99999".
  if (const char* description = ::strerrordesc_np(error)) return description;
  return "Unknown error " + std::to_string(error);
}

}  // namespace vortelin
