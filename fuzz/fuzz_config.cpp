// Fuzz target: the configuration document reader (XML from the network) on any text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ads/Ad_Configs.h"
#include "ads/XMLReader.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (pf::SetLogToStderr(false), true);
  (void)quiet;
  pf::ClearLogHistory();
  pf::GameObject* holder = pf::Engine::Get().CreateDetached("Config", 99, false);
  // The component is made from its registered name, and the cast is unchecked: the type registered
  // as "Ad_Configs" has to be this class.
  auto* record = static_cast<Ad_Configs*>(holder->AddComponentDetached(pf::Registry::Get().Find("Ad_Configs")));
  std::string err;
  XMLReader::ReadDocumentText(std::string(reinterpret_cast<const char*>(data), size), *record, err);
  // Runs after each input, whatever the reader returned, so that no input starts with the previous
  // one's objects.
  pf::Engine::Get().Reset();
  return 0;
}
