/*
 * Reads skin.css text into a map from selector to UStyleHints. Parser walks the text with pos_,
 * collects a rule's selectors and declarations, checks them, and only then writes to the map, so a
 * faulty rule leaves no keys behind. Warnings go to the CSkinCss that owns the map.
 * LoadCurrentSkinCss keeps one sheet for the whole program and publishes it through g_SkinCss
 * after a successful load.
 */
#include "host/skin/skincss.h"

#include <algorithm>
#include <cstdio>

#include "host/skin/setting.h"
#include "host/skin/textfile.h"

CSkinCss* g_SkinCss = nullptr;

CString UStyleHints::getStyle(const CString& key) const {
  auto it = keys_.find(key.str());
  return it == keys_.end() ? CString() : it->second;
}

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Runs of white space become one space; the ends are trimmed.
std::string CollapseSpace(std::string_view s) {
  std::string out;
  bool space = false;
  for (char c : Trim(s)) {
    if (IsSpace(c)) {
      space = true;
      continue;
    }
    if (space && !out.empty()) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

// Maps byte offsets to 1-based lines without rescanning the text each time.
class LineMap {
 public:
  explicit LineMap(std::string_view t) {
    starts_.push_back(0);
    for (std::size_t i = 0; i < t.size(); ++i) {
      if (t[i] == '\n' || (t[i] == '\r' && (i + 1 >= t.size() || t[i + 1] != '\n'))) starts_.push_back(i + 1);
    }
  }
  int line(std::size_t offset) const {
    return int(std::upper_bound(starts_.begin(), starts_.end(), offset) - starts_.begin());
  }

 private:
  std::vector<std::size_t> starts_;
};

struct Declaration {
  std::string text;  // comments already replaced by a space
  std::size_t start = std::string::npos;  // offset of its first visible character
  bool badQuote = false;
};

class Parser {
 public:
  // Keeps views and references, so the text, name, map and warnings must outlive Run.
  Parser(std::string_view text, const std::string& name, std::map<std::u16string, UStyleHints>& rules,
         std::vector<std::string>& warnings, bool echo)
      : t_(text), lines_(text), name_(name), rules_(rules), warnings_(warnings), echo_(echo) {}

  void Run() {
    while (true) {
      SkipSpaceAndComments();
      if (pos_ >= t_.size()) return;
      // ParseRule moves pos_ forward on each path, which is what ends this loop.
      ParseRule();
    }
  }

 private:
  bool AtComment() const { return pos_ + 1 < t_.size() && t_[pos_] == '/' && t_[pos_ + 1] == '*'; }

  // Past the comment at pos_; an unclosed comment runs to the end.
  void SkipComment() {
    // Searching from pos_ + 2 keeps the star of the opening mark from also serving as the closing
    // one.
    std::size_t end = t_.find("*/", pos_ + 2);
    pos_ = end == std::string_view::npos ? t_.size() : end + 2;
  }

  void SkipSpaceAndComments() {
    while (pos_ < t_.size()) {
      if (IsSpace(t_[pos_])) ++pos_;
      else if (AtComment()) SkipComment();
      else break;
    }
  }

  void Warn(std::size_t offset, const char* why) {
    std::string w = name_ + ":" + std::to_string(lines_.line(offset)) + ": skipped rule: " + why;
    if (echo_) std::fprintf(stderr, "%s\n", w.c_str());
    warnings_.push_back(std::move(w));
  }

  void ParseRule() {
    const std::size_t ruleStart = pos_;
    std::string selectors;
    while (pos_ < t_.size() && t_[pos_] != '{' && t_[pos_] != '}') {
      if (AtComment()) {
        SkipComment();
        selectors += ' ';
      } else {
        selectors += t_[pos_++];
      }
    }
    if (pos_ >= t_.size()) {
      Warn(ruleStart, "no '{'");
      return;
    }
    // A stray closing brace is consumed, or Run would stop at it forever.
    if (t_[pos_] == '}') {
      ++pos_;
      Warn(ruleStart, "no '{'");
      return;
    }
    const std::size_t bodyStart = ++pos_;

    std::vector<Declaration> decls(1);
    std::size_t lastSemicolon = std::string::npos;
    char quote = 0;
    bool closed = false;
    while (pos_ < t_.size()) {
      const char c = t_[pos_];
      Declaration& d = decls.back();
      if (quote) {
        if (c == quote) quote = 0;
        else if (c == '\n' || c == '\r') {
          // A quote ends with its line, so one typo cannot swallow the file.
          d.badQuote = true;
          // Reading goes on as unquoted text to find the rule's end; the rule is rejected later
          // through badQuote.
          quote = 0;
        }
        d.text += c;
        ++pos_;
        continue;
      }
      // Reached only outside quotes, so a comment mark inside a quoted value stays text.
      if (AtComment()) {
        SkipComment();
        d.text += ' ';
        continue;
      }
      if (c == ';') {
        decls.emplace_back();
        lastSemicolon = ++pos_;
        continue;
      }
      if (c == '}') {
        ++pos_;
        closed = true;
        break;
      }
      if (c == '{') {
        // The rule never closed: the text before this "{" starts the next rule.
        Warn(ruleStart, "no '}'");
        // Both restart points lie past this rule's own brace. In "a { x: 1; b { y: 2 }" reading
        // resumes after the semicolon, so a is dropped and b is kept.
        pos_ = lastSemicolon != std::string::npos ? lastSemicolon : bodyStart;
        return;
      }
      if (c == '"' || c == '\'') quote = c;
      if (d.start == std::string::npos && !IsSpace(c)) d.start = pos_;
      d.text += c;
      ++pos_;
    }
    if (!closed) {
      Warn(ruleStart, "no '}'");
      return;
    }

    std::vector<std::string> list;
    std::size_t from = 0;
    while (true) {
      std::size_t comma = selectors.find(',', from);
      // Without a further comma the count is larger than what is left, and substr stops at the
      // end.
      std::string one = CollapseSpace(std::string_view(selectors).substr(from, comma - from));
      if (one.empty()) {
        Warn(ruleStart, "empty selector");
        return;
      }
      list.push_back(std::move(one));
      if (comma == std::string::npos) break;
      from = comma + 1;
    }

    std::vector<std::pair<std::u16string, CString>> pairs;
    for (const Declaration& d : decls) {
      std::string_view text = Trim(d.text);
      // Empty pieces come from a trailing or doubled semicolon and are no fault.
      if (text.empty()) continue;
      const std::size_t at = d.start == std::string::npos ? ruleStart : d.start;
      if (d.badQuote) {
        Warn(at, "unclosed quote");
        return;
      }
      // Only the first colon splits, so "link: a:b" has the value "a:b".
      const std::size_t colon = text.find(':');
      if (colon == std::string_view::npos) {
        Warn(at, "declaration without ':'");
        return;
      }
      std::string_view key = Trim(text.substr(0, colon));
      std::string_view value = Trim(text.substr(colon + 1));
      if (key.empty()) {
        Warn(at, "declaration without a key");
        return;
      }
      // The length test keeps a single quote character from counting as both ends. Spaces inside
      // the quotes survive, since trimming came first.
      if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
      }
      pairs.emplace_back(platform::Utf8ToUtf16(key), CString::FromUtf8(value));
    }

    for (const std::string& sel : list) {
      // Creates the entry even when the rule has no declarations, so an empty rule still gives
      // non-null hints.
      UStyleHints& hints = rules_[platform::Utf8ToUtf16(sel)];
      for (const auto& [key, value] : pairs) hints.setStyle(CString(key), value);
    }
  }

  std::string_view t_;
  std::size_t pos_ = 0;
  LineMap lines_;
  const std::string& name_;
  std::map<std::u16string, UStyleHints>& rules_;
  std::vector<std::string>& warnings_;
  bool echo_;
};

}  // namespace

