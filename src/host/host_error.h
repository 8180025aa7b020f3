#pragma once

namespace vortelin {

// What a host call answered, in the host layer's own terms. Which error
// number an answer raises in each operation is decided above the host, in
// one table (services/error_number_for.h).
enum class HostError {
  none,                // it worked
  notFound,            // the named file or entry itself does not exist
  pathNotFound,        // a directory of the path does not exist
  alreadyExists,       // the new name is taken (a case variant included)
  accessDenied,        // refused by permissions
  isDirectory,         // a file was asked for and the name is a directory
  notRegularFile,      // a regular file was asked for and the name is not one
  sharingOrLock,       // another holder's lock or sharing mode excludes us
  crossDevice,         // the names lie on different devices
  noSuchDrive,         // a drive letter the host does not have
  noCurrentDirectory,  // the current directory cannot be used
  aboveRoot,           // a ".." of the name climbs above the root
  heldOpen,            // the name is that of a file the program holds open
  noMemory,            // the host ran out of memory
  noSpace,             // the file system is full (or the user's quota)
  stashUnusable,       // the queue of a rename cannot be used or was refused
  hostIncomplete,      // the host lacks what the call needs (/proc/self/fd)
  other,               // any other refusal
  // Device-level failures:
  writeProtected,  // read-only medium or file system
  driveNotReady,   // no medium in the drive
  unknownMedia,    // medium of unknown type
  deviceFailure,   // any other failure of the device itself (I/O error)
};

// Whether `error` is a failure of the device itself rather than a refusal.
constexpr bool isDeviceFailure(HostError error) {
  return error == HostError::writeProtected ||
         error == HostError::driveNotReady ||
         error == HostError::unknownMedia || error == HostError::deviceFailure;
}

}  // namespace vortelin
