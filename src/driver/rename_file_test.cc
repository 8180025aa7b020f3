/*
 * Tests renameFile on a fake file system. Each test prepares files, renames through the fixture's
 * helper, and checks the error number together with what the fake then holds or has recorded.
 * Between them the tests cover the order of the checks: the full form of the names, then files
 * held open, and last the refusals of the host itself.
 */
#include "driver/save_packet.h"

#include <gtest/gtest.h>

#include "host/testing/fake_file_system.h"
#include "services/testing/failure_code.h"
#include "services/text.h"

namespace vortelin {
namespace {

using testing::FakeFileSystem;
using Op = FakeFileSystem::Op;

class RenameFileTest : public ::testing::Test {
 protected:
  // Each test gets a fixture of its own, so this file is there again whatever an earlier test
  // renamed.
  RenameFileTest() { files.addFile("C:\\SPOOL\\OUTBOUND.PKT", "packet"); }

  // Parses both texts and gives the number renameFile raised; the tests take 0 to mean that
  // nothing was raised.
  ErrorCode rename(const Text& from, const Text& to) {
    return testing::failureCode(
        [&] { renameFile(files, parseDosPath(from), parseDosPath(to)); });
  }

  FakeFileSystem files;
};

TEST_F(RenameFileTest, RenamesInFullForm) {
  EXPECT_EQ(rename("C:\\SPOOL\\OUTBOUND.PKT", "C:\\SPOOL\\OU060190.PK3"), 0);
  EXPECT_TRUE(files.hasFile("C:\\SPOOL\\OU060190.PK3"));
  EXPECT_FALSE(files.hasFile("C:\\SPOOL\\OUTBOUND.PKT"));

  // Relative names continue the host's working directory, "." and ".."
  // resolved as text.
  files.currentDir = "/WORK/IN";
  files.addFile("C:\\WORK\\IN\\X.PKT");
  // From \WORK\IN, ".." leads to \WORK, "in" back down and "." nowhere, so the new name is
  // C:\WORK\IN\Y.PKT; the lower-case letters name the same files.
  EXPECT_EQ(rename("x.pkt", "..\\in\\.\\y.pkt"), 0);
  ASSERT_EQ(files.renames.size(), 2u);
  EXPECT_TRUE(files.hasFile("C:\\WORK\\IN\\Y.PKT"));
  EXPECT_FALSE(files.hasFile("C:\\WORK\\IN\\X.PKT"));
}

TEST_F(RenameFileTest, RaisesTheFirstFailureOfTheFullForms) {
  struct Case {
    Text from;
    Text to;
    ErrorCode code;
  };
  // Where both names are bad the old one decides: E:X to A|B raises deviceUnavailable, and the
  // same two names swapped raise badFileName. OUTBOUNDX fails by length, with nine characters
  // before the period where eight are allowed.
  const Case cases[] = {
      {"C:\\SPOOL\\OUTBOUND.PKT", "C:\\SPOOL\\OU*.PKT", errc::badFileName},
      {"C:\\SPOOL\\OUTBOUNDX.PKT", "C:\\SPOOL\\OU060190.PKT",
       errc::badFileName},
      {"C:\\SPOOL\\OUTBOUND.PKT", "E:X", errc::deviceUnavailable},
      {"E:X", "C:\\SPOOL\\A|B", errc::deviceUnavailable},
      {"C:\\SPOOL\\A|B", "E:X", errc::badFileName},
      {"\\..\\X", "E:X", errc::badFileName},
      {"C:\\SPOOL\\OUTBOUND.PKT", "C:\\SPOOL\\..\\..\\X", errc::badFileName},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rename(c.from, c.to), c.code) << c.from << " -> " << c.to;
  }
  // Both names are checked before files.rename is called, so a bad new name must not leave a
  // rename behind either.
  EXPECT_TRUE(files.renames.empty());

