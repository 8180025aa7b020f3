/*
 * Upper-cases a copy of a text, byte by byte, through upperCaseOf.
 */
#include "config/upper_ascii.h"

#include <new>

#include "dos/dos_case.h"
#include "services/error_code.h"
#include "services/error_number_for.h"
#include "services/run_error.h"

namespace vortelin {

Text upperAscii(const Text& text) {
  Text upper;
  // Only the copy can run out of memory; the loop rewrites bytes in place.
  try {
    upper = text;
  } catch (const std::bad_alloc&) {
    raise(errorNumberFor(MemoryUse::texts));
  }
  for (char& byte : upper) byte = upperCaseOf(byte);
  return upper;
}

}  // namespace vortelin
