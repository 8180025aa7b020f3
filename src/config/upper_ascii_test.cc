/*
 * Runs upperAscii over all 256 byte values and checks each resulting byte.
 */
#include "config/load_config.h"

#include <gtest/gtest.h>

namespace vortelin {
namespace {

TEST(UpperAsciiTest, RaisesOnlyTheLettersAToZ) {
  Text every;
  for (int code = 0; code <= 255; ++code)
    every.push_back(static_cast<char>(code));
  const Text upper = upperAscii(every);
  ASSERT_EQ(upper.size(), every.size());
  for (int code = 0; code <= 255; ++code) {
    const int expected = code >= 'a' && code <= 'z' ? code - 0x20 : code;
    // Without the cast, bytes from 0x80 up would compare as negative where char is signed.
    EXPECT_EQ(static_cast<unsigned char>(upper[code]), expected) << code;
  }
}

}  // namespace
}  // namespace vortelin
