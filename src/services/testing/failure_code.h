#pragma once

#include "services/run_error.h"

namespace vortelin::testing {

// The number of the RunError that `operation` raises, or 0 when it raises
// none.
ErrorCode failureCode(auto operation) {
  try {
    operation();
  } catch (const RunError& failure) {
    return failure.code;
  }
  return 0;
}

}  // namespace vortelin::testing
