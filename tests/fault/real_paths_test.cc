// Every path in a message is the real one, as the user would type it to
// find the file from where vortelin was started: entries as their
// directories list them, the directory of -C in front; where a directory
// of a configured name does not stand, the configured name and which of
// its directories is missing where; and a cause names the call that
// failed (a listing is not a rename).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness/fault_test.h"

namespace vortelin::e2e {
namespace {

using namespace harness;

struct RealPathCase {
  const char* name;
  std::string spoolLine;  // line 1 of VORTELIN.DAT; "@" is the scratch
  std::string packet;     // the packet on disk
  std::string faults;
  // How vortelin is started: from the scratch directory (""), or from its
  // parent with -C and the scratch given as "absolute" or "relative".
  std::string minusC;
  // Standard error; "@" stands for the scratch as -C gives it, "%" for the
  // scratch itself, "^" for the scratch as the configured name has it (in
  // upper case, as a run reads VORTELIN.DAT).
  std::string errors;
};

std::ostream& operator<<(std::ostream& out, const RealPathCase& c) {
  return out << c.name;
}

std::string replaced(std::string text, char mark, const std::string& with) {
  for (std::size_t at = text.find(mark); at != std::string::npos;
       at = text.find(mark, at + with.size())) {
    text.replace(at, 1, with);
  }
  return text;
}

const RealPathCase kCases[] = {
    {"LowerCaseSpool", "SPOOL", "spool/outbound.pkt", "renameat2=EACCES", "",
     "vortelin: rename spool/outbound.pkt to spool/OU060190.PKT: Permission "
     "denied\n"},
    {"MinusC", "SPOOL", "spool/outbound.pkt", "renameat2=EACCES", "absolute",
     "vortelin: rename @/spool/outbound.pkt to @/spool/OU060190.PKT: "
     "Permission denied\n"},
    {"MinusCRelative", "SPOOL", "spool/outbound.pkt", "renameat2=EACCES",
     "relative",
     "vortelin: rename @/spool/outbound.pkt to @/spool/OU060190.PKT: "
     "Permission denied\n"},
    // Found by its short form, renamed in full form: MAILSPOO.LS, which
    // does not stand.
    {"ShortenedPart", "MAILSPOOLS\\SPOOL", "MAILSPOOLS/SPOOL/OUTBOUND.PKT", "",
     "",
     "vortelin: configured name MAILSPOOLS\\SPOOL\\OUTBOUND.PKT: no directory "
     "MAILSPOO.LS in .\n"},
    {"ShortenedPartMinusC", "MAILSPOOLS\\SPOOL",
     "MAILSPOOLS/SPOOL/OUTBOUND.PKT", "", "absolute",
     "vortelin: configured name MAILSPOOLS\\SPOOL\\OUTBOUND.PKT: no directory "
     "MAILSPOO.LS in @\n"},
    {"ShortenedPartFromTheRoot", "@\\MAILSPOOLS\\SPOOL",
     "MAILSPOOLS/SPOOL/OUTBOUND.PKT", "", "",
     "vortelin: configured name ^\\MAILSPOOLS\\SPOOL\\OUTBOUND.PKT: no "
     "directory MAILSPOO.LS in %\n"},
    // The existence tests read the spool; the checks of the rename cannot.
    {"RefusedListing", "SPOOL", "spool/outbound.pkt",
     "getdents64@spool=EACCES/2", "",
     "vortelin: list spool: Permission denied\n"},
};

class RealPathTest : public FaultTest,
                     public testing::WithParamInterface<RealPathCase> {};

TEST_P(RealPathTest, TheMessageNamesThePathsAsTheyStand) {
  const RealPathCase& c = GetParam();
  const std::filesystem::path scratch(scratch_.path());
  const std::string dosScratch = replaced(scratch_.path(), '/', "\\");
  writeConfig({replaced(c.spoolLine, '@', "C:" + dosScratch), "OUTBOUND", "PKT",
               "MSG"});
  scratch_.addFile(c.packet, "packet");
  RunSetup setup = c.faults.empty() ? RunSetup{} : faulty(c.faults);
  std::string shownScratch = scratch_.path();
  if (!c.minusC.empty()) {
    setup.directory = scratch.parent_path().string();
    shownScratch =
        c.minusC == "absolute" ? scratch.string() : scratch.filename().string();
    setup.arguments = {"-C", shownScratch};
  }
  std::string upperDos = "C:" + dosScratch;
  for (char& ch : upperDos) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  const std::string errors = replaced(
      replaced(replaced(c.errors, '@', shownScratch), '%', scratch_.path()),
      '^', upperDos);
  run(setup, errors);
  EXPECT_TRUE(scratch_.exists(c.packet));
}

INSTANTIATE_TEST_SUITE_P(Cases, RealPathTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<RealPathCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace vortelin::e2e
