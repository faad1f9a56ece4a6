/*
 * Turns the words of the command line into HostOptions fields, or into one line of error text. A
 * static table holds a row per option, and each row carries a closure that checks the value and
 * stores it. Parse first looks for a subcommand, which bypasses the table; otherwise it finds the
 * row for each word, takes the following word when the row wants a value, and calls the closure.
 * The checks on the level number and the script file run after that loop, and only for options
 * that were given. Usage walks the same table, so its rows also set the order of the help text.
 */
#include "app/HostOptions.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include "platform/time/clock.h"
#include "platform/core/engine.h"
#include "platform/core/number_text.h"
#include "platform/net/web.h"

namespace {
namespace fs = std::filesystem;

// One command-line option. `apply` gets the value (empty for a flag) and returns false with a
// one-line reason when the value is refused.
struct OptionSpec {
  const char* name;
  // Parse also reads this to decide whether to consume the next word, so a wrong nullptr here
  // would make the value look like an unknown option.
  const char* valueName;  // nullptr: a flag without a value
  const char* help;
  // Writes straight into the options object, so after a refusal the fields set by earlier words
  // stay set.
  std::function<bool(HostOptions&, const std::string&, std::string&)> apply;
};

// The member pointer in the closure picks the field, so one builder serves all the flags. A flag
// can only switch its field on.
OptionSpec Flag(const char* name, const char* help, bool HostOptions::*field) {
  return {name, nullptr, help, [field](HostOptions& o, const std::string&, std::string&) {
            o.*field = true;
            return true;
          }};
}

// A word that must not be empty: an empty scene or directory would quietly mean "the default".
OptionSpec Text(const char* name, const char* valueName, const char* help, std::string HostOptions::*field) {
  // `name` is captured as a pointer, not copied, so it must outlive the table; string literals do.
  return {name, valueName, help, [name, field](HostOptions& o, const std::string& v, std::string& err) {
            if (v.empty()) {
              err = std::string(name) + " must not be empty";
              return false;
            }
            o.*field = v;
            return true;
          }};
}

OptionSpec Number(const char* name, const char* valueName, const char* help, double HostOptions::*field,
                  double lo, double hi) {
  return {name, valueName, help, [=](HostOptions& o, const std::string& v, std::string& err) {
            double d = 0;
            // The parser has to refuse NaN itself: both range comparisons are false for it, so it
            // would pass them.
            if (!pf::ParseFiniteDouble(v, d) || d < lo || d > hi) {
              char buf[160];
              // The buffer bounds the message: a very long value is cut off at 159 characters
              // rather than overrunning it.
              std::snprintf(buf, sizeof buf, "%s needs a number from %g to %g, not \"%s\"", name, lo, hi, v.c_str());
              err = buf;
              return false;
            }
            o.*field = d;
            return true;
          }};
}

// T is the field's own type, and the last step narrows to it, so a row's `hi` must fit T. --level
// writes an int and therefore stops at the int32 maximum.
template <typename T>
OptionSpec Integer(const char* name, const char* valueName, const char* help, T HostOptions::*field, int64_t lo,
                   int64_t hi) {
  return {name, valueName, help, [=](HostOptions& o, const std::string& v, std::string& err) {
            uint64_t u = 0;
            int32_t i = 0;
            // A range that starts at 0 or above is read as unsigned 64-bit, which leaves room for
            // large seeds. A range with a negative `lo` is read as 32-bit, so wider bounds there
            // would have no effect.
            bool ok = lo >= 0 ? pf::ParseUInt64(v, u) : pf::ParseInt32(v, i);
            // Beyond the range is refused, never clamped into it.
            if (lo >= 0 && u > static_cast<uint64_t>(hi)) ok = false;
            // This runs even when the value was already refused. The cap keeps the cast in range:
            // 9223372036854775808 would otherwise turn negative.
            int64_t n = lo >= 0 ? static_cast<int64_t>(std::min<uint64_t>(u, INT64_MAX)) : i;
            if (!ok || n < lo || n > hi) {
              err = std::string(name) + " needs a whole number from " + std::to_string(lo) + " to " +
                    std::to_string(hi) + ", not \"" + v + "\"";
              return false;
            }
            o.*field = static_cast<T>(n);
            return true;
          }};
}

// A network address: only http and https are ever fetched.
OptionSpec Address(const char* name, const char* help, std::string HostOptions::*field) {
  return {name, "URL", help, [name, field](HostOptions& o, const std::string& v, std::string& err) {
            if (!pf::IsFetchableUrl(v)) {
              err = std::string(name) + " needs an http:// or https:// address, not \"" + v + "\"";
              return false;
            }
            o.*field = v;
            return true;
          }};
}

// Splits at the first lowercase x: "720x1280" gives x = 3, then 720 and 1280. Both halves are
// parsed into locals, so a refused value leaves the size in `o` as it was.
bool ParseSize(HostOptions& o, const std::string& v, std::string& err) {
  size_t x = v.find('x');
  int32_t w = 0, h = 0;
  // The npos test must come first, because npos + 1 wraps to 0 and the second substr would then
  // take the whole text as the height.
  if (x == std::string::npos || !pf::ParseInt32(v.substr(0, x), w) || !pf::ParseInt32(v.substr(x + 1), h) ||
      w < 64 || h < 64 || w > 8192 || h > 8192) {
    err = "--size needs WIDTHxHEIGHT from 64x64 to 8192x8192, e.g. 720x1280, not \"" + v + "\"";
    return false;
  }
  o.width = w;
  o.height = h;
  o.sizeGiven = true;
  return true;
}

bool ParseClock(HostOptions& o, const std::string& v, std::string& err) {
  if (!pf::ParseIsoTime(v, o.clockUnix, o.clockUtcOffset)) {
    err = "--clock needs a date and time with its zone, e.g. 2027-01-01T09:00:00Z or 2027-01-01T11:00:00+02:00, not \"" +
          v + "\"";
    return false;
  }
  // Set only after a successful parse, so a clock value of 0 can still be told from no clock
  // given.
  o.clockGiven = true;
  return true;
}

const std::vector<OptionSpec>& Table() {
  // Built on the first call and not changed afterwards, so the row pointers that Find hands out
  // stay valid for Parse to keep and compare.
  static const std::vector<OptionSpec> table = {
      Flag("--headless", "no window: 60 simulated frames per second, deterministic", &HostOptions::headless),
      Text("--scene", "NAME", "the first scene (default: the start-up scene, or the level scene with --level)",
           &HostOptions::scene),
      Integer("--level", "N", "store N as the level to play and open the level scene", &HostOptions::level, 1,
              std::numeric_limits<int32_t>::max()),
      Text("--script", "FILE", "timed input, e.g. \"1.5 tap Pin2\", or a record of a level run", &HostOptions::script),
      Text("--record", "FILE", "write the input of the level run last played (a script with its frames)",
           &HostOptions::record),
      Number("--seconds", "S", "seconds to run (default: until the verdict, at most a minute)",
             &HostOptions::seconds, 0.0, HostOptions::kMaxSeconds),
      Text("--screenshot", "FILE.png", "write the last frame as a PNG", &HostOptions::screenshot),
      Text("--data-dir", "DIR", "where the saves and the log live", &HostOptions::dataDir),
      Text("--dump-state", "FILE.json",
           "write the settings, key statics and ad record as JSON (a window also rewrites it each second)",
           &HostOptions::dumpState),
      {"--size", "WxH", "frame size in pixels (720x1280; window 540x960)", ParseSize},
      Integer("--seed", "N", "random seed", &HostOptions::seed, 0, std::numeric_limits<int64_t>::max()),
      {"--clock", "TIME", "start the wall clock at TIME in its zone (2027-01-01T09:00:00Z); it runs with the frames",
       ParseClock},
      Address("--config-server", "base address of the configuration server (default: none, no network use)",
              &HostOptions::configServer),
      Address("--geo-url", "address of the location service (default: none)", &HostOptions::geoUrl),
      Flag("--quick-start", "development aid: the start-up waits last a tenth as long", &HostOptions::quickStart),
      Flag("--stats", "headless: also draw every frame offscreen and put frame times in the state dump",
           &HostOptions::stats),
      Flag("--version", "print the version and exit", &HostOptions::version),
      Flag("--help", "this text", &HostOptions::help),
  };
  return table;
}

const OptionSpec* Find(const std::string& name) {
  // Both spellings lead to the same row, so "-h --help" counts as one option given twice.
  if (name == "-h") return Find("--help");
  for (const OptionSpec& s : Table())
    if (name == s.name) return &s;
  return nullptr;
}

}  // namespace

