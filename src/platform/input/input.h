#pragma once
// platform/input: the pointer, the back key and development keys, and the window's input events.
//
// The primary pointer, the back key and the development keys.
//
// Pointer positions are screen pixels with the origin at the bottom-left corner
// (y grows upwards), as the game's rules measure heights from the bottom edge.
// Hosts feed events (window events or a timed script); the engine turns them
// into per-frame states at the start of each frame.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/types.h"

namespace pf {

// Tab, Return, Space, P, R and N drive the keyboard focus (BackTab is Shift+Tab); a gamepad's
// buttons arrive as these keys too. Count is the number of keys, not a key.
enum class Key { None, Escape, F, Left, Right, Up, Down, Backspace, F3, Tab, BackTab, Return, Space, P, R, N, Count };

struct InputEvent {
  enum class Type { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp, Text } type = Type::PointerMove;
  Vec2 position;  // pixels, origin bottom-left
  Key key = Key::None;
  std::string text;  // Type::Text: characters typed (UTF-8)

  InputEvent() = default;
  InputEvent(Type t, Vec2 p, Key k = Key::None, std::string typed = {})
      : type(t), position(p), key(k), text(std::move(typed)) {}
};

struct ScreenInfo {
  int width = 720;
  int height = 1280;
};
ScreenInfo& Screen();

class InputState {
 public:
  // Called by the engine at the start of a frame with the events since the last one.
  void BeginFrame();
  void Push(const InputEvent& e) { queue_.push_back(e); }
  // The events the next BeginFrame will take (what a recorder writes down).
  const std::vector<InputEvent>& Pending() const { return queue_; }
  // Forgets the events not taken yet (the player's, while a replay plays instead).
  void DropPending() { queue_.clear(); }

  bool GetMouseButtonDown(int button = 0) const { return button == 0 && down_; }
  bool GetMouseButton(int button = 0) const { return button == 0 && held_; }
  bool GetMouseButtonUp(int button = 0) const { return button == 0 && up_; }
  Vec2 mousePosition() const { return position_; }
  bool GetKeyDown(Key k) const;
  bool GetKey(Key k) const;
  bool GetKeyUp(Key k) const;
  // Characters typed this frame (for text fields).
  const std::string& TypedText() const { return typed_; }

  // A control of the interface took this frame's press: the world does not see it.
  void ConsumePointer() { consumed_ = true; }
  bool PointerConsumed() const { return consumed_; }
  // The keyboard focus used this key: until it is released the key reads as up to everyone
  // else (an arrow that moved the focus does not also steer a path mover).
  void TakeKey(Key k);
  void Reset();

 private:
  std::vector<InputEvent> queue_;
  std::string typed_;
  bool down_ = false, held_ = false, up_ = false, consumed_ = false;
  Vec2 position_;
  static constexpr int kKeys = static_cast<int>(Key::Count);
  bool keyHeld_[kKeys] = {}, keyDown_[kKeys] = {}, keyUp_[kKeys] = {}, keyTaken_[kKeys] = {};
};

InputState& Input();

// A timed input script for headless runs:
//   1.5 tap Pin2          press and release on the named object's collider centre
//   1.5 tap Pin2 6 -4     the same, that many pixels off the centre (a sloppy finger)
//   2.0 down 320 640      press at pixel (x, y), origin top-left as in screenshots
//   2.2 drag 320 500      move while pressed
//   2.4 up                release
//   3.0 key escape        press and release a key (escape, f, left, right, up, down, backspace,
//                         tab, backtab, return, space, p, r, n: SDL's key names in lower case)
//   3.2 type 12           type text into the focused text field
//   9.0 scene             wait for the next scene (written at the time of the step that leaves
//                         this one); the times after it count from the new scene's start
//   9.0 rewind            press the level's rewind: the times after it count on from the moment
//                         the level was put back to
// Lines starting with # are comments.
//
// A recorded level run (InputRecord) uses the same lines with the frame each step happened in,
// "0.517 down 360 640.25 @31", and "dt D" steps for frames whose length was not 1/60 s; a step
// with a frame is due in that frame of the scene, whatever the clock says. Its first line names
// the level, the content hash of the level's asset and the screen the pixels are on:
// "record level 3 layout 0123456789abcdef size 720x1280".
struct ScriptPoint {
  double x = 0, y = 0;  // doubles: a recorded pixel flips back to exactly the float it was
};

struct ScriptStep {
  double time = 0;
  int64_t frame = -1;  // >= 0: due in this frame of the scene (recorded runs)
  std::string verb;
  std::string target;  // object name for tap
  ScriptPoint pixel;   // top-left origin, as written; for tap the offset from the centre
  Key key = Key::None;
  double dt = 0;       // "dt": the length of the frame
};

// The header of a recorded run; level 0 when the script has none.
struct ScriptHeader {
  int level = 0;
  std::string layoutHash;
  int width = 0, height = 0;  // the screen its pixels are on (0: not said)
};

class InputScript {
 public:
  bool Parse(const std::string& text, std::string& err);
  bool LoadFile(const std::string& path, std::string& err);
  // Adds the steps of `text` after those already there (played ones stay played); false with
  // `err` for a bad line or a time before the last step.
  bool Append(const std::string& text, std::string& err);
  // Pushes the events due at `time` (frame `sceneFrame` of the scene; -1: unknown, steps go by
  // their times) into Input(); `tapResolver` finds a named object's screen point (top-left
  // origin) for "tap".
  template <class Resolver>
  void Feed(double time, int64_t sceneFrame, Resolver&& tapResolver);
  template <class Resolver>
  void Feed(double time, Resolver&& tapResolver) { Feed(time, -1, tapResolver); }
  bool Finished() const { return next_ >= steps_.size() && pendingRelease_ == 0; }
  const std::vector<ScriptStep>& steps() const { return steps_; }
  const ScriptHeader& header() const { return header_; }
  // The length of frame `sceneFrame` when a "dt" step gives it, else `otherwise`.
  float FrameDt(int64_t sceneFrame, float otherwise) const;
  // A "rewind" step was reached since the last call.
  bool TakeRewind() { bool r = rewind_; rewind_ = false; return r; }

