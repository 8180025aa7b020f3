// Many runs in one spool while packets keep arriving and other programs
// keep taking dated names: no packet is ever lost or replaced. A file that
// was written is, at the end, still there under some name, with its
// contents.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "harness/program_test.h"

namespace vortelin::e2e {
namespace {

using namespace harness;

constexpr int kMostRuns = 3000;
constexpr auto kTimeBudget = std::chrono::seconds(45);
constexpr int kRunsPerDay = 4;
constexpr std::time_t kFirstDay = 631152000 + 12 * 3600;  // 1990-01-01 noon

std::time_t noonOfDay(int day) { return kFirstDay + day * 24 * 3600; }

// "OUmmddyy" for `day`, as the program builds it.
std::string datedStem(int day) {
  std::time_t when = noonOfDay(day);
  std::tm date{};
  gmtime_r(&when, &date);
  char stem[32];
  std::snprintf(stem, sizeof stem, "OU%02d%02d%02d", date.tm_mon + 1,
                date.tm_mday, date.tm_year % 100);
  return stem;
}

std::string lowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(c));
  return text;
}

// Plays the other programs of the spool: drops new packets (never onto an
// existing one: written aside, then linked to the packet's name) and takes
// dated names of the day being run and the next, as files and as
// directories. Remembers the contents of every file that it wrote.
class SpoolNeighbour {
 public:
  explicit SpoolNeighbour(std::string directory)
      : directory_(std::move(directory)) {}

  // Stops on every way out of a test, a failed assertion included: a
  // thread still running when it is destroyed would end the whole binary.
  ~SpoolNeighbour() { stop(); }

  void start() {
    worker_ = std::thread([this] { work(); });
  }
  void stop() {
    stopping_ = true;
    if (worker_.joinable()) worker_.join();
  }
  void setDay(int day) { day_ = day; }

  // Every content written, with the number of files that hold it (one).
  std::map<std::string, int> written() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return written_;
  }
  int packetsDropped() const { return packetsDropped_; }

 private:
  std::string path(const std::string& name) const {
    return directory_ + "/" + name;
  }

  // Writes `contents` to a new file aside and returns its name.
  std::string writeAside(const std::string& contents) {
    std::string name = ".aside-" + std::to_string(++serial_);
    int fd = open(path(name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) return "";
    ssize_t written = write(fd, contents.data(), contents.size());
    close(fd);
    if (written != static_cast<ssize_t>(contents.size())) return "";
    std::lock_guard<std::mutex> lock(mutex_);
    ++written_[contents];
    return name;
  }

  // Gives the file `aside` the name `name` unless that name exists; the
  // aside name goes away once it has.
  bool linkWithoutReplacing(const std::string& aside, const std::string& name) {
    if (link(path(aside).c_str(), path(name).c_str()) != 0) return false;
    unlink(path(aside).c_str());
    return true;
  }

  void work() {
    std::mt19937 random(12345);
    std::string pendingPacket;  // written aside, waiting for its name
    std::string pendingName;
    int packetSerial = 0;
    int datedSerial = 0;
    while (!stopping_) {
      if (pendingPacket.empty()) {
        pendingPacket = writeAside("packet " + std::to_string(++packetSerial));
        static const char* const kPacketNames[] = {
            "OUTBOUND.PKT", "OUTBOUND.MSG", "OUTBOUND.PKT",
            "OUTBOUND.MSG", "outbound.pkt", "Outbound.Msg"};
        pendingName = kPacketNames[random() % 6];
      }
      if (!pendingPacket.empty() &&
          linkWithoutReplacing(pendingPacket, pendingName)) {
        pendingPacket.clear();
        ++packetsDropped_;
      }

      if (random() % 3 == 0) {
        int day = day_ + static_cast<int>(random() % 2);
        std::string name = datedStem(day) + (random() % 2 ? ".PK" : ".MS");
        int counter = 1 + static_cast<int>(random() % 9);
        if (counter == 1) {
          name += name.ends_with("PK") ? "T" : "G";
        } else {
          name += static_cast<char>('0' + counter);
        }
        if (random() % 4 == 0) name = lowerCase(name);
        if (random() % 10 == 0) {
          mkdir(path(name).c_str(), 0755);
        } else {
          std::string aside =
              writeAside("dated " + std::to_string(++datedSerial));
          if (!aside.empty()) linkWithoutReplacing(aside, name);
        }
      }
      std::this_thread::sleep_for(std::chrono::microseconds(700));
    }
  }

  const std::string directory_;
  std::thread worker_;
  std::atomic<bool> stopping_ = false;
  std::atomic<int> day_ = 0;
  std::atomic<int> packetsDropped_ = 0;
  int serial_ = 0;
  mutable std::mutex mutex_;
  std::map<std::string, int> written_;
};