// Counts upwards from 1 and stops at the first gap: with files 001, 002 and 004 the result is 2.
// The error_code overload makes a missing directory a plain false, hence a count of 0, instead of
// an exception.
int HostOptions::LevelCount(const std::string& assetDir) {
  int n = 0;
  std::error_code ec;
  for (;;) {
    char name[32];
    std::snprintf(name, sizeof name, "level_%03d.json", n + 1);
    if (!fs::is_regular_file(fs::path(assetDir) / "levels" / name, ec)) return n;
    ++n;
  }
}

const char* HostOptions::Usage() {
  // The text is static because the caller gets a bare pointer into it; a local string would be
  // gone on return.
  static const std::string text = [] {
    std::string u = "usage: pinfish [options]\n";
    for (const OptionSpec& s : Table()) {
      std::string left = std::string("  ") + s.name + (s.valueName ? std::string(" ") + s.valueName : "");
      // Help starts at column 24. "  --screenshot FILE.png" has 23 characters and is padded by
      // one; "  --dump-state FILE.json" has 24 and gets two spaces instead, so the name never
      // touches the help.
      if (left.size() < 24) left.resize(24, ' ');
      else left += "  ";
      u += left + s.help + "\n";
    }
    u += "       pinfish settings list | get KEY | set KEY int|float|string VALUE | delete KEY [--data-dir DIR]\n";
    u += "       pinfish notifications list [--data-dir DIR]\n";
    u += "       pinfish save export FILE | import FILE [--data-dir DIR]\n";
    u += "       pinfish replay export --level N FILE [--data-dir DIR]\n";
    u += "       pinfish solve --level N [--jobs J] [--report FILE.json]\n";
    return u;
  }();
  return text.c_str();
}

