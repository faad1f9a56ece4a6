#include "platform/input/input.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/core/number_text.h"
#include "platform/core/run_state.h"

namespace pf {

ScreenInfo& Screen() {
  static ScreenInfo s;
  return s;
}

InputState& Input() {
  static InputState* s = new InputState;
  return *s;
}

void InputState::BeginFrame() {
  down_ = up_ = consumed_ = false;
  typed_.clear();
  for (int i = 0; i < kKeys; ++i) {
    keyDown_[i] = keyUp_[i] = false;
    if (!keyHeld_[i]) keyTaken_[i] = false;  // released in an earlier frame: the next press is free
  }
  for (const InputEvent& e : queue_) {
    switch (e.type) {
      case InputEvent::Type::PointerDown:
        position_ = e.position;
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

bool InputState::GetKeyDown(Key k) const { int i = static_cast<int>(k); return keyDown_[i] && !keyTaken_[i]; }
bool InputState::GetKey(Key k) const { int i = static_cast<int>(k); return keyHeld_[i] && !keyTaken_[i]; }
bool InputState::GetKeyUp(Key k) const { int i = static_cast<int>(k); return keyUp_[i] && !keyTaken_[i]; }
void InputState::TakeKey(Key k) { keyTaken_[static_cast<int>(k)] = true; }

void InputState::Reset() { *this = InputState(); }

// A new run starts with no pointer held and no queued events.
static RunStateReset resetInput([] { Input().Reset(); });

Vec2 TopLeftToInput(Vec2 pixel) { return {pixel.x, static_cast<float>(Screen().height) - pixel.y}; }

static Key ParseKey(const std::string& s) {
  if (s == "escape" || s == "back") return Key::Escape;
  if (s == "f") return Key::F;
  if (s == "left") return Key::Left;
  if (s == "right") return Key::Right;
  if (s == "up") return Key::Up;
  if (s == "down") return Key::Down;
  if (s == "backspace") return Key::Backspace;
  if (s == "tab") return Key::Tab;
  if (s == "backtab") return Key::BackTab;
  if (s == "return" || s == "enter") return Key::Return;
  if (s == "space") return Key::Space;
  if (s == "p") return Key::P;
  if (s == "r") return Key::R;
  if (s == "n") return Key::N;
  return Key::None;
}

bool InputScript::Parse(const std::string& text, std::string& err) {
  steps_.clear();
  next_ = 0;
  sceneBarrier_ = -1;
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  double last = -1;
  while (std::getline(in, line)) {
    ++lineNo;
    size_t hash = line.find('#');
    if (hash != std::string::npos) line = line.substr(0, hash);
    std::vector<std::string> words;
    {
      std::istringstream ls(line);
      for (std::string w; ls >> w;) words.push_back(w);
    }
    if (words.empty()) continue;  // blank or comment
    auto fail = [&](const std::string& why) {
      err = "line " + std::to_string(lineNo) + ": " + why;
      return false;
    };
    ScriptStep s;
    if (!ParseFiniteDouble(words[0], s.time)) return fail("expected a time in seconds, not \"" + words[0] + "\"");
    if (words.size() < 2) return fail("expected a verb");
    s.verb = words[1];
    if (s.time < 0 || s.time < last) return fail("times must not go backwards");
    // After "scene" the times count from the start of the next scene.
    last = s.verb == "scene" ? 0 : s.time;
    // Words each verb takes after itself; anything more is a mistake, not something to ignore.
    size_t wanted = 0;
    if (s.verb == "tap") {
      if (words.size() < 3) return fail("tap needs an object name");
      s.target = words[2];
      wanted = 1;
      // An optional DX DY: that many pixels off the centre (a sloppy finger).
      if (words.size() >= 4) {
        double dx = 0, dy = 0;
        if (words.size() < 5 || !ParseFiniteDouble(words[3], dx) || !ParseFiniteDouble(words[4], dy))
          return fail("tap offset needs DX DY");
        s.pixel = {static_cast<float>(dx), static_cast<float>(dy)};
        wanted = 3;
      }
    } else if (s.verb == "down" || s.verb == "drag") {
      double x = 0, y = 0;
      if (words.size() < 4 || !ParseFiniteDouble(words[2], x) || !ParseFiniteDouble(words[3], y))
        return fail(s.verb + " needs X Y");
      s.pixel = {static_cast<float>(x), static_cast<float>(y)};
      wanted = 2;
    } else if (s.verb == "type") {
      // The text is the rest of the line, spaces and all.
      if (words.size() < 3) return fail("type needs the text");
      size_t at = line.find(words[2], line.find(words[1]) + words[1].size());
      size_t endText = line.find_last_not_of(" \t\r");
      s.target = line.substr(at, endText + 1 - at);
      wanted = words.size() - 2;
    } else if (s.verb == "key") {
      if (words.size() < 3) return fail("key needs a key name");
      s.key = ParseKey(words[2]);
      if (s.key == Key::None) return fail("unknown key \"" + words[2] + "\"");
      wanted = 1;
    } else if (s.verb != "up" && s.verb != "scene") {
      return fail("unknown verb \"" + s.verb + "\"");
    }
    if (words.size() > 2 + wanted) return fail("unexpected \"" + words[2 + wanted] + "\" after " + s.verb);
    steps_.push_back(s);
  }
  return true;
}

bool InputScript::LoadFile(const std::string& path, std::string& err) {
  // A directory opens as a stream on Linux and reads as nothing: refuse it like a missing file.
  std::error_code ec;
  std::ifstream f(path);
  if (!std::filesystem::is_regular_file(path, ec) || !f) { err = "cannot read script " + path; return false; }
  std::stringstream ss;
  ss << f.rdbuf();
  return Parse(ss.str(), err);
}

}  // namespace pf
