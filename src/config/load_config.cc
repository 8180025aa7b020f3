#include "config/load_config.h"

#include "config/line_reader.h"
#include "config/upper_ascii.h"
#include "services/text.h"

namespace vortelin {
namespace {

constexpr int maxExtensionLength = 3;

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
  return leftText(line, maxExtensionLength);
}

}  // namespace

PacketConfig loadConfig(FileSystem& files) {
  LineReader reader(files);
  reader.open(configFileName);
  PacketConfig config;
  config.packetDir = directoryOf(upperAscii(reader.readLine()));
  config.baseName = baseNameOf(upperAscii(reader.readLine()));
  config.firstExt = extensionOf(upperAscii(reader.readLine()));
  config.secondExt = extensionOf(upperAscii(reader.readLine()));
  reader.close();
  return config;
}

}  // namespace vortelin
