#include "host/rename_no_replace-posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "host/testing/scratch_directory.h"
#include "host/unique_fd-posix.h"

namespace vortelin {
namespace {

using testing::ScratchDirectory;
using Names = std::vector<std::string>;

// The host's calls, of which chosen ones fail with a chosen error number;
// every call is recorded by name.
class ScriptedCalls : public RenameCalls {
 public:
  std::map<std::string, int> failures;  // call name -> errno
  std::vector<std::string> made;

  int renameNoReplace(int fromDirectory, const char* from, int toDirectory,
                      const char* to) override {
    if (fails("renameNoReplace")) return -1;
    return RenameCalls::renameNoReplace(fromDirectory, from, toDirectory, to);
  }
  int link(int fromDirectory, const char* from, int toDirectory,
           const char* to) override {
    if (fails("link")) return -1;
    return RenameCalls::link(fromDirectory, from, toDirectory, to);
  }
  int unlink(int directory, const char* name) override {
    if (fails("unlink " + std::string(name))) return -1;
    return RenameCalls::unlink(directory, name);
  }
  int createExclusive(int directory, const char* name) override {
    if (fails("createExclusive")) return -1;
    return RenameCalls::createExclusive(directory, name);
  }
  int rename(int fromDirectory, const char* from, int toDirectory,
             const char* to) override {
    if (fails("rename")) return -1;
    return RenameCalls::rename(fromDirectory, from, toDirectory, to);
  }
  int close(int fd) override {
    if (fails("close")) {
      RenameCalls::close(fd);
      return -1;
    }
    return RenameCalls::close(fd);
  }

 private:
  bool fails(const std::string& call) {
    made.push_back(call);
    const auto failure = failures.find(call);
    if (failure == failures.end()) return false;
    errno = failure->second;
    return true;
  }
};

class RenameNoReplaceTest : public ::testing::Test {
 protected:
  RenameNoReplaceTest() {
    scratch.addFile("old", "packet");
    directory.reset(::open(scratch.path().c_str(), O_PATH | O_DIRECTORY));
  }
  HostError renameOldToNew() {
    return renameNoReplace(directory.get(), "old", directory.get(), "new",
                           calls);
  }
  void expectRenamed() {
    EXPECT_EQ(scratch.entries(), Names{"new"});
    EXPECT_EQ(scratch.contentsOf("new"), "packet");
  }
  void expectUntouched() {
    EXPECT_EQ(scratch.entries(), Names{"old"});
    EXPECT_EQ(scratch.contentsOf("old"), "packet");
  }

