#include "host/posix/terminal.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/journal.h"

namespace vortelin {
namespace {

// The restore text as a signal handler may read it: the handler always sees
// a whole text, since a new one is written into the buffer not in use and
// only then published.
struct RestoreBuffer {
  char bytes[PosixStandardOutput::restoreTextCapacity];
  std::size_t length;
};
RestoreBuffer restoreBuffers[2];
std::atomic<int> publishedBuffer{0};
static_assert(std::atomic<int>::is_always_lock_free);

// What the signal handlers and the writes share.
std::atomic<bool> writeUnderWay{false};
std::atomic<bool> stopAfterWrite{false};
std::atomic<unsigned> generation{0};
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<unsigned>::is_always_lock_free);

// The mode to restore and the mode of the wait, readable by a signal
// handler while a key is awaited.
termios modeBeforeWait;
termios modeOfWait;
std::atomic<bool> waiting{false};

// Writes all of `bytes` to descriptor `fd` unless the host refuses: then
// the rest is lost. Returns the refusal's error number, 0 when none. Safe
// in a signal handler.
int writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // Standard error goes by writev(), the report by write(): a fault made
    // for the report's writes leaves the notes that tell of it.
    iovec vector{const_cast<char*>(bytes.data()), bytes.size()};
    const ssize_t written = fd == STDERR_FILENO
                                ? ::writev(fd, &vector, 1)
                                : ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    // A write of nothing with something left ends it, as a refusal does.
    if (written <= 0) return written < 0 ? errno : 0;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

void stopIfAskedDuringTheWrite() {
  writeUnderWay.store(false);
  if (stopAfterWrite.exchange(false)) ::raise(SIGTSTP);
}

bool containsIgnoringCase(std::string_view text, std::string_view part) {
  const auto same = [](char one, char other) {
    return std::tolower(static_cast<unsigned char>(one)) ==
           std::tolower(static_cast<unsigned char>(other));
  };
  return std::search(text.begin(), text.end(), part.begin(), part.end(),
                     same) != text.end();
}

bool namedByJournalStream(int fd) {
  struct stat status;
  return ::fstat(fd, &status) == 0 &&
         journalStreamNames(std::getenv("JOURNAL_STREAM"), status.st_dev,
                            status.st_ino);
}

// A terminal's device, when both are terminals: a terminal opened twice
// (by a shell's redirections, say) is still the same terminal.
bool sameTerminal(int first, int second) {
  struct stat one;
  struct stat other;
  return ::isatty(first) == 1 && ::isatty(second) == 1 &&
         ::fstat(first, &one) == 0 && ::fstat(second, &other) == 0 &&
         one.st_rdev == other.st_rdev;
}

// A line gathered in place, without memory of its own (a note may tell of
// memory run out), and written to standard error in one write when it fits.
class LineWriter {
 public:
  void append(std::string_view piece) {
    while (!piece.empty()) {
      if (size_ == sizeof buffer_) flush();
      const std::size_t count = std::min(piece.size(), sizeof buffer_ - size_);
      std::copy_n(piece.data(), count, buffer_ + size_);
      size_ += count;
      piece.remove_prefix(count);
    }
  }
  void flush() {
    writeAll(STDERR_FILENO, {buffer_, size_});
    size_ = 0;
  }

 private:
  char buffer_[4096];
  std::size_t size_ = 0;
};

// Writes the pieces as one line, every byte of `text` outside printable
// ASCII escaped, so that what it quotes cannot split it, give it a
// priority of the journal or reach a terminal as a control.
void writeLine(bool journal, NotePriority priority, std::string_view prefix,
               std::string_view text) {
  LineWriter line;
  line.append(!journal                            ? ""
              : priority == NotePriority::error   ? "<3>"
              : priority == NotePriority::warning ? "<4>"
                                                  : "<5>");
  line.append(prefix);
  appendEscaped(line, text);
  line.append("\n");
  line.flush();
}

class PosixStandardError : public StandardError {
 public:
  void note(NotePriority priority, std::string_view text) override {
    writeLine(journal_, priority, "vortelin: ", text);
  }
  void line(NotePriority priority, std::string_view text) override {
    writeLine(journal_, priority, "", text);
  }
  bool showsScreen() const override { return showsScreen_; }
  bool isJournalStream() const override { return journal_; }

