// Runs whose file system cannot rename without replacing (renameat2 fails
// with EINVAL; for the second way links fail too) save packets while a
// mailer keeps dropping new ones onto the fixed name with a rename and a
// tosser keeps moving dated names out of the spool, two runs at a time:
// every packet the mailer dropped is, at the end, in exactly one file,
// whether the runs end by themselves or are killed at random moments of a
// slowed-down rename.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "harness/fault_test.h"

namespace vortelin::fault {
namespace {

using namespace harness;

constexpr auto kStressBudget = std::chrono::seconds(6);
constexpr auto kKillBudget = std::chrono::seconds(6);
constexpr auto kDrainBudget = std::chrono::seconds(2);
constexpr int kLongestKillDelayMs = 40;
// Slows the steps of a rename down, so that a kill finds the run between
// two of them.
constexpr const char* kSlowSteps =
    ";renameat=DELAY3;linkat=DELAY3;unlinkat=DELAY3";

struct Fallback {
  const char* name;
  const char* faults;
  // A kill between the link to the new name and the removal of the queue
  // name, with the tosser taking the new name away before the next run,
  // leaves a second copy: link counts cannot tell that case from a hard
  // link made since by a backup, and a copy too many beats a packet lost.
  bool killsMayDouble;
};

void PrintTo(const Fallback& fallback, std::ostream* out) {
  *out << fallback.name;
}

constexpr Fallback kFallbacks[] = {
    {"links", "renameat2=EINVAL", true},
    {"renames", "renameat2=EINVAL;linkat=EPERM", false},
};

// "OUmmddyy.PKn" and the like, in any case.
bool isDatedName(std::string_view name) {
  if (name.size() != 12 || name[8] != '.') return false;
  if ((name[0] | 0x20) != 'o' || (name[1] | 0x20) != 'u') return false;
  for (std::size_t i = 2; i < 8; ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
  }
  return true;
}

std::vector<std::string> entriesOf(const std::string& directory) {
  std::vector<std::string> names;
  DIR* listing = opendir(directory.c_str());
  if (listing == nullptr) return names;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(listing);
  return names;
}

// A worker thread that repeats one step until stopped, and is stopped on
// every way out of the test.
class Worker {
 public:
  explicit Worker(std::function<void()> step)
      : thread_([this, step = std::move(step)] {
          while (!stopping_) step();
        }) {}
  ~Worker() { stop(); }
  void stop() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::atomic<bool> stopping_ = false;
  std::thread thread_;
};

// The spool and its neighbours. The tosser moves every dated name out to
// OUT now and then, as a program that takes saved packets on does. The
// mailer writes each packet in MAIL and renames it onto SPOOL/OUTBOUND.PKT,
// but only where that name is free or what stands there also stands under
// a dated name, or was tossed: so that every packet lost is the saver's.
class Neighbours {
 public:
  explicit Neighbours(const std::string& root)
      : spool_(root + "/SPOOL"), out_(root + "/OUT"), mail_(root + "/MAIL") {
    std::filesystem::create_directories(spool_);
    std::filesystem::create_directories(out_);
    std::filesystem::create_directories(mail_);
  }

  void start() {
    tosser_ = std::make_unique<Worker>([this] { toss(); });
    mailer_ = std::make_unique<Worker>([this] { mail(); });
  }
  void stopMailer() { mailer_.reset(); }
  void stop() {
    mailer_.reset();
    tosser_.reset();
  }

  int dropped() const { return dropped_; }
  std::set<std::string> written() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return written_;
  }
  const std::string& spool() const { return spool_; }
  const std::string& out() const { return out_; }

