#pragma once
// The input of one level run, written down as it happens: every pointer, key and text event
// as a line of the host's script format with the frame of the scene it came in ("@F"), the
// length of every frame that was not 1/60 s, and the presses that moved a piece of the puzzle
// (the points a rewind goes back to). Played back frame by frame through InputScript, the
// record gives the same run, which is what rewind, replays and bug reports stand on.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/input/input.h"

namespace pf {

class InputRecord {
 public:
  struct Line {
    int64_t frame = 0;
    double time = 0;   // seconds since the scene loaded, for the reader (frames decide)
    std::string text;  // "down 360 640.25": the verb and its words, without time or frame
  };

  // A level run starts: everything before it is dropped. `layoutHash` is LayoutHash() of the
  // level's asset; `rewindable` is false for a run that did not start with a scene load.
  // `width` x `height`: the screen the pixels are on.
  void Start(int level, std::string layoutHash, bool rewindable, int width = 720, int height = 1280);
  // No run is recorded (another scene); the last one's lines stay.
  void Stop();
  bool Active() const { return active_; }
  bool Rewindable() const { return active_ && rewindable_; }
  int level() const { return level_; }
  const std::string& layoutHash() const { return layoutHash_; }

  // Frame `sceneFrame` of `dt` seconds, `sceneTime` seconds after the load, takes `events`
  // (called before the frame consumes them). The first `ownEvents` are the game's own (the
  // keyboard focus taps for a key pressed the frame before): the key is written, not the taps,
  // which a replay makes again.
  void NoteFrame(int64_t sceneFrame, double sceneTime, float dt, const std::vector<InputEvent>& events,
                 int screenHeight, size_t ownEvents = 0);
  // The press now held (or made this frame) moved a pin, a drag or swing pin, a path mover or
  // the pipe: the frame of that press (or of the key that made it) is a point to rewind to.
  void MarkAction();
  // The player asked to go back (the level's rewind control); the host acts after the frame.
  void RequestRewind() { rewindRequested_ = true; }
  bool TakeRewindRequest() {
    bool r = rewindRequested_;
    rewindRequested_ = false;
    return r;
  }
  // After a win: the player asked to watch the solve again (the level-complete page's control).
  void RequestWatch() { watchRequested_ = true; }
  bool TakeWatchRequest() {
    bool r = watchRequested_;
    watchRequested_ = false;
    return r;
  }
  // A hint asked to show a winning plan played by itself (`script`, the host's script lines); the
  // level comes back to the frame of the asking press afterwards. Never while the record is paused:
  // a replay passing the press again must not show the plan again.
  void RequestGhost(std::string script) {
    if (!paused_) ghostScript_ = std::move(script);
  }
  bool TakeGhostRequest(std::string& script) {
    if (ghostScript_.empty()) return false;
    script = std::move(ghostScript_);
    ghostScript_.clear();
    return true;
  }
  bool Paused() const { return paused_; }
  // The frame the level was won in (-1: not won).
  void MarkWin(int64_t frame) {
    if (active_ && !paused_ && winFrame_ < 0) winFrame_ = frame;
  }
  int64_t WinFrame() const { return winFrame_; }
  // The frame of the last press noted (-1: none).
  int64_t LastPressFrame() const { return pressFrame_; }
  // While paused (a replay feeding the frames again) nothing is noted.
  void SetPaused(bool paused) { paused_ = paused; }

  // Presses that moved something, oldest first (their frames).
  const std::vector<int64_t>& actions() const { return actions_; }
  // Drops every line from `frame` on and the actions (and the win) there: the run as if it had
  // stopped just before that frame.
  void TruncateFrom(int64_t frame);
  int64_t LastFrame() const { return lastFrame_; }
  const std::vector<Line>& lines() const { return lines_; }

  // The record as a script: the header line ("record level N layout HASH size WxH"), then one
  // line per step.
  std::string ToScript() const;

  // FNV-1a (64 bits) of the bytes, as 16 hex digits: tells an edited or other level's asset.
  static std::string ContentHash(const std::string& bytes);

 private:
  void Add(int64_t frame, double time, std::string text);
  bool active_ = false;
  bool rewindable_ = false;
  bool paused_ = false;
  bool rewindRequested_ = false;
  bool watchRequested_ = false;
  std::string ghostScript_;
  int64_t winFrame_ = -1;
  int level_ = 0;
  int width_ = 720, height_ = 1280;
  std::string layoutHash_;
  std::vector<Line> lines_;
  std::vector<int64_t> actions_;
  int64_t lastFrame_ = 0;
  int64_t pressFrame_ = -1;  // the frame of the last press
  bool held_ = false;
  Vec2 position_;
};

// The record of the level now played.
InputRecord& LevelRecord();

}  // namespace pf
