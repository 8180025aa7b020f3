#include "host/rename_no_replace-posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/rename_stash-posix.h"
#include "host/testing/scratch.h"
#include "host/unique_fd-posix.h"

namespace vortelin {
namespace {

using harness::ScratchDirectory;
using Names = std::vector<std::string>;
using Faults = std::map<std::string, int>;

// The host's calls, of which chosen ones fail with a chosen error number,
// or are preceded by what another program does at that moment. Calls are
// known by their name, and those that name files by their name and the
// last file named ("link OU1.PKT").
class ScriptedCalls : public RenameCalls {
 public:
  Faults failures;  // call -> errno
  std::map<std::string, std::function<void()>> before;
  std::vector<std::string> made;
  dev_t otherDevice = 0;  // when set, the device of every directory "."

  int renameNoReplace(int fromDirectory, const char* from, int toDirectory,
                      const char* to) override {
    if (fails("renameNoReplace")) return -1;
    return RenameCalls::renameNoReplace(fromDirectory, from, toDirectory, to);
  }
  int link(int fromDirectory, const char* from, int toDirectory,
           const char* to) override {
    if (fails("link", to)) return -1;
    return RenameCalls::link(fromDirectory, from, toDirectory, to);
  }
  int unlink(int directory, const char* name) override {
    if (fails("unlink", name)) return -1;
    return RenameCalls::unlink(directory, name);
  }
  int rename(int fromDirectory, const char* from, int toDirectory,
             const char* to) override {
    if (fails("rename", to)) return -1;
    return RenameCalls::rename(fromDirectory, from, toDirectory, to);
  }
  int status(int directory, const char* name, struct stat& status) override {
    const int result = RenameCalls::status(directory, name, status);
    if (result == 0 && otherDevice != 0 && std::string(name) == ".") {
      status.st_dev = otherDevice++;
    }
    return result;
  }
  int makeDirectory(int directory, const char* name) override {
    if (fails("makeDirectory")) return -1;
    return RenameCalls::makeDirectory(directory, name);
  }
  int lock(int fd) override {
    if (fails("lock")) return -1;
    return RenameCalls::lock(fd);
  }

 private:
  bool fails(const std::string& call, const char* name = nullptr) {
    const std::string named = name ? call + " " + name : call;
    made.push_back(named);
    for (const std::string& key : {named, call}) {
      if (const auto action = before.find(key); action != before.end()) {
        action->second();
      }
      if (const auto failure = failures.find(key); failure != failures.end()) {
        errno = failure->second;
        return true;
      }
    }
    return false;
  }
};

// The ways of a rename, by the calls that the file system refuses.
const Faults kAtomic = {};
const Faults kLinks = {{"renameNoReplace", EINVAL}};
const Faults kRenames = {{"renameNoReplace", EINVAL}, {"link", EPERM}};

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
  // What the directory holds, each file with its contents.
  std::map<std::string, std::string> files() const {
    std::map<std::string, std::string> held;
    for (const std::string& name : scratch.entries()) {
      held[name] = scratch.contentsOf(name);
    }
    return held;
  }

