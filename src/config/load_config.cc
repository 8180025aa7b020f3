#include "config/load_config.h"

#include <new>
#include <span>
#include <utility>

#include "dos/dos_path.h"
#include "services/run_error.h"
#include "services/text.h"

namespace vortelin {
namespace {

constexpr std::size_t bufferSize = 4096;
// The mark that ends a DOS text file wherever it stands.
constexpr int endMark = 0x1A;

// The cause of `failure`, raised while line `lineNumber` (1 to 4) was read
// after `sawLf` told whether an earlier line held an LF, as the person who
// wrote the file can mend it; `reader` tells whether it stopped at its
// bound and whether some line was ended by a CR.
FailureCause lineCauseOf(const RunError& failure, int lineNumber, bool sawLf,
                         const LineReader& reader) {
  const DecimalText number(static_cast<unsigned long>(lineNumber));
  if (failure.code == errc::inputPastEndOfFile) {
    if (sawLf) {
      // The mend leaves the lines that do end in CR LF as they are.
      return FailureCause{configFileName,
                          reader.sawCrEnd() ? ": some lines end in LF alone"
                                            : ": lines end in LF alone",
                          ", not in CR LF (mend it with: ",
                          lineEndMend,
                          " ",
                          configFileName,
                          ")"};
    }
    if (lineNumber == 1) {
      return FailureCause{configFileName,
                          ": the file is empty; four lines "
                          "are needed"};
    }
    const DecimalText lines(static_cast<unsigned long>(lineNumber - 1));
    return FailureCause{configFileName, ": the file ends after line ", lines,
                        "; four lines are needed"};
  }
  if (failure.code == errc::illegalFunctionCall && reader.stoppedAtBound()) {
    return FailureCause{configFileName,
                        ": more than ",
                        DecimalText(LineReader::maxBytesRead),
                        " bytes (NULs included) before the end of line ",
                        number,
                        "; four short lines are needed"};
  }
  if (failure.code == errc::illegalFunctionCall) {
    return FailureCause{configFileName, ": line ", number,
                        " is longer than 32766 bytes"};
  }
  if (failure.cause.empty()) {
    return FailureCause{configFileName, ": out of memory"};
  }
  return failure.cause;
}

}  // namespace

void LineReader::open(std::string_view name) {
  // The buffer comes first, so that a failure here leaves nothing open.
  try {
    buffer_ = std::make_unique<char[]>(bufferSize);
  } catch (const std::bad_alloc&) {
    raise(errorNumberFor(MemoryUse::workspace),
          FailureCause{"no memory to read ", name, " with"});
  }
  raiseHostFailure(HostOperation::openConfig,
                   files_.openConfig(parseDosPath(name), file_));
  isOpen_ = true;
  atEnd_ = false;
  putBack_ = noByte;
  bufferFill_ = bufferPos_ = 0;
  consumed_ = 0;
  stoppedAtBound_ = false;
}

Text LineReader::readLine() {
  int byte = nextByte();
  // The causes of the reader's failures are its caller's to word: it
  // knows which line of which file was read.
  if (byte == endOfFile) raise(errc::inputPastEndOfFile);
  Text line;
  // The byte before in the file, NULs included: only a CR right behind an
  // LF of this line stays in the line.
  int previous = noByte;
  for (; byte != endOfFile; previous = byte, byte = nextByte()) {
    if (byte == '\0') continue;
    if (byte == '\r' && previous != '\n') {
      // The line has ended: at the bound, an LF after it is left for the
      // next line, which then stops there.
      const int after = consumed_ == maxBytesRead ? endOfFile : nextByte();
      if (after != '\n' && after != endOfFile) putBack_ = after;
      sawCrEnd_ = true;
      break;
    }
    if (line.size() == maxLineLength) raise(errc::illegalFunctionCall);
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
  buffer_.reset();
  raiseHostFailure(HostOperation::readOrCloseConfig, files_.close(file_));
}

int LineReader::nextByte() {
  // A byte put back was read before the end: a reader at its end has none.
  if (atEnd_) return endOfFile;
  if (putBack_ != noByte) {
    const int byte = putBack_;
    putBack_ = noByte;
    return byte;
  }
  if (consumed_ == maxBytesRead) {
    stoppedAtBound_ = true;
    raise(errc::illegalFunctionCall);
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

PacketConfig loadConfig(FileSystem& files) {
  LineReader reader(files);
  reader.open(configFileName);
  // The lines as they stand in the file, before they are upper-cased.
  Text lines[4];
  int lineNumber = 1;
  bool sawLf = false;
  try {
    for (; lineNumber <= 4; ++lineNumber) {
      lines[lineNumber - 1] = reader.readLine();
      sawLf = sawLf || lines[lineNumber - 1].find('\n') != Text::npos;
    }
  } catch (RunError& failure) {
    failure.cause = lineCauseOf(failure, lineNumber, sawLf, reader);
    throw;
  }
  const PacketConfig config = packetConfigOf(lines);
  reader.close();
  return config;
}

Text upperAscii(const Text& text) {
  Text upper = text;
  for (char& byte : upper) byte = upperCaseOf(byte);
  return upper;
}

PacketConfig packetConfigOf(const Text (&lines)[4]) {
  // The base name ends before its first period; each extension is cut.
  const Text base = upperAscii(lines[1]);
  // Only the backslash ends a directory: "C:" and "C:/PKT/" get one too.
  Text directory = upperAscii(lines[0]);
  if (!directory.empty() && directory.back() != '\\') {
    directory = joinText(directory, "\\");
  }
  return {std::move(directory), base.substr(0, base.find('.')),
          upperAscii(lines[2]).substr(0, maxExtensionLength),
          upperAscii(lines[3]).substr(0, maxExtensionLength)};
}

}  // namespace vortelin
