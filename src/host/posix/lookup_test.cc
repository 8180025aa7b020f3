/*
 * Checks openEntry and scanDirectory against real files in a fresh scratch directory for each
 * test. The openEntry tests cover which spelling wins, how the role shapes the error, and names
 * that cannot be one entry. The scanDirectory tests hand over an array of EntrySearch pointers and
 * then read the result from each search, because the return value tells only whether the lookup
 * itself worked. Large directories of over 5,000 entries are searched both with several names in
 * one call and with one name per call.
 */
#include "host/posix/lookup.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "harness/scratch.h"

namespace vortelin {
namespace {

using harness::ScratchDirectory;

TEST(OpenEntry, ExactSpellingIsOpenedWithoutAVariantLookup) {
  ScratchDirectory scratch;
  scratch.addFile("x.pkt", "lower");
  scratch.addFile("X.PKT", "upper");
  const UniqueFd directory(::open(scratch.path().c_str(), O_PATH));
  UniqueFd file;
  ASSERT_EQ(openEntry(directory.get(), EntryName("X.PKT"), Lookup::rename,
                      O_RDONLY, FailedName::file, file),
            HostError::none);
  // Five bytes are read into eight zeroed ones, so the text is still terminated for the string
  // comparison.
  char contents[8] = {};
  ASSERT_EQ(::read(file.get(), contents, sizeof contents), 5);
  EXPECT_STREQ(contents, "upper");
}

TEST(OpenEntry, MissingEntryIsReportedForItsRole) {
  ScratchDirectory scratch;
  const UniqueFd directory(::open(scratch.path().c_str(), O_PATH));
  UniqueFd fd;
  // The name and the directory stay the same in the first two calls; only the role turns the
  // missing entry from notFound into pathNotFound.
  EXPECT_EQ(openEntry(directory.get(), EntryName("NONE"), Lookup::rename,
                      O_RDONLY, FailedName::file, fd),
            HostError::notFound);
  EXPECT_EQ(openEntry(directory.get(), EntryName("NONE"), Lookup::rename,
                      O_PATH | O_DIRECTORY, FailedName::directory, fd),
            HostError::pathNotFound);
  EXPECT_EQ(openEntry(directory.get(), EntryName("A/B"), Lookup::rename,
                      O_RDONLY, FailedName::file, fd),
            HostError::notFound);
}

// A part is one entry: a name that holds a separator or a NUL is nobody's
// entry, even where the path it would spell stands, so that no caller's
// name can reach past the directory it is looked up in.
TEST(OpenEntry, NameWithSeparatorOrNulStandsForNoEntry) {
  ScratchDirectory scratch;
  scratch.addFile("A/B", "inside");
  const UniqueFd directory(::open(scratch.path().c_str(), O_PATH));
  // The explicit length 3 keeps the NUL and the B behind it. Passed on as a C string, that name
  // would shrink to "A", which stands here as the directory holding B.
  for (const std::string& name : {std::string("A/B"), std::string("A\0B", 3)}) {
    UniqueFd fd;
    EXPECT_EQ(openEntry(directory.get(), EntryName(name), Lookup::rename,
                        O_RDONLY, FailedName::file, fd),
              HostError::notFound)
        << name;
  }
}

class ScanDirectoryTest : public ::testing::Test {
 protected:
  UniqueFd openScratch(int flags) {
    return UniqueFd(::open(scratch.path().c_str(), flags));
  }
  ScratchDirectory scratch;
};

TEST_F(ScanDirectoryTest, OneReadingServesEverySearchThroughALargeDirectory) {
  // Enough entries for many buffers of the reading.
  for (int i = 0; i < 5000; ++i) {
    scratch.addFile("entry-with-a-longish-name-" + std::to_string(i));
  }
  scratch.addFile("Outbound.Pkt");
  scratch.addFile("outbound.PKT");
  scratch.addFile("ou060190.pkt");
  // OUTBOUND.PKT has two variants on disk. "Outbound.Pkt" must win whatever order the directory
  // lists them in, since 'O' (0x4F) sorts before 'o' (0x6F).
  EntrySearch packet("OUTBOUND.PKT"), candidate("OU060190.PKT"),
      missing("OU060190.PK2"), last("ENTRY-WITH-A-LONGISH-NAME-4999");
  EntrySearch* const searches[] = {&packet, &candidate, &missing, &last};
  const UniqueFd directory = openScratch(O_PATH | O_DIRECTORY);
  ASSERT_EQ(scanDirectory(directory.get(), searches), HostError::none);
  EXPECT_EQ(packet.match(), "Outbound.Pkt");
  EXPECT_EQ(candidate.match(), "ou060190.pkt");
  EXPECT_FALSE(missing.found());
  EXPECT_EQ(last.match(), "entry-with-a-longish-name-4999");
}

TEST_F(ScanDirectoryTest, FewSpellingsInALargeDirectoryFindWhatAReadingFinds) {
  // Large enough to be asked name by name rather than read.
  for (int i = 0; i < 5000; ++i) {
    scratch.addFile("entry-with-a-longish-name-" + std::to_string(i));
  }
  for (const char* entry :
       {"ou060190.pkt", "OU060190.pKt", "Q1.p", "q1.p", "a1234567", "@1"}) {
    scratch.addFile(entry);
  }
  // The last two rows guard the case folding: '@' (0x40) and '`' (0x60) differ by 0x20, just as
  // 'A' and 'a' do, so folding without a check for letters would take "@1" for "`1".
  const struct {
    const char* name;
    const char* shortForm;
    const char* found;  // "-" for none
  } cases[] = {
      {"OU060190.PKT", "", "OU060190.pKt"},  // the bytewise smallest variant
      {"ou060190.pkt", "", "ou060190.pkt"},  // the exact spelling
      {"OU060190.PK2", "", "-"},
      {"q1.P", "", "Q1.p"},
      {"A1234567B", "A1234567", "a1234567"},  // by its short form
      {"@1", "", "@1"},                       // no letters at all
      {"`1", "", "-"},
  };
  const UniqueFd directory = openScratch(O_PATH | O_DIRECTORY);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EntrySearch search(c.name, c.shortForm);
    // One search per call keeps the spellings few: OU060190.PKT has five letters, hence 32
    // spellings against 5,006 entries.
    EntrySearch* const searches[] = {&search};
    ASSERT_EQ(scanDirectory(directory.get(), searches), HostError::none);
    EXPECT_EQ(search.found() ? std::string(search.match()) : "-", c.found);
  }
}

TEST_F(ScanDirectoryTest, AcceptsTheWorkingDirectory) {
  scratch.addFile("vortelin.dat");
  harness::WorkingDirectory inside(scratch.path());
  EntrySearch config("VORTELIN.DAT");
  EntrySearch* const searches[] = {&config};
  // AT_FDCWD is a special value and no open descriptor, so the scan must accept it as well as a
  // real one.
  ASSERT_EQ(scanDirectory(AT_FDCWD, searches), HostError::none);
  EXPECT_EQ(config.match(), "vortelin.dat");
}

TEST_F(ScanDirectoryTest, AnUnreadableDirectoryIsRefused) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every directory";
  scratch.addDirectory("locked");
  // Mode 0100 lets the owner reach entries by name but not list them.
  ASSERT_EQ(::chmod((scratch / "locked").c_str(), 0100), 0);
  // O_PATH needs no read permission on the directory itself, so this open succeeds and the refusal
  // has to come from the scan.
  const UniqueFd directory(
      ::open((scratch / "locked").c_str(), O_PATH | O_DIRECTORY));
  EntrySearch any("X");
  EntrySearch* const searches[] = {&any};
  // A failed EXPECT lets the test go on, so the mode is put back and the directory does not stay
  // locked.
  EXPECT_EQ(scanDirectory(directory.get(), searches), HostError::accessDenied);
  ::chmod((scratch / "locked").c_str(), 0700);
}

}  // namespace
}  // namespace vortelin
