// The start-up scene as shipped, against a real HTTP server on 127.0.0.1: the
// document changes the record, and whatever the server does the game reaches
// its first scene on time without blocking a frame.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "LocalHttpServer.h"
#include "ads/AdController.h"
#include "ads/AdManager.h"
#include "ads/Ad_Configs.h"
#include "ads/DataHandler.h"
#include "ads/XMLReader.h"
#include "app/Services.h"
#include "game/GameEnums.h"
#include "platform/ads/ads_fake.h"
#include "platform/os/analytics.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/os/os.h"
#include "platform/render/render.h"
#include "platform/store/settings.h"
#include "platform/net/web.h"

using namespace pf;

namespace {

const char* kDocPath = "/com.pinfish.game.xml";

// Wraps a body in the root element and appends an AdType element to it. Each document built here
// therefore carries the reward rotation "1_2", which is where the count of 2 rewarded request
// types in a later test comes from.
std::string Document(const std::string& rootAttrs, const std::string& body) {
  return "<GameData " + rootAttrs + ">" + body + R"(<AdType RotationType="1" RotationRewardType="1_2"/></GameData>)";
}

// Encodes a plain w x h picture as PNG in memory. The buffer holds 1 MiB, which bounds the size of
// the encoded file. The save call gets 0 so that it leaves the stream open: its position
// afterwards is the number of bytes written, and only those are copied into the result.
std::string PngBytes(int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 30, 30, 255));
  std::vector<char> buf(1 << 20);
  SDL_RWops* rw = SDL_RWFromMem(buf.data(), static_cast<int>(buf.size()));
  IMG_SavePNG_RW(s, rw, 0);
  size_t n = static_cast<size_t>(SDL_RWtell(rw));
  SDL_RWclose(rw);
  SDL_FreeSurface(s);
  return std::string(buf.data(), n);
}

// Each test sets the server's answers, calls Start to load the start-up scene, then advances
// frames with Run or RunUntilRead and looks at the record through Cfg. The addresses and limits
// are statics of DataHandler, so SetUp must set them before the scene loads and TearDown puts the
// shipped limits back for other tests.
class ConfigStartupTest : public ::testing::Test {
 protected:
  // Lives as long as the test object, so its answers and hit counts survive a test that calls
  // TearDown and SetUp itself.
  LocalHttpServer server;
  // Not owned: the installed service owns the object, and the pointer is dead once TearDown
  // installs nullptr.
  FakeAnalytics* analytics = nullptr;

  void SetUp() override {
    Engine::Get().Reset();
    SettingsStore::Close();
    OS::Get().Reset();
    SetLogToStderr(false);
    ClearLogHistory();
    InstallGameServices(true);
    auto ads = std::make_unique<FakeAdsService>();
    InstallAds(std::move(ads));
    auto a = std::make_unique<FakeAnalytics>();
    // Taken before the move, which leaves the unique_ptr empty.
    analytics = a.get();
    InstallAnalytics(std::move(a));
    engine().SetAssetDir(PINFISH_ASSET_DIR);
    DataHandler::ConfigServerBase = server.Url("/");
    DataHandler::GeoServiceUrl.clear();
    // Shorter than shipped, still generous for a busy machine.
    DataHandler::DocumentLimits.connectTimeoutMs = 2000;
    DataHandler::DocumentLimits.totalTimeoutMs = 3000;
    DataHandler::LocationLimits.totalTimeoutMs = 3000;
    AdManager::startupWaitScale = 1;
    // A static outlives the engine's reset; left true by an earlier test, it would make a document
    // look read that never was.
    XMLReader::IsXmlDataLoaded = false;
  }
  void TearDown() override {
    // The scene's objects go first, then the web layer they may still have requests in.
    Engine::Get().Reset();
    ShutdownWeb();
    DataHandler::ConfigServerBase.clear();
    DataHandler::GeoServiceUrl.clear();
    DataHandler::DocumentLimits = DataHandler::kDocumentLimits;
    DataHandler::LocationLimits = DataHandler::kLocationLimits;
    InstallAnalytics(nullptr);
  }
  void Start() { ASSERT_TRUE(engine().LoadSceneNow("Startup")) << engine().LastError(); }
  // Frames of 1/60 s. While a download is under way the frames keep to real time, as on a
  // device, so the countdowns measure the network honestly.
  void Run(double seconds) {
    // Rounds to the nearest whole frame: 1.0 / 60 gives 1 and 0.3 gives 18. A negative time, as
    // when a test asks for the rest of a period already over, runs no frames.
    int n = static_cast<int>(seconds * 60 + 0.5);
    for (int i = 0; i < n; ++i) {
      // With nothing in flight there is no sleep, so many seconds of game time pass in a moment.
      if (WebRequestsInFlight() > 0) std::this_thread::sleep_for(std::chrono::microseconds(16667));
      engine().Frame(1.0f / 60);
    }
  }
  // Goes on for at least 0.1 s of game time, because no request in flight can also mean that none
  // has begun, and for at most 600 frames (10 s). The two frames at the end let the scene handle
  // an answer that has just arrived.
  void RunUntilRead() {
    for (int i = 0; i < 600 && (WebRequestsInFlight() > 0 || Time().unscaledTime < 0.1); ++i) Run(1.0 / 60);
    Run(2.0 / 60);
  }
  // Needs a live director, so call it only after Start.
  Ad_Configs& Cfg() { return AdManager::instance->Config(); }
};

