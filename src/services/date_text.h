#pragma once

#include "host/clock.h"
#include "services/text.h"

namespace vortelin {

// The date as "MM-DD-YYYY" (06-01-1990 for 1 June 1990).
Text dateText(const CalendarDate& date);

// The current date of `clock` as above, read anew.
Text dateText(Clock& clock);

}  // namespace vortelin
