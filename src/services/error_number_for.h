#pragma once

#include "dos/dos_path.h"
#include "host/host_error.h"
#include "services/error_code.h"

namespace vortelin {

// The operations of the run that hand an answer of the host on as an error
// number.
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

}  // namespace vortelin
