#include "driver/rename_file.h"

#include <gtest/gtest.h>

#include "host/testing/fake_file_system.h"
#include "services/testing/failure_code.h"

namespace vortelin {
namespace {

using testing::FakeFileSystem;
using Op = FakeFileSystem::Op;

class RenameFileTest : public ::testing::Test {
 protected:
  RenameFileTest() { files.addFile("C:\\SPOOL\\OUTBOUND.PKT", "packet"); }

  ErrorCode rename(const Text& from, const Text& to) {
    return testing::failureCode([&] { renameFile(files, from, to); });
  }

  FakeFileSystem files;
};

TEST_F(RenameFileTest, RenamesInFullForm) {
  EXPECT_EQ(rename("C:\\SPOOL\\OUTBOUND.PKT", "C:\\SPOOL\\OU060190.PK3"), 0);
  EXPECT_TRUE(files.hasFile("C:\\SPOOL\\OU060190.PK3"));
  EXPECT_FALSE(files.hasFile("C:\\SPOOL\\OUTBOUND.PKT"));

  // Relative names continue the host's working directory.
  files.currentDir = "/work/in";
  files.addFile("C:\\work\\in\\X.PKT");
  EXPECT_EQ(rename("x.pkt", "..\\in\\.\\y.pkt"), 0);
  ASSERT_EQ(files.renames.size(), 2u);
  EXPECT_EQ(files.renames[1].first, "C:\\WORK\\IN\\X.PKT");
  EXPECT_EQ(files.renames[1].second, "C:\\WORK\\IN\\Y.PKT");
}

TEST_F(RenameFileTest, RaisesTheFirstFailureOfTheFullForms) {
  struct Case {
    Text from;
    Text to;
    ErrorCode code;
  };
  const Case cases[] = {
      {"C:\\SPOOL\\OUTBOUND.PKT", "C:\\SPOOL\\OU*.PKT", errc::badFileName},
      {"C:\\SPOOL\\OUTBOUNDX.PKT", "C:\\SPOOL\\OU060190.PKT",
       errc::badFileName},
      {"C:\\SPOOL\\OUTBOUND.PKT", "E:X", errc::deviceUnavailable},
      {"E:X", "C:\\SPOOL\\A|B", errc::deviceUnavailable},
      {"C:\\SPOOL\\A|B", "E:X", errc::badFileName},
      {"\\..\\X", "E:X", errc::badFileName},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rename(c.from, c.to), c.code) << c.from << " -> " << c.to;
  }
  EXPECT_TRUE(files.renames.empty());

  files.failNext(Op::currentDirectory, HostError::noCurrentDirectory);
  EXPECT_EQ(rename("OUTBOUND.PKT", "C:\\X"), errc::deviceUnavailable);
  EXPECT_TRUE(files.renames.empty());
}

TEST_F(RenameFileTest, RefusesTheNameOfAnOpenFile) {
  files.addFile("VORTELIN.DAT");
  FileHandle handle = 0;
  ASSERT_EQ(files.open("VORTELIN.DAT", handle), HostError::none);
  EXPECT_EQ(rename("\\WORK\\vortelin.dat", "C:\\SPOOL\\X"),
            errc::fileAlreadyOpen);
  EXPECT_EQ(rename("C:\\SPOOL\\OUTBOUND.PKT", "C:vortelin.dat"),
            errc::fileAlreadyOpen);
  EXPECT_TRUE(files.renames.empty());
}

TEST_F(RenameFileTest, NumbersTheRefusalsOfTheHost) {
  // What the file system itself makes of the names.
  files.addFile("C:\\SPOOL\\TAKEN.PKT");
  files.addDirectory("C:\\SPOOL\\SUB");
  EXPECT_EQ(rename("C:\\SPOOL\\GONE.PKT", "C:\\SPOOL\\X"), errc::fileNotFound);
  EXPECT_EQ(rename("C:\\SPOOL\\OUTBOUND.PKT", "C:\\SPOOL\\TAKEN.PKT"),
            errc::fileAlreadyExists);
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
  const Case cases[] = {
      {HostError::notFound, 53},           {HostError::pathNotFound, 76},
      {HostError::alreadyExists, 58},      {HostError::accessDenied, 58},
      {HostError::isDirectory, 58},        {HostError::sharingOrLock, 70},
      {HostError::crossDevice, 74},        {HostError::noSuchDrive, 68},
      {HostError::noCurrentDirectory, 68}, {HostError::noMemory, 5},
      {HostError::tooManyOpenFiles, 5},    {HostError::other, 5},
      {HostError::writeProtected, 70},     {HostError::driveNotReady, 71},
      {HostError::unknownMedia, 72},       {HostError::deviceFailure, 57},
  };
  for (const Case& c : cases) {
    files.failNext(Op::rename, c.error);
    EXPECT_EQ(rename("C:\\SPOOL\\OUTBOUND.PKT", "C:\\SPOOL\\X"), c.code)
        << "host error " << static_cast<int>(c.error);
  }
  EXPECT_TRUE(files.hasFile("C:\\SPOOL\\OUTBOUND.PKT"));
}

}  // namespace
}  // namespace vortelin
