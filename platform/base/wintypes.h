// Win32-shaped scalar types, handles and plain structures.
// Sizes follow 64-bit Windows (LONG and DWORD stay 32 bits, the message
// parameters are pointer-sized), so values seen by pages match the original.
#pragma once
#include <cstddef>
#include <cstdint>

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using INT = int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using UINT_PTR = std::uintptr_t;
using INT_PTR = std::intptr_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using COLORREF = DWORD;
using ATOM = WORD;
using WCHAR = char16_t;
using TCHAR = char16_t;
using LPWSTR = char16_t*;
using LPCWSTR = const char16_t*;
using LPTSTR = char16_t*;
using LPCTSTR = const char16_t*;
using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;
using LPCVOID = const void*;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

// Handles are opaque pointer-typed values issued by the handle table
// (platform/base/handles.h); they are never dereferenced directly.
#define FETTLE_DECLARE_HANDLE(name) struct name##__; using name = name##__*
// The macro gives every handle name its own incomplete struct, so passing an HPEN where an HBRUSH
// is wanted does not compile, yet both still convert implicitly to HGDIOBJ and HANDLE, which are
// plain void*.
FETTLE_DECLARE_HANDLE(HWND);
FETTLE_DECLARE_HANDLE(HDC);
FETTLE_DECLARE_HANDLE(HPEN);
FETTLE_DECLARE_HANDLE(HBRUSH);
FETTLE_DECLARE_HANDLE(HFONT);
FETTLE_DECLARE_HANDLE(HBITMAP);
FETTLE_DECLARE_HANDLE(HRGN);
FETTLE_DECLARE_HANDLE(HMENU);
FETTLE_DECLARE_HANDLE(HCURSOR);
FETTLE_DECLARE_HANDLE(HICON);
FETTLE_DECLARE_HANDLE(HHOOK);
FETTLE_DECLARE_HANDLE(HACCEL);
FETTLE_DECLARE_HANDLE(HINSTANCE);
FETTLE_DECLARE_HANDLE(HIMAGELIST);
FETTLE_DECLARE_HANDLE(HPALETTE);
FETTLE_DECLARE_HANDLE(HMONITOR);
#undef FETTLE_DECLARE_HANDLE
using HMODULE = HINSTANCE;
using HGDIOBJ = void*;
using HANDLE = void*;

struct POINT { LONG x; LONG y; };
struct SIZE { LONG cx; LONG cy; };
// right and bottom lie just outside the area, so the width is right - left: a 13-pixel box that
// starts at 5 has right = 18.
struct RECT { LONG left; LONG top; LONG right; LONG bottom; };
using LPPOINT = POINT*;
using LPRECT = RECT*;
using LPCRECT = const RECT*;
using POINTS = struct { SHORT x; SHORT y; };

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
using LPMSG = MSG*;

// Red sits in the lowest byte: RGB(0x12, 0x34, 0x56) is 0x00563412. The top byte stays zero, so no
// result can equal CLR_INVALID or CLR_DEFAULT.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return BYTE(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return BYTE((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return BYTE((c >> 16) & 0xFF); }
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
inline constexpr COLORREF CLR_NONE = 0xFFFFFFFF;
inline constexpr COLORREF CLR_DEFAULT = 0xFF000000;

constexpr WORD LOWORD(std::uintptr_t v) { return WORD(v & 0xFFFF); }
// Bits above 31 are dropped, so a pointer-sized parameter gives the same word as its low 32 bits
// would.
constexpr WORD HIWORD(std::uintptr_t v) { return WORD((v >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(std::uintptr_t v) { return BYTE(v & 0xFF); }
constexpr BYTE HIBYTE(std::uintptr_t v) { return BYTE((v >> 8) & 0xFF); }
// The high word is widened to an unsigned 32-bit value before the shift, so a set top bit does not
// run into a sign bit. MAKELONG(0x5678, 0x1234) is 0x12345678.
constexpr DWORD MAKELONG(WORD lo, WORD hi) { return DWORD(lo) | (DWORD(hi) << 16); }
constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) { return WPARAM(MAKELONG(lo, hi)); }
// The DWORD is zero-extended: with 64-bit parameters MAKELPARAM(0xFFFF, 0xFFFF) is 0xFFFFFFFF, not
// -1, so compare the unpacked coordinates instead of the whole value.
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) { return LPARAM(MAKELONG(lo, hi)); }
constexpr LRESULT MAKELRESULT(WORD lo, WORD hi) { return LRESULT(MAKELONG(lo, hi)); }
// Signed coordinates packed in an LPARAM, as mouse messages carry them.
constexpr int GET_X_LPARAM(LPARAM lp) { return int(SHORT(LOWORD(std::uintptr_t(lp)))); }
// The cast through SHORT restores the sign: a y of -5 travels as 0xFFFB and comes back as -5,
// where HIWORD alone would give 65531.
constexpr int GET_Y_LPARAM(LPARAM lp) { return int(SHORT(HIWORD(std::uintptr_t(lp)))); }
constexpr SHORT GET_WHEEL_DELTA_WPARAM(WPARAM wp) { return SHORT(HIWORD(wp)); }
constexpr WORD GET_KEYSTATE_WPARAM(WPARAM wp) { return LOWORD(wp); }
// Coordinates must fit in 16 bits or they wrap. (-1, -1) survives the round trip, and the edit
// control relies on that pair in WM_CONTEXTMENU.
constexpr LPARAM MakePointLParam(int x, int y) { return MAKELPARAM(WORD(SHORT(x)), WORD(SHORT(y))); }

// Resource identifiers given as small integers (cursors, stock icons).
inline LPCWSTR MAKEINTRESOURCEW(std::uintptr_t id) { return reinterpret_cast<LPCWSTR>(id); }
// Null passes this test too, as its upper bits are zero, so callers that mean to read a string
// check for null separately.
inline bool IS_INTRESOURCE(const void* p) { return (reinterpret_cast<std::uintptr_t>(p) >> 16) == 0; }

// Thread-local last error, as the platform keeps it.
DWORD GetLastError();
void SetLastError(DWORD code);
