// A damaged record of the fish bought is kept as it was: reading it shows the first fish only and
// saves nothing, and a fish given later is saved with the old record kept beside it.
#include <gtest/gtest.h>

#include "../support/TestSupport.h"
#include "economy/OwnedFish.h"
#include "economy/UpgradeHandler.h"
#include "game/ArrayPrefs.h"
#include "game/GameEnums.h"
#include "platform/store/settings.h"

using namespace pf;

namespace {

class OwnedFishRecordTest : public test::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    UpgradeHandler::ResetRunState();
  }
  void TearDown() override {
    UpgradeHandler::ResetRunState();
    SceneTest::TearDown();
  }
};

TEST_F(OwnedFishRecordTest, ADamagedRecordIsNotOverwrittenWithTheLoss) {
  Settings().SetString(GameEnums::charactersBought, "not base64 at all!");
  std::vector<bool> owned = UpgradeHandler::GetUnlockedFishes();
  ASSERT_EQ(owned.size(), static_cast<size_t>(UpgradeHandler::totalUpgrades));
  EXPECT_TRUE(owned[0]);
  EXPECT_FALSE(owned[3]);
  EXPECT_EQ(Settings().GetString(GameEnums::charactersBought), "not base64 at all!") << "reading saves nothing";
  EXPECT_FALSE(OwnedFish::IsOwned(3));
  EXPECT_EQ(Settings().GetString(GameEnums::charactersBought), "not base64 at all!");

  OwnedFish::Give(3);
  EXPECT_EQ(Settings().GetString(GameEnums::charactersBought + ".damaged"), "not base64 at all!");
  std::vector<bool> now = ArrayPrefs::GetBoolArray(GameEnums::charactersBought);
  ASSERT_EQ(now.size(), static_cast<size_t>(UpgradeHandler::totalUpgrades));
  EXPECT_TRUE(now[0]);
  EXPECT_TRUE(now[3]);
}

}  // namespace
