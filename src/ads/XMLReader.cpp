/*
 * Loads the configuration document, copies its sections into the director's Ad_Configs and then
 * fetches the more-games pictures. Start runs a sequence that waits for DataHandler, reads the
 * document and tells the director that the configuration is settled, whether the read worked or
 * not. SectionReader carries the root node and the first error through the section functions,
 * which run in a fixed order and stop at the first fault. Pictures are downloaded afterwards by a
 * separate sequence, so the first scene does not wait for them.
 */
#include "ads/XMLReader.h"

#include <charconv>

#include "ads/AdController.h"
#include "ads/AdManager.h"
#include "ads/Ad_Configs.h"
#include "platform/time/clock.h"
#include "platform/core/log.h"
#include "platform/core/run_state.h"
#include "platform/net/picture_decoder.h"
#include "platform/net/web_image.h"

using namespace pf;

XMLReader* XMLReader::Instance = nullptr;
static RunStatic r1(XMLReader::Instance);
bool XMLReader::IsXmlDataLoaded = false;
WebLimits XMLReader::PictureLimits{4000, 10000, kMaxPictureBytes, 3};

namespace {
// The more-games tile shows its picture 156 units square; canvases scale up to about 1.6x.
constexpr int kShownPictureSide = 256;
}  // namespace

PF_REGISTER_COMPONENT(XMLReader) {}
static RunStatic s1("XMLReader.IsXmlDataLoaded", XMLReader::IsXmlDataLoaded);

namespace {

// One reading pass over GameData; the first fault ends it.
struct SectionReader {
  XmlNode root;
  std::string error;

