#include "host/posix/clock.h"

#include <gtest/gtest.h>
#include <time.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace vortelin {
namespace {

// Sets TZ while it lives.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) previous_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~TimeZone() {
    if (previous_) {
      ::setenv("TZ", previous_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  std::optional<std::string> previous_;
};

bool operator==(const CalendarDate& a, const CalendarDate& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}

// The date of UTC shifted by `hours`.
CalendarDate utcPlus(time_t now, int hours) {
  const time_t shifted = now + hours * 3600;
  struct tm utc;
  gmtime_r(&shifted, &utc);
  return {utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday};
}

// A zone 14 hours ahead of UTC and one 12 hours behind always lie on
// different days, so each reading shows that TZ is followed.
TEST(PosixClock, TodayIsTheLocalDateOfTheZoneInForce) {
  for (const auto& [zone, hours] :
       {std::pair{"UTC-14", 14}, std::pair{"UTC+12", -12}}) {
    SCOPED_TRACE(zone);
    TimeZone inForce(zone);
    PosixClock clock;
    for (;;) {
      const time_t before = ::time(nullptr);
      const CalendarDate today = clock.today();
      const time_t after = ::time(nullptr);
      // A reading across midnight of that zone proves nothing; read again.
      if (!(utcPlus(before, hours) == utcPlus(after, hours))) continue;
      EXPECT_TRUE(today == utcPlus(before, hours))
          << today.year << "-" << today.month << "-" << today.day;
      break;
    }
  }
}

}  // namespace
}  // namespace vortelin