 private:
  // Tested once, when made: JOURNAL_STREAM names descriptor 2's file; both
  // descriptors are terminals, the same one.
  bool journal_ = namedByJournalStream(STDERR_FILENO);
  bool showsScreen_ = sameTerminal(STDOUT_FILENO, STDERR_FILENO);
};

void readOneByte() {
  char key;
  while (::read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
  }
}

// Sets the keyboard's mode while a key is awaited; nothing otherwise.
void setModeOfAWait(const termios& mode) noexcept {
  if (waiting.load()) ::tcsetattr(STDIN_FILENO, TCSANOW, &mode);
}

// `handler` with `flags`, blocking the terminating signals and the stop
// while it runs when `writesRestoreText`: while one of the run's handlers
// writes the restore text, no other one may write it again in the middle.
struct sigaction disposition(void (*handler)(int), bool writesRestoreText,
                             int flags) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  if (writesRestoreText) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP}) {
      sigaddset(&action.sa_mask, signal);
    }
  }
  action.sa_flags = flags;
  return action;
}

// Leaves the terminal as it was found, then gives `signal` its default
// disposition; the one it had is kept in `was` when given.
void leaveTheTerminal(int signal, struct sigaction* was) {
  setModeOfAWait(modeBeforeWait);
  writeRestoreText();
  const struct sigaction byDefault = disposition(SIG_DFL, false, 0);
  sigaction(signal, &byDefault, was);
}

extern "C" void endBySignal(int signal) {
  const int savedErrno = errno;
  leaveTheTerminal(signal, nullptr);
  // Blocked while the handler runs; it ends the process on return.
  ::raise(signal);
  errno = savedErrno;
}

extern "C" void stopLeavingTheTerminal(int signal) {
  const int savedErrno = errno;
  // A stop in the middle of a write would leave half a control sequence
  // behind; the write raises the signal again once it is over.
  if (writeUnderWay.load()) {
    stopAfterWrite.store(true);
    return;
  }
  stopAfterWrite.store(false);
  struct sigaction mine;
  leaveTheTerminal(signal, &mine);
  // The signal is blocked while the handler runs: raised and let through,
  // it stops the process here, until a continue.
  ::raise(signal);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, signal);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  sigaction(signal, &mine, nullptr);
  // Continued (or never stopped, in an orphaned process group): the
  // terminal no longer shows the screen, and a key awaited wants its mode.
  setModeOfAWait(modeOfWait);
  generation.fetch_add(1);
  errno = savedErrno;
}

// A continue or a resize: the terminal has lost what was drawn on it.
extern "C" void terminalChanged(int) { generation.fetch_add(1); }

}  // namespace

bool localeIsUtf8(const char* lcAll, const char* lcCtype, const char* lang) {
  for (const char* setting : {lcAll, lcCtype, lang}) {
    if (setting == nullptr || *setting == '\0') continue;
    return containsIgnoringCase(setting, "UTF-8") ||
           containsIgnoringCase(setting, "utf8");
  }
  return false;
}

// A terminal is never the journal's stream; an output redirected since the
// service started is another file and does not match.
PosixStandardOutput::PosixStandardOutput()
    : terminal_(::isatty(STDOUT_FILENO) == 1),
      journal_(!terminal_ && std::getenv("JOURNAL_STREAM") != nullptr &&
               namedByJournalStream(STDOUT_FILENO)),
      utf8_(localeIsUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"),
                         std::getenv("LANG"))) {}