  // Returns false in every case, so a caller can record the reason and leave with a single return
  // statement.
  bool Fail(const std::string& where, const std::string& what) {
    error = "configuration document, " + where + ": " + what;
    return false;
  }
  // A gated section: read when the root carries an attribute named like the element.
  bool Gated(const char* name, XmlNode& out) {
    // True says only that the root names the section; the element itself may still be absent,
    // which is why callers check Element next. False means the section is skipped without a fault.
    if (!root.HasAttribute(name)) return false;
    out = root.Child(name);
    return true;
  }
  bool Text(const XmlNode& n, const char* attr, std::string& out) {
    std::optional<std::string> v = n.Attribute(attr);
    if (!v) return Fail(n.Name(), std::string("missing attribute ") + attr);
    out = *v;
    return true;
  }
  static bool ParseInt(const std::string& s, int& out) {
    if (s.empty()) return false;
    const char* b = s.data();
    if (*b == '+') ++b;  // a leading plus reads like a plain number
    auto [p, ec] = std::from_chars(b, s.data() + s.size(), out);
    // The number must fill the whole string: "+7" reads as 7, while "7a" stops early and is
    // refused. A value too large for int is refused through the error code.
    return ec == std::errc() && p == s.data() + s.size();
  }
  bool Int(const XmlNode& n, const char* attr, int& out) {
    std::string s;
    if (!Text(n, attr, s)) return false;
    if (!ParseInt(s, out)) return Fail(n.Name(), std::string(attr) + "=\"" + s + "\" is not a whole number");
    return true;
  }
  // "2_5_10" -> 2, 5, 10. Every entry must be a number; an empty list is a fault too.
  bool List(const XmlNode& n, const char* attr, std::vector<int>& out) {
    std::string s;
    if (!Text(n, attr, s)) return false;
    // A fault part way leaves the earlier entries in the list, so callers read into a local list
    // and copy it to the record after success.
    out.clear();
    size_t start = 0;
    for (;;) {
      size_t end = s.find('_', start);
      // An empty part is a fault, so "2__5" and "2_" both fail.
      std::string part = s.substr(start, end == std::string::npos ? std::string::npos : end - start);
      int v = 0;
      if (!ParseInt(part, v)) return Fail(n.Name(), std::string(attr) + "=\"" + s + "\" has a bad entry \"" + part + "\"");
      // Checked before the push, so a list of exactly the maximum length is still accepted.
      if (out.size() >= XMLReader::kMaxListEntries)
        return Fail(n.Name(), std::string(attr) + " has more than " + std::to_string(XMLReader::kMaxListEntries) + " entries");
      out.push_back(v);
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return true;
  }
  bool Element(const char* name, XmlNode& n) {
    if (!n) return Fail(name, "the root names this section but the element is missing");
    return true;
  }
};

// Entry i switches slot i on exactly when it is 1. A list longer than the table: the extra
// entries name no action or page, so they are left out (with a log line).
template <class Slot>
void ApplyFlags(const std::vector<int>& flags, std::vector<Slot>& table, const char* what) {
  if (flags.size() > table.size())
    LogError("configuration document: " + std::string(what) + " has " + std::to_string(flags.size()) +
             " entries for " + std::to_string(table.size()) + " slots; the extra ones are ignored");
  // Flags 1, 0, 2 give on, off, off. When the list is shorter than the table, the remaining slots
  // keep the state they had.
  for (size_t i = 0; i < flags.size() && i < table.size(); ++i) table[i].IsActive = flags[i] == 1;
}

// Addelay: seconds between adverts and the first level with one.
bool ReadAdDelay(SectionReader& r, Ad_Configs& cfg) {
  XmlNode n;
  if (r.Gated("Addelay", n)) {
    int delay = 0, start = 0;
    if (!r.Element("Addelay", n) || !r.Int(n, "Addelay", delay)) return false;
    cfg.AdDelay = delay;
    // A delay of 30 stores -30, so at time 0 a full 30 seconds already lie behind the last advert.
    cfg.LastAdShownTime = -static_cast<float>(delay);
    // Values are stored as they are read, so a fault here leaves the new delay in the record.
    if (!r.Int(n, "AdStartLvl", start)) return false;
    cfg.AdStartFromlvl = start;
  }
  return true;
}

// Version: the document's version, logged when it changes.
bool ReadVersion(SectionReader& r, Ad_Configs& cfg) {
  XmlNode n;
  if (r.Gated("Version", n)) {
    std::string v;
    if (!r.Element("Version", n) || !r.Text(n, "Version", v)) return false;
    if (v != cfg.CurrentVersion) LogInfo("configuration version " + Quoted(cfg.CurrentVersion) + " -> " + Quoted(v));
    cfg.CurrentVersion = v;
  }
  return true;
}

// PopUpLvls: the levels with the rate, share and gift pop-ups, and the gift's coins.
bool ReadPopUps(SectionReader& r, Ad_Configs& cfg) {
  XmlNode n;
  if (r.Gated("PopUpLvls", n)) {
    std::vector<int> list;
    if (!r.Element("PopUpLvls", n) || !r.List(n, "RateInLvls", list)) return false;
    cfg.RatingPopInLevels = list;
    if (!r.List(n, "ShareInLvls", list)) return false;
    cfg.SharingPopInLevels = list;
    // The gift part is optional, but once GiftInLvls is present GiftCoins must be there too.
    if (n.HasAttribute("GiftInLvls")) {
      if (!r.List(n, "GiftInLvls", list)) return false;
      // Gift levels are added behind those already in the record, whereas the rate and share lists
      // are replaced.
      cfg.GiftPopInLevels.insert(cfg.GiftPopInLevels.end(), list.begin(), list.end());
      int g = 0;
      if (!r.Int(n, "GiftCoins", g)) return false;
      if (g < 0 || g > XMLReader::kMaxGiftCoins) {
        r.Fail("PopUpLvls", "GiftCoins=" + std::to_string(g) + " is outside 0.." + std::to_string(XMLReader::kMaxGiftCoins));
        return false;
      }
      // Adds twenty gift amounts, each the base plus a random multiple of 100: with GiftCoins 50,
      // a draw of 3 gives 350.
      for (int i = 0; i < 20; ++i) cfg.GiftBoxCoinsList.push_back(g + 100 * GameRandom().Range(1, 10));
    }
  }
  return true;
}

// WatchToUnlockPop: the completion and failure counts that offer a fish for a video.
bool ReadWatchToUnlock(SectionReader& r, Ad_Configs& cfg) {
  XmlNode n;
  if (r.Gated("WatchToUnlockPop", n)) {
    std::vector<int> list;
    // The section needs both lists; LCCount is already in the record if LFCount then turns out to
    // be faulty.
    if (!r.Element("WatchToUnlockPop", n) || !r.List(n, "LCCount", list)) return false;
    cfg.WatchToUnlockPopList_LC.insert(cfg.WatchToUnlockPopList_LC.end(), list.begin(), list.end());
    if (!r.List(n, "LFCount", list)) return false;
    cfg.WatchToUnlockPopList_LF.insert(cfg.WatchToUnlockPopList_LF.end(), list.begin(), list.end());
  }
  return true;
}

// AdType (required): the rotations of the advert networks.
bool ReadAdTypes(SectionReader& r, const XmlNode& gameData, Ad_Configs& cfg, AdManager* director) {
  // Looked up directly under GameData, not through Gated, so a missing section is a fault and not
  // a skip.
  XmlNode n = gameData.Child("AdType");
  if (!n) {
    r.Fail("AdType", "the section is required and missing");
    return false;
  }
  std::vector<int> list;
  if (!r.List(n, "RotationType", list)) return false;
  cfg.RotationAdsList = list;
  if (!r.List(n, "RotationRewardType", list)) return false;
  cfg.RotationVideoAdsList = list;
  // The banner rotation and the priority list may be left out; the record then keeps its present
  // values.
  if (n.HasAttribute("RotationBannerType")) {
    if (!r.List(n, "RotationBannerType", list)) return false;
    cfg.RotationBannerAdsList = list;
  }
  if (n.HasAttribute("AdPriority")) {
    if (!r.List(n, "AdPriority", list)) return false;
    cfg.AdPriorityList = list;
  }
  // Comes after the rotations are stored, so the director picks its starting index with the new
  // lists in place.
  if (director) director->SetInitialAdIndex();
  return true;
}

// AdIn: the pages with advert buttons and banners, and the advert switches.
bool ReadAdIn(SectionReader& r, Ad_Configs& cfg, AdManager* director) {
  XmlNode n;
  if (r.Gated("AdIn", n)) {
    std::vector<int> list;
    if (!r.Element("AdIn", n) || !r.List(n, "pages", list)) return false;
    // Applied at once, so the page flags stay changed even if a later attribute of this section
    // fails.
    ApplyFlags(list, cfg.M_Ad_ButtonAction, "AdIn pages");
    if (!r.List(n, "BannerAdPages", list)) return false;
    ApplyFlags(list, cfg.M_Ad_BannerAtPage, "AdIn BannerAdPages");
    int adsOn = 0, menuAdOn = 0;
    if (!r.Int(n, "AdsOn", adsOn)) return false;
    cfg.IsAdsOn = adsOn;
    if (!r.Int(n, "MenuAdOn", menuAdOn)) return false;
    cfg.IsMenuAdOn = menuAdOn;
    // One switch at 0 is enough to start the countdown; without a director the switches are stored
    // and nothing is started.
    if ((adsOn == 0 || menuAdOn == 0) && director) director->StartHeldCountdown(3);
  }
  return true;
}

// UnityAds, IsAds and Location: network ids and the player's location, all optional.
bool ReadNetworkIds(SectionReader& r, const XmlNode& gameData) {
  XmlNode n;
  // Here the element's own presence decides, not an attribute on the root. An element that is
  // present must carry its attribute, or the whole read fails.
  if ((n = gameData.Child("UnityAds"))) {
    std::string id;
    if (!r.Text(n, "ID", id)) return false;
    // The id is set before InitUnityAds is called, so the start-up finds the new one.
    if (AdController* a = AdController::Instance) a->UnityGameID = id;
    if (AdController* a = AdController::Instance) a->InitUnityAds();
  }
  if ((n = gameData.Child("IsAds"))) {
    std::string id;
    if (!r.Text(n, "ID", id)) return false;
    if (AdController* a = AdController::Instance) a->IronSourceID = id;
  }
  if ((n = gameData.Child("Location"))) {
    std::string geo;
    if (!r.Text(n, "Geo", geo)) return false;
    LogInfo("configuration document location: " + geo);
  }
  return true;
}

// moregames: the cross-promotion pictures and their links.
bool ReadMoreGames(SectionReader& r, const XmlNode& gameData, Ad_Configs& cfg, AdManager* director, bool& moreGamesOn) {
  XmlNode n;
  if ((n = gameData.Child("moregames"))) {
    int on = 0;
    // Without IsMgOn the value stays 0, which leaves the section off and its lists empty.
    if (n.HasAttribute("IsMgOn") && !r.Int(n, "IsMgOn", on)) return false;
    // Emptied before the switch is looked at, so a repeated read neither doubles the entries nor
    // keeps old ones when the section is off.
    cfg.MgImgLinkList.clear();
    cfg.MgLinkToList.clear();
    if (director) director->MgImgList.clear();
    if (on == 1) {
      for (int k = 1; k <= XMLReader::kMaxMoreGames; ++k)
        if (auto v = n.Attribute("mgImgLink" + std::to_string(k))) cfg.MgImgLinkList.push_back(*v);
      // Target links are looked up only as far as there are pictures: two picture links mean
      // mgLinkto1 and mgLinkto2.
      for (size_t j = 1; j <= cfg.MgImgLinkList.size(); ++j)
        if (auto v = n.Attribute("mgLinkto" + std::to_string(j))) cfg.MgLinkToList.push_back(*v);
      // One empty slot per picture link, so DownloadImg can fill them by index. A slot that is
      // still null means no picture, and the tile hides itself on it.
      if (director) director->MgImgList.assign(cfg.MgImgLinkList.size(), nullptr);
      if (cfg.MgImgLinkList.empty()) {
        r.Fail("moregames", "IsMgOn is 1 but there is no mgImgLink");
        return false;
      }
      // Set only when at least one picture link was found; ReadAllCommonXmlData depends on this
      // when it takes entry 0.
      moreGamesOn = true;
    }
  }
  return true;
}

}  // namespace

// Returns false with the reason in error, but sections read before the fault stay applied to the
// record. The director may be null; the steps that belong to it are then left out.
bool XMLReader::ReadGameData(const XmlNode& gameData, Ad_Configs& cfg, std::string& error, bool& moreGamesOn) {
  moreGamesOn = false;
  if (!gameData) {
    error = "configuration document: no GameData element";
    return false;
  }
  SectionReader r{gameData, {}};
  AdManager* director = AdManager::instance;
  // Section by section; the first that fails stops the read with its reason.
  bool ok = ReadAdDelay(r, cfg) && ReadVersion(r, cfg) && ReadPopUps(r, cfg) &&
            ReadWatchToUnlock(r, cfg) && ReadAdTypes(r, gameData, cfg, director) &&
            ReadAdIn(r, cfg, director) && ReadNetworkIds(r, gameData) &&
            ReadMoreGames(r, gameData, cfg, director, moreGamesOn);
  if (!ok) error = r.error;
  return ok;
}

// Parses a text and reads it into the given record without starting picture downloads. The effects
// on the director and AdController happen here too, whichever record is passed in.
bool XMLReader::ReadDocumentText(const std::string& text, Ad_Configs& record, std::string& error) {
  XmlDocument doc;
  std::string err;
  if (!doc.Parse(text, &err)) {
    error = "configuration document does not parse: " + err;
    return false;
  }
  bool more = false;
  return ReadGameData(doc.Child("GameData"), record, error, more);
}

XMLReader::XMLReader() : DataHandlerRef(std::make_unique<DataHandler>()) {}

void XMLReader::Awake() {
  // The first reader stays for the whole run and across scene changes; a later one removes its own
  // object and leaves Instance alone.
  if (Instance && Instance != this) {
    Destroy(gameObject());
    return;
  }
  Instance = this;
  engine().DontDestroyOnLoad(gameObject());
  if (!DataHandlerRef) DataHandlerRef = std::make_unique<DataHandler>();
}

void XMLReader::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void XMLReader::Start() {
  // A duplicate turned away in Awake must not clear the loaded flag or start a second load.
  if (Instance != this) return;
  IsXmlDataLoaded = false;
  StartSequence(LoadAllCommonXMLNew(), "LoadAllCommonXMLNew");
}

Sequence XMLReader::LoadAllCommonXMLNew() {
  co_await NextFrame();
  co_await DataHandlerRef->LoadData();
  // Runs once LoadData has finished. On success it asks for the first scene itself, before the
  // settled call below.
  ReadLoadedDocument();
  // Read or not, there is nothing more to wait for: the first scene may come now.
  if (AdManager* a = AdManager::instance) a->ConfigurationSettled();
}

void XMLReader::ReadLoadedDocument() {
  // The local shared pointer holds the document for the length of this call.
  std::shared_ptr<XmlDocument> doc = DataHandlerRef->FinalXmlDoc;
  if (!doc) return;
  if (!DataHandlerRef->parseError.empty()) {
    LogError("configuration document does not parse: " + DataHandlerRef->parseError);
    return;
  }
  MainNode = doc->Child("GameData");
  if (!ReadAllCommonXmlData()) return;
  // Set before LoadFirstScene, so code that runs as part of that call already sees the data as
  // loaded.
  IsXmlDataLoaded = true;
  LogInfo("configuration document read");
  if (AdManager* a = AdManager::instance) a->LoadFirstScene();
}

bool XMLReader::ReadAllCommonXmlData() {
  AdManager* director = AdManager::instance;
  if (!director) {
    LogError("configuration document: no director to hand it to");
    return false;
  }
  std::string err;
  bool more = false;
  bool ok = ReadGameData(MainNode, director->Config(), err, more);
  // Taken whether or not the read succeeded.
  MoreGamesNode = MainNode.Child("moregames");
  if (!ok) {
    LogError(err);
    return false;
  }
  if (more) {
    Ad_Configs& cfg = director->Config();
    StartSequence(DownloadImg(cfg.MgImgLinkList[0], 0), "DownloadImg");
  }
  return true;
}

// Finds another entry with the same address whose picture is already held, or returns -1. With
// addresses A, B, A and picture 0 loaded, index 2 returns 0, which saves a second download.
int XMLReader::IsFoundMGLink(int Index) const {
  AdManager* director = AdManager::instance;
  if (!director) return -1;
  const Ad_Configs& cfg = director->Config();
  if (Index < 0 || static_cast<size_t>(Index) >= cfg.MgImgLinkList.size()) return -1;
  const std::string& url = cfg.MgImgLinkList[Index];
  for (size_t j = 0; j < cfg.MgImgLinkList.size() && j < director->MgImgList.size(); ++j)
    if (static_cast<int>(j) != Index && cfg.MgImgLinkList[j] == url && director->MgImgList[j]) return static_cast<int>(j);
  return -1;
}

// The address is taken by value because the sequence outlives the call and the configuration list
// may be cleared while it waits.
Sequence XMLReader::DownloadImg(std::string url, int Index) {
  picturesRunning = true;
  // One picture at a time, in list order; the chain stops at the number of target links.
  for (;;) {
    NextMGIndex = Index + 1;
    AdManager* director = AdManager::instance;
    // Checked before each slot is used, since the list may have been emptied by another read of
    // the section.
    if (!director || static_cast<size_t>(Index) >= director->MgImgList.size()) break;
    int same = IsFoundMGLink(Index);
    if (same >= 0) {
      director->MgImgList[Index] = director->MgImgList[same];
    } else if (!IsFetchableUrl(url)) {
      LogError("more-games picture " + std::to_string(Index) + ": \"" + url + "\" is not an http or https address");
    } else {
      WebRequestPtr r = Web().Get(url, PictureLimits);
      // The request is owned by r, which lives in the sequence's frame across the wait and keeps
      // this pointer valid.
      WebRequest* pending = r.get();  // a plain pointer: see DataHandler::LoadData
      co_await WaitUntil([pending] { return pending->isDone(); });
      // Frames have passed during the wait: the director may be gone or its list shorter, so both
      // are checked again before the slot is written. The wait for the decoder below needs the
      // same check.
      director = AdManager::instance;
      if (!director || static_cast<size_t>(Index) >= director->MgImgList.size()) break;
      std::string err;
      PicturePtr pic;
      if (r->ok()) {
        // Decoded off the frame, at the size the more-games tile shows it.
        PictureDecoder::JobPtr job = PictureDecoder::Get().Decode(r->text(), kShownPictureSide, kShownPictureSide);
        PictureDecoder::Job* decoding = job.get();
        co_await WaitUntil([decoding] { return decoding->isDone(); });
        director = AdManager::instance;
        if (!director || static_cast<size_t>(Index) >= director->MgImgList.size()) break;
        pic = job->picture();
        err = job->error();
      } else {
        err = r->error();
      }
      if (pic) director->MgImgList[Index] = pic;
      else LogError("more-games picture " + std::to_string(Index) + " (" + url + "): " + err);
    }
    // The director is not null here, because each path that found none has left the loop.
    const Ad_Configs& cfg = director->Config();
    // With five pictures and three target links, indexes 0, 1 and 2 are fetched and the chain
    // stops at 3. Entry 0 is tried even when there are no target links.
    if (static_cast<size_t>(NextMGIndex) >= cfg.MgLinkToList.size() ||
        static_cast<size_t>(NextMGIndex) >= cfg.MgImgLinkList.size())
      break;
    Index = NextMGIndex;
    url = cfg.MgImgLinkList[Index];
  }
  // Each way out of the loop is a break, so the running flag is cleared on the early exits too.
  picturesRunning = false;
}
