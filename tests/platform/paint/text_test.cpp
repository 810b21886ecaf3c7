// Text: measuring agrees with drawing, DrawText's layout flags, prefixes,
// ellipses, colours and background modes.
#include <climits>
#include <string>
#include <vector>

#include "tests/platform/paint/pixels.h"

using namespace ptest;

namespace {

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    font = CreateFontW(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"DejaVu Sans");
    ASSERT_NE(font, nullptr);
  }
  void TearDown() override { DeleteObject(font); }
  // A white DC with the test font, black text, transparent background.
  std::unique_ptr<MemDC> Dc(int w = 220, int h = 60) {
    auto m = std::make_unique<MemDC>(w, h);
    SelectObject(m->dc, font);
    SetBkMode(m->dc, TRANSPARENT);
    SetTextColor(m->dc, kBlack);
    return m;
  }
  SIZE Extent(HDC dc, const std::u16string& s) {
    SIZE sz{};
    EXPECT_TRUE(GetTextExtentPoint32W(dc, s.c_str(), int(s.size()), &sz));
    return sz;
  }
  HFONT font = nullptr;
};

bool Near(int a, int b, int tol) { return std::abs(a - b) <= tol; }

}  // namespace

TEST_F(TextTest, ExtentMatchesTheOpaqueBackgroundAndTheInk) {
  auto m = Dc();
  SIZE sz = Extent(m->dc, u"Hello, world");
  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextMetricsW(m->dc, &tm));
  EXPECT_EQ(sz.cy, tm.tmHeight);
  EXPECT_GT(sz.cx, 40);
  // Opaque: the background box is exactly the extent.
  SetBkMode(m->dc, OPAQUE);
  SetBkColor(m->dc, kGreen);
  ASSERT_TRUE(TextOutW(m->dc, 5, 7, u"Hello, world", 12));
  EXPECT_EQ(m->Bounds(), (RECT{5, 7, 5 + sz.cx, 7 + sz.cy}));
  EXPECT_EQ(m->Px(5, 7), kGreen);
  EXPECT_EQ(m->Px(5 + sz.cx - 1, 7 + sz.cy - 1), kGreen);
  // Transparent: the ink lies inside the same box, give or take a pixel.
  auto t = Dc();
  TextOutW(t->dc, 5, 7, u"Hello, world", 12);
  RECT ink = t->Bounds();
  EXPECT_GE(ink.left, 5 - 1);
  EXPECT_LE(ink.right, 5 + sz.cx + 1);
  EXPECT_GE(ink.top, 7);
  EXPECT_LE(ink.bottom, 7 + sz.cy);
  EXPECT_TRUE(Near(ink.right - ink.left, sz.cx, 3)) << ink << " vs " << sz.cx;
  // Longer text is wider, empty text has no width.
  EXPECT_GT(Extent(t->dc, u"Hello, world!!").cx, sz.cx);
  EXPECT_EQ(Extent(t->dc, u"").cx, 0);
}

TEST_F(TextTest, ColoursAndBackgroundModes) {
  auto m = Dc();
  SetTextColor(m->dc, kRed);
  TextOutW(m->dc, 2, 2, u"HIll", 4);
  bool full = false;
  for (COLORREF c : m->Colours()) {
    if (c == kWhite) continue;
    full |= c == kRed;
    // Grey anti-aliasing: every pixel mixes text and background colour.
    EXPECT_EQ(GetRValue(c), 255) << std::hex << c;
    EXPECT_EQ(GetGValue(c), GetBValue(c)) << std::hex << c;
  }
  EXPECT_TRUE(full);
  // Opaque paints the background colour, transparent keeps the pixels.
  auto o = Dc();
  o->Fill(kBlue);
  SetBkMode(o->dc, OPAQUE);
  SetBkColor(o->dc, kGreen);
  TextOutW(o->dc, 0, 0, u"x", 1);
  EXPECT_EQ(o->Px(0, 0), kGreen);
  SetBkMode(o->dc, TRANSPARENT);
  TextOutW(o->dc, 0, 30, u"x", 1);
  EXPECT_EQ(o->Px(0, 30), kBlue);
  EXPECT_EQ(GetBkMode(o->dc), TRANSPARENT);
  EXPECT_EQ(SetBkMode(o->dc, 77), 0);
}

