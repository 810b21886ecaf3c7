// CWnd: the C++ object behind a window.
//
// Permanent objects: a CWnd that created, attached or subclassed a window
// is its one permanent object (FromHandlePermanent) until WM_NCDESTROY or
// Detach. Messages reach it through AfxWndProc: WindowProc -> OnWndMsg ->
// the message map (most derived class first) -> DefWindowProc, which calls
// the procedure the window had before (subclassed and system-class windows)
// or ::DefWindowProcW.
//
// Temporary objects: FromHandle on a window without a permanent object
// gives a library-owned wrapper, kept until the thread's next idle time
// (CWinApp::OnIdle or platform::mfc::DeleteTempObjects()). Do not keep the
// pointer beyond the current message.
//
// Creation: CreateEx marks the object as "being created" (per thread); the
// first message the new window gets (WM_GETMINMAXINFO or WM_NCCREATE)
// attaches it, runs PreSubclassWindow, and from then on the object sees
// every message, WM_NCCREATE and WM_CREATE included. A class that is not
// ours (a system control class, or one another module registered) is
// created through a superclass named "Afx:<class>" whose procedure is
// AfxWndProc; DefWindowProc passes on to the original class procedure.
#pragma once
#include "platform/controls/scrollbar/scrollbar.h"
#include "platform/mfc/afxmsg.h"
#include "platform/window/input.h"

LRESULT AfxWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// A window class with AfxWndProc as its procedure, registered once per
// combination; the name stays valid for the life of the process.
LPCWSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                            HICON icon = nullptr);

class CWnd {
 public:
  CWnd() = default;
  // Destroys a window still attached (its derived parts are gone by then,
  // so only CWnd's handling runs).
  virtual ~CWnd();
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  HWND m_hWnd = nullptr;
  operator HWND() const { return m_hWnd; }
  HWND GetSafeHwnd() const { return m_hWnd; }
  bool operator==(const CWnd& o) const { return m_hWnd == o.m_hWnd; }

  // ---- Objects and handles ----
  static CWnd* FromHandle(HWND hwnd);           // null only for a null handle
  static CWnd* FromHandlePermanent(HWND hwnd);  // null when the window has no permanent object
  static void DeleteTempMap();
  BOOL Attach(HWND hwnd);  // FALSE when hwnd is null, dead or already has a permanent object
  HWND Detach();
  BOOL SubclassWindow(HWND hwnd);
  BOOL SubclassDlgItem(UINT id, CWnd* parent);
  HWND UnsubclassWindow();

