/*
 * Holds the error texts against a literal table written out separately from the one that generates
 * them, then counts the numbers that have a text at all.
 */
#include <gtest/gtest.h>

#include "services/error_code.h"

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
  // The rows alone would not notice a text that has no row here. Of the codes 1 to 255, exactly as
  // many as the table has rows, 19, may differ from the fallback.
  for (ErrorCode code = 1; code <= 255; ++code) {
    if (errorText(code) != "Unprintable error") ++withText;
  }
  EXPECT_EQ(withText, static_cast<int>(std::size(table)));
  // Below the first number, in a gap between two, and above the last.
  EXPECT_EQ(errorText(1), "Unprintable error");
  EXPECT_EQ(errorText(60), "Unprintable error");
  EXPECT_EQ(errorText(254), "Unprintable error");
}

}  // namespace
}  // namespace vortelin
