#pragma once
// Plays one level headless over every order of its moves, each next move after one of a grid
// of waits (or once the level is at rest), and collects what every plan came to. A plan is a
// script: its steps are the lines the host's script player feeds, so any plan replays with
// `pinfish --headless --level N --script`.
//
// The running game is forked at each choice: a plan's common start is played once, and a
// plan that has its verdict (won or lost) grows no further. `jobs` bounds the processes
// playing at one time; the engine's singletons are why these are processes, not threads.
#include <string>
#include <vector>

struct SolverMove {
  std::string target;  // the pin's (or the hose's) object name
  std::string kind;    // "tap", "drag" or "hose"
  std::string label;   // "tap Pin2", "hose straight", "hose via 130,640"
  // Script lines of the move (verb and words), seconds after the move's start.
  std::vector<std::pair<double, std::string>> lines;
  float worldY = 0;                 // height of the pin at level start (first try: top to bottom)
  float waterDistance = 1e9f;       // from the pin to the nearest liquid drop at level start
  bool throughIgnorePipe = false;   // a hose path that crosses an obstacle the hose must go round
  double Duration() const { return lines.empty() ? 0 : lines.back().first; }
};

struct SolverStep {
  int move = 0;
  std::string wait;  // "start", "0.3", "1", "2", "4", "rest" or "fixed"
  double time = 0;   // scene seconds of the move's first line
};

struct SolverPlan {
  enum class Kind { Grid, NoInput, FirstTry, AllAtOnce };
  enum class Outcome { Won, Lost, Stalled, NoVerdict };
  Kind kind = Kind::Grid;
  Outcome outcome = Outcome::NoVerdict;
  std::vector<SolverStep> steps;
  // Won: when the goal (or the hose) took the win, before the stars; lost: the verdict;
  // otherwise when the play was stopped.
  double endTime = 0;
  long frames = 0;     // frames this plan played on top of the start it shares
  double cpuSeconds = 0;
};

class LevelSolver {
 public:
  // The waits between one move's end and the next move, besides "at rest".
  static constexpr double kWaits[] = {0.3, 1.0, 2.0, 4.0};
  static constexpr double kFirstMoveAt = 1.5;    // play starts a second after the load
  static constexpr double kRestSeconds = 1.0;    // still this long: the level is at rest
  static constexpr double kMaxWait = 25.0;       // after the last move, at most this long to a verdict
  static constexpr double kNoInputSeconds = 30.0;
  static constexpr double kFirstTryGap = 0.8;
  static constexpr double kAllAtOnceGap = 0.05;

  // Plays level `level` (assets as the engine finds them); false with `err` when the level
  // does not load or a play was lost (a crashed process).
  bool Run(int level, int jobs, std::string& err);

  bool pipeLevel() const { return pipe_; }
  const std::vector<SolverMove>& moves() const { return moves_; }
  // Every plan, in a fixed order (kind, then steps), whatever the jobs.
  const std::vector<SolverPlan>& plans() const { return plans_; }
  double wallSeconds() const { return wallSeconds_; }
  // The plan as a script for `pinfish --headless --script`.
  std::string Script(const SolverPlan& plan) const;
  static const char* OutcomeName(SolverPlan::Outcome o);
  static const char* KindName(SolverPlan::Kind k);

 private:
  bool FindMoves(std::string& err);
  void HosePaths();
  bool pipe_ = false;
  std::vector<SolverMove> moves_;
  std::vector<SolverPlan> plans_;
  double wallSeconds_ = 0;
};
