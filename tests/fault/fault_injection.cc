// A library preloaded into the program under test (LD_PRELOAD) that makes
// chosen C library calls fail with chosen errors, so that the built program
// meets the host's refusals and device failures for real.
//
// VORTELIN_FAULTS holds rules separated by ";", each
//
//     CALL[@TEXT]=ERROR[/SKIP[/TIMES]]
//
// CALL is one of the calls below, or a prefix ending in "*" ("open*" is
// open and openat). A rule applies to the calls whose subject holds TEXT
// (any call when "@TEXT" is left out): the path for calls given a path
// ("from -> to" for those given two), the path that a descriptor was opened
// with for calls given a descriptor, the bytes for write(). In TEXT, \xHH
// stands for the byte HH. ERROR is an errno name (EIO, EROFS, ...) or
// number: the call does nothing and fails with it (close() still releases
// the descriptor). ERROR may also be STALL: the call waits up to 60 s, or
// until a signal comes that the program handles (also one sent at once
// when the strike is logged), and then goes on; or DELAYn: the call waits
// n milliseconds and goes on, so that a test can find the program between
// two steps. The first SKIP calls that match pass untouched; then TIMES
// calls take the fault (every one when TIMES is left out), and after those
// the rule is spent. The first rule that applies wins.
//
// When VORTELIN_FAULTS_LOG names a file, every fault that strikes appends a
// line "CALL ERROR SUBJECT" to it.
//
// When VORTELIN_FAULTS_CLIENT is "HOST.PID", the program is that process
// on that machine: gethostname() gives HOST, getpid() PID, and getrandom()
// the numbers 0, 1, 2 and so on, so that the names a run makes are known
// beforehand, and two runs can stand for runs on two machines.
//
// Calls: open openat fstat fstatat stat lstat getdents64 readdir renameat2
// renameat rename linkat link unlinkat unlink read write close getcwd.

#undef _FORTIFY_SOURCE

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Rule {
  std::string call;  // a whole name, or a prefix when `prefix`
  bool prefix = false;
  std::string text;  // empty: every subject
  int error = 0;     // 0: stall, or delay when delayMs > 0
  long delayMs = 0;
  long skip = 0;
  long times = -1;  // -1: every call
};

struct ErrorName {
  const char* name;
  int number;
};

constexpr ErrorName kErrorNames[] = {
    {"EPERM", EPERM},
    {"ENOENT", ENOENT},
    {"EINTR", EINTR},
    {"EIO", EIO},
    {"ENXIO", ENXIO},
    {"EBADF", EBADF},
    {"EAGAIN", EAGAIN},
    {"EWOULDBLOCK", EWOULDBLOCK},
    {"ENOMEM", ENOMEM},
    {"EACCES", EACCES},
    {"EFAULT", EFAULT},
    {"EBUSY", EBUSY},
    {"EEXIST", EEXIST},
    {"EXDEV", EXDEV},
    {"ENODEV", ENODEV},
    {"ENOTDIR", ENOTDIR},
    {"EISDIR", EISDIR},
    {"EINVAL", EINVAL},
    {"ENFILE", ENFILE},
    {"EMFILE", EMFILE},
    {"ETXTBSY", ETXTBSY},
    {"ENOSPC", ENOSPC},
    {"EROFS", EROFS},
    {"EMLINK", EMLINK},
    {"EPIPE", EPIPE},
    {"ENAMETOOLONG", ENAMETOOLONG},
    {"ENOLCK", ENOLCK},
    {"ENOSYS", ENOSYS},
    {"ENOTEMPTY", ENOTEMPTY},
    {"ELOOP", ELOOP},
    {"EOPNOTSUPP", EOPNOTSUPP},
    {"ESTALE", ESTALE},
    {"EDQUOT", EDQUOT},
    {"ENOMEDIUM", ENOMEDIUM},
    {"EMEDIUMTYPE", EMEDIUMTYPE},
    {"EDEADLK", EDEADLK},
};

