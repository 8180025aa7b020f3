#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vortelin::harness {

// The eight banner lines as text, without line ends.
const std::vector<std::string>& bannerLines();

// The bytes that the program writes to a redirected standard output, put
// together step by step: every line ends in CR LF, and a name that does not
// fit behind its 13-character prompt on an 80-column line starts on a line
// of its own.
class ExpectedReport {
 public:
  // Starts with the banner.
  ExpectedReport();

  // "Packet Name: " and the name, then "Changing To: Working ...".
  ExpectedReport& packet(std::string_view name);
  // The candidates shown in turn, each on a line of its own.
  ExpectedReport& candidates(std::initializer_list<std::string_view> names);
  ExpectedReport& candidates(const std::vector<std::string>& names);
  ExpectedReport& notFound();
  // The empty line between the two packets.
  ExpectedReport& between();
  // The completion lines.
  ExpectedReport& done();
  // The three lines of the limit abort.
  ExpectedReport& limit();
  // The error trap's report of `code`, starting at the start of a line.
  ExpectedReport& trap(int code);
  // Any further bytes, as they stand.
  ExpectedReport& raw(std::string_view bytes);

  const std::string& bytes() const { return bytes_; }
  operator std::string() const { return bytes_; }

 private:
  std::string bytes_;
};

// The report of a run in which SPOOL\OUTBOUND.PKT becomes the day's first
// dated name, SPOOL\OU060190.PKT, and SPOOL\OUTBOUND.MSG is absent.
std::string firstPacketSavedSecondAbsent();

// The report of a run that finds neither SPOOL\OUTBOUND.PKT nor
// SPOOL\OUTBOUND.MSG.
std::string neitherPacketFound();

// Shows control bytes readably (CR as \r, BEL as \a, ...), one report line
// per output line, for failure messages.
std::string readable(std::string_view bytes);
inline std::string readable(const ExpectedReport& report) {
  return readable(report.bytes());
}

}  // namespace vortelin::harness
