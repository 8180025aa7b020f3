// Entries that are no regular files: under a packet's name they are no
// packet and stay where they are; under a candidate's name they count as
// taken, as every other entry does; as VORTELIN.DAT they are refused with 75
// before anything is read, and nothing the run reads can block.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "harness/program_test.h"

namespace vortelin::e2e {
namespace {

using namespace harness;

const std::vector<std::string> kSpool = {"SPOOL\\", "OUTBOUND", "PKT", "MSG"};

// Makes the entry `path` of one kind that is no regular file.
using MakeEntry = std::function<void(const std::string& path)>;

void makeFifo(const std::string& path) {
  ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
}

// A socket bound to `path`; the descriptor is left open for the run.
void makeSocket(const std::string& path) {
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof address.sun_path);
  path.copy(address.sun_path, path.size());
  ASSERT_EQ(
      ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address),
      0);
}

MakeEntry linkTo(const std::string& target) {
  return [target](const std::string& path) {
    std::filesystem::create_symlink(target, path);
  };
}

struct SpecialEntry {
  const char* name;
  MakeEntry make;
  bool opens;  // opens for reading, so a candidate of its name is taken
  // Standard error of a run that finds it in place of VORTELIN.DAT.
  const char* configErrors;
  // What stands, as the cause of the 58 under a candidate's name says,
  // when it does not open.
  const char* standing = "";
};

std::ostream& operator<<(std::ostream& out, const SpecialEntry& c) {
  return out << c.name;
}

const SpecialEntry kSpecialEntries[] = {
    {"Fifo", makeFifo, true, "vortelin: VORTELIN.DAT: not a regular file\n"},
    {"Socket", makeSocket, false,
     "vortelin: VORTELIN.DAT: not a regular file\n", "the socket"},
    {"LinkToACharacterDevice", linkTo("/dev/null"), true,
     "vortelin: VORTELIN.DAT: not a regular file\n"},
    {"LinkToAFifo", linkTo("fifo"), true,
     "vortelin: VORTELIN.DAT: not a regular file\n"},
    {"LinkToADirectory", linkTo("."), false,
     "vortelin: VORTELIN.DAT: Is a directory\n", "the symbolic link"},
};

class SpecialEntryTest : public ProgramTest,
                         public ::testing::WithParamInterface<SpecialEntry> {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (IsSkipped()) return;
    scratch_.addDirectory("SPOOL");
    // What the links to a FIFO lead to, beside the packets and beside
    // VORTELIN.DAT.
    makeFifo(scratch_ / "SPOOL/fifo");
    makeFifo(scratch_ / "fifo");
  }
  // What lies in SPOOL, each entry's type: "file", "link", "other".
  std::map<std::string, std::string> spool() const {
    std::map<std::string, std::string> kinds;
    for (const auto& entry :
         std::filesystem::directory_iterator(scratch_ / "SPOOL")) {
      const auto type = entry.symlink_status().type();
      kinds[entry.path().filename().string()] =
          type == std::filesystem::file_type::regular   ? "file"
          : type == std::filesystem::file_type::symlink ? "link"
                                                        : "other";
    }
    return kinds;
  }
};

TEST_P(SpecialEntryTest, UnderThePacketsNameIsNoPacketAndStays) {
  writeConfig(kSpool);
  GetParam().make(scratch_ / "SPOOL/OUTBOUND.PKT");
  const auto before = spool();

  RunResult result = run();

  EXPECT_EQ(readable(result.output), readable(neitherPacketFound()));
  EXPECT_EQ(spool(), before) << "nothing is renamed";
}

TEST_P(SpecialEntryTest, UnderACandidatesNameCountsAsTaken) {
  writeConfig(kSpool);
  scratch_.addFile("SPOOL/OUTBOUND.PKT", "packet");
  GetParam().make(scratch_ / "SPOOL/OU060190.PKT");

  RunResult result = run(
      {}, GetParam().opens
              ? ""
              : "vortelin: rename SPOOL/OUTBOUND.PKT to SPOOL/OU060190.PKT: " +
                    std::string(GetParam().standing) +
                    " SPOOL/OU060190.PKT stands there\n");

  // A candidate that does not open is free, and the rename onto it is
  // refused, since its name is taken.
  ExpectedReport report;
  report.packet("SPOOL\\OUTBOUND.PKT");
  if (GetParam().opens) {
    report.candidates({"SPOOL\\OU060190.PKT", "SPOOL\\OU060190.PK2"})
        .between()
        .packet("SPOOL\\OUTBOUND.MSG")
        .notFound()
        .done();
  } else {
    report.candidates({"SPOOL\\OU060190.PKT"}).trap(58);
  }
  EXPECT_EQ(readable(result.output), readable(report));
}

