/*
 * Turns queued input events into per-frame state that callers can poll, and parses timed text
 * scripts into input steps. BeginFrame drains the event queue: held state carries over between
 * frames, while the down and up flags and typed text last until the next call. Screen and Input
 * each hand out one shared instance, and TopLeftToInput reads the shared screen height.
 * InputScript checks a script line by line and stops at the first error, reporting its line
 * number.
 */
#include "platform/input.h"

#include <fstream>
#include <sstream>

namespace pf {

ScreenInfo& Screen() {
  static ScreenInfo s;
  return s;
}

InputState& Input() {
  // Allocated once and not deleted here, so the reference stays valid even while other statics are
  // being destroyed at exit.
  static InputState* s = new InputState;
  return *s;
}

void InputState::BeginFrame() {
  down_ = up_ = consumed_ = false;
  typed_.clear();
  for (int i = 0; i < kKeys; ++i) keyDown_[i] = keyUp_[i] = false;
  for (const InputEvent& e : queue_) {
    switch (e.type) {
      case InputEvent::Type::PointerDown:
        position_ = e.position;
        // Only the change from released to held counts as a press. A down and an up queued in the
        // same frame set both down_ and up_ and leave held_ false, so a quick tap is not lost.
        if (!held_) down_ = true;
        held_ = true;
        break;
      case InputEvent::Type::PointerMove:
        position_ = e.position;
        break;
      case InputEvent::Type::PointerUp:
        position_ = e.position;
        if (held_) up_ = true;
        held_ = false;
        break;
      case InputEvent::Type::KeyDown: {
        int k = static_cast<int>(e.key);
        // Repeated KeyDown events for a key already held do not raise keyDown_ again.
        if (!keyHeld_[k]) keyDown_[k] = true;
        keyHeld_[k] = true;
        break;
      }
      case InputEvent::Type::Text:
        typed_ += e.text;
        break;
      case InputEvent::Type::KeyUp: {
        int k = static_cast<int>(e.key);
        if (keyHeld_[k]) keyUp_[k] = true;
        keyHeld_[k] = false;
        break;
      }
    }
  }
  queue_.clear();
}

bool InputState::GetKeyDown(Key k) const { return keyDown_[static_cast<int>(k)]; }
bool InputState::GetKey(Key k) const { return keyHeld_[static_cast<int>(k)]; }
bool InputState::GetKeyUp(Key k) const { return keyUp_[static_cast<int>(k)]; }

void InputState::Reset() { *this = InputState(); }

// Flips y using the current screen height: at height 600, a pixel y of 100 becomes 500.
Vec2 TopLeftToInput(Vec2 pixel) { return {pixel.x, static_cast<float>(Screen().height) - pixel.y}; }

static Key ParseKey(const std::string& s) {
  if (s == "escape" || s == "back") return Key::Escape;
  if (s == "f") return Key::F;
  if (s == "left") return Key::Left;
  if (s == "right") return Key::Right;
  if (s == "up") return Key::Up;
  if (s == "down") return Key::Down;
  if (s == "backspace") return Key::Backspace;
  return Key::None;
}

bool InputScript::Parse(const std::string& text, std::string& err) {
  steps_.clear();
  next_ = 0;
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  double last = -1;
  while (std::getline(in, line)) {
    ++lineNo;
    size_t hash = line.find('#');
    if (hash != std::string::npos) line = line.substr(0, hash);
    std::istringstream ls(line);
    ScriptStep s;
    if (!(ls >> s.time)) {
      std::string rest;
      // The failed read left ls unusable, so a fresh stream tells a blank or comment-only line
      // from one starting with a non-number.
      if (std::istringstream(line) >> rest) {
        err = "line " + std::to_string(lineNo) + ": expected a time in seconds";
        return false;
      }
      continue;  // blank
    }
    if (!(ls >> s.verb)) { err = "line " + std::to_string(lineNo) + ": expected a verb"; return false; }
    // Equal times pass, so several steps may share one moment.
    if (s.time < 0 || s.time < last) {
      err = "line " + std::to_string(lineNo) + ": times must not go backwards";
      return false;
    }
    last = s.time;
    if (s.verb == "tap") {
      if (!(ls >> s.target)) { err = "line " + std::to_string(lineNo) + ": tap needs an object name"; return false; }
      std::string dx;
      // The offset is optional, but both halves must be present: "tap Play 4 -2" gives (4, -2),
      // while "tap Play 4" is an error.
      if (ls >> dx) {
        std::istringstream os(dx);
        if (!(os >> s.pixel.x) || !(ls >> s.pixel.y)) {
          err = "line " + std::to_string(lineNo) + ": tap offset needs DX DY";
          return false;
        }
      }
    } else if (s.verb == "down" || s.verb == "drag") {
      if (!(ls >> s.pixel.x >> s.pixel.y)) {
        err = "line " + std::to_string(lineNo) + ": " + s.verb + " needs X Y";
        return false;
      }
    } else if (s.verb == "type") {
      if (!(ls >> s.target)) { err = "line " + std::to_string(lineNo) + ": type needs the text"; return false; }
    } else if (s.verb == "key") {
      std::string k;
      ls >> k;
      s.key = ParseKey(k);
      // A missing key name leaves k empty and ends up here too.
      if (s.key == Key::None) { err = "line " + std::to_string(lineNo) + ": unknown key \"" + k + "\""; return false; }
    } else if (s.verb != "up") {
      err = "line " + std::to_string(lineNo) + ": unknown verb \"" + s.verb + "\"";
      return false;
    }
    steps_.push_back(s);
  }
  return true;
}

bool InputScript::LoadFile(const std::string& path, std::string& err) {
  std::ifstream f(path);
  if (!f) { err = "cannot read script " + path; return false; }
  std::stringstream ss;
  ss << f.rdbuf();
  return Parse(ss.str(), err);
}

}  // namespace pf
