#include "driver/dated_name.h"

namespace vortelin {
namespace {

// The last two decimal digits of `value`, with a leading zero.
Text twoDigits(int value) {
  const char digits[] = {static_cast<char>('0' + value / 10 % 10),
                         static_cast<char>('0' + value % 10)};
  return Text(digits, sizeof digits);
}

}  // namespace

Text datedName(Clock& clock, const Text& baseName, const Text& packetExt,
               int counter) {
  // One reading for month, day and year: three readings could straddle
  // midnight and give a candidate of a day that never was (the old month
  // with the new day).
  const CalendarDate date = clock.today();
  Text name = leftText(baseName, 2);
  name = joinText(name, twoDigits(date.month));
  name = joinText(name, twoDigits(date.day));
  name = joinText(name, twoDigits(date.year));
  name = joinText(name, ".");
  if (counter == 1) return joinText(name, packetExt);
  const Text counterText = trimLeft(numberText(counter));
  return joinText(name, joinText(leftText(packetExt, 2), counterText));
}

}  // namespace vortelin
