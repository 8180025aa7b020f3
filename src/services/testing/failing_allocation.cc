/*
 * Replaces the plain forms of operator new and delete with ones built on malloc and free, and lets
 * a test make chosen allocations fail. The test sets a function, which allocate() asks with the
 * requested size before it touches malloc; the nothrow forms turn the exception into nullptr.
 */
#include "services/testing/failing_allocation.h"

#include <cstdlib>
#include <new>

namespace vortelin::testing {
namespace {
AllocationFails allocationFails = nullptr;
}  // namespace

void setAllocationFails(AllocationFails fails) { allocationFails = fails; }

}  // namespace vortelin::testing

// Replaces every plain form of allocation, so that all of them pair up.
namespace {
void* allocate(std::size_t size) {
  using vortelin::testing::allocationFails;
  if (allocationFails != nullptr && allocationFails(size)) {
    // The handler is called once, not in a loop, so one that returns still ends in std::bad_alloc.
    if (std::new_handler handler = std::get_new_handler()) handler();
    throw std::bad_alloc();
  }
  // malloc(0) may answer null, which would pass for exhausted memory, so a size of 0 asks for one
  // byte.
  if (void* memory = std::malloc(size ? size : 1)) return memory;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return operator new(size, std::nothrow);
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}
