#pragma once

#include "host/env.h"

namespace vortelin {

// The host's local date (the TZ setting applies), read anew at every call.
class PosixClock : public Clock {
 public:
  CalendarDate today() override;
};

}  // namespace vortelin
