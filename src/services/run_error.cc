#include "services/run_error.h"

#include <cstdlib>
#include <iterator>
#include <new>

namespace vortelin {
namespace {

// The number each answer of the host (a row, in the order of
// HostError::Kind) raises in each operation (a column, in the order of
// HostOperation), 0 for none. The failures of the device itself raise the
// same number everywhere, and so does another holder's lock where a file
// is opened or renamed: the cause outranks the operation. The existence
// test takes every other refusal for "absent", and the output a refused
// write for one that is simply lost. Opening VORTELIN.DAT takes a missing
// file, and every refusal without a number of its own, for 53; the rename,
// a full disk among them, for 5.
// clang-format off
constexpr ErrorCode numbers[][5] = {
    // open read exists rename output
    {0,    0,   0,     0,     0},   // none
    {0,    0,   0,     0,     0},   // savedButLeft
    {53,   75,  0,     53,    0},   // notFound
    {76,   75,  0,     76,    0},   // pathNotFound
    {53,   75,  0,     58,    0},   // alreadyExists
    {75,   75,  0,     58,    0},   // accessDenied
    {75,   75,  0,     58,    0},   // unreadable
    {75,   75,  0,     58,    0},   // isDirectory
    {75,   75,  0,     5,     0},   // notRegularFile
    {70,   70,  0,     70,    0},   // sharingOrLock
    {53,   75,  0,     74,    0},   // crossDevice
    {53,   75,  0,     68,    0},   // noSuchDrive
    {68,   75,  0,     68,    0},   // noCurrentDirectory
    {53,   75,  0,     64,    0},   // aboveRoot
    {53,   75,  0,     55,    0},   // heldOpen
    {7,    75,  0,     5,     0},   // noMemory: the workspace (MemoryUse)
    {53,   75,  0,     5,     0},   // noSpace
    {53,   75,  0,     75,    0},   // stashUnusable
    // A host that cannot test without opening what it should not.
    {53,   75,  5,     5,     0},   // hostIncomplete
    {75,   75,  0,     5,     0},   // untrustedFile
    // As a directory of the path that is not.
    {53,   75,  0,     76,    0},   // unsafeLink
    {53,   75,  0,     5,     0},   // other
    {70,   70,  70,    70,    70},  // writeProtected
    {71,   71,  71,    71,    71},  // driveNotReady
    {72,   72,  72,    72,    72},  // unknownMedia
    {57,   57,  57,    57,    57},  // deviceFailure
};
// clang-format on
static_assert(std::size(numbers) == HostError::deviceFailure + 1);

void* reserve = nullptr;

// Called by an allocation that found no memory. It gives the reserve back
// but lets the allocation fail all the same: had the allocation been
// retried, the run would use the reserve up and meet the next shortage
// with nothing left for its end.
void onMemoryExhausted() {
  std::free(reserve);
  reserve = nullptr;
  throw std::bad_alloc();
}

}  // namespace

ErrorCode errorNumberFor(HostOperation operation, HostError error) {
  return numbers[error.kind()][static_cast<int>(operation)];
}

ErrorCode errorNumberFor(MemoryUse use) {
  return use == MemoryUse::workspace ? errc::outOfMemory
                                     : errc::outOfStringSpace;
}

ErrorCode errorNumberFor(NameVerdict verdict) {
  if (verdict == NameVerdict::ok) return 0;
  return verdict == NameVerdict::noCurrentDirectory ? errc::deviceUnavailable
                                                    : errc::badFileName;
}

void raise(ErrorCode code, const FailureCause& cause, SourceLocation where) {
  throw RunError{code, where, cause};
}

void raise(ErrorCode code, const Failure& failure, SourceLocation where) {
  throw RunError{code, where, causeOf(failure)};
}

FailureCause causeOf(const Failure& failure) noexcept {
  FailureCause cause;
  failure.tellInto(cause);
  return cause;
}

void raiseHostFailure(HostOperation operation, const Failure& failure,
                      SourceLocation where) {
  if (const ErrorCode code = errorNumberFor(operation, failure.error)) {
    raise(code, failure, where);
  }
}

void raiseOutputFailure(HostError error, SourceLocation where) {
  // Only a failure of the device itself is numbered: EIO.
  if (const ErrorCode code = errorNumberFor(HostOperation::output, error)) {
    raise(code, FailureCause{"write to standard output: Input/output error"},
          where);
  }
}

MemoryReserve::MemoryReserve() {
  // Straight from the C library: even a failing allocation through new
  // needs memory, for the std::bad_alloc that it throws.
  reserve = std::malloc(size);
  if (reserve == nullptr) return;
  held_ = true;
  previousHandler_ = std::set_new_handler(onMemoryExhausted);
}

MemoryReserve::~MemoryReserve() {
  if (!held_) return;
  std::set_new_handler(previousHandler_);
  std::free(reserve);
  reserve = nullptr;
}

}  // namespace vortelin
