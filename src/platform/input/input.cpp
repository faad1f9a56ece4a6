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

// In doubles: height - (height - y) is y again exactly, so a recorded press lands where it was.
Vec2 ScriptPointToInput(ScriptPoint pixel) {
  return {static_cast<float>(pixel.x), static_cast<float>(static_cast<double>(Screen().height) - pixel.y)};
}

float InputScript::FrameDt(int64_t sceneFrame, float otherwise) const {
  // Steps are in frame order: look from the next one due, where this frame's dt would be.
  for (size_t i = next_; i < steps_.size() && (steps_[i].frame < 0 || steps_[i].frame <= sceneFrame); ++i)
    if (steps_[i].verb == "dt" && steps_[i].frame == sceneFrame) return static_cast<float>(steps_[i].dt);
  return otherwise;
}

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
  header_ = {};
  next_ = 0;
  pendingRelease_ = 0;
  sceneBarrier_ = -1;
  rewind_ = false;
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  double last = -1;
  int64_t lastFrame = -1;
  bool first = true;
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
    const bool isFirst = first;
    first = false;
    if (words[0] == "record") {
      int32_t level = 0;
      if (!isFirst) return fail("the record header must be the first line");
      int32_t w = 0, h = 0;
      const bool sized = words.size() == 7 && words[5] == "size" && [&] {
        size_t x = words[6].find('x');
        return x != std::string::npos && ParseInt32(words[6].substr(0, x), w) && ParseInt32(words[6].substr(x + 1), h) &&
               w > 0 && h > 0 && w <= 16384 && h <= 16384;
      }();
      if ((words.size() != 5 && !sized) || words[1] != "level" || !ParseInt32(words[2], level) || level < 1 ||
          words[3] != "layout" || words[4].size() != 16 ||
          words[4].find_first_not_of("0123456789abcdef") != std::string::npos)
        return fail("expected \"record level N layout HASH size WxH\"");
      header_.level = level;
      header_.layoutHash = words[4];
      header_.width = w;
      header_.height = h;
      continue;
    }
    ScriptStep s;
    // A recorded step ends with the frame it happened in.
    if (words.size() >= 3 && words.back().size() > 1 && words.back()[0] == '@') {
      uint64_t frame = 0;
      if (!ParseUInt64(std::string_view(words.back()).substr(1), frame) || frame > (uint64_t(1) << 40))
        return fail("expected a frame number after @, not \"" + words.back() + "\"");
      if (static_cast<int64_t>(frame) < lastFrame) return fail("frames must not go backwards");
      s.frame = static_cast<int64_t>(frame);
      lastFrame = s.frame;
      words.pop_back();
      size_t at = line.find_last_of('@');
      line = line.substr(0, at);
    }
    if (!ParseFiniteDouble(words[0], s.time)) return fail("expected a time in seconds, not \"" + words[0] + "\"");
    if (words.size() < 2) return fail("expected a verb");
    s.verb = words[1];
    if (s.time < 0 || s.time < last) return fail("times must not go backwards");
    // After "scene" the times count from the start of the next scene, after "rewind" from the
    // moment the level went back to.
    last = s.verb == "scene" || s.verb == "rewind" ? 0 : s.time;
    if (s.verb == "scene" || s.verb == "rewind") lastFrame = -1;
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
      s.pixel = {x, y};
      wanted = 2;
    } else if (s.verb == "dt") {
      if (s.frame < 0) return fail("dt belongs to a recorded frame (@F)");
      if (words.size() < 3 || !ParseFiniteDouble(words[2], s.dt) || s.dt < 0 || s.dt > 1)
        return fail("dt needs a frame length in seconds (0 to 1)");
      wanted = 1;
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
    } else if (s.verb != "up" && s.verb != "scene" && s.verb != "rewind") {
      return fail("unknown verb \"" + s.verb + "\"");
    }
    if (words.size() > 2 + wanted) return fail("unexpected \"" + words[2 + wanted] + "\" after " + s.verb);
    steps_.push_back(s);
  }
  return true;
}

bool InputScript::Append(const std::string& text, std::string& err) {
  InputScript more;
  if (!more.Parse(text, err)) return false;
  if (more.steps_.empty()) return true;
  // A "scene" step restarts the clock, so only a script without one has a last time to keep to.
  bool sceneSeen = false;
  for (const ScriptStep& s : steps_) sceneSeen = sceneSeen || s.verb == "scene";
  if (!steps_.empty() && !sceneSeen && more.steps_.front().time < steps_.back().time) {
    err = "appended steps must not go back in time";
    return false;
  }
  steps_.insert(steps_.end(), more.steps_.begin(), more.steps_.end());
  return true;
}

bool InputScript::LoadFile(const std::string& path, std::string& err) {
  // A directory opens as a stream on Linux and reads as nothing: refuse it like a missing file.
  std::error_code ec;
  std::ifstream f(path);
  if (!std::filesystem::is_regular_file(path, ec) || !f) { err = "cannot read script " + path; return false; }
  std::stringstream ss;
  ss << f.rdbuf();
  std::string text = ss.str();
  // Editors may start a UTF-8 file with a byte-order mark; it is not part of the first line.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  return Parse(text, err);
}

}  // namespace pf
