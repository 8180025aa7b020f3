#pragma once

#include "services/error_code.h"

namespace vortelin {

// Why a drive or device could not carry out an operation.
enum class DeviceReason {
  writeProtected,
  unknownUnit,
  outOfPaper,
  writeFault,
  driveNotReady,
  unknownMedia,
  characterDeviceNotReady,
  other,
};

// A device-level failure. `sharingOrLock` is set when the system names
// another holder's sharing mode or lock as the cause, whatever the reason.
struct DeviceFailure {
  DeviceReason reason = DeviceReason::other;
  bool sharingOrLock = false;
};

// The number a device-level failure raises, the same in every operation.
ErrorCode errorCodeFor(DeviceFailure failure);

}  // namespace vortelin
