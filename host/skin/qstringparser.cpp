/*
 * Splits a text into fields in one left-to-right pass and joins them again. SetText stores the
 * fields unquoted and GetText adds quotes back where a field needs them, so the quoting may differ
 * from the original text. The getters, setters and searches work on the stored fields and turn
 * 1-based numbers into vector indexes.
 */
#include "host/skin/qstringparser.h"

CQStringParser::CQStringParser(const CString& text, char16_t delimiter, char16_t quote)
    : delimiter_(delimiter), quote_(quote) {
  SetText(text);
}

void CQStringParser::SetText(const CString& text) {
  fields_.clear();
  const std::u16string& s = text.str();
  if (s.empty()) return;
  std::u16string field;
  std::size_t i = 0;
  while (true) {
    // Tested only at the start of a field, which is why a later quote is plain text.
    if (quote_ && i < s.size() && s[i] == quote_) {
      ++i;
      while (i < s.size()) {
        if (s[i] == quote_) {
          // With ' as the quote, 'a''b' is stored as a'b.
          if (i + 1 < s.size() && s[i + 1] == quote_) {
            field += quote_;
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += s[i++];
      }
    }
    while (i < s.size() && (delimiter_ == 0 || s[i] != delimiter_)) field += s[i++];
    fields_.emplace_back(field);  // a copy: GCC 12 misjudges the moved-from string
    field.clear();
    if (i >= s.size()) break;
    ++i;  // the delimiter; a delimiter at the very end leaves one empty field
    if (i == s.size()) {
      fields_.emplace_back();
      break;
    }
  }
}

CString CQStringParser::GetText() const {
  CString out;
  for (std::size_t n = 0; n < fields_.size(); ++n) {
    if (n) out += delimiter_;
    const std::u16string& f = fields_[n].str();
    const bool needsQuotes = quote_ && (f.find(delimiter_) != std::u16string::npos || (!f.empty() && f[0] == quote_));
    if (!needsQuotes) {
      out += fields_[n];
      continue;
    }
    out += quote_;
    for (char16_t c : f) {
      out += c;
      // Doubled so that SetText reads it back as one.
      if (c == quote_) out += c;
    }
    out += quote_;
  }
  return out;
}

CString CQStringParser::GetField(int n) const {
  return (n >= 1 && n <= GetCount()) ? fields_[std::size_t(n - 1)] : CString();
}

void CQStringParser::SetField(int n, const CString& value) {
  if (n < 1) return;
  if (n > GetCount()) fields_.resize(std::size_t(n));
  fields_[std::size_t(n - 1)] = value;
}

int CQStringParser::Find(const CString& text) const {
  if (text.IsEmpty()) return 0;
  // Both sides are lowered as copies; the stored fields keep their case.
  const CString needle = CString(text).MakeLower();
  for (std::size_t n = 0; n < fields_.size(); ++n) {
    CString f(fields_[n]);
    if (f.MakeLower().Find(needle.GetString()) >= 0) return int(n + 1);
  }
  return 0;
}

// Unlike Find, an empty text is searched for and matches the first empty field.
int CQStringParser::FindExact(const CString& text) const {
  for (std::size_t n = 0; n < fields_.size(); ++n)
    if (fields_[n] == text) return int(n + 1);
  return 0;
}
