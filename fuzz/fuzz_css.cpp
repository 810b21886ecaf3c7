// Style sheet parser: any bytes must give rules and warnings, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/skin/skincss.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CSkinCss css;
  css.setEchoWarnings(false);
  css.LoadText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.css");
  for (const std::string& w : css.warnings())
    if (w.rfind("fuzz.css:", 0) != 0 || w.find(": skipped rule: ") == std::string::npos) __builtin_trap();
  // An empty selector is refused, never stored.
  if (css.getStyleHints(CString(u"")) != nullptr) __builtin_trap();
  return 0;
}
