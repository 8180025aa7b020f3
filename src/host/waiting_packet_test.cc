/*
 * Runs a table of queue entry names through parseQueueEntry and holds the verdict and the fields
 * taken out against each row. Rows that must be refused stop at the verdict, so the empty strings
 * in them are placeholders.
 */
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
    // Left out by the numbered forms, which carry no host.
    const char* takenOn = "";
    // Stays 0 for the unique form, which has no number.
    unsigned long long serial = 0;
  } cases[] = {
      {"uhere.7.0000000000000abc+OUTBOUND.PKT", true, "OUTBOUND.PKT", "",
       "here"},
      {"ua.b.7.0000000000000abc+OUTBOUND.PKT+OU060190.PKT", true,
       "OUTBOUND.PKT", "OU060190.PKT", "a.b"},
      {"uhere.7.0000000000000abc+OUTBOUND.PKT+X+Y", false, "", ""},
      {"uhere.7.0000000000000abc+OUTBOUND.PKT+", false, "", ""},
      {"uhere.7.0000000000000abc++OU060190.PKT", false, "", ""},
      {"uhere.7.0000000000000abc", false, "", ""},
      {"u.7.0000000000000abc+OUTBOUND.PKT", false, "", ""},
      {"uhere..0000000000000abc+OUTBOUND.PKT", false, "", ""},
      {"uhere.7x.0000000000000abc+OUTBOUND.PKT", false, "", ""},
      {"uhere.7.abc+OUTBOUND.PKT", false, "", ""},
      {"u7.0000000000000abc+OUTBOUND.PKT", false, "", ""},
      {"q1-OUTBOUND.PKT", true, "OUTBOUND.PKT", "", "", 1},
      {"q12-OUTBOUND.PKT+OU060190.PK2", true, "OUTBOUND.PKT", "OU060190.PK2",
       "", 12},
      {"q12-OUTBOUND.PKT+OU060190.PK2+X", true, "OUTBOUND.PKT",
       "OU060190.PK2+X", "", 12},
      {"c3-outbound.msg", true, "outbound.msg", "", "", 3},
      {"l4-1-OUTBOUND", true, "OUTBOUND", "", "", 4},
      // The old forms never named a new name: a '+' is part of the name.
      {"c5-A+B", true, "A+B", "", "", 5},
      {"l6-2-A+B", true, "A+B", "", "", 6},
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
    // A wrong verdict ends the whole test here, so the rows behind it are not tried.
    ASSERT_EQ(parseQueueEntry(c.name, waiting), c.parsed);
    if (!c.parsed) continue;
    EXPECT_EQ(waiting.entry, c.name);
    EXPECT_EQ(waiting.takenFrom, c.takenFrom);
    // The first '+' splits: "q12-OUTBOUND.PKT+OU060190.PK2+X" gives "OU060190.PK2+X", where the
    // 'u' form refuses a second '+'.
    EXPECT_EQ(waiting.meantFor, c.meantFor);
    // The tag is cut from its right end, so "a.b.7.0000000000000abc" keeps the period in "a.b".
    EXPECT_EQ(waiting.takenOn, c.takenOn);
    // For "l4-1-OUTBOUND" this is 4; the 1 must be there and not be 0, but is not kept.
    EXPECT_EQ(waiting.serial, c.serial);
  }
}

}  // namespace
}  // namespace vortelin
