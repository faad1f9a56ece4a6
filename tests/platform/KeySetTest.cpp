#include "platform/core/key_set.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The physics world empties its set of pairs at every step: what went in before a reset must
// be gone after it, whether the table was kept (small) or freed (grown large), and zero is a
// key like any other.
TEST(KeySetTest, InsertTellsNewKeysAndResetEmptiesSmallAndGrownTables) {
  for (uint64_t count : {uint64_t{3}, uint64_t{600}, uint64_t{5000}}) {
    SCOPED_TRACE(count);
    pf::KeySet set;
    for (int round = 0; round < 2; ++round) {
      for (uint64_t k = 0; k < count; ++k) EXPECT_TRUE(set.insert(k << 32 | (k + 1)));
      EXPECT_TRUE(set.insert(0));
      EXPECT_FALSE(set.insert(0));
      for (uint64_t k = 0; k < count; ++k) EXPECT_FALSE(set.insert(k << 32 | (k + 1)));
      EXPECT_EQ(set.size(), count + 1);
      EXPECT_FALSE(set.contains(count << 32 | (count + 1)));
      set.reset();
      EXPECT_EQ(set.size(), 0u);
      EXPECT_FALSE(set.contains(0));
      EXPECT_FALSE(set.contains(1));
      EXPECT_FALSE(set.contains((count - 1) << 32 | count));
    }
  }
}

}  // namespace
