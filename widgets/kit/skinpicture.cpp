/*
 * Keeps decoded pictures in one map for the whole process, keyed by path, and hands out copies.
 * Every call stats the file first; an entry serves while size and modification time still match,
 * else the file is decoded again and replaces it.
 */
#include "widgets/kit/skinpicture.h"

#include <sys/stat.h>

#include <string>
#include <unordered_map>

#include "platform/image/ximage.h"

namespace fettle {
namespace {

struct Entry {
  struct timespec mtime {};
  off_t size = 0;
  bool ok = false;
  CxImage picture;
};

// A page's pictures; past this many different files the cache starts again.
constexpr std::size_t kMaxEntries = 256;

std::unordered_map<std::u16string, Entry>& Cache() {
  static std::unordered_map<std::u16string, Entry> cache;
  return cache;
}

}  // namespace

bool LoadSkinPicture(CxImage& out, const CString& path) {
  struct stat st {};
  if (path.IsEmpty() || ::stat(path.ToUtf8().c_str(), &st) != 0) {
    out.Destroy();
    return out.Load(path.GetString());  // the loader's own failure path and message
  }
  auto& cache = Cache();
  auto it = cache.find(path.str());
  if (it != cache.end() && it->second.size == st.st_size && it->second.mtime.tv_sec == st.st_mtim.tv_sec &&
      it->second.mtime.tv_nsec == st.st_mtim.tv_nsec) {
    // Failed decodes are remembered too, so a broken file is not tried again until it changes.
    if (!it->second.ok) {
      out.Destroy();
      return false;
    }
    out = it->second.picture;
    return out.IsValid();
  }
  if (cache.size() >= kMaxEntries) cache.clear();
  Entry e;
  // The stamp predates the decoding: a write in between leaves it outdated, and the next call
  // reads again.
  e.mtime = st.st_mtim;
  e.size = st.st_size;
  e.ok = e.picture.Load(path.GetString());
  cache[path.str()] = e;
  if (!e.ok) {
    out.Destroy();
    return false;
  }
  out = e.picture;
  return out.IsValid();
}

}  // namespace fettle