// As a user without rights over others' files, who may take a link of its
// own for VORTELIN.DAT (a privileged run follows none: privileged_test.cc).
TEST_P(SpecialEntryTest, InPlaceOfTheConfigurationIsRefusedUnread) {
  if (!canRunUnprivileged()) GTEST_SKIP() << "no user to run as but root";
  GetParam().make(scratch_ / "VORTELIN.DAT");
  scratch_.addFile("SPOOL/OUTBOUND.PKT", "packet");

  RunResult result = run(unprivileged(), GetParam().configErrors);

  EXPECT_EQ(readable(result.output), readable(ExpectedReport().trap(75)));
  EXPECT_EQ(scratch_.contentsOf("SPOOL/OUTBOUND.PKT"), "packet");
}

INSTANTIATE_TEST_SUITE_P(Kinds, SpecialEntryTest,
                         ::testing::ValuesIn(kSpecialEntries),
                         [](const auto& info) {
                           return std::string(info.param.name);
                         });

// A symbolic link to a regular file is a packet: the link is renamed, the
// file it leads to stays as it is.
TEST_F(ProgramTest, LinkToARegularFileIsAPacket) {
  writeConfig(kSpool);
  scratch_.addFile("SPOOL/real.pkt", "packet");
  std::filesystem::create_symlink("real.pkt", scratch_ / "SPOOL/OUTBOUND.PKT");

  RunResult result = run();

  EXPECT_EQ(readable(result.output),
            readable(ExpectedReport()
                         .packet("SPOOL\\OUTBOUND.PKT")
                         .candidates({"SPOOL\\OU060190.PKT"})
                         .between()
                         .packet("SPOOL\\OUTBOUND.MSG")
                         .notFound()
                         .done()));
  EXPECT_TRUE(std::filesystem::is_symlink(scratch_ / "SPOOL/OU060190.PKT"));
  EXPECT_EQ(scratch_.contentsOf("SPOOL/real.pkt"), "packet");
}

// VORTELIN.DAT as a FIFO whose writer never writes: a read would wait for
// ever. The writer here gives up after a while, so that a run that reads
// ends (with another report) instead of hanging the test.
TEST_F(ProgramTest, ConfigurationFifoWithASilentWriterIsNeverRead) {
  const std::string fifo = scratch_ / "VORTELIN.DAT";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const int writer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  std::mutex mutex;
  std::condition_variable done;
  bool ended = false;
  std::thread givingUp([&] {
    std::unique_lock<std::mutex> lock(mutex);
    done.wait_for(lock, std::chrono::seconds(20), [&] { return ended; });
    ::close(writer);
  });

  RunResult result = run({}, "vortelin: VORTELIN.DAT: not a regular file\n");
  {
    std::lock_guard<std::mutex> lock(mutex);
    ended = true;
  }
  done.notify_one();
  givingUp.join();

  EXPECT_EQ(readable(result.output), readable(ExpectedReport().trap(75)));
}

// VORTELIN.DAT as a link to /dev/zero: NUL bytes without end, all dropped,
// so a run that reads never ends; `timeout` ends such a run. As a user
// without rights over others' files, who may take a link of its own.
TEST_F(ProgramTest, ConfigurationLinkToAnEndlessDeviceIsNeverRead) {
  if (!canRunUnprivileged()) GTEST_SKIP() << "no user to run as but root";
  std::filesystem::create_symlink("/dev/zero", scratch_ / "VORTELIN.DAT");
  RunSetup setup = unprivileged();
  setup.program = "/usr/bin/timeout";
  setup.arguments = {"-s", "KILL", "30", programPath()};

  RunResult result = run(setup, "vortelin: VORTELIN.DAT: not a regular file\n");

  EXPECT_EQ(readable(result.output), readable(ExpectedReport().trap(75)));
}

}  // namespace
}  // namespace vortelin::e2e
