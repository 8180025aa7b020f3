#include "explorer.h"

#include <chrono>
#include <vector>

#include "world.h"

namespace vortelin::model {
namespace {

// A state of the search: what may happen there, what sleeps (its order
// is covered elsewhere), what was explored from it, and which is being.
struct Node {
  std::vector<Transition> enabled;
  std::vector<Transition> sleep;
  std::vector<Transition> done;
  std::size_t current = 0;
};

bool among(const std::vector<Transition>& set, const Transition& transition) {
  for (const Transition& other : set) {
    if (other.same(transition)) return true;
  }
  return false;
}

// The first transition of `node` from `from` on that neither sleeps nor
// was explored; enabled.size() when none is left.
std::size_t nextChoice(const Node& node, std::size_t from) {
  for (std::size_t i = from; i < node.enabled.size(); ++i) {
    if (!among(node.sleep, node.enabled[i]) &&
        !among(node.done, node.enabled[i])) {
      return i;
    }
  }
  return node.enabled.size();
}

// Replays the choices of `stack` from the start and goes on, each new
// node at its first choice, to the end of the interleaving; the failure
// found there, empty if none. `complete` false when the interleaving was
// cut short.
std::string runOnce(const Scenario& scenario, std::vector<Node>& stack,
                    bool describe, bool& complete,
                    std::vector<std::string>* trace, bool& duplicate) {
  World world(scenario, describe);
  complete = false;
  for (std::size_t depth = 0;; ++depth) {
    if (depth == stack.size()) {
      Node node;
      node.enabled = world.enabled();
      if (depth > 0) {
        const Node& parent = stack[depth - 1];
        const Transition& chosen = parent.enabled[parent.current];
        for (const auto* set : {&parent.sleep, &parent.done}) {
          for (const Transition& sleeping : *set) {
            if (!dependent(sleeping, chosen)) node.sleep.push_back(sleeping);
          }
        }
      }
      node.current = nextChoice(node, 0);
      const bool blocked = node.current == node.enabled.size();
      stack.push_back(std::move(node));
      if (blocked) return {};
    }
    const Transition& transition = stack[depth].enabled[stack[depth].current];
    world.apply(transition);
    if (transition.act == Act::finish) {
      complete = true;
      std::string failure = world.check();
      duplicate = world.duplicateSeen();
      if (trace != nullptr) *trace = world.trace();
      return failure;
    }
  }
}

// A failure with its numbers left out: failures of one kind differ only in
// which packet or entry they name.
std::string kindOf(std::string failure) {
  for (char& c : failure) {
    if (c >= '0' && c <= '9') c = '#';
  }
  return failure;
}

}  // namespace

std::string Outcome::report() const {
  std::string text;
  for (const auto& [kind, finding] : findings) {
    text += std::to_string(finding.count) +
            " interleavings fail so; the first:\n" + finding.first;
  }
  return text;
}

Outcome explore(const Scenario& scenario, long limit, bool untilFailure) {
  const auto started = std::chrono::steady_clock::now();
  Outcome outcome;
  std::vector<Node> stack;
  for (;;) {
    bool complete = false, duplicate = false;
    const std::string failure =
        runOnce(scenario, stack, false, complete, nullptr, duplicate);
    if (complete) {
      ++outcome.interleavings;
      if (duplicate) ++outcome.duplicates;
    } else {
      ++outcome.pruned;
    }
    if (!failure.empty()) {
      ++outcome.failures;
      Outcome::Finding& finding = outcome.findings[kindOf(failure)];
      if (finding.count++ == 0) {
        // Once more, saying what happens, for the report.
        std::vector<Node> replay = stack;
        std::vector<std::string> trace;
        runOnce(scenario, replay, true, complete, &trace, duplicate);
        finding.first = failure + "  after:\n";
        for (const std::string& step : trace) {
          finding.first += "    " + step + "\n";
        }
      }
    }
    if (limit != 0 && outcome.interleavings >= limit) break;
    if (untilFailure && outcome.failures != 0) break;
    // Back to the deepest node with a choice left.
    while (!stack.empty()) {
      Node& top = stack.back();
      if (top.current < top.enabled.size()) {
        top.done.push_back(top.enabled[top.current]);
      }
      top.current = nextChoice(top, 0);
      if (top.current < top.enabled.size()) break;
      stack.pop_back();
    }
    if (stack.empty()) break;
  }
  outcome.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started)
          .count();
  return outcome;
}

}  // namespace vortelin::model
