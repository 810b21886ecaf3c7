// Page mark-up loader: any bytes must give a tree or a "FILE:LINE: message".
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/skin/markup.h"

namespace {
// Lines only grow in document order and stay inside the text.
bool Sane(const lumen::MarkupElement& e, int minLine, int maxLine) {
  if (e.line < minLine || e.line > maxLine) return false;
  for (const lumen::MarkupElement& c : e.children)
    if (!Sane(c, e.line, maxLine)) return false;
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  lumen::MarkupElement root;
  std::string error;
  if (lumen::LoadMarkupText(text, "fuzz.xul", root, error)) {
    int lines = 1;
    for (char c : text) lines += c == '\n' || c == '\r';
    if (!error.empty() || root.tag.size() != 6 || !Sane(root, 1, lines)) __builtin_trap();
  } else if (error.rfind("fuzz.xul:", 0) != 0 || !root.children.empty()) {
    __builtin_trap();
  }
  return 0;
}
