/*
 * Starts a program as a child process with a controlled environment and files for its standard
 * streams, waits for it, and returns how it ended and what it wrote. runProgram takes the
 * environment from programEnvironment, which begins with a fixed list instead of inheriting the
 * caller's variables and lets the settings of the RunSetup win. Output goes to two files named
 * after the capture prefix, so a child that writes a lot never stalls on a full pipe.
 */
#include "program_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "faketime_keeper.h"

namespace vortelin::e2e {

namespace {

std::string readWhole(const std::string& path) {
  // A file that cannot be opened reads as an empty string, not as an error.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Settings of the sanitizers in force for the tests, passed on to the
// program; the preloaded libraries come before the sanitizer's runtime, which
// it must be told to accept.
void passSanitizerSettings(std::vector<std::string>& environment) {
  // Options are joined by colons: with detect_leaks=0 set for the tests, the entry becomes
  // "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0".
  std::string asan = "ASAN_OPTIONS=verify_asan_link_order=0";
  if (const char* own = std::getenv("ASAN_OPTIONS")) {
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

std::vector<std::string> programEnvironment(const RunSetup& setup) {
  std::vector<std::string> environment = {
      "PATH=/usr/local/bin:/usr/bin:/bin",
      "TZ=UTC",
      "FAKETIME=@" + setup.dateTime,
      "FAKETIME_DONT_FAKE_MONOTONIC=1",
      "FAKETIME_NO_CACHE=1",
      faketimeSharedSetting(faketimeLibrary()),
  };
  std::string preload;
  for (const std::string& library : setup.preload) {
    preload += library + " ";
  }
  // The time library comes last, so the loader finds symbols of the setup's own libraries first.
  preload += faketimeLibrary();
  environment.push_back("LD_PRELOAD=" + preload);
  // A time without a dash, such as 644198400, is passed as seconds since the epoch and needs this
  // format; 1990-06-01 does not.
  if (setup.dateTime.find('-') == std::string::npos) {
    environment.push_back("FAKETIME_FMT=%s");
  }
  passSanitizerSettings(environment);
  // A setting of the test replaces the one of the same name.
  for (const std::string& setting : setup.environment) {
    // The name keeps its equals sign, so that replacing "FAKETIME=" leaves "FAKETIME_NO_CACHE="
    // alone.
    const std::string name = setting.substr(0, setting.find('=') + 1);
    std::erase_if(environment, [&](const std::string& existing) {
      return existing.starts_with(name);
    });
    environment.push_back(setting);
  }
  return environment;
}

RunResult runProgram(const RunSetup& setup, const std::string& capturePrefix) {
  const std::string outPath = capturePrefix + "-stdout";
  const std::string errPath = capturePrefix + "-stderr";

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // File actions run in order, so a relative capture prefix is still resolved in the caller's
  // directory, before this change.
  posix_spawn_file_actions_addchdir_np(&actions, setup.directory.c_str());

  std::vector<std::string> environment = programEnvironment(setup);
  std::vector<char*> envp;
  // These pointers lead into the strings of `environment`, which must stay unchanged until the
  // spawn.
  for (std::string& setting : environment) envp.push_back(setting.data());
  envp.push_back(nullptr);
  std::string program = setup.program.empty() ? programPath() : setup.program;
  std::vector<std::string> arguments = setup.arguments;
  std::vector<char*> argv = {program.data()};
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  pid_t child = 0;
  int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr,
                            argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number instead of setting errno.
  if (spawned != 0) {
    throw std::runtime_error("cannot start " + program);
  }
  int status = 0;
  // A signal handled here can interrupt the wait; only then is it repeated.
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }

  RunResult result;
  result.pid = child;
  result.exited = WIFEXITED(status);
  if (result.exited) result.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  // Read only after the wait, when the child has written its last output.
  result.output = readWhole(outPath);
  result.errorOutput = readWhole(errPath);
  return result;
}

}  // namespace vortelin::e2e
