// The slot pool behind handles and physics ids: a key names one record for that record's
// life only, slots are reused most recently freed first, and after a release of everything
// they are taken lowest first again.
#include "platform/core/slot_pool.h"

#include <gtest/gtest.h>

#include <vector>

namespace pf {
namespace {

TEST(SlotPool, AKeyNamesItsRecordOnlyUntilTheSlotIsFreed) {
  SlotPool<int> pool;
  uint32_t a = pool.Acquire(), b = pool.Acquire();
  EXPECT_EQ(a, 0u);
  EXPECT_EQ(b, 1u);
  pool[a] = 10;
  const uint32_t genA = pool.Generation(a);
  ASSERT_NE(pool.Find(a, genA), nullptr);
  EXPECT_EQ(*pool.Find(a, genA), 10);
  EXPECT_EQ(pool.Find(a, genA + 1), nullptr);
  EXPECT_EQ(pool.Find(7, 1), nullptr);  // never made
  pool.Release(a);
  pool.Release(a);  // a second release changes nothing
  EXPECT_EQ(pool.Find(a, genA), nullptr);
  EXPECT_EQ(pool.LiveCount(), 1u);
  // The freed slot comes back under a new generation: the old key stays dead.
  EXPECT_EQ(pool.Acquire(), a);
  EXPECT_NE(pool.Generation(a), genA);
  EXPECT_EQ(pool.Find(a, genA), nullptr);
  EXPECT_NE(pool.Find(a, pool.Generation(a)), nullptr);
}

TEST(SlotPool, FreedSlotsComeBackLastFreedFirstAndLowestFirstAfterReleaseAll) {
  SlotPool<int> pool;
  for (int i = 0; i < 4; ++i) pool.Acquire();
  pool.Release(1);
  pool.Release(3);
  EXPECT_EQ(pool.Acquire(), 3u);
  EXPECT_EQ(pool.Acquire(), 1u);
  EXPECT_EQ(pool.Acquire(), 4u);
  std::vector<uint32_t> gens;
  for (uint32_t s = 0; s < pool.size(); ++s) gens.push_back(pool.Generation(s));
  pool.ReleaseAll();
  EXPECT_EQ(pool.LiveCount(), 0u);
  for (uint32_t s = 0; s < pool.size(); ++s) {
    EXPECT_EQ(pool.Find(s, gens[s]), nullptr) << s;
    EXPECT_EQ(pool.Acquire(), s);  // as in a new pool
  }
  std::vector<uint32_t> live;
  pool.ForEachLive([&](uint32_t s, int&) { live.push_back(s); });
  EXPECT_EQ(live, (std::vector<uint32_t>{0, 1, 2, 3, 4}));
}

}  // namespace
}  // namespace pf
