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
  struct Case {
    std::vector<std::string> pieces;
    std::string held;
  };
  const Case cases[] = {
      {{"abcdefghij"}, "abcdefghij"},       {{"abcde", "fghij"}, "abcdefghij"},
      {{"abcdefghijk"}, "abcdefg..."},      {{"abcdefghi", "jk"}, "abcdefg..."},
      {{"abcdefghijk", "l"}, "abcdefg..."}, {{"abcdefghij", "k"}, "abcdefg..."},
  };
  for (const Case& c : cases) {
    BoundedText<10> text;
    for (const std::string& piece : c.pieces) text.append(piece);
    EXPECT_EQ(text.text(), c.held) << c.pieces.front();
    EXPECT_EQ(text.cut(), c.held.ends_with("...") && c.held != "abcdefghij");
  }
}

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
  rename.reason = "Permission denied";
  EXPECT_EQ(told(rename),
            "rename spool/outbound.pkt to spool/OU060190.PKT: Permission "
            "denied");
  rename.detail.append("the file spool/ou060190.pkt stands there");
  EXPECT_EQ(told(rename),
            "rename spool/outbound.pkt to spool/OU060190.PKT: the file "
            "spool/ou060190.pkt stands there");

  Failure open(HostError{HostError::Kind::other, 99999});
  open.path.append("VORTELIN.DAT");
  EXPECT_EQ(told(open), "VORTELIN.DAT: Unknown error 99999");

  EXPECT_EQ(told(Failure(HostError::notFound)), "");
  EXPECT_EQ(Failure(HostError::notFound), HostError::notFound);
  EXPECT_NE(Failure(HostError::notFound), HostError::pathNotFound);

  Failure longPath(HostError::notFound);
  longPath.path.append(std::string(300, 'x'));
  longPath.reason = "No such file or directory";
  EXPECT_EQ(told(longPath), std::string(Failure::Path::capacity - 3, 'x') +
                                "...: No such file or directory");
}

TEST(LinuxPathOf, TheNameAsALinuxUserWritesIt) {
  struct Case {
    const char* name;
    const char* given;
    const char* full;
    const char* directory;
  };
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

}  // namespace
}  // namespace vortelin
