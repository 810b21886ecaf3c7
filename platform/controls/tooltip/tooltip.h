// The tooltip control (window class "tooltips_class32"): tools on
// rectangles or on whole windows, tips shown after the hover delay (on the
// platform clock, so the headless clock drives it), maximum width with word
// wrapping, text updates, activation, relayed mouse messages, the
// always-tip style, tracking tips and titles; and CToolTipCtrl, its
// class-library wrapper.
//
// Without TTS_ALWAYSTIP a tip shows only while the tool's top-level window
// is the active window. TTM_UPDATE with no tip showing looks up the tool
// under the pointer again and starts the delay for it, so a tooltip made
// while the pointer rests over its tool still shows.
#pragma once
#include "platform/base/base.h"
#include "platform/mfc/mfc.h"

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
inline const LPWSTR LPSTR_TEXTCALLBACKW = reinterpret_cast<LPWSTR>(std::intptr_t(-1));
inline const LPWSTR LPSTR_TEXTCALLBACK = LPSTR_TEXTCALLBACKW;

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

class CToolInfo : public TOOLINFOW {
 public:
  CToolInfo() : TOOLINFOW{} { cbSize = sizeof(TOOLINFOW); lpszText = szText; }
  WCHAR szText[256] = {};
};

class CToolTipCtrl : public CWnd {
 public:
  // A pop-up owned by `parent`'s window, hidden until a tip shows.
  BOOL Create(CWnd* parent, DWORD style = 0) {
    return CWnd::CreateEx(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | style, CW_USEDEFAULT,
                          CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, parent ? parent->m_hWnd : nullptr, nullptr);
  }
  // nIDTool 0 makes the whole window the tool; otherwise the rectangle of
  // `wnd`'s client area (the whole client area when null).
  BOOL AddTool(CWnd* wnd, LPCWSTR text = LPSTR_TEXTCALLBACKW, LPCRECT rect = nullptr, UINT_PTR id = 0) {
    if (!wnd) return FALSE;
    TOOLINFOW ti = Fill(wnd, id);
    if (rect) ti.rect = *rect;
    else if (id != 0) ::GetClientRect(wnd->m_hWnd, &ti.rect);
    ti.lpszText = const_cast<LPWSTR>(text);
    return BOOL(SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
  }
  void DelTool(CWnd* wnd, UINT_PTR id = 0) {
    if (!wnd) return;
    TOOLINFOW ti = Fill(wnd, id);
    SendMessage(TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  }
  void UpdateTipText(LPCWSTR text, CWnd* wnd, UINT_PTR id = 0) {
    if (!wnd) return;
    TOOLINFOW ti = Fill(wnd, id);
    ti.lpszText = const_cast<LPWSTR>(text);
    SendMessage(TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
  }
  void SetToolRect(CWnd* wnd, UINT_PTR id, LPCRECT rect) {
    if (!wnd || !rect) return;
    TOOLINFOW ti = Fill(wnd, id);
    ti.rect = *rect;
    SendMessage(TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&ti));
  }
  BOOL GetToolInfo(CToolInfo& info, CWnd* wnd, UINT_PTR id = 0) const {
    if (!wnd) return FALSE;
    TOOLINFOW ti = Fill(wnd, id);
    static_cast<TOOLINFOW&>(info).uFlags = ti.uFlags;
    info.hwnd = ti.hwnd;
    info.uId = ti.uId;
    info.lpszText = info.szText;
    return BOOL(SendMessage(TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(static_cast<TOOLINFOW*>(&info))));
  }
  int GetToolCount() const { return int(SendMessage(TTM_GETTOOLCOUNT)); }
  void Activate(BOOL activate) { SendMessage(TTM_ACTIVATE, WPARAM(activate)); }
  int SetMaxTipWidth(int width) { return int(SendMessage(TTM_SETMAXTIPWIDTH, 0, width)); }
  int GetMaxTipWidth() const { return int(SendMessage(TTM_GETMAXTIPWIDTH)); }
  void RelayEvent(LPMSG msg) { SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg)); }
  void Update() { SendMessage(TTM_UPDATE); }
  void Pop() { SendMessage(TTM_POP); }
  void Popup() { SendMessage(TTM_POPUP); }
  void SetDelayTime(UINT ms) { SendMessage(TTM_SETDELAYTIME, TTDT_AUTOMATIC, LPARAM(ms)); }
  void SetDelayTime(DWORD type, int ms) { SendMessage(TTM_SETDELAYTIME, type, LPARAM(ms)); }
  int GetDelayTime(DWORD type) const { return int(SendMessage(TTM_GETDELAYTIME, type)); }
  void SetTipBkColor(COLORREF c) { SendMessage(TTM_SETTIPBKCOLOR, c); }
  void SetTipTextColor(COLORREF c) { SendMessage(TTM_SETTIPTEXTCOLOR, c); }
  BOOL SetTitle(UINT icon, LPCWSTR title) {
    return BOOL(SendMessage(TTM_SETTITLEW, icon, reinterpret_cast<LPARAM>(title)));
  }

 private:
  static TOOLINFOW Fill(CWnd* wnd, UINT_PTR id) {
    TOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    if (id == 0) {
      ti.hwnd = ::GetParent(wnd->m_hWnd);
      ti.uFlags = TTF_IDISHWND;
      ti.uId = reinterpret_cast<UINT_PTR>(wnd->m_hWnd);
    } else {
      ti.hwnd = wnd->m_hWnd;
      ti.uId = id;
    }
    return ti;
  }
};