// The contents of every file in the scratch directory but VORTELIN.DAT, with
// the number of files that hold each.
std::map<std::string, int> contentsLeft(const ScratchDirectory& scratch) {
  std::map<std::string, int> contents;
  for (const auto& [name, data] : scratch.list()) {
    if (name == "VORTELIN.DAT" || name.ends_with('/')) continue;
    ++contents[data];
  }
  return contents;
}

bool endsWith(const std::string& text, std::string_view end) {
  return text.size() >= end.size() &&
         text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST_F(ProgramTest, NoPacketIsLostWhileOthersWriteTheSpool) {
  writeConfig({"", "OUTBOUND", "PKT", "MSG"});
  SpoolNeighbour neighbour(scratch_.path());
  neighbour.start();

  std::map<std::string, int> ends;
  int runs = 0;
  const auto deadline = std::chrono::steady_clock::now() + kTimeBudget;
  for (; runs < kMostRuns && std::chrono::steady_clock::now() < deadline;
       ++runs) {
    const int day = runs / kRunsPerDay;
    neighbour.setDay(day);
    RunSetup setup;
    setup.directory = scratch_.path();
    setup.dateTime = std::to_string(noonOfDay(day));
    RunResult result = runProgram(setup, scratch_.besidePath(""));
    ASSERT_TRUE(result.exited && result.exitStatus == 0)
        << "run " << runs << " " << describeEnd(result);
    if (endsWith(result.output, "\r\nDone ...\r\n\r\n")) {
      ++ends["completed"];
    } else if (endsWith(result.output,
                        "packets for today!  Aborting ...\r\n\r\n")) {
      ++ends["limit"];
    } else if (endsWith(result.output, " ... Aborting!\r\n\r\n")) {
      std::size_t at = result.output.rfind("Error # ");
      ++ends[result.output.substr(at, 11)];
    } else {
      ADD_FAILURE() << "run " << runs << " ended its report unexpectedly:\n"
                    << readable(result.output);
    }
  }
  neighbour.stop();

  std::string summary;
  for (const auto& [end, count] : ends) {
    summary += end + ": " + std::to_string(count) + "; ";
  }
  RecordProperty("runs", runs);
  RecordProperty("ends", summary);
  std::printf("%d runs, %d packets dropped; ends: %s\n", runs,
              neighbour.packetsDropped(), summary.c_str());
  EXPECT_GT(ends["completed"], 0) << summary;

  const std::map<std::string, int> written = neighbour.written();
  const std::map<std::string, int> left = contentsLeft(scratch_);
  for (const auto& [contents, count] : written) {
    auto found = left.find(contents);
    EXPECT_TRUE(found != left.end() && found->second == count)
        << "\"" << contents << "\" was written once and is now held by "
        << (found == left.end() ? 0 : found->second) << " files";
  }
  EXPECT_EQ(left.size(), written.size()) << "files that nobody wrote";
}

}  // namespace
}  // namespace vortelin::e2e
