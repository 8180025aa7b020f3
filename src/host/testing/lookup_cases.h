#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/failure.h"

namespace vortelin::testing {

// The answer of a lookup that fails, as a table of lookups writes it.
inline std::string lookupFailure(HostError error) {
  return "error " + std::to_string(static_cast<int>(error.kind()));
}

// How DOS finds each part of a name, held against the host's lookup on
// real directories, also on a file system that is blind to case where the
// row can stand there (holdsWhereCaseIsFolded).
struct LookupCase {
  const char* what;
  std::vector<std::string> disk;  // each file holds its own name
  std::string name;
  std::string found;  // contents opened, or lookupFailure(...)
};

// Whether a file system that is blind to case (FAT) can hold `disk` as it
// stands: no two entries of one directory that differ only in case, no
// entry that ends in a period, nothing but ASCII.
inline bool holdsWhereCaseIsFolded(const std::vector<std::string>& disk) {
  std::map<std::string, std::string> spellings;  // folded -> as given
  for (const std::string& file : disk) {
    for (std::size_t end = file.find('/');; end = file.find('/', end + 1)) {
      const std::string path = file.substr(0, end);
      if (path.ends_with('.')) return false;
      std::string folded;
      for (const char c : path) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
        folded.push_back(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      }
      const auto [spelled, fresh] = spellings.emplace(folded, path);
      if (!fresh && spelled->second != path) return false;
      if (end == std::string::npos) break;
    }
  }
  return true;
}

inline std::vector<LookupCase> lookupCases() {
  return {
      {"exact spelling", {"OUTBOUND.PKT"}, "OUTBOUND.PKT", "OUTBOUND.PKT"},
      {"lower case on disk", {"outbound.pkt"}, "OUTBOUND.PKT", "outbound.pkt"},
      {"exact spelling wins over case variants",
       {"OUTBOUND.PKT", "Outbound.pkt", "outbound.pkt"},
       "Outbound.pkt",
       "Outbound.pkt"},
      {"of several variants the bytewise smallest",
       {"outbound.pkt", "OutBound.Pkt", "OUTBOUND.pkt"},
       "OUTBOUND.PKT",
       "OUTBOUND.pkt"},
      {"bytes from 0x80 up are compared as they are",
       {"\xe9t\xe9.pkt"},
       "\xc9T\xc9.PKT",
       lookupFailure(HostError::notFound)},
      {"ASCII letters beside them are folded",
       {"\xe9t\xe9.pkt"},
       "\xe9T\xe9.PKT",
       "\xe9t\xe9.pkt"},
      {"a long part by its DOS short form",
       {"OUTBOUND.PKT"},
       "OUTBOUNDX.PKT",
       "OUTBOUND.PKT"},
      {"a long extension by its short form",
       {"outbound.pkt"},
       "OUTBOUNDXYZ.PKTX",
       "outbound.pkt"},
      {"the long name itself wins over the short form",
       {"OUTBOUND.PKT", "outboundx.pkt"},
       "OUTBOUNDX.PKT",
       "outboundx.pkt"},
      {"an empty extension names the entry without the period",
       {"outbound"},
       "OUTBOUND.",
       "outbound"},
      {"and not an entry that ends in a period",
       {"OUTBOUND."},
       "OUTBOUND.",
       lookupFailure(HostError::notFound)},
      {"a short form matches only its own entry",
       {"outbound.pkt"},
       "OUTBOUNX.PKT",
       lookupFailure(HostError::notFound)},
      {"directories without regard to case, either separator",
       {"spool/in/outbound.pkt"},
       "SPOOL\\IN/OUTBOUND.PKT",
       "spool/in/outbound.pkt"},
      {"directories by their short form",
       {"longdire/x.pkt"},
       "LONGDIRECTORY\\X.PKT",
       "longdire/x.pkt"},
      {"directories with an empty extension",
       {"spool/x.pkt"},
       "SPOOL.\\X.PKT",
       "spool/x.pkt"},
      {"and not a directory that ends in a period",
       {"SPOOL./x.pkt"},
       "SPOOL.\\X.PKT",
       lookupFailure(HostError::pathNotFound)},
      {"'.' and '..' are themselves",
       {"spool/x.pkt", "vortelin.dat"},
       "SPOOL\\.\\..\\VORTELIN.DAT",
       "vortelin.dat"},
      {"a missing file",
       {"spool/x.pkt"},
       "SPOOL\\Y.PKT",
       lookupFailure(HostError::notFound)},
      {"a missing directory",
       {"spool/x.pkt"},
       "NOSUCH\\X.PKT",
       lookupFailure(HostError::pathNotFound)},
      {"a file where a directory should be",
       {"spool"},
       "SPOOL\\X.PKT",
       lookupFailure(HostError::pathNotFound)},
      {"a file spelled exactly wins over a directory variant",
       {"SPOOL", "spool/x.pkt"},
       "SPOOL\\X.PKT",
       lookupFailure(HostError::pathNotFound)},
      {"a directory is no file",
       {"outbound.pkt/x"},
       "OUTBOUND.PKT",
       lookupFailure(HostError::isDirectory)},
      {"a name ending in a separator is a directory",
       {"spool/x.pkt"},
       "SPOOL\\",
       lookupFailure(HostError::isDirectory)},
      {"the drive alone is its current directory",
       {"x.pkt"},
       "C:",
       lookupFailure(HostError::isDirectory)},
      {"drive C: relative", {"spool/x.pkt"}, "C:SPOOL\\X.PKT", "spool/x.pkt"},
      {"drive c: relative", {"spool/x.pkt"}, "c:spool\\x.pkt", "spool/x.pkt"},
      {"another drive does not exist",
       {"x.pkt"},
       "D:X.PKT",
       lookupFailure(HostError::pathNotFound)},
      {"another drive rooted",
       {"x.pkt"},
       "a:\\X.PKT",
       lookupFailure(HostError::pathNotFound)},
      {"the name ends at NUL",
       {"x.pkt"},
       std::string("X.PKT\0junk", 10),
       "x.pkt"},
  };
}

}  // namespace vortelin::testing
