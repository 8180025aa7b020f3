#include "host/posix/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "host/testing/pseudo_terminal.h"

namespace vortelin {
namespace {

// Reads from `fd` until `count` bytes have come or none come for a while.
std::string readSome(int fd, std::size_t count) {
  std::string bytes;
  pollfd ready{fd, POLLIN, 0};
  char ch;
  while (bytes.size() < count && ::poll(&ready, 1, 5000) == 1 &&
         ::read(fd, &ch, 1) == 1) {
    bytes += ch;
  }
  return bytes;
}

TEST(PosixKeyboardTest, ReadsOneUnechoedKeyTypedAfterTheWaitBegan) {
  const testing::PseudoTerminal terminal;
  const int screen = terminal.screen;
  const int keyboard = terminal.user;
  ASSERT_GE(keyboard, 0);
  testing::StandardDescriptorAt input(STDIN_FILENO, keyboard);
  PosixKeyboard waiter;
  EXPECT_TRUE(waiter.isTerminal());

  // Typed before: the echo shows that the terminal holds them.
  ASSERT_EQ(::write(screen, "abc", 3), 3);
  EXPECT_EQ(readSome(screen, 3), "abc");

  std::thread waiting([&] { waiter.waitForKey(); });
  bool oneKeyMode = false;
  for (int tries = 0; tries < 1000 && !oneKeyMode; ++tries) {
    ::poll(nullptr, 0, 10);
    termios mode;
    ::tcgetattr(keyboard, &mode);
    oneKeyMode = (mode.c_lflag & (ECHO | ICANON)) == 0;
  }
  ASSERT_EQ(::write(screen, "x", 1), 1);
  waiting.join();
  EXPECT_TRUE(oneKeyMode);

  termios after;
  ::tcgetattr(keyboard, &after);
  EXPECT_EQ(after.c_lflag & (ECHO | ICANON), tcflag_t{ECHO | ICANON});
  // Neither the keys typed before nor the key read are left, and the key
  // was not echoed: a new line is all there is.
  ASSERT_EQ(::write(screen, "\n", 1), 1);
  EXPECT_EQ(readSome(screen, 2), "\r\n");
  EXPECT_EQ(readSome(keyboard, 1), "\n");
}

TEST(PosixKeyboardTest, ElsewhereReadsOneByte) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ASSERT_EQ(::write(ends[1], "kl", 2), 2);
  {
    testing::StandardDescriptorAt input(STDIN_FILENO, ends[0]);
    PosixKeyboard keyboard;
    EXPECT_FALSE(keyboard.isTerminal());
    keyboard.waitForKey();
  }
  ::close(ends[1]);
  EXPECT_EQ(readSome(ends[0], 5), "l");
  ::close(ends[0]);
}

}  // namespace
}  // namespace vortelin
