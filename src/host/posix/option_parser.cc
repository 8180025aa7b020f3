#include "host/posix/option_parser.h"

#include <getopt.h>

#include <string_view>

namespace vortelin {
namespace {

// The value getopt_long gives for the long option at `index` of the table:
// its letter when it has one, else a value above every letter.
constexpr int longOnlyValue(std::size_t index) {
  return 0x100 + static_cast<int>(index);
}

std::string quoted(std::string_view word) {
  std::string text;
  text.reserve(word.size() + 2);
  text.push_back('\'');
  text.append(word);
  text.push_back('\'');
  return text;
}

// The long option's name as the word spelled it: "--dry-rum=x" gives
// "--dry-rum".
std::string_view longWordOf(std::string_view word) {
  return word.substr(0, word.find('='));
}

// getopt_long refuses a long option that no name begins with, and one that
// begins more than one name (unless it is one of them in full); its own
// message tells which, so this one does as well.
std::string unknownLongOption(std::span<const OptionEntry> options,
                              std::string_view word) {
  const std::string_view given = word.substr(2);
  std::string candidates;
  int matches = 0;
  for (const OptionEntry& entry : options) {
    if (entry.longName == nullptr) continue;
    if (std::string_view(entry.longName).starts_with(given)) {
      ++matches;
      candidates += " '--";
      candidates += entry.longName;
      candidates += "'";
    }
  }
  if (matches > 1) {
    return "option " + quoted(word) +
           " is ambiguous; possibilities:" + candidates;
  }
  return "unrecognized option " + quoted(word);
}

}  // namespace

ParsedCommandLine parseOptions(std::span<const OptionEntry> options, int argc,
                               const char* const* argv) {
  ParsedCommandLine parsed;
  // Nothing to parse, and nothing allocated: a run without arguments must
  // start where memory is too short for anything but the run itself.
  if (argc <= 1 || argv == nullptr) return parsed;
  // getopt_long permutes the vector it is given (operands move to its end);
  // it gets a copy so that the caller's stays as it is.
  std::vector<char*> words;
  for (int i = 0; i < argc; ++i) words.push_back(const_cast<char*>(argv[i]));
  words.push_back(nullptr);

  // "+" would stop at the first operand; GNU style goes on past it. ":"
  // first tells a missing argument apart from an unknown letter.
  std::string letters = ":";
  std::vector<option> table;
  for (std::size_t i = 0; i < options.size(); ++i) {
    const OptionEntry& entry = options[i];
    const int value = entry.letter != 0
                          ? static_cast<unsigned char>(entry.letter)
                          : longOnlyValue(i);
    if (entry.letter != 0) {
      letters += entry.letter;
      if (entry.takesArgument) letters += ':';
    }
    if (entry.longName != nullptr) {
      table.push_back(option{
          entry.longName, entry.takesArgument ? required_argument : no_argument,
          nullptr, value});
    }
  }
  table.push_back(option{nullptr, 0, nullptr, 0});

  // The C library's own messages would name argv[0] and go to standard
  // error at once; the caller says what is wrong instead. optind 0 starts
  // the parse afresh, forgetting any parse before.
  opterr = 0;
  optind = 0;
  for (;;) {
    int longIndex = -1;
    const int value = getopt_long(argc, words.data(), letters.c_str(),
                                  table.data(), &longIndex);
    if (value == -1) break;
    // The word just parsed, for the messages.
    const std::string_view word =
        optind >= 1 && optind <= argc && words[optind - 1] != nullptr
            ? words[optind - 1]
            : "";
    const bool longWord = word.starts_with("--");
    if (value == '?') {
      if (!longWord) {
        parsed.fault = "invalid option -- " +
                       quoted(std::string(1, static_cast<char>(optopt)));
      } else if (optopt != 0) {
        parsed.fault =
            "option " + quoted(longWordOf(word)) + " doesn't allow an argument";
      } else {
        parsed.fault = unknownLongOption(options, longWordOf(word));
      }
      return parsed;
    }
    if (value == ':') {
      parsed.fault =
          longWord
              ? "option " + quoted(longWordOf(word)) + " requires an argument"
              : "option requires an argument -- " +
                    quoted(std::string(1, static_cast<char>(optopt)));
      return parsed;
    }
    for (std::size_t i = 0; i < options.size(); ++i) {
      const OptionEntry& entry = options[i];
      const int entryValue = entry.letter != 0
                                 ? static_cast<unsigned char>(entry.letter)
                                 : longOnlyValue(i);
      if (entryValue == value) {
        parsed.options.push_back(
            GivenOption{entry.id, optarg != nullptr ? optarg : ""});
        break;
      }
    }
  }
  for (int i = optind; i < argc; ++i) parsed.operands.emplace_back(words[i]);
  return parsed;
}

}  // namespace vortelin
