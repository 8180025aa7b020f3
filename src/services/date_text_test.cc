/*
 * Checks the fixed-width date text on chosen dates, then that each call with a clock takes a
 * reading of its own.
 */
#include "services/date_text.h"

#include <gtest/gtest.h>

#include "host/testing/fake_clock.h"

namespace vortelin {
namespace {

TEST(DateTextTest, MonthDayYearWithLeadingZeros) {
  const struct {
    CalendarDate date;
    const char* text;
  } cases[] = {
      {{1990, 6, 1}, "06-01-1990"},
      {{2000, 1, 1}, "01-01-2000"},
      {{1999, 12, 31}, "12-31-1999"},
      {{2026, 12, 22}, "12-22-2026"},
  };
  for (const auto& c : cases) EXPECT_EQ(dateText(c.date), c.text);
}

// The two dates straddle a new year: a date kept from the first call would show 12-31-1999 twice.
TEST(DateTextTest, ReadsTheClockAnewEachTime) {
  testing::FakeClock clock;
  clock.dates = {{1999, 12, 31}, {2000, 1, 1}};
  EXPECT_EQ(dateText(clock), "12-31-1999");
  EXPECT_EQ(dateText(clock), "01-01-2000");
  EXPECT_EQ(clock.readings, 2);
}

}  // namespace
}  // namespace vortelin
