#include "driver/dated_name.h"

#include "services/date_text.h"

namespace vortelin {

Text datedName(Clock& clock, const Text& baseName, const Text& packetExt,
               int counter) {
  // One reading for month, day and year: three readings could straddle
  // midnight and give a candidate of a day that never was (the old month
  // with the new day).
  const Text date = dateText(clock);
  Text name = leftText(baseName, 2);
  name = joinText(name, midText(date, 1, 2));
  name = joinText(name, midText(date, 4, 2));
  name = joinText(name, midText(date, 9, 2));
  name = joinText(name, ".");
  if (counter == 1) return joinText(name, packetExt);
  const Text counterText = trimLeft(numberText(counter));
  return joinText(name, joinText(leftText(packetExt, 2), counterText));
}

}  // namespace vortelin
