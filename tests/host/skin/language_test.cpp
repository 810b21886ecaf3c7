/*
 * Each test writes .lang files into a folder of its own, points the global settings at it and
 * looks keys up. The lookup reads the file by itself on first use and keeps the table until the
 * language or page folder changes or a reload is asked for.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/skin/language.h"
#include "host/skin/setting.h"

namespace {

class Language : public ::testing::Test {
 protected:
  // The folder is emptied first so that files from an earlier run cannot answer a lookup.
  void SetUp() override {
    const char* tmp = std::getenv("FETTLE_TEST_TMP");
    page_ = std::filesystem::path(tmp ? tmp : "/tmp") / "language" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(page_);
    std::filesystem::create_directories(page_ / "lang");
    g_Setting->reset();
    g_Setting->setPagePath(CString(page_.string()));
  }
  void TearDown() override {
    g_Setting->reset();
    // Reloading after the reset keeps this test's table from reaching the next test.
    lumen::ReloadLanguage();
  }
  void Write(const char* code, const std::string& text) {
    std::ofstream(page_ / "lang" / (std::string(code) + ".lang"), std::ios::binary) << text;
  }
  static std::string T(const char* key) { return LoadQuorString(CString(key)).ToUtf8(); }
  std::filesystem::path page_;
};

TEST_F(Language, FileFormat) {
  Write("en",
        "\xEF\xBB\xBF# a comment\n"
        "ok=OK\r\n"
        "  cancel  =   Cancel me  \n"
        "\n"
        "   # indented comment=not a key\n"
        "eq=a=b\n"
        "multi=one\\ntwo\\tend \\\\n \\q\n"
        "dup=first\n"
        "dup=second\n"
        "no equals sign\n"
        "=orphan value\n"
        "empty=\n"
        "uni=h\xC3\xA9llo");
  EXPECT_EQ(T("ok"), "OK");
  EXPECT_EQ(T("cancel"), "Cancel me");
  EXPECT_EQ(T("eq"), "a=b");
  EXPECT_EQ(T("multi"), "one\ntwo\tend \\n \\q");
  EXPECT_EQ(T("dup"), "second");
  EXPECT_EQ(T("uni"), "h\xC3\xA9llo");
  // A key with an empty value gives empty text, unlike a missing key, which gives itself.
  EXPECT_EQ(T("empty"), "");
  EXPECT_EQ(T("# indented comment"), "# indented comment");
  EXPECT_EQ(T("no equals sign"), "no equals sign");
}

TEST_F(Language, MissingKeyGivesTheKey) {
  Write("en", "ok=OK\n");
  EXPECT_EQ(T("Unknown Key"), "Unknown Key");
  EXPECT_EQ(LoadQuorStringW(CString(u"Unknown")), CString(u"Unknown"));
  EXPECT_TRUE(LoadQuorString(CString(u"Unknown"), true).IsEmpty());
  EXPECT_EQ(LoadQuorString(CString(u"ok"), true), CString(u"OK"));
  // Keys are exact.
  EXPECT_EQ(T("OK"), "OK");
  // A lookup that ignored case would give "OK" here.
  EXPECT_EQ(T("Ok"), "Ok");
}

TEST_F(Language, SwitchingLanguageReloads) {
  Write("en", "hello=Hello\nonly_en=English\n");
  Write("fr", "hello=Bonjour\n");
  EXPECT_EQ(T("hello"), "Hello");
  // No reload is called: the next lookup has to notice the change.
  g_Setting->setLanguage(CString(u"fr"));
  EXPECT_EQ(T("hello"), "Bonjour");
  // Nothing of the English table survives the switch.
  EXPECT_EQ(T("only_en"), "only_en");
  EXPECT_TRUE(lumen::LoadLanguage(CString(u"en")));
  EXPECT_EQ(T("hello"), "Hello");
  EXPECT_FALSE(lumen::LoadLanguage(CString(u"de")));
  // The failed load also drops the English table, so the key comes back.
  EXPECT_EQ(T("hello"), "hello");
}

TEST_F(Language, MovingThePageFolderReloads) {
  Write("en", "k=first page\n");
  EXPECT_EQ(T("k"), "first page");
  const auto other = page_ / "other";
  std::filesystem::create_directories(other / "lang");
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // lookup.
  std::ofstream(other / "lang" / "en.lang") << "k=second page\n";
  g_Setting->setPagePath(CString(other.string()));
  EXPECT_EQ(T("k"), "second page");
}

TEST_F(Language, ChangedFileNeedsReload) {
  Write("en", "k=old\n");
  EXPECT_EQ(T("k"), "old");
  Write("en", "k=new\n");
  EXPECT_EQ(T("k"), "old");  // read once, not on every lookup
  EXPECT_TRUE(lumen::ReloadLanguage());
  EXPECT_EQ(T("k"), "new");
}

}  // namespace
