#include "services/error_code.h"

namespace vortelin {

void raise(ErrorCode code, std::source_location where) {
  throw RunError{code, where};
}

}  // namespace vortelin
