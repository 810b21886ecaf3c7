/*
 * Exercises the platform base layer: the handle table, UTF conversion, C-style text helpers,
 * CString and CRect. The handle tests share one static table, so they remove what they add, apart
 * from the permanent brush, which cannot be removed. Most other tests are tables of input and
 * expected output, with rows chosen for the edges: malformed bytes, overflow, null, and indexes
 * out of range.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/base/base.h"

using platform::HandleKind;
using platform::HandleObject;
using platform::Handles;

namespace {
// The value lets a test tell which object a lookup returned, not just that it returned one.
struct Thing : HandleObject {
  explicit Thing(int v) : value(v) {}
  int value;
};
}  // namespace

TEST(HandleTable, RejectsStaleForeignAndForgedHandles) {
  // The table takes ownership of the object and hands back a plain number; lookups take that
  // number dressed as a pointer, hence the cast below.
  auto h = Handles::Add(HandleKind::Pen, std::make_unique<Thing>(7));
  ASSERT_NE(h, 0u);
  const void* hp = reinterpret_cast<const void*>(h);
  ASSERT_NE(Handles::Get<Thing>(hp, HandleKind::Pen), nullptr);
  EXPECT_EQ(Handles::Get<Thing>(hp, HandleKind::Pen)->value, 7);
  // The same number asked for as another kind is not that kind's handle.
  EXPECT_EQ(Handles::Find(hp, HandleKind::Brush), nullptr);
  // Forged numbers: neighbours, small integers, the kind bits alone.
  for (std::uintptr_t forged : {h + 1, h - 1, h + 256, std::uintptr_t(1), std::uintptr_t(3),
                                std::uintptr_t(0), std::uintptr_t(~0ull)})
    EXPECT_EQ(Handles::Find(reinterpret_cast<void*>(forged), HandleKind::Pen), nullptr) << forged;
  // Only the first removal returns something; afterwards the number finds nothing.
  EXPECT_NE(Handles::Remove(hp, HandleKind::Pen), nullptr);
  EXPECT_EQ(Handles::Find(hp, HandleKind::Pen), nullptr);
  EXPECT_EQ(Handles::Remove(hp, HandleKind::Pen), nullptr);  // twice is harmless
  // Never reused.
  auto h2 = Handles::Add(HandleKind::Pen, std::make_unique<Thing>(8));
  // If numbers were reused, the old hp would now reach the second pen, and a stale handle could
  // act on someone else's object.
  EXPECT_NE(h2, h);
  EXPECT_EQ(Handles::Find(hp, HandleKind::Pen), nullptr);
  Handles::Remove(reinterpret_cast<void*>(h2), HandleKind::Pen);
}

TEST(HandleTable, PermanentObjectsSurviveRemove) {
  auto t = std::make_unique<Thing>(1);
  // Has to be set before the move below, which leaves t empty.
  t->permanent = true;
  auto h = reinterpret_cast<void*>(Handles::Add(HandleKind::Brush, std::move(t)));
  // For a permanent object null means refused, not missing: the lookup that follows still
  // succeeds.
  EXPECT_EQ(Handles::Remove(h, HandleKind::Brush), nullptr);
  EXPECT_NE(Handles::Find(h, HandleKind::Brush), nullptr);
}

// Each thread keeps its recent finds: a removal on another thread must still
// make the handle dead here, and other live handles stay found.
TEST(HandleTable, RemovalOnAnotherThreadEndsThisThreadsFinds) {
  auto a = reinterpret_cast<void*>(Handles::Add(HandleKind::Font, std::make_unique<Thing>(1)));
  auto b = reinterpret_cast<void*>(Handles::Add(HandleKind::Font, std::make_unique<Thing>(2)));
  // Looking both up first puts them among this thread's recent finds; without that, the checks
  // after the removal would not exercise a remembered entry.
  ASSERT_NE(Handles::Find(a, HandleKind::Font), nullptr);
  ASSERT_NE(Handles::Find(b, HandleKind::Font), nullptr);
  // join makes the removal complete before this thread looks again, so the result does not depend
  // on timing.
  std::thread([a] { EXPECT_NE(Handles::Remove(a, HandleKind::Font), nullptr); }).join();
  EXPECT_EQ(Handles::Find(a, HandleKind::Font), nullptr);
  EXPECT_EQ(Handles::KindOf(a), HandleKind::None);
  ASSERT_NE(Handles::Get<Thing>(b, HandleKind::Font), nullptr);
  EXPECT_EQ(Handles::Get<Thing>(b, HandleKind::Font)->value, 2);
  Handles::Remove(b, HandleKind::Font);
  EXPECT_EQ(Handles::Find(b, HandleKind::Font), nullptr);
}

// Each byte that cannot be decoded becomes its own U+FFFD, and decoding resumes at the next byte.
// The truncated E2 82 therefore gives two, and the encoded surrogate ED A0 80 gives three.
TEST(Utf, RoundTripsAndRepairsMalformedInput) {
  struct Case { std::string in; std::u16string out; } cases[] = {
      {"abc", u"abc"},
      {"\xC3\xA9", u"\u00E9"},
      {"\xE2\x82\xAC", u"\u20AC"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},  // outside the basic plane: a surrogate pair
      {"\xFF", u"\uFFFD"},
      {"a\xE2\x82", u"a\uFFFD\uFFFD"},          // truncated at the end
      {"\xC0\xAF", u"\uFFFD\uFFFD"},            // overlong
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
  };
  for (auto& c : cases) EXPECT_EQ(platform::Utf8ToUtf16(c.in), c.out) << c.in;
  EXPECT_EQ(platform::Utf16ToUtf8(u"\U0001F600\u00E9"), "\xF0\x9F\x98\x80\xC3\xA9");
  EXPECT_EQ(platform::Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(CrtHelpers, WtoiAndCaseFolding) {
  // Leading spaces and a sign are accepted, and reading stops at the first non-digit, so "  -17px"
  // is -17. Out-of-range numbers stop at the int limits instead of wrapping, and null reads as 0.
  struct Case { const char16_t* in; int out; } cases[] = {
      {u"42", 42}, {u"  -17px", -17}, {u"+5", 5}, {u"", 0}, {u"abc", 0},
      {u"99999999999", 2147483647}, {u"-99999999999", -2147483647 - 1}, {nullptr, 0}};
  for (auto& c : cases) EXPECT_EQ(platform::wtoi(c.in), c.out);
  EXPECT_EQ(platform::wcsicmp(u"BUTTON", u"button"), 0);
  EXPECT_NE(platform::wcsicmp(u"\u00C9", u"\u00E9"), 0);  // only ASCII folds
  EXPECT_LT(platform::wcsicmp(u"a", u"b"), 0);
}

TEST(CString, SearchAndSliceStayInBounds) {
  CString s(u"hello world");
  EXPECT_EQ(s.Find(u'o'), 4);
  // The second argument is where the search starts, but the result still counts from the beginning
  // of the string.
  EXPECT_EQ(s.Find(u'o', 5), 7);
  EXPECT_EQ(s.Find(u'o', 100), -1);
  EXPECT_EQ(s.Find(u"wor"), 6);
  EXPECT_EQ(s.ReverseFind(u'o'), 7);
  EXPECT_EQ(s.Left(5), u"hello");
  // Counts and positions out of range are clamped, giving an empty or whole string; GetAt past the
  // end gives a null character.
  EXPECT_EQ(s.Left(-1), u"");
  EXPECT_EQ(s.Right(5), u"world");
  EXPECT_EQ(s.Right(50), s);
  EXPECT_EQ(s.Mid(6), u"world");
  EXPECT_EQ(s.Mid(6, 2), u"wo");
  EXPECT_EQ(s.Mid(60, 2), u"");
  EXPECT_EQ(s.GetAt(99), u'\0');
  CString t(u"  a b  ");
  EXPECT_EQ(t.Trim(), u"a b");
  CString r(u"a.b.c");
  EXPECT_EQ(r.Replace(u".", u"::"), 2);
  EXPECT_EQ(r, u"a::b::c");
  int pos = 0;
  CString list(u"x;;y;z");
  std::vector<CString> parts;
  // Tokenize moves pos forward and makes it negative once no token is left, so pos is tested
  // before the token is stored. Empty pieces are skipped: "x;;y;z" gives three parts, not four.
  for (CString tok = list.Tokenize(u";", pos); pos >= 0; tok = list.Tokenize(u";", pos)) parts.push_back(tok);
  EXPECT_EQ(parts, (std::vector<CString>{u"x", u"y", u"z"}));
  CString b;
  char16_t* p = b.GetBuffer(10);
  p[0] = u'o'; p[1] = u'k'; p[2] = 0;
  // The length is taken from the terminator written at p[2], not from the 10 asked for.
  b.ReleaseBuffer();
  EXPECT_EQ(b, u"ok");
}

TEST(CString, FormatTable) {
  struct Case { CString got; const char16_t* want; };
  // Arguments keep their own types, so a CString can be passed straight to %s.
  auto f = [](const char16_t* fmt, auto... a) { CString s; s.Format(fmt, a...); return s; };
  // Precision cuts before width pads: %5.2s turns "abcdef" into "ab" and then adds three spaces.
  // %S takes narrow UTF-8 text, and -1 under %08x prints as 32 bits.
  Case cases[] = {
      {f(u"%d|%5d|%-3d|%03d", 1, 2, 3, 4), u"1|    2|3  |004"},
      {f(u"%x %X %08x", 255, 255, -1), u"ff FF ffffffff"},
      {f(u"%s=%s", u"k", CString(u"v")), u"k=v"},
      {f(u"%S", "utf8 \xC3\xA9"), u"utf8 \u00E9"},
      {f(u"%.2f", 3.14159), u"3.14"},
      {f(u"%c%%", u'A'), u"A%"},
      {f(u"%s(%d): %04d/%02d/%02d %02d:%02d:%02d %08x", u"a.cpp", 12, 2026, 1, 2, 3, 4, 5, 0u),
       u"a.cpp(12): 2026/01/02 03:04:05 00000000"},
      {f(u"%d %d", 1), u"1 0"},  // a missing value reads as zero, never past the list
      {f(u"%5.2s|", u"abcdef"), u"   ab|"},
  };
  for (auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(CRect, GeometryTable) {
  CRect a(0, 0, 10, 10), b(5, 5, 20, 20), i;
  EXPECT_TRUE(i.IntersectRect(&a, &b));
  EXPECT_EQ(i, CRect(5, 5, 10, 10));
  CRect u;
  u.UnionRect(&a, &b);
  EXPECT_EQ(u, CRect(0, 0, 20, 20));
  EXPECT_TRUE(a.PtInRect(CPoint(0, 0)));
  EXPECT_FALSE(a.PtInRect(CPoint(10, 5)));  // right edge is outside
  CRect d;
  CRect cover(0, 0, 4, 10);
  // The cover spans a's full height, so what remains is still one rectangle, from x 4 to 10.
  d.SubtractRect(&a, &cover);
  EXPECT_EQ(d, CRect(4, 0, 10, 10));
  CRect hole(2, 2, 4, 4);
  d.SubtractRect(&a, &hole);
  EXPECT_EQ(d, a);  // a hole does not shrink it
  // Left and top are inside but right and bottom are not, so a rectangle of zero width holds no
  // point, not even its own corner.
  EXPECT_FALSE(CRect(3, 3, 3, 9).PtInRect(CPoint(3, 3)));
  // Each coordinate is packed into 16 bits and must be sign-extended on reading: -5 is stored as
  // 0xFFFB, which would otherwise read as 65531.
  EXPECT_EQ(GET_X_LPARAM(MakePointLParam(-5, 7)), -5);
  EXPECT_EQ(GET_Y_LPARAM(MakePointLParam(-5, 7)), 7);
}

// Unlike wcsicmp, these fold accented Latin, Greek and Cyrillic. The row with × and ÷ guards
// against folding by offset: they lie 0x20 apart, just as É and é do, but are not a case pair. A
// closing Σ becomes plain σ, with no special form at the end of a word.
TEST(CStringCase, LettersBeyondAsciiFoldWithoutALocale) {
  struct Case {
    const char16_t* upper;
    const char16_t* lower;
  } cases[] = {{u"ÉCOLE", u"école"}, {u"ПРИВЕТ ЁЖ", u"привет ёж"}, {u"ΩΣ", u"ωσ"},
               {u"ŁÓDŹ", u"łódź"},   {u"ČEŠĹ", u"češĺ"},           {u"×÷1", u"×÷1"}};
  for (const Case& c : cases) {
    CString s(c.upper);
    EXPECT_EQ(s.MakeLower(), CString(c.lower));
    EXPECT_EQ(s.MakeUpper(), CString(c.upper));
  }
}