 private:
  void toss() {
    for (const std::string& name : entriesOf(spool_)) {
      if (!isDatedName(name)) continue;
      struct stat status;
      const std::string from = spool_ + "/" + name;
      if (lstat(from.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        continue;
      }
      const std::string to = out_ + "/" + std::to_string(++tossed_);
      if (rename(from.c_str(), to.c_str()) == 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        tossedFiles_.insert(status.st_ino);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  bool savedElsewhere(ino_t file) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (tossedFiles_.contains(file)) return true;
    }
    for (const std::string& name : entriesOf(spool_)) {
      struct stat status;
      if (isDatedName(name) &&
          lstat((spool_ + "/" + name).c_str(), &status) == 0 &&
          status.st_ino == file) {
        return true;
      }
    }
    return false;
  }

  void mail() {
    const std::string fixed = spool_ + "/OUTBOUND.PKT";
    struct stat status;
    const bool free = lstat(fixed.c_str(), &status) != 0 && errno == ENOENT;
    if (free ||
        (status.st_ino == lastDropped_ && savedElsewhere(lastDropped_))) {
      const std::string contents = "packet " + std::to_string(dropped_ + 1);
      const std::string aside = mail_ + "/next";
      std::ofstream(aside, std::ios::binary) << contents;
      struct stat written;
      if (lstat(aside.c_str(), &written) == 0 &&
          rename(aside.c_str(), fixed.c_str()) == 0) {
        lastDropped_ = written.st_ino;
        ++dropped_;
        std::lock_guard<std::mutex> lock(mutex_);
        written_.insert(contents);
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }

  const std::string spool_, out_, mail_;
  mutable std::mutex mutex_;
  std::set<std::string> written_;
  std::set<ino_t> tossedFiles_;
  std::atomic<int> dropped_ = 0;
  ino_t lastDropped_ = 0;
  int tossed_ = 0;
  std::unique_ptr<Worker> tosser_, mailer_;
};

class RenameFallbackTest : public ProgramTest,
                           public testing::WithParamInterface<Fallback> {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (IsSkipped()) return;
    writeConfig({"SPOOL\\", "OUTBOUND", "PKT", "MSG"});
  }

  RunSetup setupWith(const std::string& faults) const {
    RunSetup setup;
    setup.directory = scratch_.path();
    setup.preload = {faultLibrary()};
    setup.environment = {"VORTELIN_FAULTS=" + faults};
    return setup;
  }

  // Two runs at a time, each by `runOne`, until `budget` has passed.
  void runTwoAtATime(std::chrono::seconds budget,
                     const std::function<void(int)>& runOne) {
    const auto deadline = std::chrono::steady_clock::now() + budget;
    std::vector<std::thread> runners;
    for (int runner = 0; runner < 2; ++runner) {
      runners.emplace_back([&, runner] {
        while (std::chrono::steady_clock::now() < deadline) runOne(runner);
      });
    }
    for (std::thread& runner : runners) runner.join();
  }

  // A run that must end by itself with status 0.
  void runToItsEnd(const RunSetup& setup, int runner) {
    const RunResult result =
        runProgram(setup, scratch_.path() + "/RUN" + std::to_string(runner));
    std::lock_guard<std::mutex> lock(mutex_);
    ++runs_;
    if (!result.exited || result.exitStatus != 0) {
      ADD_FAILURE() << describeEnd(result);
    } else if (result.output.ends_with("\r\nDone ...\r\n\r\n")) {
      ++ends_["done"];
    } else {
      const std::size_t at = result.output.rfind("Error");
      ++ends_[at == std::string::npos ? "other" : result.output.substr(at, 11)];
    }
  }

  // Every packet dropped stands in exactly one file, in the spool or
  // tossed, and nothing else does; nothing is held in the stash.
  void expectEveryPacketOnce(const Neighbours& neighbours) {
    std::map<std::string, int> held;
    for (const auto& [name, contents] : scratch_.list("SPOOL")) {
      if (name.ends_with('/')) continue;
      EXPECT_FALSE(name.starts_with(".vortelin/"))
          << name << " (\"" << contents << "\") is still in the stash";
      ++held[contents];
    }
    for (const auto& [name, contents] : scratch_.list("OUT")) ++held[contents];
    int lost = 0, doubled = 0;
    for (const std::string& packet : neighbours.written()) {
      const auto found = held.find(packet);
      if (found == held.end()) {
        ++lost;
        ADD_FAILURE() << "\"" << packet << "\" was lost";
      } else {
        if (found->second > 1) {
          ++doubled;
          if (killed_ == 0 || !GetParam().killsMayDouble) {
            ADD_FAILURE() << "\"" << packet << "\" stands in " << found->second
                          << " files";
          }
        }
        held.erase(found);
      }
    }
    for (const auto& [contents, count] : held) {
      ADD_FAILURE() << count << " file(s) hold \"" << contents
                    << "\", which no mailer wrote";
    }
    std::string summary;
    for (const auto& [end, count] : ends_) {
      summary += end + ": " + std::to_string(count) + "; ";
    }
    std::printf(
        "%s: %d runs (%d killed), %d packets, %d lost, %d doubled; %s\n",
        GetParam().name, runs_, killed_, neighbours.dropped(), lost, doubled,
        summary.c_str());
    EXPECT_GT(ends_["done"], 0) << summary;
  }

  std::mutex mutex_;
  int runs_ = 0;
  int killed_ = 0;
  std::map<std::string, int> ends_;
};

TEST_P(RenameFallbackTest, NoPacketIsLostOrDoubledWhileOthersWorkTheSpool) {
  Neighbours neighbours(scratch_.path());
  neighbours.start();
  const RunSetup setup = setupWith(GetParam().faults);
  runTwoAtATime(kStressBudget, [&](int runner) { runToItsEnd(setup, runner); });
  neighbours.stop();
  expectEveryPacketOnce(neighbours);
}

// Starts the program as runProgram() does, output thrown away, and kills it
// with SIGKILL after `delay` unless it has ended by then.
bool runAndKill(const RunSetup& setup, std::chrono::milliseconds delay) {
  const pid_t child = startProgram(setup, "/dev/null", "/dev/null");
  std::this_thread::sleep_for(delay);
  kill(child, SIGKILL);  // an ended run waits as a zombie: no other process
  const RunResult result = waitForProgram(child);
  return !result.exited && result.signal == SIGKILL;
}

TEST_P(RenameFallbackTest, NoPacketIsLostWhenRunsAreKilledMidRename) {
  Neighbours neighbours(scratch_.path());
  neighbours.start();
  const RunSetup slowed =
      setupWith(std::string(GetParam().faults) + kSlowSteps);
  runTwoAtATime(kKillBudget, [&](int runner) {
    thread_local std::mt19937 random(1234 + runner);
    const std::chrono::milliseconds delay(random() % kLongestKillDelayMs);
    const bool killed = runAndKill(slowed, delay);
    std::lock_guard<std::mutex> lock(mutex_);
    ++runs_;
    killed_ += killed ? 1 : 0;
  });
  // Runs that end by themselves put back what the killed ones left.
  const RunSetup setup = setupWith(GetParam().faults);
  runTwoAtATime(kDrainBudget, [&](int runner) { runToItsEnd(setup, runner); });
  neighbours.stopMailer();
  for (int run = 0; run < 4; ++run) runToItsEnd(setup, 0);
  neighbours.stop();
  EXPECT_GT(killed_, 0);
  expectEveryPacketOnce(neighbours);
}

INSTANTIATE_TEST_SUITE_P(EachFallback, RenameFallbackTest,
                         testing::ValuesIn(kFallbacks),
                         [](const testing::TestParamInfo<Fallback>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace vortelin::fault
