// UTF-16 string with the operations the widgets use, on std::u16string.
// Narrow text is UTF-8 throughout (it stands for the original's ANSI code page).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "wintypes.h"

namespace platform {

// UTF conversions: malformed input becomes U+FFFD, never an error.
std::u16string Utf8ToUtf16(std::string_view s);
std::string Utf16ToUtf8(std::u16string_view s);

// C-runtime style helpers on UTF-16 text.
std::size_t u16len(const char16_t* s);
int wtoi(const char16_t* s);        // _wtoi: leading spaces, sign, digits; none gives 0
double wtof(const char16_t* s);     // _wtof
int wcsicmp(const char16_t* a, const char16_t* b);  // ASCII letters folded, ordinal otherwise
char16_t AsciiLower(char16_t c);
char16_t AsciiUpper(char16_t c);

// One formatted value for CString::Format.
using FormatArg = std::variant<long long, unsigned long long, double, const char16_t*, const char*,
                               const void*>;

}  // namespace platform

class CString {
 public:
  CString() = default;
  CString(const char16_t* s) : s_(s ? s : u"") {}
  CString(const char16_t* s, int n) : s_(s ? std::u16string(s, n > 0 ? std::size_t(n) : 0) : u"") {}
  CString(char16_t c, int repeat = 1) : s_(repeat > 0 ? std::size_t(repeat) : 0, c) {}
  CString(std::u16string s) : s_(std::move(s)) {}
  CString(std::u16string_view s) : s_(s) {}
  // Narrow text is taken as UTF-8.
  CString(const char* utf8) : s_(platform::Utf8ToUtf16(utf8 ? utf8 : "")) {}
  CString(const std::string& utf8) : s_(platform::Utf8ToUtf16(utf8)) {}

  static CString FromUtf8(std::string_view s) { return CString(platform::Utf8ToUtf16(s)); }
  std::string ToUtf8() const { return platform::Utf16ToUtf8(s_); }
  const std::u16string& str() const { return s_; }
  std::u16string& str() { return s_; }

  int GetLength() const { return int(s_.size()); }
  bool IsEmpty() const { return s_.empty(); }
  void Empty() { s_.clear(); }
  char16_t GetAt(int i) const { return (i >= 0 && i < GetLength()) ? s_[i] : u'\0'; }
  void SetAt(int i, char16_t c) { if (i >= 0 && i < GetLength()) s_[i] = c; }
  char16_t operator[](int i) const { return GetAt(i); }
  operator const char16_t*() const { return s_.c_str(); }
  const char16_t* GetString() const { return s_.c_str(); }

  CString& operator=(const char16_t* s) { s_ = s ? s : u""; return *this; }
  CString& operator=(char16_t c) { s_.assign(1, c); return *this; }
  CString& operator+=(const CString& o) { s_ += o.s_; return *this; }
  CString& operator+=(const char16_t* s) { if (s) s_ += s; return *this; }
  CString& operator+=(char16_t c) { s_ += c; return *this; }
  void Append(const char16_t* s, int n) { if (s && n > 0) s_.append(s, std::size_t(n)); }
  void AppendChar(char16_t c) { s_ += c; }

  friend CString operator+(const CString& a, const CString& b) { return CString(a.s_ + b.s_); }
  friend CString operator+(const CString& a, const char16_t* b) { CString r(a); r += b; return r; }
  friend CString operator+(const char16_t* a, const CString& b) { CString r(a); r += b; return r; }
  friend CString operator+(const CString& a, char16_t b) { CString r(a); r += b; return r; }
  friend bool operator==(const CString& a, const CString& b) { return a.s_ == b.s_; }
  friend bool operator==(const CString& a, const char16_t* b) { return a.s_ == (b ? b : u""); }
  friend bool operator<(const CString& a, const CString& b) { return a.s_ < b.s_; }

  int Compare(const char16_t* o) const;        // <0, 0, >0 ordinal
  int CompareNoCase(const char16_t* o) const;  // ASCII letters folded

  // Searches: -1 when absent; a start past the end finds nothing.
  int Find(char16_t c, int start = 0) const;
  int Find(const char16_t* sub, int start = 0) const;
  int ReverseFind(char16_t c) const;
  int FindOneOf(const char16_t* set) const;

  CString Left(int n) const;
  CString Right(int n) const;
  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  CString SpanIncluding(const char16_t* set) const;
  CString SpanExcluding(const char16_t* set) const;
  CString Tokenize(const char16_t* delims, int& pos) const;

  CString& MakeLower();  // ASCII, Latin-1/Extended-A, Greek, Cyrillic; no locale
  CString& MakeUpper();
  CString& MakeReverse();
  CString& Trim();
  CString& Trim(const char16_t* set);
  CString& TrimLeft();
  CString& TrimLeft(const char16_t* set);
  CString& TrimRight();
  CString& TrimRight(const char16_t* set);
  int Replace(char16_t from, char16_t to);
  int Replace(const char16_t* from, const char16_t* to);
  int Remove(char16_t c);
  int Insert(int index, const char16_t* s);
  int Insert(int index, char16_t c);
  int Delete(int index, int count = 1);

  // Writable buffer of at least n characters; ReleaseBuffer(-1) takes the
  // length from the first NUL.
  char16_t* GetBuffer(int n = 0);
  char16_t* GetBufferSetLength(int n);
  void ReleaseBuffer(int n = -1);

  // printf-style: %d %i %u %x %X %o %c %s %S %f %g %e %p %% with flags,
  // width and precision (also *). %s takes UTF-16, %S UTF-8 text; a CString
  // may be passed directly.
  template <class... A> void Format(const char16_t* fmt, const A&... a) {
    std::vector<platform::FormatArg> v{ToArg(a)...};
    FormatV(fmt, v);
  }
  template <class... A> void AppendFormat(const char16_t* fmt, const A&... a) {
    CString t;
    t.Format(fmt, a...);
    *this += t;
  }
  void FormatV(const char16_t* fmt, const std::vector<platform::FormatArg>& args);

 private:
  template <class T> static platform::FormatArg ToArg(const T& v) {
    if constexpr (std::is_same_v<T, CString>) return v.GetString();
    else if constexpr (std::is_convertible_v<T, const char16_t*>) return static_cast<const char16_t*>(v);
    else if constexpr (std::is_convertible_v<T, const char*>) return static_cast<const char*>(v);
    else if constexpr (std::is_floating_point_v<T>) return double(v);
    else if constexpr (std::is_enum_v<T>) return static_cast<long long>(v);
    else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) return static_cast<long long>(v);
    else if constexpr (std::is_integral_v<T>) return static_cast<unsigned long long>(v);
    else if constexpr (std::is_pointer_v<T>) return static_cast<const void*>(v);
    else static_assert(sizeof(T) == 0, "unsupported Format argument");
  }
  std::u16string s_;
};

using CStringW = CString;

namespace std {
template <> struct hash<CString> {
  size_t operator()(const CString& s) const noexcept { return hash<u16string>()(s.str()); }
};
}  // namespace std
