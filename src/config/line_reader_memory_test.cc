#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "config/line_reader.h"
#include "host/testing/fake_file_system.h"
#include "services/testing/failure_code.h"

namespace vortelin {
namespace {

// While an OutOfMemory lives, every allocation of at least `bytes` fails:
// small ones go on, so that the host fake keeps working.
std::size_t failingAllocationSize = 0;

struct OutOfMemory {
  explicit OutOfMemory(std::size_t bytes) { failingAllocationSize = bytes; }
  ~OutOfMemory() { failingAllocationSize = 0; }
};

using testing::failureCode;
using testing::FakeFileSystem;

TEST(LineReaderMemoryTest, NoMemoryForTheBufferFailsTheOpen) {
  FakeFileSystem files;
  files.addFile("LINES.TXT", "ab\r\n");
  LineReader reader(files);
  {
    OutOfMemory outOfMemory(1024);
    EXPECT_EQ(failureCode([&] { reader.open("LINES.TXT"); }), 7);
  }
  EXPECT_TRUE(files.openNames().empty());
}

TEST(LineReaderMemoryTest, NoMemoryWhileGatheringALineIsOutOfStringSpace) {
  FakeFileSystem files;
  files.addFile("LINES.TXT", std::string(20000, 'x') + "\r\n");
  LineReader reader(files);
  reader.open("LINES.TXT");
  OutOfMemory outOfMemory(8192);
  EXPECT_EQ(failureCode([&] { reader.readLine(); }), 14);
}

}  // namespace
}  // namespace vortelin

// Replaces every plain form of allocation, so that all of them pair up.
namespace {
void* allocate(std::size_t size) {
  if (vortelin::failingAllocationSize != 0 &&
      size >= vortelin::failingAllocationSize) {
    throw std::bad_alloc();
  }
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
