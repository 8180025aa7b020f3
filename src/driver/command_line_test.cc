#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace vortelin {
namespace {

std::optional<std::string> answerTo(std::vector<const char*> arguments) {
  std::vector<const char*> argv = {"vortelin"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const int argc = static_cast<int>(argv.size());
  argv.push_back(nullptr);
  const auto answer = commandLineAnswer(argc, argv.data());
  if (!answer) return std::nullopt;
  return std::string(*answer);
}

TEST(CommandLineTest, VersionAndHelpOnlyAsTheOneArgument) {
  const std::optional<std::string> version = answerTo({"--version"});
  ASSERT_TRUE(version.has_value());
  EXPECT_TRUE(std::regex_match(
      *version, std::regex("vortelin [0-9]+\\.[0-9]+\\.[0-9]+\n")))
      << *version;
  const std::optional<std::string> help = answerTo({"--help"});
  ASSERT_TRUE(help.has_value());
  EXPECT_TRUE(help->starts_with("Usage: vortelin [--help | --version]\n"));
  EXPECT_TRUE(help->ends_with("\n"));
  EXPECT_EQ(help->find('\r'), std::string::npos);

  // Everything else is the run, which ignores its command line.
  const std::vector<std::vector<const char*>> ignored = {
      {},
      {"-h"},
      {"-V"},
      {"--HELP"},
      {"--help="},
      {"--versio"},
      {"help"},
      {""},
      {"--help", "--version"},
      {"--version", "x"},
      {"VORTELIN.DAT"},
  };
  for (const auto& arguments : ignored) {
    std::string shown;
    for (const char* argument : arguments) shown += std::string(argument) + " ";
    EXPECT_EQ(answerTo(arguments), std::nullopt) << "[" << shown << "]";
  }
}

TEST(CommandLineTest, NoArgumentVectorAtAll) {
  const char* argv[] = {nullptr};
  EXPECT_EQ(commandLineAnswer(0, argv), std::nullopt);
}

}  // namespace
}  // namespace vortelin
