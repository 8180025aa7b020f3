#include "config/line_reader.h"

#include <new>
#include <span>

#include "services/run_error.h"

namespace vortelin {
namespace {

constexpr std::size_t bufferSize = 4096;
constexpr int nul = 0x00;
constexpr int lf = 0x0A;
constexpr int cr = 0x0D;
constexpr int endMark = 0x1A;

}  // namespace

LineReader::LineReader(FileSystem& files) : files_(files) {}

LineReader::~LineReader() = default;

void LineReader::open(std::string_view name) {
  // The buffer comes first, so that a failure here leaves nothing open.
  try {
    buffer_ = std::make_unique<char[]>(bufferSize);
  } catch (const std::bad_alloc&) {
    raise(errorNumberFor(MemoryUse::workspace),
          FailureCause{"no memory to read ", name, " with"});
  }
  FileHandle file = -1;
  raiseHostFailure(HostOperation::openConfig,
                   files_.openConfig(parseDosPath(name), file));
  file_ = file;
  isOpen_ = true;
  atEnd_ = false;
  putBack_ = noByte;
  bufferFill_ = bufferPos_ = 0;
  consumed_ = 0;
  stoppedAtBound_ = false;
}

Text LineReader::readLine() {
  int byte = nextByte();
  if (byte == endOfFile) {
    raise(errc::inputPastEndOfFile, FailureCause{"the file ends too early"});
  }
  Text line;
  // The byte before in the file, NULs included: only a CR right behind an
  // LF of this line stays in the line.
  int previous = noByte;
  for (; byte != endOfFile; previous = byte, byte = nextByte()) {
    if (byte == nul) continue;
    if (byte == cr && previous != lf) {
      // The line has ended: at the bound, an LF after it is left for the
      // next line, which then stops there.
      const int after = consumed_ == maxBytesRead ? endOfFile : nextByte();
      if (after != lf && after != endOfFile) putBack_ = after;
      sawCrEnd_ = true;
      break;
    }
    if (line.size() == maxLineLength) {
      raise(errc::illegalFunctionCall,
            FailureCause{"a line is longer than 32766 bytes"});
    }
    line.push_back(static_cast<char>(byte));
  }
  return line;
}

void LineReader::close() {
  if (!isOpen_) return;
  // The host releases the handle even when it reports a failure, so the
  // reader counts as closed either way.
  isOpen_ = false;
  atEnd_ = true;
  putBack_ = noByte;
  buffer_.reset();
  raiseHostFailure(HostOperation::readOrCloseConfig, files_.close(file_));
}

int LineReader::nextByte() {
  if (putBack_ != noByte) {
    const int byte = putBack_;
    putBack_ = noByte;
    return byte;
  }
  if (atEnd_) return endOfFile;
  if (consumed_ == maxBytesRead) {
    stoppedAtBound_ = true;
    raise(errc::illegalFunctionCall,
          FailureCause{"more than ", DecimalText(maxBytesRead), " bytes read"});
  }
  if (bufferPos_ == bufferFill_) {
    std::size_t count = 0;
    raiseHostFailure(
        HostOperation::readOrCloseConfig,
        files_.read(file_, std::span<char>(buffer_.get(), bufferSize), count));
    bufferFill_ = count;
    bufferPos_ = 0;
    if (count == 0) {
      atEnd_ = true;
      return endOfFile;
    }
  }
  const int byte = static_cast<unsigned char>(buffer_[bufferPos_++]);
  ++consumed_;
  if (byte == endMark) {
    atEnd_ = true;
    return endOfFile;
  }
  return byte;
}

}  // namespace vortelin
