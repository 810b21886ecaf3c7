/*
 * Works out the folders of the one settings object: a folder that was set wins, otherwise the name
 * is built on the page folder, with trailing slashes removed first.
 */
#include "host/skin/setting.h"

#include <unistd.h>

#include <string>

namespace {
CSetting g_settingObject;

// Stops at one character, so the root folder "/" survives.
CString TrimSlash(CString folder) {
  while (folder.GetLength() > 1 && folder[folder.GetLength() - 1] == u'/') folder = folder.Left(folder.GetLength() - 1);
  return folder;
}
}  // namespace

CSetting* g_Setting = &g_settingObject;

CString CSetting::getSkinPath() const {
  return skinRoot_.IsEmpty() ? TrimSlash(pagePath_) + u"/skins" : TrimSlash(skinRoot_);
}

CString CSetting::getLangPath() const {
  return langPath_.IsEmpty() ? TrimSlash(pagePath_) + u"/lang" : TrimSlash(langPath_);
}

CString CSetting::getExePath() const {
  // The program does not move while it runs: read the link once.
  static const CString path = [] {
    std::string buf(4096, '\0');
    // readlink adds no terminator; the byte count n sets the length.
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return CString(u".");
    buf.resize(std::size_t(n));
    std::size_t slash = buf.rfind('/');
    if (slash == std::string::npos) return CString(u".");
    return CString::FromUtf8(slash == 0 ? std::string("/") : buf.substr(0, slash));
  }();
  return path;
}
