#include "services/text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "services/run_error.h"
#include "services/testing/failure_code.h"

namespace vortelin {
namespace {

// Arms a failure of every allocation made while it lives.
bool allocationsFail = false;

struct OutOfMemory {
  OutOfMemory() { allocationsFail = true; }
  ~OutOfMemory() { allocationsFail = false; }
};

TEST(TextTest, NumberTextHasASignPositionAndTrimsToTheDigit) {
  for (int digit = 1; digit <= 9; ++digit) {
    const Text digitText(1, static_cast<char>('0' + digit));
    const Text text = numberText(digit);
    EXPECT_EQ(text, Text(" ").append(digitText));
    EXPECT_EQ(trimLeft(text), digitText);
  }
  EXPECT_EQ(numberText(-42), "-42");
  EXPECT_EQ(numberText(9999999), " 9999999");
}

TEST(TextTest, TrimLeftRemovesOnlyLeadingSpaces) {
  EXPECT_EQ(trimLeft("  a b "), "a b ");
  EXPECT_EQ(trimLeft("\tx"), "\tx");
  EXPECT_EQ(trimLeft("   "), "");
  EXPECT_EQ(trimLeft(""), "");
}

TEST(TextTest, PartsAtTheirEdges) {
  const Text date = "06-01-1990";
  EXPECT_EQ(midText(date, 9, 2), "90");
  EXPECT_EQ(midText(date, 1, 2), leftText(date, 2));
  EXPECT_EQ(midText(date, 10, 5), "0");
  EXPECT_EQ(midText(date, 11, 1), "");
  EXPECT_EQ(midText(date, 4, 0), "");
  EXPECT_EQ(leftText("Q", 2), "Q");
  EXPECT_EQ(leftText("OUTBOUND", 0), "");
}

TEST(TextTest, OutOfRangeArgumentsAreIllegalFunctionCalls) {
  EXPECT_EQ(testing::failureCode([] { midText("abc", 0, 1); }), 5);
  EXPECT_EQ(testing::failureCode([] { midText("abc", 1, -1); }), 5);
  EXPECT_EQ(testing::failureCode([] { leftText("abc", -1); }), 5);
  EXPECT_EQ(testing::failureCode([] { charText(-1); }), 5);
  EXPECT_EQ(testing::failureCode([] { charText(256); }), 5);
}

TEST(TextTest, JoinStopsAtTheLongestText) {
  const Text half(16383, 'a');
  EXPECT_EQ(joinText(half, half + "b").size(), maxTextLength);
  EXPECT_EQ(testing::failureCode([&] { joinText(half + "b", half + "b"); }), 5);
  EXPECT_EQ(joinText("", ""), "");
}

TEST(TextTest, CharTextKeepsEveryCode) {
  EXPECT_EQ(charText(0), Text(1, '\0'));
  EXPECT_EQ(charText(7), "\a");
  EXPECT_EQ(charText(255), "\xFF");
}

// The error trap numbers a shortage (run_driver_memory_test.cc): the
// texts let it out as it is rather than raise a number of their own.
TEST(TextTest, ExhaustedMemoryReachesTheCallerAsItIs) {
  const Text longText(100, 'x');
  EXPECT_THROW(
      {
        OutOfMemory outOfMemory;
        joinText(longText, longText);
      },
      std::bad_alloc);
  EXPECT_THROW(
      {
        OutOfMemory outOfMemory;
        midText(longText, 2, 50);
      },
      std::bad_alloc);
}

}  // namespace
}  // namespace vortelin

// The test binary's allocator, switchable to failing.
void* operator new(std::size_t size) {
  if (vortelin::allocationsFail) throw std::bad_alloc();
  if (void* memory = std::malloc(size ? size : 1)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
