#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "host/file_system.h"
#include "services/text.h"

namespace vortelin {

// Where the two packets lie and what they are called, as the configuration
// file gives them. Every field is upper case and holds no NUL byte.
struct PacketConfig {
  Text packetDir;  // empty, or ending in a backslash
  Text baseName;   // holds no period; any length
  Text firstExt;   // at most 3 bytes
  Text secondExt;  // at most 3 bytes
};

// The configuration file, looked for in the current directory only.
inline constexpr std::string_view configFileName = "VORTELIN.DAT";

// The one command that mends the line ends of configFileName, followed by
// the file's name: every line ends in CR LF afterwards, whatever it ended
// in before (LF alone, CR LF, or nothing at the end of the file).
inline constexpr std::string_view lineEndMend = "sed -i 's/\\r*$/\\r/'";

// Reads the four lines of configFileName into a PacketConfig: the packet
// directory (a backslash appended unless it is empty or ends in one), the
// base name (cut before its first period), the first and the second
// extension (each cut to 3 bytes); all upper-cased. Anything after the
// fourth line is never read. The file is opened for reading only and is
// closed again before this returns.
//
// Raises RunError on any failure: errc::inputPastEndOfFile when the file
// holds fewer than four lines, as LineReader (below) and run_error.h say
// otherwise. A failure leaves the file open, for FileSystem::closeAll at
// the run's end.
PacketConfig loadConfig(FileSystem& files);

// `text` with each byte a-z (0x61-0x7A) replaced by its upper-case letter;
// every other byte, 0x80-0xFF included, is kept as it is.
Text upperAscii(const Text& text);

// The PacketConfig that the four lines `lines` (as they stand in the file,
// without their line ends) give, as loadConfig makes it.
PacketConfig packetConfigOf(const Text (&lines)[4]);

// A text file read line by line, DOS style.
//
// A line ends at a CR (0x0D), which is not part of it; an LF directly after
// that CR is consumed with it, any other byte begins the next line. An LF is
// always part of the line and never ends it, and a CR that directly follows
// an LF of the line (no byte between, not even a NUL) is part of the line
// too. NUL bytes are dropped. The physical end of the file, or the mark
// 0x1A wherever it stands, is the end: it ends a line in progress without
// error, and from then on the file is never touched again.
//
// Every failure raises RunError: see readLine and run_error.h.
class LineReader {
 public:
  // The longest line readLine returns.
  static constexpr std::size_t maxLineLength = 32766;
  // The most bytes of the file the reader takes, NULs and line ends
  // included: four lines of the longest length fit many times over, and a
  // file of NULs without end (a sparse one of terabytes) is given up after
  // a moment rather than read for hours.
  static constexpr std::size_t maxBytesRead = 1024 * 1024;

  // Destroying a reader does not close the file: a reader abandoned by a
  // failure leaves its file open in `files` until the run ends and
  // FileSystem::closeAll releases it.
  explicit LineReader(FileSystem& files) : files_(files) {}
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Opens the existing file `name` for reading only; never creates or
  // writes it. The reader must not be open. Raises the failure of
  // memory for the program's workspace (run_error.h) when there is
  // none for the reader's buffer.
  void open(std::string_view name);

  // The next line. Raises errc::inputPastEndOfFile when the end was
  // reached before the line begins (also when the reader is not open),
  // errc::illegalFunctionCall for a line longer than maxLineLength, and
  // when the line would need more than maxBytesRead bytes of the file in
  // all; std::bad_alloc when memory for the line runs out.
  Text readLine();

  // Whether the reader stopped at maxBytesRead.
  bool stoppedAtBound() const { return stoppedAtBound_; }
  // Whether a line returned so far was ended by a CR rather than by the
  // end of the file.
  bool sawCrEnd() const { return sawCrEnd_; }

  // Releases the file. Closing a reader that is not open does nothing.
  void close();

 private:
  static constexpr int endOfFile = -1;
  static constexpr int noByte = -2;

  // The next byte of the file (0-255), or endOfFile. Raises
  // errc::illegalFunctionCall when maxBytesRead bytes have been taken.
  int nextByte();

  FileSystem& files_;
  FileHandle file_ = -1;
  bool isOpen_ = false;
  bool atEnd_ = true;
  int putBack_ = noByte;
  std::unique_ptr<char[]> buffer_;
  std::size_t bufferFill_ = 0;
  std::size_t bufferPos_ = 0;
  // The bytes taken from the file so far.
  std::size_t consumed_ = 0;
  bool stoppedAtBound_ = false;
  bool sawCrEnd_ = false;
};

}  // namespace vortelin
