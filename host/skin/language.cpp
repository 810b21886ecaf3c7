/*
 * Looks up interface texts in one process-wide table that is filled from a file on first use. Each
 * lookup rebuilds the path from g_Setting and compares it with the path of the last load, so a
 * changed setting triggers a reload by itself. The explicit load calls skip that comparison and
 * always read the file.
 */
#include "host/skin/language.h"

#include <cstdio>
#include <string>
#include <unordered_map>

#include "host/skin/setting.h"
#include "host/skin/textfile.h"

namespace {

struct Table {
  bool loaded = false;
  CString file;  // the file the strings came from
  bool ok = false;
  std::unordered_map<std::u16string, CString> strings;
};

Table& CurrentTable() {
  static Table t;
  return t;
}

CString TableFile() { return g_Setting->getLangPath() + u"/" + g_Setting->getLanguage() + u".lang"; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Scans left to right and consumes both characters of an escape, so an escaped backslash followed
// by n gives a backslash and an n, not a line break. A lone backslash at the end is kept.
std::string Unescape(std::string_view v) {
  std::string out;
  out.reserve(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i] == '\\' && i + 1 < v.size()) {
      const char n = v[i + 1];
      if (n == 'n' || n == 't' || n == '\\') {
        out += n == 'n' ? '\n' : n == 't' ? '\t' : '\\';
        ++i;
        continue;
      }
    }
    out += v[i];
  }
  return out;
}

void Warn(const std::string& file, int line, const char* why) {
  std::fprintf(stderr, "%s:%d: ignored line: %s\n", file.c_str(), line, why);
}

bool Load(Table& t) {
  // Old strings go first, and the path is recorded before reading: a failed load leaves an empty
  // table that lookups don't retry until the path changes.
  t = Table();
  t.loaded = true;
  t.file = TableFile();
  std::string bytes;
  if (!lumen::ReadFileBytes(t.file, bytes)) return false;
  t.ok = true;
  const std::string name = t.file.ToUtf8();
  std::string_view text = lumen::StripUtf8Bom(bytes);
  int lineNo = 0;
  while (!text.empty()) {
    std::size_t eol = text.find_first_of("\r\n");
    std::string_view line = text.substr(0, eol);
    // CRLF counts as one break, keeping line numbers right: in "a=1\r\nb=2", eol is 3 and 5
    // characters are dropped.
    if (eol == std::string_view::npos) text = {};
    else text.remove_prefix(eol + (text.substr(eol, 2) == "\r\n" ? 2 : 1));
    ++lineNo;
    std::string_view visible = Trim(line);
    if (visible.empty() || visible.front() == '#') continue;
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      Warn(name, lineNo, "no '='");
      continue;
    }
    std::string_view key = Trim(line.substr(0, eq));
    if (key.empty()) {
      Warn(name, lineNo, "empty key");
      continue;
    }
    // Trimming comes before unescaping, so a tab written as an escape at either end of a value
    // survives.
    t.strings[platform::Utf8ToUtf16(key)] = CString::FromUtf8(Unescape(Trim(line.substr(eq + 1))));
  }
  return true;
}

const Table& Current() {
  Table& t = CurrentTable();
  if (!t.loaded || !(t.file == TableFile())) Load(t);
  return t;
}

}  // namespace

CString LoadQuorString(const CString& key, bool emptyWhenMissing) {
  const Table& t = Current();
  auto it = t.strings.find(key.str());
  if (it != t.strings.end()) return it->second;
  return emptyWhenMissing ? CString() : key;
}

CString LoadQuorStringW(const CString& key) { return LoadQuorString(key, false); }

namespace lumen {

bool LoadLanguage(const CString& code) {
  g_Setting->setLanguage(code);
  return Load(CurrentTable());
}

bool ReloadLanguage() { return Load(CurrentTable()); }

}  // namespace lumen
