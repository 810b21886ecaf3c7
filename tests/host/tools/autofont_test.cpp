// The font object and how a widget prepares it from attributes and skin.
#include <gtest/gtest.h>

#include "host/document/luwidget.h"
#include "host/skin/skincss.h"
#include "host/tools/autofont.h"

namespace {

// What the font handle itself says, not the object's copy.
LOGFONTW Handle(const CAutoFont& f) {
  LOGFONTW lf{};
  // GetObjectW returns the number of bytes it wrote, so a dead handle fails here; the caller then
  // goes on with a zeroed record.
  EXPECT_EQ(::GetObjectW(f.GetSafeHandle(), sizeof lf, &lf), int(sizeof lf));
  return lf;
}

TEST(AutoFont, SettersRebuildTheFont) {
  CAutoFont f(CString(u"Serif"));
  EXPECT_EQ(f.GetFaceName(), u"Serif");
  f.SetHeight(-17);
  f.SetBold(true);
  f.SetItalic(true);
  f.SetUnderline(true);
  f.SetFontColor(RGB(1, 2, 3));
  // Read once after all the setters, so it also shows that each rebuild keeps what earlier setters
  // chose: the height of -17 must survive SetUnderline.
  const LOGFONTW lf = Handle(f);
  EXPECT_EQ(lf.lfHeight, -17);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_EQ(lf.lfItalic, 1);
  EXPECT_EQ(lf.lfUnderline, 1);
  EXPECT_EQ(CString(lf.lfFaceName), u"Serif");
  EXPECT_EQ(f.GetHeight(), -17);
  EXPECT_TRUE(f.GetBold());
  EXPECT_EQ(f.GetFontColor(), RGB(1, 2, 3));
  f.SetBold(false);
  EXPECT_EQ(Handle(f).lfWeight, FW_NORMAL);
}

TEST(AutoFont, OddDescriptionsGetDefinedResults) {
  CAutoFont def;
  EXPECT_FALSE(def.GetFaceName().IsEmpty());
  EXPECT_NE(def.GetSafeHandle(), nullptr);
  // An empty face keeps the default one.
  CAutoFont empty{CString()};
  EXPECT_EQ(empty.GetFaceName(), def.GetFaceName());
  // A face longer than the record is cut, terminated.
  CAutoFont longFace(CString(u'x', 200));
  // Of the 200 characters 31 remain, since LF_FACESIZE is 32 and the last place holds the
  // terminator.
  EXPECT_EQ(longFace.GetFaceName().GetLength(), LF_FACESIZE - 1);
  // A record without a terminator.
  LOGFONTW lf{};
  // All 32 places are filled, so reading the name up to a terminator would run past the array; the
  // copy has to stop by length.
  for (auto& c : lf.lfFaceName) c = u'y';
  lf.lfWeight = 5000;
  CAutoFont raw(lf);
  EXPECT_EQ(raw.GetFaceName().GetLength(), LF_FACESIZE - 1);
  raw.SetWeight(5000);
  // A weight out of range falls back to normal, not to the nearest limit.
  EXPECT_EQ(raw.GetWeight(), FW_NORMAL);
}

TEST(AutoFont, InitFontObjectReadsAttributesThenSkin) {
  CSkinCss sheet;
  sheet.LoadText("button { font-size: 20; font-color: #102030; font-weight: bold; font-family: Skinface; }",
                 "skin.css");
  // The widget finds its skin through this global, so it points at the local sheet for the test
  // and must be put back before that sheet goes out of scope. The checks in the loop are EXPECTs,
  // which do not return early, so the last line is reached.
  CSkinCss* saved = g_SkinCss;
  g_SkinCss = &sheet;
  struct Case {
    const char* what;
    std::vector<std::pair<const char16_t*, const char16_t*>> attributes;
    const char16_t* styleClass;
    int height, weight;
    bool italic, underline;
    COLORREF color;
    const char16_t* face;  // null: the default
  };
  // Default height and face are taken from an untouched object, so the cases do not depend on
  // their actual values.
  CAutoFont def;
  const int h0 = def.GetHeight();
  // A size becomes a negative height, which in a LOGFONTW means character height: 20 gives -20.
  // Each property is settled by itself, so "attributes win" still takes its face from the skin.
  // With a font-family of its own the widget does not get the skin's face, and the font keeps the
  // one it had. A value that cannot be used leaves the default in place, as with a size of -4.
  const Case cases[] = {
      {"skin only", {}, u"button", -20, FW_BOLD, false, false, RGB(0x10, 0x20, 0x30), u"Skinface"},
      {"attributes win",
       {{u"font-size", u"9"}, {u"font-weight", u"normal"}, {u"font-color", u"red"}, {u"font-style", u"italic"},
        {u"text-decoration", u"underline"}},
       u"button", -9, FW_NORMAL, true, true, RGB(255, 0, 0), u"Skinface"},
      {"own family is kept", {{u"font-family", u"Mine"}}, u"button", -20, FW_BOLD, false, false,
       RGB(0x10, 0x20, 0x30), nullptr},
      {"numeric weight", {{u"font-weight", u"300"}}, u"static", h0, 300, false, false, 0, nullptr},
      {"bad values are ignored",
       {{u"font-size", u"-4"}, {u"font-weight", u"heavy"}, {u"font-color", u"not a colour"}}, u"static", h0,
       FW_NORMAL, false, false, 0, nullptr},
      {"no rule", {}, u"nosuch", h0, FW_NORMAL, false, false, 0, nullptr},
  };
  for (const Case& c : cases) {
    CLuWidget w;
    w.styleClass = c.styleClass;
    for (auto [k, v] : c.attributes) w.Put(k, v);
    // A fresh font for each case, because properties that nothing sets keep what the object
    // already holds.
    CAutoFont f;
    w.InitFontObject(&f);
    EXPECT_EQ(f.GetHeight(), c.height) << c.what;
    EXPECT_EQ(f.GetWeight(), c.weight) << c.what;
    EXPECT_EQ(f.GetItalic(), c.italic) << c.what;
    EXPECT_EQ(f.GetUnderline(), c.underline) << c.what;
    EXPECT_EQ(f.GetFontColor(), c.color) << c.what;
    EXPECT_EQ(f.GetFaceName(), c.face ? CString(c.face) : def.GetFaceName()) << c.what;
  }
  CLuWidget w;
  w.InitFontObject(nullptr);  // harmless
  g_SkinCss = saved;
}

}  // namespace
