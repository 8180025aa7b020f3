#include "config/upper_ascii.h"

#include <new>

#include "services/error_code.h"

namespace vortelin {

Text upperAscii(const Text& text) {
  Text upper;
  try {
    upper = text;
  } catch (const std::bad_alloc&) {
    raise(errc::outOfStringSpace);
  }
  for (char& byte : upper) {
    if (byte >= 'a' && byte <= 'z') byte = static_cast<char>(byte - 0x20);
  }
  return upper;
}

}  // namespace vortelin
