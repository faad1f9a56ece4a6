#include "app/LevelSolver.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <map>
#include <sstream>

#include "app/GameHost.h"
#include "flow/GameManager.h"
#include "platform/core/engine.h"
#include "platform/core/layers.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/render/scene_renderer.h"
#include "puzzle/PinPathMover.h"
#include "puzzle/PinPuller.h"
#include "puzzle/PinPullerType2.h"
#include "puzzle/PipeConnector.h"
#include "puzzle/WaterTrigger.h"
#include "ui/StallNudge.h"

using namespace pf;

namespace {

constexpr float kDt = 1.0f / 60.0f;

double CpuNow() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Script times are written with two decimals; the plan keeps the value the script reads back.
double Hundredths(double t) { return std::round(t * 100.0) / 100.0; }
std::string TimeText(double t) {
  char b[32];
  std::snprintf(b, sizeof b, "%.2f", t);
  return b;
}
std::string WaitText(double w) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", w);
  return b;
}

Vec2 ToTopLeft(Vec2 bottomLeft) { return {bottomLeft.x, static_cast<float>(Screen().height) - bottomLeft.y}; }

bool OverIgnorePipe(Vec2 topLeft) {
  Camera* cam = Camera::main();
  if (!cam) return false;
  Vec2 input = TopLeftToInput(topLeft);
  float h = static_cast<float>(Screen().height);
  // The hose only follows a finger inside the band, so only there can it cross anything.
  if (input.y <= PipeConnector::kBandLow * h || input.y >= PipeConnector::kBandHigh * h) return false;
  Vec3 w = cam->ScreenToWorldPoint(input);
  for (Collider2D* c : Physics2D::OverlapPointAll(w.xy()))
    if (c->gameObject()->CompareTag("IgnorePipe")) return true;
  return false;
}

// What a play process shares with the processes it forks: the plan so far and the pipes.
struct Play {
  GameHost* host = nullptr;
  const std::vector<SolverMove>* moves = nullptr;
  int resultFd = -1;   // one line per plan, written whole (shorter than PIPE_BUF)
  int tokenRead = -1;  // a byte per job that may run beside the others
  int tokenWrite = -1;
  bool ownsToken = false;

  SolverPlan plan;
  std::vector<bool> used;
  double lastEnd = 0;  // scene time at which the last move's lines are done
  bool waitForked[std::size(LevelSolver::kWaits)] = {};
  bool restForked = false;
  bool grows = true;   // false: a fixed plan (first try, all at once) plays as written
  double cpuStart = 0;
};

void WriteAll(int fd, const std::string& s) {
  size_t off = 0;
  while (off < s.size()) {
    ssize_t n = write(fd, s.data() + off, s.size() - off);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    off += static_cast<size_t>(n);
  }
}

void Reap() {
  while (waitpid(-1, nullptr, WNOHANG) > 0) {
  }
}

std::string Record(const Play& p) {
  std::ostringstream o;
  o << "P " << static_cast<int>(p.plan.kind) << ' ' << static_cast<int>(p.plan.outcome) << ' '
    << TimeText(p.plan.endTime) << ' ' << p.plan.frames << ' ' << p.plan.cpuSeconds << ' ' << p.plan.steps.size();
  for (const SolverStep& s : p.plan.steps) o << ' ' << s.move << ' ' << s.wait << ' ' << TimeText(s.time);
  o << '\n';
  return o.str();
}

// Puts move `m` into the running game at scene time `t`.
bool Begin(Play& p, int m, const std::string& wait, double t) {
  const SolverMove& move = (*p.moves)[static_cast<size_t>(m)];
  std::string text;
  for (const auto& [offset, line] : move.lines) text += TimeText(t + offset) + " " + line + "\n";
  std::string err;
  if (!p.host->AppendScript(text, err)) return false;
  p.plan.steps.push_back({m, wait, Hundredths(t)});
  p.used[static_cast<size_t>(m)] = true;
  p.lastEnd = Hundredths(t) + move.Duration();
  std::fill(std::begin(p.waitForked), std::end(p.waitForked), false);
  p.restForked = false;
  return true;
}

void PlayOn(Play& p);

