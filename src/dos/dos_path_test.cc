#include "dos/dos_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vortelin {
namespace {

using Parts = std::vector<std::string>;

Parts givenParts(const DosPath& path) {
  Parts parts;
  for (const DosPart& part : path.parts) parts.push_back(part.given);
  return parts;
}

TEST(ParseDosPath, DriveRootAndParts) {
  struct Case {
    std::string name;
    char drive;
    bool rooted;
    std::size_t climbs;
    Parts parts;
    bool endsAtDirectory;
  };
  const Case cases[] = {
      {"VORTELIN.DAT", 'C', false, 0, {"VORTELIN.DAT"}, false},
      {"C:\\SPOOL\\OUTBOUND.PKT",
       'C',
       true,
       0,
       {"SPOOL", "OUTBOUND.PKT"},
       false},
      {"c:/spool/outbound.pkt", 'C', true, 0, {"spool", "outbound.pkt"}, false},
      {"C:SPOOL\\X.PKT", 'C', false, 0, {"SPOOL", "X.PKT"}, false},
      {"SPOOL/IN\\X.PKT", 'C', false, 0, {"SPOOL", "IN", "X.PKT"}, false},
      {"\\\\SPOOL//X.PKT", 'C', true, 0, {"SPOOL", "X.PKT"}, false},
      {"D:\\X.PKT", 'D', true, 0, {"X.PKT"}, false},
      {"d:x.pkt", 'D', false, 0, {"x.pkt"}, false},
      // "." and ".." are resolved as text, once: a ".." removes the part
      // before it, or climbs above the current directory.
      {"..\\.\\X.PKT", 'C', false, 1, {"X.PKT"}, false},
      {"LINK\\..\\SPOOL\\X.PKT", 'C', false, 0, {"SPOOL", "X.PKT"}, false},
      {"A\\..\\..\\..\\B\\X", 'C', false, 2, {"B", "X"}, false},
      {"\\A\\..\\X", 'C', true, 0, {"X"}, false},
      {"SPOOL\\", 'C', false, 0, {"SPOOL"}, true},
      {"C:", 'C', false, 0, {}, true},
      {"\\", 'C', true, 0, {}, true},
      {"", 'C', false, 0, {}, true},
      {std::string("X.PKT\0Y", 7), 'C', false, 0, {"X.PKT"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DosPath path = parseDosPath(c.name);
    EXPECT_EQ(path.drive, c.drive);
    EXPECT_EQ(path.rooted, c.rooted);
    EXPECT_EQ(path.climbs, c.climbs);
    EXPECT_EQ(givenParts(path), c.parts);
    EXPECT_EQ(path.endsAtDirectory, c.endsAtDirectory);
    EXPECT_EQ(path.name, c.name.substr(0, c.name.find('\0')));
  }
}

TEST(IsHostDrive, OnlyDriveC) {
  EXPECT_TRUE(isHostDrive('C'));
  EXPECT_TRUE(isHostDrive(parseDosPath("c:x").drive));
  for (char drive : {'A', 'D', 'Z', '1'}) EXPECT_FALSE(isHostDrive(drive));
}

// The full form written out: "C:\SPOOL\X.PKT" for a rooted name, with "."
// standing for the current directory of a relative one ("C:.\SPOOL\X.PKT",
// "C:..\X.PKT"); or the number its verdict raises, "error N".
std::string fullOf(std::string_view name) {
  const DosPath path = parseDosPath(name);
  switch (path.verdict) {
    case NameVerdict::ok:
      break;
    case NameVerdict::badName:
      return "error 64";
    case NameVerdict::noCurrentDirectory:
      return "error 68";
  }
  std::string text{path.drive, ':'};
  if (!path.rooted) {
    std::vector<std::string> climbs(path.climbs, "..");
    if (climbs.empty()) climbs.push_back(".");
    for (std::size_t i = 0; i < climbs.size(); ++i) {
      text += (i == 0 ? "" : "\\") + climbs[i];
    }
  }
  for (const DosPart& part : path.parts) text += "\\" + part.full;
  return path.rooted && path.parts.empty() ? text + "\\" : text;
}

struct Case {
  std::string name;
  std::string full;
};

TEST(FullForm, BringsNamesIntoFullForm) {
  const Case cases[] = {
      // Drive and current directory, which stays opaque; the name is
      // upper-cased.
      {"C:\\SPOOL\\X.PKT", "C:\\SPOOL\\X.PKT"},
      {"spool\\x.pkt", "C:.\\SPOOL\\X.PKT"},
      {"c:spool\\x.pkt", "C:.\\SPOOL\\X.PKT"},
      {"d:\\x", "D:\\X"},
      {"z:\\x", "Z:\\X"},
      {"", "C:."},
      {"c:", "C:."},
      {"\\", "C:\\"},
      {"c:/spool/x.pkt", "C:\\SPOOL\\X.PKT"},
      {"\\spool\\\\x.pkt\\", "C:\\SPOOL\\X.PKT"},
      // Characters that are allowed at the edges of the forbidden ranges.
      {"\\ !~#$%&'()-@^_`{}", "C:\\ !~#$%&'.()-@^_`{}"},
      // Eight characters and three, and the period put in before a ninth.
      {"\\OUTBOUND.PKT", "C:\\OUTBOUND.PKT"},
      {"\\12345678", "C:\\12345678"},
      {"\\outboundx", "C:\\OUTBOUND.X"},
      {"\\spooldirectory\\x", "C:\\SPOOLDIR.ECTORY\\X"},
      {"\\.pkt", "C:\\.PKT"},
      {"\\outbound.", "C:\\OUTBOUND."},
      {"\\x.longext", "C:\\X.LONGEXT"},
      {"\\outboundx.pkt", "error 64"},
      {"\\a.b.c", "error 64"},
      {"\\a..", "error 64"},
      // "." and "..", climbing into the current directory's parents (the
      // host finds whether that climbs above the root) but not above the
      // root of a rooted name.
      {"spool\\.\\x.pkt", "C:.\\SPOOL\\X.PKT"},
      {"spool\\..\\x.pkt", "C:.\\X.PKT"},
      {"..\\x.pkt", "C:..\\X.PKT"},
      {"..\\..\\..\\x.pkt", "C:..\\..\\..\\X.PKT"},
      {"..\\..\\..", "C:..\\..\\.."},
      {"\\..\\x", "error 64"},
      {"c:\\spool\\..\\..", "error 64"},
      {"\\.", "C:\\"},
      {"\\...", "error 64"},
      {"\\..x", "error 64"},
      {"\\spool\\..x\\y", "error 64"},
      // Wildcards.
      {"\\*.pkt", "error 64"},
      {"\\x?.pkt", "error 64"},
      {"spool\\x.p*", "error 64"},
      // Only drive C: has a current directory; it matters only when it is
      // needed, and before anything else.
      {"d:x", "error 68"},
      {"e:x", "error 68"},
      {"e:", "error 68"},
      {"e:\\x", "E:\\X"},
      {"e:x*", "error 68"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fullOf(c.name), c.full) << "name: " << c.name;
  }
}

TEST(FullForm, RefusesEveryForbiddenCharacter) {
  std::string forbidden = "\"+,:;<=>[]|";
  for (int code = 0; code < 0x20; ++code) forbidden += static_cast<char>(code);
  for (int code = 0x7F; code <= 0xFF; ++code) {
    forbidden += static_cast<char>(code);
  }
  for (char c : forbidden) {
    const std::string name = std::string("\\SPOOL\\A") + c + "B.PKT";
    EXPECT_EQ(fullOf(name), "error 64")
        << "code " << static_cast<int>(static_cast<unsigned char>(c));
  }
}

TEST(FullForm, KeepsThePartsOfABadName) {
  // The existence test looks for a name whatever its full form says.
  const DosPath path = parseDosPath("SPOOL\\OUT+B.PKT");
  EXPECT_EQ(path.verdict, NameVerdict::badName);
  EXPECT_EQ(givenParts(path), (Parts{"SPOOL", "OUT+B.PKT"}));
}

// A relative name whose full form, counted as if the current directory
// were the root, has `length` characters: "C:" then parts of "\ABCDEFGH".
std::string relativeNameOfLength(std::size_t length, std::string lastPart) {
  std::string name;
  std::size_t counted = 2 + 1 + lastPart.size();
  while (counted + 9 <= length) {
    name += "ABCDEFGH\\";
    counted += 9;
  }
  const std::size_t missing = length - counted;
  EXPECT_NE(missing, 1u) << "a filler part cannot be empty";
  if (missing > 0) name += std::string(missing - 1, 'M') + "\\";
  return name + lastPart;
}

TEST(FullForm, CountsAtMost128CharactersAsIfTheCurrentDirectoryWereRoot) {
  struct LengthCase {
    std::size_t length;
    std::string lastPart;
    std::string result;  // "ok" or the error
  };
  const LengthCase cases[] = {
      {14, "X.PKT", "ok"},
      {127, "X.PKT", "ok"},
      {128, "X.PKT", "ok"},
      {129, "X.PKT", "error 64"},
      {128, "OUTBOUND.PKT", "ok"},
      // The period put in before the ninth character counts as well.
      {127, "OUTBOUNDX", "ok"},
      {128, "OUTBOUNDX", "error 64"},
  };
  for (const LengthCase& c : cases) {
    const std::string relative = relativeNameOfLength(c.length, c.lastPart);
    for (const std::string& name :
         {relative, "C:\\" + relative, ".\\" + relative, "q\\..\\" + relative,
          "..\\" + relative}) {
      const std::string full = fullOf(name);
      EXPECT_EQ(full.starts_with("error") ? full : "ok", c.result)
          << "length " << c.length << ": " << name;
    }
  }
  EXPECT_EQ(fullFormText(parseDosPath("spool\\x.pkt")), "C:\\SPOOL\\X.PKT");
  EXPECT_EQ(fullFormText(parseDosPath("..\\x.pkt")), "C:\\X.PKT");
  EXPECT_EQ(fullFormText(parseDosPath("")), "C:\\");
}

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

namespace vortelin {
namespace {

TEST(FullForm, SaysWhichCheckANameFailed) {
  struct Case {
    const char* name;
    NameFault fault;
    char character;
  };
  const Case cases[] = {
      {"SPOOL\\OUTBOUND.PKT", NameFault::none, 0},
      {"SPOOL\\OUT+B.PKT", NameFault::character, '+'},
      {"SPOOL\\OUT\xe9.PKT", NameFault::character, '\xe9'},
      {"SPOOL\\OUT*.PKT", NameFault::wildcard, '*'},
      {"C:\\..\\X", NameFault::aboveRoot, 0},
      {"SPOOL\\...X", NameFault::dotDotPart, 0},
      {"SPOOL\\A.B.C", NameFault::secondPeriod, 0},
      {"SPOOL\\OUTBOUNDX.PKT", NameFault::longBase, 0},
      {"D:X.PKT", NameFault::otherDrive, 0},
      // The first check failed is the one told.
      {"D:X+.PKT", NameFault::otherDrive, 0},
      {"SPOOL\\A+.B.C", NameFault::character, '+'},
  };
  for (const Case& c : cases) {
    const DosPath path = parseDosPath(c.name);
    EXPECT_EQ(path.fault, c.fault) << c.name;
    EXPECT_EQ(path.faultCharacter, c.character) << c.name;
    EXPECT_EQ(path.verdict == NameVerdict::ok, c.fault == NameFault::none)
        << c.name;
  }
  EXPECT_EQ(parseDosPath("C:\\" + std::string(130, 'A')).fault,
            NameFault::tooLong);
}

}  // namespace
}  // namespace vortelin