TEST_F(TextTest, SingleLineAlignment) {
  const RECT rc{10, 5, 210, 55};
  struct Case {
    UINT flags;
    int h;  // 0 left, 1 centre, 2 right
    int v;  // 0 top, 1 centre, 2 bottom
  } cases[] = {
      {DT_LEFT | DT_TOP, 0, 0},        {DT_CENTER | DT_TOP, 1, 0},       {DT_RIGHT | DT_TOP, 2, 0},
      {DT_LEFT | DT_VCENTER, 0, 1},    {DT_CENTER | DT_VCENTER, 1, 1},   {DT_RIGHT | DT_VCENTER, 2, 1},
      {DT_LEFT | DT_BOTTOM, 0, 2},     {DT_CENTER | DT_BOTTOM, 1, 2},    {DT_RIGHT | DT_BOTTOM, 2, 2},
  };
  for (const Case& c : cases) {
    auto m = Dc();
    SIZE sz = Extent(m->dc, u"Align me");
    SetBkMode(m->dc, OPAQUE);
    SetBkColor(m->dc, kGreen);
    RECT r = rc;
    int h = DrawTextW(m->dc, u"Align me", -1, &r, DT_SINGLELINE | DT_NOPREFIX | c.flags);
    int w = rc.right - rc.left, ht = rc.bottom - rc.top;
    int x = rc.left + (c.h == 0 ? 0 : c.h == 1 ? (w - sz.cx) / 2 : w - sz.cx);
    int y = rc.top + (c.v == 0 ? 0 : c.v == 1 ? (ht - sz.cy) / 2 : ht - sz.cy);
    EXPECT_EQ(m->Bounds(), (RECT{x, y, x + sz.cx, y + sz.cy})) << std::hex << c.flags;
    EXPECT_EQ(h, y - rc.top + sz.cy) << std::hex << c.flags;
  }
}

TEST_F(TextTest, CalcRectAgreesWithWhatIsDrawn) {
  const std::u16string text = u"The quick brown fox jumps over the lazy dog";
  for (UINT flags : {UINT(DT_SINGLELINE), UINT(DT_WORDBREAK), UINT(DT_WORDBREAK | DT_CENTER), UINT(0)}) {
    auto m = Dc(400, 120);
    RECT calc{4, 4, 104, 4};
    int hc = DrawTextW(m->dc, text.c_str(), -1, &calc, flags | DT_CALCRECT);
    EXPECT_EQ(hc, calc.bottom - calc.top);
    EXPECT_EQ(m->Count(kWhite), 400 * 120) << "DT_CALCRECT draws nothing";
    TEXTMETRICW tm{};
    GetTextMetricsW(m->dc, &tm);
    if (flags & DT_WORDBREAK) {
      EXPECT_LE(calc.right - calc.left, 100);
      EXPECT_GE(hc, 3 * tm.tmHeight);
      EXPECT_EQ(hc % tm.tmHeight, 0);
    } else {
      EXPECT_EQ(hc, tm.tmHeight);
      EXPECT_EQ(calc.right - calc.left, Extent(m->dc, text).cx);
    }
    SetBkMode(m->dc, OPAQUE);
    SetBkColor(m->dc, kGreen);
    RECT draw = calc;
    EXPECT_EQ(DrawTextW(m->dc, text.c_str(), -1, &draw, flags | DT_NOCLIP), hc);
    RECT b = m->Bounds();
    EXPECT_EQ(b.top, calc.top) << std::hex << flags;
    EXPECT_EQ(b.bottom, calc.bottom) << std::hex << flags;
    EXPECT_TRUE(Near(b.left, calc.left, 1)) << b << calc;
    EXPECT_TRUE(Near(b.right, calc.right, 1)) << b << calc;
  }
}