std::string unescaped(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
      bytes += static_cast<char>(
          std::strtol(std::string(text.substr(i + 2, 2)).c_str(), nullptr, 16));
      i += 3;
    } else {
      bytes += text[i];
    }
  }
  return bytes;
}

int errorNumber(std::string_view name) {
  for (const ErrorName& known : kErrorNames) {
    if (name == known.name) return known.number;
  }
  return std::atoi(std::string(name).c_str());
}

std::vector<Rule> parseRules(const char* setting) {
  std::vector<Rule> rules;
  std::string_view rest = setting ? setting : "";
  while (!rest.empty()) {
    const std::size_t end = rest.find(';');
    std::string_view item = rest.substr(0, end);
    rest = end == std::string_view::npos ? "" : rest.substr(end + 1);
    const std::size_t equals = item.rfind('=');
    if (equals == std::string_view::npos) continue;
    std::string_view target = item.substr(0, equals);
    std::string_view action = item.substr(equals + 1);
    Rule rule;
    const std::size_t at = target.find('@');
    rule.call = std::string(target.substr(0, at));
    if (at != std::string_view::npos) {
      rule.text = unescaped(target.substr(at + 1));
    }
    if (rule.call.ends_with('*')) {
      rule.call.pop_back();
      rule.prefix = true;
    }
    const std::size_t slash = action.find('/');
    if (slash != std::string_view::npos) {
      std::string_view counts = action.substr(slash + 1);
      action = action.substr(0, slash);
      const std::size_t second = counts.find('/');
      if (second != std::string_view::npos) {
        rule.times = std::atol(std::string(counts.substr(second + 1)).c_str());
        counts = counts.substr(0, second);
      }
      rule.skip = std::atol(std::string(counts).c_str());
    }
    if (action.starts_with("DELAY")) {
      rule.delayMs = std::atol(std::string(action.substr(5)).c_str());
      if (rule.delayMs <= 0) continue;
      rules.push_back(rule);
      continue;
    }
    rule.error = action == "STALL" ? 0 : errorNumber(action);
    if (rule.error == 0 && action != "STALL") continue;
    rules.push_back(rule);
  }
  return rules;
}

std::vector<Rule>& rules() {
  static std::vector<Rule> parsed = parseRules(std::getenv("VORTELIN_FAULTS"));
  return parsed;
}

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

using WriteCall = ssize_t (*)(int, const void*, size_t);
using OpenCall = int (*)(const char*, int, ...);
using CloseCall = int (*)(int);

