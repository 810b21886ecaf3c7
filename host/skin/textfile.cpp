/*
 * Reads whole files into memory and gives the text loaders their shared helpers for the byte-order
 * mark and line numbers.
 */
#include "host/skin/textfile.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>

namespace lumen {

bool ReadFileBytes(const CString& path, std::string& out) {
  out.clear();
  const std::string p = path.ToUtf8();
  struct stat st {};
  // fopen can succeed on a folder on Linux, so the file type is checked first.
  if (p.empty() || ::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(p.c_str(), "rb"), &std::fclose);
  if (!f) return false;
  char buf[16384];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) out.append(buf, n);
  // fread returns 0 at the end and on an error alike; on false, out may hold part of the file.
  return !std::ferror(f.get());
}

std::string_view StripUtf8Bom(std::string_view text) {
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  return text;
}

int LineAtOffset(std::string_view text, std::size_t offset) {
  if (offset > text.size()) offset = text.size();
  int line = 1;
  for (std::size_t i = 0; i < offset; ++i) {
    // A "\r\n" pair is counted here, at its second character.
    if (text[i] == '\n') ++line;
    else if (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')) ++line;
  }
  return line;
}

}  // namespace lumen