// Forks a process that goes on with `setUp` applied; runs beside this one when a job token
// is free, otherwise this one waits for it (the child takes over this one's turn).
template <class F>
void Branch(Play& p, F&& setUp) {
  std::fflush(nullptr);
  char token = 0;
  bool async = p.tokenRead >= 0 && read(p.tokenRead, &token, 1) == 1;
  pid_t pid = fork();
  if (pid < 0) {
    if (async) WriteAll(p.tokenWrite, std::string(1, token));
    WriteAll(p.resultFd, "F\n");  // out of processes: the plan is not tried, and the report says so
    return;
  }
  if (pid == 0) {
    p.ownsToken = async;
    p.plan.frames = 0;
    p.cpuStart = CpuNow();
    WriteAll(p.resultFd, "S\n");
    if (setUp(p)) PlayOn(p);
    if (p.ownsToken) WriteAll(p.tokenWrite, "t");
    _exit(0);
  }
  if (!async) {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  Reap();
}

void BranchAll(Play& p, const std::string& wait, double t) {
  for (size_t m = 0; m < p.moves->size(); ++m) {
    if (p.used[m]) continue;
    Branch(p, [&](Play& c) {
      c.plan.kind = SolverPlan::Kind::Grid;
      return Begin(c, static_cast<int>(m), wait, t);
    });
  }
}

bool AnyUnused(const Play& p) { return std::find(p.used.begin(), p.used.end(), false) != p.used.end(); }

// Plays this process's plan to its end, forking every way it may grow on the way.
void PlayOn(Play& p) {
  StallNudge* still = engine().FindObjectOfType<StallNudge>();
  PipeConnector* pipe = engine().FindObjectOfType<PipeConnector>();
  const bool noInput = p.plan.steps.empty() && p.plan.kind == SolverPlan::Kind::NoInput;
  bool started = false;
  for (;;) {
    if (GameManager::verdict != GameManager::Verdict::None) {
      p.plan.outcome = GameManager::verdict == GameManager::Verdict::Won ? SolverPlan::Outcome::Won
                                                                        : SolverPlan::Outcome::Lost;
      p.plan.endTime = p.host->VerdictSeconds();
      break;
    }
    const double now = p.host->SceneTime();
    started = started || GameManager::gameActive;
    // Won or lost and the sequence under way: nothing more the player does counts.
    const bool decided = started && !GameManager::gameActive;
    // A win stands from the moment the goal (or the hose) takes it; the stars that follow
    // change nothing, so the play ends there.
    if (decided && (WaterTrigger::isSuccess || (pipe && pipe->connected))) {
      p.plan.outcome = SolverPlan::Outcome::Won;
      p.plan.endTime = now;
      break;
    }
    if (p.grows && !decided && AnyUnused(p)) {
      if (noInput) {
        if (!p.waitForked[0] && now + 3 * kDt >= LevelSolver::kFirstMoveAt) {
          p.waitForked[0] = true;
          BranchAll(p, "start", LevelSolver::kFirstMoveAt);
        }
      } else if (now >= p.lastEnd) {
        for (size_t w = 0; w < std::size(LevelSolver::kWaits); ++w) {
          double t = Hundredths(p.lastEnd + LevelSolver::kWaits[w]);
          if (!p.waitForked[w] && now + 3 * kDt >= t) {
            p.waitForked[w] = true;
            BranchAll(p, WaitText(LevelSolver::kWaits[w]), t);
          }
        }
        // At rest: still for a while since the last move. Where that is one of the waits
        // anyway, the plan would be played twice.
        if (!p.restForked && still && still->stillFor >= LevelSolver::kRestSeconds &&
            now >= p.lastEnd + LevelSolver::kRestSeconds) {
          p.restForked = true;
          double t = std::ceil((now + 0.005) * 100.0) / 100.0;
          bool repeat = false;
          for (double w : LevelSolver::kWaits) repeat = repeat || std::fabs(t - (p.lastEnd + w)) < 0.05;
          if (!repeat) BranchAll(p, "rest", t);
        }
      }
    }
    const bool allForked = !p.grows || !AnyUnused(p) ||
                           (p.waitForked[std::size(LevelSolver::kWaits) - 1] && p.restForked);
    if (!noInput && allForked && still && still->stillFor >= still->stillSeconds && now > p.lastEnd) {
      p.plan.outcome = SolverPlan::Outcome::Stalled;
      p.plan.endTime = now;
      break;
    }
    if (noInput ? now >= LevelSolver::kNoInputSeconds : now > p.lastEnd + LevelSolver::kMaxWait) {
      p.plan.outcome = SolverPlan::Outcome::NoVerdict;
      p.plan.endTime = now;
      break;
    }
    p.host->Frame(kDt);
    ++p.plan.frames;
    if (engine().HasFatalError()) break;
  }
  p.plan.cpuSeconds = CpuNow() - p.cpuStart;
  WriteAll(p.resultFd, Record(p));
}

bool ParseRecord(const std::string& line, SolverPlan& plan) {
  std::istringstream in(line);
  std::string tag;
  int kind = 0, outcome = 0;
  size_t n = 0;
  if (!(in >> tag >> kind >> outcome >> plan.endTime >> plan.frames >> plan.cpuSeconds >> n) || tag != "P") return false;
  plan.kind = static_cast<SolverPlan::Kind>(kind);
  plan.outcome = static_cast<SolverPlan::Outcome>(outcome);
  for (size_t i = 0; i < n; ++i) {
    SolverStep s;
    if (!(in >> s.move >> s.wait >> s.time)) return false;
    plan.steps.push_back(s);
  }
  return true;
}

// A fixed order of a plan's steps, so reports do not depend on which process ended first.
bool PlanBefore(const SolverPlan& a, const SolverPlan& b) {
  if (a.kind != b.kind) return a.kind < b.kind;
  size_t n = std::min(a.steps.size(), b.steps.size());
  for (size_t i = 0; i < n; ++i) {
    if (a.steps[i].move != b.steps[i].move) return a.steps[i].move < b.steps[i].move;
    if (a.steps[i].time != b.steps[i].time) return a.steps[i].time < b.steps[i].time;
    if (a.steps[i].wait != b.steps[i].wait) return a.steps[i].wait < b.steps[i].wait;
  }
  return a.steps.size() < b.steps.size();
}

}  // namespace

