// lumen's exit statuses and messages, run as a user would run it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// FETTLE_TEST_TMP picks the parent folder, and /tmp stands in when it is unset. The result of
// mkdir is ignored, so an existing folder is reused and files from an earlier run are still in it.
std::string TmpDir() {
  const char* t = std::getenv("FETTLE_TEST_TMP");
  std::string d = std::string(t ? t : "/tmp") + "/lumen-run";
  ::mkdir(d.c_str(), 0700);
  return d;
}

// The stream is a temporary, so the text is flushed and the file closed before the call returns,
// and a lumen process started next reads it whole. Binary mode writes the bytes as given, and an
// existing file is replaced.
void Write(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

struct Result {
  int status = -1;
  std::string out;  // standard output and error together
};

// popen hands the line to a shell, so args is shell text: it splits at spaces and may hold a
// redirection such as "< file". The final 2>&1 sends error messages down the same pipe, where the
// cases look for them.
Result RunLumen(const std::string& args) {
  std::string cmd = std::string(LUMEN_EXE) + " --headless " + args + " 2>&1";
  Result r;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[1024];
  while (std::fgets(buf, sizeof buf, p)) r.out += buf;
  // The loop above reads to the end of the output first; pclose then waits for the process and
  // returns its wait status, not its exit code.
  int st = ::pclose(p);
  // A process that did not exit normally gives -1, as does a failed popen. No case expects -1, so
  // neither can pass for a real status.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// clicks starts at 0 and the tests using this page send no click, so "clicks === 0" holds and
// "clicks === 5" fails.
const char* kPage =
    "<window id=\"main\" title=\"T\" width=\"200\" height=\"100\">\n"
    "  <script>var clicks = 0; function hit(x, y) { clicks++; lastX = x; }</script>\n"
    "</window>\n";

// The statuses told apart here are 0 for a completed run, 1 for a failed expect, and 2 for a page,
// action or option that could not be used.
TEST(LumenRun, ExitStatuses) {
  std::string d = TmpDir();
  Write(d + "/page.xul", std::string(kPage));
  Write(d + "/ok.txt", "expect clicks === 0\neval 6 * 7\n");
  Write(d + "/fail.txt", "expect clicks === 0\nexpect clicks === 5\nexpect false\n");
  Write(d + "/bad.txt", "expect true\nfly 1 2\n");
  Write(d + "/broken.xul", "<window>\n  <script>\n</window>\n");
  Write(d + "/unknown.xul", "<window>\n\n  <sprocket/>\n</window>\n");
  Write(d + "/syntax.xul", "<window>\n<script>\nfunction (\n</script>\n</window>\n");
  Write(d + "/missingsrc.xul", "<window>\n<script src=\"nope.js\"/>\n</window>\n");
  Write(d + "/noshot.txt", "expect true\nshot " + d + "/no/such/folder/x.png\nexpect false\n");
  Write(d + "/nolang.txt", "lang xx\nexpect false\n");
  Write(d + "/badlang.txt", "lang ../en\n");
  Write(d + "/noskin.txt", "skin nosuchskin\n");
  Write(d + "/badsize.txt", "resize 20000 10\n");
  // The second line would fail if it ran. The expected status 0 therefore shows that nothing after
  // close() is carried out.
  Write(d + "/close.txt", "eval close()\nexpect false\n");

  struct Case {
    std::string args;
    int status;
    // An empty needle is found in any output, even none, so the plain close case checks the status
    // alone.
    std::string needle;  // in the output
  } cases[] = {
      {d + "/page.xul --actions " + d + "/ok.txt", 0, "42"},
      {d + "/page.xul --actions " + d + "/fail.txt", 1, "fail.txt:2: expect failed: clicks === 5"},
      {d + "/page.xul --actions " + d + "/bad.txt", 2, "bad.txt:2: unknown action 'fly'"},
      {d + "/page.xul --actions " + d + "/none.txt", 2, "none.txt"},
      {d + "/nosuch.xul", 2, "nosuch.xul"},
      {d + "/broken.xul", 2, "broken.xul:"},
      {d + "/unknown.xul", 2, "unknown.xul:3: unknown tag <sprocket>"},
      {d + "/syntax.xul", 2, "syntax.xul:3"},
      {d + "/missingsrc.xul", 2, "nope.js"},
      {d + "/page.xul --plugin " + d + "/nosuch.so", 2, "nosuch.so"},
      {d + "/page.xul --plugin " + std::string(NOENTRY_LIB), 2, "has no entry 'getdevops'"},
      {d + "/page.xul --skin nosuchskin", 2, "nosuchskin"},
      {d + "/page.xul --bogus", 2, "unknown option --bogus"},
      // No failure passes for success: a shot not written, a language or
      // skin that cannot be read, a size past the limits.
      {d + "/page.xul --actions " + d + "/noshot.txt", 2, "noshot.txt:2: the screenshot was not written"},
      {d + "/page.xul --actions " + d + "/nolang.txt", 2, "nolang.txt:1: " + d + "/lang/xx.lang: cannot read"},
      {d + "/page.xul --actions " + d + "/badlang.txt", 2, "badlang.txt:1: '../en': not a language name"},
      {d + "/page.xul --actions " + d + "/noskin.txt", 2, "noskin.txt:1: "},
      {d + "/page.xul --actions " + d + "/badsize.txt", 2, "badsize.txt:1: resize needs W H, each from 1 to 8192"},
      // close() ends the run at once, successfully; a screenshot still
      // asked for cannot be taken then.
      {d + "/page.xul --actions " + d + "/close.txt", 0, ""},
      {d + "/page.xul --actions " + d + "/close.txt --screenshot " + d + "/late.png", 2, "closed before the screenshot"},
  };
  // EXPECT lets the remaining cases run after a failure, and the printed args tell which case it
  // was.
  for (const Case& c : cases) {
    Result r = RunLumen(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.needle), std::string::npos) << c.args << "\n" << r.out;
  }
}

TEST(LumenRun, ClickCallsThePageHandlerAndShotWritesPng) {
  std::string d = TmpDir();
  Write(d + "/click.xul",
        "<window width=\"120\" height=\"80\" onclick=\"hit\">\n"
        "<script>var clicks = 0, lastX = -1; function hit(x, y) { clicks++; lastX = x; }</script>\n"
        "</window>\n");
  std::string shot = d + "/click.png";
  // The folder outlives a run, so without this an old screenshot could satisfy the PNG check
  // below.
  std::remove(shot.c_str());
  Write(d + "/click.txt", "click 30 40\nexpect clicks === 1 && lastX === 30\nshot " + shot + "\n");
  Result r = RunLumen(d + "/click.xul --actions " + d + "/click.txt");
  EXPECT_EQ(r.status, 0) << r.out;
  std::ifstream png(shot, std::ios::binary);
  // Zero-filled, so a missing or short file compares unequal instead of reading unset bytes.
  char magic[8] = {};
  png.read(magic, 8);
  // A PNG file starts with one non-text byte followed by the letters PNG, hence the offset of 1.
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");
}

// The input of the last action goes through the loop like any other: the
// page's accelerators see its keys before the run ends.
TEST(LumenRun, LastActionKeysReachTheAccelerators) {
  std::string d = TmpDir();
  Write(d + "/accel.xul",
        "<window width=\"120\" height=\"80\">\n"
        "<menu id=\"m\" label=\"M\"><item label=\"Open\" accelerate=\"Ctrl+O\" onclick=\"opened\"/></menu>\n"
        "<script>function opened() { print('opened by key'); }</script>\n"
        "</window>\n");
  Write(d + "/accel.txt", "key ctrl+o\n");
  Result r = RunLumen(d + "/accel.xul --actions " + d + "/accel.txt");
  EXPECT_EQ(r.status, 0) << r.out;
  // Status 0 alone would not show that the handler ran; the text it prints does.
  EXPECT_NE(r.out.find("opened by key"), std::string::npos) << r.out;
}

TEST(LumenRun, ActionsFromStandardInput) {
  std::string d = TmpDir();
  Write(d + "/page.xul", std::string(kPage));
  Write(d + "/stdin.txt", "wait 100\nexpect typeof hit === 'function'\n");
  // The dash takes the place of the actions file, and the shell feeds stdin.txt to standard input.
  Result r = RunLumen(d + "/page.xul --actions - < " + d + "/stdin.txt");
  EXPECT_EQ(r.status, 0) << r.out;
}

}  // namespace
