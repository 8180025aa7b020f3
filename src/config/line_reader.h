#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "host/file_system.h"
#include "services/text.h"

namespace vortelin {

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

  explicit LineReader(FileSystem& files);
  // Does not close the file: a reader abandoned by a failure leaves its file
  // open in `files` until the run ends and FileSystem::closeAll releases it.
  ~LineReader();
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
