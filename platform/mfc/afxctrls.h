// The standard controls' class-library wrappers: CButton, CStatic, CEdit,
// CToolInfo and CToolTipCtrl. The controls themselves (platform/controls)
// know nothing of the class library; these sit on top of both.
#pragma once
#include "platform/controls/button/button.h"
#include "platform/controls/edit/edit.h"
#include "platform/controls/static/static.h"
#include "platform/controls/tooltip/tooltip.h"
#include "platform/mfc/afxwnd.h"

class CButton : public CWnd {
 public:
  BOOL Create(LPCWSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(WC_BUTTONW, caption, style, rect, parent, id);
  }
  UINT GetState() const { return UINT(SendMessage(BM_GETSTATE)); }
  void SetState(BOOL highlight) { SendMessage(BM_SETSTATE, WPARAM(highlight)); }
  int GetCheck() const { return int(SendMessage(BM_GETCHECK)); }
  void SetCheck(int check) { SendMessage(BM_SETCHECK, WPARAM(check)); }
  UINT GetButtonStyle() const { return UINT(GetStyle() & 0xFFFF); }
  void SetButtonStyle(UINT style, BOOL redraw = TRUE) { SendMessage(BM_SETSTYLE, style, LPARAM(redraw)); }
  // Owner-drawn buttons get their WM_DRAWITEM reflected here (when no
  // message-map entry of the derived class takes it first).
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  BOOL OnChildNotify(UINT message, WPARAM wp, LPARAM lp, LRESULT* result) override {
    if (ReflectChildNotify(message, wp, lp, result)) return TRUE;
    if (message != WM_DRAWITEM || !lp) return FALSE;
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lp));
    if (result) *result = TRUE;
    return TRUE;
  }
};

class CStatic : public CWnd {
 public:
  BOOL Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF) {
    return CWnd::Create(WC_STATICW, text, style, rect, parent, id);
  }
  HBITMAP SetBitmap(HBITMAP bmp) {
    return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bmp)));
  }
  HBITMAP GetBitmap() const { return reinterpret_cast<HBITMAP>(SendMessage(STM_GETIMAGE, IMAGE_BITMAP)); }
  // Owner-drawn statics get their WM_DRAWITEM reflected here (when no
  // message-map entry of the derived class takes it first).
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  BOOL OnChildNotify(UINT message, WPARAM wp, LPARAM lp, LRESULT* result) override {
    if (ReflectChildNotify(message, wp, lp, result)) return TRUE;
    if (message != WM_DRAWITEM || !lp) return FALSE;
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lp));
    if (result) *result = TRUE;
    return TRUE;
  }
};

class CEdit : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(u"Edit", u"", style, rect, parent, id);
  }
  using CWnd::Create;

  DWORD GetSel() const { return DWORD(SendMessage(EM_GETSEL)); }
  void GetSel(int& start, int& end) const {
    DWORD s = 0, e = 0;
    SendMessage(EM_GETSEL, WPARAM(&s), LPARAM(&e));
    start = int(s);
    end = int(e);
  }
  void SetSel(int start, int end, BOOL noScroll = FALSE) {
    SendMessage(EM_SETSEL, WPARAM(start), LPARAM(end));
    if (!noScroll) SendMessage(EM_SCROLLCARET);
  }
  void ReplaceSel(LPCWSTR text, BOOL canUndo = FALSE) { SendMessage(EM_REPLACESEL, WPARAM(canUndo), LPARAM(text)); }
  void LimitText(int max = 0) { SendMessage(EM_LIMITTEXT, WPARAM(max)); }
  void SetLimitText(UINT max) { SendMessage(EM_LIMITTEXT, WPARAM(max)); }
  UINT GetLimitText() const { return UINT(SendMessage(EM_GETLIMITTEXT)); }
  BOOL SetReadOnly(BOOL readOnly = TRUE) { return BOOL(SendMessage(EM_SETREADONLY, WPARAM(readOnly))); }
  void SetPasswordChar(char16_t ch) { SendMessage(EM_SETPASSWORDCHAR, WPARAM(ch)); }
  char16_t GetPasswordChar() const { return char16_t(SendMessage(EM_GETPASSWORDCHAR)); }
  void SetMargins(UINT left, UINT right) {
    SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(left, right));
  }
  DWORD GetMargins() const { return DWORD(SendMessage(EM_GETMARGINS)); }
  void GetRect(LPRECT rc) const { SendMessage(EM_GETRECT, 0, LPARAM(rc)); }
  void SetRect(LPCRECT rc) { SendMessage(EM_SETRECT, 0, LPARAM(rc)); }
  void SetRectNP(LPCRECT rc) { SendMessage(EM_SETRECTNP, 0, LPARAM(rc)); }
  int GetLineCount() const { return int(SendMessage(EM_GETLINECOUNT)); }
  int LineIndex(int line = -1) const { return int(SendMessage(EM_LINEINDEX, WPARAM(line))); }
  int LineLength(int index = -1) const { return int(SendMessage(EM_LINELENGTH, WPARAM(index))); }
  int LineFromChar(int index = -1) const { return int(SendMessage(EM_LINEFROMCHAR, WPARAM(index))); }
  int GetFirstVisibleLine() const { return int(SendMessage(EM_GETFIRSTVISIBLELINE)); }
  void LineScroll(int lines, int chars = 0) { SendMessage(EM_LINESCROLL, WPARAM(chars), LPARAM(lines)); }
  BOOL GetModify() const { return BOOL(SendMessage(EM_GETMODIFY)); }
  void SetModify(BOOL modified = TRUE) { SendMessage(EM_SETMODIFY, WPARAM(modified)); }
  BOOL CanUndo() const { return BOOL(SendMessage(EM_CANUNDO)); }
  BOOL Undo() { return BOOL(SendMessage(EM_UNDO)); }
  void EmptyUndoBuffer() { SendMessage(EM_EMPTYUNDOBUFFER); }
  void Clear() { SendMessage(WM_CLEAR); }
  void Copy() { SendMessage(WM_COPY); }
  void Cut() { SendMessage(WM_CUT); }
  void Paste() { SendMessage(WM_PASTE); }
  CPoint PosFromChar(UINT index) const {
    LRESULT r = SendMessage(EM_POSFROMCHAR, WPARAM(index));
    return CPoint(short(LOWORD(std::uintptr_t(r))), short(HIWORD(std::uintptr_t(r))));
  }
  int CharFromPos(CPoint pt) const {
    return int(LOWORD(std::uintptr_t(SendMessage(EM_CHARFROMPOS, 0, MAKELPARAM(pt.x, pt.y)))));
  }
};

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
