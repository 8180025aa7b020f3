#pragma once

namespace vortelin {

// A day of the calendar: year (e.g. 1990), month 1-12, day 1-31.
struct CalendarDate {
  int year;
  int month;
  int day;
};

// The system date.
class Clock {
 public:
  virtual ~Clock() = default;
  // The local date at this moment; every call reads it anew.
  virtual CalendarDate today() = 0;
};

}  // namespace vortelin
