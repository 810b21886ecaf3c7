// CQStringParser: a text split into fields at a delimiter, e.g. the "|"
// separated style words of a combo box or the "," separated cells of a
// list row. Fields are numbered from 1.
//
// Rules:
//  - an empty text has no fields; otherwise there is one field more than
//    there are delimiters outside quotes ("a,,b" has three, "a," two);
//  - fields are kept as written, spaces included;
//  - with a quote character (0 = none), a field that starts with it runs to
//    the matching closing quote, delimiters inside being plain text and a
//    doubled quote standing for one; the quotes are not part of the field,
//    and text between the closing quote and the next delimiter is appended.
//    An unclosed quote runs to the end. A quote inside a field is plain.
#pragma once
#include <vector>

#include "platform/base/cstring.h"

class CQStringParser {
 public:
  CQStringParser() = default;
  CQStringParser(const CString& text, char16_t delimiter = u',', char16_t quote = 0);

  // Split text anew with the same delimiter and quote.
  void SetText(const CString& text);
  // The fields joined again; with a quote character, fields holding the
  // delimiter or starting with the quote are quoted.
  CString GetText() const;

  int GetCount() const { return int(fields_.size()); }
  int GetFieldCount() const { return GetCount(); }
  // Field n (1-based); "" outside 1..GetCount().
  CString GetField(int n) const;
  // Sets field n (1-based), adding empty fields up to n; n < 1 does nothing.
  void SetField(int n, const CString& value);

  // The number of the first field that contains text, letter case ignored;
  // 0 when none does (or text is empty).
  int Find(const CString& text) const;
  // The number of the first field equal to text exactly; 0 when none is.
  int FindExact(const CString& text) const;

  char16_t GetDelimiter() const { return delimiter_; }
  char16_t GetQuote() const { return quote_; }

 private:
  std::vector<CString> fields_;
  char16_t delimiter_ = u',';
  char16_t quote_ = 0;
};
