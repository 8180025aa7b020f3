/*
 * Checks that the outcome of an entry search depends on which entries there are and not on the
 * order they arrive in. A helper runs a fresh search over each ordering of a case's entries and
 * collapses equal results. The test then expects exactly one result to remain for each case of its
 * table, the one listed there.
 */
#include "dos/dos_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vortelin {
namespace {

// What a search finds among `entries`, in every order they could come in.
std::vector<std::string> findings(std::string_view name,
                                  std::string_view shortForm,
                                  std::vector<std::string> entries) {
  std::vector<std::string> found;
  // next_permutation goes through all orders only when it starts from the sorted one; after the
  // last it returns false and ends the loop.
  std::sort(entries.begin(), entries.end());
  do {
    EntrySearch search(name, shortForm);
    for (const std::string& entry : entries) search.consider(entry.c_str());
    found.push_back(search.found() ? std::string(search.match()) : "-");
  } while (std::next_permutation(entries.begin(), entries.end()));
  // unique drops only adjacent repeats, which is enough here: a single value remains exactly when
  // each order gave the same answer, and a differing order leaves at least two.
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

TEST(EntrySearch, FindsTheSameEntryInAnyOrder) {
  struct Case {
    const char* what;
    std::string name;
    std::string shortForm;
    std::vector<std::string> entries;
    std::string found;  // "-" for none
  };
  // Upper case sorts before lower case, so in the second case "OUTBOUND.pkt" beats "OutBound.Pkt"
  // at the second byte, 0x55 against 0x75. The overlong name has 304 bytes, more than NAME_MAX
  // allows, so only its short form can match.
  const Case cases[] = {
      {"exact spelling wins over a case variant",
       "Outbound.Pkt",
       "",
       {"OUTBOUND.PKT", "Outbound.Pkt", "outbound.pkt"},
       "Outbound.Pkt"},
      {"of several variants the bytewise smallest",
       "OUTBOUND.PKT",
       "",
       {"outbound.pkt", "OutBound.Pkt", "OUTBOUND.pkt", "oUTBOUND.PKT"},
       "OUTBOUND.pkt"},
      {"other names and longer or shorter ones do not match",
       "OUTBOUND.PKT",
       "",
       {"OUTBOUND.PK", "OUTBOUND.PKTX", "OUTBOUND_PKT", "INBOUND.PKT"},
       "-"},
      {"bytes from 0x80 up are not folded",
       "\xc9T\xc9.PKT",
       "",
       {"\xe9t\xe9.pkt"},
       "-"},
      {"ASCII letters around them are",
       "\xe9T\xe9.PKT",
       "",
       {"\xe9t\xe9.pkt", "x"},
       "\xe9t\xe9.pkt"},
      {"no folding of non-letters ('@' is not '`')", "@", "", {"`"}, "-"},
      {"the short form only when the name matches nothing",
       "OUTBOUNDX.PKT",
       "OUTBOUND.PKT",
       {"outbound.pkt", "outboundx.pkt"},
       "outboundx.pkt"},
      {"the short form without regard to case",
       "OUTBOUNDX.PKT",
       "OUTBOUND.PKT",
       {"outbound.pkt", "Outbound.pkt"},
       "Outbound.pkt"},
      {"the short form spelled exactly wins",
       "OUTBOUNDX.PKT",
       "OUTBOUND.PKT",
       {"Outbound.pkt", "OUTBOUND.PKT"},
       "OUTBOUND.PKT"},
      {"a name no entry can have", "A/B", "", {"A", "B", "A/B"}, "-"},
      {"a name with NUL in it", std::string("A\0B", 3), "", {"A"}, "-"},
      {"a name too long for an entry finds its short form",
       std::string(300, 'A') + ".PKT",
       "AAAAAAAA.PKT",
       {"aaaaaaaa.pkt"},
       "aaaaaaaa.pkt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(findings(c.name, c.shortForm, c.entries),
              std::vector<std::string>{c.found});
  }
}

}  // namespace
}  // namespace vortelin
