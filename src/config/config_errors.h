#pragma once

#include "host/host_error.h"
#include "services/error_code.h"

namespace vortelin {

// The number raised when the host refuses to open the configuration file
// with `error` (not HostError::none).
ErrorCode configOpenErrorCode(HostError error);

// The number raised when the host fails to read or to close the
// configuration file with `error` (not HostError::none).
ErrorCode configReadErrorCode(HostError error);

}  // namespace vortelin
