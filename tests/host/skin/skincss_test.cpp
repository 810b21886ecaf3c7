/*
 * Checks a style sheet reader that keeps good rules and drops a faulty rule whole, with a warning
 * that names the place. Table cases feed text straight to LoadText and compare looked-up values
 * and exact warnings. The file tests write a sheet into a temporary folder and load it by path or
 * through the current skin settings; those settings are global, so the fixture resets them before
 * and after each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/skin/setting.h"
#include "host/skin/skincss.h"

namespace {

struct Lookup {
  const char* selector;
  const char* key;
  const char* value;  // nullptr: the selector or key must be absent
};

struct SheetCase {
  const char* name;
  const char* css;
  std::vector<Lookup> lookups;
  std::vector<std::string> warnings;  // exact, in order
};

class SheetTable : public ::testing::TestWithParam<SheetCase> {};

TEST_P(SheetTable, ReadsRulesAndSkipsBadOnes) {
  const SheetCase& c = GetParam();
  CSkinCss css;
  // The name given here becomes the prefix of each warning, as in "t.css:1: ...", with lines
  // counted from 1.
  css.LoadText(c.css, "t.css");
  for (const Lookup& l : c.lookups) {
    SCOPED_TRACE(std::string(l.selector) + " / " + l.key);
    const UStyleHints* h = css.getStyleHints(CString(l.selector));
    // A null value accepts both a missing selector and a selector without the key, so a case for a
    // dropped rule need not say which applies.
    if (!l.value) {
      EXPECT_TRUE(!h || !h->hasStyle(CString(l.key)));
      continue;
    }
    ASSERT_NE(h, nullptr);
    // Checked apart from the value, because getStyle gives an empty string both for a key that is
    // not set and for one set to nothing, as in "a { x: ; }".
    EXPECT_TRUE(h->hasStyle(CString(l.key)));
    EXPECT_EQ(h->getStyle(CString(l.key)).ToUtf8(), l.value);
  }
  // Comparing the whole list also proves that a case with no expected warnings raised none.
  EXPECT_EQ(css.warnings(), c.warnings);
}

const SheetCase kSheets[] = {
    {"simple", "button { font-color: #ff0000; }", {{"button", "font-color", "#ff0000"}}, {}},
    {"last declaration without semicolon", "a{x:1;y:2}", {{"a", "x", "1"}, {"a", "y", "2"}}, {}},
    {"selector list shares declarations",
     "button, edit ,\n static { font-color: red }",
     {{"button", "font-color", "red"}, {"edit", "font-color", "red"}, {"static", "font-color", "red"}},
     {}},
    {"white space inside a selector collapses", "tab\t  item { k: v }", {{"tab item", "k", "v"}}, {}},
    {"selectors and keys are case-sensitive", "Button { Key: v }", {{"button", "Key", nullptr}, {"Button", "key", nullptr}, {"Button", "Key", "v"}}, {}},
    {"comments anywhere outside quotes",
     "/* head */ a /* sel */ { /* in */ x /* k */ : /* v */ 1 /* after */ ; }",
     {{"a", "x", "1"}},
     {}},
    {"comment markers inside quotes are text", "a { x: \"/* no */\"; }", {{"a", "x", "/* no */"}}, {}},
    {"quotes removed once, inner delimiters plain",
     "a { x: \"1;2}\"; y: 'it''s'; z: \"\"; w: \"a\" b }",
     {{"a", "x", "1;2}"}, {"a", "y", "it''s"}, {"a", "z", ""}, {"a", "w", "\"a\" b"}},
     {}},
    {"unclosed quote ends with its line",
     "a { w: \"half }\n; v: 1 }\nb { k: v }",
     {{"a", "v", nullptr}, {"b", "k", "v"}},
     {"t.css:1: skipped rule: unclosed quote"}},
    {"values are trimmed, inner spaces kept", "a { font-family :   DejaVu Sans   ; }", {{"a", "font-family", "DejaVu Sans"}}, {}},
    {"empty value is set", "a { x: ; }", {{"a", "x", ""}}, {}},
    {"later rule overrides and adds",
     "a { x: 1; y: 2 }\nb { x: 9 }\na { x: 3; z: 4 }",
     {{"a", "x", "3"}, {"a", "y", "2"}, {"a", "z", "4"}, {"b", "x", "9"}},
     {}},
    {"declaration without colon skips the whole rule",
     "a { x: 1 }\nb {\n  y: 2;\n  broken;\n}\nc { z: 3 }",
     {{"a", "x", "1"}, {"b", "y", nullptr}, {"c", "z", "3"}},
     {"t.css:4: skipped rule: declaration without ':'"}},
    {"declaration without key", "\n\na { : 1 }\nb { k: v }", {{"a", "", nullptr}, {"b", "k", "v"}},
     {"t.css:3: skipped rule: declaration without a key"}},
    {"empty selector in a list", "a, , b { x: 1 }\nc { x: 2 }", {{"a", "x", nullptr}, {"b", "x", nullptr}, {"c", "x", "2"}},
     {"t.css:1: skipped rule: empty selector"}},
    {"rule with no selector", "{ x: 1 }\nc { x: 2 }", {{"c", "x", "2"}}, {"t.css:1: skipped rule: empty selector"}},
    {"missing closing brace: next rule still read",
     "a { x: 1;\nb { y: 2 }\nc { z: 3 }",
     {{"a", "x", nullptr}, {"b", "y", "2"}, {"c", "z", "3"}},
     {"t.css:1: skipped rule: no '}'"}},
    {"missing closing brace at the end", "a { x: 1 }\n\nb { y: 2", {{"a", "x", "1"}, {"b", "y", nullptr}},
     {"t.css:3: skipped rule: no '}'"}},
    {"stray closing brace", "junk }\na { x: 1 }", {{"a", "x", "1"}}, {"t.css:1: skipped rule: no '{'"}},
    {"trailing selector without a block", "a { x: 1 }\n\n  dangling", {{"a", "x", "1"}}, {"t.css:3: skipped rule: no '{'"}},
    {"CRLF and lone CR line ends count lines", "a { x: 1 }\r\n\rb { ;; k }", {{"a", "x", "1"}},
     {"t.css:3: skipped rule: declaration without ':'"}},
    {"byte-order mark ignored", "\xEF\xBB\xBF" "button { k: v }", {{"button", "k", "v"}}, {}},
    {"UTF-8 values", "a { label: \"h\xC3\xA9llo \xE2\x82\xAC\" }", {{"a", "label", "h\xC3\xA9llo \xE2\x82\xAC"}}, {}},
    {"empty file", "", {{"a", "x", nullptr}}, {}},
    {"only comments and space", " /* a { x: 1 } */ \n\t", {{"a", "x", nullptr}}, {}},
    {"unclosed comment ends the sheet", "a { x: 1 } /* b { y: 2 }", {{"a", "x", "1"}, {"b", "y", nullptr}}, {}},
};