  ScratchDirectory scratch;
  UniqueFd directory;
  ScriptedCalls calls;
};

using Files = std::map<std::string, std::string>;

TEST_F(RenameNoReplaceTest, RenamesAtomicallyWhereTheFileSystemCan) {
  EXPECT_EQ(renameOldToNew(), HostError::none);
  EXPECT_EQ(files(), (Files{{"new", "packet"}}));
  EXPECT_EQ(calls.made, Names{"renameNoReplace"});
}

TEST_F(RenameNoReplaceTest, OtherRefusalsAreReportedWithoutFallingBack) {
  calls.failures["renameNoReplace"] = EROFS;
  EXPECT_EQ(renameOldToNew(), HostError::writeProtected);
  EXPECT_EQ(files(), (Files{{"old", "packet"}}));
  EXPECT_EQ(calls.made, Names{"renameNoReplace"});
}

// Each way renames, leaves nothing of its own behind, and takes exactly the
// calls that it needs.
TEST_F(RenameNoReplaceTest, EachWayRenamesAndLeavesNothingBehind) {
  const struct {
    Faults refused;
    Names steps;  // beyond the lock and the stash's own bookkeeping
  } ways[] = {
      {kAtomic, {"renameNoReplace"}},
      {{{"renameNoReplace", ENOSYS}},
       {"renameNoReplace", "rename c1-old", "rename l2-1-old", "link new",
        "unlink l2-1-old", "unlink lock"}},
      {kLinks,
       {"renameNoReplace", "rename c1-old", "rename l2-1-old", "link new",
        "unlink l2-1-old", "unlink lock"}},
      {{{"renameNoReplace", EINVAL}, {"link", EOPNOTSUPP}},
       {"renameNoReplace", "rename c1-old", "rename l2-1-old", "link new",
        "rename new", "unlink lock"}},
      {{{"renameNoReplace", EINVAL}, {"link", EMLINK}},
       {"renameNoReplace", "rename c1-old", "rename l2-1-old", "link new",
        "rename new", "unlink lock"}},
      {kRenames,
       {"renameNoReplace", "rename c1-old", "rename l2-1-old", "link new",
        "rename new", "unlink lock"}},
  };
  for (const auto& way : ways) {
    ScratchDirectory disk;
    disk.addFile("old", "packet");
    const UniqueFd at(::open(disk.path().c_str(), O_PATH | O_DIRECTORY));
    ScriptedCalls fresh;
    fresh.failures = way.refused;
    EXPECT_EQ(renameNoReplace(at.get(), "old", at.get(), "new", fresh),
              HostError::none);
    EXPECT_EQ(disk.entries(), Names{"new"});
    EXPECT_EQ(disk.contentsOf("new"), "packet");
    std::erase_if(fresh.made, [](const std::string& call) {
      return call == "makeDirectory" || call == "lock";
    });
    EXPECT_EQ(fresh.made, way.steps);
  }
}

// On every way an existing new name, or a missing old one, is reported and
// nothing is touched.
TEST_F(RenameNoReplaceTest, AnExistingNewNameOrAMissingOldOneChangesNothing) {
  for (const Faults& way : {kAtomic, kLinks, kRenames}) {
    ScratchDirectory disk;
    disk.addFile("old", "packet");
    disk.addFile("new", "earlier");
    const UniqueFd at(::open(disk.path().c_str(), O_PATH | O_DIRECTORY));
    ScriptedCalls fresh;
    fresh.failures = way;
    EXPECT_EQ(renameNoReplace(at.get(), "old", at.get(), "new", fresh),
              HostError::alreadyExists);
    EXPECT_EQ(renameNoReplace(at.get(), "missing", at.get(), "other", fresh),
              HostError::notFound);
    EXPECT_EQ(disk.entries(), (Names{"new", "old"}));
    EXPECT_EQ(disk.contentsOf("new"), "earlier");
    EXPECT_EQ(disk.contentsOf("old"), "packet");
  }
}

// The old name is free once the packet is taken: a mailer's next packet
// there stays where it was put.
TEST_F(RenameNoReplaceTest, APacketArrivingMeanwhileStays) {
  for (const Faults& way : {kLinks, kRenames}) {
    ScratchDirectory disk;
    disk.addFile("old", "packet");
    const UniqueFd at(::open(disk.path().c_str(), O_PATH | O_DIRECTORY));
    ScriptedCalls fresh;
    fresh.failures = way;
    for (const char* step : {"rename l2-1-old", "link new", "unlink lock"}) {
      fresh.before[step] = [&disk, step] { disk.addFile("old", step); };
    }
    EXPECT_EQ(renameNoReplace(at.get(), "old", at.get(), "new", fresh),
              HostError::none);
    EXPECT_EQ(disk.entries(), (Names{"new", "old"}));
    EXPECT_EQ(disk.contentsOf("new"), "packet");
    EXPECT_EQ(disk.contentsOf("old"), "unlink lock");
  }
}

// A packet taken but not given its new name goes back under a spelling of
// its old name that no mailer writes, with the error that stopped it.
TEST_F(RenameNoReplaceTest, APacketThatCannotBeRenamedIsGivenBack) {
  const struct {
    Faults faults;
    HostError reported;
  } cases[] = {
      {{{"renameNoReplace", EINVAL}, {"link new", EIO}},
       HostError::deviceFailure},
      {{{"renameNoReplace", EINVAL}, {"link new", EXDEV}},
       HostError::crossDevice},
      {{{"renameNoReplace", EINVAL}, {"link", EPERM}, {"rename new", EIO}},
       HostError::deviceFailure},
      {{{"renameNoReplace", EINVAL}, {"rename l2-1-old", EIO}},
       HostError::deviceFailure},
  };
  for (const auto& c : cases) {
    ScratchDirectory disk;
    disk.addFile("old", "packet");
    const UniqueFd at(::open(disk.path().c_str(), O_PATH | O_DIRECTORY));
    ScriptedCalls fresh;
    fresh.failures = c.faults;
    EXPECT_EQ(renameNoReplace(at.get(), "old", at.get(), "new", fresh),
              c.reported);
    EXPECT_EQ(disk.entries(), Names{"oLD"});
    EXPECT_EQ(disk.contentsOf("oLD"), "packet");
  }
}

// A new name that another program creates after it was found free (none
// of the spool's own programs does) is never replaced.
TEST_F(RenameNoReplaceTest, ANewNameCreatedMeanwhileIsKept) {
  calls.failures = kLinks;
  calls.before["link new"] = [this] { scratch.addFile("new", "other"); };
  EXPECT_EQ(renameOldToNew(), HostError::alreadyExists);
  EXPECT_EQ(files(), (Files{{"new", "other"}, {"oLD", "packet"}}));
}

// Where no name is left to give a packet back under, it stays in the
// stash, and the next rename there gives it back.
TEST_F(RenameNoReplaceTest, APacketWithNoNameLeftWaitsForTheNextRename) {
  scratch.addFile("x", "packet x");
  calls.failures = kLinks;
  calls.before["link new"] = [this] {
    scratch.addFile("new", "other");
    scratch.addFile("x", "next x");
  };
  EXPECT_EQ(
      renameNoReplace(directory.get(), "x", directory.get(), "new", calls),
      HostError::alreadyExists);
  EXPECT_EQ(scratch.contentsOf(".vortelin/l2-1-x"), "packet x");

  // The mailer's next packet is saved; the name is free again.
  ASSERT_EQ(::rename((scratch / "x").c_str(), (scratch / "OU2").c_str()), 0);
  scratch.addFile("y", "packet y");
  ScriptedCalls later;
  later.failures = kLinks;
  EXPECT_EQ(
      renameNoReplace(directory.get(), "y", directory.get(), "OU1", later),
      HostError::none);
  EXPECT_EQ(files(), (Files{{"OU1", "packet y"},
                            {"OU2", "next x"},
                            {"new", "other"},
                            {"old", "packet"},
                            {"x", "packet x"}}));
}

TEST_F(RenameNoReplaceTest, NamesOnTwoDevicesAreRefusedUntouched) {
  calls.failures = kLinks;
  calls.otherDevice = 1;
  EXPECT_EQ(renameOldToNew(), HostError::crossDevice);
  EXPECT_EQ(files(), (Files{{"old", "packet"}}));
}

// Without its stash the rename cannot begin; the packet stays. A lock
// file that another run may be waiting on stays too.
TEST_F(RenameNoReplaceTest, AStashThatCannotBeMadeOrLockedIsReported) {
  const struct {
    const char* call;
    int error;
    HostError reported;
    Names left;
  } cases[] = {
      {"makeDirectory", EACCES, HostError::accessDenied, {"old"}},
      {"makeDirectory", EROFS, HostError::writeProtected, {"old"}},
      {"lock", ENOLCK, HostError::sharingOrLock, {".vortelin", "old"}},
  };
  for (const auto& c : cases) {
    ScratchDirectory disk;
    disk.addFile("old", "packet");
    const UniqueFd at(::open(disk.path().c_str(), O_PATH | O_DIRECTORY));
    ScriptedCalls fresh;
    fresh.failures = kLinks;
    fresh.failures[c.call] = c.error;
    EXPECT_EQ(renameNoReplace(at.get(), "old", at.get(), "new", fresh),
              c.reported);
    EXPECT_EQ(disk.entries(), c.left) << c.call;
    EXPECT_EQ(disk.contentsOf("old"), "packet");
  }
}

// What a killed run left in the stash, and where the next rename puts it:
// a file whose link count shows another name loses its stash name, any
// other goes back under a spelling of its old name.
TEST_F(RenameNoReplaceTest, WhatAKilledRunLeftIsPutBack) {
  const struct {
    const char* left;      // in the stash
    const char* linkedAs;  // a second name of it beside the stash, or null
    Files after;           // besides "new"
  } cases[] = {
      {"c1-OTHER", nullptr, {{"oTHER", "left"}}},
      {"c7-other", nullptr, {{"oTHER", "left"}}},
      {"l1-1-OTHER", nullptr, {{"oTHER", "left"}}},
      {"l1-1-OTHER", "OU1.PKT", {{"OU1.PKT", "left"}}},
      {"l3-1-OTHER", "oTHER", {{"oTHER", "left"}}},
      {"l1-2-OTHER", "ELSEWHERE", {{"ELSEWHERE", "left"}, {"oTHER", "left"}}},
  };
  for (const Faults& way : {kLinks, kRenames}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.left);
      ScratchDirectory disk;
      disk.addFile("old", "packet");
      disk.addFile(std::string(".vortelin/") + c.left, "left");
      if (c.linkedAs) {
        ASSERT_EQ(::link((disk / ".vortelin/" + c.left).c_str(),
                         (disk / c.linkedAs).c_str()),
                  0);
      }
      const UniqueFd at(::open(disk.path().c_str(), O_PATH | O_DIRECTORY));
      ScriptedCalls fresh;
      fresh.failures = way;
      EXPECT_EQ(renameNoReplace(at.get(), "old", at.get(), "new", fresh),
                HostError::none);
      Files held;
      for (const std::string& name : disk.entries()) {
        held[name] = disk.contentsOf(name);
      }
      Files expected = c.after;
      expected["new"] = "packet";
      EXPECT_EQ(held, expected);
    }
  }
}

TEST_F(RenameNoReplaceTest, WhatTheStashDoesNotKnowStaysThere) {
  scratch.addFile(".vortelin/notes", "someone's");
  calls.failures = kLinks;
  EXPECT_EQ(renameOldToNew(), HostError::none);
  EXPECT_EQ(scratch.contentsOf(".vortelin/notes"), "someone's");
  EXPECT_EQ(scratch.contentsOf("new"), "packet");
}

TEST(PutBackNamesTest, MixedCaseSpellingsOnly) {
  const std::vector<std::string> names = putBackNames("outbound.pkt");
  ASSERT_EQ(names.size(), 2046u);
  EXPECT_EQ(names.front(), "oUTBOUND.PKT");
  EXPECT_EQ(names[1], "OuTBOUND.PKT");
  EXPECT_EQ(names.back(), "Outbound.pkt");
  EXPECT_EQ(putBackNames("OUTBOUND.PKT"), names);
  EXPECT_EQ(putBackNames("ab"), (Names{"aB", "Ab"}));
  EXPECT_EQ(putBackNames("x.1"), Names{"x.1"});
}

}  // namespace
}  // namespace vortelin
