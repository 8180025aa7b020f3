/*
 * Checks that mask bits select letters, skipping other characters, and that counting up repeats no
 * spelling.
 */
#include "dos/dos_path.h"

#include <gtest/gtest.h>

#include <set>

namespace vortelin {
namespace {

TEST(CaseSpellingTest, CountsThroughEverySpellingUpperCaseFirst) {
  EXPECT_EQ(caseSpelling("ou06.pk\xe9", 0), "OU06.PK\xe9");
  EXPECT_EQ(caseSpelling("OU06.PKT", 1), "oU06.PKT");
  // Bits 1 and 4 pick U and T among the letters O, U, P, K, T.
  EXPECT_EQ(caseSpelling("OU06.PKT", 0b10010), "Ou06.PKt");
  std::set<std::string> spellings;
  // Four letters give 2^4 = 16 masks.
  for (unsigned long lowered = 0; lowered < 16; ++lowered) {
    spellings.insert(caseSpelling("a1b.c_d", lowered));
  }
  EXPECT_EQ(spellings.size(), 16u);
}

}  // namespace
}  // namespace vortelin
