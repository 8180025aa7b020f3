#include "host/posix/clock.h"

#include <time.h>

namespace vortelin {

CalendarDate PosixClock::today() {
  // localtime_r() need not read TZ by itself. Read it at the first date
  // asked for: a run that ends before any is spared the time zone file.
  [[maybe_unused]] static const bool timeZoneRead = (::tzset(), true);
  const time_t now = ::time(nullptr);
  struct tm local;
  if (now == static_cast<time_t>(-1) ||
      ::localtime_r(&now, &local) == nullptr) {
    // The first day DOS knows, for a host clock that cannot be read.
    return CalendarDate{1980, 1, 1};
  }
  return CalendarDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace vortelin
