#include "config/load_config.h"

#include "config/line_reader.h"
#include "dos/dos_path.h"
#include "services/run_error.h"
#include "services/text.h"

namespace vortelin {
namespace {

Text directoryOf(const Text& line) {
  // Only the backslash ends a directory: "C:" and "C:/PKT/" get one too.
  if (line.empty() || line.back() == '\\') return line;
  return joinText(line, "\\");
}

Text baseNameOf(const Text& line) {
  const std::size_t period = line.find('.');
  if (period == Text::npos) return line;
  return leftText(line, static_cast<int>(period));
}

Text extensionOf(const Text& line) {
  if (line.size() <= maxExtensionLength) return line;
  return leftText(line, static_cast<int>(maxExtensionLength));
}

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
  PacketConfig config;
  config.packetDir = directoryOf(upperAscii(lines[0]));
  config.baseName = baseNameOf(upperAscii(lines[1]));
  config.firstExt = extensionOf(upperAscii(lines[2]));
  config.secondExt = extensionOf(upperAscii(lines[3]));
  return config;
}

}  // namespace vortelin
