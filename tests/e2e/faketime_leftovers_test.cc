// Leftovers of libfaketime in /dev/shm, as processes ended by a signal leave
// them, fail no run of the program: not even one that gets the PID of such
// a process. The leftovers it makes would fail the runs of other tests
// started meanwhile, so it runs alone.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <string>

#include "program_test.h"

namespace vortelin::e2e {
namespace {

constexpr int kLeftovers = 3000;
constexpr int kMostRuns = 400;
constexpr int kRunsOnLeftovers = 20;

int readNumber(const char* path) {
  std::ifstream in(path);
  int number = 0;
  in >> number;
  return number;
}

std::string leftoverPath(int pid) {
  return "/dev/shm/faketime_shm_" + std::to_string(pid);
}

// The shared memory of a killed process under libfaketime, for the next
// `count` PIDs that the system hands out; removes what it made when it goes.
class Leftovers {
 public:
  explicit Leftovers(int count) {
    const int last = readNumber("/proc/sys/kernel/ns_last_pid");
    const int most = readNumber("/proc/sys/kernel/pid_max");
    // PIDs wrap around to 300 after the largest.
    int pid = last;
    for (int made = 0; made < count; ++made) {
      pid = pid + 1 < most ? pid + 1 : 300;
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
  bool holds(int pid) const { return made_.contains(pid); }

 private:
  std::map<int, ino_t> made_;
};

TEST_F(ProgramTest, LeftoversOfKilledProcessesFailNoRun) {
  writeConfig({"", "OUTBOUND", "PKT", "MSG"});
  // The first run starts libfaketime's shared state for every later one.
  run();
  Leftovers leftovers(kLeftovers);
  int runsOnLeftovers = 0;
  for (int runs = 0; runs < kMostRuns && runsOnLeftovers < kRunsOnLeftovers;
       ++runs) {
    RunResult result = run();
    if (leftovers.holds(result.pid)) ++runsOnLeftovers;
    if (HasFailure()) break;
  }
  EXPECT_GT(runsOnLeftovers, 0) << "no run got the PID of a leftover";
}

}  // namespace
}  // namespace vortelin::e2e