WindowSize PosixStandardOutput::windowSize() const {
  winsize size{};
  if (!terminal_ || ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return {};
  return {size.ws_col, size.ws_row};
}

HostError PosixStandardOutput::write(std::string_view bytes) {
  // To the journal's stream the report goes as JournalLines makes it.
  std::string lines;
  if (journal_) {
    lines = journalLines_.convert(bytes);
    bytes = lines;
  }
  // A stop that arrives meanwhile waits for the end; a refused write (a
  // closed pipe, a full disk, ...) loses the rest.
  writeUnderWay.store(true);
  const int error = writeAll(STDOUT_FILENO, bytes);
  stopIfAskedDuringTheWrite();
  return error == EIO ? HostError::deviceFailure : HostError::none;
}

unsigned PosixStandardOutput::terminalGeneration() const {
  return generation.load();
}

bool PosixStandardOutput::writeDrawing(std::string_view bytes,
                                       unsigned drawnFor) {
  // From here on a stop waits for the end of the write, so the test and
  // the write cannot be parted by one.
  writeUnderWay.store(true);
  if (generation.load() == drawnFor) writeAll(STDOUT_FILENO, bytes);
  stopIfAskedDuringTheWrite();
  return generation.load() == drawnFor;
}

void PosixStandardOutput::setRestoreText(std::string_view bytes) {
  // Part of a control sequence would do more harm than none at all.
  if (bytes.size() > restoreTextCapacity) bytes = {};
  const int spare = 1 - publishedBuffer.load();
  if (!bytes.empty()) {
    std::memcpy(restoreBuffers[spare].bytes, bytes.data(), bytes.size());
  }
  restoreBuffers[spare].length = bytes.size();
  publishedBuffer.store(spare);
}

void writeRestoreText() noexcept {
  const RestoreBuffer& buffer = restoreBuffers[publishedBuffer.load()];
  writeAll(STDOUT_FILENO, {buffer.bytes, buffer.length});
}

StandardError& posixStandardError() {
  static PosixStandardError errors;
  return errors;
}

PosixKeyboard::PosixKeyboard() : terminal_(::isatty(STDIN_FILENO) == 1) {}

void PosixKeyboard::waitForKey() {
  termios mode;
  if (::tcgetattr(STDIN_FILENO, &mode) != 0) {
    readOneByte();
    return;
  }
  // The pause lets a key that was already on its way (a held key's
  // repeats, say) arrive before the flush, so that it cannot count.
  const timespec pause{0, 250'000'000};
  ::nanosleep(&pause, nullptr);
  termios oneKey = mode;
  oneKey.c_lflag &= ~(ICANON | ECHO);
  oneKey.c_cc[VMIN] = 1;
  oneKey.c_cc[VTIME] = 0;
  modeBeforeWait = mode;
  modeOfWait = oneKey;
  waiting.store(true);
  // TCSAFLUSH discards the keys typed so far in the same step as it
  // switches, so that no key typed before slips in between.
  while (::tcsetattr(STDIN_FILENO, TCSAFLUSH, &oneKey) != 0 && errno == EINTR) {
  }
  readOneByte();
  while (::tcsetattr(STDIN_FILENO, TCSANOW, &mode) != 0 && errno == EINTR) {
  }
  waiting.store(false);
}

void PosixSignals::arm() {
  if (armed_) return;
  // The run goes on after a stop or a change; a slow call they interrupt
  // goes on too.
  const struct sigaction onTerminating = disposition(endBySignal, true, 0);
  const struct sigaction onStop =
      disposition(stopLeavingTheTerminal, true, SA_RESTART);
  const struct sigaction onChange =
      disposition(terminalChanged, false, SA_RESTART);
  // A closed pipe is a refused write, not the end of the run.
  const struct sigaction ignore = disposition(SIG_IGN, false, 0);
  for (std::size_t i = 0; i < std::size(handled); ++i) {
    const int signal = handled[i];
    sigaction(signal, nullptr, &previous_[i]);
    const struct sigaction* ours = &onTerminating;
    if (signal == SIGPIPE) {
      ours = &ignore;
    } else if (signal == SIGCONT || signal == SIGWINCH) {
      ours = &onChange;
    } else if (previous_[i].sa_handler == SIG_IGN) {
      continue;
    } else if (signal == SIGTSTP) {
      ours = &onStop;
    }
    sigaction(signal, ours, nullptr);
  }
  armed_ = true;
}

void PosixSignals::disarm() {
  if (!armed_) return;
  for (std::size_t i = 0; i < std::size(handled); ++i) {
    sigaction(handled[i], &previous_[i], nullptr);
  }
  armed_ = false;
}

}  // namespace vortelin