 private:
  bool Due(const ScriptStep& s, double time, int64_t sceneFrame) const {
    if (s.frame >= 0 && sceneFrame >= 0) return s.frame <= sceneFrame;
    return s.time <= time + 1e-9;
  }
  std::vector<ScriptStep> steps_;
  ScriptHeader header_;
  size_t next_ = 0;
  int pendingRelease_ = 0;  // frames until the release of a tap or key
  InputEvent release_;
  double sceneBarrier_ = -1;  // >= 0: waiting at "scene" reached at this time
  bool rewind_ = false;
};

Vec2 TopLeftToInput(Vec2 pixel);  // flips y against Screen().height
Vec2 ScriptPointToInput(ScriptPoint pixel);

template <class Resolver>
void InputScript::Feed(double time, int64_t sceneFrame, Resolver&& tapResolver) {
  if (pendingRelease_ > 0 && --pendingRelease_ == 0) Input().Push(release_);
  // The hosts' script clock starts again with every scene: a clock that went back is the new one.
  if (sceneBarrier_ >= 0) {
    if (time + 1e-9 >= sceneBarrier_) return;
    sceneBarrier_ = -1;
  }
  while (next_ < steps_.size() && Due(steps_[next_], time, sceneFrame)) {
    const ScriptStep& s = steps_[next_++];
    if (s.verb == "scene") {
      sceneBarrier_ = time;
      return;
    }
    if (s.verb == "rewind") {
      rewind_ = true;
      return;
    }
    if (s.verb == "tap") {
      Vec2 p;
      if (!tapResolver(s.target, p)) continue;
      p = {p.x + static_cast<float>(s.pixel.x), p.y + static_cast<float>(s.pixel.y)};
      Vec2 ip = TopLeftToInput(p);
      Input().Push({InputEvent::Type::PointerDown, ip, Key::None});
      release_ = {InputEvent::Type::PointerUp, ip, Key::None};
      pendingRelease_ = 1;
    } else if (s.verb == "down") {
      Input().Push({InputEvent::Type::PointerDown, ScriptPointToInput(s.pixel), Key::None});
    } else if (s.verb == "drag") {
      Input().Push({InputEvent::Type::PointerMove, ScriptPointToInput(s.pixel), Key::None});
    } else if (s.verb == "up") {
      // Where the pointer is once this frame's events are in: a drag fed just before counts.
      Vec2 at = Input().mousePosition();
      for (const InputEvent& e : Input().Pending())
        if (e.type == InputEvent::Type::PointerDown || e.type == InputEvent::Type::PointerMove) at = e.position;
      Input().Push({InputEvent::Type::PointerUp, at, Key::None});
    } else if (s.verb == "type") {
      Input().Push({InputEvent::Type::Text, {}, Key::None, s.target});
    } else if (s.verb == "key") {
      Input().Push({InputEvent::Type::KeyDown, {}, s.key});
      release_ = {InputEvent::Type::KeyUp, {}, s.key};
      pendingRelease_ = 1;
    }
  }
}

}  // namespace pf
