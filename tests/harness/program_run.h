#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace vortelin::harness {

// A user a run can become: its user and group, with no further groups.
struct RunAs {
  uid_t uid;
  gid_t gid;
};

// The user "nobody" of the host, the other user of the tests that a run
// as root must not obey; nothing when the host has none, or when it cannot
// start the built program (a build in a directory only its owner may
// enter).
std::optional<RunAs> nobodyUser();

// How the built program is started for one run.
struct RunSetup {
  // The working directory.
  std::string directory;
  // The program to start; empty for the built vortelin.
  std::string program;
  // The arguments after the program's name; none by default.
  std::vector<std::string> arguments;
  // The date and time the program sees, from which its clock runs on: a
  // local time ("1990-06-01 12:00:00"), or an instant in seconds since
  // 1970 ("644283000"). The time zone is UTC unless `environment` sets TZ.
  std::string dateTime = "1990-06-01 12:00:00";
  // Libraries preloaded ahead of libfaketime (a fault injector, say).
  std::vector<std::string> preload;
  // Whether libfaketime fixes the date; without it the run sees the real
  // date (libfaketime needs memory of its own, say).
  bool fixedDate = true;
  // The limit of the run's address space in KiB; none when 0.
  long addressSpaceLimitKb = 0;
  // Further NAME=value settings of the program's environment; each replaces
  // the harness's own setting of that name.
  std::vector<std::string> environment;
  // The user the run becomes (a test run as root only); the test's own
  // when unset. Standard output and error are opened before, as the test's.
  std::optional<RunAs> user;
};

// How one run ended and what it wrote.
struct RunResult {
  int pid = 0;              // the run's process id
  bool exited = false;      // ended by exit, not by a signal
  int exitStatus = -1;      // when exited
  int signal = 0;           // when ended by a signal
  std::string output;       // every byte of standard output
  std::string errorOutput;  // standard error
  long maxResidentKb = 0;   // the most memory the run held at once, in KiB
};

// How `result` ended, followed by its standard error: what a test prints
// when a run did not end as it should.
std::string describeEnd(const RunResult& result);

// Paths of the built program and of the tools that the tests use; empty
// when the tool was not found at configure time.
const std::string& programPath();
const std::string& faketimeLibrary();
const std::string& tmuxProgram();
// The library that makes chosen calls of the program fail when preloaded
// (VORTELIN_FAULTS; see tests/fault/fault_injection.cc for the rules).
const std::string& faultLibrary();

// The program's whole environment for `setup`: a fixed date through
// libfaketime, TZ=UTC, a plain PATH, the sanitizers' settings passed on.
std::vector<std::string> programEnvironment(const RunSetup& setup);

// Starts the program in setup.directory with standard input from /dev/null
// and standard output and standard error to `outPath` and `errPath`;
// returns its process id. Throws when it cannot be started.
pid_t startProgram(const RunSetup& setup, const std::string& outPath,
                   const std::string& errPath);

// Waits for the program started as `pid` to end: how it ended, no output.
RunResult waitForProgram(pid_t pid);

// Runs the program in setup.directory with standard input from /dev/null
// and standard output and standard error to files at `capturePrefix`
// + "-stdout" / "-stderr", and waits for it to end.
RunResult runProgram(const RunSetup& setup, const std::string& capturePrefix);

}  // namespace vortelin::harness
