// lumen's command line.
#pragma once
#include <string>

namespace lumen {

struct Options {
  std::string page;
  bool headless = false;
  std::string skin, skinRoot, lang;  // "" = the defaults
  std::string plugin;                // "" = libfettle.so beside lumen
  int width = 0, height = 0;         // --size, used when the page gives none
  std::string actions;               // "-" = standard input
  std::string screenshot;
  bool help = false;
};

// False with `error` set for a bad command line.
bool ParseOptions(int argc, const char* const* argv, Options& out, std::string& error);
const char* Usage();

}  // namespace lumen