// The case name becomes part of the test name, where googletest takes only letters, digits and
// underscores, so other characters turn into underscores. Two cases whose names differ only in
// such characters would clash.
INSTANTIATE_TEST_SUITE_P(Css, SheetTable, ::testing::ValuesIn(kSheets), [](const auto& info) {
  std::string n = info.param.name;
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

TEST(SkinCss, UnknownSelectorAndKey) {
  CSkinCss css;
  css.LoadText("a { x: 1 }");
  EXPECT_EQ(css.getStyleHints(CString(u"b")), nullptr);
  // The selector lookup can return null, so it is checked before the chained call below; an
  // unknown key gives an empty string instead.
  ASSERT_NE(css.getStyleHints(CString(u"a")), nullptr);
  EXPECT_TRUE(css.getStyleHints(CString(u"a"))->getStyle(CString(u"y")).IsEmpty());
}

TEST(SkinCss, LoadReplacesEarlierRules) {
  CSkinCss css;
  // "bad" has no block and raises a warning, so the second load has both a rule and a warning to
  // clear.
  css.LoadText("a { x: 1 }\nbad");
  css.LoadText("b { x: 2 }");
  EXPECT_EQ(css.getStyleHints(CString(u"a")), nullptr);
  EXPECT_NE(css.getStyleHints(CString(u"b")), nullptr);
  EXPECT_TRUE(css.warnings().empty());
}

class SkinFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("FETTLE_TEST_TMP");
    // The running test's name is part of the path, so tests of this fixture do not share files.
    // Clearing the folder first keeps a sheet from an earlier run from being read.
    root_ = std::filesystem::path(tmp ? tmp : "/tmp") / "skincss" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "skins" / "blue");
    g_Setting->reset();
  }
  // g_Setting outlives the test, so the page path and skin name set in a test must not reach later
  // ones.
  void TearDown() override { g_Setting->reset(); }
  std::filesystem::path root_;
};

TEST_F(SkinFiles, CurrentSkinSheetFollowsSettings) {
  // The unnamed stream is destroyed at the end of this statement, which writes out and closes the
  // file before anything loads it.
  std::ofstream(root_ / "skins" / "blue" / "skin.css") << "button { font-color: blue }";
  // The sheet is found from these two settings: the page path, then "skins", the skin name and
  // "skin.css".
  g_Setting->setPagePath(CString(root_.string()));
  g_Setting->setSkinName(CString(u"blue"));
  ASSERT_TRUE(LoadCurrentSkinCss());
  ASSERT_NE(g_SkinCss, nullptr);
  EXPECT_EQ(g_SkinCss->getStyleHints(CString(u"button"))->getStyle(CString(u"font-color")).ToUtf8(), "blue");

  // A skin without a sheet leaves none loaded, not the previous one.
  g_Setting->setSkinName(CString(u"missing"));
  EXPECT_FALSE(LoadCurrentSkinCss());
  EXPECT_EQ(g_SkinCss, nullptr);
}

TEST_F(SkinFiles, WarningsNameTheFile) {
  const auto path = root_ / "skins" / "blue" / "skin.css";
  std::ofstream(path) << "a { x: 1 }\nb { y }\n";
  CSkinCss css;
  ASSERT_TRUE(css.LoadFile(CString(path.string())));
  // Must stop the test on a wrong count, since the next line indexes the list.
  ASSERT_EQ(css.warnings().size(), 1u);
  EXPECT_EQ(css.warnings()[0], path.string() + ":2: skipped rule: declaration without ':'");
  EXPECT_FALSE(css.LoadFile(CString((root_ / "nope.css").string())));
  EXPECT_FALSE(css.LoadFile(CString(root_.string())));  // a folder
  // After the failed loads the rule for "a" read earlier is gone too, so a failure does not leave
  // old styles in force.
  EXPECT_EQ(css.selectorCount(), 0u);
}

}  // namespace
