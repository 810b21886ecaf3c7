/*
 * Turns an automation script into a list of Action records, one for each line that is neither
 * blank nor a comment. ParseActions cuts a line into a verb, the rest of the line and
 * blank-separated args, then the verb's branch checks them and fills the fields it uses. Where
 * text may hold blanks, the branch goes back to the rest or the raw line, with SplitQuoted for
 * paths and Unescape for dropped text. Nothing is run here, and the first bad line ends the parse.
 */
#include "apps/lumen/actions.h"

#include <cctype>
#include <charconv>
#include <cstring>
#include <sstream>

#include "host/document/keynames.h"
#include "host/document/luwidget.h"
#include "platform/base/cstring.h"
#include "platform/base/winconst.h"

namespace lumen {
namespace {

std::string Trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// The whole string has to be a number: "-120" passes, while "12px", "+5" and a value too big for
// int fail. v may change even on failure, as "12px" stores 12 before the end check.
bool ToInt(const std::string& s, int& v) {
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && p == s.data() + s.size();
}

// \n a line break, \t a tab, \\ a backslash; any other backslash stays.
std::string Unescape(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      const char n = s[i + 1];
      if (n == 'n' || n == 't' || n == '\\') {
        out += n == 'n' ? '\n' : n == 't' ? '\t' : '\\';
        // Steps over the second character of the pair, so two backslashes before an n give one
        // backslash and an n, not a line break.
        ++i;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

}  // namespace

// Appends to out, so words before an unclosed quote stay there on failure. A quote counts only at
// the start of a word: a"b is one word, quote included, while "a"b is two, a and b.
bool SplitQuoted(const std::string& text, std::vector<std::string>& out, std::string& error) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i >= n) break;
    std::string word;
    if (text[i] == '"') {
      ++i;
      bool closed = false;
      while (i < n) {
        if (text[i] == '\\' && i + 1 < n && (text[i + 1] == '"' || text[i + 1] == '\\')) {
          word += text[i + 1];
          i += 2;
        } else if (text[i] == '"') {
          closed = true;
          ++i;
          break;
        } else {
          word += text[i++];
        }
      }
      if (!closed) {
        error = "a quote that does not close";
        return false;
      }
    } else {
      while (i < n && text[i] != ' ' && text[i] != '\t') word += text[i++];
    }
    // An empty pair of quotes still makes a word, an empty one, which the drop branch of
    // ParseActions turns down.
    out.push_back(std::move(word));
  }
  return true;
}

bool ParseKeyName(const std::string& name, KeyChord& out) {
  KeyChord k;
  std::u16string rest = CString::FromUtf8(name).str();
  for (;;) {
    auto plus = rest.find(u'+');
    // A plus at the very end belongs to the key name, not to a modifier: "ctrl++" strips "ctrl+"
    // and looks up "+".
    if (plus == std::u16string::npos || plus + 1 == rest.size()) break;
    switch (ModifierFromName(std::u16string_view(rest).substr(0, plus))) {
      case kModCtrl: k.ctrl = true; break;
      case kModShift: k.shift = true; break;
      case kModAlt: k.alt = true; break;
      default: return false;
    }
    rest = rest.substr(plus + 1);
  }
  k.vk = VirtualKeyFromName(rest);
  if (!k.vk) return false;
  // Written only on success, so a failed parse leaves the caller's chord alone.
  out = k;
  return true;
}

