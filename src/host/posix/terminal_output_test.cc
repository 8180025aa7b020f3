/*
 * Checks how standard output treats a pipe, a refused write, the journal's stream and a terminal,
 * and how the locale settings decide on UTF-8. The output tests first put a pipe's write end or a
 * pseudo-terminal on descriptor 1 and then make a PosixStandardOutput, in that order because its
 * constructor looks at the descriptor and the environment just once. What arrives is read back at
 * the other end by readAvailable. Results are mostly gathered while the descriptor is redirected
 * and checked after that block, since gtest reports failures on standard output as well.
 */
#include "host/posix/terminal.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "host/testing/pseudo_terminal.h"

namespace vortelin {
namespace {

// Drains what is already there: with O_NONBLOCK set, a read of an empty pipe fails instead of
// waiting for a writer that is still open. The flag stays set on `fd` afterwards.
std::string readAvailable(int fd) {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  std::string bytes;
  char buffer[4096];
  ssize_t got;
  while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
    bytes.append(buffer, got);
  return bytes;
}

// Empty counts as not set, so "" and "" fall through to LANG, while "C" in LC_ALL gives false even
// though LANG names UTF-8.
TEST(LocaleTest, FirstSettingThatIsSetDecides) {
  const struct {
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    bool utf8;
  } cases[] = {
      {nullptr, nullptr, "C.UTF-8", true},
      {nullptr, nullptr, "de_DE.utf8", true},
      {nullptr, nullptr, "en_US.Utf-8", true},
      {"", "", "en_US.UTF8", true},
      {nullptr, nullptr, "C", false},
      {nullptr, nullptr, nullptr, false},
      {"C", nullptr, "en_US.UTF-8", false},
      {nullptr, "POSIX", "en_US.UTF-8", false},
      {"", "en_GB.UTF-8", "C", true},
      {nullptr, nullptr, "en_US.ISO-8859-1", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(localeIsUtf8(c.lcAll, c.lcCtype, c.lang), c.utf8)
        << (c.lcAll ? c.lcAll : "-") << " " << (c.lcCtype ? c.lcCtype : "-")
        << " " << (c.lang ? c.lang : "-");
  }
}

TEST(PosixStandardOutputTest, APipeIsNoTerminalAndGetsEveryByte) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  bool terminal;
  WindowSize size;
  HostError written;
  {
    testing::StandardDescriptorAt redirected(STDOUT_FILENO, ends[1]);
    PosixStandardOutput output;
    terminal = output.isTerminal();
    size = output.windowSize();
    // The length is given because the text holds a NUL, at which a plain literal would end after
    // "a".
    written = output.write(std::string("a\0b\r\n", 5));
  }
  EXPECT_FALSE(terminal);
  EXPECT_EQ(size.columns, 0);
  EXPECT_EQ(size.rows, 0);
  EXPECT_EQ(written, HostError::none);
  EXPECT_EQ(readAvailable(ends[0]), std::string("a\0b\r\n", 5));
  ::close(ends[0]);
  ::close(ends[1]);
}

TEST(PosixStandardOutputTest, RefusedAndShortWritesAreIgnored) {
  // Without this the write to the closed pipe would end the test process by SIGPIPE instead of
  // failing with EPIPE.
  struct sigaction ignore = {}, previous;
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &previous);

  int full[2], closed[2];
  ASSERT_EQ(::pipe(full), 0);
  ASSERT_EQ(::pipe(closed), 0);
  ::fcntl(full[1], F_SETFL, O_NONBLOCK);
  ::close(closed[0]);
  // One MiB is more than the pipe takes while nobody reads. As its write end does not block, the
  // first part goes in and the next write is refused, where a blocking one would hang.
  const std::string big(1 << 20, 'x');
  HostError intoFull, intoClosed;
  {
    testing::StandardDescriptorAt redirected(STDOUT_FILENO, full[1]);
    PosixStandardOutput output;
    intoFull = output.write(big);
  }
  {
    testing::StandardDescriptorAt redirected(STDOUT_FILENO, closed[1]);
    PosixStandardOutput output;
    intoClosed = output.write("lost");
  }
  ::sigaction(SIGPIPE, &previous, nullptr);

  // Only EIO is reported as deviceFailure; a full or closed pipe loses the rest and still gives
  // none.
  EXPECT_EQ(intoFull, HostError::none);
  EXPECT_EQ(intoClosed, HostError::none);
  const std::string arrived = readAvailable(full[0]);
  EXPECT_GT(arrived.size(), 0u);
  EXPECT_LT(arrived.size(), big.size());
  ::close(full[0]);
  ::close(full[1]);
  ::close(closed[1]);
}

// Sets JOURNAL_STREAM while it lives, and puts back what was there.
class JournalStreamSetting {
 public:
  // No value means the variable is removed. The old value is copied first, since setenv may
  // invalidate what getenv returned.
  explicit JournalStreamSetting(const std::optional<std::string>& value) {
    if (const char* old = std::getenv("JOURNAL_STREAM")) saved_ = old;
    if (value) {
      ::setenv("JOURNAL_STREAM", value->c_str(), 1);
    } else {
      ::unsetenv("JOURNAL_STREAM");
    }
  }
  ~JournalStreamSetting() {
    if (saved_) {
      ::setenv("JOURNAL_STREAM", saved_->c_str(), 1);
    } else {
      ::unsetenv("JOURNAL_STREAM");
    }
  }