  // ---- Creation and destruction ----
  // WS_CHILD is added; a null class name uses the library's plain class.
  virtual BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                      UINT id, void* context = nullptr);
  virtual BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                        int width, int height, HWND parent, HMENU idOrMenu, LPVOID param = nullptr);
  virtual BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                        CWnd* parent, UINT id, LPVOID param = nullptr);
  virtual BOOL DestroyWindow();
  virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
  virtual void PreSubclassWindow() {}
  // After WM_NCDESTROY, once the object is detached: a class that is
  // allocated per window may `delete this` here.
  virtual void PostNcDestroy() {}

  // ---- Message routing ----
  virtual LRESULT WindowProc(UINT message, WPARAM wp, LPARAM lp);
  virtual BOOL OnWndMsg(UINT message, WPARAM wp, LPARAM lp, LRESULT* result);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wp, LPARAM lp);
  // DefWindowProc with the message being handled now.
  LRESULT Default();
  static const MSG* GetCurrentMessage();
  virtual BOOL OnCommand(WPARAM wp, LPARAM lp);
  virtual BOOL OnNotify(WPARAM wp, LPARAM lp, LRESULT* result);
  // nCode: the notification code in the low word and, in the high word, 0
  // for WM_COMMAND or the map message (WM_NOTIFY, WM_REFLECT_BASE + ...).
  // pExtra is the AFX_NOTIFY* of notifications.
  virtual BOOL OnCmdMsg(UINT id, int nCode, void* pExtra, void* handlerInfo);
  // A parent offers the child these messages first: WM_COMMAND, WM_NOTIFY,
  // WM_DRAWITEM, WM_MEASUREITEM, WM_CTLCOLOR*, WM_HSCROLL, WM_VSCROLL,
  // WM_PARENTNOTIFY. TRUE: the child handled it and *result is the answer.
  virtual BOOL OnChildNotify(UINT message, WPARAM wp, LPARAM lp, LRESULT* result);
  BOOL ReflectChildNotify(UINT message, WPARAM wp, LPARAM lp, LRESULT* result);
  static BOOL ReflectLastMsg(HWND child, LRESULT* result = nullptr);
  BOOL SendChildNotifyLastMsg(LRESULT* result = nullptr);
  virtual BOOL PreTranslateMessage(MSG* msg) { (void)msg; return FALSE; }
  // From msg->hwnd up through its parents (owners for top-level windows)
  // to `stop`: each permanent object's PreTranslateMessage; TRUE when one
  // consumed the message.
  static BOOL WalkPreTranslateTree(HWND stop, MSG* msg);

  static const platform::mfc::MessageMap& GetThisMessageMap();
  virtual const platform::mfc::MessageMap& GetMessageMap() const { return GetThisMessageMap(); }

  // ---- Default handlers (each runs Default(), except where noted) ----
  int OnCreate(LPCREATESTRUCT) { return int(Default()); }
  void OnDestroy() { Default(); }
  void OnNcDestroy();  // detaches, then PostNcDestroy
  void OnPaint() { Default(); }
  void OnNcPaint() { Default(); }
  BOOL OnEraseBkgnd(CDC*) { return BOOL(Default()); }
  void OnMouseMove(UINT, CPoint) { Default(); }
  void OnLButtonDown(UINT, CPoint) { Default(); }
  void OnLButtonUp(UINT, CPoint) { Default(); }
  void OnLButtonDblClk(UINT, CPoint) { Default(); }
  void OnRButtonDown(UINT, CPoint) { Default(); }
  void OnRButtonUp(UINT, CPoint) { Default(); }
  void OnRButtonDblClk(UINT, CPoint) { Default(); }
  void OnMButtonDown(UINT, CPoint) { Default(); }
  void OnMButtonUp(UINT, CPoint) { Default(); }
  BOOL OnMouseWheel(UINT, short, CPoint) { return BOOL(Default()); }
  void OnMouseHover(UINT, CPoint) { Default(); }
  void OnMouseLeave() { Default(); }
  void OnNcMouseMove(UINT, CPoint) { Default(); }
  void OnNcLButtonDown(UINT, CPoint) { Default(); }
  void OnNcLButtonUp(UINT, CPoint) { Default(); }
  void OnNcLButtonDblClk(UINT, CPoint) { Default(); }
  void OnTimer(UINT_PTR) { Default(); }
  void OnSize(UINT, int, int) { Default(); }
  void OnMove(int, int) { Default(); }
  void OnSetFocus(CWnd*) { Default(); }
  void OnKillFocus(CWnd*) { Default(); }
  void OnKeyDown(UINT, UINT, UINT) { Default(); }
  void OnKeyUp(UINT, UINT, UINT) { Default(); }
  void OnChar(UINT, UINT, UINT) { Default(); }
  void OnSysKeyDown(UINT, UINT, UINT) { Default(); }
  void OnSysKeyUp(UINT, UINT, UINT) { Default(); }
  void OnSysChar(UINT, UINT, UINT) { Default(); }
  BOOL OnSetCursor(CWnd*, UINT, UINT) { return BOOL(Default()); }
  int OnMouseActivate(CWnd*, UINT, UINT) { return int(Default()); }
  void OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) { Default(); }
  LRESULT OnNcHitTest(CPoint) { return Default(); }
  BOOL OnNcActivate(BOOL) { return BOOL(Default()); }
  HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT ctlType);     // reflects to the control first
  void OnDrawItem(int id, LPDRAWITEMSTRUCT dis);               // reflects to the control first
  void OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis);         // reflects to the control first
  void OnHScroll(UINT code, UINT pos, CScrollBar* bar);        // reflects to the bar first
  void OnVScroll(UINT code, UINT pos, CScrollBar* bar);        // reflects to the bar first
  void OnParentNotify(UINT message, LPARAM lp);                // reflects to the child first
  void OnDeleteItem(int id, LPDELETEITEMSTRUCT dis);           // reflects to the control first
  void OnShowWindow(BOOL, UINT) { Default(); }
  void OnEnable(BOOL) { Default(); }
  void OnCaptureChanged(CWnd*) { Default(); }
  void OnWindowPosChanged(WINDOWPOS*) { Default(); }
  void OnWindowPosChanging(WINDOWPOS*) { Default(); }
  void OnActivate(UINT, CWnd*, BOOL) { Default(); }
  void OnActivateApp(BOOL, DWORD) { Default(); }
  void OnContextMenu(CWnd*, CPoint) { Default(); }
  UINT OnGetDlgCode() { return UINT(Default()); }
  void OnSettingChange(UINT, LPCWSTR) { Default(); }
  void OnSysColorChange() { Default(); }
  void OnClose() { Default(); }
  void OnCancelMode() { Default(); }
  void OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
  void OnStyleChanged(int, STYLESTRUCT*) { Default(); }
  void OnSysCommand(UINT, LPARAM) { Default(); }

  // ---- Wrappers of the window functions ----
  int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
  int SetDlgCtrlID(int id) { return int(::SetWindowLongPtrW(m_hWnd, GWLP_ID, id)); }
  CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
  CWnd* SetParent(CWnd* parent) { return FromHandle(::SetParent(m_hWnd, parent ? parent->m_hWnd : nullptr)); }
  CWnd* GetOwner() const;
  void SetOwner(CWnd* owner) { ::SetWindowLongPtrW(m_hWnd, GWLP_HWNDPARENT, LONG_PTR(owner ? owner->m_hWnd : nullptr)); }
  CWnd* GetTopLevelParent() const;
  CWnd* GetWindow(UINT cmd) const { return FromHandle(::GetWindow(m_hWnd, cmd)); }
  CWnd* GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
  BOOL IsChild(const CWnd* wnd) const { return wnd && ::IsChild(m_hWnd, wnd->m_hWnd); }
  BOOL IsWindow() const { return ::IsWindow(m_hWnd); }
  DWORD GetStyle() const { return DWORD(::GetWindowLongPtrW(m_hWnd, GWL_STYLE)); }
  DWORD GetExStyle() const { return DWORD(::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE)); }
  // FALSE when nothing changed; a non-zero `swpFlags` also runs SetWindowPos
  // with SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE added.
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT swpFlags = 0) { return ModifyStyleOf(m_hWnd, GWL_STYLE, remove, add, swpFlags); }
  BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags = 0) { return ModifyStyleOf(m_hWnd, GWL_EXSTYLE, remove, add, swpFlags); }
  static BOOL ModifyStyle(HWND hwnd, DWORD remove, DWORD add, UINT swpFlags) { return ModifyStyleOf(hwnd, GWL_STYLE, remove, add, swpFlags); }
  static BOOL ModifyStyleEx(HWND hwnd, DWORD remove, DWORD add, UINT swpFlags) { return ModifyStyleOf(hwnd, GWL_EXSTYLE, remove, add, swpFlags); }

  BOOL ShowWindow(int cmd) { return ::ShowWindow(m_hWnd, cmd); }
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
  BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
  BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
  BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
  BOOL IsZoomed() const { return ::IsZoomed(m_hWnd); }
  void MoveWindow(int x, int y, int w, int h, BOOL repaint = TRUE) { ::MoveWindow(m_hWnd, x, y, w, h, repaint); }
  void MoveWindow(LPCRECT rc, BOOL repaint = TRUE) {
    if (rc) ::MoveWindow(m_hWnd, rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top, repaint);
  }
  BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
    return ::SetWindowPos(m_hWnd, insertAfter ? insertAfter->m_hWnd : nullptr, x, y, cx, cy, flags);
  }
  // For HWND_TOP, HWND_BOTTOM, HWND_TOPMOST, HWND_NOTOPMOST.
  BOOL SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    return ::SetWindowPos(m_hWnd, insertAfter, x, y, cx, cy, flags);
  }
  void BringWindowToTop() { ::BringWindowToTop(m_hWnd); }
  void CenterWindow(CWnd* alternateOwner = nullptr);
  void GetWindowRect(LPRECT rc) const { if (rc && !::GetWindowRect(m_hWnd, rc)) ::SetRectEmpty(rc); }
  void GetClientRect(LPRECT rc) const { if (rc && !::GetClientRect(m_hWnd, rc)) ::SetRectEmpty(rc); }
  void ClientToScreen(LPPOINT p) const { ::ClientToScreen(m_hWnd, p); }
  void ClientToScreen(LPRECT rc) const { if (rc) ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(rc), 2); }
  void ScreenToClient(LPPOINT p) const { ::ScreenToClient(m_hWnd, p); }
  void ScreenToClient(LPRECT rc) const { if (rc) ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(rc), 2); }
  void MapWindowPoints(CWnd* to, LPPOINT pts, UINT count) const {
    ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, pts, count);
  }
  void MapWindowPoints(CWnd* to, LPRECT rc) const {
    ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, reinterpret_cast<POINT*>(rc), 2);
  }
  CWnd* ChildWindowFromPoint(POINT p) const { return FromHandle(::ChildWindowFromPoint(m_hWnd, p)); }
  static CWnd* WindowFromPoint(POINT p) { return FromHandle(::WindowFromPoint(p)); }

  void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
  void InvalidateRect(LPCRECT rc, BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, rc, erase); }
  void InvalidateRgn(CRgn* rgn, BOOL erase = TRUE) { ::InvalidateRgn(m_hWnd, rgn ? HRGN(*rgn) : nullptr, erase); }
  void ValidateRect(LPCRECT rc) { ::ValidateRect(m_hWnd, rc); }
  void ValidateRgn(CRgn* rgn) { ::ValidateRgn(m_hWnd, rgn ? HRGN(*rgn) : nullptr); }
  BOOL GetUpdateRect(LPRECT rc, BOOL erase = FALSE) { return ::GetUpdateRect(m_hWnd, rc, erase); }
  int GetUpdateRgn(CRgn* rgn, BOOL erase = FALSE) { return ::GetUpdateRgn(m_hWnd, rgn ? HRGN(*rgn) : nullptr, erase); }
  void UpdateWindow() { ::UpdateWindow(m_hWnd); }
  BOOL RedrawWindow(LPCRECT rc = nullptr, CRgn* rgn = nullptr,
                    UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE) {
    return ::RedrawWindow(m_hWnd, rc, rgn ? HRGN(*rgn) : nullptr, flags);
  }
  void SetRedraw(BOOL redraw = TRUE) { ::SendMessageW(m_hWnd, WM_SETREDRAW, WPARAM(redraw), 0); }
  void ScrollWindow(int dx, int dy, LPCRECT scroll = nullptr, LPCRECT clip = nullptr) {
    ::ScrollWindow(m_hWnd, dx, dy, scroll, clip);
  }
  // The window owns `rgn`'s handle afterwards: detach the CRgn first.
  int SetWindowRgn(HRGN rgn, BOOL redraw) { return ::SetWindowRgn(m_hWnd, rgn, redraw); }
  int GetWindowRgn(HRGN rgn) const { return ::GetWindowRgn(m_hWnd, rgn); }

  void SetWindowText(LPCWSTR text) { ::SetWindowTextW(m_hWnd, text); }
  int GetWindowText(LPWSTR buffer, int maxCount) const { return ::GetWindowTextW(m_hWnd, buffer, maxCount); }
  void GetWindowText(CString& text) const;
  CString GetWindowText() const { CString s; GetWindowText(s); return s; }
  int GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
  void SetFont(CFont* font, BOOL redraw = TRUE) {
    ::SendMessageW(m_hWnd, WM_SETFONT, WPARAM(font ? HFONT(*font) : nullptr), redraw);
  }
  CFont* GetFont() const;

  LRESULT SendMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const { return ::SendMessageW(m_hWnd, msg, wp, lp); }
  BOOL PostMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const { return ::PostMessageW(m_hWnd, msg, wp, lp); }
  LRESULT SendDlgItemMessage(int id, UINT msg, WPARAM wp = 0, LPARAM lp = 0) const {
    return ::SendDlgItemMessageW(m_hWnd, id, msg, wp, lp);
  }
  void SendMessageToDescendants(UINT msg, WPARAM wp = 0, LPARAM lp = 0, BOOL deep = TRUE) const;
  UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr) { return ::SetTimer(m_hWnd, id, elapse, proc); }
  BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }

  CWnd* SetCapture();
  static CWnd* GetCapture();
  CWnd* SetFocus();
  static CWnd* GetFocus();
  static CWnd* GetActiveWindow();
  CWnd* SetActiveWindow();
  static CWnd* GetForegroundWindow();
  BOOL SetForegroundWindow();

  CDC* GetDC();
  CDC* GetWindowDC();
  int ReleaseDC(CDC* dc);

  BOOL SetProp(LPCWSTR name, HANDLE data) { return ::SetPropW(m_hWnd, name, data); }
  HANDLE GetProp(LPCWSTR name) const { return ::GetPropW(m_hWnd, name); }
  HANDLE RemoveProp(LPCWSTR name) { return ::RemovePropW(m_hWnd, name); }

 protected:
  // The procedure calls that have no handler go to: the window's previous
  // procedure (subclassed windows, superclassed system classes), or null
  // for ::DefWindowProcW.
  WNDPROC m_pfnSuper = nullptr;

 private:
  static BOOL ModifyStyleOf(HWND hwnd, int index, DWORD remove, DWORD add, UINT swpFlags);
  bool temporary_ = false;
  friend struct CWndAccess;
};

