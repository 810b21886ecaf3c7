/*
 * Implements the UTF-16 string class and its helpers: conversion to and from UTF-8, number
 * parsing, comparison, searching, editing and printf-style formatting. CString's members work on
 * one std::u16string, s_, and count positions and lengths in UTF-16 units, so a character above
 * U+FFFF takes two. Null string arguments are taken as empty or as no match, and searches answer
 * -1 when nothing is found. GetBuffer() and ReleaseBuffer() form a pair: the first exposes the raw
 * storage, the second makes the length fit what was written there. FormatV() leaves numbers to
 * snprintf and lays out text itself.
 */
#include "cstring.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwctype>

namespace platform {

// Decodes strictly and never fails: a bad byte gives one U+FFFD and decoding resumes at the very
// next byte, so one broken sequence cannot swallow the good text after it.
std::u16string Utf8ToUtf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp;
    // The number of continuation bytes that must follow the lead byte; it also indexes minFor
    // below.
    int extra;
    if (c < 0x80) { cp = c; extra = 0; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
    else { out += u'\xFFFD'; ++i; continue; }
    // The last byte needed is s[i + extra], so it must lie inside the view before the loop below
    // reads it.
    if (i + extra >= s.size() && extra > 0) {  // truncated sequence
      out += u'\xFFFD';
      ++i;
      continue;
    }
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) { ok = false; break; }
      cp = (cp << 6) | (cc & 0x3F);
    }
    // The smallest value that needs each length. It rejects overlong forms: C0 80 decodes to 0,
    // which is below 0x80, so it is not accepted as a NUL.
    static const char32_t minFor[] = {0, 0x80, 0x800, 0x10000};
    if (!ok || cp < minFor[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out += u'\xFFFD';
      ++i;
      continue;
    }
    i += extra + 1;
    if (cp >= 0x10000) {
      // U+1F600 less 0x10000 is 0xF600; its top ten bits give D83D and its low ten bits DE00.
      cp -= 0x10000;
      out += char16_t(0xD800 + (cp >> 10));
      out += char16_t(0xDC00 + (cp & 0x3FF));
    } else {
      out += char16_t(cp);
    }
  }
  return out;
}

// Joins surrogate pairs into one code point and writes it in one to four bytes. A lone surrogate
// has no valid UTF-8 form and comes out as U+FFFD, so the round trip does not bring it back.
std::string Utf16ToUtf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t cp = s[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;  // lone surrogate
    }
    if (cp < 0x80) out += char(cp);
    else if (cp < 0x800) { out += char(0xC0 | (cp >> 6)); out += char(0x80 | (cp & 0x3F)); }
    else if (cp < 0x10000) {
      out += char(0xE0 | (cp >> 12)); out += char(0x80 | ((cp >> 6) & 0x3F)); out += char(0x80 | (cp & 0x3F));
    } else {
      out += char(0xF0 | (cp >> 18)); out += char(0x80 | ((cp >> 12) & 0x3F));
      out += char(0x80 | ((cp >> 6) & 0x3F)); out += char(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

std::size_t u16len(const char16_t* s) {
  if (!s) return 0;
  std::size_t n = 0;
  while (s[n]) ++n;
  return n;
}

static bool isSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// Skips leading white space, takes one optional sign and stops at the first non-digit; text
// without digits gives 0.
int wtoi(const char16_t* s) {
  if (!s) return 0;
  while (isSpace(*s)) ++s;
  bool neg = false;
  if (*s == u'+' || *s == u'-') neg = *s++ == u'-';
  long long v = 0;
  while (*s >= u'0' && *s <= u'9') {
    v = v * 10 + (*s++ - u'0');
    // The cap is one above the largest int so that "-2147483648" still comes out exactly; the
    // positive side is cut to 0x7FFFFFFF after the sign is applied.
    if (v > 0x80000000LL) v = 0x80000000LL;  // saturate instead of overflowing
  }
  if (neg) v = -v;
  if (v > 0x7FFFFFFF) v = 0x7FFFFFFF;
  return int(v);
}

// Copies the leading ASCII part into a narrow string for strtod, which skips white space and
// ignores what follows the number. The decimal point it expects follows the C locale.
double wtof(const char16_t* s) {
  if (!s) return 0;
  std::string narrow;
  for (; *s && *s < 0x80; ++s) narrow += char(*s);
  return std::strtod(narrow.c_str(), nullptr);
}

char16_t AsciiLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }
char16_t AsciiUpper(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }

// Folds only A to Z, so accented letters differ by case here even though MakeLower() maps them.
// Null compares as empty, and the order is by UTF-16 unit.
int wcsicmp(const char16_t* a, const char16_t* b) {
  if (!a) a = u"";
  if (!b) b = u"";
  for (;; ++a, ++b) {
    char16_t x = AsciiLower(*a), y = AsciiLower(*b);
    if (x != y) return x < y ? -1 : 1;
    if (!x) return 0;
  }
}

}  // namespace platform

