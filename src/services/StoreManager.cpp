/*
 * Keeps the coin balance in a static int that mirrors a settings key, storing it on each credit or
 * charge before the listeners are told. GetCoins checks the stored value and brings it into range,
 * and AddCoins starts from its result. DeductCoins works from the held balance instead, so
 * GetCoins has to be called before it. Coins announced but not yet credited sit under a second
 * key, which Owe raises and PayOwed lowers as it credits them.
 */
#include "services/StoreManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "game/GameEnums.h"
#include "platform/core/log.h"
#include "platform/core/run_state.h"
#include "platform/store/settings.h"
#include "platform/store/settings_batch.h"

int StoreManager::totalCoins = 0;
StoreManager::CoinsUpdateStatus StoreManager::coinsUpdatedEvent;
static pf::RunStateReset r1([] { StoreManager::ResetRunState(); });
// A rewind puts the balance back with the store it mirrors (the listeners stay).
static pf::RunStateCapture c1([] { return std::function<void()>([held = StoreManager::totalCoins] { StoreManager::totalCoins = held; }); });
static pf::StaticRegistration s1("StoreManager.totalCoins", [] { return pf::Var(StoreManager::totalCoins); });

namespace {
// The last bad stored value reported, so a label reading the balance every frame logs it once.
std::string g_reportedBadValue;

void ReportBadValue(const std::string& shown, int readAs) {
  // Only the latest value is remembered, so a bad value is logged again if a different one came in
  // between.
  if (shown == g_reportedBadValue) return;
  g_reportedBadValue = shown;
  pf::LogError("StoreManager: stored " + GameEnums::totalCoins + " " + shown + " is not a balance; read as " +
               std::to_string(readAs));
}

// Whole decimal numbers (with sign and surrounding spaces) parse; anything else does not.
bool ParseWhole(std::string_view text, int64_t& out) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  // std::from_chars takes a leading minus but no plus, so the plus is dropped: "+5" reads as 5.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  // Digits beyond int64 still mean "above the range" (or below it).
  bool negative = text.front() == '-';
  // The sign is taken off for the digit check only; the conversion below still gets the minus. A
  // lone "-" fails on the empty digits.
  std::string_view digits = negative ? text.substr(1) : text;
  if (digits.empty()) return false;
  for (char c : digits)
    if (c < '0' || c > '9') return false;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // On overflow from_chars leaves out unchanged, so the limit is set by hand. Twenty nines become
  // INT64_MAX, which Clamp later brings down to 2147483647.
  if (ec == std::errc::result_out_of_range) {
    out = negative ? INT64_MIN : INT64_MAX;
    return true;
  }
  return ec == std::errc() && ptr == text.data() + text.size();
}
}  // namespace

int StoreManager::CoinsUpdateStatus::Add(Handler handler) {
  // Tokens count up and go on counting after Clear, so an old token does not remove a handler
  // added later.
  int token = nextToken_++;
  handlers_.emplace_back(token, std::move(handler));
  return token;
}

void StoreManager::CoinsUpdateStatus::Remove(int token) {
  std::erase_if(handlers_, [token](const auto& h) { return h.first == token; });
}

void StoreManager::CoinsUpdateStatus::Raise() {
  // A copy: handlers may add or remove handlers while they run.
  auto snapshot = handlers_;
  // The loop walks the copy, so a handler removed during this round is still called in it; what it
  // captures has to live until the round ends.
  for (auto& [token, handler] : snapshot)
    if (handler) handler();
}

// Takes 64 bits so that callers can add or subtract two ints without overflow: 2147483647 + 10
// comes back as 2147483647, and 5 - 8 comes back as 0.
int StoreManager::Clamp(int64_t value) {
  if (value < 0) return 0;
  if (value > kMaxCoins) return kMaxCoins;
  return static_cast<int>(value);
}