TEST_F(ConfigStartupTest, WithoutAServerNothingIsRequestedAndTheFirstSceneOpensAtOnce) {
  DataHandler::ConfigServerBase.clear();
  Start();
  ASSERT_NE(AdManager::instance, nullptr);
  Run(1.0 / 60);
  GameObject* panel = engine().Find("/Canvas/Loading");
  ASSERT_NE(panel, nullptr) << "the loading panel is on screen";
  EXPECT_TRUE(OS::Get().KeepAwake());
  Run(0.3);
  Text* label = AdManager::instance->LoadingTxt.get();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text.rfind("Loading ", 0), 0u);
  // About 0.32 s have passed here; the next run takes the total to about 1.5 s, by which time the
  // first scene must be open.
  EXPECT_EQ(engine().ActiveSceneName(), "Startup") << "the panel is seen, not flashed";
  Run(1.2);
  EXPECT_EQ(engine().ActiveSceneName(), "MainGame_New") << "nothing to wait for: no 7 + 10 s";
  EXPECT_EQ(WebRequestsInFlight(), 0u);
  EXPECT_EQ(server.Hits(kDocPath), 0);
  EXPECT_FALSE(XMLReader::IsXmlDataLoaded);
  EXPECT_EQ(Cfg().RatingPopInLevels, (std::vector<int>{4, 11})) << "the designers' values";
  EXPECT_EQ(Cfg().RotationVideoAdsList, (std::vector<int>{1}));
  EXPECT_EQ(Settings().GetInt("SessionCount", 0), 1);
}

TEST_F(ConfigStartupTest, AServedDocumentReplacesValuesAndTheFirstSceneFollowsIt) {
  server.Set(kDocPath, {200,
                        Document(R"(PopUpLvls="1" Version="1")",
                                 R"(<Version Version="3"/><PopUpLvls RateInLvls="3_7" ShareInLvls="9"/>)"
                                 R"(<UnityAds ID="u-1"/>)"),
                        400, false, "", "text/xml"});
  Start();
  RunUntilRead();
  double readAt = Time().unscaledTime;
  ASSERT_TRUE(XMLReader::IsXmlDataLoaded);
  // The answer is held back 400 ms. Frames keep to real time during a download, so the game clock
  // must show about that much.
  EXPECT_GT(readAt, 0.35) << "the frames went on while the slow answer came";
  EXPECT_EQ(Cfg().RatingPopInLevels, (std::vector<int>{3, 7}));
  EXPECT_EQ(Cfg().CurrentVersion, "3");
  EXPECT_EQ(AdController::Instance->UnityGameID, "u-1");
  // Two entries in the "1_2" that Document appends.
  EXPECT_EQ(AdController::Instance->possibleRewardedRequestTypeCount, 2);
  // Read: the first scene loads now (the countdowns only bound a download that never ends).
  Run(1.4);
  EXPECT_EQ(engine().ActiveSceneName(), "MainGame_New");
  EXPECT_EQ(AdManager::instance->firstSceneName, "MainGame_New");
  ASSERT_NE(AdManager::instance, nullptr) << "the director outlives the start-up scene";
  EXPECT_EQ(Cfg().RatingPopInLevels, (std::vector<int>{3, 7})) << "and so does the record";
}

