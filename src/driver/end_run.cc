#include "driver/end_run.h"

#include "services/error_number_for.h"
#include "services/run_error.h"

namespace vortelin {

int endRun(Env& env, Console& console) {
  // The only file the run opens is the configuration file, so a failed
  // close is numbered as a failed close of it.
  const HostError error = env.files.closeAll();
  if (error != HostError::none)
    raise(errorNumberFor(HostOperation::readOrCloseConfig, error),
          FailureCause{env.files.lastFailure()});
  console.release();
  env.signals.disarm();
  return 0;
}

}  // namespace vortelin