using platform::u16len;

int CString::Compare(const char16_t* o) const {
  int r = s_.compare(o ? o : u"");
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}
int CString::CompareNoCase(const char16_t* o) const { return platform::wcsicmp(s_.c_str(), o); }

int CString::Find(char16_t c, int start) const {
  // A negative start means the beginning here, while the substring overload below answers -1 for
  // it.
  if (start < 0) start = 0;
  if (start >= GetLength()) return -1;
  auto p = s_.find(c, std::size_t(start));
  return p == std::u16string::npos ? -1 : int(p);
}
int CString::Find(const char16_t* sub, int start) const {
  // A start equal to the length is allowed, so an empty substring is found at the very end.
  if (!sub || start < 0 || start > GetLength()) return -1;
  auto p = s_.find(sub, std::size_t(start));
  return p == std::u16string::npos ? -1 : int(p);
}
int CString::ReverseFind(char16_t c) const {
  auto p = s_.rfind(c);
  return p == std::u16string::npos ? -1 : int(p);
}
int CString::FindOneOf(const char16_t* set) const {
  if (!set) return -1;
  auto p = s_.find_first_of(set);
  return p == std::u16string::npos ? -1 : int(p);
}

// A count beyond the length is cut by substr, so it gives the whole string.
CString CString::Left(int n) const { return n <= 0 ? CString() : CString(s_.substr(0, std::size_t(n))); }
CString CString::Right(int n) const {
  if (n <= 0) return CString();
  if (n >= GetLength()) return *this;
  return CString(s_.substr(s_.size() - std::size_t(n)));
}
CString CString::Mid(int first) const { return Mid(first, GetLength()); }
// A negative `first` moves to 0 without shortening `count`: Mid(-2, 3) gives the first three
// units.
CString CString::Mid(int first, int count) const {
  if (first < 0) first = 0;
  if (count <= 0 || first >= GetLength()) return CString();
  return CString(s_.substr(std::size_t(first), std::size_t(count)));
}
// The leading run made only of units in `set`; a null set gives an empty result, whereas
// SpanExcluding() then gives the whole string.
CString CString::SpanIncluding(const char16_t* set) const {
  auto p = s_.find_first_not_of(set ? set : u"");
  return Left(p == std::u16string::npos ? GetLength() : int(p));
}
CString CString::SpanExcluding(const char16_t* set) const {
  auto p = s_.find_first_of(set ? set : u"");
  return Left(p == std::u16string::npos ? GetLength() : int(p));
}
// Call it with pos 0 and pass the same variable back until it turns -1. On "a,,b" with "," it
// returns "a" with pos 2, then "b" with pos 4, then an empty string with pos -1. Runs of
// delimiters are skipped, so empty fields are not reported.
CString CString::Tokenize(const char16_t* delims, int& pos) const {
  if (pos < 0 || !delims) { pos = -1; return CString(); }
  auto start = s_.find_first_not_of(delims, std::size_t(pos));
  if (start == std::u16string::npos) { pos = -1; return CString(); }
  auto end = s_.find_first_of(delims, start);
  if (end == std::u16string::npos) end = s_.size();
  // Steps over the delimiter that ended the token; at the end of the string there is none to step
  // over, and pos stays at the length.
  pos = int(end) + (end < s_.size() ? 1 : 0);
  return CString(s_.substr(start, end - start));
}

// Case mapping for ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic,
// independent of the process locale (which is "C" unless a program sets it).
static char16_t LowerOf(char16_t c) {
  if (c >= u'A' && c <= u'Z') return char16_t(c + 32);
  if (c < 0xC0) return c;
  // These blocks keep lower case 32 above upper case. 0xD7 is the multiplication sign and 0x3A2 is
  // unassigned, so neither has a partner.
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) ||
      (c >= 0x410 && c <= 0x42F))
    return char16_t(c + 32);
  if (c >= 0x400 && c <= 0x40F) return char16_t(c + 80);
  // In this block the two cases are neighbours. The exceptions have no partner next to them; 0x178
  // pairs with 0xFF and is handled below.
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x138 && c != 0x149 && c != 0x178) {
    // Capitals are even in most of the block but odd in these two runs: 0x100 maps to 0x101, while
    // 0x139 maps to 0x13A.
    bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (oddUpper ? (c & 1) : !(c & 1)) return char16_t(c + 1);
  }
  if (c == 0x178) return 0xFF;
  return c;
}
static char16_t UpperOf(char16_t c) {
  if (c >= u'a' && c <= u'z') return char16_t(c - 32);
  if (c < 0xE0) return c;
  // Mirrors LowerOf(). 0xF7 is the division sign, and the final sigma 0x3C2 stays as it is because
  // its capital would be the unassigned 0x3A2.
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) ||
      (c >= 0x430 && c <= 0x44F))
    return char16_t(c - 32);
  if (c >= 0x450 && c <= 0x45F) return char16_t(c - 80);
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
    bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (oddUpper ? !(c & 1) : (c & 1)) return char16_t(c - 1);
  }
  return c;
}

