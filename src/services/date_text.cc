#include "services/date_text.h"

namespace vortelin {

Text dateText(const CalendarDate& date) {
  char text[10];
  const auto twoDigits = [&text](int at, int value) {
    text[at] = static_cast<char>('0' + value / 10 % 10);
    text[at + 1] = static_cast<char>('0' + value % 10);
  };
  twoDigits(0, date.month);
  text[2] = '-';
  twoDigits(3, date.day);
  text[5] = '-';
  twoDigits(6, date.year / 100);
  twoDigits(8, date.year);
  // Ten characters fit a text's inline storage: nothing can run out here.
  return Text(text, sizeof text);
}

Text dateText(Clock& clock) { return dateText(clock.today()); }

}  // namespace vortelin
