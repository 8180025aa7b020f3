#include "services/run_error.h"

namespace vortelin {
namespace {

// The failures of the device itself raise the same number everywhere, and
// so does another holder's lock: the cause outranks the operation.
ErrorCode deviceNumberFor(HostError error) {
  switch (error) {
    case HostError::sharingOrLock:
    case HostError::writeProtected:
      return errc::permissionDenied;
    case HostError::driveNotReady:
      return errc::diskNotReady;
    case HostError::unknownMedia:
      return errc::diskMediaError;
    case HostError::deviceFailure:
      return errc::deviceIoError;
    default:
      return 0;
  }
}

ErrorCode openConfigNumberFor(HostError error) {
  switch (error) {
    case HostError::pathNotFound:
      return errc::pathNotFound;
    case HostError::accessDenied:
    case HostError::unreadable:
    case HostError::isDirectory:
    case HostError::notRegularFile:
    case HostError::untrustedFile:
      return errc::pathFileAccessError;
    case HostError::noCurrentDirectory:
      return errc::deviceUnavailable;
    case HostError::noMemory:
      return errorNumberFor(MemoryUse::workspace);
    default:
      // A missing file, and every refusal without a number of its own.
      return errc::fileNotFound;
  }
}

ErrorCode renameNumberFor(HostError error) {
  switch (error) {
    case HostError::notFound:
      return errc::fileNotFound;
    case HostError::pathNotFound:
    case HostError::unsafeLink:  // as a directory of the path that is not
      return errc::pathNotFound;
    case HostError::alreadyExists:
    case HostError::accessDenied:
    case HostError::unreadable:
    case HostError::isDirectory:
      return errc::fileAlreadyExists;
    case HostError::crossDevice:
      return errc::renameAcrossDisks;
    case HostError::noSuchDrive:
    case HostError::noCurrentDirectory:
      return errc::deviceUnavailable;
    case HostError::aboveRoot:
      return errc::badFileName;
    case HostError::heldOpen:
      return errc::fileAlreadyOpen;
    case HostError::stashUnusable:
      return errc::pathFileAccessError;
    default:
      // A full disk among them.
      return errc::illegalFunctionCall;
  }
}

}  // namespace

ErrorCode errorNumberFor(HostOperation operation, HostError error) {
  if (error == HostError::none || error == HostError::savedButLeft) return 0;
  const bool lock = error == HostError::sharingOrLock;
  if (isDeviceFailure(error) ||
      (lock && (operation == HostOperation::openConfig ||
                operation == HostOperation::readOrCloseConfig ||
                operation == HostOperation::rename))) {
    return deviceNumberFor(error);
  }
  switch (operation) {
    case HostOperation::openConfig:
      return openConfigNumberFor(error);
    case HostOperation::readOrCloseConfig:
      return errc::pathFileAccessError;
    case HostOperation::exists:
      // A host that cannot test without opening what it should not.
      if (error == HostError::hostIncomplete) return errc::illegalFunctionCall;
      return 0;
    case HostOperation::output:
      // Every refusal means "absent", or a write that is simply lost.
      return 0;
    case HostOperation::rename:
      return renameNumberFor(error);
  }
  return errc::illegalFunctionCall;
}

ErrorCode errorNumberFor(MemoryUse use) {
  return use == MemoryUse::workspace ? errc::outOfMemory
                                     : errc::outOfStringSpace;
}

ErrorCode errorNumberFor(NameVerdict verdict) {
  switch (verdict) {
    case NameVerdict::ok:
      return 0;
    case NameVerdict::badName:
      return errc::badFileName;
    case NameVerdict::noCurrentDirectory:
      return errc::deviceUnavailable;
  }
  return errc::badFileName;
}

void raise(ErrorCode code, SourceLocation where) {
  throw RunError{code, where, FailureCause{}};
}

void raise(ErrorCode code, const FailureCause& cause, SourceLocation where) {
  throw RunError{code, where, cause};
}

void raise(ErrorCode code, const Failure& failure, SourceLocation where) {
  throw RunError{code, where, causeOf(failure)};
}

FailureCause causeOf(const Failure& failure) noexcept {
  FailureCause cause;
  failure.tellInto(cause);
  return cause;
}

void raiseHostFailure(HostOperation operation, const Failure& failure,
                      SourceLocation where) {
  if (const ErrorCode code = errorNumberFor(operation, failure.error)) {
    raise(code, failure, where);
  }
}

}  // namespace vortelin
