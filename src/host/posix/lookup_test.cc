#include "host/posix/lookup.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "harness/scratch.h"
#include "host/posix/unique_fd.h"

namespace vortelin {
namespace {

using harness::ScratchDirectory;

TEST(OpenEntry, ExactSpellingIsOpenedWithoutAVariantLookup) {
  ScratchDirectory scratch;
  scratch.addFile("x.pkt", "lower");
  scratch.addFile("X.PKT", "upper");
  const UniqueFd directory(::open(scratch.path().c_str(), O_PATH));
  UniqueFd file;
  ASSERT_EQ(openEntry(directory.get(), EntryName("X.PKT"), Lookup::rename,
                      O_RDONLY, FailedName::file, file),
            HostError::none);
  char contents[8] = {};
  ASSERT_EQ(::read(file.get(), contents, sizeof contents), 5);
  EXPECT_STREQ(contents, "upper");
}

TEST(OpenEntry, MissingEntryIsReportedForItsRole) {
  ScratchDirectory scratch;
  const UniqueFd directory(::open(scratch.path().c_str(), O_PATH));
  UniqueFd fd;
  EXPECT_EQ(openEntry(directory.get(), EntryName("NONE"), Lookup::rename,
                      O_RDONLY, FailedName::file, fd),
            HostError::notFound);
  EXPECT_EQ(openEntry(directory.get(), EntryName("NONE"), Lookup::rename,
                      O_PATH | O_DIRECTORY, FailedName::directory, fd),
            HostError::pathNotFound);
  EXPECT_EQ(openEntry(directory.get(), EntryName("A/B"), Lookup::rename,
                      O_RDONLY, FailedName::file, fd),
            HostError::notFound);
}

}  // namespace
}  // namespace vortelin
