/*
 * Makes a fake host refuse one operation at a time and checks which error number loadConfig raises
 * for it. A table pairs host answers with two expected numbers, and a loop runs each row through
 * open, read and close, the last two sharing a number. The remaining tests set up what a row
 * cannot: a name that is no regular file, and a read that fails after an earlier one succeeded.
 */
#include <gtest/gtest.h>

#include "config/load_config.h"
#include "host/testing/fake_file_system.h"
#include "services/testing/failure_code.h"

namespace vortelin {
namespace {

using testing::failureCode;
using testing::FakeFileSystem;
using Op = FakeFileSystem::Op;

// What each answer of the host raises when opening, and when reading or
// closing, the configuration file.
struct HostErrorCase {
  HostError error;
  ErrorCode onOpen;
  ErrorCode onReadOrClose;
};

const HostErrorCase hostErrorCases[] = {
    {HostError::notFound, 53, 75},           {HostError::pathNotFound, 76, 75},
    {HostError::alreadyExists, 53, 75},      {HostError::accessDenied, 75, 75},
    {HostError::isDirectory, 75, 75},        {HostError::sharingOrLock, 70, 70},
    {HostError::crossDevice, 53, 75},        {HostError::noSuchDrive, 53, 75},
    {HostError::noCurrentDirectory, 68, 75}, {HostError::noMemory, 7, 75},
    {HostError::untrustedFile, 75, 75},      {HostError::other, 53, 75},
    {HostError::writeProtected, 70, 70},     {HostError::driveNotReady, 71, 71},
    {HostError::unknownMedia, 72, 72},       {HostError::deviceFailure, 57, 57},
};

// Four complete lines, so that loadConfig gets through its reads and reaches the close; with fewer
// it would raise 62 before the close that is meant to fail.
const char* const configFile = "x\r\ny\r\nz\r\nw\r\n";

TEST(ConfigErrorsTest, EachHostAnswerRaisesItsNumber) {
  for (const HostErrorCase& row : hostErrorCases) {
    for (Op op : {Op::open, Op::read, Op::close}) {
      FakeFileSystem files;
      files.addFile("VORTELIN.DAT", configFile);
      files.failNext(op, row.error);
      const ErrorCode expected =
          op == Op::open ? row.onOpen : row.onReadOrClose;
      EXPECT_EQ(failureCode([&] { loadConfig(files); }), expected)
          << "host error " << static_cast<int>(row.error.kind()) << ", op "
          << static_cast<int>(op);
    }
  }
}

TEST(ConfigErrorsTest, ADirectoryOfThatNameIsAnAccessError) {
  FakeFileSystem files;
  files.addDirectory("VORTELIN.DAT");
  EXPECT_EQ(failureCode([&] { loadConfig(files); }), 75);
}

TEST(ConfigErrorsTest, AnythingButARegularFileIsAnAccessErrorAndStaysUnread) {
  FakeFileSystem files;
  files.addSpecial("VORTELIN.DAT");
  EXPECT_EQ(failureCode([&] { loadConfig(files); }), 75);
  // An empty openNames alone could not tell a file never opened from one opened and closed again.
  EXPECT_EQ(files.opens, 0);
  EXPECT_TRUE(files.openNames().empty());
}

TEST(ConfigErrorsTest, AFailedReadLeavesTheFileOpenUntilTheRunEnds) {
  FakeFileSystem files;
  files.addFile("VORTELIN.DAT", configFile);
  files.readChunk = 3;  // line 1 is read, then the read of line 2 fails
  // The answers queue up: none lets the first read deliver "x\r\n", so the second read is the one
  // refused.
  files.failNext(Op::read, HostError::none);
  files.failNext(Op::read, HostError::driveNotReady);
  EXPECT_EQ(failureCode([&] { loadConfig(files); }), 71);
  EXPECT_EQ(files.openNames(), std::vector<std::string>{"VORTELIN.DAT"});
  files.closeAll();
  EXPECT_TRUE(files.openNames().empty());
}

}  // namespace
}  // namespace vortelin
