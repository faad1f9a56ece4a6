#include "app/HostOptions.h"

#include <charconv>
#include <cstdlib>

#include "platform/clock.h"

namespace {
bool ToInt(const std::string& s, int& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}
bool ToDouble(const std::string& s, double& out) {
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && end == s.c_str() + s.size() && out >= 0;
}
}  // namespace

const char* HostOptions::Usage() {
  return "usage: pinfish [--headless] [--scene NAME] [--level N] [--script FILE] [--seconds S]\n"
         "               [--screenshot FILE.png] [--data-dir DIR] [--dump-state FILE.json]\n"
         "               [--size WxH] [--seed N] [--clock 2027-01-01T09:00:00Z]\n"
         "       pinfish settings list | get KEY | set KEY int|float|string VALUE | delete KEY [--data-dir DIR]\n";
}

bool HostOptions::Parse(int argc, char** argv, std::string& err) {
  std::vector<std::string> a(argv + 1, argv + argc);
  size_t i = 0;
  if (!a.empty() && a[0] == "settings") {
    settingsTool = true;
    for (i = 1; i < a.size(); ++i) {
      if (a[i] == "--data-dir" && i + 1 < a.size()) dataDir = a[++i];
      else settingsArgs.push_back(a[i]);
    }
    return true;
  }
  auto need = [&](const std::string& opt) -> const std::string* {
    if (i + 1 >= a.size()) {
      err = opt + " needs a value";
      return nullptr;
    }
    return &a[++i];
  };
  for (i = 0; i < a.size(); ++i) {
    const std::string& o = a[i];
    const std::string* v = nullptr;
    if (o == "--headless") headless = true;
    else if (o == "--help" || o == "-h") help = true;
    else if (o == "--scene") { if (!(v = need(o))) return false; scene = *v; }
    else if (o == "--level") {
      if (!(v = need(o))) return false;
      if (!ToInt(*v, level) || level < 1) { err = "--level needs a level number from 1"; return false; }
    } else if (o == "--script") { if (!(v = need(o))) return false; script = *v; }
    else if (o == "--seconds") {
      if (!(v = need(o))) return false;
      if (!ToDouble(*v, seconds)) { err = "--seconds needs a number of seconds"; return false; }
    } else if (o == "--screenshot") { if (!(v = need(o))) return false; screenshot = *v; }
    else if (o == "--data-dir") { if (!(v = need(o))) return false; dataDir = *v; }
    else if (o == "--dump-state") { if (!(v = need(o))) return false; dumpState = *v; }
    else if (o == "--seed") {
      if (!(v = need(o))) return false;
      int s = 0;
      if (!ToInt(*v, s) || s < 0) { err = "--seed needs a whole number"; return false; }
      seed = static_cast<uint64_t>(s);
    } else if (o == "--clock") {
      if (!(v = need(o))) return false;
      if (!pf::ParseIsoTime(*v, clockUnix, clockUtcOffset)) {
        err = "--clock needs a date and time with its zone, e.g. 2027-01-01T09:00:00Z or 2027-01-01T11:00:00+02:00";
        return false;
      }
      clockGiven = true;
    } else if (o == "--size") {
      if (!(v = need(o))) return false;
      size_t x = v->find('x');
      if (x == std::string::npos || !ToInt(v->substr(0, x), width) || !ToInt(v->substr(x + 1), height) ||
          width < 64 || height < 64 || width > 8192 || height > 8192) {
        err = "--size needs WIDTHxHEIGHT, e.g. 720x1280";
        return false;
      }
      sizeGiven = true;
    } else {
      err = "unknown option \"" + o + "\"";
      return false;
    }
  }
  return true;
}
