#pragma once

#include <optional>

#include "services/error_code_for.h"

namespace vortelin {

// What a host call answered, in the program's own terms. Each operation
// turns these into its own error numbers; the device-level ones become the
// same number everywhere (deviceFailureOf, errorCodeFor).
enum class HostError {
  none,                // it worked
  notFound,            // the named file or entry itself does not exist
  pathNotFound,        // a directory of the path does not exist
  alreadyExists,       // the new name is taken (a case variant included)
  accessDenied,        // refused by permissions
  isDirectory,         // a file was asked for and the name is a directory
  sharingOrLock,       // another holder's lock or sharing mode excludes us
  crossDevice,         // the names lie on different devices
  noSuchDrive,         // a drive letter the host does not have
  noCurrentDirectory,  // the current directory cannot be determined
  noMemory,            // the host ran out of memory
  tooManyOpenFiles,    // no handle left
  other,               // any other refusal
  // Device-level failures:
  writeProtected,  // read-only medium or file system
  driveNotReady,   // no medium in the drive
  unknownMedia,    // medium of unknown type
  deviceFailure,   // any other failure of the device itself (I/O error)
};

// The device-level failure behind `error`, or nothing for a refusal.
inline std::optional<DeviceFailure> deviceFailureOf(HostError error) {
  switch (error) {
    case HostError::writeProtected:
      return DeviceFailure{DeviceReason::writeProtected};
    case HostError::driveNotReady:
      return DeviceFailure{DeviceReason::driveNotReady};
    case HostError::unknownMedia:
      return DeviceFailure{DeviceReason::unknownMedia};
    case HostError::deviceFailure:
      return DeviceFailure{DeviceReason::other};
    default:
      return std::nullopt;
  }
}

}  // namespace vortelin
