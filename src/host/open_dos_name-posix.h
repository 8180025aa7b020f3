#pragma once

#include <string_view>

#include "host/host_error.h"
#include "host/unique_fd-posix.h"

namespace vortelin {

// How a file opened by openDosName is to be read.
enum class Reading {
  // Only to see that it opens: a FIFO or device stays non-blocking.
  probeOnly,
  // Read to its end: reads wait for data as they do on a plain file.
  waitForData,
};

// Opens the existing file that the DOS name `name` names, for reading only,
// without waiting for a FIFO's writer and without becoming a controlling
// terminal. Drive C: (or none) is the host's tree, "/" its root; a name
// that does not start at a root is taken from the working directory. Each
// part is found without regard to case and by its DOS short form, as
// EntrySearch and dosShortForm say. isDirectory when the name is a
// directory; another drive does not exist (pathNotFound).
HostError openDosName(std::string_view name, Reading reading, UniqueFd& file);

}  // namespace vortelin
