#include "host/posix/standard_error.h"

#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "host/journal.h"
#include "host/outside_bytes.h"

namespace vortelin {
namespace {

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

// Writes all of `bytes` to standard error; a refusal loses the rest.
void writeAll(std::string_view bytes) {
  while (!bytes.empty()) {
    iovec vector{const_cast<char*>(bytes.data()), bytes.size()};
    const ssize_t written = ::writev(2, &vector, 1);
    if (written < 0 && errno == EINTR) continue;
    // A write of nothing with something left ends it, as a refusal does.
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// A line gathered in place, without memory of its own (a note may tell of
// memory run out), and written in one write when it fits.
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
    writeAll({buffer_, size_});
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

}  // namespace

PosixStandardError::PosixStandardError()
    : journal_(namedByJournalStream(2)), showsScreen_(sameTerminal(1, 2)) {}

void PosixStandardError::note(NotePriority priority, std::string_view text) {
  writeLine(journal_, priority, "vortelin: ", text);
}

void PosixStandardError::line(NotePriority priority, std::string_view text) {
  writeLine(journal_, priority, "", text);
}

StandardError& posixStandardError() {
  static PosixStandardError errors;
  return errors;
}

}  // namespace vortelin