TEST_F(ConfigStartupTest, MenuAdOffKeepsTheCountdownBegunAtStart) {
  server.Set(kDocPath, {200,
                        Document(R"(AdIn="1")", R"(<AdIn pages="0" BannerAdPages="0" AdsOn="1" MenuAdOn="0"/>)"),
                        1000, false, "", "text/xml"});
  Start();
  RunUntilRead();
  ASSERT_TRUE(XMLReader::IsXmlDataLoaded);
  ASSERT_GT(Time().unscaledTime, 0.9);
  // Runs up to 17.2 s on the game clock, whenever the document came. A wait of 7 + 10 s counted
  // from the start is over by then; one counted from the answer, about 1 s later, would not be.
  Run(17.2 - Time().unscaledTime);
  EXPECT_EQ(engine().ActiveSceneName(), "MainGame_New") << "7 s after start-up, not after the document";
}

TEST_F(ConfigStartupTest, TheLocationRuleDiscardsTheDocumentOnlyForPlayersItNames) {
  std::string doc = Document(R"(PopUpLvls="1")", R"(<IP On="1"/><Location Geo="none"/><PopUpLvls RateInLvls="3" ShareInLvls="9"/>)");
  server.Set(kDocPath, {200, doc, 0, false, "", "text/xml"});
  struct Case {
    const char* answer;
    bool read;
  };
  for (Case c : {Case{"country: India\n", false}, Case{"country: France\n", true}}) {
    SCOPED_TRACE(c.answer);
    // The framework has already run SetUp for the first case, so each pass tears down before it
    // sets up again. The document set above the loop stays on the server, but the location address
    // must be set after SetUp, which clears it.
    TearDown();
    SetUp();
    DataHandler::GeoServiceUrl = server.Url("/geo");
    server.Set("/geo", {200, c.answer, 0, false, "", "text/plain"});
    Start();
    RunUntilRead();
    EXPECT_EQ(XMLReader::IsXmlDataLoaded, c.read);
    EXPECT_EQ(Cfg().RatingPopInLevels, (c.read ? std::vector<int>{3} : std::vector<int>{4, 11}));
    // The answer is kept whole, with its line end.
    EXPECT_EQ(XMLReader::Instance->DataHandlerRef->LocationStr, c.answer);
    Run(17.5 - Time().unscaledTime);
    EXPECT_EQ(engine().ActiveSceneName(), "MainGame_New");
  }
}

