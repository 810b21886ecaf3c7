// Global memory blocks (HGLOBAL) and the ANSI code page conversions.
//
// Blocks live in the handle table, so a stale or forged HGLOBAL gives null
// and is never dereferenced; every block is zero-filled when made. The
// ANSI and OEM code pages are UTF-8 here, so nothing is lost converting.
#pragma once
#include <cstddef>

#include "platform/base/winconst.h"
#include "platform/base/wintypes.h"

using HGLOBAL = HANDLE;
using SIZE_T = std::size_t;

inline constexpr UINT GMEM_FIXED = 0x0000, GMEM_MOVEABLE = 0x0002, GMEM_ZEROINIT = 0x0040,
                      GMEM_SHARE = 0x2000, GMEM_DDESHARE = 0x2000, GHND = 0x0042, GPTR = 0x0040;

// Null (ERROR_NOT_ENOUGH_MEMORY) when the block cannot be made.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// The block's bytes (never null for a live block, even of size 0).
void* GlobalLock(HGLOBAL mem);
BOOL GlobalUnlock(HGLOBAL mem);
SIZE_T GlobalSize(HGLOBAL mem);
// Null when freed; the handle itself when it is not a live block.
HGLOBAL GlobalFree(HGLOBAL mem);

inline constexpr UINT CP_ACP = 0, CP_OEMCP = 1, CP_THREAD_ACP = 3, CP_UTF8 = 65001;
inline constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x400, MB_ERR_INVALID_CHARS = 0x8;
inline constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122, ERROR_NO_UNICODE_TRANSLATION = 1113;

UINT GetACP();     // 65001
UINT GetOEMCP();   // 65001
// As on the platform: a count of -1 converts through the terminator and
// counts it; a zero output size gives the size needed; an output that is
// too small gives 0 with ERROR_INSUFFICIENT_BUFFER (the bytes that fitted
// are written, without a terminator). Lone surrogates become U+FFFD.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideCount, LPSTR out, int outBytes,
                        LPCSTR defaultChar, BOOL* usedDefault);
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR bytes, int byteCount, LPWSTR out, int outCount);

namespace platform {
// The longest prefix of `utf8` (at most `maxBytes` bytes) that ends on a
// character boundary: what fits into a buffer of maxBytes + 1 with its
// terminator without cutting a character in two.
std::size_t Utf8PrefixFitting(const char* utf8, std::size_t length, std::size_t maxBytes);
}  // namespace platform
