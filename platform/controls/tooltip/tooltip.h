// The tooltip control (window class "tooltips_class32"): tools on
// rectangles or on whole windows, tips shown after the hover delay (on the
// platform clock, so the headless clock drives it), maximum width with word
// wrapping, text updates, activation, relayed mouse messages, the
// always-tip style, tracking tips and titles. CToolTipCtrl, its
// class-library wrapper, is in platform/mfc/afxctrls.h.
//
// Without TTS_ALWAYSTIP a tip shows only while the tool's top-level window
// is the active window. TTM_UPDATE with no tip showing looks up the tool
// under the pointer again and starts the delay for it, so a tooltip made
// while the pointer rests over its tool still shows.
#pragma once
#include "platform/base/base.h"
#include "platform/window/input.h"
#include "platform/window/window.h"

inline constexpr const WCHAR* TOOLTIPS_CLASSW = u"tooltips_class32";
inline constexpr const WCHAR* TOOLTIPS_CLASS = TOOLTIPS_CLASSW;

inline constexpr DWORD TTS_ALWAYSTIP = 0x01, TTS_NOPREFIX = 0x02, TTS_NOANIMATE = 0x10, TTS_NOFADE = 0x20,
    TTS_BALLOON = 0x40, TTS_CLOSE = 0x80;
inline constexpr UINT TTF_IDISHWND = 0x0001, TTF_CENTERTIP = 0x0002, TTF_RTLREADING = 0x0004,
    TTF_SUBCLASS = 0x0010, TTF_TRACK = 0x0020, TTF_ABSOLUTE = 0x0080, TTF_TRANSPARENT = 0x0100,
    TTF_PARSELINKS = 0x1000, TTF_DI_SETITEM = 0x8000;
inline constexpr WPARAM TTDT_AUTOMATIC = 0, TTDT_RESHOW = 1, TTDT_AUTOPOP = 2, TTDT_INITIAL = 3;
inline constexpr WPARAM TTI_NONE = 0, TTI_INFO = 1, TTI_WARNING = 2, TTI_ERROR = 3;

inline constexpr UINT TTM_ACTIVATE = WM_USER + 1, TTM_SETDELAYTIME = WM_USER + 3, TTM_RELAYEVENT = WM_USER + 7,
    TTM_GETTOOLCOUNT = WM_USER + 13, TTM_WINDOWFROMPOINT = WM_USER + 16, TTM_TRACKACTIVATE = WM_USER + 17,
    TTM_TRACKPOSITION = WM_USER + 18, TTM_SETTIPBKCOLOR = WM_USER + 19, TTM_SETTIPTEXTCOLOR = WM_USER + 20,
    TTM_GETDELAYTIME = WM_USER + 21, TTM_GETTIPBKCOLOR = WM_USER + 22, TTM_GETTIPTEXTCOLOR = WM_USER + 23,
    TTM_SETMAXTIPWIDTH = WM_USER + 24, TTM_GETMAXTIPWIDTH = WM_USER + 25, TTM_SETMARGIN = WM_USER + 26,
    TTM_GETMARGIN = WM_USER + 27, TTM_POP = WM_USER + 28, TTM_UPDATE = WM_USER + 29,
    TTM_GETBUBBLESIZE = WM_USER + 30, TTM_SETTITLEW = WM_USER + 33, TTM_POPUP = WM_USER + 34,
    TTM_ADDTOOLW = WM_USER + 50, TTM_DELTOOLW = WM_USER + 51, TTM_NEWTOOLRECTW = WM_USER + 52,
    TTM_GETTOOLINFOW = WM_USER + 53, TTM_SETTOOLINFOW = WM_USER + 54, TTM_HITTESTW = WM_USER + 55,
    TTM_GETTEXTW = WM_USER + 56, TTM_UPDATETIPTEXTW = WM_USER + 57, TTM_GETCURRENTTOOLW = WM_USER + 59;
inline constexpr UINT TTM_SETTITLE = TTM_SETTITLEW, TTM_ADDTOOL = TTM_ADDTOOLW, TTM_DELTOOL = TTM_DELTOOLW,
    TTM_NEWTOOLRECT = TTM_NEWTOOLRECTW, TTM_GETTOOLINFO = TTM_GETTOOLINFOW, TTM_SETTOOLINFO = TTM_SETTOOLINFOW,
    TTM_HITTEST = TTM_HITTESTW, TTM_GETTEXT = TTM_GETTEXTW, TTM_UPDATETIPTEXT = TTM_UPDATETIPTEXTW,
    TTM_GETCURRENTTOOL = TTM_GETCURRENTTOOLW;

inline constexpr UINT TTN_FIRST = 0u - 520u, TTN_GETDISPINFOW = TTN_FIRST - 10, TTN_SHOW = TTN_FIRST - 1,
    TTN_POP = TTN_FIRST - 2, TTN_LINKCLICK = TTN_FIRST - 3;
inline constexpr UINT TTN_GETDISPINFO = TTN_GETDISPINFOW, TTN_NEEDTEXTW = TTN_GETDISPINFOW,
    TTN_NEEDTEXT = TTN_GETDISPINFOW;

struct TOOLINFOW {
  UINT cbSize;
  UINT uFlags;
  HWND hwnd;
  UINT_PTR uId;
  RECT rect;
  HINSTANCE hinst;
  LPWSTR lpszText;
  LPARAM lParam;
  void* lpReserved;
};
using TOOLINFO = TOOLINFOW;
using TTTOOLINFOW = TOOLINFOW;
using TTTOOLINFO = TOOLINFOW;
using LPTOOLINFOW = TOOLINFOW*;
using LPTOOLINFO = TOOLINFOW*;

struct TTHITTESTINFOW {
  HWND hwnd;
  POINT pt;
  TOOLINFOW ti;
};
using TTHITTESTINFO = TTHITTESTINFOW;

// TTN_GETDISPINFOW: the tool fills lpszText (or szText) for a callback text.
struct NMTTDISPINFOW {
  NMHDR hdr;
  LPWSTR lpszText;
  WCHAR szText[80];
  HINSTANCE hinst;
  UINT uFlags;
  LPARAM lParam;
};
using NMTTDISPINFO = NMTTDISPINFOW;
using TOOLTIPTEXTW = NMTTDISPINFOW;

namespace platform::controls {
// Registers "tooltips_class32" (done at load; repeating it is harmless).
bool RegisterTooltipClass();
}  // namespace platform::controls