TEST_F(ConfigStartupTest, WhateverTheServerSendsTheGameReachesItsFirstScene) {
  std::string good = Document(R"(PopUpLvls="1")", R"(<PopUpLvls RateInLvls="3" ShareInLvls="9"/>)");
  struct Case {
    const char* what;
    LocalHttpServer::Answer answer;
  };
  // Each answer must leave the record untouched. The 500 carries a good document, so the status
  // alone must refuse it, and "slow" takes 1500 ms against a limit of 700. The garbage string is
  // given its length, 14, because it contains a zero byte that would otherwise end it.
  const Case cases[] = {
      {"404", {404, "no", 0, false, "", "text/plain"}},
      {"500", {500, good, 0, false, "", "text/xml"}},
      {"slow", {200, good, 1500, false, "", "text/xml"}},
      {"truncated", {200, good, 0, true, "", "text/xml"}},
      {"over the size limit", {200, good + std::string(300 * 1024, ' '), 0, false, "", "text/xml"}},
      {"garbage bytes", {200, std::string("\x89\x00\xff\xfe<<GameData", 14), 0, false, "", "text/xml"}},
      {"a bad number", {200, Document(R"(Addelay="1")", R"(<Addelay Addelay="ten" AdStartLvl="1"/>)"), 0, false, "", "text/xml"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    server.Set(kDocPath, c.answer);
    // Must follow SetUp, which sets this limit to 3000.
    DataHandler::DocumentLimits.totalTimeoutMs = 700;
    Start();
    Run(17.3);
    EXPECT_EQ(engine().ActiveSceneName(), "MainGame_New");
    EXPECT_FALSE(XMLReader::IsXmlDataLoaded);
    EXPECT_EQ(Cfg().RatingPopInLevels, (std::vector<int>{4, 11}));
    // Shows that the text "ten" did not get into the number.
    EXPECT_EQ(Cfg().AdDelay, 120);
  }
}

TEST_F(ConfigStartupTest, MoreGamesPicturesAreFetchedOnceEachAndBadOnesLeaveAnEmptySlot) {
  // Header of a PNG that claims 100000 x 100000 pixels.
  std::string huge = PngBytes(2, 2);
  // In a PNG the width is at bytes 16 to 19 and the height at 20 to 23, high byte first: 00 01 86
  // a0 is 100000.
  huge[16] = 0, huge[17] = 1, huge[18] = 0x86, huge[19] = 0xa0;
  huge[20] = 0, huge[21] = 1, huge[22] = 0x86, huge[23] = 0xa0;
  server.Set("/a.png", {200, PngBytes(64, 32), 0, false, "", "image/png"});
  server.Set("/text.png", {200, "<html>not a picture</html>", 0, false, "", "image/png"});
  server.Set("/huge.png", {200, huge, 0, false, "", "image/png"});
  std::string a = server.Url("/a.png");
  // Six picture links but only five target links, so the last picture is not fetched although its
  // address is a good one.
  std::string mg = "<moregames IsMgOn=\"1\" mgImgLink1=\"" + a + "\" mgImgLink2=\"" + server.Url("/text.png") +
                   "\" mgImgLink3=\"" + a + "\" mgImgLink4=\"" + server.Url("/huge.png") +
                   "\" mgImgLink5=\"ftp://127.0.0.1/x.png\" mgImgLink6=\"" + a + "\"" +
                   " mgLinkto1=\"market://details?id=a\" mgLinkto2=\"b\" mgLinkto3=\"c\" mgLinkto4=\"d\" mgLinkto5=\"e\"/>";
  server.Set(kDocPath, {200, Document("", mg), 0, false, "", "text/xml"});
  Start();
  RunUntilRead();
  ASSERT_TRUE(XMLReader::IsXmlDataLoaded);
  // The pictures are a second round of downloads, after the document. The bound is 200 turns of 3
  // frames, 10 s of game time.
  for (int i = 0; i < 200 && XMLReader::Instance->picturesRunning; ++i) Run(0.05);
  const auto& pics = AdManager::instance->MgImgList;
  ASSERT_EQ(pics.size(), 6u);
  ASSERT_TRUE(pics[0]);
  EXPECT_EQ(pics[0]->width, 64);
  EXPECT_EQ(pics[0]->height, 32);
  EXPECT_EQ(pics[0]->rgba.size(), 64u * 32 * 4);
  EXPECT_FALSE(pics[1]) << "not a picture";
  // Compares pointers: both slots share one picture object.
  EXPECT_EQ(pics[2], pics[0]) << "the same address is fetched once";
  EXPECT_FALSE(pics[3]) << "absurd dimensions are refused before decoding";
  EXPECT_FALSE(pics[4]) << "only http and https are fetched";
  EXPECT_FALSE(pics[5]) << "the chain stops at the number of target links";
  EXPECT_EQ(server.Hits("/a.png"), 1);
  EXPECT_EQ(server.Hits("/huge.png"), 1);
  // Entry 2 has the same address as entry 0, so 0 is returned; entry 1 has no earlier twin, so -1.
  EXPECT_EQ(XMLReader::Instance->IsFoundMGLink(2), 0);
  EXPECT_EQ(XMLReader::Instance->IsFoundMGLink(1), -1);
}

TEST_F(ConfigStartupTest, TheFirstInstallEventIsLoggedOncePerInstall) {
  DataHandler::ConfigServerBase.clear();
  Start();
  Run(0.1);
  analytics->FinishChecks(false);  // a failed dependency check still turns collection on
  EXPECT_TRUE(analytics->enabled);
  EXPECT_EQ(analytics->calls, (std::vector<std::string>{"event App_First_Install", "enable"}));
  EXPECT_EQ(Settings().GetInt("FirstTimeUser", 0), 1);
  // A later start of the same install.
  Engine::Get().Reset();
  analytics->calls.clear();
  Start();
  Run(0.1);
  EXPECT_EQ(analytics->calls, std::vector<std::string>{});
}

}  // namespace
