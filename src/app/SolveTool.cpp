/*
 * Parses the command's words, has a LevelSolver play the level, then prints a summary and, when
 * asked, saves it as JSON. Usage mistakes return before any solving starts. The summary reads the
 * solver by reference, so both stay alive until the end of the run. The table goes out before the
 * file is written, so a failed write still leaves it on `out`.
 */
#include "app/SolveTool.h"

#include <fstream>
#include <thread>

#include "app/HostOptions.h"
#include "app/LevelSolver.h"
#include "app/SolverReport.h"
#include "platform/core/engine.h"
#include "platform/core/number_text.h"

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

void PrintUsage(std::ostream& err) {
  err << "usage: pinfish solve --level N [--jobs J] [--report FILE.json]\n";
}

// `out` changes only on success, so a rejected value leaves the caller's variable alone.
bool Whole(const std::string& v, int lo, int hi, int& out) {
  int32_t i = 0;
  if (!pf::ParseInt32(v, i) || i < lo || i > hi) return false;
  out = i;
  return true;
}

}  // namespace

int RunSolveTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  int level = 0;
  // hardware_concurrency may return 0 when it cannot tell, and halving 1 also gives 0; max keeps
  // at least one job. 8 threads give 4 jobs.
  int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency() / 2));
  std::string report;
  const int levels = HostOptions::LevelCount(pf::Engine::Get().AssetDir());
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      PrintUsage(out);
      return kOk;
    }
    // An unknown last word is reported as unknown, not as lacking a value.
    if (i + 1 >= args.size() || (a != "--level" && a != "--jobs" && a != "--report")) {
      err << "pinfish solve: " << (i + 1 >= args.size() && (a == "--level" || a == "--jobs" || a == "--report")
                                        ? a + " needs a value"
                                        : "unknown option \"" + a + "\"")
          << "\n";
      PrintUsage(err);
      return kUsage;
    }
    const std::string& v = args[++i];
    if (a == "--level" && !Whole(v, 1, levels, level)) {
      err << "pinfish solve: --level needs a level number from 1 to " << levels << ", not \"" << v << "\"\n";
      return kUsage;
    }
    if (a == "--jobs" && !Whole(v, 1, 256, jobs)) {
      err << "pinfish solve: --jobs needs a whole number from 1 to 256, not \"" << v << "\"\n";
      return kUsage;
    }
    if (a == "--report") {
      if (v.empty()) {
        err << "pinfish solve: --report needs a file name\n";
        return kUsage;
      }
      report = v;
    }
  }
  // 0 can only mean the option was absent, since Whole accepts nothing below 1 here.
  if (level == 0) {
    err << "pinfish solve: --level N is needed\n";
    PrintUsage(err);
    return kUsage;
  }
  LevelSolver solver;
  std::string why;
  if (!solver.Run(level, jobs, why)) {
    err << "pinfish solve: " << why << "\n";
    return kFailed;
  }
  SolverReport summary(level, solver);
  summary.Print(out, jobs);
  if (!report.empty()) {
    // Written beside and renamed, so a reader never sees half a report.
    std::string tmp = report + ".part";
    {
      std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
      f << summary.ToVar().ToJson(1) << "\n";
      // A failed open or write leaves the stream in a failed state, so this one check covers those
      // too.
      if (!f.flush()) {
        err << "pinfish solve: cannot write " << report << "\n";
        std::remove(tmp.c_str());
        return kFailed;
      }
    }
    // The block above has closed the stream by now, so no open handle is left on the file being
    // renamed.
    if (std::rename(tmp.c_str(), report.c_str()) != 0) {
      err << "pinfish solve: cannot write " << report << "\n";
      std::remove(tmp.c_str());
      return kFailed;
    }
    out << "report: " << report << "\n";
  }
  return kOk;
}
