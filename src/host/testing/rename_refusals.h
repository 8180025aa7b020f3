#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "dos/dos_path.h"
#include "host/failure.h"

namespace vortelin::testing {

// A rename refused before anything changes, for every file system to be
// held against, in a tree that holds SPOOL/outbound.pkt and the file
// SPOOL/notadir; `path` makes a name of the tree in full form from one
// such as "SPOOL/X.PKT".
struct RenameRefusal {
  const char* what;
  DosPath from;
  DosPath to;
  HostError error;
};

inline std::vector<RenameRefusal> renameRefusals(
    const std::function<DosPath(std::string_view)>& path) {
  DosPath onD = path("SPOOL/OU060190.PKT");
  DosPath unnameable = path("SPOOL/X.PKT");
  unnameable.parts = {{"a/b", "a/b"}, {"X.PKT", "X.PKT"}};
  onD.drive = 'D';
  return {
      {"missing old name", path("SPOOL/INBOUND.PKT"), path("SPOOL/X.PKT"),
       HostError::notFound},
      {"no short form when renaming", path("SPOOL/OUTBOUNDX.PKT"),
       path("SPOOL/X.PKT"), HostError::notFound},
      {"nor for a long extension", path("SPOOL/OUTBOUND.PKTX"),
       path("SPOOL/X.PKT"), HostError::notFound},
      {"missing directory of the old name", path("NOSUCH/OUTBOUND.PKT"),
       path("SPOOL/X.PKT"), HostError::pathNotFound},
      {"missing directory of the new name", path("SPOOL/OUTBOUND.PKT"),
       path("NOSUCH/X.PKT"), HostError::pathNotFound},
      {"a file as directory", path("SPOOL/OUTBOUND.PKT"),
       path("SPOOL/NOTADIR/X.PKT"), HostError::pathNotFound},
      {"no short form for directories", path("SPOOLDIRECTORY/OUTBOUND.PKT"),
       path("SPOOL/X.PKT"), HostError::pathNotFound},
      {"another drive", path("SPOOL/OUTBOUND.PKT"), onD,
       HostError::noSuchDrive},
      {"the old name missing counts before the new one taken",
       path("SPOOL/INBOUND.PKT"), path("SPOOL/OUTBOUND.PKT"),
       HostError::notFound},
      {"a part that no entry can have", path("SPOOL/OUTBOUND.PKT"), unnameable,
       HostError::pathNotFound},
  };
}

}  // namespace vortelin::testing
