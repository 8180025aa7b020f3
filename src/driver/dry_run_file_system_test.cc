/*
 * Checks that a dry run answers as if its renames had been done while the files beneath it stay as
 * they were. The fixture tests put the dry run over a fake file system whose records of renames,
 * finishes and tidies must stay empty; the last test puts it over a real scratch directory. Calls
 * build on each other within a test: an accepted rename changes what later probes and renames
 * answer, while a refused one notes nothing.
 */
#include "driver/dry_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/scratch.h"
#include "host/posix/file_system.h"
#include "host/testing/fake_file_system.h"
#include "services/run_error.h"

namespace vortelin {
namespace {

using testing::FakeFileSystem;

DosPath name(std::string_view text) { return parseDosPath(text); }

class DryRunFileSystemTest : public ::testing::Test {
 protected:
  // In SPOOL, OU060190.PKT is taken by a file and OU060190.PK3 by a directory, which leaves .PK2
  // and .PK4 free as new names. MAILSPOOLS has ten letters, so its full form names another
  // directory.
  void SetUp() override {
    files.addFile("C:\\SPOOL\\OUTBOUND.PKT", "packet");
    files.addFile("C:\\SPOOL\\OU060190.PKT", "kept");
    files.addDirectory("C:\\SPOOL\\OU060190.PK3");
    files.addFile("C:\\MAILSPOOLS\\OUTBOUND.PKT", "packet");
  }
  FakeFileSystem files;
  // Holds a reference to `files`, not a copy, so files that SetUp or a test adds later are seen
  // through it too.
  DryRunFileSystem dry{files};
};

TEST_F(DryRunFileSystemTest, RenamesOnlyInWhatItTellsLaterTests) {
  EXPECT_EQ(dry.rename(name("C:\\SPOOL\\OUTBOUND.PKT"),
                       name("C:\\SPOOL\\OU060190.PK2")),
            HostError::none);
  EXPECT_TRUE(files.renames.empty());
  EXPECT_TRUE(files.hasFile("C:\\SPOOL\\OUTBOUND.PKT"));
  EXPECT_FALSE(files.hasFile("C:\\SPOOL\\OU060190.PK2"));
  // Every spelling of the names sees the rename.
  EXPECT_EQ(dry.probe(name("C:\\SPOOL\\OU060190.PK2"), FileKind::openable),
            HostError::none);
  // No drive and lower case, yet the same key as the name renamed to, so the note answers and not
  // `files`, which has no such file.
  EXPECT_EQ(dry.probe(name("\\spool\\ou060190.pk2"), FileKind::regular),
            HostError::none);
  EXPECT_EQ(dry.probe(name("C:\\SPOOL\\OUTBOUND.PKT"), FileKind::regular),
            HostError::notFound);
  // Neither side of the rename, so no note matches and the probe goes through to `files`.
  EXPECT_EQ(dry.probe(name("C:\\SPOOL\\OU060190.PKT"), FileKind::openable),
            HostError::none);
}

TEST_F(DryRunFileSystemTest, RefusesWhatTheHostWouldRefuseThatCanBeTold) {
  struct Case {
    const char* from;
    const char* to;
    HostError answer;
  };
  // The dry run has noted nothing yet and refusals leave no note, so each case reaches the checks
  // of `files` itself and the order of the cases does not matter.
  const Case cases[] = {
      {"C:\\SPOOL\\OUTBOUND.MSG", "C:\\SPOOL\\OU060190.MSG",
       HostError::notFound},
      {"C:\\SPOOL\\OUTBOUND.PKT", "C:\\SPOOL\\OU060190.PKT",
       HostError::alreadyExists},
      {"C:\\SPOOL\\OUTBOUND.PKT", "C:\\SPOOL\\OU060190.PK3",
       HostError::alreadyExists},
      {"C:\\SPOOL\\OUTBOUND.PKT", "C:\\NOWHERE\\OU060190.PK2",
       HostError::pathNotFound},
      // Found by the existence test, but renamed in its full form,
      // MAILSPOO.LS, which does not exist.
      {"C:\\MAILSPOOLS\\OUTBOUND.PKT", "C:\\MAILSPOOLS\\OU060190.PKT",
       HostError::pathNotFound},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dry.rename(name(c.from), name(c.to)), c.answer) << c.to;
  }
  EXPECT_TRUE(files.renames.empty());
  // A refusal of its own, for a name it gave, says what was asked.
  ASSERT_EQ(dry.rename(name("C:\\SPOOL\\OUTBOUND.PKT"),
                       name("C:\\SPOOL\\OU060190.PK2")),
            HostError::none);
  // The old name exists in `files` and has no note; the refusal comes from the note on the new
  // name alone. The dry run fills in the call, both paths and the reason itself, since `files` is
  // never asked to check this rename.
  EXPECT_EQ(causeOf(dry.rename(name("C:\\SPOOL\\OU060190.PKT"),
                               name("C:\\SPOOL\\OU060190.PK2")))
                .text(),
            "rename /SPOOL/OU060190.PKT to /SPOOL/OU060190.PK2: renamed there "
            "by this dry run");
}

TEST_F(DryRunFileSystemTest, ARenamedPacketIsGoneAndItsNewNameTaken) {
  ASSERT_EQ(dry.rename(name("C:\\SPOOL\\OUTBOUND.PKT"),
                       name("C:\\SPOOL\\OU060190.PK2")),
            HostError::none);
  // .PK4 is free, so only the note that the old name is gone can refuse this.
  EXPECT_EQ(dry.rename(name("C:\\SPOOL\\OUTBOUND.PKT"),
                       name("C:\\SPOOL\\OU060190.PK4")),
            HostError::notFound);
  EXPECT_EQ(dry.rename(name("C:\\SPOOL\\OU060190.PKT"),
                       name("C:\\SPOOL\\OU060190.PK2")),
            HostError::alreadyExists);
  // What the dry run renamed can be renamed on, and its old name is free.
  EXPECT_EQ(dry.rename(name("C:\\SPOOL\\OU060190.PK2"),
                       name("C:\\SPOOL\\OUTBOUND.PKT")),
            HostError::none);
  EXPECT_EQ(dry.probe(name("C:\\SPOOL\\OUTBOUND.PKT"), FileKind::regular),
            HostError::none);
  EXPECT_EQ(dry.probe(name("C:\\SPOOL\\OU060190.PK2"), FileKind::regular),
            HostError::notFound);
}

TEST_F(DryRunFileSystemTest, WaitingPacketsAreListedNeverFinished) {
  files.addFile("C:\\SPOOL\\.vortelin\\q1-OUTBOUND.PKT", "waiting");
  QueueListing listing;
  std::vector<Failure> given;
  EXPECT_EQ(dry.finishQueue(
                name("C:\\SPOOL\\OUTBOUND.PKT"), listing,
                [&](WaitingPacket& waiting, const FileSystem::GiveName& give) {
                  EXPECT_EQ(waiting.entry, "q1-OUTBOUND.PKT");
                  // The first call finds no note for .PK2 and sets one; the second finds it set
                  // and is refused, so two waiting packets cannot be given the same name.
                  given.push_back(give(name("C:\\SPOOL\\OU060190.PK2")));
                  given.push_back(give(name("C:\\SPOOL\\OU060190.PK2")));
                }),
            HostError::none);
  ASSERT_EQ(listing.waiting.size(), 1u);
  // Shows that the callback ran, once for the one packet, and guards the indexing below.
  ASSERT_EQ(given.size(), 2u);
  EXPECT_EQ(given[0], HostError::none);
  EXPECT_EQ(given[1], HostError::alreadyExists);
  EXPECT_EQ(dry.probe(name("C:\\SPOOL\\OU060190.PK2"), FileKind::openable),
            HostError::none);
  EXPECT_EQ(files.tidies, 0);
  EXPECT_TRUE(files.finishes.empty());
  EXPECT_TRUE(files.hasFile("C:\\SPOOL\\.vortelin\\q1-OUTBOUND.PKT"));
  // An empty queue stays too.
  files.removeFile("C:\\SPOOL\\.vortelin\\q1-OUTBOUND.PKT");
  // With nothing waiting the callback is not called, but the queue itself must still be found and
  // not tidied away.
  EXPECT_EQ(dry.finishQueue(name("C:\\SPOOL\\OUTBOUND.PKT"), listing,
                            [](WaitingPacket&, const FileSystem::GiveName&) {}),
            HostError::none);
  EXPECT_TRUE(listing.found);
  EXPECT_EQ(files.tidies, 0);
}

// On the host a new name stands also in another case: the dry run refuses
// it as the rename would.
TEST(DryRunOnTheHostTest, RefusesANewNameTakenInAnyCase) {
  harness::ScratchDirectory scratch;
  scratch.addFile("spool/outbound.pkt", "packet");
  scratch.addFile("spool/ou060190.pkt", "kept");
  PosixFileSystem host;
  DryRunFileSystem dry(host);
  // The notes are empty here, so the host's own check must match OU060190.PKT to the lower-case
  // file on disk.
  EXPECT_EQ(dry.rename(scratch.fullPath("SPOOL/OUTBOUND.PKT"),
                       scratch.fullPath("SPOOL/OU060190.PKT")),
            HostError::alreadyExists);
  EXPECT_EQ(dry.rename(scratch.fullPath("SPOOL/OUTBOUND.PKT"),
                       scratch.fullPath("SPOOL/OU060190.PK2")),
            HostError::none);
  // The accepted rename to .PK2 exists only as a note; the directory still lists the two original
  // names.
  EXPECT_EQ(scratch.entries("spool"),
            (std::vector<std::string>{"ou060190.pkt", "outbound.pkt"}));
}

}  // namespace
}  // namespace vortelin
