#include "host/testing/fake_file_system.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "host/testing/lookup_cases.h"
#include "host/testing/rename_refusals.h"

namespace vortelin::testing {
namespace {

// The contents of the file that `name` opens in `files`, or why it does
// not open.
std::string opened(FakeFileSystem& files, std::string_view name) {
  FileHandle file = -1;
  if (Failure error = files.open(parseDosPath(name), file);
      error != HostError::none) {
    return lookupFailure(error.error);
  }
  std::string contents;
  char buffer[3];
  std::size_t count = 0;
  do {
    EXPECT_EQ(files.read(file, buffer, count), HostError::none);
    contents.append(buffer, count);
  } while (count != 0);
  EXPECT_EQ(files.close(file), HostError::none);
  return contents;
}

// The fake finds names by the very table that the real file system is held
// against.
TEST(FakeFileSystemTest, LookupFindsEachPartAsDosWould) {
  for (const LookupCase& c : lookupCases()) {
    SCOPED_TRACE(c.what);
    FakeFileSystem files;
    for (const std::string& file : c.disk) files.addFile(file, file);
    EXPECT_EQ(opened(files, c.name), c.found);
    const HostError probed =
        files.probe(parseDosPath(c.name), FileKind::openable).error;
    if (c.found.starts_with("error ")) {
      EXPECT_NE(probed, HostError::none);
    } else {
      EXPECT_EQ(probed, HostError::none);
    }
  }
}

// The fake refuses renames by the very table that the real one is held
// against, and changes nothing when it does.
TEST(FakeFileSystemTest, RefusalsOfMissingNamesAndOtherDrives) {
  FakeFileSystem files;
  files.addFile("\\spool\\outbound.pkt", "packet");
  files.addFile("\\spool\\notadir");
  const std::map<std::string, std::string> before = files.files;
  for (const RenameRefusal& c : renameRefusals([](std::string_view relative) {
         std::string rooted(1, '\\');
         rooted += relative;
         return parseDosPath(rooted);
       })) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(files.rename(c.from, c.to), c.error);
    EXPECT_EQ(files.files, before);
  }
}

}  // namespace
}  // namespace vortelin::testing
