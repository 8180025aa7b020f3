/*
 * Checks journalStreamNames against one device and inode with matching, differing, malformed and
 * overflowing settings, then at the 64-bit limit.
 */
#include "host/journal_stream.h"

#include <gtest/gtest.h>

namespace vortelin {
namespace {

TEST(JournalStreamTest, NamesOnlyItsOwnDeviceAndInode) {
  const struct {
    const char* setting;
    bool names;
  } cases[] = {
      {"9:152355", true},
      {"9:152356", false},
      {"8:152355", false},
      {"152355:9", false},
      {nullptr, false},
      {"", false},
      {":", false},
      {"9:", false},
      {":152355", false},
      {"9152355", false},
      {" 9:152355", false},
      {"9:152355 ", false},
      {"+9:152355", false},
      {"-9:152355", false},
      {"9:152355:1", false},
      {"0x9:152355", false},
      {"9:18446744073709551616152355", false},
  };
  // The last inode in the table is 2^64 times 10^6 plus 152355, so a parse that wrapped round
  // would match.
  for (const auto& c : cases) {
    EXPECT_EQ(journalStreamNames(c.setting, 9, 152355), c.names)
        << (c.setting ? c.setting : "(unset)");
  }
  // 2^64 - 1 is the largest number that still parses.
  EXPECT_TRUE(
      journalStreamNames("18446744073709551615:1", 18446744073709551615u, 1));
}

}  // namespace
}  // namespace vortelin
