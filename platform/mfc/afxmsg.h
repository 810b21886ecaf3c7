// Message maps: one table per window class, chained to its base class's.
//
// A class that handles messages declares
//
//   static const platform::mfc::MessageMap& GetThisMessageMap();
//   const platform::mfc::MessageMap& GetMessageMap() const override { return GetThisMessageMap(); }
//
// and builds its table once:
//
//   const platform::mfc::MessageMap& CMyWnd::GetThisMessageMap() {
//     using namespace platform::mfc;
//     static const MessageMap map(&CWnd::GetThisMessageMap, {
//         On<WM_PAINT>(&CMyWnd::OnPaint),
//         On<WM_LBUTTONDOWN>(&CMyWnd::OnLButtonDown),
//         Command(IDOK, &CMyWnd::OnOk),
//         NotifyReflect(NM_CLICK, &CMyWnd::OnClick),
//         Reflect<WM_CTLCOLOR>(&CMyWnd::CtlColor),
//         Message(WM_SETFONT, &CMyWnd::OnSetFont),
//     });
//     return map;
//   }
//
// On<WM_x> takes the handler with the signature the class library gives
// that message (OnPaint(), OnMouseMove(UINT, CPoint), OnEraseBkgnd(CDC*)
// -> BOOL ...); a wrong signature does not compile. Lookup runs from the
// most derived table to CWnd's, first match wins.
//
// Index:
//   Entries and maps
//   Cracking
//   Entry builders
#pragma once
#include <functional>
#include <initializer_list>
#include <vector>

#include "platform/base/base.h"
#include "platform/controls/listbox/listbox.h"
#include "platform/mfc/afxgdi.h"
#include "platform/window/window.h"

class CWnd;
class CScrollBar;

// The 16-bit era's single colour message: the map key of every WM_CTLCOLOR*.
inline constexpr UINT WM_CTLCOLOR = 0x0019;
inline constexpr UINT CTLCOLOR_MSGBOX = 0, CTLCOLOR_EDIT = 1, CTLCOLOR_LISTBOX = 2, CTLCOLOR_BTN = 3,
    CTLCOLOR_DLG = 4, CTLCOLOR_SCROLLBAR = 5, CTLCOLOR_STATIC = 6;
// Command code of menu and accelerator commands (and of BN_CLICKED).
inline constexpr int CN_COMMAND = 0;

// What a reflected WM_CTLCOLOR* carries in lParam.
struct AFX_CTLCOLOR {
  HWND hWnd;
  HDC hDC;
  UINT nCtlType;
};
// What OnCmdMsg's pExtra points at for WM_NOTIFY.
struct AFX_NOTIFY {
  LRESULT* pResult;
  NMHDR* pNMHDR;
};

// ---- Entries and maps ----------------------------------------------------------------------

namespace platform::mfc {

// Runs a handler for the message; false when the handler declined (the
// *_EX command forms), so routing goes on.
using Invoke = std::function<bool(CWnd* self, WPARAM wp, LPARAM lp, LRESULT* result)>;

struct MessageEntry {
  UINT message = 0;               // map key: WM_x, WM_REFLECT_BASE + WM_x, WM_COMMAND, WM_NOTIFY ...
  const UINT* variable = nullptr;  // a registered message read at dispatch time
  bool command = false;           // matched on code and id range (command and notify entries)
  bool anyId = false;             // reflected commands: only the code matters
  UINT code = 0;
  UINT idFirst = 0, idLast = 0;
  Invoke invoke;
};

class MessageMap {
 public:
  using BaseFn = const MessageMap& (*)();
  MessageMap(BaseFn base, std::initializer_list<MessageEntry> entries) : base_(base), entries_(entries) {}
  const MessageMap* Base() const { return base_ ? &base_() : nullptr; }
  const std::vector<MessageEntry>& Entries() const { return entries_; }

