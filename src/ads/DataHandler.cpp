#include "ads/DataHandler.h"

#include <charconv>

#include "platform/log.h"
#include "platform/os.h"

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
  co_await GetLocation();
  co_await DownloadTestXml();
}

Sequence DataHandler::GetLocation() {
  IPIN = false;
  if (GeoServiceUrl.empty()) {
    LogInfo("no location service set: the location rule does not apply");
    co_return;
  }
  WebRequestPtr r = Web().Get(GeoServiceUrl, LocationLimits);
  co_await WaitUntil([r] { return r->isDone(); });
  if (!r->ok()) {
    IsDone = false;
    LogError("location request failed: " + r->error());
    co_return;
  }
  LocationStr = r->text();
  IPIN = LocationStr.find("India") != std::string::npos;
  if (IsShowDebugs) LogInfo("location answer: " + LocationStr);
}

Sequence DataHandler::DownloadTestXml() {
  xmlUrl = DocumentAddress(xmlUrl.empty() ? ConfigServerBase : xmlUrl);
  xmlData = Web().Get(xmlUrl, DocumentLimits);
  WebRequestPtr r = xmlData;
  co_await WaitUntil([r] { return r->isDone(); });
  if (!r->ok()) {
    IsDone = false;
    FinalXmlDoc.reset();
    LogError("configuration document " + xmlUrl + " not loaded: " + r->error());
    co_return;
  }
  IsDone = true;
  Vet(r->text());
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
