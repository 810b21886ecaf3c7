/*
 * Appends diagnostic records to a small log in the temporary folder and keeps one older
 * generation. DiagLogPath builds the name from TMPDIR, or /tmp, and the host module's file name.
 * WriteDiagLogText opens, appends, closes and, if needed, rotates within one call, and
 * DiagLogBadCall sends both its lines through it.
 */
#include "script/diaglog.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "host/document/accel.h"

namespace fettle {
namespace {

constexpr std::size_t kMaxPath = 250;
constexpr long kRotateAt = 8192;

// The part of the host module's file name from the last slash on.
std::string hostModulePart() {
  Dl_info info{};
  // dladdr reports the module that contains a given address, so g_Haccel serves here as a landmark
  // for the host module.
  if (!dladdr(static_cast<const void*>(&g_Haccel), &info) || !info.dli_fname) return {};
  std::string name = info.dli_fname;
  auto slash = name.rfind('/');
  if (slash == std::string::npos) return {};
  return name.substr(slash);
}

std::string tempFolder() {
  const char* t = std::getenv("TMPDIR");
  std::string dir = (t && *t) ? t : "/tmp";
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

}  // namespace

std::string DiagLogPath(int generation) {
  std::string part = hostModulePart();
  if (part.empty()) return {};
  std::string dir = tempFolder();
  if (dir.size() + part.size() >= kMaxPath) return {};
  std::string path = dir + part;
  // The limit is checked without the suffix, so the finished path can reach 249 + 6 = 255 bytes.
  if (path.size() >= kMaxPath) return {};
  return path + (generation == 2 ? ".2.log" : ".1.log");
}

bool WriteDiagLogText(const CString& text) {
  std::string path = DiagLogPath(1);
  if (path.empty()) return true;
  std::string line = text.Left(1023).ToUtf8() + "\n";
  // The temporary folder is shared: never follow a planted link, and keep
  // the file readable by its owner only.
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return true;
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    ::close(fd);
    return true;
  }
  const char* p = line.data();
  std::size_t left = line.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n <= 0) break;
    p += n;
    left -= std::size_t(n);
  }
  off_t size = ::lseek(fd, 0, SEEK_END);
  ::close(fd);
  // The size is taken after the write: a file of exactly 8192 bytes stays, while one of 8193 moves
  // together with the record that took it over.
  if (size > kRotateAt) {
    std::string older = DiagLogPath(2);
    ::unlink(older.c_str());
    ::rename(path.c_str(), older.c_str());
  }
  return true;
}

void DiagLogBadCall(std::source_location where) {
  // Read first, because the calls below could change the thread's last error.
  DWORD lastError = GetLastError();
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  const char* file = where.file_name();
  if (const char* slash = std::strrchr(file, '/')) file = slash + 1;
  WriteDiagLog(u"%S(%d): %04d/%02d/%02d %02d:%02d:%02d %08x", file, int(where.line()), tm.tm_year + 1900,
               tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, lastError);
  WriteDiagLog(u"%s", u"");
}

}  // namespace fettle