CString& CString::MakeLower() {
  for (auto& c : s_) c = LowerOf(c);
  return *this;
}
CString& CString::MakeUpper() {
  for (auto& c : s_) c = UpperOf(c);
  return *this;
}
CString& CString::MakeReverse() { s_.assign(s_.rbegin(), s_.rend()); return *this; }

static const char16_t* kSpaces = u" \t\r\n\v\f";
CString& CString::Trim() { return TrimLeft().TrimRight(); }
CString& CString::Trim(const char16_t* set) { return TrimLeft(set).TrimRight(set); }
CString& CString::TrimLeft() { return TrimLeft(kSpaces); }
CString& CString::TrimRight() { return TrimRight(kSpaces); }
CString& CString::TrimLeft(const char16_t* set) {
  auto p = s_.find_first_not_of(set ? set : u"");
  // When all units are in the set, p is npos and the whole string goes. A null set trims nothing.
  s_.erase(0, p == std::u16string::npos ? s_.size() : p);
  return *this;
}
CString& CString::TrimRight(const char16_t* set) {
  auto p = s_.find_last_not_of(set ? set : u"");
  // p is the last unit to keep; an all-trimmed or empty string is erased from 0, as p + 1 must not
  // be relied on for npos.
  s_.erase(p == std::u16string::npos ? 0 : p + 1);
  return *this;
}
int CString::Replace(char16_t from, char16_t to) {
  int n = 0;
  for (auto& c : s_) if (c == from) { c = to; ++n; }
  return n;
}
// Replaces from left to right and returns the number of replacements. A null or empty `from`
// changes nothing, since an empty match would be found without end.
int CString::Replace(const char16_t* from, const char16_t* to) {
  std::size_t fl = u16len(from);
  if (!fl) return 0;
  std::u16string repl = to ? to : u"";
  int n = 0;
  std::size_t p = 0;
  while ((p = s_.find(from, p, fl)) != std::u16string::npos) {
    s_.replace(p, fl, repl);
    // Continues after the inserted text, so replacing "a" with "aa" ends instead of matching its
    // own output.
    p += repl.size();
    ++n;
  }
  return n;
}
int CString::Remove(char16_t c) {
  auto before = s_.size();
  std::erase(s_, c);
  return int(before - s_.size());
}
// An index outside the string moves to the nearer end, and the new length is returned even when
// `s` is null.
int CString::Insert(int index, const char16_t* s) {
  if (index < 0) index = 0;
  if (index > GetLength()) index = GetLength();
  if (s) s_.insert(std::size_t(index), s);
  return GetLength();
}
int CString::Insert(int index, char16_t c) {
  char16_t b[2] = {c, 0};
  return Insert(index, b);
}
// A count running past the end is cut by erase; the result is the new length.
int CString::Delete(int index, int count) {
  if (index < 0) index = 0;
  if (count > 0 && index < GetLength()) s_.erase(std::size_t(index), std::size_t(count));
  return GetLength();
}

// Grows the string to at least n units, the new ones zero, but never shrinks it. The pointer holds
// until the string is next changed in a way that reallocates.
char16_t* CString::GetBuffer(int n) {
  if (n > GetLength()) s_.resize(std::size_t(n));
  return s_.data();
}
char16_t* CString::GetBufferSetLength(int n) {
  s_.resize(n > 0 ? std::size_t(n) : 0);
  return s_.data();
}
void CString::ReleaseBuffer(int n) {
  // A negative n means the text is zero-terminated, and the length is cut at the first zero. A
  // larger n than the buffer holds is ignored, as those units were never handed out.
  if (n < 0) s_.resize(u16len(s_.c_str()));
  else if (std::size_t(n) <= s_.size()) s_.resize(std::size_t(n));
}