bool HostOptions::Parse(int argc, char** argv, std::string& err) {
  // Skips the program name, so argc must be at least 1.
  std::vector<std::string> a(argv + 1, argv + argc);
  // The solver's words are passed on untouched, --data-dir included, whereas the subcommands below
  // have that option taken out for them.
  if (!a.empty() && a[0] == "solve") {
    solveTool = true;
    settingsArgs.assign(a.begin() + 1, a.end());
    return true;
  }
  // The chained conditional yields the member itself, not a copy, so the assignment at its end
  // sets exactly one of the four tool switches.
  if (!a.empty() && (a[0] == "settings" || a[0] == "notifications" || a[0] == "save" || a[0] == "replay")) {
    (a[0] == "settings"        ? settingsTool
     : a[0] == "notifications" ? notificationsTool
     : a[0] == "save"          ? saveTool
                               : replayTool) = true;
    for (size_t i = 1; i < a.size(); ++i) {
      // Accepted at any position after the subcommand; the remaining words keep their order in
      // settingsArgs.
      if (a[i] == "--data-dir") {
        if (i + 1 >= a.size() || a[i + 1].empty()) {
          err = "--data-dir needs a directory";
          return false;
        }
        if (!dataDir.empty()) {
          err = "--data-dir is given twice";
          return false;
        }
        dataDir = a[++i];
      } else {
        settingsArgs.push_back(a[i]);
      }
    }
    return true;
  }
  std::vector<const OptionSpec*> seen;
  for (size_t i = 0; i < a.size(); ++i) {
    const OptionSpec* option = Find(a[i]);
    if (!option) {
      err = "unknown option \"" + a[i] + "\"";
      return false;
    }
    // The second of two values would silently win; which one was meant is the caller's to say.
    if (std::find(seen.begin(), seen.end(), option) != seen.end()) {
      err = std::string(option->name) + " is given twice";
      return false;
    }
    seen.push_back(option);
    std::string value;
    if (option->valueName) {
      if (i + 1 >= a.size()) {
        err = std::string(option->name) + " needs " + option->valueName;
        return false;
      }
      // The next word is the value whatever it looks like, so "--seconds -5" reaches the range
      // check and is refused there.
      value = a[++i];
    }
    if (!option->apply(*this, value, err)) return false;
  }

  // 0 means no level was asked for, and the asset directory is then not looked at.
  if (level > 0) {
    const std::string dir = pf::Engine::Get().AssetDir();
    int count = LevelCount(dir);
    if (count == 0) {
      // Not a bad number: the game's data is missing (a wrong PINFISH_ASSETS or a broken install).
      err = "no levels in " + dir + "/levels: the game's assets are not there";
      return false;
    }
    if (level > count) {
      err = "--level needs a level number from 1 to " + std::to_string(count) + ", not " + std::to_string(level);
      return false;
    }
  }
  if (!script.empty()) {
    std::error_code ec;
    // Two tests: the first rejects directories and missing paths, the second a file that exists
    // but cannot be opened.
    if (!fs::is_regular_file(script, ec) || !std::ifstream(script)) {
      err = "--script: cannot read the file \"" + script + "\"";
      return false;
    }
  }
  return true;
}
