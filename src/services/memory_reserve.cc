#include "services/memory_reserve.h"

#include <cstdlib>

namespace vortelin {
namespace {

void* reserve = nullptr;

// Called by an allocation that found no memory. It gives the reserve back
// but lets the allocation fail all the same: had the allocation been
// retried, the run would use the reserve up and meet the next shortage
// with nothing left for its end.
void onMemoryExhausted() {
  std::free(reserve);
  reserve = nullptr;
  throw std::bad_alloc();
}

}  // namespace

MemoryReserve::MemoryReserve() {
  // Straight from the C library: even a failing allocation through new
  // needs memory, for the std::bad_alloc that it throws.
  reserve = std::malloc(size);
  if (reserve == nullptr) return;
  held_ = true;
  previousHandler_ = std::set_new_handler(onMemoryExhausted);
}

MemoryReserve::~MemoryReserve() {
  if (!held_) return;
  std::set_new_handler(previousHandler_);
  std::free(reserve);
  reserve = nullptr;
}

}  // namespace vortelin
