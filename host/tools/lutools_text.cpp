/*
 * Turns colour text into COLORREF values, splits and cleans file names, and keeps pop-up
 * rectangles on the work area. Colour text goes through ParseColor, which tries the accepted forms
 * in a fixed order; the ColorStrToRGB functions end there and turn a failure into black. The path
 * functions share one search for the last separator. Placement works from a single process-wide
 * work area behind a mutex, so the host should set it before pop-ups are placed; until then the
 * default rectangle applies.
 */
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>

#include "host/tools/lutools.h"

namespace {

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v'; }

std::u16string_view Trim(std::u16string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Folds ASCII letters only, which is enough for the colour names and "rgb".
bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (platform::AsciiLower(a[i]) != platform::AsciiLower(b[i])) return false;
  return true;
}

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Optional sign and at least one decimal digit, nothing else (spaces trimmed).
// Huge values saturate, which is enough for clamping.
std::optional<long long> ParseDecimal(std::u16string_view s) {
  s = Trim(s);
  bool negative = false;
  if (!s.empty() && (s.front() == u'-' || s.front() == u'+')) {
    negative = s.front() == u'-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  long long v = 0;
  for (char16_t c : s) {
    if (c < u'0' || c > u'9') return std::nullopt;
    // Digits stop being added once v reaches 2^40, so v cannot overflow however long the text is.
    // Such a value is still far above 255 and 0xFFFFFFFF, so clamping and the range check in
    // ParseColor come out right. The remaining characters are still checked to be digits.
    if (v < (1LL << 40)) v = v * 10 + (c - u'0');
  }
  return negative ? -v : v;
}

BYTE Clamp(long long v) { return BYTE(v < 0 ? 0 : v > 255 ? 255 : v); }

// Three comma-separated decimal components.
bool ParseTriple(std::u16string_view s, COLORREF& out) {
  std::array<long long, 3> v{};
  for (int i = 0; i < 3; ++i) {
    std::size_t comma = s.find(u',');
    // The first two components must be followed by a comma and the third must not, so both "1,2"
    // and "1,2,3,4" fail.
    if ((i < 2) != (comma != std::u16string_view::npos)) return false;
    auto n = ParseDecimal(s.substr(0, comma));
    if (!n) return false;
    v[std::size_t(i)] = *n;
    if (comma != std::u16string_view::npos) s.remove_prefix(comma + 1);
  }
  out = RGB(Clamp(v[0]), Clamp(v[1]), Clamp(v[2]));
  return true;
}

struct NamedColour {
  const char16_t* name;
  COLORREF value;
};
constexpr NamedColour kNames[] = {
    {u"black", RGB(0, 0, 0)},        {u"white", RGB(255, 255, 255)},  {u"red", RGB(255, 0, 0)},
    {u"green", RGB(0, 128, 0)},      {u"lime", RGB(0, 255, 0)},       {u"blue", RGB(0, 0, 255)},
    {u"yellow", RGB(255, 255, 0)},   {u"cyan", RGB(0, 255, 255)},     {u"aqua", RGB(0, 255, 255)},
    {u"magenta", RGB(255, 0, 255)},  {u"fuchsia", RGB(255, 0, 255)},  {u"gray", RGB(128, 128, 128)},
    {u"grey", RGB(128, 128, 128)},   {u"silver", RGB(192, 192, 192)}, {u"maroon", RGB(128, 0, 0)},
    {u"navy", RGB(0, 0, 128)},       {u"olive", RGB(128, 128, 0)},    {u"purple", RGB(128, 0, 128)},
    {u"teal", RGB(0, 128, 128)},     {u"orange", RGB(255, 165, 0)},
};

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

// Returns -1 when there is no separator, so that adding 1 gives the start of the name in either
// case.
int LastSeparator(const std::u16string& s) {
  for (std::size_t i = s.size(); i > 0; --i)
    if (IsSeparator(s[i - 1])) return int(i - 1);
  return -1;
}

// Guards g_workArea, so a reader cannot see edges from two different settings.
std::mutex g_areaMutex;
RECT g_workArea{0, 0, 1920, 1080};

}  // namespace

// out is written only on success; on failure it keeps the caller's value.
bool CLuTools::ParseColor(std::u16string_view text, COLORREF& out) {
  std::u16string_view s = Trim(text);
  if (s.empty()) return false;
  if (s.front() == u'#') {
    s.remove_prefix(1);
    if (s.size() != 3 && s.size() != 6) return false;
    std::array<int, 6> d{};
    for (std::size_t i = 0; i < s.size(); ++i)
      if ((d[i] = HexDigit(s[i])) < 0) return false;
    // Multiplying by 17 repeats a hexadecimal digit: 0xA * 17 = 170 = 0xAA.
    if (s.size() == 3) out = RGB(BYTE(d[0] * 17), BYTE(d[1] * 17), BYTE(d[2] * 17));
    else out = RGB(BYTE(d[0] * 16 + d[1]), BYTE(d[2] * 16 + d[3]), BYTE(d[4] * 16 + d[5]));
    return true;
  }
  if (s.size() >= 5 && EqualsNoCase(s.substr(0, 3), u"rgb")) {
    std::u16string_view inner = Trim(s.substr(3));
    if (inner.size() < 2 || inner.front() != u'(' || inner.back() != u')') return false;
    return ParseTriple(inner.substr(1, inner.size() - 2), out);
  }
  // Must come before the single number test, since "255, 0, 0" starts with a digit as well. Signed
  // components are accepted here and clamped, so "-5, 0, 300" gives 0, 0, 255.
  if (s.find(u',') != std::u16string_view::npos) return ParseTriple(s, out);
  if (s.front() >= u'0' && s.front() <= u'9') {
    auto v = ParseDecimal(s);
    if (!v || *v > 0xFFFFFFFFLL) return false;
    out = COLORREF(*v);
    return true;
  }
  for (const NamedColour& n : kNames) {
    if (EqualsNoCase(s, n.name)) {
      out = n.value;
      return true;
    }
  }
  return false;
}

COLORREF CLuTools::ColorStrToRGB(std::u16string_view text) {
  COLORREF c = 0;
  // Black and unreadable text both give 0; a caller that must tell them apart uses ParseColor.
  return ParseColor(text, c) ? c : 0;
}

COLORREF CLuTools::ColorStrToRGB(const char16_t* text) {
  return ColorStrToRGB(text ? std::u16string_view(text) : std::u16string_view());
}

bool CLuTools::FileExist(const CString& path) {
  struct stat st {};
  const std::string p = path.ToUtf8();
  return !p.empty() && ::stat(p.c_str(), &st) == 0;
}

bool CLuTools::NormalFileName(CString& name) {
  std::u16string out;
  out.reserve(name.str().size());
  for (char16_t c : name.str()) {
    if (c < 0x20 || c == 0x7F || std::u16string_view(u"\\/:*?\"<>|").find(c) != std::u16string_view::npos)
      continue;
    out += c;
  }
  // Characters are only ever dropped, so an equal length means nothing changed. A name made up of
  // forbidden characters alone becomes empty and still returns true.
  if (out.size() == name.str().size()) return false;
  name = CString(std::move(out));
  return true;
}

CString CLuTools::GetFilePath(const CString& path) {
  const int slash = LastSeparator(path.str());
  if (slash < 0) return CString();
  // The separator is itself the root folder here, so it is kept; cutting it off would leave an
  // empty path.
  if (slash == 0) return path.Left(1);
  return path.Left(slash);
}

CString CLuTools::GetFileNameNoExt(const CString& path) {
  CString name = path.Mid(LastSeparator(path.str()) + 1);
  const int dot = name.ReverseFind(u'.');
  // Above 0, not at 0: a leading dot belongs to the name, and -1 means there is no dot.
  return dot > 0 ? name.Left(dot) : name;
}

CString CLuTools::LowCase(const CString& text) {
  CString copy(text);
  copy.MakeLower();
  return copy;
}

void CLuTools::SetWorkArea(const RECT& area) {
  std::lock_guard<std::mutex> lock(g_areaMutex);
  g_workArea = area;
}

RECT CLuTools::GetWorkArea() {
  std::lock_guard<std::mutex> lock(g_areaMutex);
  return g_workArea;
}

int CLuTools::NeedAdjustPos(const CRect* rect) {
  if (!rect) return 0;
  const RECT a = GetWorkArea();
  if (rect->bottom > a.bottom) return 4;
  if (rect->left < a.left) return 1;
  if (rect->right > a.right) return 3;
  if (rect->top < a.top) return 2;
  return 0;
}

int CLuTools::AdjustPos(CRect* rect) {
  const int need = NeedAdjustPos(rect);
  if (!rect || need == 0) return need;
  const RECT a = GetWorkArea();
  // 64-bit so that rectangles far off screen cannot overflow.
  auto place = [](std::int64_t lo, std::int64_t hi, std::int64_t areaLo, std::int64_t areaHi) {
    const std::int64_t size = hi - lo;
    // The far edge is corrected first and the near edge last, so the near edge wins when both
    // cannot fit. On an area of 0..1920, a span of 1900..2100 moves to 1720; a span of 0..2000
    // first goes to -80, then back to 0.
    if (hi > areaHi) lo = areaHi - size;
    if (lo < areaLo) lo = areaLo;
    return lo;
  };
  // Width and height are taken before the edges are overwritten, since the new right and bottom
  // are built from them.
  const std::int64_t w = std::int64_t(rect->right) - rect->left;
  const std::int64_t h = std::int64_t(rect->bottom) - rect->top;
  const std::int64_t x = place(rect->left, rect->right, a.left, a.right);
  const std::int64_t y = place(rect->top, rect->bottom, a.top, a.bottom);
  rect->left = int(x);
  rect->top = int(y);
  rect->right = int(x + w);
  rect->bottom = int(y + h);
  return need;
}
