#pragma once

#include <cstdint>
#include <version>

#include "services/failure_cause.h"
#if defined(__cpp_lib_source_location)
#include <source_location>
#endif

namespace vortelin {

#if defined(__cpp_lib_source_location)
using SourceLocation = std::source_location;
#else
// The place of a call, for compilers whose library lacks
// std::source_location (clang before 15 with libstdc++, used for fuzzing).
class SourceLocation {
 public:
  static constexpr SourceLocation current(
      const char* file = __builtin_FILE(),
      const char* function = __builtin_FUNCTION(),
      std::uint_least32_t line = __builtin_LINE()) noexcept {
    SourceLocation where;
    where.file_ = file;
    where.function_ = function;
    where.line_ = line;
    return where;
  }
  constexpr std::uint_least32_t line() const noexcept { return line_; }
  constexpr std::uint_least32_t column() const noexcept { return 0; }
  constexpr const char* file_name() const noexcept { return file_; }
  constexpr const char* function_name() const noexcept { return function_; }

 private:
  const char* file_ = "";
  const char* function_ = "";
  std::uint_least32_t line_ = 0;
};
#endif

// The number that identifies a failure, 1 to 255.
using ErrorCode = int;

// The numbers this program raises.
namespace errc {
inline constexpr ErrorCode illegalFunctionCall = 5;
inline constexpr ErrorCode outOfMemory = 7;
inline constexpr ErrorCode outOfStringSpace = 14;
inline constexpr ErrorCode deviceTimeout = 24;
inline constexpr ErrorCode deviceFault = 25;
inline constexpr ErrorCode outOfPaper = 27;
inline constexpr ErrorCode fileNotFound = 53;
inline constexpr ErrorCode fileAlreadyOpen = 55;
inline constexpr ErrorCode deviceIoError = 57;
inline constexpr ErrorCode fileAlreadyExists = 58;
inline constexpr ErrorCode inputPastEndOfFile = 62;
inline constexpr ErrorCode badFileName = 64;
inline constexpr ErrorCode deviceUnavailable = 68;
inline constexpr ErrorCode permissionDenied = 70;
inline constexpr ErrorCode diskNotReady = 71;
inline constexpr ErrorCode diskMediaError = 72;
inline constexpr ErrorCode renameAcrossDisks = 74;
inline constexpr ErrorCode pathFileAccessError = 75;
inline constexpr ErrorCode pathNotFound = 76;
}  // namespace errc

// The failure a service raises where it fails: its number and the place of
// the failing call. Only the error trap receives it.
struct RunError {
  ErrorCode code;
  SourceLocation where;
};

// Abandons the calling operation with RunError `code`, located at the caller.
[[noreturn]] void raise(ErrorCode code,
                        SourceLocation where = SourceLocation::current());
// The same, with its cause.
[[noreturn]] void raise(ErrorCode code, const FailureCause& cause,
                        SourceLocation where = SourceLocation::current());

// The cause of the RunError raised last in this thread; empty when it was
// raised without one. Kept in static storage rather than in the RunError,
// so that raising a failure needs no more memory than it ever did: a
// failure of memory may have no more to give.
FailureCause& raisedCause() noexcept;

}  // namespace vortelin
