#include "driver/dated_name.h"

#include <array>

#include "driver/save_packet.h"
#include "host/failure.h"

namespace vortelin {
namespace {

// The last two decimal digits of `value`, with a leading zero.
Text twoDigits(int value) {
  const char digits[] = {static_cast<char>('0' + value / 10 % 10),
                         static_cast<char>('0' + value % 10)};
  return Text(digits, sizeof digits);
}

constexpr std::array<std::string_view, 10> numberWords = {
    "no",   "one", "two",   "three", "four",
    "five", "six", "seven", "eight", "nine"};
// Candidates 2 to the limit end in one digit of the counter.
static_assert(dailyPacketLimit > 0 && dailyPacketLimit < 10);

}  // namespace

Text datedName(Clock& clock, const Text& baseName, const Text& packetExt,
               int counter) {
  // One reading for month, day and year: three readings could straddle
  // midnight and give a candidate of a day that never was (the old month
  // with the new day).
  const CalendarDate date = clock.today();
  Text name = leftText(baseName, 2);
  name = joinText(name, twoDigits(date.month));
  name = joinText(name, twoDigits(date.day));
  name = joinText(name, twoDigits(date.year));
  name = joinText(name, ".");
  if (counter == 1) return joinText(name, packetExt);
  const Text counterText = trimLeft(numberText(counter));
  return joinText(name, joinText(leftText(packetExt, 2), counterText));
}

DatedCandidate DatedSeries::candidateAt(int counter) {
  DatedCandidate candidate;
  candidate.counter = counter;
  candidate.name =
      joinText(config_.packetDir,
               datedName(clock_, config_.baseName, packetExt_, counter));
  candidate.path = parseDosPath(candidate.name);
  return candidate;
}

std::string DatedSeries::allTakenText(FileSystem& files) const {
  return allNamesTakenWords() + " (" +
         files.show(firstPassed_, Spelling::given).path + " to " +
         files.show(lastPassed_, Spelling::given).path + ")";
}

std::string_view dailyLimitInWords() { return numberWords[dailyPacketLimit]; }

std::string allNamesTakenWords() {
  return "all " + std::string(dailyLimitInWords()) +
         " names of today are taken";
}

bool candidateFree(FileSystem& files, const DatedCandidate& candidate) {
  return !fileExists(files, candidate.path, FileKind::openable);
}

}  // namespace vortelin