const char* LevelSolver::OutcomeName(SolverPlan::Outcome o) {
  switch (o) {
    case SolverPlan::Outcome::Won: return "won";
    case SolverPlan::Outcome::Lost: return "lost";
    case SolverPlan::Outcome::Stalled: return "stalled";
    case SolverPlan::Outcome::NoVerdict: break;
  }
  return "no verdict";
}

const char* LevelSolver::KindName(SolverPlan::Kind k) {
  switch (k) {
    case SolverPlan::Kind::Grid: return "grid";
    case SolverPlan::Kind::NoInput: return "no input";
    case SolverPlan::Kind::FirstTry: return "first try";
    case SolverPlan::Kind::AllAtOnce: break;
  }
  return "all at once";
}

std::string LevelSolver::Script(const SolverPlan& plan) const {
  std::string s;
  for (const SolverStep& step : plan.steps) {
    const SolverMove& m = moves_[static_cast<size_t>(step.move)];
    for (const auto& [offset, line] : m.lines) s += TimeText(step.time + offset) + " " + line + "\n";
  }
  return s;
}

bool LevelSolver::FindMoves(std::string& err) {
  GameManager* gm = GameManager::Instance;
  GameObject* layout = gm ? gm->CurrentLayout() : nullptr;
  if (!layout) {
    err = "the level scene has no layout to play";
    return false;
  }
  std::vector<Vec2> drops;
  for (Rigidbody2D* rb : layout->GetComponentsInChildren<Rigidbody2D>()) {
    int l = rb->gameObject()->layer();
    if (l == layers::kWater || l == layers::kLava || l == layers::kGas) drops.push_back(rb->transform().position().xy());
  }
  std::vector<Vec2> water;
  for (Rigidbody2D* rb : layout->GetComponentsInChildren<Rigidbody2D>())
    if (rb->gameObject()->layer() == layers::kWater) water.push_back(rb->transform().position().xy());
  if (water.empty()) water = drops;

  auto add = [&](GameObject* g, const std::string& kind) {
    SolverMove m;
    m.target = g->name;
    m.kind = kind;
    m.label = kind + " " + m.target;
    Vec2 at = g->transform().position().xy();
    m.worldY = at.y;
    for (Vec2 d : water) {
      Vec2 v = d - at;
      m.waterDistance = std::min(m.waterDistance, std::sqrt(v.x * v.x + v.y * v.y));
    }
    return m;
  };
  Camera* cam = Camera::main();
  for (PinPuller* pin : layout->GetComponentsInChildren<PinPuller>()) {
    // A padlocked pin ignores taps for good (only its link or key moves it): no move of its own.
    if (pin->_pinType == pinType::puller && pin->isPinFreezed) continue;
    SolverMove m = add(pin->gameObject(), pin->_pinType == pinType::dragger ? "drag" : "tap");
    if (pin->_pinType == pinType::puller) {
      m.lines = {{0.0, "tap " + m.target}};
    } else {
      // The pin's own rule: along x a finger moving right carries it towards its end, along y
      // a finger moving down does; far enough for the box to stop it at the end.
      Vec2 start;
      GameObject* end = pin->dragEnd.get();
      if (!cam || !end || !SceneRenderer::ScreenPointOf(m.target, start)) continue;
      Vec3 d = end->transform().position() - pin->transform().position();
      float pixels = std::sqrt(d.x * d.x + d.y * d.y) / 0.03f + 10.0f;
      GameObject* target = pin->targetPoint.get();
      bool alongX = target && target->transform().position().x != pin->transform().position().x;
      Vec2 to = alongX ? Vec2{start.x + pixels, start.y} : Vec2{start.x, start.y + pixels};
      to.x = std::clamp(to.x, 2.0f, static_cast<float>(Screen().width) - 2);
      to.y = std::clamp(to.y, 2.0f, static_cast<float>(Screen().height) - 2);
      char b[96];
      std::snprintf(b, sizeof b, "down %.0f %.0f", start.x, start.y);
      m.lines.push_back({0.0, b});
      for (int i = 1; i <= 4; ++i) {
        float f = static_cast<float>(i) / 4.0f;
        std::snprintf(b, sizeof b, "drag %.0f %.0f", start.x + (to.x - start.x) * f, start.y + (to.y - start.y) * f);
        m.lines.push_back({0.1 * i, b});
      }
      m.lines.push_back({0.5, "up"});
    }
    moves_.push_back(m);
  }
  for (PinPullerType2* pin : layout->GetComponentsInChildren<PinPullerType2>()) {
    SolverMove m = add(pin->gameObject(), "tap");
    m.label = "swing " + m.target;
    m.lines = {{0.0, "tap " + m.target}};
    moves_.push_back(m);
  }
  for (PinPathMover* pin : layout->GetComponentsInChildren<PinPathMover>()) {
    SolverMove m = add(pin->gameObject(), "tap");
    m.label = "path " + m.target;
    m.lines = {{0.0, "tap " + m.target}};
    moves_.push_back(m);
  }
  // Taps find their pin by name: two pins of one name would be one move played twice.
  for (size_t i = 0; i < moves_.size(); ++i)
    for (size_t j = i + 1; j < moves_.size(); ++j)
      if (moves_[i].target == moves_[j].target) {
        err = "two pins are named \"" + moves_[i].target + "\"; taps could not tell them apart";
        return false;
      }
  if (layout->GetComponentInChildren<PipeConnector>()) {
    pipe_ = true;
    HosePaths();
  }
  if (moves_.empty()) {
    err = "the level has no pin and no hose to play";
    return false;
  }
  // A stable order, whatever the scene's: top to bottom, then by name.
  std::stable_sort(moves_.begin(), moves_.end(), [](const SolverMove& a, const SolverMove& b) {
    if (a.kind == "hose" || b.kind == "hose") return false;
    if (a.worldY != b.worldY) return a.worldY > b.worldY;
    return a.target < b.target;
  });
  return true;
}

