#pragma once

#include "host/bounded_text.h"

namespace vortelin {

// Why a run failed, in Linux terms, for the person or the monitor behind
// it ("rename spool/outbound.pkt to spool/OU060190.PKT: Permission
// denied"). Of fixed capacity (bounded_text.h): a failure of memory
// carries its cause too.
using FailureCause = BoundedText<480>;

}  // namespace vortelin
