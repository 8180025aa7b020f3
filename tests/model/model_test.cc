#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "explorer.h"

namespace vortelin::model {
namespace {

FsSwitches nativeFs() {
  FsSwitches fs;
  fs.noReplace = true;
  return fs;
}

// Links, but no RENAME_NOREPLACE (NFS): a file unlinked while open stays
// under a hidden name.
FsSwitches linksFs() {
  FsSwitches fs;
  fs.hiddenUnlink = true;
  return fs;
}

FsSwitches noLinksFs() {
  FsSwitches fs;
  fs.links = false;
  return fs;
}

// FAT through FUSE: case-blind, no links, no RENAME_NOREPLACE, hidden
// names for files unlinked while open, one owner and mode for all.
FsSwitches fatFs() {
  FsSwitches fs;
  fs.caseBlind = true;
  fs.links = false;
  fs.hiddenUnlink = true;
  fs.mountOwner = 1000;
  fs.mountMode = 0755;
  fs.dropsOnFull = true;
  return fs;
}

Scenario scenario(std::string name, FsSwitches fs) {
  Scenario s;
  s.name = std::move(name);
  s.fs = fs;
  return s;
}

Scenario& with(std::vector<Scenario>& all, std::string name, FsSwitches fs) {
  all.push_back(scenario(std::move(name), fs));
  return all.back();
}

// Every variant with its bound. Unless a variant says otherwise: two runs,
// one mailer drop, one tosser move and one kill, each at every point, then
// two runs alone (the bound of Scenario). Where the tosser copies, where a
// call fails and where the spool starts with what a run or an earlier
// version left, the name says who stays away, so that each variant takes
// seconds.
std::vector<Scenario> variants() {
  std::vector<Scenario> all;
  with(all, "native", nativeFs());
  FsSwitches casefold = nativeFs();
  casefold.caseBlind = true;
  with(all, "native, case-blind", casefold);
  with(all, "links", linksFs());
  with(all, "no links", noLinksFs());
  with(all, "FAT", fatFs());
  Scenario& copiesAlone = with(all, "links, tosser copies, one run", linksFs());
  copiesAlone.tosserCopies = true;
  copiesAlone.runs = 1;
  Scenario& copiesAfterKill =
      with(all, "links, tosser copies, no mailer", linksFs());
  copiesAfterKill.tosserCopies = true;
  copiesAfterKill.mailer = false;
  with(all, "FAT, tosser copies", fatFs()).tosserCopies = true;
  for (const int error : {ENOSPC, EIO}) {
    const std::string what = error == ENOSPC ? "ENOSPC" : "EIO";
    for (const bool fat : {false, true}) {
      Scenario& failing = with(
          all, (fat ? "FAT, " : "links, ") + what + " at a call, no tosser",
          fat ? fatFs() : linksFs());
      failing.faultErrno = error;
      failing.tosser = false;
    }
  }
  for (const bool fat : {false, true}) {
    Scenario& full = with(all, fat ? "FAT, disk full" : "links, disk full",
                          fat ? fatFs() : linksFs());
    full.diskFull = true;
    full.start = Start::emptyQueue;
  }
  // Two NFS clients, whose locks do not see each other: two runs inside at
  // once, each at every point.
  const auto machines = [&](std::string name, bool mailer, bool tosser,
                            bool kill, Start start) {
    Scenario& s = with(all, std::move(name), linksFs());
    s.twoMachines = true;
    s.mailer = mailer;
    s.tosser = tosser;
    s.kill = kill;
    s.start = start;
  };
  machines("links, two machines, no mailer, no kill", false, true, false,
           Start::fresh);
  machines("links, two machines, no tosser", true, false, true, Start::fresh);
  // The disk fills at a point of the run, the runs' own calls among those
  // that meet it.
  with(all, "FAT, disk fills during the run", fatFs()).diskFills = true;
  Scenario& fills =
      with(all, "links, disk fills during the run, no tosser", linksFs());
  fills.diskFills = true;
  fills.tosser = false;
  const auto earlier = [&](std::string name, FsSwitches fs, Start start) {
    Scenario& s = with(all, std::move(name), fs);
    s.start = start;
    s.mailer = s.tosser = false;
  };
  earlier("links, given back, no mailer or tosser", linksFs(),
          Start::givenBack);
  earlier("no links, given back, no mailer or tosser", noLinksFs(),
          Start::givenBack);
  earlier("FAT, given back, no mailer or tosser", fatFs(), Start::givenBack);
  earlier("links, staged and linked, no mailer or tosser", linksFs(),
          Start::stagedLinked);
  earlier("native, staged and linked, no mailer or tosser", nativeFs(),
          Start::stagedLinked);
  earlier("links, old lock, no mailer or tosser", linksFs(), Start::oldLock);
  return all;
}

void print(const Scenario& s, const Outcome& outcome) {
  std::printf(
      "%-46s %8ld interleavings %7ld cut short %5ld duplicates %6.2f s\n",
      s.name.c_str(), outcome.interleavings, outcome.pruned, outcome.duplicates,
      outcome.seconds);
  std::fflush(stdout);
}

// Failures of the design as it stands, found by this test and not mended
// yet: each is expected in its variant, and the test fails as soon as one
// is no longer seen (mended: its line goes) or another appears.
struct KnownFailure {
  const char* variant;
  const char* failure;  // a line of the failure, numbers as '#'
  const char* why;
};

const std::vector<KnownFailure>& knownFailures() {
  // Failures the design is known to have and not yet mended, each as the
  // variant, the failure's text and why: none at present.
  static const std::vector<KnownFailure> known = {};
  return known;
}

TEST(ModelTest, EveryInterleavingKeepsEveryPacket) {
  // MODEL_VARIANT, when set, names the one variant to explore (to look
  // into one by hand).
  const char* only = std::getenv("MODEL_VARIANT");
  for (const Scenario& s : variants()) {
    if (only != nullptr && s.name != only) continue;
    const Outcome outcome = explore(s);
    print(s, outcome);
    std::vector<const KnownFailure*> expected, seen;
    for (const KnownFailure& known : knownFailures()) {
      if (s.name == known.variant) expected.push_back(&known);
    }
    for (const auto& [kind, finding] : outcome.findings) {
      std::size_t start = 0;
      while (start < kind.size()) {
        const std::size_t end = kind.find('\n', start);
        const std::string line = kind.substr(start, end - start);
        start = end == std::string::npos ? kind.size() : end + 1;
        const KnownFailure* match = nullptr;
        for (const KnownFailure* known : expected) {
          if (line.find(known->failure) != std::string::npos) match = known;
        }
        if (match == nullptr) {
          ADD_FAILURE() << s.name << ": " << finding.count
                        << " interleavings fail so; the first:\n"
                        << finding.first;
          break;
        }
        if (std::ranges::find(seen, match) == seen.end()) {
          seen.push_back(match);
          std::printf("  known, not mended: %s (%s); the first of %ld:\n%s",
                      match->failure, match->why, finding.count,
                      finding.first.c_str());
        }
      }
    }
    for (const KnownFailure* known : expected) {
      EXPECT_NE(std::ranges::find(seen, known), seen.end())
          << s.name << ": \"" << known->failure
          << "\" is no longer seen: mended, so its line in knownFailures() "
             "goes";
    }
  }
}

// Each safeguard removed, in a variant that the design itself passes
// (two runs, no kill and no failed call, the mailer where the safeguard is
// against a new packet): the check must fail there.
struct MutantCase {
  Mutant mutant;
  FsSwitches fs;
  Start start;
  bool mailer;
  bool twoMachines = false;
  bool diskFills = false;
};

TEST(ModelTest, EverySafeguardRemovedFailsTheCheck) {
  const std::vector<MutantCase> cases = {
      {Mutant::noLock, noLinksFs(), Start::fresh, true},
      {Mutant::noFreeCheck, noLinksFs(), Start::fresh, true},
      {Mutant::noNamedCheck, linksFs(), Start::linkedWaiting, false},
      {Mutant::noRmdir, linksFs(), Start::fresh, false},
      {Mutant::noAdoption, linksFs(), Start::givenBack, false},
      {Mutant::noDrain, linksFs(), Start::waiting, false},
      {Mutant::sameQueueNames, linksFs(), Start::fresh, true, true},
      {Mutant::renameForLink, linksFs(), Start::fresh, true, true},
      {Mutant::finishOthersEntry, linksFs(), Start::fresh, false, true},
      {Mutant::queueWithoutLinks, fatFs(), Start::fresh, true, false, true},
  };
  for (const MutantCase& c : cases) {
    Scenario s = scenario(mutantName(c.mutant), c.fs);
    s.start = c.start;
    s.kill = false;
    s.tosser = c.mutant == Mutant::finishOthersEntry;
    s.mailer = c.mailer;
    s.twoMachines = c.twoMachines;
    s.diskFills = c.diskFills;
    const Outcome design = explore(s);
    EXPECT_EQ(design.failures, 0) << "the design itself fails where "
                                  << mutantName(c.mutant) << " is tried:\n"
                                  << design.report();
    s.mutant = c.mutant;
    const Outcome mutant = explore(s, 0, true);
    ASSERT_NE(mutant.failures, 0) << mutantName(c.mutant) << " is not caught";
    const std::string& first = mutant.findings.begin()->second.first;
    std::printf("%-56s caught after %ld interleavings (the design: %ld):\n%s",
                mutantName(c.mutant), mutant.interleavings,
                design.interleavings,
                first.substr(0, first.find("  after:")).c_str());
  }
}

}  // namespace
}  // namespace vortelin::model
