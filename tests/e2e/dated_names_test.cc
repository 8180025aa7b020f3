// The search for a free dated name and the rename, on real files: one row
// per situation, each with the exact redirected report and every file left.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "harness/program_test.h"

namespace vortelin::e2e {
namespace {

using namespace harness;

// Checks, for two packets per run, which dated names are tried, which one the packet gets and what
// is left when no rename is possible. searchCases() holds the rows, with names() and withSeries()
// producing the long runs of names and files. ReportAndFilesLeft writes the configuration and the
// files of a row, runs the program once and compares report, standard error and directory
// contents. A row lists its files without their parent directories, so withDirectories() completes
// the list before that last comparison. The expected names hold for a run dated 1 June 1990,
// written 060190.
struct SearchCase {
  const char* name;
  // The order is directory, base name, extension of the first packet, extension of the second.
  // {"SPOOL\\", "q", "PKT", "MSG"} makes the program look for SPOOL\Q.PKT and then for
  // SPOOL\Q.MSG.
  std::vector<std::string> config;  // the four lines of VORTELIN.DAT
  // Names are real paths with forward slashes, in the exact case to be created. A name that ends
  // in a slash, with empty contents, is a directory.
  Listing before;                   // the files, beside VORTELIN.DAT
  // Names in the report carry backslashes and are in upper case whatever the configuration holds:
  // "d:\\spool\\" is expected back as D:\SPOOL\OUTBOUND.PKT.
  std::string report;
  // Everything that must remain, including files the run should not touch. Parent directories and
  // VORTELIN.DAT are left out, since the test accounts for them itself; a directory that stands in
  // the place of a packet or candidate must be listed.
  Listing after;
  // Can be left out of a row because it is last and has a default. A message here does not imply
  // that the run stopped: the rows for a missing directory and for another drive expect one
  // message and still a report that ends with done().
  std::string errors = "";  // standard error
};

// Google Test finds this operator through the namespace of SearchCase and uses it to print the
// parameter. Without it a failing row would be shown as raw bytes instead of by its name.
std::ostream& operator<<(std::ostream& out, const SearchCase& c) {
  return out << c.name;
}

// `stem` followed by each of `suffixes`, in order.
std::vector<std::string> names(const std::string& stem,
                               const std::string& suffixes) {
  std::vector<std::string> all;
  // The suffix is a single char, so each name grows by exactly one character: a stem ending in
  // ".PK" with "23" gives ".PK2" and ".PK3". Empty suffixes give an empty list.
  for (char suffix : suffixes) all.push_back(stem + suffix);
  return all;
}

// The directory line ends in a backslash here; the doubled one in the source is a single character
// in the file.
const std::vector<std::string> kSpool = {"SPOOL\\", "OUTBOUND", "PKT", "MSG"};

// The nine dated names of OUTBOUND.PKT (or of .MSG) for 1 June 1990.
const std::vector<std::string> kPktSeries = [] {
  // The first candidate keeps the whole extension. The other eight put a digit in place of its
  // third character, which is why the stem below stops after PK: PKT, then PK2 up to PK9, nine
  // names in the order in which they are tried.
  std::vector<std::string> all = {"SPOOL\\OU060190.PKT"};
  for (std::string name : names("SPOOL\\OU060190.PK", "23456789")) {
    all.push_back(name);
  }
  return all;
}();
const std::vector<std::string> kMsgSeries = [] {
  std::vector<std::string> all = {"SPOOL\\OU060190.MSG"};
  // The stem ends in MS because the digit takes the place of the G.
  for (std::string name : names("SPOOL\\OU060190.MS", "23456789")) {
    all.push_back(name);
  }
  return all;
}();

// `listing` with the files of the series `stem` + 1..9 added, each holding
// "kept N".
Listing withSeries(Listing listing, const std::string& first,
                   const std::string& stem) {
  // The first name is passed separately because it need not be the stem plus a digit: for PKT it
  // ends in T, while the stem ends in PK.
  listing[first] = "kept 1";
  // When the first name itself ends in a digit, the loop meets it again. With first ending in PK3
  // and stem in PK, the entry made above as "kept 1" becomes "kept 3", so eight files result
  // instead of nine. The row for the limit with eight names depends on this.
  for (char n = '2'; n <= '9'; ++n) {
    // The std::string is needed: adding a char to a plain literal would move a pointer instead of
    // appending the digit.
    listing[stem + n] = std::string("kept ") + n;
  }
  // The limit rows build both their before and after lists with this function. The numbered
  // contents therefore show that no file of the series was replaced or exchanged with another.
  return listing;
}

// How the expected names are formed: at most two characters of the base name, then the date, so
// OUTBOUND gives OU060190, Q gives Q060190 and an empty base name gives 060190. From the second
// candidate on a digit joins the extension. It is appended while there are fewer than three
// characters ("" gives 2, P gives P2, PK gives PK2) and replaces the third otherwise (PKT gives
// PK2). A new row has to follow the same rules in candidates() and in its after list.
std::vector<SearchCase> searchCases() {
  // The last name given to candidates() is the one found free, and the packet must stand under it
  // in the after list, unless trap() or limit() follows. Those two end the report: if they come at
  // the first packet, the second is not looked at and its file stays. If they come at the second,
  // the first rename is kept, as when OUTBOUND.PKT has become OU060190.PKT but OUTBOUND.MSG
  // remains.
  return {
      {"LowerCasePacketsAreFoundAndGetUpperCaseNames",
       kSpool,
       {{"SPOOL/outbound.pkt", "packet"}, {"SPOOL/Outbound.Msg", "message"}},
       ExpectedReport()
           .packet("SPOOL\\OUTBOUND.PKT")
           .candidates({"SPOOL\\OU060190.PKT"})
           .between()
           .packet("SPOOL\\OUTBOUND.MSG")
           .candidates({"SPOOL\\OU060190.MSG"})
           .done(),
       {{"SPOOL/OU060190.PKT", "packet"}, {"SPOOL/OU060190.MSG", "message"}}},

      {"LowerCaseCandidateCountsAsTaken",
       kSpool,
       {{"SPOOL/OUTBOUND.PKT", "packet"}, {"SPOOL/ou060190.pkt", "kept"}},
       ExpectedReport()
           .packet("SPOOL\\OUTBOUND.PKT")
           .candidates({"SPOOL\\OU060190.PKT", "SPOOL\\OU060190.PK2"})
           .between()
           .packet("SPOOL\\OUTBOUND.MSG")
           .notFound()
           .done(),
       {{"SPOOL/ou060190.pkt", "kept"}, {"SPOOL/OU060190.PK2", "packet"}}},

      {"OneCharacterBaseName",
       {"SPOOL\\", "q", "PKT", "MSG"},
       {{"SPOOL/Q.PKT", "packet"}, {"SPOOL/Q060190.PKT", "kept"}},
       ExpectedReport()
           .packet("SPOOL\\Q.PKT")
           .candidates({"SPOOL\\Q060190.PKT", "SPOOL\\Q060190.PK2"})
           .between()
           .packet("SPOOL\\Q.MSG")
           .notFound()
           .done(),
       {{"SPOOL/Q060190.PKT", "kept"}, {"SPOOL/Q060190.PK2", "packet"}}},

      {"EmptyBaseName",
       {"SPOOL\\", "", "PKT", "MSG"},
       {{"SPOOL/.PKT", "packet"}, {"SPOOL/.MSG", "message"}},
       ExpectedReport()
           .packet("SPOOL\\.PKT")
           .candidates({"SPOOL\\060190.PKT"})
           .between()
           .packet("SPOOL\\.MSG")
           .candidates({"SPOOL\\060190.MSG"})
           .done(),
       {{"SPOOL/060190.PKT", "packet"}, {"SPOOL/060190.MSG", "message"}}},

      // A name that ends in its period names the entry without it.
      {"EmptyExtensionFirstCandidateFree",
       {"SPOOL\\", "OUTBOUND", "", "MSG"},
       {{"SPOOL/OUTBOUND", "packet"}},
       ExpectedReport()
           .packet("SPOOL\\OUTBOUND.")
           .candidates({"SPOOL\\OU060190."})
           .between()
           .packet("SPOOL\\OUTBOUND.MSG")
           .notFound()
           .done(),
       {{"SPOOL/OU060190", "packet"}}},

      {"EmptyExtensionFirstCandidateTaken",
       {"SPOOL\\", "OUTBOUND", "", "MSG"},
       {{"SPOOL/OUTBOUND", "packet"}, {"SPOOL/OU060190", "kept"}},
       ExpectedReport()
           .packet("SPOOL\\OUTBOUND.")
           .candidates({"SPOOL\\OU060190.", "SPOOL\\OU060190.2"})
           .between()
           .packet("SPOOL\\OUTBOUND.MSG")
           .notFound()
           .done(),
       {{"SPOOL/OU060190", "kept"}, {"SPOOL/OU060190.2", "packet"}}},

      {"OneCharacterExtension",
       {"SPOOL\\", "OUTBOUND", "P", "MSG"},
       {{"SPOOL/OUTBOUND.P", "packet"}, {"SPOOL/OU060190.P", "kept"}},
       ExpectedReport()
           .packet("SPOOL\\OUTBOUND.P")
           .candidates({"SPOOL\\OU060190.P", "SPOOL\\OU060190.P2"})
           .between()
           .packet("SPOOL\\OUTBOUND.MSG")
           .notFound()
           .done(),
       {{"SPOOL/OU060190.P", "kept"}, {"SPOOL/OU060190.P2", "packet"}}},

      {"TwoCharacterExtension",
       {"SPOOL\\", "OUTBOUND", "PK", "MSG"},
       {{"SPOOL/OUTBOUND.PK", "packet"}, {"SPOOL/OU060190.PK", "kept"}},
       ExpectedReport()
           .packet("SPOOL\\OUTBOUND.PK")
           .candidates({"SPOOL\\OU060190.PK", "SPOOL\\OU060190.PK2"})
           .between()
           .packet("SPOOL\\OUTBOUND.MSG")
           .notFound()
           .done(),
       {{"SPOOL/OU060190.PK", "kept"}, {"SPOOL/OU060190.PK2", "packet"}}},

      // Candidates 1 and 3 of PK3 are the same name, tested twice.
      {"ExtensionEndingInADigitTestsOneNameTwice",
       {"SPOOL\\", "OUTBOUND", "PK3", "MSG"},
       {{"SPOOL/OUTBOUND.PK3", "packet"},
        {"SPOOL/OU060190.PK3", "kept 1"},
        {"SPOOL/OU060190.PK2", "kept 2"}},
       ExpectedReport()
           .packet("SPOOL\\OUTBOUND.PK3")
           .candidates({"SPOOL\\OU060190.PK3", "SPOOL\\OU060190.PK2",
                        "SPOOL\\OU060190.PK3", "SPOOL\\OU060190.PK4"})
           .between()
           .packet("SPOOL\\OUTBOUND.MSG")
           .notFound()
           .done(),
       {{"SPOOL/OU060190.PK3", "kept 1"},
        {"SPOOL/OU060190.PK2", "kept 2"},
        {"SPOOL/OU060190.PK4", "packet"}}},

      // Only eight different names exist for PK3: eight files hit the limit.
      {"ExtensionEndingInADigitHitsTheLimitWithEightNames",
       {"SPOOL\\", "OUTBOUND", "PK3", "MSG"},
       withSeries({{"SPOOL/OUTBOUND.PK3", "packet"},
                   {"SPOOL/OUTBOUND.MSG", "message"}},
                  "SPOOL/OU060190.PK3", "SPOOL/OU060190.PK"),
       ExpectedReport()
           .packet("SPOOL\\OUTBOUND.PK3")
           .candidates({"SPOOL\\OU060190.PK3", "SPOOL\\OU060190.PK2",
                        "SPOOL\\OU060190.PK3", "SPOOL\\OU060190.PK4",
                        "SPOOL\\OU060190.PK5", "SPOOL\\OU060190.PK6",
                        "SPOOL\\OU060190.PK7", "SPOOL\\OU060190.PK8",
                        "SPOOL\\OU060190.PK9"})
           .limit(),
       withSeries({{"SPOOL/OUTBOUND.PK3", "packet"},
                   {"SPOOL/OUTBOUND.MSG", "message"}},
                  "SPOOL/OU060190.PK3", "SPOOL/OU060190.PK"),
       "vortelin: SPOOL/OUTBOUND.PK3: all nine names of today are taken "
       "(SPOOL/OU060190.PK3 to SPOOL/OU060190.PK9)\n"},

      // PKT and PKX share candidates 2 to 9: the second packet skips the
      // one the first has just taken.
      {"ExtensionsSharingTheirFirstTwoCharacters",
       {"SPOOL\\", "OUTBOUND", "PKT", "PKX"},
       {{"SPOOL/OUTBOUND.PKT", "packet T"},
        {"SPOOL/OUTBOUND.PKX", "packet X"},
        {"SPOOL/OU060190.PKT", "kept T"},
        {"SPOOL/OU060190.PKX", "kept X"}},
       ExpectedReport()
           .packet("SPOOL\\OUTBOUND.PKT")
           .candidates({"SPOOL\\OU060190.PKT", "SPOOL\\OU060190.PK2"})
           .between()
           .packet("SPOOL\\OUTBOUND.PKX")
           .candidates({"SPOOL\\OU060190.PKX", "SPOOL\\OU060190.PK2",
                        "SPOOL\\OU060190.PK3"})
           .done(),
       {{"SPOOL/OU060190.PKT", "kept T"},
        {"SPOOL/OU060190.PKX", "kept X"},
        {"SPOOL/OU060190.PK2", "packet T"},
        {"SPOOL/OU060190.PK3", "packet X"}}},

      {"EqualExtensionsTreatOneFileOnce",
       {"SPOOL\\", "OUTBOUND", "PKT", "PKT"},
       {{"SPOOL/OUTBOUND.PKT", "packet"}},
       ExpectedReport()
           .packet("SPOOL\\OUTBOUND.PKT")
           .candidates({"SPOOL\\OU060190.PKT"})
           .between()
           .packet("SPOOL\\OUTBOUND.PKT")
           .notFound()
           .done(),
       {{"SPOOL/OU060190.PKT", "packet"}}},

      {"DirectoryNamedLikeThePacketIsAbsent",
       kSpool,
       {{"SPOOL/OUTBOUND.PKT/", ""}, {"SPOOL/OUTBOUND.MSG", "message"}},
       ExpectedReport()
           .packet("SPOOL\\OUTBOUND.PKT")
           .notFound()
           .between()
           .packet("SPOOL\\OUTBOUND.MSG")
           .candidates({"SPOOL\\OU060190.MSG"})
           .done(),
       {{"SPOOL/OUTBOUND.PKT/", ""}, {"SPOOL/OU060190.MSG", "message"}}},

      // The directory counts as absent, so the search stops there, and the
      // rename refuses to replace it.
      {"DirectoryNamedLikeACandidateRefusesTheRename",
       kSpool,
       {{"SPOOL/OUTBOUND.PKT", "packet"},
        {"SPOOL/OU060190.PKT/", ""},
        {"SPOOL/OUTBOUND.MSG", "message"}},
       ExpectedReport()
           .packet("SPOOL\\OUTBOUND.PKT")
           .candidates({"SPOOL\\OU060190.PKT"})
           .trap(58),
       {{"SPOOL/OUTBOUND.PKT", "packet"},
        {"SPOOL/OU060190.PKT/", ""},
        {"SPOOL/OUTBOUND.MSG", "message"}},
       "vortelin: rename SPOOL/OUTBOUND.PKT to SPOOL/OU060190.PKT: the "
       "directory SPOOL/OU060190.PKT stands there\n"},

      {"DirectoryNamedLikeASecondPacketCandidateKeepsTheFirstRename",
       kSpool,
       {{"SPOOL/OUTBOUND.PKT", "packet"},
        {"SPOOL/OUTBOUND.MSG", "message"},
        {"SPOOL/OU060190.MSG/", ""}},
       ExpectedReport()
           .packet("SPOOL\\OUTBOUND.PKT")
           .candidates({"SPOOL\\OU060190.PKT"})
           .between()
           .packet("SPOOL\\OUTBOUND.MSG")
           .candidates({"SPOOL\\OU060190.MSG"})
           .trap(58),
       {{"SPOOL/OU060190.PKT", "packet"},
        {"SPOOL/OUTBOUND.MSG", "message"},
        {"SPOOL/OU060190.MSG/", ""}},
       "vortelin: rename SPOOL/OUTBOUND.MSG to SPOOL/OU060190.MSG: the "
       "directory SPOOL/OU060190.MSG stands there\n"},

      {"LimitForTheFirstPacketLeavesTheSecondUntouched", kSpool,
       withSeries({{"SPOOL/OUTBOUND.PKT", "packet"},
                   {"SPOOL/OUTBOUND.MSG", "message"}},
                  "SPOOL/OU060190.PKT", "SPOOL/OU060190.PK"),
       ExpectedReport()
           .packet("SPOOL\\OUTBOUND.PKT")
           .candidates(kPktSeries)
           .limit(),
       withSeries({{"SPOOL/OUTBOUND.PKT", "packet"},
                   {"SPOOL/OUTBOUND.MSG", "message"}},
                  "SPOOL/OU060190.PKT", "SPOOL/OU060190.PK"),
       "vortelin: SPOOL/OUTBOUND.PKT: all nine names of today are taken "
       "(SPOOL/OU060190.PKT to SPOOL/OU060190.PK9)\n"},

      {"LimitForTheSecondPacketKeepsTheFirstRename", kSpool,
       withSeries({{"SPOOL/OUTBOUND.PKT", "packet"},
                   {"SPOOL/OUTBOUND.MSG", "message"}},
                  "SPOOL/OU060190.MSG", "SPOOL/OU060190.MS"),
       ExpectedReport()
           .packet("SPOOL\\OUTBOUND.PKT")
           .candidates({"SPOOL\\OU060190.PKT"})
           .between()
           .packet("SPOOL\\OUTBOUND.MSG")
           .candidates(kMsgSeries)
           .limit(),
       withSeries({{"SPOOL/OU060190.PKT", "packet"},
                   {"SPOOL/OUTBOUND.MSG", "message"}},
                  "SPOOL/OU060190.MSG", "SPOOL/OU060190.MS"),
       "vortelin: SPOOL/OUTBOUND.MSG: all nine names of today are taken "
       "(SPOOL/OU060190.MSG to SPOOL/OU060190.MS9)\n"},

      // A base name of nine characters: found, but its full form is split
      // into OUTBOUND.X.PKT, a name with two periods.
      {"LongBaseNameIsABadNameForTheRename",
       {"SPOOL\\", "OUTBOUNDX", "PKT", "MSG"},
       {{"SPOOL/OUTBOUNDX.PKT", "packet"}},
       ExpectedReport()
           .packet("SPOOL\\OUTBOUNDX.PKT")
           .candidates({"SPOOL\\OU060190.PKT"})
           .trap(64),
       {{"SPOOL/OUTBOUNDX.PKT", "packet"}},
       "vortelin: rename SPOOL/OUTBOUNDX.PKT to SPOOL/OU060190.PKT: the old "
       "name: a part has more than 8 characters before its period\n"},

      // DOS opens OUTBOUNDX.PKT as OUTBOUND.PKT.
      {"LongBaseNameFindsItsShortForm",
       {"SPOOL\\", "OUTBOUNDX", "PKT", "MSG"},
       {{"SPOOL/OUTBOUND.PKT", "packet"}},
       ExpectedReport()
           .packet("SPOOL\\OUTBOUNDX.PKT")
           .candidates({"SPOOL\\OU060190.PKT"})
           .trap(64),
       {{"SPOOL/OUTBOUND.PKT", "packet"}},
       // The file that the short form found, as its directory lists it.
       "vortelin: rename SPOOL/OUTBOUND.PKT to SPOOL/OU060190.PKT: the old "
       "name: a part has more than 8 characters before its period\n"},

      // A directory part of nine characters reads SPOOLDIR.X in full form:
      // another directory, which does not exist.
      {"LongDirectoryPartIsAMissingPathForTheRename",
       {"SPOOLDIRX\\", "OUTBOUND", "PKT", "MSG"},
       {{"SPOOLDIRX/OUTBOUND.PKT", "packet"}},
       ExpectedReport()
           .packet("SPOOLDIRX\\OUTBOUND.PKT")
           .candidates({"SPOOLDIRX\\OU060190.PKT"})
           .trap(76),
       {{"SPOOLDIRX/OUTBOUND.PKT", "packet"}},
       "vortelin: configured name SPOOLDIRX\\OUTBOUND.PKT: no directory "
       "SPOOLDIR.X in .\n"},

      {"ForbiddenCharacterIsABadNameForTheRename",
       {"SPOOL\\", "OUT+B", "PKT", "MSG"},
       {{"SPOOL/OUT+B.PKT", "packet"}},
       ExpectedReport()
           .packet("SPOOL\\OUT+B.PKT")
           .candidates({"SPOOL\\OU060190.PKT"})
           .trap(64),
       {{"SPOOL/OUT+B.PKT", "packet"}},
       "vortelin: rename SPOOL/OUT+B.PKT to SPOOL/OU060190.PKT: the old "
       "name: the character '+' is not allowed in a DOS name\n"},

      {"MissingDirectoryHoldsNoPackets",
       {"NOWHERE\\", "OUTBOUND", "PKT", "MSG"},
       {{"SPOOL/OUTBOUND.PKT", "packet"}},
       ExpectedReport()
           .packet("NOWHERE\\OUTBOUND.PKT")
           .notFound()
           .between()
           .packet("NOWHERE\\OUTBOUND.MSG")
           .notFound()
           .done(),
       {{"SPOOL/OUTBOUND.PKT", "packet"}},
       "vortelin: configured name NOWHERE\\OUTBOUND.PKT: no directory "
       "NOWHERE in .: the packet cannot be saved\n"},

      // C: is the only drive.
      {"OtherDriveHoldsNoPackets",
       {"d:\\spool\\", "OUTBOUND", "PKT", "MSG"},
       {{"SPOOL/OUTBOUND.PKT", "packet"}},
       ExpectedReport()
           .packet("D:\\SPOOL\\OUTBOUND.PKT")
           .notFound()
           .between()
           .packet("D:\\SPOOL\\OUTBOUND.MSG")
           .notFound()
           .done(),
       {{"SPOOL/OUTBOUND.PKT", "packet"}},
       "vortelin: packet directory D:/SPOOL does not exist: "
       "D:/SPOOL/OUTBOUND.PKT cannot be saved\n"},

      // Names too long to stand behind the prompt start on a line of their
      // own; redirected output is never broken at the width.
      {"LongNamesStartOnALineOfTheirOwn",
       {"AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GGGGGGGG"
        "\\",
        "OUTBOUND", "PKT", "MSG"},
       {{"AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF/GGGGGGGG/"
         "OUTBOUND.PKT",
         "packet"}},
       ExpectedReport()
           .packet(
               "AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\"
               "GGGGGGGG\\OUTBOUND.PKT")
           .candidates({"AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\"
                        "FFFFFFFF\\GGGGGGGG\\OU060190.PKT"})
           .between()
           .packet(
               "AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\"
               "GGGGGGGG\\OUTBOUND.MSG")
           .notFound()
           .done(),
       {{"AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF/GGGGGGGG/"
         "OU060190.PKT",
         "packet"}}},
  };
}

// `listing` with the directories of its files added, as list() shows them.
Listing withDirectories(const Listing& listing) {
  // A copy receives the additions, so the loop can walk the original without meeting the entries
  // it adds.
  Listing full = listing;
  for (const auto& [name, contents] : listing) {
    // Each slash with something behind it ends the name of a parent directory.
    // "SPOOL/OUTBOUND.PKT" has its slash at position 5 and adds "SPOOL/". For
    // "SPOOL/OU060190.PKT/" the second slash is the last character, so the loop stops there: that
    // directory is already an entry of its own. A name without a slash adds nothing.
    for (std::size_t slash = name.find('/');
         slash != std::string::npos && slash + 1 < name.size();
         slash = name.find('/', slash + 1)) {
      // The slash is kept in the key because that is how a directory differs from a file in a
      // listing. Files that share a parent set the same entry again, which changes nothing.
      full[name.substr(0, slash + 1)] = "";
    }
  }
  return full;
}

// WithParamInterface adds GetParam() to a fixture that takes its test base from ProgramTest.
// Google Test builds a new fixture object for every row.
class DatedNameSearchTest : public ProgramTest,
                            public testing::WithParamInterface<SearchCase> {};

TEST_P(DatedNameSearchTest, ReportAndFilesLeft) {
  const SearchCase& c = GetParam();
  // The configuration and the files must both be in place before run(), since the program is
  // started only once and its report depends on what it finds then.
  writeConfig(c.config);
  scratch_.create(c.before);

  // The default setup gives the program no options, so these rows describe the plain run.
  RunResult result = run({}, c.errors);

  // The report names every candidate tried, so this comparison checks the order of the search and
  // where it stopped, not just the final name.
  EXPECT_EQ(readable(result.output), readable(c.report));
  // A copy that can be changed, because the configuration file is taken out of it below.
  Listing files = scratch_.list();
  // If the file were gone, the index would insert an empty entry and the comparison would fail
  // against the four lines. As an EXPECT it lets the test go on, so one run also reports
  // differences in the other files.
  EXPECT_EQ(files["VORTELIN.DAT"], configFile(c.config));
  // Must come after the check above and before the one below, as no row names VORTELIN.DAT in its
  // after list.
  files.erase("VORTELIN.DAT");
  // Comparing whole listings catches a lost file, a leftover one, a wrong name and changed
  // contents alike.
  EXPECT_EQ(files, withDirectories(c.after));
}

// A row added to searchCases() becomes a test without further changes. Its name has to be unique
// in the table and made of letters, digits or underscores, because Google Test builds the test
// name from it.
INSTANTIATE_TEST_SUITE_P(Cases, DatedNameSearchTest,
                         testing::ValuesIn(searchCases()),
                         [](const testing::TestParamInfo<SearchCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace vortelin::e2e
