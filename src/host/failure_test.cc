/*
 * Pins down how a failed host call is classified and worded, from a system error number through
 * HostError to the text that a Failure tells. Most checks run over a table of rows, and each loop
 * puts the row's input into the message, so a mismatch can be traced to its row. The tests share
 * no state, so they can run in any order.
 */
#include "host/failure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace vortelin {
namespace {

// A text that does not fit is cut so that its end shows it: the last
// bytes of the capacity become "...", and nothing appended later shows.
TEST(BoundedTextTest, ATextThatDoesNotFitEndsInThreeDots) {
  // The pieces are appended in order to one text, and `held` is the whole text expected
  // afterwards.
  struct Case {
    std::vector<std::string> pieces;
    std::string held;
  };
  // With a capacity of 10, ten bytes fit exactly and stay whole, while eleven keep seven and gain
  // the dots. The cut can reach back into earlier pieces: after "abcdefghi", appending "jk" would
  // make eleven bytes, so "hi" gives way to the dots. A text already full is also cut by one more
  // byte, as "abcdefghij" plus "k" shows.
  const Case cases[] = {
      {{"abcdefghij"}, "abcdefghij"},       {{"abcde", "fghij"}, "abcdefghij"},
      {{"abcdefghijk"}, "abcdefg..."},      {{"abcdefghi", "jk"}, "abcdefg..."},
      {{"abcdefghijk", "l"}, "abcdefg..."}, {{"abcdefghij", "k"}, "abcdefg..."},
  };
  for (const Case& c : cases) {
    BoundedText<10> text;
    for (const std::string& piece : c.pieces) text.append(piece);
    EXPECT_EQ(text.text(), c.held) << c.pieces.front();
    // The expected flag is derived from `held`, so a row whose uncut text itself ended in three
    // dots would need a flag of its own.
    EXPECT_EQ(text.cut(), c.held.ends_with("...") && c.held != "abcdefghij");
  }
}

// The bound of 480 must stay above the longest text expected below; otherwise this helper would do
// the cutting and hide what the Failure did. The result is copied out because `text` ends with the
// call.
std::string told(const Failure& failure) {
  BoundedText<480> text;
  failure.tellInto(text);
  return std::string(text.text());
}

// A failure tells its call, its paths and why; one made from a kind alone
// tells nothing.
TEST(FailureTest, TellsTheCallThePathsAndWhy) {
  Failure rename(HostError{HostError::Kind::accessDenied, EACCES});
  rename.call = "rename";
  rename.path.append("spool/outbound.pkt");
  rename.target.append("spool/OU060190.PKT");
  // The reason is set by hand, so this expectation does not depend on the wording the system has
  // for EACCES.
  rename.reason = "Permission denied";
  EXPECT_EQ(told(rename),
            "rename spool/outbound.pkt to spool/OU060190.PKT: Permission "
            "denied");
  // The reason is still set here, yet the detail is expected to take its place after the colon,
  // not to follow it.
  rename.detail.append("the file spool/ou060190.pkt stands there");
  EXPECT_EQ(told(rename),
            "rename spool/outbound.pkt to spool/OU060190.PKT: the file "
            "spool/ou060190.pkt stands there");

  // With neither call nor reason set, the text starts at the path, and the words after the colon
  // can only come from the number.
  Failure open(HostError{HostError::Kind::other, 99999});
  open.path.append("VORTELIN.DAT");
  EXPECT_EQ(told(open), "VORTELIN.DAT: Unknown error 99999");

  EXPECT_EQ(told(Failure(HostError::notFound)), "");
  EXPECT_EQ(Failure(HostError::notFound), HostError::notFound);
  EXPECT_NE(Failure(HostError::notFound), HostError::pathNotFound);

  // The path is cut within its own capacity, so the reason after it still shows whole. This holds
  // only while that capacity is below 300; at 300 or more the x's would fit and no dots would
  // appear.
  Failure longPath(HostError::notFound);
  longPath.path.append(std::string(300, 'x'));
  longPath.reason = "No such file or directory";
  EXPECT_EQ(told(longPath), std::string(Failure::Path::capacity - 3, 'x') +
                                "...: No such file or directory");
}

TEST(LinuxPathOf, TheNameAsALinuxUserWritesIt) {
  // `given` is expected from the default spelling and `full` from Spelling::full; `directory` goes
  // with the default spelling, as "spool" beside "SPOOL/OUTBOUND.X.PKT" shows.
  struct Case {
    const char* name;
    const char* given;
    const char* full;
    const char* directory;
  };
  // C: disappears into the root, while D: stays as the first part of the path. A ".." cancels the
  // part before it, so A\..\B\.\X.PKT becomes B/X.PKT, but leading ones are kept because nothing
  // precedes them. The full form is in upper case and puts a dot after the eighth letter of a
  // longer base name. The root is its own directory, and an empty name gives ".".
  const Case cases[] = {
      {"SPOOL\\OUTBOUND.PKT", "SPOOL/OUTBOUND.PKT", "SPOOL/OUTBOUND.PKT",
       "SPOOL"},
      {"C:\\VAR\\SPOOL\\X.PKT", "/VAR/SPOOL/X.PKT", "/VAR/SPOOL/X.PKT",
       "/VAR/SPOOL"},
      {"spool/outboundx.pkt", "spool/outboundx.pkt", "SPOOL/OUTBOUND.X.PKT",
       "spool"},
      {"..\\..\\X.PKT", "../../X.PKT", "../../X.PKT", "../.."},
      {"A\\..\\B\\.\\X.PKT", "B/X.PKT", "B/X.PKT", "B"},
      {"X.PKT", "X.PKT", "X.PKT", "."},
      {"D:\\SPOOL\\X.PKT", "D:/SPOOL/X.PKT", "D:/SPOOL/X.PKT", "D:/SPOOL"},
      {"C:\\", "/", "/", "/"},
      {"", ".", ".", "."},
  };
  for (const Case& c : cases) {
    const DosPath name = parseDosPath(c.name);
    EXPECT_EQ(linuxPathOf(name), c.given) << c.name;
    EXPECT_EQ(linuxPathOf(name, Spelling::full), c.full) << c.name;
    EXPECT_EQ(linuxDirectoryOf(name), c.directory) << c.name;
  }
}

TEST(HostErrorOf, EveryErrorNumberTheFileCallsMeet) {
  // The two expectations differ only for ENOENT, where it matters whether the file or a directory
  // on the way to it is missing.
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
    // The call without a second argument must agree with FailedName::file, which is its default.
    EXPECT_EQ(hostErrorOf(row.error), row.file);
    EXPECT_EQ(hostErrorOf(row.error, FailedName::file), row.file);
    EXPECT_EQ(hostErrorOf(row.error, FailedName::directory), row.directory);
  }
}

