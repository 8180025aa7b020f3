#pragma once

#include <string>

#include "dos/dos_path.h"

namespace vortelin {

// Which spelling of a name's parts a path shows.
enum class Spelling {
  given,  // as the name spells them: what is opened (OUTBOUNDX.PKT)
  full,   // in full form: what is renamed (OUTBOUND.X.PKT)
};

// The name as a Linux path, for messages: the parts after "." and ".."
// are resolved, between "/"; from "/" when the name is rooted, else from
// the working directory, led by its climbs ("../"). A name on another
// drive than C: keeps its drive ("D:/SPOOL"). The working directory itself
// is ".".
std::string linuxPathOf(const DosPath& name,
                        Spelling spelling = Spelling::given);

// The Linux path of the directory that holds the name's last part.
std::string linuxDirectoryOf(const DosPath& name,
                             Spelling spelling = Spelling::given);

}  // namespace vortelin
