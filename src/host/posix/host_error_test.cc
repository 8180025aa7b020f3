#include "host/posix/host_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace vortelin {
namespace {

TEST(HostErrorOf, EveryErrorNumberTheFileCallsMeet) {
  struct Row {
    int error;
    HostError file;       // about the file itself
    HostError directory;  // about a directory of its path
  };
  const Row rows[] = {
      {ENOENT, HostError::notFound, HostError::pathNotFound},
      {ENOTDIR, HostError::pathNotFound, HostError::pathNotFound},
      {EEXIST, HostError::alreadyExists, HostError::alreadyExists},
      {ENOTEMPTY, HostError::alreadyExists, HostError::alreadyExists},
      {EACCES, HostError::accessDenied, HostError::accessDenied},
      {EPERM, HostError::accessDenied, HostError::accessDenied},
      {EISDIR, HostError::isDirectory, HostError::isDirectory},
      {EAGAIN, HostError::sharingOrLock, HostError::sharingOrLock},
      {EWOULDBLOCK, HostError::sharingOrLock, HostError::sharingOrLock},
      {ETXTBSY, HostError::sharingOrLock, HostError::sharingOrLock},
      {EBUSY, HostError::sharingOrLock, HostError::sharingOrLock},
      {ENOLCK, HostError::sharingOrLock, HostError::sharingOrLock},
      {EDEADLK, HostError::sharingOrLock, HostError::sharingOrLock},
      {EXDEV, HostError::crossDevice, HostError::crossDevice},
      {ENOMEM, HostError::noMemory, HostError::noMemory},
      {ENOSPC, HostError::noSpace, HostError::noSpace},
      {EDQUOT, HostError::noSpace, HostError::noSpace},
      {EROFS, HostError::writeProtected, HostError::writeProtected},
      {ENOMEDIUM, HostError::driveNotReady, HostError::driveNotReady},
      {EMEDIUMTYPE, HostError::unknownMedia, HostError::unknownMedia},
      {EIO, HostError::deviceFailure, HostError::deviceFailure},
      // Everything else is a plain refusal, no handle left among them.
      {EMFILE, HostError::other, HostError::other},
      {ENFILE, HostError::other, HostError::other},
      {ENAMETOOLONG, HostError::other, HostError::other},
      {ELOOP, HostError::other, HostError::other},
      {ENXIO, HostError::other, HostError::other},
      {EBADF, HostError::other, HostError::other},
      {EINVAL, HostError::other, HostError::other},
      {0, HostError::other, HostError::other},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.error);
    EXPECT_EQ(hostErrorOf(row.error), row.file);
    EXPECT_EQ(hostErrorOf(row.error, FailedName::file), row.file);
    EXPECT_EQ(hostErrorOf(row.error, FailedName::directory), row.directory);
  }
}

TEST(HostErrorOf, OnlyDeviceErrorsAreDeviceLevel) {
  for (int error : {EIO, ENOMEDIUM, EMEDIUMTYPE, EROFS}) {
    EXPECT_TRUE(isDeviceFailure(hostErrorOf(error))) << error;
  }
  for (int error : {ENOENT, EACCES, EAGAIN, ENXIO, EMFILE, ENOMEM}) {
    EXPECT_FALSE(isDeviceFailure(hostErrorOf(error))) << error;
  }
}

// The reason for a failure is the system's description of the error
// number that gave it, in the C locale's words, or the host layer's own
// words when no number gave it.
TEST(ReasonFor, TheSystemsWordsForTheNumberThatGaveTheFailure) {
  const HostError refused = hostErrorOf(EACCES);
  EXPECT_EQ(refused, HostError::accessDenied);
  EXPECT_EQ(refused.number(), EACCES);
  EXPECT_EQ(reasonFor(refused), "Permission denied");
  EXPECT_EQ(reasonFor(hostErrorOf(ENOENT, FailedName::directory)),
            "No such file or directory");
  EXPECT_EQ(reasonFor(hostErrorOf(EEXIST)), "File exists");
  // A failure found without a number, or whose number stands for another
  // kind, has words of its own.
  EXPECT_EQ(reasonFor(HostError::alreadyExists), "the new name is taken");
  EXPECT_EQ(reasonFor(HostError{HostError::Kind::alreadyExists, EACCES}),
            "the new name is taken");
  EXPECT_EQ(reasonFor(HostError::notRegularFile), "not a regular file");
  EXPECT_EQ(reasonFor(HostError::deviceFailure), "Input/output error");
  // The one answer a second failure cannot change: each carries its own.
  const HostError first = hostErrorOf(EROFS), second = hostErrorOf(EIO);
  EXPECT_EQ(reasonFor(first), "Read-only file system");
  EXPECT_EQ(reasonFor(second), "Input/output error");
  EXPECT_EQ(reasonFor(hostErrorOf(99999)), "");
  EXPECT_EQ(reasonOf(EROFS), "Read-only file system");
  EXPECT_EQ(reasonOf(99999), "Unknown error 99999");
}

}  // namespace
}  // namespace vortelin
