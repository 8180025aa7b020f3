/*
 * Runs renamePath on real scratch directories and checks both the HostError it answers and what
 * the disk holds afterwards. Old names and directories are found whatever their case, while the
 * last part of the new name is created as spelled and is blocked by an entry that differs from it
 * only in case. Listings are compared in byte order, so upper-case names stand before lower-case
 * ones, whatever order they were added in. The last test repeats the basic cases through
 * PosixFileSystem.
 */
#include "host/posix/rename_no_replace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/scratch.h"
#include "host/posix/file_system.h"
#include "host/testing/rename_refusals.h"

namespace vortelin {
namespace {

using harness::ScratchDirectory;
using Names = std::vector<std::string>;

class RenamePathTest : public ::testing::Test {
 protected:
  // A full form below the scratch directory, its parts as the program
  // spelled them.
  DosPath path(std::string_view relative) const {
    return scratch.fullPath(relative);
  }

  ScratchDirectory scratch;
};

TEST_F(RenamePathTest, CreatesTheNewNameAsSpelledFromALowerCaseOldName) {
  scratch.addFile("spool/outbound.pkt", "packet");
  // SPOOL must lead to the existing "spool"; only the last part of the new name keeps its upper
  // case on disk.
  ASSERT_EQ(renamePath(path("SPOOL/OUTBOUND.PKT"), path("SPOOL/OU060190.PKT")),
            HostError::none);
  EXPECT_EQ(scratch.entries("spool"), Names{"OU060190.PKT"});
  EXPECT_EQ(scratch.contentsOf("spool/OU060190.PKT"), "packet");
}

TEST_F(RenamePathTest, TheOldNamesCaseVariantsFollowTheLookupRule) {
  scratch.addFile("outbound.PKT", "smallest variant");
  scratch.addFile("outbound.pkt", "larger variant");
  ASSERT_EQ(renamePath(path("OUTBOUND.PKT"), path("OU060190.PKT")),
            HostError::none);
  // 'P' sorts before 'p' in byte order, so "outbound.PKT" is the one renamed and "outbound.pkt"
  // stays.
  EXPECT_EQ(scratch.entries(), (Names{"OU060190.PKT", "outbound.pkt"}));
  EXPECT_EQ(scratch.contentsOf("OU060190.PKT"), "smallest variant");

  scratch.addFile("OUTBOUND.PKT", "exact");
  // The new name differs from the first one because OU060190.PKT is now taken and would be
  // refused.
  ASSERT_EQ(renamePath(path("OUTBOUND.PKT"), path("OU060190.PK2")),
            HostError::none);
  EXPECT_EQ(scratch.contentsOf("OU060190.PK2"), "exact");
}

TEST_F(RenamePathTest, AnEmptyExtensionLosesItsPeriod) {
  scratch.addFile("outbound", "packet");
  // "OUTBOUND." has to find "outbound", and "OU060190." has to create a name without the trailing
  // period.
  ASSERT_EQ(renamePath(path("OUTBOUND."), path("OU060190.")), HostError::none);
  EXPECT_EQ(scratch.entries(), Names{"OU060190"});
}

TEST_F(RenamePathTest, BetweenDirectoriesFoundWithoutRegardToCase) {
  scratch.addFile("In/outbound.pkt", "packet");
  scratch.addDirectory("keep");
  // The directory part of the new name is looked up like an old name: KEEP finds "keep".
  ASSERT_EQ(renamePath(path("IN/OUTBOUND.PKT"), path("KEEP/OU060190.PKT")),
            HostError::none);
  EXPECT_TRUE(scratch.entries("In").empty());
  EXPECT_EQ(scratch.entries("keep"), Names{"OU060190.PKT"});
}

TEST_F(RenamePathTest, NeverReplacesAnExistingNameOrCaseVariant) {
  struct Case {
    const char* what;
    const char* taken;  // the entry already there
    bool directory;
  };
  const Case cases[] = {
      {"a file of that spelling", "OU060190.PKT", false},
      {"a case variant", "ou060190.pkt", false},
      {"another case variant", "Ou060190.Pkt", false},
      {"a directory", "OU060190.PKT", true},
      {"a directory case variant", "ou060190.pkt", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh directory for each case: a refused rename leaves both entries behind, and they would
    // otherwise decide the cases after it.
    ScratchDirectory disk;
    disk.addFile("outbound.pkt", "packet");
    if (c.directory) {
      disk.addDirectory(c.taken);
    } else {
      disk.addFile(c.taken, "earlier packet");
    }
    EXPECT_EQ(renamePath(disk.fullPath("OUTBOUND.PKT"),
                         disk.fullPath("OU060190.PKT")),
              HostError::alreadyExists);
    // The refusal must leave both names as they were, the old one included.
    EXPECT_EQ(disk.entries(), (Names{c.taken, "outbound.pkt"}));
    EXPECT_EQ(disk.contentsOf("outbound.pkt"), "packet");
    if (!c.directory) {
      EXPECT_EQ(disk.contentsOf(c.taken), "earlier packet");
    }
  }
}

TEST_F(RenamePathTest, RefusalsOfMissingNamesAndOtherDrives) {
  scratch.addFile("spool/outbound.pkt", "packet");
  scratch.addFile("spool/notadir");
  for (const testing::RenameRefusal& c : testing::renameRefusals(
           [this](std::string_view relative) { return path(relative); })) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(renamePath(c.from, c.to), c.error);
    // Checked after each refusal, which also lets all cases share one set of files.
    EXPECT_EQ(scratch.entries("spool"), (Names{"notadir", "outbound.pkt"}));
  }
}

TEST_F(RenamePathTest, RelativeNamesClimbFromTheWorkingDirectory) {
  scratch.addFile("a/b/outbound.pkt", "packet");
  scratch.addDirectory("c");
  // The names below are relative, unlike those of path(), so they start from a/b: two climbs reach
  // the scratch directory, where C finds "c".
  harness::WorkingDirectory inside(scratch / "a/b");
  // ".." climbs into the working directory's real parents.
  ASSERT_EQ(renamePath(parseDosPath("OUTBOUND.PKT"),
                       parseDosPath("..\\..\\C\\OU060190.PKT")),
            HostError::none);
  EXPECT_EQ(scratch.entries("c"), Names{"OU060190.PKT"});
  // Not above the root, however deep the working directory is.
  std::string climbs;
  for (int i = 0; i < 64; ++i) climbs += "..\\";
  EXPECT_EQ(renamePath(parseDosPath(climbs + "X.PKT"), parseDosPath("Y.PKT")),
            HostError::aboveRoot);
  // The old name exists here, so only the climbs in the new name can cause the refusal.
  EXPECT_EQ(renamePath(parseDosPath("..\\..\\C\\OU060190.PKT"),
                       parseDosPath(climbs + "Y.PKT")),
            HostError::aboveRoot);
  EXPECT_EQ(scratch.entries("c"), Names{"OU060190.PKT"});
}

TEST_F(RenamePathTest, TheFileSystemRenamesTheSameWay) {
  scratch.addFile("outbound.pkt", "packet");
  PosixFileSystem files;
  EXPECT_EQ(files.rename(path("OUTBOUND.PKT"), path("OU060190.PKT")),
            HostError::none);
  // The names differ only in case, so the file itself is the variant that blocks its new name.
  EXPECT_EQ(files.rename(path("OU060190.PKT"), path("ou060190.pkt")),
            HostError::alreadyExists);
  EXPECT_EQ(scratch.entries(), Names{"OU060190.PKT"});
}

}  // namespace
}  // namespace vortelin