TEST_F(TextTest, WordBreakSplitsAtSpacesAndBreaksLongWords) {
  auto m = Dc();
  TEXTMETRICW tm{};
  GetTextMetricsW(m->dc, &tm);
  int one = Extent(m->dc, u"word").cx;
  RECT r{0, 0, one + 2, 0};
  DrawTextW(m->dc, u"word word word", -1, &r, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_EQ(r.bottom, 3 * tm.tmHeight);
  EXPECT_EQ(r.right, one);
  RECT n{0, 0, 30, 0};
  DrawTextW(m->dc, u"Incomprehensibilities", -1, &n, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_GT(n.bottom, 2 * tm.tmHeight);
  EXPECT_LE(n.right, 30);
  // Explicit line breaks start lines, with or without word breaking.
  RECT l{0, 0, 200, 0};
  DrawTextW(m->dc, u"a\r\nb\nc", -1, &l, DT_CALCRECT);
  EXPECT_EQ(l.bottom, 3 * tm.tmHeight);
  RECT s{0, 0, 200, 0};
  DrawTextW(m->dc, u"a\r\nb\nc", -1, &s, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(s.bottom, tm.tmHeight);
}

TEST_F(TextTest, EllipsesShortenToFit) {
  auto m = Dc();
  struct Case {
    UINT flag;
    std::u16string text;
    std::u16string suffix;  // what the shortened text ends with
  } cases[] = {
      {DT_END_ELLIPSIS, u"A rather long caption that will not fit", u"..."},
      {DT_PATH_ELLIPSIS, u"C:\\Program Files\\Some Vendor\\Product\\file.txt", u"...\\file.txt"},
  };
  for (const Case& c : cases) {
    char16_t buf[128] = {};
    std::copy(c.text.begin(), c.text.end(), buf);
    int limit = Extent(m->dc, u"...\\file.txt").cx + 40;
    RECT r{0, 0, limit, 20};
    RECT calc = r;
    DrawTextW(m->dc, buf, -1, &calc, DT_SINGLELINE | DT_NOPREFIX | c.flag | DT_CALCRECT);
    EXPECT_LE(calc.right - calc.left, limit);
    DrawTextW(m->dc, buf, -1, &r, DT_SINGLELINE | DT_NOPREFIX | c.flag | DT_MODIFYSTRING);
    std::u16string out(buf);
    ASSERT_GE(out.size(), c.suffix.size());
    EXPECT_EQ(out.substr(out.size() - c.suffix.size()), c.suffix);
    EXPECT_LT(out.size(), c.text.size());
    EXPECT_LE(Extent(m->dc, out).cx, limit);
    EXPECT_EQ(out.substr(0, 2), c.text.substr(0, 2));
    // Text that fits is left alone.
    char16_t small[16] = u"Short";
    RECT wide{0, 0, 200, 20};
    DrawTextW(m->dc, small, -1, &wide, DT_SINGLELINE | c.flag | DT_MODIFYSTRING);
    EXPECT_EQ(std::u16string(small), u"Short");
  }
  // Without an ellipsis flag the text is clipped to the rectangle instead.
  auto k = Dc();
  RECT r{0, 0, 30, 20};
  DrawTextW(k->dc, u"Clipped text runs on", -1, &r, DT_SINGLELINE);
  EXPECT_LE(k->Bounds().right, 30);
}

TEST_F(TextTest, LongLinesEllipsizeToTheLongestFittingPrefix) {
  // A line as long as a page's typed text: shortened to the longest prefix
  // that fits with its dots, at a character or at a word's end.
  auto m = Dc();
  std::u16string text;
  while (text.size() < 20000) text += u"word\u65e5\U0001F600 ";
  const int limit = 300;
  for (UINT flag : {UINT(DT_END_ELLIPSIS), UINT(DT_WORD_ELLIPSIS)}) {
    std::vector<char16_t> buf(text.begin(), text.end());
    buf.push_back(0);
    RECT r{0, 0, limit, 20};
    DrawTextW(m->dc, buf.data(), -1, &r, DT_SINGLELINE | DT_NOPREFIX | flag | DT_MODIFYSTRING);
    const std::u16string out(buf.data());
    ASSERT_GE(out.size(), 4u) << flag;
    ASSERT_EQ(out.substr(out.size() - 3), u"...") << flag;
    EXPECT_LE(Extent(m->dc, out).cx, limit) << flag;
    const std::u16string head = out.substr(0, out.size() - 3);
    EXPECT_EQ(text.compare(0, head.size(), head), 0) << flag;
    // One more character (a whole pair for a surrogate) would not fit.
    if (flag == DT_END_ELLIPSIS) {
      const std::size_t more = text[head.size()] >= 0xD800 && text[head.size()] < 0xDC00 ? 2 : 1;
      EXPECT_GT(Extent(m->dc, text.substr(0, head.size() + more) + u"...").cx, limit);
    } else {
      EXPECT_NE(head.back(), u' ');
    }
  }
}

TEST_F(TextTest, AmpersandPrefixUnderlinesUnlessTurnedOff) {
  auto plain = Dc(), prefix = Dc(), noPrefix = Dc(), hidden = Dc();
  RECT r{2, 2, 200, 40};
  RECT r1 = r, r2 = r, r3 = r, r4 = r;
  DrawTextW(plain->dc, u"File", -1, &r1, DT_SINGLELINE);
  DrawTextW(prefix->dc, u"&File", -1, &r2, DT_SINGLELINE);
  DrawTextW(noPrefix->dc, u"&File", -1, &r3, DT_SINGLELINE | DT_NOPREFIX);
  DrawTextW(hidden->dc, u"&File", -1, &r4, DT_SINGLELINE | DT_HIDEPREFIX);
  // The prefix form adds an underline below the first letter only.
  TEXTMETRICW tm{};
  GetTextMetricsW(plain->dc, &tm);
  SIZE f = Extent(plain->dc, u"F");
  int extra = 0;
  auto pa = plain->Snapshot(), pb = prefix->Snapshot();
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 220; ++x) {
      COLORREF a = pa[size_t(y) * 220 + size_t(x)], b = pb[size_t(y) * 220 + size_t(x)];
      if (a == b) continue;
      ++extra;
      EXPECT_GE(y, 2 + tm.tmAscent - 1) << x << "," << y;
      EXPECT_LE(x, 2 + f.cx + 1) << x << "," << y;
    }
  EXPECT_GT(extra, 2);
  EXPECT_EQ(hidden->Count(kWhite), plain->Count(kWhite));
  // DT_NOPREFIX shows the ampersand: wider, as measured.
  RECT c1{0, 0, 200, 0}, c2 = c1, c3 = c1;
  DrawTextW(plain->dc, u"&File", -1, &c1, DT_SINGLELINE | DT_CALCRECT);
  DrawTextW(plain->dc, u"&File", -1, &c2, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
  DrawTextW(plain->dc, u"A&&B", -1, &c3, DT_SINGLELINE | DT_CALCRECT);
  EXPECT_EQ(c1.right, Extent(plain->dc, u"File").cx);
  EXPECT_EQ(c2.right, Extent(plain->dc, u"&File").cx);
  EXPECT_EQ(c3.right, Extent(plain->dc, u"A&B").cx);
  EXPECT_GT(noPrefix->Bounds().right, plain->Bounds().right);
}

TEST_F(TextTest, OddInputIsHandled) {
  auto m = Dc();
  RECT r{0, 0, 100, 20};
  // Lone surrogates, embedded NULs and an empty string draw without trouble.
  const char16_t odd[] = {u'a', 0xD800, u'b', 0, u'c', 0xDFFF};
  EXPECT_NE(DrawTextW(m->dc, odd, 6, &r, DT_SINGLELINE), 0);
  EXPECT_TRUE(TextOutW(m->dc, 0, 0, odd, 6));
  RECT e{0, 0, 100, 20};
  DrawTextW(m->dc, u"", 0, &e, DT_CALCRECT);
  EXPECT_EQ(e.right, 0);
  EXPECT_EQ(DrawTextW(m->dc, nullptr, 5, &r, 0), 0);
  EXPECT_EQ(DrawTextW(m->dc, u"x", 1, nullptr, 0), 0);
  EXPECT_FALSE(TextOutW(m->dc, 0, 0, u"x", -1));
  SIZE sz{};
  EXPECT_FALSE(GetTextExtentPoint32W(m->dc, nullptr, 3, &sz));
  EXPECT_FALSE(GetTextExtentPoint32W(m->dc, u"abc", -2, &sz));
  // Absurd sizes draw nothing harmful.
  for (int height : {-100000, 100000, INT_MIN, -1}) {
    HFONT huge = CreateFontW(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"DejaVu Sans");
    HGDIOBJ prev = SelectObject(m->dc, huge);
    EXPECT_TRUE(TextOutW(m->dc, 0, 0, u"W", 1)) << height;
    RECT box{0, 0, 50, 50};
    DrawTextW(m->dc, u"Wide", -1, &box, DT_WORDBREAK);
    SelectObject(m->dc, prev);
    DeleteObject(huge);
  }
  // Text far wider than any surface draws its visible part.
  std::u16string longText(6000, u'W');
  auto wide = Dc(100, 30);
  EXPECT_TRUE(TextOutW(wide->dc, -20000, 0, longText.c_str(), int(longText.size())));
  EXPECT_GT(100 * 30 - wide->Count(kWhite), 300);
  RECT all{-30000, 0, 30000, 30};
  DrawTextW(wide->dc, longText.c_str(), -1, &all, DT_SINGLELINE | DT_CENTER);
  // An unknown face still gives a usable font.
  HFONT unknown = CreateFontW(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, u"No Such Face 123");
  HGDIOBJ old = SelectObject(m->dc, unknown);
  EXPECT_GT(Extent(m->dc, u"abc").cx, 0);
  SelectObject(m->dc, old);
  DeleteObject(unknown);
}

// Painting keeps shaped lines and their glyph masks: a line drawn again,
// under a clip, partly off the surface or on a colour, must match a fresh one.
TEST_F(TextTest, RepeatedTextMatchesItsFirstDrawingUnderAnyClip) {
  const std::u16string text = u"Cached & clipped 123";
  auto fresh = Dc();
  ASSERT_TRUE(TextOutW(fresh->dc, 7, 9, text.c_str(), int(text.size())));
  const auto want = fresh->Snapshot();
  ASSERT_NE(fresh->Bounds(), (RECT{0, 0, 0, 0}));
  struct Case {
    const char* name;
    RECT clip;  // empty: none
    int dx;     // drawn this far left of (7, 9), the DC's origin moved back
  } cases[] = {
      {"again", {}, 0},
      {"left half", {0, 0, 60, 60}, 0},
      {"through the glyphs", {20, 12, 47, 19}, 0},
      {"partly off the surface", {}, 40},
  };
  for (const Case& c : cases) {
    auto m = Dc();
    if (c.clip.right > c.clip.left) IntersectClipRect(m->dc, c.clip.left, c.clip.top, c.clip.right, c.clip.bottom);
    SetViewportOrgEx(m->dc, -c.dx, 0, nullptr);
    ASSERT_TRUE(TextOutW(m->dc, 7, 9, text.c_str(), int(text.size())));
    const auto got = m->Snapshot();
    int wrong = 0;
    for (int y = 0; y < m->h; ++y)
      for (int x = 0; x < m->w; ++x) {
        bool inClip = c.clip.right <= c.clip.left ||
                      (x >= c.clip.left && x < c.clip.right && y >= c.clip.top && y < c.clip.bottom);
        int sx = x + c.dx;
        COLORREF expect = !inClip ? kWhite : sx < m->w ? want[size_t(y) * size_t(m->w) + size_t(sx)] : kWhite;
        wrong += got[size_t(y) * size_t(m->w) + size_t(x)] != expect;
      }
    EXPECT_EQ(wrong, 0) << c.name;
  }
  // The same text in another colour or with the font underlined is not the
  // kept drawing.
  auto red = Dc();
  SetTextColor(red->dc, kRed);
  TextOutW(red->dc, 7, 9, text.c_str(), int(text.size()));
  EXPECT_GT(red->Count(kRed), 0);
  EXPECT_EQ(red->Count(kBlack), 0);
  LOGFONTW lf{};
  GetObjectW(font, sizeof lf, &lf);
  lf.lfUnderline = TRUE;
  HFONT under = CreateFontIndirectW(&lf);
  auto u = Dc();
  SelectObject(u->dc, under);
  TextOutW(u->dc, 7, 9, text.c_str(), int(text.size()));
  auto ink = [](const MemDC& d) { return d.w * d.h - d.Count(kWhite); };
  EXPECT_GT(ink(*u), ink(*fresh) + 10) << "an underline adds a row of ink";
  SelectObject(u->dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(under);
  // DrawText keeps its broken lines by width: the same words wrap anew in a
  // narrower box.
  auto w1 = Dc(), w2 = Dc();
  RECT wide{0, 0, 200, 60}, narrow{0, 0, 60, 60};
  int h1 = DrawTextW(w1->dc, u"one two three", -1, &wide, DT_WORDBREAK);
  int h2 = DrawTextW(w2->dc, u"one two three", -1, &narrow, DT_WORDBREAK);
  EXPECT_GT(h2, h1);
}
