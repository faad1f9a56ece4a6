#pragma once
// Run state: the statics of the game's classes that a run changes (controller
// `Instance` pointers, counters, flags, hooks one page installs for another). Each is
// registered once, beside its definition, and put back to the value it had when the
// program started whenever a run starts: Engine::StartRun() (the hosts at start-up,
// tests in SetUp) calls ResetRunState(). A second run in the same process (tests, the
// whole-game test, a restart) then starts exactly like the first.
//
//   int GameManager::Score = 0;
//   static pf::RunStatic s1("GameManager.Score", GameManager::Score);  // reset, and in the state dump
//   GameManager* GameManager::Instance = nullptr;
//   static pf::RunStatic s2(GameManager::Instance);                    // reset only
//   static pf::RunStateReset s3([] { Shop::offers.clear(); });          // anything else
//
// Register in the file that defines the static and after its definition: the value put
// back is the one the static holds when the registration runs.
//
// A level rewind plays the level again from its load, so it also needs the values the statics
// held at that load: CaptureRunState() takes them (every RunStatic that is not a pointer, and
// what RunStateCapture adds) and returns what puts them back. Pointers (controller instances)
// are left alone: the objects they named are gone, and the new scene sets them again.
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/core/registry.h"
#include "platform/core/var.h"

namespace pf {

// Runs every registered reset, in registration order.
void ResetRunState();

struct RunStateReset {
  explicit RunStateReset(std::function<void()> reset);
};

// `capture` takes a value now and returns what puts it back.
struct RunStateCapture {
  explicit RunStateCapture(std::function<std::function<void()>()> capture);
};

// The values registered now; calling the result puts every one back.
std::function<void()> CaptureRunState();

template <class T>
struct RunStatic {
  explicit RunStatic(T& var) : reset_([&var, start = var] { var = start; }), capture_(Capturer(var)) {}
  RunStatic(const char* dumpName, T& var) : RunStatic(var) {
    Registry::Get().AddStatic(dumpName, [&var] {
      if constexpr (std::is_enum_v<T>) return Var(static_cast<int>(var));
      else return Var(var);
    });
  }

 private:
  static std::function<std::function<void()>()> Capturer(T& var) {
    if constexpr (std::is_pointer_v<T>) return [] { return std::function<void()>([] {}); };
    else return [&var] { return std::function<void()>([&var, held = var] { var = held; }); };
  }
  RunStateReset reset_;
  RunStateCapture capture_;
};

}  // namespace pf
