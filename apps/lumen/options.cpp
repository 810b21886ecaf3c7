/*
 * Reads the command line into Options in one pass from left to right, and holds the usage text.
 * ParseOptions stops at the first bad argument, with the fields set so far left in place; a
 * repeated option keeps its last value.
 */
#include "apps/lumen/options.h"

#include <charconv>
#include <cstring>

namespace lumen {

const char* Usage() {
  return "usage: lumen PAGE [--headless] [--skin NAME] [--skin-root DIR] [--lang CODE]\n"
         "             [--plugin FILE] [--size WxH] [--actions FILE|-] [--screenshot FILE]\n";
}

namespace {
// Splits at the first x, and each side must be wholly a number from 1 to 16384: "800x600" gives
// 800 and 600, while "800x600x2" fails because "600x2" is not one number.
bool ParseSize(const std::string& s, int& w, int& h) {
  auto x = s.find('x');
  if (x == std::string::npos) return false;
  auto num = [](const std::string& t, int& v) {
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    return !t.empty() && ec == std::errc() && p == t.data() + t.size() && v > 0 && v <= 16384;
  };
  return num(s.substr(0, x), w) && num(s.substr(x + 1), h);
}
}  // namespace

bool ParseOptions(int argc, const char* const* argv, Options& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Moves i onto the value so the loop does not read it again as an argument. The value may
    // start with a dash, which lets "--actions -" through.
    auto value = [&](std::string& into) {
      if (i + 1 >= argc) {
        error = a + " needs a value";
        return false;
      }
      into = argv[++i];
      return true;
    };
    if (a == "--headless") o.headless = true;
    else if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--skin") { if (!value(o.skin)) return false; }
    else if (a == "--skin-root") { if (!value(o.skinRoot)) return false; }
    else if (a == "--lang") { if (!value(o.lang)) return false; }
    else if (a == "--plugin") { if (!value(o.plugin)) return false; }
    else if (a == "--actions") { if (!value(o.actions)) return false; }
    else if (a == "--screenshot") { if (!value(o.screenshot)) return false; }
    else if (a == "--size") {
      std::string s;
      if (!value(s)) return false;
      if (!ParseSize(s, o.width, o.height)) {
        error = "--size needs WxH, got '" + s + "'";
        return false;
      }
    } else if (!a.empty() && a[0] == '-' && a != "-") {
      error = "unknown option " + a;
      return false;
    } else if (o.page.empty()) {
      o.page = a;
    } else {
      error = "more than one page given";
      return false;
    }
  }
  // Checked after the loop, since the page may come after the options; asking for help needs no
  // page.
  if (o.page.empty() && !o.help) {
    error = "no page given";
    return false;
  }
  return true;
}

}  // namespace lumen
