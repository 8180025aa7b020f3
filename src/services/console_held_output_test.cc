/*
 * Checks how HeldOutput keeps a report back and lets it out, first with bytes written to it
 * directly and then with a Console drawing through it. A FakeStandardOutput behind it records what
 * gets through: bytes, line priorities and restore text. The terminal tests build the Console on
 * the HeldOutput, so nothing it draws may reach the fake before letOut().
 */
#include "services/console.h"

#include <gtest/gtest.h>

#include "host/testing/fake_standard_output.h"

namespace vortelin {
namespace {

using testing::FakeStandardOutput;

TEST(HeldOutputTest, RedirectedBytesWaitAndGoOutWithTheirPriorities) {
  FakeStandardOutput output;
  HeldOutput held(output);
  EXPECT_EQ(held.write("banner\r\n"), HostError::none);
  held.setLinePriority(LinePriority::error);
  held.write("Error # 53 ... Aborting!\r\n");
  held.setLinePriority(LinePriority::info);
  held.write("\r\n");
  EXPECT_EQ(output.bytes, "");
  EXPECT_TRUE(held.held());

  EXPECT_EQ(held.letOut(), HostError::none);
  EXPECT_FALSE(held.held());
  EXPECT_EQ(output.bytes, "banner\r\nError # 53 ... Aborting!\r\n\r\n");
  EXPECT_EQ(output.errorBytes, "Error # 53 ... Aborting!\r\n");
  EXPECT_EQ(output.priority, LinePriority::info);
  held.write("Done ...\r\n");
  EXPECT_EQ(output.bytes,
            "banner\r\nError # 53 ... Aborting!\r\n\r\nDone ...\r\n");
  EXPECT_EQ(held.letOut(), HostError::none);  // once only
  // Three held writes go out as three writes, not joined, since each carries its own priority;
  // "Done ..." is the fourth. A second letOut() that sent the held bytes again would raise the
  // count.
  EXPECT_EQ(output.writes.size(), 4u);
}

TEST(HeldOutputTest, AFailingDeviceShowsWhenTheBytesGoOut) {
  FakeStandardOutput output;
  HeldOutput held(output);
  held.write("banner\r\n");
  // Queued after the held write, so the fault is met when letOut() passes the bytes on.
  output.faults.push_back(HostError::deviceFailure);
  EXPECT_EQ(held.letOut(), HostError::deviceFailure);
}

TEST(HeldOutputTest, NothingReachesATerminalThatIsNeverLetOut) {
  FakeStandardOutput output;
  output.terminal = true;
  {
    HeldOutput held(output);
    Console console(held);
    console.clearScreen();
    console.printLine("Packet Name: SPOOL\\OUTBOUND.PKT");
    console.release();
  }
  EXPECT_EQ(output.bytes, "");
  EXPECT_EQ(output.restoreText, "");
}

// Let out, the console draws the whole screen as after a stop: the same
// screen as a console that was never held back ends with.
TEST(HeldOutputTest, ATerminalLetOutGetsTheWholeScreen) {
  const auto draw = [](Console& console) {
    console.clearScreen();
    console.printLine("Packet Name: SPOOL\\OUTBOUND.PKT");
    console.printLine("Changing To: Working ...");
  };
  FakeStandardOutput plain;
  plain.terminal = true;
  Console plainConsole(plain);
  draw(plainConsole);

  FakeStandardOutput output;
  output.terminal = true;
  HeldOutput held(output);
  Console console(held);
  draw(console);
  EXPECT_EQ(output.bytes, "");
  held.letOut();
  // An empty text adds nothing to the grid, but as an operation it makes the console draw the
  // whole screen.
  console.printText("");
  console.printLine("SPOOL\\OU060190.PKT");
  plainConsole.printLine("SPOOL\\OU060190.PKT");
  EXPECT_NE(output.bytes, "");
  EXPECT_NE(output.bytes.find("Packet Name: SPOOL\\OUTBOUND.PKT"),
            std::string::npos);
  EXPECT_NE(output.bytes.find("SPOOL\\OU060190.PKT"), std::string::npos);
  EXPECT_EQ(output.restoreText, plain.restoreText);
}

}  // namespace
}  // namespace vortelin
