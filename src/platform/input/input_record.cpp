#include "platform/input/input_record.h"

#include <charconv>
#include <cstdio>

#include "platform/core/run_state.h"

namespace pf {

InputRecord& LevelRecord() {
  static InputRecord* r = new InputRecord;
  return *r;
}

static RunStateReset resetRecord([] { LevelRecord() = InputRecord(); });

namespace {

// Shortest text that reads back as exactly this double.
std::string Exact(double v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

const char* KeyName(Key k) {
  switch (k) {
    case Key::Escape: return "escape";
    case Key::F: return "f";
    case Key::Left: return "left";
    case Key::Right: return "right";
    case Key::Up: return "up";
    case Key::Down: return "down";
    case Key::Backspace: return "backspace";
    case Key::Tab: return "tab";
    case Key::BackTab: return "backtab";
    case Key::Return: return "return";
    case Key::Space: return "space";
    case Key::P: return "p";
    case Key::R: return "r";
    case Key::N: return "n";
    default: return nullptr;
  }
}

}  // namespace

void InputRecord::Start(int level, std::string layoutHash, bool rewindable, int width, int height) {
  *this = InputRecord();
  active_ = true;
  width_ = width;
  height_ = height;
  rewindable_ = rewindable;
  level_ = level;
  layoutHash_ = std::move(layoutHash);
}

void InputRecord::Stop() {
  active_ = false;  // the run's lines stay: --record writes the level run last played
  paused_ = false;
}

void InputRecord::Add(int64_t frame, double time, std::string text) { lines_.push_back({frame, time, std::move(text)}); }

void InputRecord::NoteFrame(int64_t sceneFrame, double sceneTime, float dt, const std::vector<InputEvent>& events,
                            int screenHeight, size_t ownEvents) {
  if (!active_ || paused_) return;
  lastFrame_ = sceneFrame;
  if (dt != 1.0f / 60.0f) Add(sceneFrame, sceneTime, "dt " + Exact(dt));
  // Pixels as the script writes them (top-left origin); height - y is exact in doubles.
  auto at = [screenHeight](Vec2 p) {
    return Exact(p.x) + " " + Exact(static_cast<double>(screenHeight) - static_cast<double>(p.y));
  };
  for (size_t i = ownEvents; i < events.size(); ++i) {
    const InputEvent& e = events[i];
    switch (e.type) {
      case InputEvent::Type::PointerDown:
        if (held_) break;  // a second press while held changes nothing
        held_ = true;
        pressFrame_ = sceneFrame;
        position_ = e.position;
        Add(sceneFrame, sceneTime, "down " + at(e.position));
        break;
      case InputEvent::Type::PointerMove:
        position_ = e.position;
        if (held_) Add(sceneFrame, sceneTime, "drag " + at(e.position));
        break;
      case InputEvent::Type::PointerUp:
        if (!held_) break;
        // "up" lets go where the pointer is: a release somewhere else moves there first.
        if (!(e.position == position_)) Add(sceneFrame, sceneTime, "drag " + at(e.position));
        position_ = e.position;
        held_ = false;
        Add(sceneFrame, sceneTime, "up");
        break;
      case InputEvent::Type::KeyDown:
        if (const char* name = KeyName(e.key)) {
          Add(sceneFrame, sceneTime, std::string("key ") + name);
          pressFrame_ = sceneFrame;  // a key presses through the focus a frame later
        }
        break;
      case InputEvent::Type::KeyUp: break;  // "key" releases in the next frame
      case InputEvent::Type::Text:
        // One line per text: a line break would end it, a '#' or '@' would be read as more.
        if (!e.text.empty() && e.text.find_first_of("\n\r#@") == std::string::npos &&
            e.text.find_first_not_of(" \t") != std::string::npos)
          Add(sceneFrame, sceneTime, "type " + e.text);
        break;
    }
  }
}

void InputRecord::MarkAction() {
  if (!active_ || paused_ || pressFrame_ < 0) return;
  if (!actions_.empty() && actions_.back() == pressFrame_) return;
  actions_.push_back(pressFrame_);
}

void InputRecord::TruncateFrom(int64_t frame) {
  while (!lines_.empty() && lines_.back().frame >= frame) lines_.pop_back();
  while (!actions_.empty() && actions_.back() >= frame) actions_.pop_back();
  // Whatever was held at that frame is what the lines kept say.
  held_ = false;
  pressFrame_ = -1;
  for (const Line& l : lines_) {
    if (l.text.rfind("down ", 0) == 0) {
      held_ = true;
      pressFrame_ = l.frame;
    } else if (l.text == "up") {
      held_ = false;
    } else if (l.text.rfind("key ", 0) == 0) {
      pressFrame_ = l.frame;
    }
  }
  if (lastFrame_ >= frame) lastFrame_ = frame - 1;
  if (winFrame_ >= frame) winFrame_ = -1;
}

std::string InputRecord::ToScript() const {
  std::string out = "record level " + std::to_string(level_) + " layout " + layoutHash_ + " size " +
                    std::to_string(width_) + "x" + std::to_string(height_) + "\n";
  char buf[48];
  for (const Line& l : lines_) {
    std::snprintf(buf, sizeof buf, "%.4f ", l.time);
    out += buf;
    out += l.text;
    out += " @" + std::to_string(l.frame) + "\n";
  }
  return out;
}

std::string InputRecord::ContentHash(const std::string& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

}  // namespace pf