void LevelSolver::HosePaths() {
  GameManager* gm = GameManager::Instance;
  PipeConnector* pipe = gm && gm->CurrentLayout() ? gm->CurrentLayout()->GetComponentInChildren<PipeConnector>() : nullptr;
  Camera* cam = Camera::main();
  LineRenderer* line = pipe ? pipe->_line.get() : nullptr;
  GameObject* funnel = pipe ? pipe->pointToConnect.get() : nullptr;
  if (!pipe || !cam || !line || line->positions.empty() || !funnel) return;
  const Vec2 start = ToTopLeft(cam->WorldToScreenPoint(line->positions.back()));
  const Vec2 goal = ToTopLeft(cam->WorldToScreenPoint(funnel->transform().position()));
  const float w = static_cast<float>(Screen().width), h = static_cast<float>(Screen().height);
  // The straight drag, then one bend through each point of a grid over the band the hose
  // follows a finger in: round an obstacle on either side, from above or from below.
  std::vector<std::vector<Vec2>> paths = {{start, goal}};
  for (float fy : {0.3f, 0.45f, 0.6f, 0.75f})
    for (float fx : {0.1f, 0.3f, 0.5f, 0.7f, 0.9f}) paths.push_back({start, {fx * w, fy * h}, goal});
  const float stepPixels = 40.0f;
  for (size_t k = 0; k < paths.size(); ++k) {
    const std::vector<Vec2>& path = paths[k];
    SolverMove m;
    m.target = pipe->gameObject()->name;
    m.kind = "hose";
    char b[96];
    if (k == 0) {
      m.label = "hose straight";
    } else {
      std::snprintf(b, sizeof b, "hose via %.0f,%.0f", path[1].x, path[1].y);
      m.label = b;
    }
    std::snprintf(b, sizeof b, "down %.0f %.0f", start.x, start.y);
    m.lines.push_back({0.0, b});
    double t = 0;
    for (size_t i = 1; i < path.size(); ++i) {
      Vec2 a = path[i - 1], z = path[i];
      float len = std::sqrt((z.x - a.x) * (z.x - a.x) + (z.y - a.y) * (z.y - a.y));
      int n = std::max(1, static_cast<int>(std::ceil(len / stepPixels)));
      for (int j = 1; j <= n; ++j) {
        float f = static_cast<float>(j) / static_cast<float>(n);
        Vec2 p{a.x + (z.x - a.x) * f, a.y + (z.y - a.y) * f};
        t += 0.1;
        std::snprintf(b, sizeof b, "drag %.0f %.0f", p.x, p.y);
        m.lines.push_back({Hundredths(t), b});
      }
      for (int j = 0; j <= static_cast<int>(len / 5.0f) && !m.throughIgnorePipe; ++j) {
        float f = len > 0 ? std::min(1.0f, static_cast<float>(j) * 5.0f / len) : 1.0f;
        m.throughIgnorePipe = OverIgnorePipe({a.x + (z.x - a.x) * f, a.y + (z.y - a.y) * f});
      }
    }
    m.lines.push_back({Hundredths(t + 0.1), "up"});
    moves_.push_back(m);
  }
}

