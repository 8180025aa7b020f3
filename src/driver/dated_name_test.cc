/*
 * Checks the dated names and the series built from them, with a fake clock that hands out chosen
 * dates and counts its readings. The first tests call datedName directly, for the form of the name
 * and for its use of the clock. The later ones walk a DatedSeries with callbacks that stop at a
 * candidate or pass them all.
 */
#include "driver/save_packet.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "host/testing/fake_clock.h"
#include "host/testing/fake_file_system.h"

namespace vortelin {
namespace {

using testing::FakeClock;

TEST(DatedNameTest, BuildsEachCandidateOfTheSeries) {
  struct Case {
    CalendarDate date;
    Text baseName;
    Text packetExt;
    int counter;
    Text name;
  };
  // The rows cover short, empty and full parts. A counter above 1 keeps at most two characters of
  // the extension, so PKT with 2 gives PK2 but P with 5 gives P5. Years keep their last two
  // digits, zero included: 2000 gives 00 and 1905 gives 05.
  const Case cases[] = {
      {{1990, 6, 1}, "OUTBOUND", "PKT", 1, "OU060190.PKT"},
      {{1990, 6, 1}, "OUTBOUND", "PKT", 2, "OU060190.PK2"},
      {{1990, 6, 1}, "OUTBOUND", "PKT", 9, "OU060190.PK9"},
      {{1990, 6, 1}, "Q", "PKT", 1, "Q060190.PKT"},
      {{1990, 6, 1}, "Q", "PKT", 3, "Q060190.PK3"},
      {{1990, 6, 1}, "", "PKT", 1, "060190.PKT"},
      {{1990, 6, 1}, "OUTBOUND", "", 1, "OU060190."},
      {{1990, 6, 1}, "OUTBOUND", "", 2, "OU060190.2"},
      {{1990, 6, 1}, "OUTBOUND", "P", 1, "OU060190.P"},
      {{1990, 6, 1}, "OUTBOUND", "P", 5, "OU060190.P5"},
      {{1990, 6, 1}, "OUTBOUND", "PK", 1, "OU060190.PK"},
      {{1990, 6, 1}, "OUTBOUND", "PK", 9, "OU060190.PK9"},
      // An extension ending in a digit meets its own later candidate.
      {{1990, 6, 1}, "OUTBOUND", "PK3", 1, "OU060190.PK3"},
      {{1990, 6, 1}, "OUTBOUND", "PK3", 3, "OU060190.PK3"},
      {{2000, 1, 1}, "OUTBOUND", "MSG", 1, "OU010100.MSG"},
      {{1999, 12, 31}, "OUTBOUND", "MSG", 4, "OU123199.MS4"},
      {{2026, 12, 22}, "OUTBOUND", "MSG", 1, "OU122226.MSG"},
      {{1905, 7, 9}, "OUTBOUND", "PKT", 1, "OU070905.PKT"},
  };
  for (const Case& c : cases) {
    FakeClock clock(c.date);
    EXPECT_EQ(datedName(clock, c.baseName, c.packetExt, c.counter), c.name)
        << c.baseName << " " << c.packetExt << " " << c.counter;
  }
}

TEST(DatedNameTest, TakesMonthDayAndYearFromOneReadingOfTheDate) {
  // The clock moves on at every reading: at midnight from 31 May to 1 June,
  // then to 2 June. No candidate may mix two dates (OU050190 would).
  FakeClock clock({1990, 5, 31});
  clock.dates.push_back({1990, 6, 1});
  clock.dates.push_back({1990, 6, 2});
  EXPECT_EQ(datedName(clock, "OUTBOUND", "PKT", 1), "OU053190.PKT");
  EXPECT_EQ(datedName(clock, "OUTBOUND", "PKT", 2), "OU060190.PK2");
  EXPECT_EQ(datedName(clock, "OUTBOUND", "PKT", 3), "OU060290.PK3");
  // Three names, three readings: a separate reading for each field would have made nine.
  EXPECT_EQ(clock.readings, 3);
}

TEST(DatedNameTest, ReadsTheClockAnewForEachCandidate) {
  FakeClock clock;
  // The same counter is asked for twice, so only the date can make the names differ; a date kept
  // from the first call would repeat OU123199.PKT.
  clock.dates = {{1999, 12, 31}, {2000, 1, 1}};
  EXPECT_EQ(datedName(clock, "OUTBOUND", "PKT", 1), "OU123199.PKT");
  EXPECT_EQ(datedName(clock, "OUTBOUND", "PKT", 1), "OU010100.PKT");
  EXPECT_EQ(clock.readings, 2);
}

TEST(DatedSeriesTest, WalksTheCandidatesInOrderUntilOneIsTaken) {
  FakeClock clock({1990, 6, 1});
  const PacketConfig config{"SPOOL\\", "OUTBOUND", "PKT", "MSG"};
  // The series keeps references to the clock, the config and the extension, so all three have to
  // outlive it; a literal passed as the extension would leave it dangling.
  DatedSeries series(clock, config, config.firstExt);
  std::vector<int> seen;
  const std::optional<DatedCandidate> chosen =
      series.search([&seen](const DatedCandidate& candidate) {
        seen.push_back(candidate.counter);
        return candidate.counter == 3;
      });
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->name, "SPOOL\\OU060190.PK3");
  EXPECT_EQ(chosen->path.parts.back().given, "OU060190.PK3");
  // The accepted candidate is handed to the callback too, and nothing after it is.
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
  // One reading for each candidate reached shows that 4 to 9 were never built.
  EXPECT_EQ(clock.readings, 3);
}

TEST(DatedSeriesTest, PassingEveryCandidateIsTheLimitInItsOwnWords) {
  FakeClock clock({1990, 6, 1});
  const PacketConfig config{"SPOOL\\", "OUTBOUND", "PKT", "MSG"};
  DatedSeries series(clock, config, config.secondExt);
  int passed = 0;
  EXPECT_FALSE(series.search([&passed](const DatedCandidate&) {
    ++passed;
    return false;
  }));
  EXPECT_EQ(passed, dailyPacketLimit);
  testing::FakeFileSystem files;
  // The text comes from the paths kept by the search, the first and the last one passed, so it has
  // to follow a search that found nothing.
  EXPECT_EQ(series.allTakenText(files),
            "all nine names of today are taken (SPOOL/OU060190.MSG to "
            "SPOOL/OU060190.MS9)");
  EXPECT_EQ(allNamesTakenWords(), "all nine names of today are taken");
}

}  // namespace
}  // namespace vortelin