bool ParseActions(const std::string& text, const std::string& fileName, std::vector<Action>& out,
                  std::string& error) {
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  auto fail = [&](const std::string& msg) {
    error = fileName + ":" + std::to_string(lineNo) + ": " + msg;
    return false;
  };
  while (std::getline(in, raw)) {
    // Counted before blanks and comments are skipped, so messages and a.line give the line's place
    // in the file.
    ++lineNo;
    // The type verb copies from raw, so the \r of a CRLF line must go here or it would be typed.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::string line = Trim(raw);
    if (line.empty() || line[0] == '#') continue;
    std::size_t sp = line.find_first_of(" \t");
    std::string verb = line.substr(0, sp);
    std::string rest = sp == std::string::npos ? "" : Trim(line.substr(sp));
    std::vector<std::string> args;
    {
      std::istringstream ws(rest);
      std::string w;
      while (ws >> w) args.push_back(w);
    }
    Action a;
    a.line = lineNo;
    a.source = line;
    auto point = [&](std::size_t from) {
      return args.size() >= from + 2 && ToInt(args[from], a.x) && ToInt(args[from + 1], a.y);
    };
    // No word at this position means the left button, since a.right starts false; anything after
    // the button name is an error.
    auto button = [&](std::size_t at) {
      if (args.size() <= at) return true;
      if (args.size() > at + 1) return false;
      if (args[at] == "left") return true;
      if (args[at] == "right") return (a.right = true);
      return false;
    };
    if (verb == "move" || verb == "dblclick") {
      a.kind = verb == "move" ? ActionKind::Move : ActionKind::DblClick;
      if (!point(0) || args.size() != 2) return fail(verb + " needs X Y");
    } else if (verb == "down" || verb == "up" || verb == "click") {
      a.kind = verb == "down" ? ActionKind::Down : verb == "up" ? ActionKind::Up : ActionKind::Click;
      if (!point(0) || !button(2)) return fail(verb + " needs X Y [left|right]");
    } else if (verb == "wheel") {
      a.kind = ActionKind::Wheel;
      if (!point(0) || args.size() != 3 || !ToInt(args[2], a.delta)) return fail("wheel needs X Y DELTA");
    } else if (verb == "key" || verb == "keydown" || verb == "keyup") {
      a.kind = verb == "key" ? ActionKind::Key : verb == "keydown" ? ActionKind::KeyDown : ActionKind::KeyUp;
      if (args.size() != 1 || !ParseKeyName(args[0], a.key)) return fail("unknown key '" + rest + "'");
    } else if (verb == "type") {
      // Only one blank after the verb is dropped: with two, "type  a" gives " a". Blanks after the
      // text are kept too.
      a.kind = ActionKind::Type;
      // The rest of the line exactly, inner spaces included.
      a.text = sp == std::string::npos ? "" : raw.substr(raw.find_first_not_of(" \t") + verb.size() + 1);
    } else if (verb == "wait") {
      a.kind = ActionKind::Wait;
      if (args.size() != 1 || !ToInt(args[0], a.ms) || a.ms < 0) return fail("wait needs MS");
    } else if (verb == "eval" || verb == "expect") {
      a.kind = verb == "eval" ? ActionKind::Eval : ActionKind::Expect;
      if (rest.empty()) return fail(verb + " needs a script");
      a.text = rest;
    } else if (verb == "shot") {
      a.kind = ActionKind::Shot;
      if (args.empty() || args.size() > 2 || (args.size() == 2 && args[1] != "screen"))
        return fail("shot needs FILE [screen]");
      a.text = args[0];
      a.screen = args.size() == 2;
    } else if (verb == "lang" || verb == "skin") {
      a.kind = verb == "lang" ? ActionKind::Lang : ActionKind::Skin;
      if (args.size() != 1) return fail(verb + (verb == "lang" ? " needs CODE" : " needs NAME"));
      a.text = args[0];
    } else if (verb == "resize") {
      a.kind = ActionKind::Resize;
      if (!point(0) || args.size() != 2 || a.x < 1 || a.y < 1 || a.x > kMaxExtent || a.y > kMaxExtent)
        return fail("resize needs W H, each from 1 to " + std::to_string(kMaxExtent));
    } else if (verb == "drop") {
      a.kind = ActionKind::Drop;
      std::vector<std::string> words;
      std::string why;
      if (!SplitQuoted(rest, words, why)) return fail("drop: " + why);
      // For 10 20 "a b.txt" args has four entries and words three, so paths are counted in words,
      // where a quoted one stays whole.
      if (!point(0) || words.size() < 3) return fail("drop needs X Y PATH...");
      for (std::size_t i = 2; i < words.size(); ++i) {
        if (words[i].empty()) return fail("drop: an empty path");
        a.paths.push_back(words[i]);
      }
    } else if (verb == "droptext") {
      a.kind = ActionKind::DropText;
      if (!point(0) || args.size() < 3) return fail("droptext needs X Y TEXT");
      // The text is the rest of the line after X and Y, inner blanks kept.
      std::size_t at = 0;
      // Each round skips blanks, then a word: for "10 20  hi" at becomes 2, then 5, the blank
      // after Y. The check for three args means text follows.
      for (int word = 0; word < 2; ++word) {
        at = rest.find_first_not_of(" \t", at);
        at = rest.find_first_of(" \t", at);
      }
      a.text = Unescape(rest.substr(rest.find_first_not_of(" \t", at)));
    } else if (verb == "dropformat") {
      a.kind = ActionKind::DropFormat;
      if (args.size() != 1) return fail("dropformat needs NAME");
      a.text = args[0];
    } else if (verb == "dropped") {
      a.kind = ActionKind::Dropped;
      // Runner::Step tests only for "copy", so another word let through here would count as none.
      if (args.size() != 1 || (args[0] != "none" && args[0] != "copy")) return fail("dropped needs none or copy");
      a.text = args[0];
    } else {
      return fail("unknown action '" + verb + "'");
    }
    out.push_back(std::move(a));
  }
  return true;
}

}  // namespace lumen
