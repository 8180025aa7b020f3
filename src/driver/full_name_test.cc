#include "driver/full_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vortelin {
namespace {

// The full form written out, "C:\tmp\X.PKT", or "error N".
std::string shown(const FullName& full) {
  if (full.failure != 0) return "error " + std::to_string(full.failure);
  std::string text{full.path.drive, ':'};
  for (const std::string& part : full.path.parts) text += "\\" + part;
  return full.path.parts.empty() ? text + "\\" : text;
}

// Drive C: stands in /tmp/x/y, drive D: in /dee; no other drive has one.
class FullNameTest : public ::testing::Test {
 protected:
  std::string fullOf(std::string_view name) {
    return shown(fullName(name, 'C', directoryOf, openNames));
  }

  int directoryReadings = 0;
  std::vector<std::string> openNames;
  CurrentDirectoryOf directoryOf =
      [this](char drive) -> std::optional<std::string> {
    ++directoryReadings;
    if (drive == 'C') return "/tmp/x/y";
    if (drive == 'D') return "/dee";
    return std::nullopt;
  };
};

struct Case {
  std::string name;
  std::string full;
};

TEST_F(FullNameTest, BringsNamesIntoFullForm) {
  const Case cases[] = {
      // Drive and current directory; the directory is kept as the host
      // spelled it, the name is upper-cased.
      {"C:\\SPOOL\\X.PKT", "C:\\SPOOL\\X.PKT"},
      {"spool\\x.pkt", "C:\\tmp\\x\\y\\SPOOL\\X.PKT"},
      {"c:spool\\x.pkt", "C:\\tmp\\x\\y\\SPOOL\\X.PKT"},
      {"d:x", "D:\\dee\\X"},
      {"d:\\x", "D:\\X"},
      {"z:\\x", "Z:\\X"},
      {"", "C:\\tmp\\x\\y"},
      {"c:", "C:\\tmp\\x\\y"},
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
      // "." and "..", climbing into the current directory but not above
      // the root.
      {"spool\\.\\x.pkt", "C:\\tmp\\x\\y\\SPOOL\\X.PKT"},
      {"spool\\..\\x.pkt", "C:\\tmp\\x\\y\\X.PKT"},
      {"..\\x.pkt", "C:\\tmp\\x\\X.PKT"},
      {"..\\..\\..\\x.pkt", "C:\\X.PKT"},
      {"..\\..\\..", "C:\\"},
      {"..\\..\\..\\..\\x.pkt", "error 64"},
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
      // A drive without a current directory matters only when it is needed.
      {"e:x", "error 68"},
      {"e:", "error 68"},
      {"e:\\x", "E:\\X"},
      {"e:x*", "error 68"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fullOf(c.name), c.full) << "name: " << c.name;
  }
}

TEST_F(FullNameTest, RefusesEveryForbiddenCharacter) {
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

TEST_F(FullNameTest, AsksForTheCurrentDirectoryOnlyWhenTheNameNeedsIt) {
  fullOf("C:\\SPOOL\\X.PKT");
  fullOf("/X");
  EXPECT_EQ(directoryReadings, 0);
  fullOf("X");
  EXPECT_EQ(directoryReadings, 1);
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

TEST_F(FullNameTest, CountsAtMost128CharactersAsIfTheCurrentDirectoryWereRoot) {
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
  // The current directory itself is never counted, however long.
  directoryOf = [](char) -> std::optional<std::string> {
    return "/" + std::string(200, 'd') + "/" + std::string(200, 'e');
  };
  EXPECT_EQ(fullOf("X.PKT").substr(0, 5), "C:\\dd");
  EXPECT_EQ(fullOf(relativeNameOfLength(129, "X.PKT")), "error 64");
}

TEST_F(FullNameTest, RefusesTheNameOfAFileHeldOpen) {
  openNames = {"VORTELIN.DAT", "C:\\SPOOL\\OPEN.PKT"};
  EXPECT_EQ(fullOf("vortelin.dat"), "error 55");
  EXPECT_EQ(fullOf("C:\\TMP\\X\\Y\\VORTELIN.DAT"), "error 55");
  EXPECT_EQ(fullOf("\\spool\\.\\open.pkt"), "error 55");
  EXPECT_EQ(fullOf("spool\\..\\vortelin.dat"), "error 55");
  EXPECT_EQ(fullOf("VORTELIN.DAX"), "C:\\tmp\\x\\y\\VORTELIN.DAX");
  EXPECT_EQ(fullOf("\\SPOOL\\OPEN.PK2"), "C:\\SPOOL\\OPEN.PK2");
  // A bad name is refused as bad before it is compared with open files.
  openNames = {"A*"};
  EXPECT_EQ(fullOf("A*"), "error 64");
}

}  // namespace
}  // namespace vortelin
