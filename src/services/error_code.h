#pragma once

#include <string_view>

namespace vortelin {

// The number that identifies a failure, 1 to 255.
using ErrorCode = int;

// Every number this program raises, one row each: the number, the name the
// code uses for it and the text its reports show.
// clang-format off
#define VORTELIN_ERROR_TABLE(row)                                   \
  row(5, illegalFunctionCall, "Illegal function call")              \
  row(7, outOfMemory, "Out of memory")                              \
  row(14, outOfStringSpace, "Out of string space")                  \
  row(24, deviceTimeout, "Device timeout")                          \
  row(25, deviceFault, "Device fault")                              \
  row(27, outOfPaper, "Out of paper")                               \
  row(53, fileNotFound, "File not found")                           \
  row(55, fileAlreadyOpen, "File already open")                     \
  row(57, deviceIoError, "Device I/O error")                        \
  row(58, fileAlreadyExists, "File already exists")                 \
  row(62, inputPastEndOfFile, "Input past end of file")             \
  row(64, badFileName, "Bad file name")                             \
  row(68, deviceUnavailable, "Device unavailable")                  \
  row(70, permissionDenied, "Permission denied")                    \
  row(71, diskNotReady, "Disk not ready")                           \
  row(72, diskMediaError, "Disk-media error")                       \
  row(74, renameAcrossDisks, "Rename across disks")                 \
  row(75, pathFileAccessError, "Path/File access error")            \
  row(76, pathNotFound, "Path not found")
// clang-format on

namespace errc {
#define VORTELIN_ERROR_NAME(number, name, text) \
  inline constexpr ErrorCode name = number;
VORTELIN_ERROR_TABLE(VORTELIN_ERROR_NAME)
#undef VORTELIN_ERROR_NAME
}  // namespace errc

// The text of `code`; "Unprintable error" for a number without one.
constexpr std::string_view errorText(ErrorCode code) {
  switch (code) {
#define VORTELIN_ERROR_TEXT(number, name, text) \
  case number:                                  \
    return text;
    VORTELIN_ERROR_TABLE(VORTELIN_ERROR_TEXT)
#undef VORTELIN_ERROR_TEXT
    default:
      return "Unprintable error";
  }
}

}  // namespace vortelin
