// Every test process finds the source tree and a scratch folder of its own
// in FETTLE_SOURCE_DIR and FETTLE_TEST_TMP: ctest runs the cases of one
// binary side by side, and fixed file names in one folder would collide.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {
const bool g_testEnv = [] {
  if (!std::getenv("FETTLE_SOURCE_DIR")) ::setenv("FETTLE_SOURCE_DIR", FETTLE_SOURCE_DIR_DEFAULT, 1);
  const char* base = std::getenv("FETTLE_TEST_TMP");
  std::string dir = std::string(base && *base ? base : FETTLE_TEST_TMP_DEFAULT);
  ::mkdir(dir.c_str(), 0700);
  dir += "/p" + std::to_string(::getpid());
  ::mkdir(dir.c_str(), 0700);
  return ::setenv("FETTLE_TEST_TMP", dir.c_str(), 1) == 0;
}();
}  // namespace
