#pragma once

#include <cstddef>
#include <new>

namespace vortelin {

// Memory held back for the end of the run. Once memory runs out, even
// raising and reporting that failure needs a little of it: the failure
// object itself, the texts of the report, the bytes that leave the terminal
// as it was found. While a reserve is held, the first allocation that finds
// no memory gives the reserve back and fails with std::bad_alloc at once,
// so that everything after it (the failure's way to the error trap, the
// report, the end of the run) finds memory again. Later allocations that
// find none fail with std::bad_alloc as well. One reserve at a time.
class MemoryReserve {
 public:
  static constexpr std::size_t size = 64 * 1024;

  // Takes the reserve; held() tells whether there was memory for it.
  MemoryReserve();
  // Gives back what is still held, and the allocations' former handling
  // of exhausted memory.
  ~MemoryReserve();
  MemoryReserve(const MemoryReserve&) = delete;
  MemoryReserve& operator=(const MemoryReserve&) = delete;

  // Whether the reserve was taken (given back since or not).
  bool held() const { return held_; }

 private:
  bool held_ = false;
  std::new_handler previousHandler_ = nullptr;
};

}  // namespace vortelin
