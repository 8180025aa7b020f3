#include "driver/run_driver.h"

#include <gtest/gtest.h>

#include "host/testing/fake_standard_output.h"

namespace vortelin {
namespace {

using testing::FakeStandardOutput;

TEST(ErrorTrapTest, ReportsTheNumberOnALineOfItsOwn) {
  struct Case {
    Text before;  // written on the line before the failure
    ErrorCode code;
    std::string bytes;
  };
  const Case cases[] = {
      // At the start of a line: one empty line first.
      {"", 53, "\r\n\aError # 53 ... Aborting!\r\n\r\n"},
      // Behind text: that line is only ended.
      {"Changing To: ", 58,
       "Changing To: \r\n\aError # 58 ... Aborting!\r\n\r\n"},
      {"", 5, "\r\n\aError # 5 ... Aborting!\r\n\r\n"},
      {"", 255, "\r\n\aError # 255 ... Aborting!\r\n\r\n"},
  };
  for (const Case& c : cases) {
    FakeStandardOutput output;
    Console console(output);
    console.printText(c.before);
    reportTrapped(console, c.code);
    EXPECT_EQ(output.bytes, c.bytes);
  }
}

TEST(ErrorTrapTest, KeepsTheNumberOfTheFailureItAccepted) {
  ErrorTrap trap;
  EXPECT_FALSE(trap.acceptedCode());
  trap.accept(RunError{62, SourceLocation::current(), {}});
  EXPECT_EQ(trap.acceptedCode(), 62);
}

}  // namespace
}  // namespace vortelin
