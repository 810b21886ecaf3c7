/*
 * Checks the diagnostic log by writing records and reading the files back. The fixture points
 * TMPDIR at an empty folder, where DiagLogPath(1) names the current file and DiagLogPath(2) the
 * one it is moved to. Records are appended to the first file until it passes 8192 bytes; it then
 * replaces the second, and the next record starts a new first file.
 */
#include "script/diaglog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Points TMPDIR at a fresh folder for the duration of a test.
class DiagLog : public testing::Test {
 protected:
  void SetUp() override {
    const char* base = std::getenv("FETTLE_TEST_TMP");
    // Worked out before TMPDIR is changed, because temp_directory_path reads that variable itself.
    dir_ = fs::path(base && *base ? base : fs::temp_directory_path().string()) /
           ("diaglog-" + std::to_string(::getpid()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    if (const char* old = std::getenv("TMPDIR")) saved_ = old;
    // Kept apart from saved_ so that TearDown can tell an unset TMPDIR from an empty one.
    hadTmp_ = std::getenv("TMPDIR") != nullptr;
    ::setenv("TMPDIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    if (hadTmp_)
      ::setenv("TMPDIR", saved_.c_str(), 1);
    else
      ::unsetenv("TMPDIR");
    fs::remove_all(dir_);
  }
  fs::path log(int generation) const { return fettle::DiagLogPath(generation); }

  fs::path dir_;
  std::string saved_;
  bool hadTmp_ = false;
};

TEST_F(DiagLog, FileIsNamedAfterTheHostModuleInTheTemporaryFolder) {
  fs::path one = log(1), two = log(2);
  ASSERT_FALSE(one.empty());
  EXPECT_EQ(one.parent_path(), dir_);
  EXPECT_EQ(two.parent_path(), dir_);
  EXPECT_TRUE(one.string().ends_with(".1.log"));
  // The 6 characters cut off are the suffix ".1.log".
  EXPECT_EQ(two.string(), one.string().substr(0, one.string().size() - 6) + ".2.log");
}

TEST_F(DiagLog, BadCallWritesAHeaderLineAndAnEmptyLine) {
  // The header ends with this value as eight hexadecimal digits, 0000002a.
  SetLastError(0x2a);
  fettle::DiagLogBadCall();
  std::string text = readAll(log(1));
  static const std::regex header(
      R"(diaglog_test\.cpp\(\d+\): \d{4}/\d\d/\d\d \d\d:\d\d:\d\d 0000002a\n\n)");
  EXPECT_TRUE(std::regex_match(text, header)) << text;
  EXPECT_EQ((fs::status(log(1)).permissions() & fs::perms::others_all), fs::perms::none);
}

TEST_F(DiagLog, LongTextIsCut) {
  fettle::WriteDiagLogText(CString(u'x', 3000));
  // Of 3000 characters 1023 remain, which makes 1024 bytes with the newline.
  EXPECT_EQ(readAll(log(1)), std::string(1023, 'x') + "\n");
}

TEST_F(DiagLog, FileMovesToTheSecondNamePast8192Bytes) {
  const std::string line(99, 'a');  // 100 bytes a record with its newline
  // 81 records give 8100 bytes, still under the limit; the 82nd crosses it.
  for (int i = 0; i < 81; ++i) fettle::WriteDiagLogText(CString(line));
  EXPECT_EQ(fs::file_size(log(1)), 8100u);
  EXPECT_FALSE(fs::exists(log(2)));

  { std::ofstream(log(2)) << "older"; }
  fettle::WriteDiagLogText(CString(line));  // 8200 bytes: moved, replacing the older file
  EXPECT_FALSE(fs::exists(log(1)));
  EXPECT_EQ(fs::file_size(log(2)), 8200u);

  fettle::WriteDiagLogText(CString(u"next"));
  EXPECT_EQ(readAll(log(1)), "next\n");
  EXPECT_EQ(fs::file_size(log(2)), 8200u);
}

TEST_F(DiagLog, PlantedLinkIsNotFollowed) {
  fs::path target = dir_ / "victim";
  { std::ofstream(target) << "keep"; }
  fs::create_symlink(target, log(1));
  // True comes back although nothing was written, so the result does not tell whether a record was
  // stored.
  EXPECT_TRUE(fettle::WriteDiagLogText(CString(u"record")));
  EXPECT_EQ(readAll(target), "keep");
  EXPECT_TRUE(fs::is_symlink(log(1)));
}

TEST_F(DiagLog, TooLongTemporaryFolderDropsTheRecord) {
  // 240 characters still fit one folder name, but the complete log path becomes too long and
  // DiagLogPath returns an empty string.
  fs::path deep = dir_ / std::string(240, 'd');
  fs::create_directories(deep);
  ::setenv("TMPDIR", deep.c_str(), 1);
  EXPECT_EQ(fettle::DiagLogPath(1), "");
  EXPECT_TRUE(fettle::WriteDiagLogText(CString(u"dropped")));
  EXPECT_TRUE(fs::is_empty(deep));
}

}  // namespace
