/*
 * Checks the existence test against a fake file system. The first test asks about files that are
 * present, absent or hidden behind a directory; the second makes the probe of a present file fail
 * in a different way for each row and sorts those failures into a plain no and a raised number.
 */
#include "driver/save_packet.h"

#include <gtest/gtest.h>

#include "host/testing/fake_file_system.h"
#include "services/run_error.h"

namespace vortelin {
namespace {

using testing::FakeFileSystem;

TEST(FileExistsTest, AnswersWhetherTheFileCanBeOpened) {
  FakeFileSystem files;
  files.addFile("C:\\SPOOL\\OUTBOUND.PKT");
  files.addFile("LOCAL.PKT");
  files.addDirectory("C:\\SPOOL\\DIR.PKT");
  EXPECT_TRUE(fileExists(files, parseDosPath("C:\\SPOOL\\OUTBOUND.PKT"),
                         FileKind::openable));
  EXPECT_TRUE(fileExists(files, parseDosPath("LOCAL.PKT"), FileKind::openable));
  EXPECT_FALSE(fileExists(files, parseDosPath("C:\\SPOOL\\OUTBOUND.MSG"),
                          FileKind::openable));
  // The entry is there, but as a directory, so presence alone is not enough for a yes.
  EXPECT_FALSE(fileExists(files, parseDosPath("C:\\SPOOL\\DIR.PKT"),
                          FileKind::openable));
  EXPECT_FALSE(fileExists(files, parseDosPath("C:\\NOSPOOL\\OUTBOUND.PKT"),
                          FileKind::openable));
  // The name reaches the host as it stands.
  EXPECT_EQ(files.probes.back(), "C:\\NOSPOOL\\OUTBOUND.PKT");
}

TEST(FileExistsTest, RaisesOnlyFailuresOfTheDevice) {
  struct Case {
    HostError error;
    ErrorCode code;  // 0: the answer is no
  };
  const Case cases[] = {
      {HostError::notFound, 0},        {HostError::pathNotFound, 0},
      {HostError::accessDenied, 0},    {HostError::isDirectory, 0},
      {HostError::sharingOrLock, 0},   {HostError::noSuchDrive, 0},
      {HostError::noMemory, 0},        {HostError::other, 0},
      {HostError::writeProtected, 70}, {HostError::driveNotReady, 71},
      {HostError::unknownMedia, 72},   {HostError::deviceFailure, 57},
  };
  for (const Case& c : cases) {
    FakeFileSystem files;
    // The file is present, so a no can come only from the failure set up next.
    files.addFile("C:\\SPOOL\\OUTBOUND.PKT");
    files.failNext(FakeFileSystem::Op::probe, c.error);
    ErrorCode raised = 0;
    // Starts as true so that a row expecting no passes only when the call really returned false.
    bool exists = true;
    try {
      exists = fileExists(files, parseDosPath("C:\\SPOOL\\OUTBOUND.PKT"),
                          FileKind::openable);
    } catch (const RunError& failure) {
      raised = failure.code;
    }
    EXPECT_EQ(raised, c.code)
        << "host error " << static_cast<int>(c.error.kind());
    // When a number was raised, the assignment never happened: for driveNotReady `raised` is 71
    // and `exists` still holds its initial true, so it is checked only in rows with code 0.
    if (c.code == 0) {
      EXPECT_FALSE(exists);
    }
  }
}

}  // namespace
}  // namespace vortelin
