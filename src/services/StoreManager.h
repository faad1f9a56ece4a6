#pragma once
// services: the helpers pages and pieces share: the coin wallet and the sound manager.
//
// The coin wallet. Static only: the balance lives under "totalCoins" and every credit or charge
// in the game goes through here, so the stored value and every label stay in step.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class StoreManager {
 public:
  static constexpr int kMaxCoins = 2147483647;

  // Handlers take nothing and return nothing; they run inside AddCoins/DeductCoins after the new
  // balance is stored. Add returns a token for Remove; handlers may add or remove handlers
  // (themselves included) while being called: the change applies from the next raise.
  class CoinsUpdateStatus {
   public:
    using Handler = std::function<void()>;
    int Add(Handler handler);
    void Remove(int token);
    bool Empty() const { return handlers_.empty(); }
    size_t Count() const { return handlers_.size(); }
    void Raise();
    void Clear() { handlers_.clear(); }

   private:
    std::vector<std::pair<int, Handler>> handlers_;
    int nextToken_ = 1;
  };

  static int totalCoins;
  static CoinsUpdateStatus coinsUpdatedEvent;

  // Reads the stored balance (the held value when the key is absent). A stored value that is not
  // a balance (negative, beyond the range, a float or text) reads clamped or as the held value,
  // logged once per bad value; the store is left as it is until the next change writes it.
  static int GetCoins();
  // Credits `_coins` (negative debits) to the stored balance, clamped to 0..kMaxCoins.
  // `toastEnable` is the caller's wish for a toast; the wallet itself shows none.
  static void AddCoins(int _coins, bool toastEnable);
  // Charges from the held balance without reading the store again: callers check with GetCoins()
  // right before, which refreshes it.
  static void DeductCoins(int coins);

  // Coins announced now and credited a moment later (a chest's prize, a video's coins, a level's
  // coins after their flight): owed in the store from the moment they are announced, in the
  // same transaction as whatever claims them, so a kill before the credit still pays them, once,
  // at the next start.
  static constexpr const char* kOwedKey = "coinsOwed";
  static void Owe(int coins);
  // Credits `coins` of what is owed, in one transaction with the balance.
  static void PayOwed(int coins, bool toastEnable);
  // Credits whatever an earlier run owed and could not pay (at start).
  static void PayAllOwed();

  // Back to the state of a fresh process (the run-state reset and tests).
  static void ResetRunState();

 private:
  static int Clamp(int64_t value);
  static void Store();
};