  ScratchDirectory scratch;
  UniqueFd directory;
  ScriptedCalls calls;
};

TEST_F(RenameNoReplaceTest, RenamesAtomicallyWhereTheFileSystemCan) {
  EXPECT_EQ(renameOldToNew(), HostError::none);
  expectRenamed();
  EXPECT_EQ(calls.made, Names{"renameNoReplace"});
}

TEST_F(RenameNoReplaceTest, AnExistingNameIsKept) {
  scratch.addFile("new", "earlier");
  EXPECT_EQ(renameOldToNew(), HostError::alreadyExists);
  EXPECT_EQ(scratch.contentsOf("new"), "earlier");
  EXPECT_EQ(scratch.contentsOf("old"), "packet");
  EXPECT_EQ(calls.made, Names{"renameNoReplace"});
}

TEST_F(RenameNoReplaceTest, OtherRefusalsAreReportedWithoutFallingBack) {
  calls.failures["renameNoReplace"] = EROFS;
  EXPECT_EQ(renameOldToNew(), HostError::writeProtected);
  expectUntouched();
  EXPECT_EQ(calls.made, Names{"renameNoReplace"});
}

TEST_F(RenameNoReplaceTest, WithoutNoReplaceItLinksAndUnlinks) {
  for (int unsupported : {EINVAL, ENOSYS}) {
    SCOPED_TRACE(unsupported);
    ScriptedCalls fresh;
    fresh.failures["renameNoReplace"] = unsupported;
    ScratchDirectory disk;
    disk.addFile("old", "packet");
    const UniqueFd at(::open(disk.path().c_str(), O_PATH | O_DIRECTORY));
    EXPECT_EQ(renameNoReplace(at.get(), "old", at.get(), "new", fresh),
              HostError::none);
    EXPECT_EQ(disk.entries(), Names{"new"});
    EXPECT_EQ(fresh.made, (Names{"renameNoReplace", "link", "unlink old"}));
  }
}

TEST_F(RenameNoReplaceTest, TheLinkRefusesAnExistingName) {
  calls.failures["renameNoReplace"] = EINVAL;
  scratch.addFile("new", "earlier");
  EXPECT_EQ(renameOldToNew(), HostError::alreadyExists);
  EXPECT_EQ(scratch.contentsOf("new"), "earlier");
  EXPECT_EQ(scratch.contentsOf("old"), "packet");
  EXPECT_EQ(calls.made, (Names{"renameNoReplace", "link"}));
}

TEST_F(RenameNoReplaceTest, AFailedUnlinkUndoesTheLink) {
  calls.failures["renameNoReplace"] = EINVAL;
  calls.failures["unlink old"] = EACCES;
  EXPECT_EQ(renameOldToNew(), HostError::accessDenied);
  expectUntouched();
  EXPECT_EQ(calls.made,
            (Names{"renameNoReplace", "link", "unlink old", "unlink new"}));
}

TEST_F(RenameNoReplaceTest, OtherLinkFailuresAreReported) {
  calls.failures["renameNoReplace"] = EINVAL;
  calls.failures["link"] = EIO;
  EXPECT_EQ(renameOldToNew(), HostError::deviceFailure);
  expectUntouched();
  EXPECT_EQ(calls.made, (Names{"renameNoReplace", "link"}));
}

TEST_F(RenameNoReplaceTest, WithoutLinksItRenamesOntoAReservation) {
  for (int unsupported : {EPERM, EOPNOTSUPP, EMLINK}) {
    SCOPED_TRACE(unsupported);
    ScriptedCalls fresh;
    fresh.failures["renameNoReplace"] = EINVAL;
    fresh.failures["link"] = unsupported;
    ScratchDirectory disk;
    disk.addFile("old", "packet");
    const UniqueFd at(::open(disk.path().c_str(), O_PATH | O_DIRECTORY));
    EXPECT_EQ(renameNoReplace(at.get(), "old", at.get(), "new", fresh),
              HostError::none);
    EXPECT_EQ(disk.entries(), Names{"new"});
    EXPECT_EQ(disk.contentsOf("new"), "packet");
    EXPECT_EQ(fresh.made, (Names{"renameNoReplace", "link", "createExclusive",
                                 "close", "rename"}));
  }
}

TEST_F(RenameNoReplaceTest, TheReservationRefusesAnExistingName) {
  calls.failures["renameNoReplace"] = EINVAL;
  calls.failures["link"] = EPERM;
  scratch.addFile("new", "earlier");
  EXPECT_EQ(renameOldToNew(), HostError::alreadyExists);
  EXPECT_EQ(scratch.contentsOf("new"), "earlier");
  EXPECT_EQ(scratch.contentsOf("old"), "packet");
  EXPECT_EQ(calls.made, (Names{"renameNoReplace", "link", "createExclusive"}));
}

TEST_F(RenameNoReplaceTest, AReservationThatCannotBeMadeIsReported) {
  calls.failures["renameNoReplace"] = EINVAL;
  calls.failures["link"] = EPERM;
  calls.failures["createExclusive"] = EACCES;
  EXPECT_EQ(renameOldToNew(), HostError::accessDenied);
  expectUntouched();
}

TEST_F(RenameNoReplaceTest, AFailedRenameOntoTheReservationRemovesIt) {
  calls.failures["renameNoReplace"] = EINVAL;
  calls.failures["link"] = EOPNOTSUPP;
  calls.failures["rename"] = EIO;
  EXPECT_EQ(renameOldToNew(), HostError::deviceFailure);
  expectUntouched();
  EXPECT_EQ(calls.made, (Names{"renameNoReplace", "link", "createExclusive",
                               "close", "rename", "unlink new"}));
}

TEST_F(RenameNoReplaceTest, AFailedCloseOfTheReservationRemovesIt) {
  calls.failures["renameNoReplace"] = EINVAL;
  calls.failures["link"] = EPERM;
  calls.failures["close"] = EIO;
  EXPECT_EQ(renameOldToNew(), HostError::deviceFailure);
  expectUntouched();
  EXPECT_EQ(calls.made, (Names{"renameNoReplace", "link", "createExclusive",
                               "close", "unlink new"}));
}

TEST_F(RenameNoReplaceTest, AnInterruptedCloseOfTheReservationIsNoFailure) {
  calls.failures["renameNoReplace"] = EINVAL;
  calls.failures["link"] = EPERM;
  calls.failures["close"] = EINTR;
  EXPECT_EQ(renameOldToNew(), HostError::none);
  expectRenamed();
}

TEST_F(RenameNoReplaceTest, AMissingOldNameIsNotFoundOnEveryWay) {
  for (const std::map<std::string, int>& way :
       {std::map<std::string, int>{},
        std::map<std::string, int>{{"renameNoReplace", EINVAL}},
        std::map<std::string, int>{{"renameNoReplace", EINVAL},
                                   {"link", EPERM}}}) {
    ScriptedCalls fresh;
    fresh.failures = way;
    EXPECT_EQ(renameNoReplace(directory.get(), "missing", directory.get(),
                              "new", fresh),
              HostError::notFound);
    expectUntouched();
  }
}

}  // namespace
}  // namespace vortelin
