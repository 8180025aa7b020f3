/*
 * Checks how command lines are read, and the texts that go with them. Two tables drive most of it:
 * one pairs argument lists with the action, options and operands expected, the other with the
 * exact fault text. Both go through read(), which builds an argument vector like the one main
 * receives. The remaining tests cover repeated reads, an untouched argument vector, an empty one,
 * and the form of the help, version and operand texts.
 */
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace vortelin {
namespace {

// Puts a program name in front and a null pointer behind, as main has them. argc is taken before
// the null is added, so it does not count it: one argument gives argc 2 and three entries. The
// vector dies on return, which is harmless because CommandLine holds its words as strings of its
// own.
CommandLine read(std::vector<const char*> arguments) {
  std::vector<const char*> argv = {"vortelin"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const int argc = static_cast<int>(argv.size());
  argv.push_back(nullptr);
  return readCommandLine(argc, argv.data());
}

// Names the failing row in a message; {"-n", "a"} becomes "[-n a ]".
std::string shown(const std::vector<const char*>& arguments) {
  std::string text = "[";
  for (const char* argument : arguments) text += std::string(argument) + " ";
  return text + "]";
}

// What one command line asks for, as the run sees it.
struct Case {
  // The fields are filled by position and those from directory on have defaults, so a row can stop
  // at the last value that differs from a plain run. A new field belongs at the end, or the
  // existing rows shift.
  std::vector<const char*> arguments;
  CommandAction action;
  // nullopt means that no -C was given; the row with an empty argument expects an empty string
  // instead.
  std::optional<std::string> directory = std::nullopt;
  bool exitStatus = false;
  bool quiet = false;
  bool dryRun = false;
  bool check = false;
  std::vector<std::string> operands = {};
};

TEST(CommandLineTest, ReadsEveryOptionGnuStyle) {
  using enum CommandAction;
  // Prefix rows depend on the whole set of long names: "--dr" is unique today, while "--d" fits
  // two options and is refused. A new option can turn an accepted prefix into an ambiguous one.
  const std::vector<Case> cases = {
      {{}, run},
      {{"--help"}, help},
      {{"-h"}, help},
      {{"--he"}, help},
      {{"--version"}, version},
      {{"-V"}, version},
      {{"--vers"}, version},
      // The first of them wins over everything after it.
      {{"--help", "--version"}, help},
      {{"-V", "-h"}, version},
      {{"--version", "--bogus"}, version},
      {{"-n", "--help"}, help},
      {{"-C", "/var/spool/ftn"}, run, "/var/spool/ftn"},
      {{"-C/var/spool/ftn"}, run, "/var/spool/ftn"},
      {{"--directory=SPOOL"}, run, "SPOOL"},
      {{"--directory", "SPOOL"}, run, "SPOOL"},
      {{"--dir=SPOOL"}, run, "SPOOL"},
      {{"-C", ""}, run, ""},
      {{"-C", "a", "-C", "b"}, run, "b"},
      {{"--exit-status"}, run, std::nullopt, true},
      {{"--exit"}, run, std::nullopt, true},
      {{"-q"}, run, std::nullopt, false, true},
      {{"--quiet"}, run, std::nullopt, false, true},
      {{"-n"}, run, std::nullopt, false, false, true},
      {{"--dry-run"}, run, std::nullopt, false, false, true},
      {{"--dr"}, run, std::nullopt, false, false, true},
      {{"--check"}, run, std::nullopt, false, false, false, true},
      {{"--ch"}, run, std::nullopt, false, false, false, true},
      {{"-nq"}, run, std::nullopt, false, true, true},
      {{"-qnCSPOOL"}, run, "SPOOL", false, true, true},
      {{"--exit-status", "-q", "-n", "--check", "-C", "D"},
       run,
       "D",
       true,
       true,
       true,
       true},
      // Operands anywhere; after "--" every word is one.
      {{"OTHER.DAT"},
       run,
       std::nullopt,
       false,
       false,
       false,
       false,
       {"OTHER.DAT"}},
      {{"a", "-n", "b"},
       run,
       std::nullopt,
       false,
       false,
       true,
       false,
       {"a", "b"}},
      {{"--", "-n", "--help"},
       run,
       std::nullopt,
       false,
       false,
       false,
       false,
       {"-n", "--help"}},
      {{"-"}, run, std::nullopt, false, false, false, false, {"-"}},
      {{""}, run, std::nullopt, false, false, false, false, {""}},
      {{"help"}, run, std::nullopt, false, false, false, false, {"help"}},
      // Refused.
      {{"--bogus"}, refuse},
      {{"-x"}, refuse},
      {{"--dry-rum"}, refuse},
      {{"--HELP"}, refuse},
      {{"--help="}, refuse},
      {{"--version=now"}, refuse},
      {{"--d"}, refuse},  // --directory or --dry-run
      {{"-C"}, refuse},
      {{"--directory"}, refuse},
      {{"-nx"}, refuse},
      {{"--bogus", "--help"}, refuse},
      {{"-n", "--", "x", "--bogus"},
       run,
       std::nullopt,
       false,
       false,
       true,
       false,
       {"x", "--bogus"}},
  };
  for (const Case& c : cases) {
    const CommandLine line = read(c.arguments);
    EXPECT_EQ(line.action, c.action) << shown(c.arguments);
    // A fault text has to be there exactly when the action is refuse, so help and version rows
    // also prove that nothing was complained about.
    EXPECT_EQ(line.fault.empty(), c.action != CommandAction::refuse)
        << shown(c.arguments) << line.fault;
    // Options count only for a run. "-n --help" has already set dryRun when help ends the reading,
    // yet its row leaves that field false, so comparing it would fail.
    if (c.action != CommandAction::run) continue;
    EXPECT_EQ(line.options.directory, c.directory) << shown(c.arguments);
    EXPECT_EQ(line.options.exitStatus, c.exitStatus) << shown(c.arguments);
    EXPECT_EQ(line.options.quiet, c.quiet) << shown(c.arguments);
    EXPECT_EQ(line.options.dryRun, c.dryRun) << shown(c.arguments);
    EXPECT_EQ(line.options.check, c.check) << shown(c.arguments);
    EXPECT_EQ(line.operands, c.operands) << shown(c.arguments);
  }
}

// Pins the whole message, without the program name that getopt_long itself prints in front. An
// unknown long option is quoted without its value, so "--dry-rum=x" is reported as '--dry-rum',
// and an ambiguous prefix lists its candidates in table order.
TEST(CommandLineTest, SaysWhatIsWrongInTheCLibrarysTerms) {
  const std::vector<std::pair<std::vector<const char*>, std::string>> cases = {
      {{"--bogus"}, "unrecognized option '--bogus'"},
      {{"--dry-rum=x"}, "unrecognized option '--dry-rum'"},
      {{"-x"}, "invalid option -- 'x'"},
      {{"-nx"}, "invalid option -- 'x'"},
      // A letter inside a group, after a long option: the letter is named.
      {{"--quiet", "-xn"}, "invalid option -- 'x'"},
      {{"--dry-run", "a", "-xq"}, "invalid option -- 'x'"},
      {{"-C"}, "option requires an argument -- 'C'"},
      {{"--directory"}, "option '--directory' requires an argument"},
      {{"--help=x"}, "option '--help' doesn't allow an argument"},
      {{"--d"},
       "option '--d' is ambiguous; possibilities: '--directory' "
       "'--dry-run'"},
  };
  for (const auto& [arguments, fault] : cases) {
    EXPECT_EQ(read(arguments).fault, fault) << shown(arguments);
  }
}

TEST(CommandLineTest, ReadsTheSameCommandLineTwiceAlike) {
  // getopt_long keeps its state between calls; each read starts afresh.
  for (int round = 0; round < 2; ++round) {
    // A second read that went on from where the first ended would find neither the options nor the
    // operand, and the second round would fail.
    const CommandLine line = read({"-n", "a", "-q"});
    EXPECT_TRUE(line.options.dryRun);
    EXPECT_TRUE(line.options.quiet);
    EXPECT_EQ(line.operands, std::vector<std::string>{"a"});
  }
}

TEST(CommandLineTest, LeavesTheArgumentVectorAsItIs) {
  // The operands stand around the option on purpose: getopt_long by default moves operands behind
  // the options, which would turn this into "-n a b".
  const char* argv[] = {"vortelin", "a", "-n", "b", nullptr};
  const std::vector<const char*> before(argv, argv + 4);
  readCommandLine(4, argv);
  // Compares the pointers, not the characters, so a changed order shows up.
  EXPECT_EQ(std::vector<const char*>(argv, argv + 4), before);
}

// regex_match has to cover the whole text, so an extra line or a missing last line end fails as
// well.
TEST(CommandLineTest, TextsOfHelpAndVersion) {
  // The version line, then the copyright and licence lines GNU-style.
  EXPECT_TRUE(std::regex_match(
      std::string(versionText()),
      std::regex("vortelin [0-9]+\\.[0-9]+\\.[0-9]+\n"
                 "Copyright \\(C\\) [0-9]{4} the vortelin authors\n"
                 "License Expat: [^\n]+\n"
                 "This is free software: [^\n]+\n"
                 "There is NO WARRANTY, [^\n]+\n")))
      << versionText();
  const std::string help(usageText());
  // usageLine() comes without its line end, so one is added to prove that it is the complete first
  // line and not merely a prefix of it.
  EXPECT_TRUE(help.starts_with(std::string(usageLine()) + "\n")) << help;
  for (const char* option :
       {"-C, --directory=DIR", "-n, --dry-run", "-q, --quiet", "--check",
        "--exit-status", "-h, --help", "-V, --version"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
  EXPECT_TRUE(help.ends_with("\n"));
  // Finds the last blank line; the substring taken from there still begins with both line ends.
  const std::size_t lastParagraph = help.rfind("\n\n");
  ASSERT_NE(lastParagraph, std::string::npos);
  EXPECT_TRUE(help.substr(lastParagraph).starts_with("\n\nReporting problems:"))
      << help;
  EXPECT_EQ(help.find('\r'), std::string::npos);
  for (std::size_t start = 0; start < help.size();) {
    const std::size_t end = help.find('\n', start);
    // The width leaves out the LF, so 79 characters fit a terminal of 80 columns with one to
    // spare.
    EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
    start = end + 1;
  }
}

// With argc 0 even the program name is absent and the vector holds only its null; the result is
// the default, a run.
TEST(CommandLineTest, NoArgumentVectorAtAll) {
  const char* argv[] = {nullptr};
  EXPECT_EQ(readCommandLine(0, argv).action, CommandAction::run);
}

TEST(CommandLineTest, TheNoteOnOperandsPointsToTheDirectoryOption) {
  EXPECT_EQ(operandsIgnoredNote({"/var/spool/x"}),
            "operand ignored: '/var/spool/x'; vortelin works in the current "
            "directory (use -C DIR to run in another)");
  // Two operands switch the opening to the plural; the rest of the sentence is already pinned
  // above.
  EXPECT_TRUE(operandsIgnoredNote({"a", "b"})
                  .starts_with("operands ignored: 'a' 'b';"));
}

}  // namespace
}  // namespace vortelin
