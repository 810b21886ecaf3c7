/*
 * Checks the parsers for action scripts, key names and command lines, on accepted input and on
 * refused input. The action and option parsers fill an output object and explain a refusal in a
 * message, which is compared word for word; the key parser gives just a yes or no. Tests with many
 * inputs walk a table, and each case starts with fresh output objects, so nothing left by one can
 * sway the next.
 */
#include <gtest/gtest.h>

#include "apps/lumen/actions.h"
#include "apps/lumen/options.h"
#include "platform/base/winconst.h"

namespace {

using lumen::Action;
using lumen::ActionKind;

TEST(Actions, EveryActionParses) {
  std::string text =
      "# comment\n"
      "\n"
      "move 10 20\n"
      "down 1 2 right\n"
      "up 3 4 left\n"
      "click 5 6\n"
      "dblclick 7 8\n"
      "wheel 9 10 -120\n"
      "key ctrl+shift+F5\n"
      "keydown a\n"
      "keyup Return\n"
      "type hello  world\n"
      "wait 250\n"
      "eval 1 + 2\n"
      "expect x == 3\n"
      "shot out.png screen\n"
      "drop 1 2 /a /b\n"
      "lang fr\n"
      "skin dark\n"
      "resize 320 240\n";
  std::vector<Action> a;
  std::string err;
  ASSERT_TRUE(lumen::ParseActions(text, "t.txt", a, err)) << err;
  // Twenty lines give 18 actions, since the comment and the blank line yield none. The check stops
  // the test on a mismatch, because the reads below would run past the end of a shorter vector.
  ASSERT_EQ(a.size(), 18u);
  EXPECT_EQ(a[15].kind, ActionKind::Lang);
  EXPECT_EQ(a[15].text, "fr");
  EXPECT_EQ(a[16].kind, ActionKind::Skin);
  EXPECT_EQ(a[16].text, "dark");
  EXPECT_EQ(a[17].kind, ActionKind::Resize);
  EXPECT_EQ(a[17].x, 320);
  EXPECT_EQ(a[17].y, 240);
  EXPECT_EQ(a[0].kind, ActionKind::Move);
  EXPECT_EQ(a[0].line, 3);
  EXPECT_EQ(a[0].x, 10);
  EXPECT_EQ(a[0].y, 20);
  EXPECT_TRUE(a[1].right);
  EXPECT_FALSE(a[2].right);
  EXPECT_EQ(a[5].delta, -120);
  EXPECT_EQ(a[6].key.vk, UINT(VK_F5));
  EXPECT_TRUE(a[6].key.ctrl && a[6].key.shift && !a[6].key.alt);
  EXPECT_EQ(a[7].key.vk, UINT('A'));
  EXPECT_EQ(a[8].key.vk, UINT(VK_RETURN));
  // Both blanks must survive: the text is the rest of the line, not words joined again.
  EXPECT_EQ(a[9].text, "hello  world");
  EXPECT_EQ(a[10].ms, 250);
  EXPECT_EQ(a[11].text, "1 + 2");
  EXPECT_EQ(a[12].kind, ActionKind::Expect);
  EXPECT_TRUE(a[13].screen);
  EXPECT_EQ(a[13].text, "out.png");
  EXPECT_EQ(a[14].paths, (std::vector<std::string>{"/a", "/b"}));
}

// Paths with blanks go in quotes; droptext keeps the rest of the line with
// its escapes decoded.
TEST(Actions, DropsQuotePathsAndKeepText) {
  std::vector<Action> a;
  std::string err;
  ASSERT_TRUE(lumen::ParseActions("drop 1 2 \"/a b/c\" /d \"/q\\\"uote\\\\\" \"/ü ö\"\n"
                                  "droptext 3 4 two  blanks\\tand\\na line \\x\n"
                                  "dropformat Marker\n"
                                  "dropped none\n",
                                  "t.txt", a, err))
      << err;
  ASSERT_EQ(a.size(), 4u);
  EXPECT_EQ(a[0].paths, (std::vector<std::string>{"/a b/c", "/d", "/q\"uote\\", "/ü ö"}));
  EXPECT_EQ(a[1].kind, ActionKind::DropText);
  EXPECT_EQ(a[1].x, 3);
  // The parser receives \t and \n as two characters each and decodes them; the unknown \x keeps
  // its backslash.
  EXPECT_EQ(a[1].text, "two  blanks\tand\na line \\x");
  EXPECT_EQ(a[2].text, "Marker");
  EXPECT_EQ(a[3].kind, ActionKind::Dropped);
  EXPECT_EQ(a[3].text, "none");
}

// Actions take the accelerator spellings too, and accelerators the
// actions' (the accelerator side is tested with CLuTools).
TEST(Actions, KeyNamesInBothSpellings) {
  // Each row but the last pairs two spellings that must give the same code, in mixed letter case.
  // The last row instead holds the two ends of the function key range, where F24 is VK_F1 + 23.
  const std::pair<const char*, UINT> same[][2] = {
      {{"Esc", VK_ESCAPE}, {"Escape", VK_ESCAPE}},   {{"Back", VK_BACK}, {"Backspace", VK_BACK}},
      {{"Del", VK_DELETE}, {"delete", VK_DELETE}},   {{"Ins", VK_INSERT}, {"Insert", VK_INSERT}},
      {{"PgUp", VK_PRIOR}, {"PageUp", VK_PRIOR}},    {{"PgDn", VK_NEXT}, {"pagedown", VK_NEXT}},
      {{"Enter", VK_RETURN}, {"return", VK_RETURN}}, {{"F24", VK_F1 + 23}, {"f1", VK_F1}},
  };
  for (const auto& pair : same)
    for (const auto& [name, vk] : pair) {
      lumen::KeyChord k;
      EXPECT_TRUE(lumen::ParseKeyName(name, k)) << name;
      EXPECT_EQ(k.vk, vk) << name;
    }
  lumen::KeyChord k;
  ASSERT_TRUE(lumen::ParseKeyName("Control+Shift+L", k));
  EXPECT_TRUE(k.ctrl && k.shift && !k.alt && k.vk == UINT('L'));
  ASSERT_TRUE(lumen::ParseKeyName("ctrl+l", k));
  EXPECT_TRUE(k.ctrl && k.vk == UINT('L'));
}

TEST(Actions, BadLinesNameFileAndLine) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"jump 1 2", "t.txt:1: unknown action 'jump'"},
      {"\nmove 1", "t.txt:2: move needs X Y"},
      {"click 1 2 middle", "t.txt:1: click needs X Y [left|right]"},
      {"wheel 1 2", "t.txt:1: wheel needs X Y DELTA"},
      {"key hyper+a", "t.txt:1: unknown key 'hyper+a'"},
      {"key F25", "t.txt:1: unknown key 'F25'"},
      {"lang", "t.txt:1: lang needs CODE"},
      {"skin a b", "t.txt:1: skin needs NAME"},
      {"resize 10", "t.txt:1: resize needs W H, each from 1 to 8192"},
      {"resize 0 10", "t.txt:1: resize needs W H, each from 1 to 8192"},
      {"wait -5", "t.txt:1: wait needs MS"},
      {"wait soon", "t.txt:1: wait needs MS"},
      {"expect", "t.txt:1: expect needs a script"},
      {"shot a.png window", "t.txt:1: shot needs FILE [screen]"},
      {"drop 1 2", "t.txt:1: drop needs X Y PATH..."},
      {"drop 1 2 \"/a b", "t.txt:1: drop: a quote that does not close"},
      {"drop 1 2 \"\"", "t.txt:1: drop: an empty path"},
      {"droptext 1 2", "t.txt:1: droptext needs X Y TEXT"},
      {"dropformat", "t.txt:1: dropformat needs NAME"},
      {"dropped maybe", "t.txt:1: dropped needs none or copy"},
      {"move 1x 2", "t.txt:1: move needs X Y"},
  };
  for (const Case& c : cases) {
    std::vector<Action> a;
    std::string err;
    EXPECT_FALSE(lumen::ParseActions(c.text, "t.txt", a, err)) << c.text;
    EXPECT_EQ(err, c.error) << c.text;
  }
}

