/*
 * Raises a failure by throwing its number and place together.
 */
#include "services/error_code.h"

namespace vortelin {

void raise(ErrorCode code, SourceLocation where) {
  throw RunError{code, where};
}

}  // namespace vortelin