bool CSkinCss::LoadFile(const CString& path) {
  // Cleared before reading, so a failed read leaves no rules of the previous file.
  Clear();
  std::string bytes;
  if (!lumen::ReadFileBytes(path, bytes)) return false;
  LoadText(bytes, path.ToUtf8());
  return true;
}

void CSkinCss::LoadText(std::string_view utf8, const std::string& name) {
  Clear();
  Parser(lumen::StripUtf8Bom(utf8), name, rules_, warnings_, echo_).Run();
}

void CSkinCss::Clear() {
  rules_.clear();
  warnings_.clear();
}

// The pointer leads into the map and is valid until the next Clear or load.
UStyleHints* CSkinCss::getStyleHints(const CString& selector) {
  auto it = rules_.find(selector.str());
  return it == rules_.end() ? nullptr : &it->second;
}

const UStyleHints* CSkinCss::getStyleHints(const CString& selector) const {
  auto it = rules_.find(selector.str());
  return it == rules_.end() ? nullptr : &it->second;
}

bool LoadCurrentSkinCss() {
  static CSkinCss sheet;
  // Reset first so that a failure leaves it null. The same sheet object is refilled, which
  // invalidates hint pointers taken before this call.
  g_SkinCss = nullptr;
  if (!sheet.LoadFile(g_Setting->getSkinFolder() + u"/skin.css")) return false;
  g_SkinCss = &sheet;
  return true;
}
