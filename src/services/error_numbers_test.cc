#include <gtest/gtest.h>

#include "services/error_code_for.h"
#include "services/error_text.h"

namespace vortelin {
namespace {

TEST(ErrorTextTest, EveryNumberHasItsText) {
  const struct {
    ErrorCode code;
    const char* text;
  } table[] = {
      {5, "Illegal function call"},   {7, "Out of memory"},
      {14, "Out of string space"},    {24, "Device timeout"},
      {25, "Device fault"},           {27, "Out of paper"},
      {53, "File not found"},         {55, "File already open"},
      {57, "Device I/O error"},       {58, "File already exists"},
      {62, "Input past end of file"}, {64, "Bad file name"},
      {68, "Device unavailable"},     {70, "Permission denied"},
      {71, "Disk not ready"},         {72, "Disk-media error"},
      {74, "Rename across disks"},    {75, "Path/File access error"},
      {76, "Path not found"},
  };
  int withText = 0;
  for (const auto& row : table) EXPECT_EQ(errorText(row.code), row.text);
  for (ErrorCode code = 1; code <= 255; ++code) {
    if (errorText(code) != "Unprintable error") ++withText;
  }
  EXPECT_EQ(withText, static_cast<int>(std::size(table)));
  EXPECT_EQ(errorText(1), "Unprintable error");
  EXPECT_EQ(errorText(60), "Unprintable error");
  EXPECT_EQ(errorText(254), "Unprintable error");
}

TEST(ErrorCodeForTest, TakesTheFirstMatchingRow) {
  using R = DeviceReason;
  const struct {
    DeviceFailure failure;
    ErrorCode code;
  } table[] = {
      {{R::writeProtected}, 70},
      {{R::unknownUnit}, 68},
      {{R::outOfPaper}, 27},
      {{R::writeFault}, 25},
      {{R::driveNotReady}, 71},
      {{R::unknownMedia}, 72},
      {{R::characterDeviceNotReady}, 24},
      {{R::other}, 57},
      // Another holder's lock outranks whatever the device says.
      {{R::driveNotReady, true}, 70},
      {{R::other, true}, 70},
  };
  for (const auto& row : table) {
    EXPECT_EQ(errorCodeFor(row.failure), row.code)
        << static_cast<int>(row.failure.reason);
  }
}

}  // namespace
}  // namespace vortelin