// Walks the format once, taking arguments in order. Each argument carries its own type, so a
// conversion that does not match converts between number types or falls back to zero or empty text
// instead of misreading memory. The result is built aside and moved into s_ last, so arguments may
// point into this string.
void CString::FormatV(const char16_t* fmt, const std::vector<platform::FormatArg>& args) {
  std::u16string out;
  std::size_t next = 0;
  // Supplies the number for a `*` width or precision. It uses up an argument, so it must run
  // before the conversion takes its own.
  auto takeInt = [&](long long dflt) -> long long {
    if (next >= args.size()) return dflt;
    const auto& a = args[next++];
    if (auto p = std::get_if<long long>(&a)) return *p;
    if (auto p = std::get_if<unsigned long long>(&a)) return (long long)*p;
    if (auto p = std::get_if<double>(&a)) return (long long)*p;
    return dflt;
  };
  for (const char16_t* p = fmt ? fmt : u""; *p; ++p) {
    if (*p != u'%') { out += *p; continue; }
    ++p;
    if (*p == u'%') { out += u'%'; continue; }
    // Rebuilt in narrow characters for snprintf. The size prefixes are skipped further down,
    // because the stored argument already knows its width.
    std::string spec = "%";
    while (*p == u'-' || *p == u'+' || *p == u' ' || *p == u'#' || *p == u'0') spec += char(*p++);
    if (*p == u'*') { spec += std::to_string(takeInt(0)); ++p; }
    while (*p >= u'0' && *p <= u'9') spec += char(*p++);
    if (*p == u'.') {
      spec += char(*p++);
      if (*p == u'*') { spec += std::to_string(takeInt(0)); ++p; }
      while (*p >= u'0' && *p <= u'9') spec += char(*p++);
    }
    while (*p == u'l' || *p == u'h' || *p == u'I' || *p == u'z' || *p == u'j' || *p == u'6' || *p == u'4') ++p;
    // A format that ends inside a conversion drops that piece; leaving here also keeps the loop's
    // ++p from stepping past the terminator.
    if (!*p) break;
    char conv = char(*p);
    const platform::FormatArg* a = next < args.size() ? &args[next++] : nullptr;
    char buf[512];
    buf[0] = 0;
    switch (conv) {
      case 'd': case 'i': case 'u': case 'x': case 'X': case 'o': case 'c': {
        long long v = 0;
        if (a) {
          if (auto q = std::get_if<long long>(a)) v = *q;
          else if (auto q = std::get_if<unsigned long long>(a)) v = (long long)*q;
          else if (auto q = std::get_if<double>(a)) v = (long long)*q;
        }
        if (conv == 'c') {
          out += char16_t(v);
          continue;
        }
        // Integers are held in 64 bits, so the spec must say so: "%08x" becomes "%08llx".
        spec += "ll";
        spec += conv;
        if (conv == 'd' || conv == 'i') std::snprintf(buf, sizeof buf, spec.c_str(), v);
        else {
          // Win32 prints a negative int with %x as its 32-bit pattern.
          unsigned long long u = (unsigned long long)v;
          // Without the mask, -1 under %x would print sixteen f's; with it, eight.
          if (a && std::holds_alternative<long long>(*a) && v < 0 && v >= INT32_MIN) u &= 0xFFFFFFFFull;
          std::snprintf(buf, sizeof buf, spec.c_str(), u);
        }
        break;
      }
      case 'f': case 'g': case 'e': case 'G': case 'E': {
        double v = 0;
        if (a) {
          if (auto q = std::get_if<double>(a)) v = *q;
          else if (auto q = std::get_if<long long>(a)) v = double(*q);
          else if (auto q = std::get_if<unsigned long long>(a)) v = double(*q);
        }
        spec += conv;
        std::snprintf(buf, sizeof buf, spec.c_str(), v);
        break;
      }
      case 'p': {
        const void* v = nullptr;
        if (a) if (auto q = std::get_if<const void*>(a)) v = *q;
        std::snprintf(buf, sizeof buf, "%p", v);
        break;
      }
      case 's': case 'S': {
        std::u16string text;
        if (a) {
          if (auto q = std::get_if<const char16_t*>(a)) text = *q ? *q : u"(null)";
          else if (auto q = std::get_if<const char*>(a)) text = platform::Utf8ToUtf16(*q ? *q : "(null)");
        }
        // Width and precision apply in characters.
        std::string flags = spec.substr(1);
        bool left = flags.find('-') != std::string::npos;
        int width = 0, prec = -1;
        auto dot = flags.find('.');
        std::string w = flags.substr(0, dot);
        for (char c : w) if (c >= '0' && c <= '9') width = width * 10 + (c - '0');
        if (dot != std::string::npos) prec = std::atoi(flags.c_str() + dot + 1);
        if (prec >= 0 && text.size() > std::size_t(prec)) text.resize(std::size_t(prec));
        std::u16string pad(text.size() < std::size_t(width) ? std::size_t(width) - text.size() : 0, u' ');
        out += left ? text + pad : pad + text;
        continue;
      }
      // An unknown conversion is written out as a percent sign and its letter, though its argument
      // has been used up.
      default:
        out += u'%';
        out += *p;
        continue;
    }
    for (char* c = buf; *c; ++c) out += char16_t(static_cast<unsigned char>(*c));
  }
  s_ = std::move(out);
}
