#pragma once

#include <deque>

#include "host/env.h"

namespace vortelin::testing {

// A clock that hands out the dates queued in it, one per reading, and keeps
// answering the last one.
class FakeClock : public Clock {
 public:
  explicit FakeClock(CalendarDate date = {1990, 6, 1}) : dates{date} {}

  CalendarDate today() override {
    ++readings;
    CalendarDate date = dates.front();
    if (dates.size() > 1) dates.pop_front();
    return date;
  }

  std::deque<CalendarDate> dates;
  int readings = 0;
};

}  // namespace vortelin::testing
