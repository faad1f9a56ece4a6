#pragma once
// Downloads and vets the configuration document: first asks the location
// service where the player is, then fetches <server base><package id>.xml.
// Both waits are timed-sequence waits, so the frame (and the loading panel)
// keeps moving. With no server configured nothing is requested at all.
#include <memory>
#include <string>

#include "platform/core/time.h"
#include "platform/net/web.h"
#include "platform/net/xml.h"

class DataHandler {
 public:
  // Host settings (--config-server, --geo-url); empty means "none": no request is made.
  static std::string ConfigServerBase;
  static std::string GeoServiceUrl;

  // Limits of the two start-up downloads: a location answer is a line of text; the
  // document is a few kilobytes, so 256 KiB leaves room and stops a runaway answer. Both
  // finish (or fail) well inside the 7-second start-up countdown.
  static constexpr pf::WebLimits kLocationLimits{3000, 5000, 16 * 1024, 3};
  static constexpr pf::WebLimits kDocumentLimits{4000, 8000, 256 * 1024, 3};
  // The limits in force (tests shorten the times to keep the suite fast).
  static pf::WebLimits LocationLimits;
  static pf::WebLimits DocumentLimits;

  DataHandler();

  std::string xmlUrl;                         // base address, then the full document address
  pf::WebRequestPtr xmlData;                  // the document request
  pf::XmlNode MyNode;                         // GameData of the downloaded document
  std::shared_ptr<pf::XmlDocument> FinalXmlDoc;  // the vetted document, or none
  bool IsDone = false;                        // the document download succeeded
  bool IPIN = false;                          // the location answer names India
  int IPCheck = 0;                            // On of the document's IP element
  bool IsShowDebugs = false;
  std::string LocationStr;                    // raw location answer
  std::string parseError;                     // set when the document did not parse

  // Fills FinalXmlDoc (or leaves it none); awaited by the reader's load sequence. Asks the
  // location service first (GetLocation), then fetches the document (DownloadTestXml); the
  // sequence waits for each answer over later frames.
  pf::Sequence LoadData();
  pf::WebRequestPtr GetLocation();  // none when no location service is set
  void OnLocation(const pf::WebRequest& answer);
  pf::WebRequestPtr DownloadTestXml();
  void OnDocument(const pf::WebRequest& answer);

  // The document address: the base (with a "/" added when missing) + package id + ".xml".
  static std::string DocumentAddress(const std::string& base);
  // Vets a response text: parses it into FinalXmlDoc and applies the location rule.
  void Vet(const std::string& text);
};
