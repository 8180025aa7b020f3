#include "driver/error_trap.h"

namespace vortelin {

void reportTrapped(Console& console, ErrorCode code) {
  // Ends the line the failure interrupted; an empty line only when the
  // cursor already stood at the start of one.
  console.printLine("");
  console.setLinePriority(LinePriority::error);
  console.printText(charText(bell));
  console.printText("Error #");
  console.printText(joinText(numberText(code), " "));
  console.printLine("... Aborting!");
  console.setLinePriority(LinePriority::info);
  console.printLine("");
}

}  // namespace vortelin
