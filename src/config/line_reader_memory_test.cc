#include <gtest/gtest.h>

#include <string>

#include "config/load_config.h"
#include "host/testing/fake_file_system.h"
#include "services/testing/failing_allocation.h"
#include "services/testing/failure_code.h"

namespace vortelin {
namespace {

// While an OutOfMemory lives, every allocation of at least `bytes` fails:
// small ones go on, so that the host fake keeps working.
std::size_t failingAllocationSize = 0;

struct OutOfMemory {
  explicit OutOfMemory(std::size_t bytes) {
    failingAllocationSize = bytes;
    testing::setAllocationFails(
        [](std::size_t size) { return size >= failingAllocationSize; });
  }
  ~OutOfMemory() { testing::setAllocationFails(nullptr); }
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

// The error trap numbers it (run_driver_memory_test.cc), as any shortage
// of the run but the reader's buffer.
TEST(LineReaderMemoryTest, NoMemoryWhileGatheringALineReachesTheCaller) {
  FakeFileSystem files;
  files.addFile("LINES.TXT", std::string(20000, 'x') + "\r\n");
  LineReader reader(files);
  reader.open("LINES.TXT");
  OutOfMemory outOfMemory(8192);
  EXPECT_THROW(reader.readLine(), std::bad_alloc);
}

}  // namespace
}  // namespace vortelin