 private:
  BaseFn base_;
  std::vector<MessageEntry> entries_;
};

// ---- Cracking ------------------------------------------------------------------------------
// Each Crack<M> turns (wParam, lParam) into the handler's arguments and its
// return value into the message result.
CWnd* WndFromHandle(HWND h);   // CWnd::FromHandle, usable before CWnd is complete
CDC* DCFromHandle(HDC h);
CScrollBar* ScrollBarFromHandle(HWND h);

template <class T> T* Self(CWnd* w) { return static_cast<T*>(w); }

struct CrackVoid {
  template <class T> static Invoke Bind(void (T::*f)()) {
    return [f](CWnd* w, WPARAM, LPARAM, LRESULT* r) { (Self<T>(w)->*f)(); *r = 0; return true; };
  }
};
struct CrackUintPoint {  // mouse flags or hit-test code, and a point
  template <class T> static Invoke Bind(void (T::*f)(UINT, CPoint)) {
    return [f](CWnd* w, WPARAM wp, LPARAM lp, LRESULT* r) {
      (Self<T>(w)->*f)(UINT(wp), CPoint(GET_X_LPARAM(lp), GET_Y_LPARAM(lp)));
      *r = 0;
      return true;
    };
  }
};
struct CrackKey {  // nChar, nRepCnt, nFlags
  template <class T> static Invoke Bind(void (T::*f)(UINT, UINT, UINT)) {
    return [f](CWnd* w, WPARAM wp, LPARAM lp, LRESULT* r) {
      (Self<T>(w)->*f)(UINT(wp), LOWORD(std::uintptr_t(lp)), HIWORD(std::uintptr_t(lp)));
      *r = 0;
      return true;
    };
  }
};
struct CrackWndFromWParam {
  template <class T> static Invoke Bind(void (T::*f)(CWnd*)) {
    return [f](CWnd* w, WPARAM wp, LPARAM, LRESULT* r) {
      (Self<T>(w)->*f)(WndFromHandle(reinterpret_cast<HWND>(wp)));
      *r = 0;
      return true;
    };
  }
};
struct CrackWndFromLParam {
  template <class T> static Invoke Bind(void (T::*f)(CWnd*)) {
    return [f](CWnd* w, WPARAM, LPARAM lp, LRESULT* r) {
      (Self<T>(w)->*f)(WndFromHandle(reinterpret_cast<HWND>(lp)));
      *r = 0;
      return true;
    };
  }
};
struct CrackScroll {  // nSBCode, nPos, the scroll bar control (null for the window's own bars)
  template <class T> static Invoke Bind(void (T::*f)(UINT, UINT, CScrollBar*)) {
    return [f](CWnd* w, WPARAM wp, LPARAM lp, LRESULT* r) {
      (Self<T>(w)->*f)(LOWORD(wp), HIWORD(wp), ScrollBarFromHandle(reinterpret_cast<HWND>(lp)));
      *r = 0;
      return true;
    };
  }
};
struct CrackOwner {  // WM_DRAWITEM / WM_MEASUREITEM: (control id, structure); result TRUE
  template <class T, class S> static Invoke Bind(void (T::*f)(int, S*)) {
    return [f](CWnd* w, WPARAM wp, LPARAM lp, LRESULT* r) {
      (Self<T>(w)->*f)(int(wp), reinterpret_cast<S*>(lp));
      *r = TRUE;
      return true;
    };
  }
};
template <class P> struct CrackPtrL {  // void(P*) from lParam
  template <class T> static Invoke Bind(void (T::*f)(P*)) {
    return [f](CWnd* w, WPARAM, LPARAM lp, LRESULT* r) {
      (Self<T>(w)->*f)(reinterpret_cast<P*>(lp));
      *r = 0;
      return true;
    };
  }
};
template <class P> struct CrackUintPtrL {  // void(UINT, P*)
  template <class T> static Invoke Bind(void (T::*f)(UINT, P*)) {
    return [f](CWnd* w, WPARAM wp, LPARAM lp, LRESULT* r) {
      (Self<T>(w)->*f)(UINT(wp), reinterpret_cast<P*>(lp));
      *r = 0;
      return true;
    };
  }
};

template <UINT M> struct Crack;  // no entry: use Message(M, handler)

template <> struct Crack<WM_PAINT> : CrackVoid {};
template <> struct Crack<WM_NCPAINT> : CrackVoid {};
template <> struct Crack<WM_DESTROY> : CrackVoid {};
template <> struct Crack<WM_NCDESTROY> : CrackVoid {};
template <> struct Crack<WM_MOUSELEAVE> : CrackVoid {};
template <> struct Crack<WM_NCMOUSELEAVE> : CrackVoid {};
template <> struct Crack<WM_CLOSE> : CrackVoid {};
template <> struct Crack<WM_CANCELMODE> : CrackVoid {};
template <> struct Crack<WM_SYSCOLORCHANGE> : CrackVoid {};
template <> struct Crack<WM_CHILDACTIVATE> : CrackVoid {};

template <> struct Crack<WM_MOUSEMOVE> : CrackUintPoint {};
template <> struct Crack<WM_LBUTTONDOWN> : CrackUintPoint {};
template <> struct Crack<WM_LBUTTONUP> : CrackUintPoint {};
template <> struct Crack<WM_LBUTTONDBLCLK> : CrackUintPoint {};
template <> struct Crack<WM_RBUTTONDOWN> : CrackUintPoint {};
template <> struct Crack<WM_RBUTTONUP> : CrackUintPoint {};
template <> struct Crack<WM_RBUTTONDBLCLK> : CrackUintPoint {};
template <> struct Crack<WM_MBUTTONDOWN> : CrackUintPoint {};
template <> struct Crack<WM_MBUTTONUP> : CrackUintPoint {};
template <> struct Crack<WM_MBUTTONDBLCLK> : CrackUintPoint {};
template <> struct Crack<WM_MOUSEHOVER> : CrackUintPoint {};
template <> struct Crack<WM_NCMOUSEMOVE> : CrackUintPoint {};
template <> struct Crack<WM_NCMOUSEHOVER> : CrackUintPoint {};
template <> struct Crack<WM_NCLBUTTONDOWN> : CrackUintPoint {};
template <> struct Crack<WM_NCLBUTTONUP> : CrackUintPoint {};
template <> struct Crack<WM_NCLBUTTONDBLCLK> : CrackUintPoint {};
template <> struct Crack<WM_NCRBUTTONDOWN> : CrackUintPoint {};
template <> struct Crack<WM_NCRBUTTONUP> : CrackUintPoint {};

template <> struct Crack<WM_KEYDOWN> : CrackKey {};
template <> struct Crack<WM_KEYUP> : CrackKey {};
template <> struct Crack<WM_CHAR> : CrackKey {};
template <> struct Crack<WM_DEADCHAR> : CrackKey {};
template <> struct Crack<WM_SYSKEYDOWN> : CrackKey {};
template <> struct Crack<WM_SYSKEYUP> : CrackKey {};
template <> struct Crack<WM_SYSCHAR> : CrackKey {};

template <> struct Crack<WM_SETFOCUS> : CrackWndFromWParam {};
template <> struct Crack<WM_KILLFOCUS> : CrackWndFromWParam {};
template <> struct Crack<WM_CAPTURECHANGED> : CrackWndFromLParam {};
template <> struct Crack<WM_HSCROLL> : CrackScroll {};
template <> struct Crack<WM_VSCROLL> : CrackScroll {};
template <> struct Crack<WM_DRAWITEM> : CrackOwner {};
template <> struct Crack<WM_MEASUREITEM> : CrackOwner {};
template <> struct Crack<WM_DELETEITEM> : CrackOwner {};
template <> struct Crack<WM_WINDOWPOSCHANGED> : CrackPtrL<WINDOWPOS> {};
template <> struct Crack<WM_WINDOWPOSCHANGING> : CrackPtrL<WINDOWPOS> {};
template <> struct Crack<WM_GETMINMAXINFO> : CrackPtrL<MINMAXINFO> {};
template <> struct Crack<WM_SIZING> : CrackUintPtrL<RECT> {};
template <> struct Crack<WM_MOVING> : CrackUintPtrL<RECT> {};

template <> struct Crack<WM_MOUSEWHEEL> {  // BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint screen)
  template <class T> static Invoke Bind(BOOL (T::*f)(UINT, short, CPoint)) {
    return [f](CWnd* w, WPARAM wp, LPARAM lp, LRESULT* r) {
      *r = (Self<T>(w)->*f)(LOWORD(wp), GET_WHEEL_DELTA_WPARAM(wp), CPoint(GET_X_LPARAM(lp), GET_Y_LPARAM(lp)));
      return true;
    };
  }
};
template <> struct Crack<WM_MOUSEHWHEEL> {
  template <class T> static Invoke Bind(void (T::*f)(UINT, short, CPoint)) {
    return [f](CWnd* w, WPARAM wp, LPARAM lp, LRESULT* r) {
      (Self<T>(w)->*f)(LOWORD(wp), GET_WHEEL_DELTA_WPARAM(wp), CPoint(GET_X_LPARAM(lp), GET_Y_LPARAM(lp)));
      *r = 0;
      return true;
    };
  }
};
template <> struct Crack<WM_TIMER> {
  template <class T> static Invoke Bind(void (T::*f)(UINT_PTR)) {
    return [f](CWnd* w, WPARAM wp, LPARAM, LRESULT* r) { (Self<T>(w)->*f)(UINT_PTR(wp)); *r = 0; return true; };
  }
};
template <> struct Crack<WM_SIZE> {  // OnSize(UINT nType, int cx, int cy)
  template <class T> static Invoke Bind(void (T::*f)(UINT, int, int)) {
    return [f](CWnd* w, WPARAM wp, LPARAM lp, LRESULT* r) {
      (Self<T>(w)->*f)(UINT(wp), LOWORD(std::uintptr_t(lp)), HIWORD(std::uintptr_t(lp)));
      *r = 0;
      return true;
    };
  }
};
template <> struct Crack<WM_MOVE> {  // OnMove(int x, int y), signed
  template <class T> static Invoke Bind(void (T::*f)(int, int)) {
    return [f](CWnd* w, WPARAM, LPARAM lp, LRESULT* r) {
      (Self<T>(w)->*f)(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
      *r = 0;
      return true;
    };
  }
};
template <> struct Crack<WM_SETCURSOR> {  // BOOL OnSetCursor(CWnd*, UINT nHitTest, UINT message)
  template <class T> static Invoke Bind(BOOL (T::*f)(CWnd*, UINT, UINT)) {
    return [f](CWnd* w, WPARAM wp, LPARAM lp, LRESULT* r) {
      *r = (Self<T>(w)->*f)(WndFromHandle(reinterpret_cast<HWND>(wp)), UINT(SHORT(LOWORD(std::uintptr_t(lp)))),
                            HIWORD(std::uintptr_t(lp)));
      return true;
    };
  }
};
template <> struct Crack<WM_MOUSEACTIVATE> {  // int OnMouseActivate(CWnd* top, UINT nHitTest, UINT message)
  template <class T> static Invoke Bind(int (T::*f)(CWnd*, UINT, UINT)) {
    return [f](CWnd* w, WPARAM wp, LPARAM lp, LRESULT* r) {
      *r = (Self<T>(w)->*f)(WndFromHandle(reinterpret_cast<HWND>(wp)), UINT(SHORT(LOWORD(std::uintptr_t(lp)))),
                            HIWORD(std::uintptr_t(lp)));
      return true;
    };
  }
};
template <> struct Crack<WM_CREATE> {  // int OnCreate(LPCREATESTRUCT): -1 fails the creation
  template <class T> static Invoke Bind(int (T::*f)(LPCREATESTRUCT)) {
    return [f](CWnd* w, WPARAM, LPARAM lp, LRESULT* r) {
      *r = (Self<T>(w)->*f)(reinterpret_cast<LPCREATESTRUCT>(lp));
      return true;
    };
  }
};
template <> struct Crack<WM_NCCREATE> {
  template <class T> static Invoke Bind(BOOL (T::*f)(LPCREATESTRUCT)) {
    return [f](CWnd* w, WPARAM, LPARAM lp, LRESULT* r) {
      *r = (Self<T>(w)->*f)(reinterpret_cast<LPCREATESTRUCT>(lp));
      return true;
    };
  }
};
template <> struct Crack<WM_ERASEBKGND> {  // BOOL OnEraseBkgnd(CDC*)
  template <class T> static Invoke Bind(BOOL (T::*f)(CDC*)) {
    return [f](CWnd* w, WPARAM wp, LPARAM, LRESULT* r) {
      *r = (Self<T>(w)->*f)(DCFromHandle(reinterpret_cast<HDC>(wp)));
      return true;
    };
  }
};
template <> struct Crack<WM_NCCALCSIZE> {  // void OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*)
  template <class T> static Invoke Bind(void (T::*f)(BOOL, NCCALCSIZE_PARAMS*)) {
    return [f](CWnd* w, WPARAM wp, LPARAM lp, LRESULT* r) {
      (Self<T>(w)->*f)(BOOL(wp), reinterpret_cast<NCCALCSIZE_PARAMS*>(lp));
      *r = 0;
      return true;
    };
  }
};
template <> struct Crack<WM_NCHITTEST> {  // LRESULT OnNcHitTest(CPoint screen)
  template <class T> static Invoke Bind(LRESULT (T::*f)(CPoint)) {
    return [f](CWnd* w, WPARAM, LPARAM lp, LRESULT* r) {
      *r = (Self<T>(w)->*f)(CPoint(GET_X_LPARAM(lp), GET_Y_LPARAM(lp)));
      return true;
    };
  }
};
template <> struct Crack<WM_NCACTIVATE> {
  template <class T> static Invoke Bind(BOOL (T::*f)(BOOL)) {
    return [f](CWnd* w, WPARAM wp, LPARAM, LRESULT* r) { *r = (Self<T>(w)->*f)(BOOL(wp)); return true; };
  }
};
// Keyed by WM_CTLCOLOR; matches every WM_CTLCOLOR* message.
template <> struct Crack<WM_CTLCOLOR> {  // HBRUSH OnCtlColor(CDC*, CWnd* control, UINT nCtlColor)
  template <class T> static Invoke Bind(HBRUSH (T::*f)(CDC*, CWnd*, UINT)) {
    // The dispatcher hands these handlers an AFX_CTLCOLOR in lParam.
    return [f](CWnd* w, WPARAM, LPARAM lp, LRESULT* r) {
      const auto* c = reinterpret_cast<const AFX_CTLCOLOR*>(lp);
      *r = reinterpret_cast<LRESULT>(
          (Self<T>(w)->*f)(DCFromHandle(c->hDC), WndFromHandle(c->hWnd), c->nCtlType));
      return true;
    };
  }
};
template <> struct Crack<WM_SHOWWINDOW> {  // OnShowWindow(BOOL bShow, UINT nStatus)
  template <class T> static Invoke Bind(void (T::*f)(BOOL, UINT)) {
    return [f](CWnd* w, WPARAM wp, LPARAM lp, LRESULT* r) {
      (Self<T>(w)->*f)(BOOL(wp), UINT(lp));
      *r = 0;
      return true;
    };
  }
};
template <> struct Crack<WM_ENABLE> {
  template <class T> static Invoke Bind(void (T::*f)(BOOL)) {
    return [f](CWnd* w, WPARAM wp, LPARAM, LRESULT* r) { (Self<T>(w)->*f)(BOOL(wp)); *r = 0; return true; };
  }
};
template <> struct Crack<WM_ACTIVATE> {  // OnActivate(UINT nState, CWnd* other, BOOL bMinimized)
  template <class T> static Invoke Bind(void (T::*f)(UINT, CWnd*, BOOL)) {
    return [f](CWnd* w, WPARAM wp, LPARAM lp, LRESULT* r) {
      (Self<T>(w)->*f)(LOWORD(wp), WndFromHandle(reinterpret_cast<HWND>(lp)), BOOL(HIWORD(wp)));
      *r = 0;
      return true;
    };
  }
};
template <> struct Crack<WM_ACTIVATEAPP> {
  template <class T> static Invoke Bind(void (T::*f)(BOOL, DWORD)) {
    return [f](CWnd* w, WPARAM wp, LPARAM lp, LRESULT* r) {
      (Self<T>(w)->*f)(BOOL(wp), DWORD(lp));
      *r = 0;
      return true;
    };
  }
};
template <> struct Crack<WM_CONTEXTMENU> {  // OnContextMenu(CWnd*, CPoint screen)
  template <class T> static Invoke Bind(void (T::*f)(CWnd*, CPoint)) {
    return [f](CWnd* w, WPARAM wp, LPARAM lp, LRESULT* r) {
      (Self<T>(w)->*f)(WndFromHandle(reinterpret_cast<HWND>(wp)), CPoint(GET_X_LPARAM(lp), GET_Y_LPARAM(lp)));
      *r = 0;
      return true;
    };
  }
};
template <> struct Crack<WM_GETDLGCODE> {
  template <class T> static Invoke Bind(UINT (T::*f)()) {
    return [f](CWnd* w, WPARAM, LPARAM, LRESULT* r) { *r = LRESULT((Self<T>(w)->*f)()); return true; };
  }
};
template <> struct Crack<WM_SETTINGCHANGE> {  // OnSettingChange(UINT uFlags, LPCTSTR section)
  template <class T> static Invoke Bind(void (T::*f)(UINT, LPCTSTR)) {
    return [f](CWnd* w, WPARAM wp, LPARAM lp, LRESULT* r) {
      (Self<T>(w)->*f)(UINT(wp), reinterpret_cast<LPCTSTR>(lp));
      *r = 0;
      return true;
    };
  }
};
template <> struct Crack<WM_PARENTNOTIFY> {  // OnParentNotify(UINT message, LPARAM)
  template <class T> static Invoke Bind(void (T::*f)(UINT, LPARAM)) {
    return [f](CWnd* w, WPARAM wp, LPARAM lp, LRESULT* r) {
      (Self<T>(w)->*f)(LOWORD(wp), lp);
      *r = 0;
      return true;
    };
  }
};
template <> struct Crack<WM_STYLECHANGED> {
  template <class T> static Invoke Bind(void (T::*f)(int, STYLESTRUCT*)) {
    return [f](CWnd* w, WPARAM wp, LPARAM lp, LRESULT* r) {
      (Self<T>(w)->*f)(int(wp), reinterpret_cast<STYLESTRUCT*>(lp));
      *r = 0;
      return true;
    };
  }
};
template <> struct Crack<WM_STYLECHANGING> : Crack<WM_STYLECHANGED> {};
template <> struct Crack<WM_SYSCOMMAND> {  // OnSysCommand(UINT nID, LPARAM)
  template <class T> static Invoke Bind(void (T::*f)(UINT, LPARAM)) {
    return [f](CWnd* w, WPARAM wp, LPARAM lp, LRESULT* r) { (Self<T>(w)->*f)(UINT(wp), lp); *r = 0; return true; };
  }
};

// Reflected forms: handled in the control itself when its parent gets them.
template <UINT M> struct CrackReflect;
// HBRUSH CtlColor(CDC*, UINT nCtlColor); a null brush leaves the colours to the parent.
template <> struct CrackReflect<WM_CTLCOLOR> {
  template <class T> static Invoke Bind(HBRUSH (T::*f)(CDC*, UINT)) {
    return [f](CWnd* w, WPARAM, LPARAM lp, LRESULT* r) {
      const auto* c = reinterpret_cast<const AFX_CTLCOLOR*>(lp);
      *r = reinterpret_cast<LRESULT>((Self<T>(w)->*f)(DCFromHandle(c->hDC), c->nCtlType));
      return true;
    };
  }
};
template <> struct CrackReflect<WM_DRAWITEM> : CrackPtrL<DRAWITEMSTRUCT> {};        // DrawItem(LPDRAWITEMSTRUCT)
template <> struct CrackReflect<WM_MEASUREITEM> : CrackPtrL<MEASUREITEMSTRUCT> {};  // MeasureItem(LPMEASUREITEMSTRUCT)
template <> struct CrackReflect<WM_DELETEITEM> : CrackPtrL<DELETEITEMSTRUCT> {};    // DeleteItem(LPDELETEITEMSTRUCT)
template <> struct CrackReflect<WM_HSCROLL> {  // HScroll(UINT nSBCode, UINT nPos)
  template <class T> static Invoke Bind(void (T::*f)(UINT, UINT)) {
    return [f](CWnd* w, WPARAM wp, LPARAM, LRESULT* r) {
      (Self<T>(w)->*f)(LOWORD(wp), HIWORD(wp));
      *r = 0;
      return true;
    };
  }
};
template <> struct CrackReflect<WM_VSCROLL> : CrackReflect<WM_HSCROLL> {};
template <> struct CrackReflect<WM_PARENTNOTIFY> : Crack<WM_PARENTNOTIFY> {};  // ParentNotify(UINT, LPARAM)

// ---- Entry builders ------------------------------------------------------------------------
// ON_WM_x
template <UINT M, class F> MessageEntry On(F f) {
  MessageEntry e;
  e.message = M;
  e.invoke = Crack<M>::Bind(f);
  return e;
}
// ON_WM_x_REFLECT
template <UINT M, class F> MessageEntry Reflect(F f) {
  MessageEntry e;
  e.message = WM_REFLECT_BASE + M;
  e.invoke = CrackReflect<M>::Bind(f);
  return e;
}

namespace detail {
template <class T> Invoke Raw(LRESULT (T::*f)(WPARAM, LPARAM)) {
  return [f](CWnd* w, WPARAM wp, LPARAM lp, LRESULT* r) { *r = (Self<T>(w)->*f)(wp, lp); return true; };
}
inline MessageEntry CommandEntry(UINT message, UINT code, UINT first, UINT last, Invoke inv) {
  MessageEntry e;
  e.message = message;
  e.command = true;
  e.code = code;
  e.idFirst = first;
  e.idLast = last;
  e.invoke = std::move(inv);
  return e;
}
}  // namespace detail

// ON_MESSAGE: any message, LRESULT handler(WPARAM, LPARAM).
template <class T> MessageEntry Message(UINT message, LRESULT (T::*f)(WPARAM, LPARAM)) {
  MessageEntry e;
  e.message = message;
  e.invoke = detail::Raw(f);
  return e;
}
// ON_REGISTERED_MESSAGE: the number is read from `variable` at dispatch
// time, so it may be registered after the map is built.
template <class T> MessageEntry RegisteredMessage(const UINT& variable, LRESULT (T::*f)(WPARAM, LPARAM)) {
  MessageEntry e;
  e.variable = &variable;
  e.invoke = detail::Raw(f);
  return e;
}
// The same, registering the name when the map is built.
template <class T> MessageEntry RegisteredMessage(LPCWSTR name, LRESULT (T::*f)(WPARAM, LPARAM)) {
  return Message(RegisterWindowMessageW(name), f);
}

// ON_COMMAND(id): menu/accelerator commands and BN_CLICKED (code 0).
template <class T> MessageEntry Command(UINT id, void (T::*f)()) {
  return detail::CommandEntry(WM_COMMAND, CN_COMMAND, id, id, [f](CWnd* w, WPARAM, LPARAM, LRESULT*) {
    (Self<T>(w)->*f)();
    return true;
  });
}
// ON_COMMAND_RANGE(first, last): handler(UINT id).
template <class T> MessageEntry CommandRange(UINT first, UINT last, void (T::*f)(UINT)) {
  return detail::CommandEntry(WM_COMMAND, CN_COMMAND, first, last, [f](CWnd* w, WPARAM wp, LPARAM, LRESULT*) {
    (Self<T>(w)->*f)(LOWORD(wp));
    return true;
  });
}
// ON_CONTROL(code, id): a control notification through WM_COMMAND.
template <class T> MessageEntry Control(UINT code, UINT id, void (T::*f)()) {
  return detail::CommandEntry(WM_COMMAND, code, id, id, [f](CWnd* w, WPARAM, LPARAM, LRESULT*) {
    (Self<T>(w)->*f)();
    return true;
  });
}
template <class T> MessageEntry ControlRange(UINT code, UINT first, UINT last, void (T::*f)(UINT)) {
  return detail::CommandEntry(WM_COMMAND, code, first, last, [f](CWnd* w, WPARAM wp, LPARAM, LRESULT*) {
    (Self<T>(w)->*f)(LOWORD(wp));
    return true;
  });
}
// ON_NOTIFY(code, id): handler(NMHDR*, LRESULT*).
template <class T, class N> MessageEntry Notify(UINT code, UINT id, void (T::*f)(N*, LRESULT*)) {
  return detail::CommandEntry(WM_NOTIFY, code, id, id, [f](CWnd* w, WPARAM, LPARAM lp, LRESULT* r) {
    (Self<T>(w)->*f)(reinterpret_cast<N*>(lp), r);
    return true;
  });
}
// ON_NOTIFY_RANGE(code, first, last): handler(UINT id, NMHDR*, LRESULT*).
template <class T, class N> MessageEntry NotifyRange(UINT code, UINT first, UINT last, void (T::*f)(UINT, N*, LRESULT*)) {
  // The dispatcher passes the control id in wParam.
  return detail::CommandEntry(WM_NOTIFY, code, first, last, [f](CWnd* w, WPARAM wp, LPARAM lp, LRESULT* r) {
    (Self<T>(w)->*f)(UINT(wp), reinterpret_cast<N*>(lp), r);
    return true;
  });
}
// ON_NOTIFY_REFLECT(code): handled in the control; the parent never sees it.
template <class T, class N> MessageEntry NotifyReflect(UINT code, void (T::*f)(N*, LRESULT*)) {
  auto e = detail::CommandEntry(WM_REFLECT_BASE + WM_NOTIFY, code, 0, 0, [f](CWnd* w, WPARAM, LPARAM lp, LRESULT* r) {
    (Self<T>(w)->*f)(reinterpret_cast<N*>(lp), r);
    return true;
  });
  e.anyId = true;
  return e;
}
// ON_NOTIFY_REFLECT_EX: returning FALSE lets the parent handle it too.
template <class T, class N> MessageEntry NotifyReflectEx(UINT code, BOOL (T::*f)(N*, LRESULT*)) {
  auto e = detail::CommandEntry(WM_REFLECT_BASE + WM_NOTIFY, code, 0, 0, [f](CWnd* w, WPARAM, LPARAM lp, LRESULT* r) {
    return (Self<T>(w)->*f)(reinterpret_cast<N*>(lp), r) != FALSE;
  });
  e.anyId = true;
  return e;
}
// ON_CONTROL_REFLECT(code): a WM_COMMAND notification handled in the control.
template <class T> MessageEntry ControlReflect(UINT code, void (T::*f)()) {
  auto e = detail::CommandEntry(WM_REFLECT_BASE + WM_COMMAND, code, 0, 0, [f](CWnd* w, WPARAM, LPARAM, LRESULT*) {
    (Self<T>(w)->*f)();
    return true;
  });
  e.anyId = true;
  return e;
}
template <class T> MessageEntry ControlReflectEx(UINT code, BOOL (T::*f)()) {
  auto e = detail::CommandEntry(WM_REFLECT_BASE + WM_COMMAND, code, 0, 0, [f](CWnd* w, WPARAM, LPARAM, LRESULT*) {
    return (Self<T>(w)->*f)() != FALSE;
  });
  e.anyId = true;
  return e;
}

}  // namespace platform::mfc
