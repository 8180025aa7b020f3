/*
 * Checks the four name functions on literal inputs. Splitting is compared field by field under a
 * trace of the name, so that a failure tells which row it came from. The rows for single parts sit
 * where a rule stops applying: a lone period, two periods, lengths of exactly 8 and 3.
 */
#include "host/dos_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vortelin {
namespace {

using Parts = std::vector<std::string>;

// Copies the views into strings, so that EXPECT_EQ can compare them with a row's Parts.
Parts partsOf(const DosName& split) {
  return Parts(split.parts.begin(), split.parts.end());
}

TEST(SplitDosName, DriveRootAndParts) {
  struct Case {
    std::string name;
    char drive;
    bool rooted;
    Parts parts;
    bool endsAtDirectory;
  };
  // The last row gives its length, 7, because a plain literal would end at the NUL and leave the
  // cut untested.
  const Case cases[] = {
      {"VORTELIN.DAT", 0, false, {"VORTELIN.DAT"}, false},
      {"C:\\SPOOL\\OUTBOUND.PKT", 'C', true, {"SPOOL", "OUTBOUND.PKT"}, false},
      {"c:/spool/outbound.pkt", 'c', true, {"spool", "outbound.pkt"}, false},
      {"C:SPOOL\\X.PKT", 'C', false, {"SPOOL", "X.PKT"}, false},
      {"SPOOL/IN\\X.PKT", 0, false, {"SPOOL", "IN", "X.PKT"}, false},
      {"\\\\SPOOL//X.PKT", 0, true, {"SPOOL", "X.PKT"}, false},
      {"D:\\X.PKT", 'D', true, {"X.PKT"}, false},
      {"..\\.\\X.PKT", 0, false, {"..", ".", "X.PKT"}, false},
      {"SPOOL\\", 0, false, {"SPOOL"}, true},
      {"C:", 'C', false, {}, true},
      {"\\", 0, true, {}, true},
      {"", 0, false, {}, true},
      {std::string("X.PKT\0Y", 7), 0, false, {"X.PKT"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The parts view c.name, which outlives them here; splitting a temporary string would leave
    // them dangling.
    const DosName split = splitDosName(c.name);
    EXPECT_EQ(split.drive, c.drive);
    EXPECT_EQ(split.rooted, c.rooted);
    EXPECT_EQ(partsOf(split), c.parts);
    EXPECT_EQ(split.endsAtDirectory, c.endsAtDirectory);
  }
}

TEST(IsHostDrive, OnlyDriveCInEitherCase) {
  EXPECT_TRUE(isHostDrive(0));
  EXPECT_TRUE(isHostDrive('C'));
  EXPECT_TRUE(isHostDrive('c'));
  for (char drive : {'A', 'D', 'd', 'Z', '1'}) EXPECT_FALSE(isHostDrive(drive));
}

// In "A.B." the first period is at index 1 and the last at 3, so the part stays whole.
TEST(EntryNameOf, OnlyALoneTrailingPeriodAfterANameGoes) {
  const std::pair<std::string, std::string> cases[] = {
      {"OUTBOUND.", "OUTBOUND"},
      {"X.", "X"},
      {"OUTBOUND", "OUTBOUND"},
      {"OUTBOUND.PKT", "OUTBOUND.PKT"},
      {".", "."},
      {"..", ".."},
      {"A.B.", "A.B."},
      {".PKT", ".PKT"},
  };
  for (const auto& [part, entry] : cases) EXPECT_EQ(entryNameOf(part), entry);
}

// ".." has an empty base and the extension ".", both within the limits, hence no short form.
TEST(DosShortForm, CutsToEightAndThree) {
  const std::pair<std::string, std::string> cases[] = {
      {"OUTBOUNDX.PKT", "OUTBOUND.PKT"},
      {"OUTBOUND.PKTX", "OUTBOUND.PKT"},
      {"outboundxyz.pktxyz", "outbound.pkt"},
      {"LONGDIRECTORY", "LONGDIRE"},
      {".PKTX", ".PKT"},
      // Already within DOS's lengths: no short form.
      {"OUTBOUND.PKT", ""},
      {"OUTBOUND", ""},
      {"A.B", ""},
      {"..", ""},
  };
  for (const auto& [part, shortForm] : cases) {
    EXPECT_EQ(dosShortForm(part), shortForm) << part;
  }
}

}  // namespace
}  // namespace vortelin
