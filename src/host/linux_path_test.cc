/*
 * Parses DOS names and checks three results for each: the path as given, the path in full form,
 * and the directory.
 */
#include "host/linux_path.h"

#include <gtest/gtest.h>

namespace vortelin {
namespace {

TEST(LinuxPathOf, TheNameAsALinuxUserWritesIt) {
  struct Case {
    const char* name;
    const char* given;
    const char* full;
    const char* directory;
  };
  // The full form upper-cases and splits after eight characters, so outboundx.pkt becomes
  // OUTBOUND.X.PKT. A ".." cancels the part before it, while leading ones stay as climbs.
  const Case cases[] = {
      {"SPOOL\\OUTBOUND.PKT", "SPOOL/OUTBOUND.PKT", "SPOOL/OUTBOUND.PKT",
       "SPOOL"},
      {"C:\\VAR\\SPOOL\\X.PKT", "/VAR/SPOOL/X.PKT", "/VAR/SPOOL/X.PKT",
       "/VAR/SPOOL"},
      {"spool/outboundx.pkt", "spool/outboundx.pkt", "SPOOL/OUTBOUND.X.PKT",
       "spool"},
      {"..\\..\\X.PKT", "../../X.PKT", "../../X.PKT", "../.."},
      {"A\\..\\B\\.\\X.PKT", "B/X.PKT", "B/X.PKT", "B"},
      {"X.PKT", "X.PKT", "X.PKT", "."},
      {"D:\\SPOOL\\X.PKT", "D:/SPOOL/X.PKT", "D:/SPOOL/X.PKT", "D:/SPOOL"},
      {"C:\\", "/", "/", "/"},
      {"", ".", ".", "."},
  };
  for (const Case& c : cases) {
    const DosPath name = parseDosPath(c.name);
    EXPECT_EQ(linuxPathOf(name), c.given) << c.name;
    EXPECT_EQ(linuxPathOf(name, Spelling::full), c.full) << c.name;
    // Only the default given spelling is checked here; the root is its own directory.
    EXPECT_EQ(linuxDirectoryOf(name), c.directory) << c.name;
  }
}

}  // namespace
}  // namespace vortelin
