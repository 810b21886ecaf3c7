/*
 * Checks the CLuTools helpers for colours, paths, file names and window placement, mostly by
 * running tables of input and expected output through them. Colour and placement rows are
 * parameterized tests, so each row reports on its own; the other tables are loops inside one test.
 * Placement depends on a work area held by CLuTools itself, which its fixture sets before each row
 * and sets again afterwards, because later tests would otherwise see it. The file test writes to a
 * real directory and leaves its files there.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/tools/lutools.h"

namespace {

// In rows with valid false, expected is not read: the converting overloads are then held to 0
// instead.
struct ColourCase {
  const char16_t* text;
  COLORREF expected;
  bool valid;
};

class ColourTable : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ColourTable, Converts) {
  const ColourCase& c = GetParam();
  // Starts at a value no row expects, so a parser that returns true without storing a colour fails
  // even on the black rows "#000" and "0".
  COLORREF parsed = 0x12345678;
  EXPECT_EQ(CLuTools::ParseColor(c.text, parsed), c.valid);
  if (c.valid) {
    EXPECT_EQ(parsed, c.expected);
  }
  // All overloads agree, and anything unreadable is black.
  const COLORREF want = c.valid ? c.expected : 0;
  // These overloads return 0 both for real black and for unreadable text; only ParseColor's result
  // tells the two apart.
  EXPECT_EQ(CLuTools::ColorStrToRGB(c.text), want);
  EXPECT_EQ(CLuTools::ColorStrToRGB(std::u16string(c.text)), want);
  EXPECT_EQ(CLuTools::ColorStrToRGB(CString(c.text)), want);
}

// Three-digit hex doubles each digit, so #aBc is AA BB CC. Decimal channels clamp: 300,-5,255
// gives 255,0,255, and a number too long for 64 bits still gives 255 instead of wrapping. A single
// decimal is a raw COLORREF, not RRGGBB: 16711680 is 0xFF0000, which is blue, while "#ff0000" is
// red. That form does not clamp: 4294967295 is the last value accepted, and 4294967296 and -1 are
// rejected.
INSTANTIATE_TEST_SUITE_P(
    Colours, ColourTable,
    ::testing::Values(
        // Byte order: COLORREF keeps red in the low byte.
        ColourCase{u"#ff0000", RGB(255, 0, 0), true}, ColourCase{u"#00FF00", RGB(0, 255, 0), true},
        ColourCase{u"#0000ff", 0x00FF0000, true}, ColourCase{u"#123456", RGB(0x12, 0x34, 0x56), true},
        ColourCase{u"#aBc", RGB(0xAA, 0xBB, 0xCC), true}, ColourCase{u"#000", 0, true},
        ColourCase{u"  #fff\t", RGB(255, 255, 255), true},
        ColourCase{u"rgb(1,2,3)", RGB(1, 2, 3), true}, ColourCase{u"RGB( 10 , 20 , 30 )", RGB(10, 20, 30), true},
        ColourCase{u"rgb (300,-5,255)", RGB(255, 0, 255), true},
        ColourCase{u"rgb(99999999999999999999,0,0)", RGB(255, 0, 0), true},
        ColourCase{u"4,5,6", RGB(4, 5, 6), true}, ColourCase{u" 256 , 0 ,0 ", RGB(255, 0, 0), true},
        ColourCase{u"255", RGB(255, 0, 0), true}, ColourCase{u"16711680", RGB(0, 0, 255), true},
        ColourCase{u"4294967295", 0xFFFFFFFF, true}, ColourCase{u"0", 0, true},
        ColourCase{u"White", RGB(255, 255, 255), true}, ColourCase{u"RED", RGB(255, 0, 0), true},
        ColourCase{u"green", RGB(0, 128, 0), true}, ColourCase{u"grey", RGB(128, 128, 128), true},
        ColourCase{u"gray", RGB(128, 128, 128), true}, ColourCase{u" orange ", RGB(255, 165, 0), true},
        // Not colours.
        ColourCase{u"", 0, false}, ColourCase{u"   ", 0, false}, ColourCase{u"#", 0, false},
        ColourCase{u"#12345", 0, false}, ColourCase{u"#1234567", 0, false}, ColourCase{u"#ggg", 0, false},
        ColourCase{u"#12 456", 0, false}, ColourCase{u"rgb(1,2)", 0, false}, ColourCase{u"rgb(1,2,3,4)", 0, false},
        ColourCase{u"rgb(1,2,3", 0, false}, ColourCase{u"rgb(a,b,c)", 0, false}, ColourCase{u"1,,3", 0, false},
        ColourCase{u"1,2,3,", 0, false}, ColourCase{u"4294967296", 0, false}, ColourCase{u"-1", 0, false},
        ColourCase{u"12px", 0, false}, ColourCase{u"redd", 0, false}, ColourCase{u"transparent", 0, false}));

TEST(LuTools, NullColourTextIsBlack) { EXPECT_EQ(CLuTools::ColorStrToRGB(static_cast<const char16_t*>(nullptr)), 0u); }

TEST(LuTools, InvertColor) {
  EXPECT_EQ(CLuTools::InvertColor(RGB(0, 0, 0)), RGB(255, 255, 255));
  // Each channel becomes 255 minus itself: 10 to 245, 200 to 55, 255 to 0.
  EXPECT_EQ(CLuTools::InvertColor(RGB(10, 200, 255)), RGB(245, 55, 0));
  // The unused high byte never leaks into the result.
  EXPECT_EQ(CLuTools::InvertColor(0xFF000000), RGB(255, 255, 255));
}

struct PathCase {
  const char16_t* path;
  const char16_t* folder;
  const char16_t* stem;
};

// Both slash kinds separate. The folder loses its trailing separator unless it is the root, and
// the stem loses only the last extension, so c.tar.png gives c.tar. A dot that starts the name
// (.cfg) or sits in a folder (dir.d/file) starts no extension.
TEST(LuTools, PathParts) {
  const PathCase cases[] = {
      {u"a/b/c.png", u"a/b", u"c"},
      {u"a\\b\\c.tar.png", u"a\\b", u"c.tar"},
      {u"c.png", u"", u"c"},
      {u"/c.png", u"/", u"c"},
      {u"/x/.cfg", u"/x", u".cfg"},
      {u"dir/noext", u"dir", u"noext"},
      {u"dir/", u"dir", u""},
      {u"dir.d/file", u"dir.d", u"file"},
      {u"", u"", u""},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(CString(c.path).ToUtf8());
    EXPECT_EQ(CLuTools::GetFilePath(CString(c.path)), CString(c.folder));
    EXPECT_EQ(CLuTools::GetFileNameNoExt(CString(c.path)), CString(c.stem));
  }
}

TEST(LuTools, NormalFileName) {
  struct Case {
    const char16_t* in;
    const char16_t* out;
    bool changed;
  } cases[] = {
      {u"report 2024.txt", u"report 2024.txt", false},
      {u"a/b\\c:d*e?f\"g<h>i|j", u"abcdefghij", true},
      {u"tab\there", u"tabhere", true},
      {u"caf\u00e9 \u65e5\u672c", u"caf\u00e9 \u65e5\u672c", false},
      {u"???", u"", true},
  };
  for (const Case& c : cases) {
    // The call edits its argument, so each row works on a copy.
    CString name(c.in);
    EXPECT_EQ(CLuTools::NormalFileName(name), c.changed) << CString(c.in).ToUtf8();
    EXPECT_EQ(name, CString(c.out));
  }
}

TEST(LuTools, LowCaseAndFileExist) {
  EXPECT_EQ(CLuTools::LowCase(CString(u"AbC.PNG")), CString(u"abc.png"));
  const char* tmp = std::getenv("FETTLE_TEST_TMP");
  const auto dir = std::filesystem::path(tmp ? tmp : "/tmp") / "lutools";
  std::filesystem::create_directories(dir);
  // The temporary stream closes at the end of this statement, so the file is on disk before the
  // checks below.
  std::ofstream(dir / "f.txt") << "x";
  EXPECT_TRUE(CLuTools::FileExist(CString((dir / "f.txt").string())));
  // A directory counts as existing too.
  EXPECT_TRUE(CLuTools::FileExist(CString(dir.string())));
  EXPECT_FALSE(CLuTools::FileExist(CString((dir / "missing").string())));
  EXPECT_FALSE(CLuTools::FileExist(CString()));
}

// need is the returned code: 0 fits, 1 left, 2 top, 3 right, 4 bottom. name becomes part of the
// test's name, so it must be unique and use only letters, digits and underscores.
struct PlaceCase {
  const char* name;
  CRect in;
  int need;
  CRect out;
};

class Placement : public ::testing::TestWithParam<PlaceCase> {
 protected:
  // An area of 800 by 600 away from the origin, so code that assumes 0,0 or uses a width as a
  // right edge fails.
  void SetUp() override { CLuTools::SetWorkArea(RECT{100, 50, 900, 650}); }
  void TearDown() override { CLuTools::SetWorkArea(RECT{0, 0, 1920, 1080}); }
};

// A rectangle is shifted, not resized: off_left moves by 60, from 40-140 to 100-200. Both axes are
// corrected though one code is returned, as in bottom_wins_over_right. One too large for the area
// is pinned to the left or top and overhangs the other side. The INT_MIN and INT_MAX rows catch
// shifts computed in plain int: 100 - INT_MIN overflows.
TEST_P(Placement, KeepsRectangleOnWorkArea) {
  const PlaceCase& c = GetParam();
  CRect r = c.in;
  // This call must only report. Had it moved r, AdjustPos would find the off_left row already
  // inside and return 0.
  EXPECT_EQ(CLuTools::NeedAdjustPos(&r), c.need);
  EXPECT_EQ(CLuTools::AdjustPos(&r), c.need);
  EXPECT_EQ(r, c.out) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
}

// Work area 100,50 - 900,650.
INSTANTIATE_TEST_SUITE_P(
    Edges, Placement,
    ::testing::Values(
        PlaceCase{"inside", {200, 100, 300, 200}, 0, {200, 100, 300, 200}},
        PlaceCase{"touching_every_edge", {100, 50, 900, 650}, 0, {100, 50, 900, 650}},
        PlaceCase{"off_left", {40, 100, 140, 200}, 1, {100, 100, 200, 200}},
        PlaceCase{"off_top", {200, 0, 300, 100}, 2, {200, 50, 300, 150}},
        PlaceCase{"off_right", {850, 100, 950, 200}, 3, {800, 100, 900, 200}},
        PlaceCase{"off_bottom", {200, 600, 300, 700}, 4, {200, 550, 300, 650}},
        PlaceCase{"bottom_wins_over_right", {850, 600, 950, 700}, 4, {800, 550, 900, 650}},
        PlaceCase{"off_top_left", {0, 0, 50, 20}, 1, {100, 50, 150, 70}},
        PlaceCase{"wider_than_area", {0, 100, 1000, 200}, 1, {100, 100, 1100, 200}},
        PlaceCase{"taller_than_area", {200, 0, 300, 1000}, 4, {200, 50, 300, 1050}},
        PlaceCase{"far_off_screen", {INT_MAX - 10, INT_MAX - 10, INT_MAX, INT_MAX}, 4, {890, 640, 900, 650}},
        PlaceCase{"far_negative", {INT_MIN, INT_MIN, INT_MIN + 10, INT_MIN + 10}, 1, {100, 50, 110, 60}}),
    [](const auto& info) { return std::string(info.param.name); });

// Null gives 0, the same answer as a rectangle that fits.
TEST(LuTools, PlacementWithoutRectangle) {
  EXPECT_EQ(CLuTools::NeedAdjustPos(nullptr), 0);
  EXPECT_EQ(CLuTools::AdjustPos(nullptr), 0);
}

}  // namespace
