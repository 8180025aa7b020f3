#include "host/journal.h"

#include <gtest/gtest.h>

#include <string>

namespace vortelin {
namespace {

TEST(JournalLinesTest, TextLinesWithTheirPriority) {
  JournalLines lines;
  // The banner and a packet, written in pieces as the console writes them.
  EXPECT_EQ(lines.convert("\r\n   VORTELIN\r\n"), "\n   VORTELIN\n");
  EXPECT_EQ(lines.convert("Packet Name: "), "Packet Name: ");
  EXPECT_EQ(lines.convert("SPOOL\\OUTBOUND.PKT\r\n"), "SPOOL\\OUTBOUND.PKT\n");
  // The trap's report: only its line of the number is an error.
  EXPECT_EQ(lines.convert("\r\n"), "\n");
  lines.setPriority(LinePriority::error);
  EXPECT_EQ(lines.convert("\a"), "");
  EXPECT_EQ(lines.convert("Error #"), "<3>Error #");
  EXPECT_EQ(lines.convert(" 53 "), " 53 ");
  EXPECT_EQ(lines.convert("... Aborting!\r\n"), "... Aborting!\n");
  lines.setPriority(LinePriority::info);
  EXPECT_EQ(lines.convert("\r\n"), "\n");
}

TEST(JournalLinesTest, APriorityAppliesToTheLinesThatBeginAfterIt) {
  JournalLines lines;
  EXPECT_EQ(lines.convert("Changing To: "), "Changing To: ");
  lines.setPriority(LinePriority::error);
  // The line begun before stays as it was begun.
  EXPECT_EQ(lines.convert("X\r\n\r\nA\r\nB\r\n"), "X\n\n<3>A\n<3>B\n");
  // An empty line of priority error is no error message.
  EXPECT_EQ(lines.convert("\r\n\r\n"), "\n\n");
  lines.setPriority(LinePriority::info);
  EXPECT_EQ(lines.convert("C\r\n"), "C\n");
}

TEST(JournalLinesTest, ALineThatLooksLikeAPriorityIsKeptAsItIs) {
  JournalLines lines;
  EXPECT_EQ(lines.convert("<3>SPOOL\\X.PKT\r\n"), "<6><3>SPOOL\\X.PKT\n");
  EXPECT_EQ(lines.convert("a<3>\r\n"), "a<3>\n");
  lines.setPriority(LinePriority::error);
  EXPECT_EQ(lines.convert("<1>\r\n"), "<3><1>\n");
}

// Carriage returns and bells go; every other control inside a line is
// escaped, so that a name in the report cannot end its line, give the next
// one a priority or reach a reader as a control; the rest stays.
TEST(JournalLinesTest, CarriageReturnsAndBellsGoOtherControlsAreEscaped) {
  JournalLines lines;
  std::string every, expected;
  for (int code = 1; code < 256; ++code) {
    if (code == '\r' || code == '\a' || code == '\n' || code == '<') continue;
    every += static_cast<char>(code);
    if (code < 0x20 || code == 0x7F) {
      static const char digits[] = "0123456789ABCDEF";
      expected += {'\\', 'x', digits[code >> 4], digits[code & 0xF]};
    } else {
      expected += static_cast<char>(code);
    }
  }
  EXPECT_EQ(lines.convert(every + "\r\a\r\n"), expected + "\n");
  EXPECT_EQ(lines.convert("a\rb\r\n"), "ab\n");
  // A name that would forge a line of priority 0 stays in its line.
  EXPECT_EQ(lines.convert("x\x0B<0>y\x1B[2J\r\n"), "x\\x0B<0>y\\x1B[2J\n");
}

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
  for (const auto& c : cases) {
    EXPECT_EQ(journalStreamNames(c.setting, 9, 152355), c.names)
        << (c.setting ? c.setting : "(unset)");
  }
  EXPECT_TRUE(
      journalStreamNames("18446744073709551615:1", 18446744073709551615u, 1));
}

}  // namespace
}  // namespace vortelin