void logStrike(const std::string& call, const std::string& error,
               std::string_view subject) {
  const char* path = std::getenv("VORTELIN_FAULTS_LOG");
  if (path == nullptr || *path == '\0') return;
  static const auto realOpen = next<OpenCall>("open");
  static const auto realWrite = next<WriteCall>("write");
  static const auto realClose = next<CloseCall>("close");
  std::string line = call + " " + error + " ";
  for (unsigned char c : subject.substr(0, 200)) {
    if (c < 0x20 || c >= 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      line += hex;
    } else {
      line += static_cast<char>(c);
    }
  }
  line += "\n";
  const int fd =
      realOpen(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  ssize_t ignored = realWrite(fd, line.data(), line.size());
  (void)ignored;
  realClose(fd);
}

std::string errorName(int error) {
  for (const ErrorName& known : kErrorNames) {
    if (known.number == error) return known.name;
  }
  return std::to_string(error);
}

// The path that `fd` was opened with.
std::string descriptorPath(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[4096];
  const ssize_t length = readlink(link, target, sizeof target - 1);
  return length > 0 ? std::string(target, static_cast<std::size_t>(length))
                    : std::string();
}

bool names(const Rule& rule, std::string_view call) {
  return rule.prefix ? call.starts_with(rule.call) : call == rule.call;
}

// Whether any rule names `call`: only then is its subject worked out.
bool watched(std::string_view call) {
  for (const Rule& rule : rules()) {
    if (names(rule, call)) return true;
  }
  return false;
}

// The error that the call `call` on `subject` must fail with: 0 to let it
// through. A stall waits here and lets the call through afterwards.
int strike(const char* call, std::string_view subject) {
  const int savedErrno = errno;
  for (Rule& rule : rules()) {
    if (!names(rule, call)) continue;
    if (!rule.text.empty() &&
        subject.find(rule.text) == std::string_view::npos) {
      continue;
    }
    if (rule.times == 0) continue;  // spent: as if it were not there
    if (rule.skip > 0) {
      --rule.skip;
      errno = savedErrno;
      return 0;
    }
    if (rule.times > 0) --rule.times;
    if (rule.delayMs > 0) {
      timespec pause{rule.delayMs / 1000, (rule.delayMs % 1000) * 1000000};
      nanosleep(&pause, nullptr);
      errno = savedErrno;
      return 0;
    }
    if (rule.error == 0) {
      // A signal that comes once the stall is logged (a test waits for the
      // log to send one) must still end it: it stays pending until the
      // wait, which lets it in and ends as its handler returns.
      sigset_t all;
      sigset_t previous;
      sigfillset(&all);
      sigprocmask(SIG_BLOCK, &all, &previous);
      logStrike(call, "STALL", subject);
      const timespec pause{60, 0};
      ppoll(nullptr, 0, &pause, &previous);
      sigprocmask(SIG_SETMASK, &previous, nullptr);
      errno = savedErrno;
      return 0;
    }
    logStrike(call, errorName(rule.error), subject);
    return rule.error;
  }
  errno = savedErrno;
  return 0;
}

// strike() for a call given the descriptor `fd`.
int strikeDescriptor(const char* call, int fd) {
  return watched(call) ? strike(call, descriptorPath(fd)) : 0;
}

// A path argument as text; the C library declares most of them never null,
// which a caller may still break.
std::string_view pathText(const char* path) { return path ? path : ""; }

std::string twoPaths(const char* from, const char* to) {
  return std::string(from ? from : "") + " -> " + (to ? to : "");
}

int modeOf(int flags, va_list& arguments) {
  return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE
             ? va_arg(arguments, int)
             : 0;
}

// Fails as `error` says, with the result that stands for failure.
template <typename Result>
Result failWith(int error, Result failure) {
  errno = error;
  return failure;
}

}  // namespace