int StoreManager::GetCoins() {
  pf::SettingsStore& store = pf::Settings();
  pf::SettingsStore::Entry entry;
  if (!store.Lookup(GameEnums::totalCoins, entry)) {
    // Present but unreadable (an int beyond 32 bits written by hand): the held value stands.
    if (store.HasKey(GameEnums::totalCoins)) ReportBadValue("(unreadable)", totalCoins);
    return totalCoins;
  }
  int64_t whole = 0;
  switch (entry.kind) {
    case pf::SettingsStore::Kind::Int:
      whole = entry.intValue;
      break;
    case pf::SettingsStore::Kind::Float:
      // NaN, infinity and fractions such as 12.5 are no count of coins, so the held value stands;
      // 12.0 goes on as 12.
      if (!std::isfinite(entry.floatValue) || std::floor(entry.floatValue) != entry.floatValue) {
        ReportBadValue(entry.ValueText(), totalCoins);
        return totalCoins;
      }
      // Casting a float beyond the int64 range is undefined behaviour, so values near its ends,
      // about 9.22e18 either way, go to the limits without a cast.
      whole = entry.floatValue >= 9.2e18f ? INT64_MAX
              : entry.floatValue <= -9.2e18f ? INT64_MIN
                                              : static_cast<int64_t>(entry.floatValue);
      break;
    case pf::SettingsStore::Kind::String:
      if (!ParseWhole(entry.stringValue, whole)) {
        ReportBadValue(pf::Quoted(entry.stringValue), totalCoins);
        return totalCoins;
      }
      break;
  }
  int value = Clamp(whole);
  // A number of the wrong kind is reported even when it fits: the text "50" reads as 50 and is
  // logged, as is an int of -20, which reads as 0.
  if (value != whole || entry.kind != pf::SettingsStore::Kind::Int) ReportBadValue(entry.ValueText(), value);
  totalCoins = value;
  return totalCoins;
}

void StoreManager::Store() {
  if (!pf::Settings().SetInt(GameEnums::totalCoins, totalCoins))
    pf::LogError("StoreManager: could not store the balance " + std::to_string(totalCoins));
}

void StoreManager::AddCoins(int _coins, bool /*toastEnable*/) {
  // Reads the store again first, so the credit is added to what is stored now and not to an older
  // held value.
  totalCoins = GetCoins();
  totalCoins = Clamp(static_cast<int64_t>(totalCoins) + _coins);
  Store();
  // Raised after Store, so a handler that calls GetCoins reads the new balance.
  if (!coinsUpdatedEvent.Empty()) coinsUpdatedEvent.Raise();
}

void StoreManager::DeductCoins(int coins) {
  // A charge above the held balance stops at zero: 30 held and 50 charged leaves 0.
  totalCoins = Clamp(static_cast<int64_t>(totalCoins) - coins);
  Store();
  if (!coinsUpdatedEvent.Empty()) coinsUpdatedEvent.Raise();
}

void StoreManager::Owe(int coins) {
  if (coins <= 0) return;
  pf::SettingsStore& store = pf::Settings();
  // A negative stored debt counts as 0, and the sum is made in 64 bits before it is clamped: 100
  // owed plus 50 stores 150.
  const int64_t owed = static_cast<int64_t>(std::max(0, store.GetInt(kOwedKey, 0))) + coins;
  store.SetInt(kOwedKey, Clamp(owed));
}

void StoreManager::PayOwed(int coins, bool toastEnable) {
  if (coins <= 0) return;
  // Stays open until the function returns, so the smaller debt and the larger balance belong to
  // one transaction. Split apart, a stop between the two writes could lose the coins or pay them
  // twice. The balance listeners also run inside it.
  pf::SettingsBatch batch;
  pf::SettingsStore& store = pf::Settings();
  // With 150 owed, paying 100 leaves 50 under the key; paying the full 150 leaves 0 and the key is
  // deleted.
  const int left = std::max(0, store.GetInt(kOwedKey, 0)) - coins;
  if (left > 0) store.SetInt(kOwedKey, left);
  else store.DeleteKey(kOwedKey);
  AddCoins(coins, toastEnable);
}

void StoreManager::PayAllOwed() {
  const int owed = pf::Settings().GetInt(kOwedKey, 0);
  if (owed <= 0) {
    // A leftover zero or negative entry is removed and credits nothing.
    if (pf::Settings().HasKey(kOwedKey)) pf::Settings().DeleteKey(kOwedKey);
    return;
  }
  pf::LogInfo("StoreManager: paying " + std::to_string(owed) + " coins an earlier run announced but did not credit");
  PayOwed(owed, false);
}

void StoreManager::ResetRunState() {
  // Set without Store, so the saved balance is untouched and the next GetCoins reads it back.
  totalCoins = 0;
  coinsUpdatedEvent.Clear();
  g_reportedBadValue.clear();
}
