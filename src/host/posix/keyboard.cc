#include "host/posix/keyboard.h"

#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace vortelin {
namespace {

// The mode to restore and the mode of the wait, readable by a signal
// handler while a key is awaited.
termios modeBeforeWait;
termios modeOfWait;
std::atomic<bool> waiting{false};

void readOneByte() {
  char key;
  while (::read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
  }
}

}  // namespace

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

void restoreKeyboardMode() noexcept {
  if (waiting.load()) ::tcsetattr(STDIN_FILENO, TCSANOW, &modeBeforeWait);
}

void resumeKeyboardMode() noexcept {
  if (waiting.load()) ::tcsetattr(STDIN_FILENO, TCSANOW, &modeOfWait);
}

}  // namespace vortelin
