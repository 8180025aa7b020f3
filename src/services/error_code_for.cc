/*
 * Turns a device failure into an error number by precedence: a sharing or lock conflict first,
 * then the device's reason, and 57 for whatever is left.
 */
#include "services/error_code_for.h"

namespace vortelin {

ErrorCode errorCodeFor(DeviceFailure failure) {
  // The cause, when the system names one, outranks the device's own reason.
  if (failure.sharingOrLock) return errc::permissionDenied;
  // There is no default label, so that a compiler can warn when a new reason has no case here.
  switch (failure.reason) {
    case DeviceReason::writeProtected:
      return errc::permissionDenied;
    case DeviceReason::unknownUnit:
      return errc::deviceUnavailable;
    case DeviceReason::outOfPaper:
      return errc::outOfPaper;
    case DeviceReason::writeFault:
      return errc::deviceFault;
    case DeviceReason::driveNotReady:
      return errc::diskNotReady;
    case DeviceReason::unknownMedia:
      return errc::diskMediaError;
    case DeviceReason::characterDeviceNotReady:
      return errc::deviceTimeout;
    case DeviceReason::other:
      break;
  }
  return errc::deviceIoError;
}

}  // namespace vortelin
