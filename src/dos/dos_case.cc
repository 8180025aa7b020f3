/*
 * Builds one case variant of a name from a bit mask.
 */
#include "dos/dos_case.h"

namespace vortelin {

std::string caseSpelling(std::string_view name, unsigned long lowered) {
  std::string spelling(name);
  for (char& c : spelling) {
    if (!isCaseLetter(c)) continue;
    c = upperCaseOf(c);
    if (lowered & 1) c = static_cast<char>(c - 'A' + 'a');
    // Reached for letters only, so digits and periods use up no bit.
    lowered >>= 1;
  }
  return spelling;
}

}  // namespace vortelin
