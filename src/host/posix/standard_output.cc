#include "host/posix/standard_output.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Writes all of `bytes` unless the host refuses; a stop that arrives
// meanwhile waits for the end.
HostError writeAll(std::string_view bytes) {
  HostError result = HostError::none;
  while (!bytes.empty()) {
    const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && errno == EIO) {
      result = HostError::deviceFailure;
      break;
    } else {
      // Refused (a closed pipe, a full disk, ...): the rest is lost.
      break;
    }
  }
  return result;
}

void stopIfAskedDuringTheWrite() {
  writeUnderWay.store(false);
  if (stopAfterWrite.exchange(false)) ::raise(SIGTSTP);
}

bool containsIgnoringCase(std::string_view text, std::string_view part) {
  for (std::size_t at = 0; at + part.size() <= text.size(); ++at) {
    std::size_t i = 0;
    while (i < part.size() &&
           std::tolower(static_cast<unsigned char>(text[at + i])) ==
               std::tolower(static_cast<unsigned char>(part[i]))) {
      ++i;
    }
    if (i == part.size()) return true;
  }
  return false;
}

// Whether standard output is the stream that systemd handed to the service
// for the journal. A terminal never is; an output redirected since the
// service started is another file and does not match.
bool outputIsJournalStream(bool terminal) {
  if (terminal) return false;
  const char* setting = std::getenv("JOURNAL_STREAM");
  if (setting == nullptr) return false;
  struct stat status {};
  if (::fstat(STDOUT_FILENO, &status) != 0) return false;
  return journalStreamNames(setting, status.st_dev, status.st_ino);
}

}  // namespace

bool localeIsUtf8(const char* lcAll, const char* lcCtype, const char* lang) {
  for (const char* setting : {lcAll, lcCtype, lang}) {
    if (setting == nullptr || *setting == '\0') continue;
    return containsIgnoringCase(setting, "UTF-8") ||
           containsIgnoringCase(setting, "utf8");
  }
  return false;
}

PosixStandardOutput::PosixStandardOutput()
    : terminal_(::isatty(STDOUT_FILENO) == 1),
      journal_(outputIsJournalStream(terminal_)),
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
  writeUnderWay.store(true);
  const HostError result = writeAll(bytes);
  stopIfAskedDuringTheWrite();
  return result;
}

unsigned PosixStandardOutput::terminalGeneration() const {
  return generation.load();
}

bool PosixStandardOutput::writeDrawing(std::string_view bytes,
                                       unsigned drawnFor) {
  // From here on a stop waits for the end of the write, so the test and
  // the write cannot be parted by one.
  writeUnderWay.store(true);
  if (generation.load() == drawnFor) writeAll(bytes);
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
  const char* next = buffer.bytes;
  std::size_t left = buffer.length;
  while (left > 0) {
    const ssize_t written = ::write(STDOUT_FILENO, next, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    next += written;
    left -= static_cast<std::size_t>(written);
  }
}

bool deferStopToEndOfWrite() noexcept {
  if (writeUnderWay.load()) {
    stopAfterWrite.store(true);
    return true;
  }
  stopAfterWrite.store(false);
  return false;
}

void noteTerminalChanged() noexcept { generation.fetch_add(1); }

}  // namespace vortelin