 private:
  std::optional<std::string> saved_;
};

// Builds the form JOURNAL_STREAM has: device and inode in decimal, parted by a colon.
std::string deviceAndInode(int fd) {
  struct stat status {};
  ::fstat(fd, &status);
  return std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
}

TEST(PosixStandardOutputTest, WritesLinesForTheJournalOnlyToItsOwnStream) {
  const std::string report =
      "Done ...\r\n\r\n\aError # 53 ... Aborting!\r\n\r\n";
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  int other[2];
  ASSERT_EQ(::pipe(other), 0);
  const struct {
    const char* name;
    std::optional<std::string> setting;
    bool journal;
  } cases[] = {
      {"this pipe", deviceAndInode(ends[1]), true},
      {"another pipe", deviceAndInode(other[1]), false},
      {"not set", std::nullopt, false},
      {"malformed", "journal", false},
  };
  for (const auto& c : cases) {
    bool journal;
    {
      JournalStreamSetting setting(c.setting);
      // Made after the setting and before the output, whose constructor compares the two.
      testing::StandardDescriptorAt redirected(STDOUT_FILENO, ends[1]);
      PosixStandardOutput output;
      journal = output.journalStream();
      output.write("Done ...\r\n\r\n");
      output.setLinePriority(LinePriority::error);
      output.write("\aError # 53 ... Aborting!\r\n");
      output.setLinePriority(LinePriority::info);
      output.write("\r\n");
    }
    EXPECT_EQ(journal, c.journal) << c.name;
    // On the journal's stream the CRs and the bell are gone and just the error line gets "<3>";
    // otherwise the three writes arrive unchanged, joined as `report`. Reading here also empties
    // the pipe for the next case.
    EXPECT_EQ(
        readAvailable(ends[0]),
        c.journal ? "Done ...\n\n<3>Error # 53 ... Aborting!\n\n" : report)
        << c.name;
  }
  for (int fd : {ends[0], ends[1], other[0], other[1]}) ::close(fd);
}

TEST(PosixStandardOutputTest, ATerminalIsNoJournalStream) {
  testing::PseudoTerminal terminal;
  ASSERT_GE(terminal.user, 0);
  // The setting names this very terminal, so only the terminal test in the constructor can make
  // the answer false.
  JournalStreamSetting setting(deviceAndInode(terminal.user));
  testing::StandardDescriptorAt redirected(STDOUT_FILENO, terminal.user);
  PosixStandardOutput output;
  const bool journal = output.journalStream();
  const bool isTerminal = output.isTerminal();
  EXPECT_TRUE(isTerminal);
  EXPECT_FALSE(journal);
}

TEST(PosixStandardOutputTest, OnATerminal) {
  testing::PseudoTerminal terminal;
  ASSERT_GE(terminal.user, 0);
  winsize wanted{};
  wanted.ws_col = 132;
  wanted.ws_row = 43;
  ASSERT_EQ(::ioctl(terminal.screen, TIOCSWINSZ, &wanted), 0);
  // Output as it is, without the terminal's CR before each LF.
  termios mode;
  ::tcgetattr(terminal.user, &mode);
  ::cfmakeraw(&mode);
  ::tcsetattr(terminal.user, TCSANOW, &mode);

  bool isTerminal;
  WindowSize size;
  HostError afterHangUp;
  std::string shown;
  {
    testing::StandardDescriptorAt redirected(STDOUT_FILENO, terminal.user);
    PosixStandardOutput output;
    isTerminal = output.isTerminal();
    size = output.windowSize();
    output.write("text");
    output.setRestoreText("\x1b[r\x1b[5;1H\x1b[?25h");
    output.setRestoreText("\x1b[r\x1b[7;3H\x1b[?25h");
    writeRestoreText();
    // 200 bytes exceed the capacity of 64, so the text is kept as none and the next
    // writeRestoreText adds nothing: `shown` holds the second sequence once.
    output.setRestoreText(std::string(200, 'x'));
    writeRestoreText();
    shown = readAvailable(terminal.screen);
    ::close(terminal.screen);
    terminal.screen = -1;
    // With the screen's side closed, the write fails with EIO.
    afterHangUp = output.write("gone");
    // The restore text is kept for the whole process, not in `output`, so it is emptied for later
    // tests.
    output.setRestoreText({});
  }
  EXPECT_TRUE(isTerminal);
  EXPECT_EQ(size.columns, 132);
  EXPECT_EQ(size.rows, 43);
  EXPECT_EQ(shown, "text\x1b[r\x1b[7;3H\x1b[?25h");
  EXPECT_EQ(afterHangUp, HostError::deviceFailure);
}

}  // namespace
}  // namespace vortelin
