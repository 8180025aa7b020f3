#include "driver/command_line.h"

#include <string_view>

namespace vortelin {
namespace {

constexpr std::string_view usageText =
    "Usage: vortelin [--help | --version]\n"
    "\n"
    "Run in the directory that holds VORTELIN.DAT, vortelin renames the two\n"
    "packets that it names to the first free names built from today's date,\n"
    "so that the next packets can arrive under the same names, and reports\n"
    "what it did on standard output. It asks nothing and takes no argument:\n"
    "any command line other than these two runs it as if it had none.\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "The exit status is 0 at every end; a failure shows in the report as\n"
    "\"Error # N ... Aborting!\". See vortelin(1) and vortelin.dat(5).\n";

constexpr std::string_view versionText = "vortelin " VORTELIN_VERSION "\n";

}  // namespace

std::optional<std::string_view> commandLineAnswer(int argc,
                                                  const char* const* argv) {
  if (argc != 2 || argv[1] == nullptr) return std::nullopt;
  const std::string_view argument = argv[1];
  if (argument == "--help") return usageText;
  if (argument == "--version") return versionText;
  return std::nullopt;
}

}  // namespace vortelin
