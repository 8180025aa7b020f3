/*
 * Starts a program as a child process with an environment made for it, captures its two output
 * streams in files and reports how it ended. runProgram() ties the steps together: startProgram()
 * prepares all strings and forks, becomeProgram() sets up the child and execs, and
 * waitForProgram() reaps it and fills a RunResult, to which the files' contents are then added.
 * The paths and the answer about the user nobody are worked out once and kept for the life of the
 * process.
 */
#include "harness/program_run.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "harness/faketime_leftovers.h"

namespace vortelin::harness {

namespace {

std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Settings of the sanitizers in force for the tests, passed on to the
// program; the preloaded libraries come before the sanitizer's runtime, which
// it must be told to accept.
void passSanitizerSettings(std::vector<std::string>& environment) {
  std::string asan = "ASAN_OPTIONS=verify_asan_link_order=0";
  if (const char* own = std::getenv("ASAN_OPTIONS")) {
    // The caller's own options follow after a colon, which separates settings, and so can override
    // the one above.
    asan.append(":").append(own);
  }
  environment.push_back(asan);
  for (const char* name : {"UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) {
      environment.push_back(std::string(name).append("=").append(value));
    }
  }
}

}  // namespace

namespace {

// Whether `user` can start the built program with libfaketime: a build in
// a directory that only its owner may enter (a package build's) is out of
// its reach.
bool canRunAs(const RunAs& user) {
  const std::string& program = programPath();
  const std::string& faketime = faketimeLibrary();
  // Tried in a child, because a process that has given up root with setuid() cannot take it back.
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    // The groups go before the user: once setuid() has dropped root, setgroups() and setgid()
    // would be refused.
    const bool reaches =
        setgroups(0, nullptr) == 0 && setgid(user.gid) == 0 &&
        setuid(user.uid) == 0 && access(program.c_str(), X_OK) == 0 &&
        (faketime.empty() || access(faketime.c_str(), R_OK) == 0);
    _exit(reaches ? 0 : 1);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::optional<RunAs> nobodyUser() {
  static const std::optional<RunAs> nobody = []() -> std::optional<RunAs> {
    const passwd* entry = ::getpwnam("nobody");
    if (entry == nullptr) return std::nullopt;
    const RunAs user{entry->pw_uid, entry->pw_gid};
    // Without root the probe could not change the user at all, so the entry is then returned
    // untested.
    if (::geteuid() == 0 && !canRunAs(user)) return std::nullopt;
    return user;
  }();
  return nobody;
}

std::string describeEnd(const RunResult& result) {
  std::string text =
      result.exited ? "exited with status " + std::to_string(result.exitStatus)
                    : "ended by signal " + std::to_string(result.signal);
  if (result.errorOutput.empty()) return text + ", nothing on standard error";
  return text + "; standard error:\n" + result.errorOutput;
}

const std::string& programPath() {
  static const std::string path = VORTELIN_PROGRAM_PATH;
  return path;
}

const std::string& faketimeLibrary() {
  static const std::string path = VORTELIN_FAKETIME_LIBRARY;
  return path;
}

const std::string& tmuxProgram() {
  static const std::string path = VORTELIN_TMUX_PROGRAM;
  return path;
}

const std::string& faultLibrary() {
  static const std::string path = VORTELIN_FAULT_LIBRARY;
  return path;
}

std::vector<std::string> programEnvironment(const RunSetup& setup) {
  std::vector<std::string> environment = {
      "PATH=/usr/local/bin:/usr/bin:/bin",
      "TZ=UTC",
  };
  std::vector<std::string> preload = setup.preload;
  if (setup.fixedDate) {
    environment.push_back("FAKETIME=@" + setup.dateTime);
    environment.push_back("FAKETIME_DONT_FAKE_MONOTONIC=1");
    environment.push_back("FAKETIME_NO_CACHE=1");
    // A date such as 1990-06-01 12:00:00 has a dash and needs no format; 644283000 has none and is
    // to be read as seconds, through %s.
    if (setup.dateTime.find('-') == std::string::npos) {
      environment.push_back("FAKETIME_FMT=%s");
    }
    // Added last, so that the libraries of the setup stand ahead of it in LD_PRELOAD.
    preload.push_back(faketimeLibrary());
  }
  if (!preload.empty()) {
    std::string libraries;
    for (const std::string& library : preload) {
      if (!libraries.empty()) libraries += " ";
      libraries += library;
    }
    environment.push_back("LD_PRELOAD=" + libraries);
  }
  passSanitizerSettings(environment);
  // A setting of the test replaces the one of the same name.
  for (const std::string& setting : setup.environment) {
    // The name keeps its '=', so that a setting of TZ replaces TZ=UTC but leaves alone a longer
    // name that merely begins with TZ.
    const std::string name = setting.substr(0, setting.find('=') + 1);
    std::erase_if(environment, [&](const std::string& existing) {
      return existing.starts_with(name);
    });
    environment.push_back(setting);
  }
  return environment;
}

namespace {

// What the child of fork() does: only calls that are safe in a copy of a
// process with threads, on data made beforehand.
[[noreturn]] void becomeProgram(const char* directory, const char* outPath,
                                const char* errPath, long addressSpaceLimitKb,
                                const std::optional<RunAs>& user,
                                const char* program, char* const argv[],
                                char* const envp[]) {
  // Must come before execve(): libfaketime starts up in the new program image, which keeps this
  // PID.
  removeOwnFaketimeLeftovers();
  const int in = open("/dev/null", O_RDONLY);
  const int out = open(outPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int err = open(errPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
      dup2(err, 2) < 0) {
    _exit(127);
  }
  // The user first, so that the working directory is entered with its
  // rights.
  if (user && (setgroups(0, nullptr) != 0 || setgid(user->gid) != 0 ||
               setuid(user->uid) != 0)) {
    _exit(127);
  }
  if (chdir(directory) != 0) _exit(127);
  // A descriptor from 0 to 2 here is itself one of the standard streams just set up, so it has to
  // stay open.
  for (int fd : {in, out, err}) {
    if (fd > 2) close(fd);
  }
  // The soft and the hard limit are equal, so a program without privileges cannot raise its limit
  // again. The unit is KiB: 1024 becomes 1048576 bytes.
  if (addressSpaceLimitKb > 0) {
    const rlim_t bytes = static_cast<rlim_t>(addressSpaceLimitKb) * 1024;
    const rlimit limit{bytes, bytes};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
  }
  execve(program, argv, envp);
  // Reached when execve() fails. The parent sees an ordinary exit with status 127, not an
  // exception from startProgram(). _exit() skips the exit handlers and stream buffers copied from
  // the parent.
  _exit(127);
}

}  // namespace

pid_t startProgram(const RunSetup& setup, const std::string& outPath,
                   const std::string& errPath) {
  // All strings are allocated before fork(), as another thread may hold the allocator's lock at
  // that moment, and the child could then wait for it forever. The pointers in envp and argv lead
  // into these strings, so the vectors must not change once the pointers are taken.
  std::vector<std::string> environment = programEnvironment(setup);
  std::vector<char*> envp;
  for (std::string& setting : environment) envp.push_back(setting.data());
  envp.push_back(nullptr);
  std::string program = setup.program.empty() ? programPath() : setup.program;
  std::vector<std::string> arguments = setup.arguments;
  std::vector<char*> argv = {program.data()};
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("cannot start " + program);
  if (child == 0) {
    becomeProgram(setup.directory.c_str(), outPath.c_str(), errPath.c_str(),
                  setup.addressSpaceLimitKb, setup.user, program.c_str(),
                  argv.data(), envp.data());
  }
  return child;
}

RunResult waitForProgram(pid_t pid) {
  // Seen ended but not yet reaped, the PID is still the run's: what a run
  // ended by a signal left under it can go without touching anyone else's.
  siginfo_t info{};
  while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitid failed");
  }
  // A run that was killed and one that dumped core both come here, since either has a code other
  // than CLD_EXITED.
  if (info.si_code != CLD_EXITED) removeFaketimeLeftovers(pid);
  int status = 0;
  rusage usage{};
  // This call does the reaping, after which the PID may be used again, and it also yields the
  // memory use.
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) throw std::runtime_error("wait4 failed");
  }
  RunResult result;
  result.pid = pid;
  result.maxResidentKb = usage.ru_maxrss;
  result.exited = WIFEXITED(status);
  if (result.exited) result.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

RunResult runProgram(const RunSetup& setup, const std::string& capturePrefix) {
  const std::string outPath = capturePrefix + "-stdout";
  const std::string errPath = capturePrefix + "-stderr";
  RunResult result = waitForProgram(startProgram(setup, outPath, errPath));
  // Read after the run has ended, so that its output is complete; the next run with the same
  // prefix truncates both files.
  result.output = readWhole(outPath);
  result.errorOutput = readWhole(errPath);
  return result;
}

}  // namespace vortelin::harness
