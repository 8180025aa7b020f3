// Fills a directory with empty files named like the packets of a busy spool:
// eight hex digits and ".PKT", every other one spelled in lower case, so that
// a lookup without regard to case has real names to compare.
//
// usage: make_entries DIR FROM TO
// Creates the entries numbered FROM to TO - 1; entries already there stay.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s DIR FROM TO\n", argv[0]);
    return 2;
  }
  const int directory = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) {
    std::perror(argv[1]);
    return 1;
  }
  const unsigned long from = std::strtoul(argv[2], nullptr, 10);
  const unsigned long to = std::strtoul(argv[3], nullptr, 10);
  char name[32];
  for (unsigned long number = from; number < to; ++number) {
    std::snprintf(name, sizeof name, number % 2 ? "%08lx.pkt" : "%08lX.PKT",
                  number);
    const int file =
        openat(directory, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (file < 0) {
      if (errno == EEXIST) continue;
      std::perror(name);
      return 1;
    }
    close(file);
  }
  return 0;
}
