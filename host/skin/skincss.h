// The skin style sheet: `selector { key: value; ... }` rules read from a
// skin's skin.css. Widgets ask for the rule of their styleClass and read keys
// from it; both lookups may come back empty.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/base/cstring.h"

// The keys of one selector, after every rule for it has been applied.
class UStyleHints {
 public:
  // The value of key, "" when the key is not set.
  CString getStyle(const CString& key) const;
  bool hasStyle(const CString& key) const { return keys_.count(key.str()) != 0; }
  void setStyle(const CString& key, const CString& value) { keys_[key.str()] = value; }
  const std::map<std::u16string, CString>& keys() const { return keys_; }

 private:
  std::map<std::u16string, CString> keys_;
};

// Syntax (see docs/pages.md):
//  - a rule is a selector list, "{", declarations, "}"; selectors in a list
//    are separated by commas and share the declarations;
//  - a declaration is "key: value", declarations are separated by ";"
//    (the last one may go without);
//  - /* comments */ may stand anywhere outside a quoted value;
//  - selectors and keys match as exact text (case-sensitive); runs of white
//    space inside a selector count as one space;
//  - values are trimmed, and one pair of surrounding quotes (" or ') is
//    removed; inside quotes ";" and "}" are plain characters;
//  - a later rule for the same selector adds keys and overrides earlier ones.
// A bad rule (no "{", no "}", a declaration without ":" or without a key, an
// empty selector) is skipped whole with a warning "FILE:LINE: skipped rule:
// WHY" on standard error, and reading goes on after it. LINE is that of the
// bad declaration, or of the rule's first selector for the other faults. A
// rule whose "}" is missing ends at the next "{": the text after its last ";"
// is read as the next rule's selector. A quoted value ends with its line.
class CSkinCss {
 public:
  // Replace the rules by those of the file (UTF-8, a byte-order mark is
  // allowed). False, with no rules, when the file cannot be read.
  bool LoadFile(const CString& path);
  // Replace the rules by those of text; name is used in warnings.
  void LoadText(std::string_view utf8, const std::string& name = "skin.css");
  void Clear();

  // The hints of selector, or null when no rule names it.
  UStyleHints* getStyleHints(const CString& selector);
  const UStyleHints* getStyleHints(const CString& selector) const;

  const std::vector<std::string>& warnings() const { return warnings_; }
  // Whether warnings also go to standard error (they do unless turned off).
  void setEchoWarnings(bool on) { echo_ = on; }
  std::size_t selectorCount() const { return rules_.size(); }

 private:
  std::map<std::u16string, UStyleHints> rules_;
  std::vector<std::string> warnings_;
  bool echo_ = true;
};

// The style sheet of the current skin, or null when none is loaded.
extern CSkinCss* g_SkinCss;

// Load skin.css of the current skin (g_Setting's skin path and name) into the
// host's own style sheet and point g_SkinCss at it. When the file is missing
// g_SkinCss is null afterwards and the result is false.
bool LoadCurrentSkinCss();