bool LevelSolver::Run(int level, int jobs, std::string& err) {
  using Clock = std::chrono::steady_clock;
  Clock::time_point t0 = Clock::now();
  moves_.clear();
  plans_.clear();
  pipe_ = false;
  HostOptions options;
  options.headless = true;
  options.level = level;
  options.quickStart = true;
  GameHost host(options);
  host.KeepToMemory();
  // The plays log nothing to the terminal (thousands of processes would); back on at the end.
  struct QuietLog {
    QuietLog() { SetLogToStderr(false); }
    ~QuietLog() { SetLogToStderr(true); }
  } quiet;
  if (!host.Start(true)) {
    err = "level " + std::to_string(level) + " does not start: " + engine().LastError();
    host.Shutdown();
    return false;
  }
  // The layout is switched on by the level start; the drops sit where they were made.
  while (host.SceneTime() < 1.0 && !engine().HasFatalError()) host.Frame(kDt);
  if (engine().HasFatalError() || !FindMoves(err)) {
    if (err.empty()) err = engine().LastError();
    host.Shutdown();
    return false;
  }

  // A fork carries only the thread that calls it: a game that started a thread of its own
  // (network, saves) would be forked broken.
  std::error_code ec;
  long threads = std::distance(std::filesystem::directory_iterator("/proc/self/task", ec),
                               std::filesystem::directory_iterator());
  if (!ec && threads > 1) {
    err = "the game runs " + std::to_string(threads) + " threads; its plays cannot be forked safely";
    host.Shutdown();
    return false;
  }

  int results[2], tokens[2];
  if (pipe(results) != 0 || pipe(tokens) != 0) {
    err = std::string("no pipe for the plays: ") + std::strerror(errno);
    host.Shutdown();
    return false;
  }
  fcntl(tokens[0], F_SETFL, O_NONBLOCK);
  for (int i = 1; i < std::max(1, jobs); ++i) WriteAll(tokens[1], "t");

  // The fixed plans beside the grid: the first try and all at once.
  std::vector<int> topDown(moves_.size());
  for (size_t i = 0; i < moves_.size(); ++i) topDown[i] = static_cast<int>(i);
  std::vector<std::pair<SolverPlan::Kind, std::vector<int>>> fixed;
  if (pipe_) {
    fixed.push_back({SolverPlan::Kind::FirstTry, {0}});  // the straight drag
  } else {
    std::vector<int> first = topDown;
    auto nearest = std::min_element(first.begin(), first.end(), [&](int a, int b) {
      return moves_[static_cast<size_t>(a)].waterDistance < moves_[static_cast<size_t>(b)].waterDistance;
    });
    std::rotate(first.begin(), nearest, nearest + 1);
    fixed.push_back({SolverPlan::Kind::FirstTry, first});
    fixed.push_back({SolverPlan::Kind::AllAtOnce, topDown});
  }

  std::fflush(nullptr);
  pid_t root = fork();
  if (root == 0) {
    close(results[0]);
    Play p;
    p.host = &host;
    p.moves = &moves_;
    p.resultFd = results[1];
    p.tokenRead = tokens[0];
    p.tokenWrite = tokens[1];
    p.used.assign(moves_.size(), false);
    p.cpuStart = CpuNow();
    p.plan.kind = SolverPlan::Kind::NoInput;
    WriteAll(p.resultFd, "S\n");
    for (auto& [kind, order] : fixed) {
      const SolverPlan::Kind k = kind;
      const std::vector<int>& o = order;
      Branch(p, [&, k](Play& c) {
        while (c.host->SceneTime() + 3 * kDt < kFirstMoveAt) {
          c.host->Frame(kDt);
          ++c.plan.frames;
        }
        c.plan.kind = k;
        c.grows = false;
        double t = kFirstMoveAt;
        for (size_t i = 0; i < o.size(); ++i) {
          if (!Begin(c, o[i], i == 0 ? "start" : "fixed", t)) return false;
          t = Hundredths(c.lastEnd + (k == SolverPlan::Kind::FirstTry ? kFirstTryGap : kAllAtOnceGap));
        }
        return true;
      });
    }
    if (pipe_) {
      // Every path is the one hose: once it is dragged no other path follows.
      for (size_t m = 0; m < moves_.size(); ++m) {
        Branch(p, [&, m](Play& c) {
          while (c.host->SceneTime() + 3 * kDt < kFirstMoveAt) {
            c.host->Frame(kDt);
            ++c.plan.frames;
          }
          c.plan.kind = SolverPlan::Kind::Grid;
          if (!Begin(c, static_cast<int>(m), "start", kFirstMoveAt)) return false;
          c.used.assign(c.used.size(), true);
          return true;
        });
      }
      p.used.assign(moves_.size(), true);
    }
    PlayOn(p);
    if (p.ownsToken) WriteAll(p.tokenWrite, "t");
    _exit(0);
  }
  close(results[1]);
  close(tokens[1]);
  if (root < 0) {
    close(results[0]);
    close(tokens[0]);
    err = std::string("cannot start a play: ") + std::strerror(errno);
    host.Shutdown();
    return false;
  }
  // Every play process writes "S" when it starts and its plan when it ends.
  std::string buffer;
  char chunk[8192];
  long startsSeen = 0, forksFailed = 0;
  for (;;) {
    ssize_t n = read(results[0], chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    buffer.append(chunk, static_cast<size_t>(n));
    size_t nl;
    while ((nl = buffer.find('\n')) != std::string::npos) {
      std::string lineText = buffer.substr(0, nl);
      buffer.erase(0, nl + 1);
      if (lineText == "S") {
        ++startsSeen;
        continue;
      }
      if (lineText == "F") {
        ++forksFailed;
        continue;
      }
      SolverPlan plan;
      if (ParseRecord(lineText, plan)) plans_.push_back(plan);
    }
  }
  close(results[0]);
  close(tokens[0]);
  while (waitpid(root, nullptr, 0) < 0 && errno == EINTR) {
  }
  Reap();
  host.Shutdown();
  // Plays end in any order: sorted, the report is the same whatever the jobs.
  std::sort(plans_.begin(), plans_.end(), PlanBefore);
  wallSeconds_ = std::chrono::duration<double>(Clock::now() - t0).count();
  if (forksFailed > 0) {
    err = std::to_string(forksFailed) + " plays could not be started (out of processes?); try fewer --jobs";
    return false;
  }
  if (static_cast<long>(plans_.size()) != startsSeen) {
    err = std::to_string(startsSeen - static_cast<long>(plans_.size())) + " of " + std::to_string(startsSeen) +
          " plays ended without a result (a crash in the game?)";
    return false;
  }
  return true;
}
