/*
 * The tests feed page text or files to the markup loader and check the element tree it fills in or
 * the exact error message. Line numbers get the most attention, since elements, their text and
 * errors all carry them. A failed text load must also leave the root element empty.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/skin/markup.h"

namespace {

using lumen::LoadMarkupFile;
using lumen::LoadMarkupText;
using lumen::MarkupElement;

// Element lines count \n, \r\n and a lone \r alike, deep into a long page.
TEST(Markup, LinesWithEveryLineEnd) {
  const char* ends[] = {"\n", "\r\n", "\r"};
  for (const char* nl : ends) {
    std::string page = std::string("<window>") + nl;
    for (int i = 0; i < 3000; ++i) page += std::string("  <leaf/>") + nl;
    page += "</window>";
    MarkupElement root;
    std::string error;
    ASSERT_TRUE(LoadMarkupText(page, "p.xul", root, error)) << error;
    ASSERT_EQ(root.children.size(), 3000u);
    EXPECT_EQ(root.children[0].line, 2);
    EXPECT_EQ(root.children[2999].line, 3001);
  }
}

TEST(Markup, GoodPageTree) {
  // The trailing numbers are the lines of the page. The line of an element is where its tag opens,
  // so the window is on 3 although its attributes run on to 4.
  const std::string page =
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"  // 1
      "<!-- a comment -->\n"                                        // 2
      "<window id=\"main\" title=\"A &amp; B &#x263A;\" width=\"400\"\n"  // 3
      "        height=\"300\">\n"                                   // 4
      "  <script src=\"page.js\"/>\n"                               // 5
      "  <panel id=\"p\" left=\"1\" top=\"2\">\r\n"                 // 6
      "    <button id=\"ok\" label=\"h\xC3\xA9\" onclick=\"okClicked\"/><?pi ignored?>\n"  // 7
      "  </panel>\n"                                                // 8
      "  <script><![CDATA[\n"                                      // 9
      "    if (a < 2 && b) print('x');\n"                           // 10
      "]]></script>\n"                                              // 11
      "</window>\n";

  MarkupElement root;
  std::string error;
  ASSERT_TRUE(LoadMarkupText(page, "page.xul", root, error)) << error;
  EXPECT_TRUE(error.empty());
  EXPECT_EQ(root.tag, "window");
  EXPECT_EQ(root.line, 3);
  ASSERT_EQ(root.attributes.size(), 4u);
  // Order as written, entities decoded.
  const char16_t* names[] = {u"id", u"title", u"width", u"height"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(root.attributes[std::size_t(i)].first, CString(names[i]));
  EXPECT_EQ(root.attribute(CString(u"title")), CString(u"A & B \u263A"));
  EXPECT_TRUE(root.attribute(CString(u"absent")).IsEmpty());
  EXPECT_FALSE(root.hasAttribute(CString(u"absent")));

  ASSERT_EQ(root.children.size(), 3u);
  const MarkupElement& script1 = root.children[0];
  EXPECT_EQ(script1.tag, "script");
  EXPECT_EQ(script1.line, 5);
  EXPECT_EQ(script1.attribute(CString(u"src")), CString(u"page.js"));
  EXPECT_TRUE(script1.text.IsEmpty());
  // Zero marks an element without text, as real lines start at 1.
  EXPECT_EQ(script1.textLine, 0);

  const MarkupElement& panel = root.children[1];
  EXPECT_EQ(panel.line, 6);
  ASSERT_EQ(panel.children.size(), 1u);
  const MarkupElement& button = panel.children[0];
  EXPECT_EQ(button.tag, "button");
  EXPECT_EQ(button.line, 7);
  EXPECT_EQ(button.attribute(CString(u"label")), CString(u"h\u00e9"));
  EXPECT_EQ(button.attribute(CString(u"onclick")), CString(u"okClicked"));
  EXPECT_TRUE(button.children.empty());

  const MarkupElement& script2 = root.children[2];
  EXPECT_EQ(script2.line, 9);
  EXPECT_EQ(script2.textLine, 9);
  EXPECT_EQ(script2.text, CString(u"\n    if (a < 2 && b) print('x');\n"));
}

TEST(Markup, TagCaseKeptAndRootCaseFree) {
  MarkupElement root;
  std::string error;
  // The root is accepted in any case, but every name keeps the case it was written in. Text that
  // follows a child still belongs to the parent, with its entities decoded.
  ASSERT_TRUE(LoadMarkupText("<Window><BUTTON Id='x'/>text &lt;here&gt;</Window>", "p", root, error)) << error;
  EXPECT_EQ(root.tag, "Window");
  ASSERT_EQ(root.children.size(), 1u);
  EXPECT_EQ(root.children[0].tag, "BUTTON");
  EXPECT_EQ(root.children[0].attributes[0].first, CString(u"Id"));
  EXPECT_EQ(root.text, CString(u"text <here>"));
}

struct BadCase {
  const char* name;
  std::string text;
  std::string error;  // the whole message
};

class BadPages : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadPages, ErrorNamesFileAndLine) {
  const BadCase& c = GetParam();
  MarkupElement root;
  // The old tag shows that a failed load clears the element it was given.
  root.tag = "stale";
  std::string error;
  EXPECT_FALSE(LoadMarkupText(c.text, "bad.xul", root, error));
  EXPECT_EQ(error, c.error);
  EXPECT_TRUE(root.tag.empty());
  EXPECT_TRUE(root.children.empty());
}

std::string Nested(int depth) {
  std::string s = "<window>";
  for (int i = 0; i < depth; ++i) s += "\n<panel>";
  for (int i = 0; i < depth; ++i) s += "</panel>";
  return s + "</window>";
}

// The garbage case passes its length, 17, because the text holds zero bytes and would otherwise
// end at the first one. In the depth case the last panel is one level too deep, at level and line
// kMaxMarkupDepth + 1. The names become parts of test names, so they may hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Errors, BadPages,
    ::testing::Values(
        BadCase{"empty", "", "bad.xul:1: no root element"},
        BadCase{"only_bom_and_space", "\xEF\xBB\xBF\n  \n", "bad.xul:3: no root element"},
        BadCase{"only_a_comment", "<!-- x -->\n", "bad.xul:2: no root element"},
        BadCase{"unclosed_tag", "<window>\n  <panel>\n    <button/>\n</window>\n",
                "bad.xul:4: Start-end tags mismatch"},
        // At the end of the text the fault is on the last character's line.
        BadCase{"unclosed_at_end", "<window>\n<panel>\n", "bad.xul:2: Start-end tags mismatch"},
        BadCase{"bad_attribute", "<window>\n\n<button id=ok/>\n</window>", "bad.xul:3: Error parsing element attribute"},
        BadCase{"wrong_root", "\n<page id=\"x\"/>", "bad.xul:2: the root element is <page>, not <window>"},
        BadCase{"two_roots", "<window/>\n<window/>", "bad.xul:2: a second root element <window>"},
        BadCase{"binary_garbage", std::string("\x00\x01\xFF\xFE<\x80\x90>\x00 garbage", 17), "bad.xul:1: no root element"},
        BadCase{"binary_tag", "\n<\x01\xFF>", "bad.xul:2: Could not determine tag type"},
        BadCase{"too_deep", Nested(lumen::kMaxMarkupDepth),
                "bad.xul:" + std::to_string(lumen::kMaxMarkupDepth + 1) + ": elements nested deeper than " +
                    std::to_string(lumen::kMaxMarkupDepth)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Markup, DeepButAllowedNesting) {
  MarkupElement root;
  std::string error;
  // One panel fewer than in the failing case: with the window this makes exactly kMaxMarkupDepth
  // levels, the deepest nesting allowed.
  EXPECT_TRUE(LoadMarkupText(Nested(lumen::kMaxMarkupDepth - 1), "p", root, error)) << error;
}

TEST(Markup, Files) {
  const char* tmp = std::getenv("FETTLE_TEST_TMP");
  const auto dir = std::filesystem::path(tmp ? tmp : "/tmp") / "markup";
  std::filesystem::create_directories(dir);
  const std::string good = (dir / "good.xul").string();
  const std::string bad = (dir / "bad.xul").string();
  // Both streams are temporaries, so the files are flushed and closed before they are loaded.
  std::ofstream(good) << "<window id=\"w\">\n  <static id=\"s\"/>\n</window>\n";
  std::ofstream(bad) << "<window>\n<static>\n";

  MarkupElement root;
  std::string error;
  ASSERT_TRUE(LoadMarkupFile(CString(good), root, error)) << error;
  ASSERT_EQ(root.children.size(), 1u);
  EXPECT_EQ(root.children[0].line, 2);

  EXPECT_FALSE(LoadMarkupFile(CString(bad), root, error));
  // Errors in the markup start with the path as it was passed in, followed by the line. A file
  // that cannot be read has no line to name, so only the path is given.
  EXPECT_EQ(error, bad + ":2: Start-end tags mismatch");
  const std::string missing = (dir / "missing.xul").string();
  EXPECT_FALSE(LoadMarkupFile(CString(missing), root, error));
  EXPECT_EQ(error, missing + ": cannot read the file");
  // On some platforms a folder can be opened like a file, so it is checked separately and must
  // give the same message as a missing file.
  EXPECT_FALSE(LoadMarkupFile(CString(dir.string()), root, error));
  EXPECT_EQ(error, dir.string() + ": cannot read the file");
}

}  // namespace
