#pragma once
// Reads the configuration document into the configuration record, the network
// bookkeeping and the more-games lists, section by section in a fixed order.
// A bad number or a missing required attribute stops the reading at that
// point with one log line; what was read before it stays.
#include <memory>
#include <string>

#include "ads/DataHandler.h"
#include "platform/core/engine.h"
#include "platform/net/web.h"
#include "platform/net/xml.h"

class Ad_Configs;

class XMLReader : public pf::Component {
 public:
  static XMLReader* Instance;
  static bool IsXmlDataLoaded;

  // Lists longer than this stop the reading like a bad number: no level list of the game
  // comes near it, and it keeps a hostile document from growing the record without bound.
  static constexpr size_t kMaxListEntries = 256;
  // A gift amount outside 0..this is refused (20 amounts up to it plus 900 must fit an int).
  static constexpr int kMaxGiftCoins = 1000000;
  static constexpr int kMaxMoreGames = 10;
  // Pictures: at most kMaxPictureBytes each, fetched one at a time over later frames.
  static pf::WebLimits PictureLimits;

  pf::XmlNode MainNode;
  std::unique_ptr<DataHandler> DataHandlerRef;
  pf::XmlNode MoreGamesNode;
  int NextMGIndex = 0;

  XMLReader();
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  pf::Sequence LoadAllCommonXMLNew();
  // The downloaded document, if any, into the record (and the countdown restarted on success).
  void ReadLoadedDocument();
  // Reads MainNode into the record of the director; false when the reading stopped early.
  bool ReadAllCommonXmlData();
  int IsFoundMGLink(int Index) const;
  pf::Sequence DownloadImg(std::string url, int Index);

  // The reading itself, usable without any scene: `gameData` into `record`. Reports to the
  // director and the network bookkeeping when they exist. `moreGamesOn` tells whether the
  // more-games lists were filled (the caller then starts the picture chain).
  static bool ReadGameData(const pf::XmlNode& gameData, Ad_Configs& record, std::string& error, bool& moreGamesOn);
  // Parses `text` and reads it as above (the fuzz target's entry point).
  static bool ReadDocumentText(const std::string& text, Ad_Configs& record, std::string& error);

  bool picturesRunning = false;  // the picture chain is under way
};
