#pragma once

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

namespace vortelin::testing {

// A pseudo-terminal for tests: `screen` is the side a terminal emulator
// holds, `user` the side a program sees as its terminal. Both are closed
// when it goes.
struct PseudoTerminal {
  PseudoTerminal() {
    screen = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (screen < 0) return;
    ::grantpt(screen);
    ::unlockpt(screen);
    user = ::open(::ptsname(screen), O_RDWR | O_NOCTTY);
  }
  ~PseudoTerminal() {
    if (screen >= 0) ::close(screen);
    if (user >= 0) ::close(user);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  int screen = -1;
  int user = -1;
};

// Puts `fd` in the place of the descriptor `standard` (standard input or
// output) while it lives. Nothing may be reported through `standard`
// meanwhile, since the test's own output would go there too.
class StandardDescriptorAt {
 public:
  StandardDescriptorAt(int standard, int fd)
      : standard_(standard), saved_(::dup(standard)) {
    ::fflush(stdout);
    ::dup2(fd, standard);
  }
  ~StandardDescriptorAt() {
    ::dup2(saved_, standard_);
    ::close(saved_);
  }
  StandardDescriptorAt(const StandardDescriptorAt&) = delete;
  StandardDescriptorAt& operator=(const StandardDescriptorAt&) = delete;

 private:
  int standard_;
  int saved_;
};

}  // namespace vortelin::testing
