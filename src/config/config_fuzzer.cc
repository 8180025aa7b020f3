// Feeds arbitrary bytes to loadConfig as the configuration file and aborts
// when the result breaks a promise of PacketConfig or of the reader.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "config/load_config.h"
#include "host/testing/fake_file_system.h"
#include "services/run_error.h"

namespace {

using vortelin::ErrorCode;
using vortelin::PacketConfig;
using vortelin::RunError;
using vortelin::Text;
using vortelin::testing::FakeFileSystem;

// What one load left behind: failure 0 means that it succeeded, and after a failure config keeps
// its initial value.
struct Outcome {
  PacketConfig config;
  ErrorCode failure = 0;
  std::size_t openFiles = 0;
};

// Runs one load on a fake host of its own, so nothing carries over between calls, and turns a
// RunError into its code; an exception of another type passes through uncaught.
Outcome load(const std::string& contents, std::size_t chunk) {
  FakeFileSystem files;
  files.readChunk = chunk;
  files.addFile(vortelin::configFileName, contents);
  Outcome outcome;
  try {
    outcome.config = vortelin::loadConfig(files);
  } catch (const RunError& failure) {
    outcome.failure = failure.code;
  }
  outcome.openFiles = files.openNames().size();
  // A single entry with the bytes it began with shows that loading neither wrote to the file nor
  // created another.
  if (files.files.size() != 1 || files.files.begin()->second != contents) {
    std::fprintf(stderr, "the configuration file was changed\n");
    std::abort();
  }
  return outcome;
}

void require(bool holds, const char* promise) {
  if (holds) return;
  std::fprintf(stderr, "broken: %s\n", promise);
  std::abort();
}

// Bytes from 0x80 up pass, as upperAscii changes only a-z.
bool isUpperWithoutNul(const Text& field) {
  for (char byte : field) {
    if (byte == '\0' || (byte >= 'a' && byte <= 'z')) return false;
  }
  return true;
}

bool sameConfig(const PacketConfig& a, const PacketConfig& b) {
  return a.packetDir == b.packetDir && a.baseName == b.baseName &&
         a.firstExt == b.firstExt && a.secondExt == b.secondExt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string contents(reinterpret_cast<const char*>(data), size);
  const Outcome outcome = load(contents, 4096);

  if (outcome.failure != 0) {
    // 5 comes from a line over 32766 bytes or from the reader's limit of 1024 * 1024 bytes, 62
    // from fewer than four lines.
    require(
        outcome.failure == 5 || outcome.failure == 14 || outcome.failure == 62,
        "a broken file fails only with 5, 14 or 62");
    // loadConfig closes the reader only after all four fields are made, so an exception on the way
    // skips the close.
    require(outcome.openFiles == 1, "a failure leaves the file open");
  } else {
    const PacketConfig& config = outcome.config;
    require(outcome.openFiles == 0, "the file is closed after loading");
    for (const Text* field : {&config.packetDir, &config.baseName,
                              &config.firstExt, &config.secondExt}) {
      require(isUpperWithoutNul(*field), "no a-z and no NUL in a field");
    }
    require(config.packetDir.empty() || config.packetDir.back() == '\\',
            "packetDir is empty or ends in a backslash");
    require(config.baseName.find('.') == Text::npos,
            "baseName holds no period");
    require(config.firstExt.size() <= 3 && config.secondExt.size() <= 3,
            "extensions have at most 3 bytes");
  }

  // The way the host cuts the file into reads never changes the result.
  const Outcome byteWise = load(contents, 1);
  // With one byte per read, a CR and its LF arrive in separate reads, so the look past a CR has to
  // refill the buffer. After two equal failures both configs still hold their initial value and
  // compare equal.
  require(byteWise.failure == outcome.failure &&
              sameConfig(byteWise.config, outcome.config),
          "the same result whatever the size of the host's reads");
  return 0;
}
