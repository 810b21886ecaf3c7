/*
 * Keeps zero-filled memory blocks behind handles and converts text between UTF-16 and UTF-8.
 * GlobalAlloc registers a block in the handle table, and lock, size and free find it again through
 * one checked look-up. The two conversions share one pattern: validate, convert into a temporary
 * string, then report the size or copy. Failures are reported through the thread's last error,
 * which success leaves untouched.
 */
#include "platform/base/globalmem.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "platform/base/cstring.h"
#include "platform/base/handles.h"

namespace {

struct GlobalBlock : platform::HandleObject {
  std::unique_ptr<unsigned char[]> bytes;
  std::size_t size = 0;
};

// The cast yields null when the handle belongs to another type of object filed under the same
// kind, as well as when the look-up finds nothing.
GlobalBlock* BlockOf(HGLOBAL mem) {
  return dynamic_cast<GlobalBlock*>(platform::Handles::Find(mem, platform::HandleKind::Other));
}

bool IsUtf8Page(UINT cp) { return cp == CP_ACP || cp == CP_OEMCP || cp == CP_THREAD_ACP || cp == CP_UTF8; }

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  (void)flags;  // every block is zero-filled and movable in name only
  auto block = std::make_unique<GlobalBlock>();
  // The nothrow form returns null instead of throwing, so failure can be reported below. A request
  // for 0 bytes still allocates one, giving GlobalLock a real address, while size stays 0.
  block->bytes.reset(new (std::nothrow) unsigned char[bytes ? bytes : 1]());
  if (!block->bytes) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  block->size = bytes;
  return platform::ToHandle<HGLOBAL>(platform::Handles::Add(platform::HandleKind::Other, std::move(block)));
}

void* GlobalLock(HGLOBAL mem) {
  GlobalBlock* b = BlockOf(mem);
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return b->bytes.get();
}

BOOL GlobalUnlock(HGLOBAL mem) {
  if (!BlockOf(mem)) SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;  // no lock count is kept: the block is always unlocked
}

SIZE_T GlobalSize(HGLOBAL mem) {
  GlobalBlock* b = BlockOf(mem);
  return b ? b->size : 0;
}

HGLOBAL GlobalFree(HGLOBAL mem) {
  if (!BlockOf(mem)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return mem;
  }
  // Remove hands back ownership, and dropping the result destroys the block, so pointers obtained
  // from GlobalLock end here.
  platform::Handles::Remove(mem, platform::HandleKind::Other);
  return nullptr;
}

UINT GetACP() { return CP_UTF8; }
UINT GetOEMCP() { return CP_UTF8; }

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideCount, LPSTR out, int outBytes,
                        LPCSTR defaultChar, BOOL* usedDefault) {
  (void)flags;
  (void)defaultChar;
  if (usedDefault) *usedDefault = FALSE;
  if (!IsUtf8Page(codePage) || !wide || wideCount == 0 || wideCount < -1 || outBytes < 0 ||
      (outBytes > 0 && !out)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::size_t n = 0;
  if (wideCount == -1) {
    while (wide[n]) ++n;
    ++n;  // the terminator is converted and counted
  } else {
    n = std::size_t(wideCount);
  }
  const std::string s = platform::Utf16ToUtf8(std::u16string_view(wide, n));
  if (outBytes == 0) return int(s.size());
  if (s.size() > std::size_t(outBytes)) {
    // The copy stops at a byte count, so the output may end inside a character.
    std::memcpy(out, s.data(), std::size_t(outBytes));
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(out, s.data(), s.size());
  return int(s.size());
}

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR bytes, int byteCount, LPWSTR out, int outCount) {
  (void)flags;
  if (!IsUtf8Page(codePage) || !bytes || byteCount == 0 || byteCount < -1 || outCount < 0 ||
      (outCount > 0 && !out)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // With an explicit count no terminator is added, so the output has one only if the input range
  // includes it.
  const std::size_t n = byteCount == -1 ? std::strlen(bytes) + 1 : std::size_t(byteCount);
  const std::u16string w = platform::Utf8ToUtf16(std::string_view(bytes, n));
  if (outCount == 0) return int(w.size());
  if (w.size() > std::size_t(outCount)) {
    std::memcpy(out, w.data(), std::size_t(outCount) * sizeof(char16_t));
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(out, w.data(), w.size() * sizeof(char16_t));
  return int(w.size());
}

namespace platform {

std::size_t Utf8PrefixFitting(const char* utf8, std::size_t length, std::size_t maxBytes) {
  if (length <= maxBytes) return length;
  // Reading utf8[cut] stays in range because length exceeds maxBytes. For bytes 61 C3 A9 and a
  // limit of 2, cut starts on A9, steps back to C3 and returns 1.
  std::size_t cut = maxBytes;
  // Step back over continuation bytes to the start of the cut character.
  while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

}  // namespace platform