  // The host's own verdicts on the names come after the full forms.
  files.failNext(Op::currentDirectory, HostError::noCurrentDirectory);
  // Only the old name is relative and needs the working directory, whose lookup was just made to
  // fail.
  EXPECT_EQ(rename("OUTBOUND.PKT", "C:\\X"), errc::deviceUnavailable);
  EXPECT_TRUE(files.hasFile("C:\\SPOOL\\OUTBOUND.PKT"));
}

TEST_F(RenameFileTest, RefusesTheNameOfAnOpenFile) {
  files.addFile("VORTELIN.DAT");
  FileHandle handle = 0;
  ASSERT_EQ(files.open(parseDosPath("VORTELIN.DAT"), handle), HostError::none);
  // Opened by its relative name, the file is refused by its full one, first as the old name and
  // then, below, as the new one.
  EXPECT_EQ(rename("\\WORK\\vortelin.dat", "C:\\SPOOL\\X"),
            errc::fileAlreadyOpen);
  EXPECT_EQ(rename("C:\\SPOOL\\OUTBOUND.PKT", "C:vortelin.dat"),
            errc::fileAlreadyOpen);
  EXPECT_TRUE(files.renames.empty());
}

// The same file under any of its names in full form, "." and ".."
// resolved as text.
TEST_F(RenameFileTest, KnowsAFileHeldOpenUnderEachOfItsNames) {
  files.currentDir = "/TMP/X/Y";
  files.addFile("VORTELIN.DAT");
  files.addFile("C:\\SPOOL\\OPEN.PKT");
  // This name and OPEN.PK2 differ from an open file's only in the last letter; renaming them must
  // still work, which shows that whole names are compared.
  files.addFile("VORTELIN.DAX");
  files.addFile("C:\\SPOOL\\OPEN.PK2");
  // Open under a name that is itself bad, so that the last check of this test can tell which of
  // the two refusals comes first.
  files.addFile("A*");
  for (const char* open : {"VORTELIN.DAT", "C:\\SPOOL\\OPEN.PKT", "A*"}) {
    FileHandle handle = 0;
    ASSERT_EQ(files.open(parseDosPath(open), handle), HostError::none);
  }
  // The last name passes through a SPOOL directory that was not added under \TMP\X\Y; ".." removes
  // it as text, leaving \TMP\X\Y\VORTELIN.DAT.
  for (const char* name : {"vortelin.dat", "C:\\TMP\\X\\Y\\VORTELIN.DAT",
                           "\\spool\\.\\open.pkt", "spool\\..\\vortelin.dat"}) {
    EXPECT_EQ(rename(name, "\\NEW"), errc::fileAlreadyOpen) << name;
  }
  EXPECT_EQ(rename("VORTELIN.DAX", "\\NEW"), 0);
  EXPECT_EQ(rename("\\SPOOL\\OPEN.PK2", "\\NEW2"), 0);
  // A bad name is refused as bad before it is compared with open files.
  EXPECT_EQ(rename("A*", "\\NEW3"), errc::badFileName);
}

TEST_F(RenameFileTest, NumbersTheRefusalsOfTheHost) {
  // What the file system itself makes of the names.
  files.addFile("C:\\SPOOL\\TAKEN.PKT");
  files.addDirectory("C:\\SPOOL\\SUB");
  EXPECT_EQ(rename("C:\\SPOOL\\GONE.PKT", "C:\\SPOOL\\X"), errc::fileNotFound);
  EXPECT_EQ(rename("C:\\SPOOL\\OUTBOUND.PKT", "C:\\SPOOL\\TAKEN.PKT"),
            errc::fileAlreadyExists);
  // A directory in the way counts as an existing name, just as a file does.
  EXPECT_EQ(rename("C:\\SPOOL\\OUTBOUND.PKT", "C:\\SPOOL\\SUB"),
            errc::fileAlreadyExists);
  EXPECT_EQ(rename("C:\\NOSPOOL\\OUTBOUND.PKT", "C:\\NOSPOOL\\X"),
            errc::pathNotFound);
  EXPECT_EQ(rename("C:\\SPOOL\\OUTBOUND.PKT", "D:\\X"),
            errc::deviceUnavailable);

  // Every answer the host can give.
  struct Case {
    HostError error;
    ErrorCode code;
  };
  // The numbers are written out, so a changed constant would show here. Several answers share one:
  // alreadyExists, accessDenied and isDirectory all give 58.
  const Case cases[] = {
      {HostError::notFound, 53},
      {HostError::pathNotFound, 76},
      {HostError::alreadyExists, 58},
      {HostError::accessDenied, 58},
      {HostError::isDirectory, 58},
      {HostError::sharingOrLock, 70},
      {HostError::crossDevice, 74},
      {HostError::noSuchDrive, 68},
      {HostError::noCurrentDirectory, 68},
      {HostError::aboveRoot, 64},
      {HostError::heldOpen, 55},
      {HostError::noMemory, 5},
      {HostError::other, 5},
      {HostError::writeProtected, 70},
      {HostError::driveNotReady, 71},
      {HostError::unknownMedia, 72},
      {HostError::deviceFailure, 57},
  };
  for (const Case& c : cases) {
    // The failure is set anew for each case, and since no rename succeeds, the same two names
    // serve the whole table.
    files.failNext(Op::rename, c.error);
    EXPECT_EQ(rename("C:\\SPOOL\\OUTBOUND.PKT", "C:\\SPOOL\\X"), c.code)
        << "host error " << static_cast<int>(c.error.kind());
  }
  EXPECT_TRUE(files.hasFile("C:\\SPOOL\\OUTBOUND.PKT"));
}

}  // namespace
}  // namespace vortelin
