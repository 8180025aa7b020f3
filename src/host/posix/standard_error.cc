#include "host/posix/standard_error.h"

#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iterator>

#include "host/journal_stream.h"

namespace vortelin {
namespace {

bool isJournalStream(int fd) {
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

// Writes the pieces as one line, without memory of its own: a note may
// tell of memory run out.
void writeLine(bool journal, NotePriority priority, std::string_view prefix,
               std::string_view text) {
  const std::string_view lead = !journal                          ? ""
                                : priority == NotePriority::error ? "<3>"
                                                                  : "<4>";
  std::string_view pieces[] = {lead, prefix, text, "\n"};
  std::size_t first = 0;
  while (first < std::size(pieces)) {
    iovec vectors[std::size(pieces)];
    int count = 0;
    for (std::size_t i = first; i < std::size(pieces); ++i) {
      vectors[count].iov_base = const_cast<char*>(pieces[i].data());
      vectors[count].iov_len = pieces[i].size();
      ++count;
    }
    ssize_t written = ::writev(2, vectors, count);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return;
    // What was written comes off the front; a write of nothing with
    // something left ends it, as a refusal does.
    bool progressed = written > 0;
    while (first < std::size(pieces)) {
      const auto taken =
          std::min(static_cast<std::size_t>(written), pieces[first].size());
      pieces[first].remove_prefix(taken);
      written -= static_cast<ssize_t>(taken);
      if (!pieces[first].empty()) break;
      ++first;
    }
    if (!progressed && first < std::size(pieces)) return;
  }
}

}  // namespace

PosixStandardError::PosixStandardError()
    : journal_(isJournalStream(2)), showsScreen_(sameTerminal(1, 2)) {}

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
