/*
 * Fetches a configuration document over the network and decides whether the game may use it.
 * LoadData runs as a sequence: an optional location answer sets IPIN, then the document goes to
 * Vet, which parses it and may drop it again. The order matters, because Vet reads the IPIN and
 * LocationStr that OnLocation leaves behind. FinalXmlDoc is the result; it is none when no server
 * is set, the download failed or the location rule discarded the document.
 */
#include "ads/DataHandler.h"

#include <charconv>

#include "platform/core/log.h"
#include "platform/os/os.h"

using namespace pf;

std::string DataHandler::ConfigServerBase;
std::string DataHandler::GeoServiceUrl;
WebLimits DataHandler::LocationLimits = DataHandler::kLocationLimits;
WebLimits DataHandler::DocumentLimits = DataHandler::kDocumentLimits;

DataHandler::DataHandler() : xmlUrl(ConfigServerBase) {}

std::string DataHandler::DocumentAddress(const std::string& base) {
  std::string b = base;
  if (!b.empty() && b.back() != '/') b.push_back('/');
  return b + OS::Get().PackageId() + ".xml";
}

Sequence DataHandler::LoadData() {
  FinalXmlDoc.reset();
  IsDone = false;
  if (ConfigServerBase.empty()) {
    LogInfo("no configuration server set: the configuration stays as designed");
    co_return;
  }
  // The predicates capture plain pointers: the requests are held by the locals here (g++ 12
  // mishandles owning captures in a lambda that is a temporary of a co_await).
  WebRequestPtr where = GetLocation();
  // Without a location service the request is null, and the sequence goes straight to the document
  // with IPIN false.
  if (where) {
    WebRequest* w = where.get();
    co_await WaitUntil([w] { return w->isDone(); });
    OnLocation(*where);
  }
  WebRequestPtr doc = DownloadTestXml();
  WebRequest* d = doc.get();
  co_await WaitUntil([d] { return d->isDone(); });
  OnDocument(*doc);
}

WebRequestPtr DataHandler::GetLocation() {
  IPIN = false;
  if (GeoServiceUrl.empty()) {
    LogInfo("no location service set: the location rule does not apply");
    return nullptr;
  }
  return Web().Get(GeoServiceUrl, LocationLimits);
}

void DataHandler::OnLocation(const WebRequest& r) {
  // A failed location answer does not stop the load: IPIN stays false, so Vet cannot discard the
  // document by location.
  if (!r.ok()) {
    IsDone = false;
    LogError("location request failed: " + r.error());
    return;
  }
  LocationStr = r.text();
  IPIN = LocationStr.find("India") != std::string::npos;
  if (IsShowDebugs) LogInfo("location answer: " + LocationStr);
}

WebRequestPtr DataHandler::DownloadTestXml() {
  xmlUrl = DocumentAddress(xmlUrl.empty() ? ConfigServerBase : xmlUrl);
  xmlData = Web().Get(xmlUrl, DocumentLimits);
  return xmlData;
}

void DataHandler::OnDocument(const WebRequest& r) {
  if (!r.ok()) {
    IsDone = false;
    FinalXmlDoc.reset();
    LogError("configuration document " + xmlUrl + " not loaded: " + r.error());
    return;
  }
  // IsDone records the download alone; it stays true even when Vet then discards the document or
  // notes a parse error.
  IsDone = true;
  Vet(r.text());
}

void DataHandler::Vet(const std::string& text) {
  FinalXmlDoc = std::make_shared<XmlDocument>();
  parseError.clear();
  std::string err;
  if (!FinalXmlDoc->Parse(text, &err)) parseError = err;
  MyNode = FinalXmlDoc->Child("GameData");
  if (XmlNode ip = MyNode.Child("IP")) {
    std::string on = ip.Attribute("On").value_or("");
    int v = 0;
    auto [p, ec] = std::from_chars(on.data(), on.data() + on.size(), v);
    // The whole attribute must be a number: "1" gives 1, while "1x" or an empty value is logged
    // and gives 0.
    if (ec == std::errc() && p == on.data() + on.size()) {
      IPCheck = v;
    } else {
      LogError("configuration document: IP On=\"" + on + "\" is not a number");
      IPCheck = 0;
    }
  }
  if (XmlNode loc = MyNode.Child("Location")) loc.SetAttribute("Geo", LocationStr);
  if (IPCheck == 1 && IPIN) {
    LogInfo("configuration document discarded by its location rule");
    FinalXmlDoc.reset();
  }
}