// The scroll bar control's wrapper; the window's own scroll bars pass null
// to OnHScroll/OnVScroll.
class CScrollBar : public CWnd {
 public:
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(WC_SCROLLBARW, u"", style, rect, parent, id);
  }
  int GetScrollPos() const { return ::GetScrollPos(m_hWnd, SB_CTL); }
  int SetScrollPos(int pos, BOOL redraw = TRUE) { return ::SetScrollPos(m_hWnd, SB_CTL, pos, redraw); }
  void GetScrollRange(int* minPos, int* maxPos) const { ::GetScrollRange(m_hWnd, SB_CTL, minPos, maxPos); }
  void SetScrollRange(int minPos, int maxPos, BOOL redraw = TRUE) {
    ::SetScrollRange(m_hWnd, SB_CTL, minPos, maxPos, redraw);
  }
  void ShowScrollBar(BOOL show = TRUE) { ::ShowScrollBar(m_hWnd, SB_CTL, show); }
  BOOL EnableScrollBar(UINT arrows = ESB_ENABLE_BOTH) { return ::EnableScrollBar(m_hWnd, SB_CTL, arrows); }
  BOOL SetScrollInfo(LPSCROLLINFO info, BOOL redraw = TRUE) { return ::SetScrollInfo(m_hWnd, SB_CTL, info, redraw); }
  BOOL GetScrollInfo(LPSCROLLINFO info, UINT mask = SIF_ALL) {
    if (!info) return FALSE;
    info->cbSize = sizeof(SCROLLINFO);
    info->fMask = mask;
    return ::GetScrollInfo(m_hWnd, SB_CTL, info);
  }
  int GetScrollLimit() {
    SCROLLINFO si{};
    if (!GetScrollInfo(&si, SIF_RANGE | SIF_PAGE)) return 0;
    int limit = si.nMax - (si.nPage > 0 ? int(si.nPage) - 1 : 0);
    return limit < si.nMin ? si.nMin : limit;
  }
};

namespace platform::mfc {
// Frees the calling thread's temporary CWnd, CDC and CGdiObject wrappers.
void DeleteTempObjects();
// How many temporary wrappers the thread holds (for tests and leak checks).
std::size_t TempObjectCount();
}  // namespace platform::mfc
