#include "host/waiting_packet.h"

#include <gtest/gtest.h>

namespace vortelin {
namespace {

TEST(ParseQueueEntryTest, TheFormsOfThisVersionAndOfTheOneBefore) {
  const struct {
    const char* name;
    bool parsed;
    const char* takenFrom;
    const char* meantFor;
  } cases[] = {
      {"q1-OUTBOUND.PKT", true, "OUTBOUND.PKT", ""},
      {"q12-OUTBOUND.PKT+OU060190.PK2", true, "OUTBOUND.PKT", "OU060190.PK2"},
      {"c3-outbound.msg", true, "outbound.msg", ""},
      {"l4-1-OUTBOUND", true, "OUTBOUND", ""},
      // The old forms never named a new name: a '+' is part of the name.
      {"c5-A+B", true, "A+B", ""},
      {"q1-", false, "", ""},
      {"q1-X+", false, "", ""},
      {"q-X", false, "", ""},
      {"qx-X", false, "", ""},
      {"l4-OUTBOUND", false, "", ""},
      {"l4-0-OUTBOUND", false, "", ""},
      {"lock", false, "", ""},
      {"notes.txt", false, "", ""},
      {"", false, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WaitingPacket waiting;
    ASSERT_EQ(parseQueueEntry(c.name, waiting), c.parsed);
    if (!c.parsed) continue;
    EXPECT_EQ(waiting.entry, c.name);
    EXPECT_EQ(waiting.takenFrom, c.takenFrom);
    EXPECT_EQ(waiting.meantFor, c.meantFor);
  }
}

}  // namespace
}  // namespace vortelin
