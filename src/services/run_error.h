#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>
#include <version>
#if defined(__cpp_lib_source_location)
#include <source_location>
#endif

#include "dos/dos_path.h"
#include "host/failure.h"

namespace vortelin {

#if defined(__cpp_lib_source_location)
using SourceLocation = std::source_location;
#else
// The place of a call, for compilers whose library lacks
// std::source_location (clang before 15 with libstdc++, used for fuzzing).
struct SourceLocation {
  static constexpr SourceLocation current(
      const char* file = __builtin_FILE(),
      std::uint_least32_t line = __builtin_LINE()) noexcept {
    return {file, line};
  }
  constexpr std::uint_least32_t line() const noexcept { return line_; }
  constexpr const char* file_name() const noexcept { return file_; }

  const char* file_ = "";
  std::uint_least32_t line_ = 0;
};
#endif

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

// The operations of the run that hand an answer of the host on as an error
// number: the columns, in this order, of the table in run_error.cc.
enum class HostOperation {
  openConfig,         // opening VORTELIN.DAT
  readOrCloseConfig,  // reading or closing it (also at the end of the run)
  exists,             // the existence test of a name
  rename,             // the rename of a packet
  output,             // a write of the report to redirected standard output
};

// The number that the host's answer `error` raises in `operation`, or 0
// when it raises none: success, a name that is simply absent for the
// existence test, a refused write for the output. The one place where a
// number is chosen for a host answer.
ErrorCode errorNumberFor(HostOperation operation, HostError error);

// What the memory that ran out was wanted for.
enum class MemoryUse {
  // The room the program takes for itself: the start of the run, the
  // buffer that a file is read through.
  workspace,
  // Texts, and whatever else the run keeps in memory as it works (the
  // console, a name's full form, the rename).
  texts,
};

// The number that running out of memory wanted for `use` raises: the one
// place where such a failure is numbered.
ErrorCode errorNumberFor(MemoryUse use);

// The number that a name in full form with `verdict` raises when it is to
// be renamed, or 0 for an acceptable name.
ErrorCode errorNumberFor(NameVerdict verdict);

// Why a run failed, in Linux terms, for the person or the monitor behind
// it ("rename spool/outbound.pkt to spool/OU060190.PKT: Permission
// denied"). Of fixed capacity (host/failure.h): a failure of memory
// carries its cause too.
using FailureCause = BoundedText<480>;

// The failure a service raises where it fails: its number, the place of
// the failing call and its cause, empty when it was raised without one.
// Of fixed size, so that raising it needs no memory of the program's own:
// a failure of memory is raised with its cause too. Only the error trap,
// and the end of a run, receive it.
struct RunError {
  ErrorCode code;
  SourceLocation where;
  FailureCause cause;
};

// Abandons the calling operation with RunError `code` and its cause,
// located at the caller.
[[noreturn]] void raise(ErrorCode code, const FailureCause& cause = {},
                        SourceLocation where = SourceLocation::current());
// The same, with the host's failure as its cause.
[[noreturn]] void raise(ErrorCode code, const Failure& failure,
                        SourceLocation where = SourceLocation::current());

// Raises the number that the host's `failure` raises in `operation`
// (errorNumberFor), carrying the failure as its cause; returns when it
// raises none.
void raiseHostFailure(HostOperation operation, const Failure& failure,
                      SourceLocation where = SourceLocation::current());

// Raises the number that the host's answer `error` to a write of the report
// raises in HostOperation::output, telling of the failed write; returns when
// it raises none.
void raiseOutputFailure(HostError error,
                        SourceLocation where = SourceLocation::current());

// The cause that the host's `failure` tells; empty when it tells nothing.
FailureCause causeOf(const Failure& failure) noexcept;

// Memory held back for the end of the run. Once memory runs out, even
// raising and reporting that failure needs a little of it: the failure
// object itself, the texts of the report, the bytes that leave the terminal
// as it was found. While a reserve is held, the first allocation that finds
// no memory gives the reserve back and fails with std::bad_alloc at once,
// so that everything after it (the failure's way to the error trap, the
// report, the end of the run) finds memory again. Later allocations that
// find none fail with std::bad_alloc as well. One reserve at a time.
class MemoryReserve {
 public:
  static constexpr std::size_t size = 64 * 1024;

  // Takes the reserve; held() tells whether there was memory for it.
  MemoryReserve();
  // Gives back what is still held, and the allocations' former handling
  // of exhausted memory.
  ~MemoryReserve();
  MemoryReserve(const MemoryReserve&) = delete;
  MemoryReserve& operator=(const MemoryReserve&) = delete;

  // Whether the reserve was taken (given back since or not).
  bool held() const { return held_; }

 private:
  bool held_ = false;
  std::new_handler previousHandler_ = nullptr;
};

}  // namespace vortelin
