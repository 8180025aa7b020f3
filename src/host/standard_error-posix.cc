/*
 * Writes each note to file descriptor 2 as a single line, built whole before the first write. The
 * journal test is made once, at construction, and decides whether lines carry a prefix.
 */
#include "host/standard_error-posix.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "host/journal_stream.h"

namespace vortelin {
namespace {

bool isJournalStream(int fd) {
  struct stat status;
  return ::fstat(fd, &status) == 0 &&
         journalStreamNames(std::getenv("JOURNAL_STREAM"), status.st_dev,
                            status.st_ino);
}

}  // namespace

PosixStandardError::PosixStandardError() : journal_(isJournalStream(2)) {}

void PosixStandardError::note(NotePriority priority, std::string_view text) {
  std::string line;
  // Notices share "<4>" with warnings; an error "x" becomes "<3>vortelin: x".
  if (journal_) line = priority == NotePriority::error ? "<3>" : "<4>";
  line.append("vortelin: ").append(text).push_back('\n');
  std::string_view rest = line;
  while (!rest.empty()) {
    const ssize_t written = ::write(2, rest.data(), rest.size());
    // An interrupted write is tried again; other failures drop the rest.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace vortelin
