#include "config/config_errors.h"

namespace vortelin {

ErrorCode configOpenErrorCode(HostError error) {
  if (auto device = deviceFailureOf(error)) return errorCodeFor(*device);
  switch (error) {
    case HostError::pathNotFound:
      return errc::pathNotFound;
    case HostError::sharingOrLock:
      return errc::permissionDenied;
    case HostError::accessDenied:
    case HostError::isDirectory:
      return errc::pathFileAccessError;
    case HostError::noCurrentDirectory:
      return errc::deviceUnavailable;
    case HostError::noMemory:
      return errc::outOfMemory;
    default:
      // A missing file, and every refusal without a number of its own
      // (too many open files among them).
      return errc::fileNotFound;
  }
}

ErrorCode configReadErrorCode(HostError error) {
  if (auto device = deviceFailureOf(error)) return errorCodeFor(*device);
  if (error == HostError::sharingOrLock) return errc::permissionDenied;
  return errc::pathFileAccessError;
}

}  // namespace vortelin
