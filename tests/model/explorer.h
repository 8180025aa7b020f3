#pragma once

#include <map>
#include <string>

#include "scenario.h"

namespace vortelin::model {

// What an exploration found.
struct Outcome {
  long interleavings = 0;  // explored to the end and checked
  long pruned = 0;         // cut short: the rest only repeats an order of
                           // steps that commute, explored already
  long failures = 0;
  long duplicates = 0;  // interleavings that ended with an allowed duplicate
  // Each kind of failure (its numbers left out): how often, and what
  // failed in the first interleaving of that kind, and the interleaving.
  struct Finding {
    long count = 0;
    std::string first;
  };
  std::map<std::string, Finding> findings;
  double seconds = 0;

  // Every kind of failure, with the first interleaving of each.
  std::string report() const;
};

// Explores every interleaving of `scenario`, depth first, each replayed
// from the start; of orders that differ only in steps that commute (they
// touch nothing the other reads or changes), one is explored (sleep sets).
// Stops after `limit` interleavings (0: no limit), or at the first failure
// if `untilFailure`.
Outcome explore(const Scenario& scenario, long limit = 0,
                bool untilFailure = false);

}  // namespace vortelin::model
