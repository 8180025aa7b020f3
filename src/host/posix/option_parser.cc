#include "host/posix/option_parser.h"

#include <getopt.h>

#include <algorithm>
#include <string_view>

namespace vortelin {
namespace {

std::string quoted(std::string_view word) {
  std::string text(1, '\'');
  text.append(word);
  text.push_back('\'');
  return text;
}

// Why getopt_long answered `value` ('?' or ':'), in its own message's
// words. `known` tells whether optopt is the value of one of `options`;
// `word` is the last word it took, which is the option's own when the
// option is long or lacks its argument, but may be an earlier word for a
// letter inside a group ("-xn").
std::string faultOf(std::span<const OptionEntry> options, int value, bool known,
                    std::string_view word) {
  const std::string letter = quoted(std::string(1, static_cast<char>(optopt)));
  // The long option's name as the word spelled it: "--dry-rum=x" gives
  // "--dry-rum".
  word = word.substr(0, word.find('='));
  if (value == ':') {
    return word.starts_with("--")
               ? "option " + quoted(word) + " requires an argument"
               : "option requires an argument -- " + letter;
  }
  // A letter of the table is never unknown: an option of the table that
  // answers '?' is a long one given an argument it does not take.
  if (known) return "option " + quoted(word) + " doesn't allow an argument";
  if (optopt != 0) return "invalid option -- " + letter;
  // getopt_long refuses a long option that no name begins with, and one
  // that begins more than one name (unless it is one of them in full); its
  // own message tells which, so this one does as well.
  std::string candidates;
  int matches = 0;
  for (const OptionEntry& entry : options) {
    if (std::string_view(entry.longName).starts_with(word.substr(2))) {
      ++matches;
      candidates += " '--" + std::string(entry.longName) + "'";
    }
  }
  if (matches > 1) {
    return "option " + quoted(word) +
           " is ambiguous; possibilities:" + candidates;
  }
  return "unrecognized option " + quoted(word);
}

}  // namespace

std::string parseOptions(
    std::span<const OptionEntry> options, int argc, const char* const* argv,
    const std::function<bool(std::size_t index, std::string_view argument)>&
        take,
    std::vector<std::string>& operands) {
  // Nothing to parse, and nothing allocated: a run without arguments must
  // start where memory is too short for anything but the run itself.
  if (argc <= 1 || argv == nullptr) return {};
  // getopt_long permutes the vector it is given (operands move to its end);
  // it gets a copy so that the caller's stays as it is.
  std::vector<char*> words;
  for (int i = 0; i < argc; ++i) words.push_back(const_cast<char*>(argv[i]));
  words.push_back(nullptr);

  // The value getopt_long gives for each option: its letter when it has
  // one, else a value above every letter. "+" at the start of the letters
  // would stop at the first operand; GNU style goes on past it. ":" first
  // tells a missing argument apart from an unknown letter.
  std::vector<int> values;
  std::string letters = ":";
  std::vector<option> table;
  for (const OptionEntry& entry : options) {
    values.push_back(entry.letter != 0
                         ? static_cast<unsigned char>(entry.letter)
                         : 0x100 + static_cast<int>(values.size()));
    if (entry.letter != 0) {
      letters += entry.letter;
      if (entry.takesArgument) letters += ':';
    }
    table.push_back(option{
        entry.longName, entry.takesArgument ? required_argument : no_argument,
        nullptr, values.back()});
  }
  table.push_back(option{nullptr, 0, nullptr, 0});

  // The C library's own messages would name argv[0] and go to standard
  // error at once; the caller says what is wrong instead. optind 0 starts
  // the parse afresh, forgetting any parse before.
  opterr = 0;
  optind = 0;
  for (;;) {
    const int value =
        getopt_long(argc, words.data(), letters.c_str(), table.data(), nullptr);
    if (value == -1) break;
    const bool refused = value == '?' || value == ':';
    const auto entry =
        std::find(values.begin(), values.end(), refused ? optopt : value);
    if (refused) {
      return faultOf(options, value, entry != values.end(),
                     optind >= 1 ? words[optind - 1] : "");
    }
    if (!take(static_cast<std::size_t>(entry - values.begin()),
              optarg != nullptr ? optarg : "")) {
      return {};
    }
  }
  for (int i = optind; i < argc; ++i) operands.emplace_back(words[i]);
  return {};
}

}  // namespace vortelin