extern "C" {

// The fortified entry points that the C library's headers may call.
int __open_2(const char* path, int flags);
int __open64_2(const char* path, int flags);
int __openat_2(int directory, const char* path, int flags);
int __openat64_2(int directory, const char* path, int flags);

#define VORTELIN_OPEN(name)                                               \
  int name(const char* path, int flags, ...) {                            \
    va_list arguments;                                                    \
    va_start(arguments, flags);                                           \
    const int mode = modeOf(flags, arguments);                            \
    va_end(arguments);                                                    \
    if (int error = strike("open", pathText(path))) {                     \
      return failWith(error, -1);                                         \
    }                                                                     \
    static const auto real = next<int (*)(const char*, int, ...)>(#name); \
    return real(path, flags, mode);                                       \
  }

VORTELIN_OPEN(open)
VORTELIN_OPEN(open64)

#define VORTELIN_OPENAT(name)                                                  \
  int name(int directory, const char* path, int flags, ...) {                  \
    va_list arguments;                                                         \
    va_start(arguments, flags);                                                \
    const int mode = modeOf(flags, arguments);                                 \
    va_end(arguments);                                                         \
    if (int error = strike("openat", pathText(path))) {                        \
      return failWith(error, -1);                                              \
    }                                                                          \
    static const auto real = next<int (*)(int, const char*, int, ...)>(#name); \
    return real(directory, path, flags, mode);                                 \
  }

VORTELIN_OPENAT(openat)
VORTELIN_OPENAT(openat64)

int __open_2(const char* path, int flags) { return open(path, flags); }
int __open64_2(const char* path, int flags) { return open64(path, flags); }
int __openat_2(int directory, const char* path, int flags) {
  return openat(directory, path, flags);
}
int __openat64_2(int directory, const char* path, int flags) {
  return openat64(directory, path, flags);
}

int fstat(int fd, struct stat* status) {
  if (int error = strikeDescriptor("fstat", fd)) {
    return failWith(error, -1);
  }
  static const auto real = next<int (*)(int, struct stat*)>("fstat");
  return real(fd, status);
}

int fstat64(int fd, struct stat64* status) {
  if (int error = strikeDescriptor("fstat", fd)) {
    return failWith(error, -1);
  }
  static const auto real = next<int (*)(int, struct stat64*)>("fstat64");
  return real(fd, status);
}

int fstatat(int directory, const char* path, struct stat* status, int flags) {
  if (int error = strike("fstatat", pathText(path))) {
    return failWith(error, -1);
  }
  static const auto real =
      next<int (*)(int, const char*, struct stat*, int)>("fstatat");
  return real(directory, path, status, flags);
}

int fstatat64(int directory, const char* path, struct stat64* status,
              int flags) {
  if (int error = strike("fstatat", pathText(path))) {
    return failWith(error, -1);
  }
  static const auto real =
      next<int (*)(int, const char*, struct stat64*, int)>("fstatat64");
  return real(directory, path, status, flags);
}

int stat(const char* path, struct stat* status) {
  if (int error = strike("stat", pathText(path))) {
    return failWith(error, -1);
  }
  static const auto real = next<int (*)(const char*, struct stat*)>("stat");
  return real(path, status);
}

int lstat(const char* path, struct stat* status) {
  if (int error = strike("lstat", pathText(path))) {
    return failWith(error, -1);
  }
  static const auto real = next<int (*)(const char*, struct stat*)>("lstat");
  return real(path, status);
}

ssize_t getdents64(int fd, void* buffer, size_t length) {
  if (int error = strikeDescriptor("getdents64", fd)) {
    return failWith(error, static_cast<ssize_t>(-1));
  }
  static const auto real = next<ssize_t (*)(int, void*, size_t)>("getdents64");
  return real(fd, buffer, length);
}

struct dirent* readdir(DIR* directory) {
  if (int error = strikeDescriptor("readdir", dirfd(directory))) {
    return failWith(error, static_cast<struct dirent*>(nullptr));
  }
  static const auto real = next<struct dirent* (*)(DIR*)>("readdir");
  return real(directory);
}

struct dirent64* readdir64(DIR* directory) {
  if (int error = strikeDescriptor("readdir", dirfd(directory))) {
    return failWith(error, static_cast<struct dirent64*>(nullptr));
  }
  static const auto real = next<struct dirent64* (*)(DIR*)>("readdir64");
  return real(directory);
}

int renameat2(int fromDirectory, const char* from, int toDirectory,
              const char* to, unsigned int flags) {
  if (int error = strike("renameat2", twoPaths(from, to))) {
    return failWith(error, -1);
  }
  static const auto real =
      next<int (*)(int, const char*, int, const char*, unsigned int)>(
          "renameat2");
  return real(fromDirectory, from, toDirectory, to, flags);
}

int renameat(int fromDirectory, const char* from, int toDirectory,
             const char* to) {
  if (int error = strike("renameat", twoPaths(from, to))) {
    return failWith(error, -1);
  }
  static const auto real =
      next<int (*)(int, const char*, int, const char*)>("renameat");
  return real(fromDirectory, from, toDirectory, to);
}

int rename(const char* from, const char* to) {
  if (int error = strike("rename", twoPaths(from, to))) {
    return failWith(error, -1);
  }
  static const auto real = next<int (*)(const char*, const char*)>("rename");
  return real(from, to);
}

int linkat(int fromDirectory, const char* from, int toDirectory, const char* to,
           int flags) {
  if (int error = strike("linkat", twoPaths(from, to))) {
    return failWith(error, -1);
  }
  static const auto real =
      next<int (*)(int, const char*, int, const char*, int)>("linkat");
  return real(fromDirectory, from, toDirectory, to, flags);
}

int link(const char* from, const char* to) {
  if (int error = strike("link", twoPaths(from, to))) {
    return failWith(error, -1);
  }
  static const auto real = next<int (*)(const char*, const char*)>("link");
  return real(from, to);
}

int unlinkat(int directory, const char* path, int flags) {
  if (int error = strike("unlinkat", pathText(path))) {
    return failWith(error, -1);
  }
  static const auto real = next<int (*)(int, const char*, int)>("unlinkat");
  return real(directory, path, flags);
}

int unlink(const char* path) {
  if (int error = strike("unlink", pathText(path))) {
    return failWith(error, -1);
  }
  static const auto real = next<int (*)(const char*)>("unlink");
  return real(path);
}

ssize_t read(int fd, void* buffer, size_t count) {
  if (int error = strikeDescriptor("read", fd)) {
    return failWith(error, static_cast<ssize_t>(-1));
  }
  static const auto real = next<ssize_t (*)(int, void*, size_t)>("read");
  return real(fd, buffer, count);
}

ssize_t write(int fd, const void* buffer, size_t count) {
  if (int error = strike(
          "write", std::string_view(static_cast<const char*>(buffer), count))) {
    return failWith(error, static_cast<ssize_t>(-1));
  }
  static const auto real = next<WriteCall>("write");
  return real(fd, buffer, count);
}

int close(int fd) {
  static const auto real = next<CloseCall>("close");
  if (int error = strikeDescriptor("close", fd)) {
    real(fd);
    return failWith(error, -1);
  }
  return real(fd);
}

}  // extern "C"

namespace {

// VORTELIN_FAULTS_CLIENT taken apart: false when it is not set.
bool client(std::string& host, pid_t& process) {
  const char* setting = std::getenv("VORTELIN_FAULTS_CLIENT");
  if (setting == nullptr) return false;
  const std::string_view text = setting;
  const std::size_t dot = text.rfind('.');
  if (dot == std::string_view::npos) return false;
  host = text.substr(0, dot);
  process = static_cast<pid_t>(std::atol(setting + dot + 1));
  return true;
}

}  // namespace

extern "C" {

int gethostname(char* name, size_t length) {
  std::string host;
  pid_t process;
  if (client(host, process)) {
    if (host.size() + 1 > length) return failWith(ENAMETOOLONG, -1);
    std::memcpy(name, host.c_str(), host.size() + 1);
    return 0;
  }
  static const auto real = next<int (*)(char*, size_t)>("gethostname");
  return real(name, length);
}

pid_t getpid() {
  std::string host;
  pid_t process;
  if (client(host, process)) return process;
  static const auto real = next<pid_t (*)()>("getpid");
  return real();
}

ssize_t getrandom(void* buffer, size_t length, unsigned int flags) {
  std::string host;
  pid_t process;
  if (client(host, process)) {
    static unsigned long long counter = 0;
    std::memset(buffer, 0, length);
    const unsigned long long value = counter++;
    std::memcpy(buffer, &value, length < sizeof value ? length : sizeof value);
    return static_cast<ssize_t>(length);
  }
  static const auto real =
      next<ssize_t (*)(void*, size_t, unsigned int)>("getrandom");
  return real(buffer, length, flags);
}

char* getcwd(char* buffer, size_t size) {
  if (int error = strike("getcwd", "")) {
    return failWith(error, static_cast<char*>(nullptr));
  }
  static const auto real = next<char* (*)(char*, size_t)>("getcwd");
  return real(buffer, size);
}

}  // extern "C"