TEST(Actions, KeyNames) {
  // The refused rows hold 0 as a filler, since vk is compared only when ok is true. They cover a
  // number below the range (F0), a chord with nothing after the plus, and a modifier standing
  // alone.
  struct Case {
    const char* name;
    UINT vk;
    bool ok;
  } cases[] = {{"a", 'A', true},          {"Z", 'Z', true},         {"7", '7', true},
               {"Escape", VK_ESCAPE, true}, {"space", VK_SPACE, true}, {"PageDown", VK_NEXT, true},
               {"F1", VK_F1, true},        {"F12", VK_F12, true},     {"alt+Tab", VK_TAB, true},
               {"F0", 0, false},           {"ctrl+", 0, false},       {"", 0, false},
               {"+", 0, false},            {"Shift", 0, false}};
  for (const Case& c : cases) {
    lumen::KeyChord k;
    EXPECT_EQ(lumen::ParseKeyName(c.name, k), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(k.vk, c.vk) << c.name;
    }
  }
}

TEST(Options, CommandLines) {
  // The page may stand before or after the options, as the first two rows show. A size with a zero
  // side is refused like one that is no size at all.
  struct Case {
    std::vector<const char*> argv;
    bool ok;
    const char* error;
  } cases[] = {
      {{"lumen", "p.xul", "--headless", "--size", "320x200"}, true, ""},
      {{"lumen", "--skin", "dark", "p.xul", "--actions", "-"}, true, ""},
      {{"lumen"}, false, "no page given"},
      {{"lumen", "p.xul", "--size", "big"}, false, "--size needs WxH, got 'big'"},
      {{"lumen", "p.xul", "--size", "0x10"}, false, "--size needs WxH, got '0x10'"},
      {{"lumen", "p.xul", "--skin"}, false, "--skin needs a value"},
      {{"lumen", "p.xul", "--frobnicate"}, false, "unknown option --frobnicate"},
      {{"lumen", "a.xul", "b.xul"}, false, "more than one page given"},
  };
  for (const Case& c : cases) {
    lumen::Options o;
    std::string err;
    EXPECT_EQ(lumen::ParseOptions(int(c.argv.size()), c.argv.data(), o, err), c.ok) << c.argv.size();
    // Compared for accepted lines too, so a successful parse must leave the message empty.
    EXPECT_EQ(err, c.error);
  }
  lumen::Options o;
  std::string err;
  const char* argv[] = {"lumen", "p.xul", "--headless", "--size", "320x200", "--lang", "de"};
  // The 7 is the number of entries in argv and has to change with that list.
  ASSERT_TRUE(lumen::ParseOptions(7, argv, o, err));
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.width, 320);
  EXPECT_EQ(o.height, 200);
  EXPECT_EQ(o.lang, "de");
  EXPECT_EQ(o.page, "p.xul");
}

}  // namespace
