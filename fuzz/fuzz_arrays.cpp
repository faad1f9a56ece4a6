// Fuzz target: the Base64 codec and the stored array records (bool and int arrays) as the game
// reads them back from the settings store. Oracles: decode(encode(x)) == x, and no read of any
// stored text crashes, hangs or allocates without bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/ArrayPrefs.h"
#include "platform/time/clock.h"
#include "platform/core/log.h"
#include "platform/store/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (pf::SetLogToStderr(false), true);
  (void)quiet;
  pf::ClearLogHistory();
  const std::string text(reinterpret_cast<const char*>(data), size);

  std::vector<uint8_t> decoded;
  if (pf::Base64Decode(text, decoded)) {
    std::vector<uint8_t> again;
    if (!pf::Base64Decode(pf::Base64Encode(decoded), again) || again != decoded) std::abort();
  }
  std::vector<uint8_t> raw(data, data + size);
  std::vector<uint8_t> back;
  if (!pf::Base64Decode(pf::Base64Encode(raw), back) || back != raw) std::abort();

  // The input as stored text, and as a record stored the way the game stores one.
  auto& store = pf::Settings();
  store.SetString("asText", text);
  store.SetString("asRecord", pf::Base64Encode(raw));
  for (const char* key : {"asText", "asRecord"}) {
    std::vector<bool> flags = ArrayPrefs::GetBoolArray(key);
    std::vector<int> ints = ArrayPrefs::GetIntArray(key);
    if (flags.size() > static_cast<size_t>(ArrayPrefs::kMaxBoolArrayCount) || ints.size() > size) std::abort();
    (void)ArrayPrefs::GetBoolArray(key, true, 3);
    (void)ArrayPrefs::GetIntArray(key, 7, 3);
  }
  // What the game writes it must read back exactly.
  std::vector<bool> flags;
  for (size_t i = 0; i < size && i < 512; ++i) flags.push_back(data[i] & 1);
  ArrayPrefs::SetBoolArray("flags", flags);
  if (ArrayPrefs::GetBoolArray("flags") != flags) std::abort();
  return 0;
}