TEST(HostErrorOf, OnlyDeviceErrorsAreDeviceLevel) {
  // EROFS counts as device-level although the medium itself may work, because writeProtected is
  // one of the four device kinds.
  for (int error : {EIO, ENOMEDIUM, EMEDIUMTYPE, EROFS}) {
    EXPECT_TRUE(isDeviceFailure(hostErrorOf(error))) << error;
  }
  // ENXIO speaks of a device in the system's words, but it maps to `other` and so is no device
  // failure.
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
  // Even without a number, this kind is expected to have the same words that the system gives EIO.
  EXPECT_EQ(reasonFor(HostError::deviceFailure), "Input/output error");
  // The one answer a second failure cannot change: each carries its own.
  const HostError first = hostErrorOf(EROFS), second = hostErrorOf(EIO);
  // Both answers exist before either is described, so a reason kept in shared state would show the
  // words of EIO here.
  EXPECT_EQ(reasonFor(first), "Read-only file system");
  EXPECT_EQ(reasonFor(second), "Input/output error");
  // For an unknown number reasonFor is expected to give an empty text, whereas reasonOf passes on
  // the system's "Unknown error" wording.
  EXPECT_EQ(reasonFor(hostErrorOf(99999)), "");
  EXPECT_EQ(reasonOf(EROFS), "Read-only file system");
  EXPECT_EQ(reasonOf(99999), "Unknown error 99999");
}

}  // namespace
}  // namespace vortelin
