#pragma once

#include <string_view>

#include "config/packet_config.h"
#include "host/file_system.h"

namespace vortelin {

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
// holds fewer than four lines, as line_reader.h and run_error.h say
// otherwise. A
// failure leaves the file open, for FileSystem::closeAll at the run's end.
PacketConfig loadConfig(FileSystem& files);

// `text` with each byte a-z (0x61-0x7A) replaced by its upper-case letter;
// every other byte, 0x80-0xFF included, is kept as it is.
Text upperAscii(const Text& text);

// The PacketConfig that the four lines `lines` (as they stand in the file,
// without their line ends) give, as loadConfig makes it.
PacketConfig packetConfigOf(const Text (&lines)[4]);

}  // namespace vortelin
