#pragma once

#include <cstddef>

namespace vortelin::testing {

// A test binary built with failing_allocation.cc has every plain form of
// `operator new` ask this first. When it answers true, the allocation fails
// as the library's does when memory runs out: the new-handler installed, if
// any, is called (the program's gives its reserve back and throws), then
// std::bad_alloc is thrown, or nullptr returned by the nothrow forms.
using AllocationFails = bool (*)(std::size_t size);

// Sets what is asked; nullptr (the start) lets every allocation succeed.
void setAllocationFails(AllocationFails fails);

}  // namespace vortelin::testing
