// Leftovers of libfaketime in /dev/shm, as processes ended by a signal leave
// them, fail no run of the program: not even one that gets the PID of such
// a process, whoever left it there. The leftovers it makes would fail the
// runs of other tests started meanwhile, so it runs alone.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "harness/program_test.h"

namespace vortelin::e2e {
namespace {

using namespace harness;

constexpr int kLeftovers = 3000;
constexpr int kMostRuns = 400;
constexpr int kRunsOnLeftovers = 20;
// How many of the PIDs handed out next are looked at before each run: the
// run gets one of them unless other processes take as many meanwhile.
constexpr int kPidsAhead = 64;

int readNumber(const char* path) {
  std::ifstream in(path);
  int number = 0;
  in >> number;
  return number;
}

std::string leftoverPath(int pid) {
  return "/dev/shm/faketime_shm_" + std::to_string(pid);
}

std::string semaphoreLeftoverPath(int pid) {
  return "/dev/shm/sem.faketime_sem_" + std::to_string(pid);
}

// The next `count` PIDs that the system hands out, unless other processes
// take some first.
std::vector<int> nextPids(int count) {
  const int last = readNumber("/proc/sys/kernel/ns_last_pid");
  const int most = readNumber("/proc/sys/kernel/pid_max");
  std::vector<int> pids;
  // PIDs wrap around to 300 after the largest.
  int pid = last;
  for (int taken = 0; taken < count; ++taken) {
    pid = pid + 1 < most ? pid + 1 : 300;
    pids.push_back(pid);
  }
  return pids;
}

// Those of the next `count` PIDs under which a leftover stands now, whoever
// left it: these tests, or a process killed long ago.
std::set<int> nextPidsOnLeftovers(int count) {
  std::set<int> onLeftovers;
  for (int pid : nextPids(count)) {
    struct stat file {};
    if (stat(leftoverPath(pid).c_str(), &file) == 0 ||
        stat(semaphoreLeftoverPath(pid).c_str(), &file) == 0) {
      onLeftovers.insert(pid);
    }
  }
  return onLeftovers;
}

// The shared memory of a killed process under libfaketime, for those of the
// next `count` PIDs that the system hands out where none stands yet; removes
// what it made when it goes. The shared memory alone, without the semaphore
// beside it: where the semaphore stands too, libfaketime starts without a
// shared state instead of failing, and a run that does not remove what
// stands under its PID would go unnoticed.
class Leftovers {
 public:
  explicit Leftovers(int count) {
    for (int pid : nextPids(count)) {
      int fd = open(leftoverPath(pid).c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd < 0) continue;  // another process's own: left alone
      struct stat made_file {};
      if (fstat(fd, &made_file) == 0) made_[pid] = made_file.st_ino;
      close(fd);
    }
  }
  // Removes only what is still the empty file it made: a run that got the
  // PID has put its own in its place.
  ~Leftovers() {
    for (const auto& [pid, inode] : made_) {
      struct stat now {};
      if (stat(leftoverPath(pid).c_str(), &now) == 0 && now.st_ino == inode &&
          now.st_size == 0) {
        unlink(leftoverPath(pid).c_str());
      }
    }
  }

 private:
  std::map<int, ino_t> made_;
};

TEST_F(ProgramTest, LeftoversOfKilledProcessesFailNoRun) {
  writeConfig({"", "OUTBOUND", "PKT", "MSG"});
  // A run before any leftover of these tests stands.
  run();
  Leftovers leftovers(kLeftovers);
  int runsOnLeftovers = 0;
  for (int runs = 0; runs < kMostRuns && runsOnLeftovers < kRunsOnLeftovers;
       ++runs) {
    const std::set<int> onLeftovers = nextPidsOnLeftovers(kPidsAhead);
    RunResult result = run();
    if (onLeftovers.contains(result.pid)) ++runsOnLeftovers;
    if (HasFailure()) break;
  }
  EXPECT_GT(runsOnLeftovers, 0) << "no run got the PID of a leftover";
}

}  // namespace
}  // namespace vortelin::e2e
