/*
 * Translates the four device-level answers into a DeviceFailure; everything else, `none` included,
 * gives nullopt, so an empty result does not mean that the call worked.
 */
#include "host/host_error.h"

namespace vortelin {

std::optional<DeviceFailure> deviceFailureOf(HostError error) {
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
