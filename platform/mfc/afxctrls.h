// The standard controls' class-library wrappers: CButton, CStatic, CEdit,
// CToolInfo, CToolTipCtrl, CListBox, CSpinButtonCtrl, CTabCtrl, CSliderCtrl,
// CImageList, CHeaderCtrl and CListCtrl (CScrollBar is in afxwnd.h, which
// hands it to OnHScroll/OnVScroll). The controls themselves (platform/controls)
// know nothing of the class library; these sit on top of both.
//
// Index:
//   Buttons, statics and edits
//   Tooltips
//   Spin buttons, tabs and sliders
//   List boxes
//   Image lists and headers
//   List controls
//     Items
//     Geometry and hit tests
//     Columns
//     Looks
#pragma once
#include "platform/controls/button/button.h"
#include "platform/controls/edit/edit.h"
#include "platform/controls/header/header.h"
#include "platform/controls/imagelist/imagelist.h"
#include "platform/controls/listbox/listbox.h"
#include "platform/controls/listview/listview.h"
#include "platform/controls/static/static.h"
#include "platform/controls/tab/tab.h"
#include "platform/controls/tooltip/tooltip.h"
#include "platform/controls/trackbar/trackbar.h"
#include "platform/controls/updown/updown.h"
#include "platform/mfc/afxgdi.h"
#include "platform/mfc/afxwnd.h"

// ---- Buttons, statics and edits -------------------------------------------------------

class CButton : public CWnd {
 public:
  using CWnd::Create;
  // Declaring Create here would hide the base class's overloads, hence the using line above. This
  // form only fills in the window class name; the style goes through as given.
  BOOL Create(LPCWSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(WC_BUTTONW, caption, style, rect, parent, id);
  }
  // The answer is a set of bits: check state, pushed highlight and focus together. GetCheck gives
  // the check state alone.
  UINT GetState() const { return UINT(SendMessage(BM_GETSTATE)); }
  // Changes the pushed look only. The check state stays as it is and the parent gets no click
  // notification.
  void SetState(BOOL highlight) { SendMessage(BM_SETSTATE, WPARAM(highlight)); }
  int GetCheck() const { return int(SendMessage(BM_GETCHECK)); }
  // 0 clears, 1 checks and 2 is the grey third state, which needs a three-state button style.
  void SetCheck(int check) { SendMessage(BM_SETCHECK, WPARAM(check)); }
  // The low 16 bits of a window's style belong to its class, here the BS_ values; the WS_ bits sit
  // above them and are masked off.
  UINT GetButtonStyle() const { return UINT(GetStyle() & 0xFFFF); }
  void SetButtonStyle(UINT style, BOOL redraw = TRUE) { SendMessage(BM_SETSTYLE, style, LPARAM(redraw)); }
  // Owner-drawn buttons get their WM_DRAWITEM reflected here (when no
  // message-map entry of the derived class takes it first).
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  // Called with a message the parent received about this button. A message-map entry wins, then
  // DrawItem gets the structure behind lp. FALSE tells the caller that nothing here handled it,
  // and result may be null when no answer is wanted.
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
  using CWnd::Create;
  // The default id 0xFFFF is the usual "no id" of static labels (-1 in 16 bits). Give a real id to
  // a static that must be looked up later.
  BOOL Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF) {
    return CWnd::Create(WC_STATICW, text, style, rect, parent, id);
  }
  // Returns the bitmap shown before. This object stores neither handle and deletes neither, so the
  // caller has to keep track of who frees them.
  HBITMAP SetBitmap(HBITMAP bmp) {
    return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bmp)));
  }
  HBITMAP GetBitmap() const { return reinterpret_cast<HBITMAP>(SendMessage(STM_GETIMAGE, IMAGE_BITMAP)); }
  // Owner-drawn statics get their WM_DRAWITEM reflected here (when no
  // message-map entry of the derived class takes it first).
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  // Same order as in CButton: reflected map entries first, then DrawItem, and FALSE for everything
  // but a WM_DRAWITEM that carries a structure.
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

  // Start and end come packed in the low and high word, so positions above 65535 do not fit. The
  // two-argument form has the full values.
  DWORD GetSel() const { return DWORD(SendMessage(EM_GETSEL)); }
  // The control writes through the two pointers, which avoids the 16-bit packing: a selection from
  // 70000 to 70010 comes back intact. The zeros stand if nothing is written.
  void GetSel(int& start, int& end) const {
    DWORD s = 0, e = 0;
    SendMessage(EM_GETSEL, WPARAM(&s), LPARAM(&e));
    start = int(s);
    end = int(e);
  }
  // (0, -1) selects the whole text, and a start of -1 drops the selection. EM_SETSEL does not
  // scroll by itself, so bringing the caret into view takes the second message, which noScroll
  // leaves out.
  void SetSel(int start, int end, BOOL noScroll = FALSE) {
    SendMessage(EM_SETSEL, WPARAM(start), LPARAM(end));
    if (!noScroll) SendMessage(EM_SCROLLCARET);
  }
  // Replaces the selection, or inserts at the caret when nothing is selected. With the default
  // canUndo the change cannot be taken back by Undo.
  void ReplaceSel(LPCWSTR text, BOOL canUndo = FALSE) { SendMessage(EM_REPLACESEL, WPARAM(canUndo), LPARAM(text)); }
  // A limit of 0 means the control's own maximum, not "no text". The limit holds for what the user
  // enters and does not shorten text already there.
  void LimitText(int max = 0) { SendMessage(EM_LIMITTEXT, WPARAM(max)); }
  void SetLimitText(UINT max) { SendMessage(EM_LIMITTEXT, WPARAM(max)); }
  UINT GetLimitText() const { return UINT(SendMessage(EM_GETLIMITTEXT)); }
  BOOL SetReadOnly(BOOL readOnly = TRUE) { return BOOL(SendMessage(EM_SETREADONLY, WPARAM(readOnly))); }
  // A character of 0 turns masking off and shows the text itself.
  void SetPasswordChar(char16_t ch) { SendMessage(EM_SETPASSWORDCHAR, WPARAM(ch)); }
  char16_t GetPasswordChar() const { return char16_t(SendMessage(EM_GETPASSWORDCHAR)); }
  // Both flags are sent, so both words count: left goes in the low word, right in the high one.
  // Margins of 4 and 6 travel as 0x00060004, and GetMargins answers in the same layout.
  void SetMargins(UINT left, UINT right) {
    SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(left, right));
  }
  DWORD GetMargins() const { return DWORD(SendMessage(EM_GETMARGINS)); }
  void GetRect(LPRECT rc) const { SendMessage(EM_GETRECT, 0, LPARAM(rc)); }
  void SetRect(LPCRECT rc) { SendMessage(EM_SETRECT, 0, LPARAM(rc)); }
  // Like SetRect but without a repaint; the caller redraws when it is ready.
  void SetRectNP(LPCRECT rc) { SendMessage(EM_SETRECTNP, 0, LPARAM(rc)); }
  int GetLineCount() const { return int(SendMessage(EM_GETLINECOUNT)); }
  // Turns a line number into the index of its first character; -1 means the line with the caret.
  int LineIndex(int line = -1) const { return int(SendMessage(EM_LINEINDEX, WPARAM(line))); }
  int LineLength(int index = -1) const { return int(SendMessage(EM_LINELENGTH, WPARAM(index))); }
  int LineFromChar(int index = -1) const { return int(SendMessage(EM_LINEFROMCHAR, WPARAM(index))); }
  int GetFirstVisibleLine() const { return int(SendMessage(EM_GETFIRSTVISIBLELINE)); }
  // The message wants the horizontal amount first, so the two arguments change places on the way.
  // Both are relative steps, and negative ones scroll back.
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
  // Each coordinate is cut to a short before widening, because a character scrolled out of view
  // has negative coordinates: a low word of 0xFFF6 must become -10, not 65526.
  CPoint PosFromChar(UINT index) const {
    LRESULT r = SendMessage(EM_POSFROMCHAR, WPARAM(index));
    return CPoint(short(LOWORD(std::uintptr_t(r))), short(HIWORD(std::uintptr_t(r))));
  }
  // The answer holds the character index in its low word and the line in its high word; only the
  // index is kept, so it is limited to 16 bits. The point is packed into 16 bits per coordinate as
  // well.
  int CharFromPos(CPoint pt) const {
    return int(LOWORD(std::uintptr_t(SendMessage(EM_CHARFROMPOS, 0, MAKELPARAM(pt.x, pt.y)))));
  }
};

// ---- Tooltips -------------------------------------------------------------------------

class CToolInfo : public TOOLINFOW {
 public:
  // The text pointer aims at this object's own buffer, so a copied CToolInfo still points into the
  // object it was copied from. GetToolInfo sets the pointer afresh before each query.
  CToolInfo() : TOOLINFOW{} { cbSize = sizeof(TOOLINFOW); lpszText = szText; }
  WCHAR szText[256] = {};
};

// A tool is known to the control by a pair of window and id, which Fill builds from the arguments.
// Delete, update and query a tool with the same wnd and id that added it, or the control will look
// for a different one.
class CToolTipCtrl : public CWnd {
 public:
  // A pop-up owned by `parent`'s window, hidden until a tip shows.
  using CWnd::Create;
  // The topmost style keeps tips above the window they explain. A null parent is accepted and
  // gives a tip window without an owner.
  BOOL Create(CWnd* parent, DWORD style = 0) {
    return CWnd::CreateEx(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | style, CW_USEDEFAULT,
                          CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, parent ? parent->m_hWnd : nullptr, nullptr);
  }
  // nIDTool 0 makes the whole window the tool; otherwise the rectangle of
  // `wnd`'s client area (the whole client area when null).
  BOOL AddTool(CWnd* wnd, LPCWSTR text = LPSTR_TEXTCALLBACKW, LPCRECT rect = nullptr, UINT_PTR id = 0) {
    if (!wnd) return FALSE;
    TOOLINFOW ti = Fill(wnd, id);
    // A tool that is a whole window (id 0) needs no rectangle, so it stays empty there. For other
    // ids a missing rectangle means the client area as it is now; it does not follow later
    // resizing, for which SetToolRect exists.
    if (rect) ti.rect = *rect;
    else if (id != 0) ::GetClientRect(wnd->m_hWnd, &ti.rect);
    // The structure's field is not const, hence the cast. With the default LPSTR_TEXTCALLBACKW the
    // control asks for the text by notification when it needs it, and it asks ti.hwnd: the parent
    // for id 0, wnd itself otherwise.
    ti.lpszText = const_cast<LPWSTR>(text);
    return BOOL(SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
  }
  // Only the identity from Fill matters here; text and rectangle stay empty.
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
  // Meant for tools with a non-zero id, since a tool with id 0 covers its window whatever the
  // rectangle says. Call it when the area moves or the window is resized.
  void SetToolRect(CWnd* wnd, UINT_PTR id, LPCRECT rect) {
    if (!wnd || !rect) return;
    TOOLINFOW ti = Fill(wnd, id);
    ti.rect = *rect;
    SendMessage(TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&ti));
  }
  // The identity is built in a temporary and copied over field by field, which keeps the size set
  // by the constructor. lpszText is pointed back at szText because an earlier answer may have
  // changed it and the control writes the text there.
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
  // A width also allows several lines: text wraps at it and line breaks are honoured. -1 puts
  // everything on one line. The previous width is returned.
  int SetMaxTipWidth(int width) { return int(SendMessage(TTM_SETMAXTIPWIDTH, 0, width)); }
  int GetMaxTipWidth() const { return int(SendMessage(TTM_GETMAXTIPWIDTH)); }
  // Fill does not set TTF_SUBCLASS, so the control does not hook the tool's window by itself. The
  // tool's mouse messages have to be handed on through this call for a tip to appear.
  void RelayEvent(LPMSG msg) { SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg)); }
  void Update() { SendMessage(TTM_UPDATE); }
  void Pop() { SendMessage(TTM_POP); }
  void Popup() { SendMessage(TTM_POPUP); }
  // One number for all delays: the control works out the initial, reshow and display times from
  // it. The two-argument form sets a single one, chosen by a TTDT_ value.
  void SetDelayTime(UINT ms) { SendMessage(TTM_SETDELAYTIME, TTDT_AUTOMATIC, LPARAM(ms)); }
  void SetDelayTime(DWORD type, int ms) { SendMessage(TTM_SETDELAYTIME, type, LPARAM(ms)); }
  int GetDelayTime(DWORD type) const { return int(SendMessage(TTM_GETDELAYTIME, type)); }
  void SetTipBkColor(COLORREF c) { SendMessage(TTM_SETTIPBKCOLOR, c); }
  void SetTipTextColor(COLORREF c) { SendMessage(TTM_SETTIPTEXTCOLOR, c); }
  BOOL SetTitle(UINT icon, LPCWSTR title) {
    return BOOL(SendMessage(TTM_SETTITLEW, icon, reinterpret_cast<LPARAM>(title)));
  }

 private:
  // Builds the identity of a tool. With id 0 the window itself is the tool: a button B in dialog D
  // gives hwnd D and uId B, with the flag saying that uId is a handle. With id 7 on D it gives
  // hwnd D and uId 7, a region inside D. wnd must not be null; the public methods check that
  // first.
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

// ---- Spin buttons, tabs and sliders ---------------------------------------------------

class CSpinButtonCtrl : public CWnd {
 public:
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(UPDOWN_CLASSW, nullptr, style, rect, parent, id);
  }
  // The 16-bit forms take the range and position as shorts, as on the original.
  void SetRange(short lower, short upper) { SendMessage(UDM_SETRANGE, 0, MAKELPARAM(WORD(upper), WORD(lower))); }
  // Packed the other way round from what one expects: upper in the low word, lower in the high
  // word.
  DWORD GetRange() const { return DWORD(SendMessage(UDM_GETRANGE)); }
  // The words must pass through short to get their sign back. SetRange(-5, 100) is stored as
  // 0xFFFB0064: the high word 0xFFFB becomes -5 and the low word 0x0064 becomes 100.
  void GetRange(int& lower, int& upper) const {
    DWORD r = GetRange();
    lower = short(HIWORD(r));
    upper = short(LOWORD(r));
  }
  // Here lower comes first and each end has a parameter of its own, so nothing is cut to 16 bits.
  void SetRange32(int lower, int upper) { SendMessage(UDM_SETRANGE32, WPARAM(lower), LPARAM(upper)); }
  void GetRange32(int& lower, int& upper) const {
    SendMessage(UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper));
  }
  // Only the low 16 bits of pos are sent, so 70000 would arrive as 4464; SetPos32 takes the full
  // range. The previous position comes back sign-extended from its low word.
  int SetPos(int pos) { return short(LOWORD(std::uintptr_t(SendMessage(UDM_SETPOS, 0, MAKELPARAM(WORD(pos), 0))))); }
  // The packed answer is passed on whole, unlike in SetPos, so the caller takes the low word as a
  // short to read a negative position.
  int GetPos() const { return int(SendMessage(UDM_GETPOS)); }  // high word non-zero: the buddy's text is no number
  int SetPos32(int pos) { return int(SendMessage(UDM_SETPOS32, 0, LPARAM(pos))); }
  // error, when given, is set to non-zero if the buddy's text could not be read as a number.
  int GetPos32(BOOL* error = nullptr) const { return int(SendMessage(UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(error))); }
  // Returns the previous buddy. A null argument is sent as a null handle.
  CWnd* SetBuddy(CWnd* buddy) {
    return CWnd::FromHandle(reinterpret_cast<HWND>(
        SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy ? buddy->m_hWnd : nullptr))));
  }
  CWnd* GetBuddy() const { return CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(UDM_GETBUDDY))); }
  // 10 shows decimal numbers and 16 hexadecimal ones. Returns the previous base, or 0 if the new
  // one is refused.
  int SetBase(int base) { return int(SendMessage(UDM_SETBASE, WPARAM(base))); }
  UINT GetBase() const { return UINT(SendMessage(UDM_GETBASE)); }
  // accel points to count entries, each a number of seconds held and the step used from then on,
  // sorted by rising seconds.
  BOOL SetAccel(int count, const UDACCEL* accel) {
    return BOOL(SendMessage(UDM_SETACCEL, WPARAM(count), reinterpret_cast<LPARAM>(accel)));
  }
  // Copies at most count entries into accel, so the array must have room for that many.
  UINT GetAccel(int count, UDACCEL* accel) const {
    return UINT(SendMessage(UDM_GETACCEL, WPARAM(count), reinterpret_cast<LPARAM>(accel)));
  }
};

class CTabCtrl : public CWnd {
 public:
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(WC_TABCONTROLW, nullptr, style, rect, parent, id);
  }
  int GetItemCount() const { return int(SendMessage(TCM_GETITEMCOUNT)); }
  // Returns the index of the new tab or -1. The two shorter forms below fill a TCITEMW and end
  // here.
  LONG InsertItem(int item, TCITEMW* info) { return LONG(SendMessage(TCM_INSERTITEMW, WPARAM(item), reinterpret_cast<LPARAM>(info))); }
  LONG InsertItem(int item, LPCWSTR text) {
    TCITEMW ti{};
    // The mask tells the control which fields to read; a field set without its bit is ignored.
    // That is why the form with an image adds TCIF_IMAGE.
    ti.mask = TCIF_TEXT;
    ti.pszText = const_cast<LPWSTR>(text);
    return InsertItem(item, &ti);
  }
  LONG InsertItem(int item, LPCWSTR text, int image) {
    TCITEMW ti{};
    ti.mask = TCIF_TEXT | TCIF_IMAGE;
    ti.pszText = const_cast<LPWSTR>(text);
    ti.iImage = image;
    return InsertItem(item, &ti);
  }
  // The caller fills in the mask beforehand, and for text also a buffer and its size.
  BOOL GetItem(int item, TCITEMW* info) const { return BOOL(SendMessage(TCM_GETITEMW, WPARAM(item), reinterpret_cast<LPARAM>(info))); }
  BOOL SetItem(int item, TCITEMW* info) { return BOOL(SendMessage(TCM_SETITEMW, WPARAM(item), reinterpret_cast<LPARAM>(info))); }
  BOOL DeleteItem(int item) { return BOOL(SendMessage(TCM_DELETEITEM, WPARAM(item))); }
  BOOL DeleteAllItems() { return BOOL(SendMessage(TCM_DELETEALLITEMS)); }
  BOOL GetItemRect(int item, LPRECT rect) const { return BOOL(SendMessage(TCM_GETITEMRECT, WPARAM(item), reinterpret_cast<LPARAM>(rect))); }
  int GetCurSel() const { return int(SendMessage(TCM_GETCURSEL)); }
  // Returns the previously selected tab. The parent gets no TCN_SELCHANGE for a selection made by
  // message, so the caller has to switch the visible page itself.
  int SetCurSel(int item) { return int(SendMessage(TCM_SETCURSEL, WPARAM(item))); }
  int GetCurFocus() const { return int(SendMessage(TCM_GETCURFOCUS)); }
  // With ordinary tabs, moving the focus also moves the selection, and the parent is notified as
  // if the user had done it. With button-style tabs only the focus moves.
  void SetCurFocus(int item) { SendMessage(TCM_SETCURFOCUS, WPARAM(item)); }
  // The caller sets the point in client coordinates; the control writes the flags and returns the
  // tab, or -1 when the point is on none.
  int HitTest(TCHITTESTINFO* info) const { return int(SendMessage(TCM_HITTEST, 0, reinterpret_cast<LPARAM>(info))); }
  // Works in place in both directions: TRUE turns a wanted page area into the size of the whole
  // control, FALSE turns the control's rectangle into the area left for the page.
  void AdjustRect(BOOL larger, LPRECT rect) { SendMessage(TCM_ADJUSTRECT, WPARAM(larger), reinterpret_cast<LPARAM>(rect)); }
  // Width and height travel in 16 bits each, and the previous size is unpacked from the answer in
  // the same way.
  CSize SetItemSize(CSize size) {
    DWORD old = DWORD(SendMessage(TCM_SETITEMSIZE, 0, MAKELPARAM(WORD(size.cx), WORD(size.cy))));
    return CSize(LOWORD(old), HIWORD(old));
  }
  void SetPadding(CSize size) { SendMessage(TCM_SETPADDING, 0, MAKELPARAM(WORD(size.cx), WORD(size.cy))); }
  int SetMinTabWidth(int width) { return int(SendMessage(TCM_SETMINTABWIDTH, 0, LPARAM(width))); }
  int GetRowCount() const { return int(SendMessage(TCM_GETROWCOUNT)); }
  DWORD GetExtendedStyle() const { return DWORD(SendMessage(TCM_GETEXTENDEDSTYLE)); }
  // A mask of 0 makes newStyle replace all extended styles. With a mask, only the bits in it
  // change and the rest keep their value.
  DWORD SetExtendedStyle(DWORD newStyle, DWORD mask = 0) {
    return DWORD(SendMessage(TCM_SETEXTENDEDSTYLE, WPARAM(mask), LPARAM(newStyle)));
  }
  BOOL HighlightItem(int item, BOOL highlight = TRUE) {
    return BOOL(SendMessage(TCM_HIGHLIGHTITEM, WPARAM(item), MAKELPARAM(WORD(highlight), 0)));
  }
  // For button-style tabs: TRUE leaves the tab with the focus pressed, FALSE releases that one
  // too.
  void DeselectAll(BOOL excludeFocus) { SendMessage(TCM_DESELECTALL, WPARAM(excludeFocus)); }
};

class CSliderCtrl : public CWnd {
 public:
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(TRACKBAR_CLASSW, nullptr, style, rect, parent, id);
  }
  int GetPos() const { return int(SendMessage(TBM_GETPOS)); }
  // TRUE asks for a redraw, so the thumb moves at once.
  void SetPos(int pos) { SendMessage(TBM_SETPOS, TRUE, LPARAM(pos)); }
  int GetRangeMin() const { return int(SendMessage(TBM_GETRANGEMIN)); }
  int GetRangeMax() const { return int(SendMessage(TBM_GETRANGEMAX)); }
  void GetRange(int& minimum, int& maximum) const {
    minimum = GetRangeMin();
    maximum = GetRangeMax();
  }
  // Without redraw the new end takes effect but shows at the next repaint, which suits a run of
  // several changes.
  void SetRangeMin(int minimum, BOOL redraw = FALSE) { SendMessage(TBM_SETRANGEMIN, WPARAM(redraw), LPARAM(minimum)); }
  void SetRangeMax(int maximum, BOOL redraw = FALSE) { SendMessage(TBM_SETRANGEMAX, WPARAM(redraw), LPARAM(maximum)); }
  // Both ends in full (the message form packs them into shorts).
  void SetRange(int minimum, int maximum, BOOL redraw = FALSE) {
    // The first end is set without a redraw so that the slider is painted at most once, with both
    // ends in place. A maximum of 100000 would not fit the packed message but passes here.
    SendMessage(TBM_SETRANGEMIN, FALSE, LPARAM(minimum));
    SendMessage(TBM_SETRANGEMAX, WPARAM(redraw), LPARAM(maximum));
  }
  int GetPageSize() const { return int(SendMessage(TBM_GETPAGESIZE)); }
  // The page size is the step for Page Up, Page Down and clicks in the channel; the line size
  // below is the step for the arrow keys. Both setters return the previous value.
  int SetPageSize(int size) { return int(SendMessage(TBM_SETPAGESIZE, 0, LPARAM(size))); }
  int GetLineSize() const { return int(SendMessage(TBM_GETLINESIZE)); }
  int SetLineSize(int size) { return int(SendMessage(TBM_SETLINESIZE, 0, LPARAM(size))); }
  // Takes effect with the TBS_AUTOTICKS style; other sliders get their marks one by one from
  // SetTic.
  void SetTicFreq(int freq) { SendMessage(TBM_SETTICFREQ, WPARAM(freq)); }
  BOOL SetTic(int pos) { return BOOL(SendMessage(TBM_SETTIC, 0, LPARAM(pos))); }
  void ClearTics(BOOL redraw = FALSE) { SendMessage(TBM_CLEARTICS, WPARAM(redraw)); }
  UINT GetNumTics() const { return UINT(SendMessage(TBM_GETNUMTICS)); }
  // Shows on sliders with the TBS_ENABLESELRANGE style. Only the second message redraws, so no
  // half-changed selection is painted.
  void SetSelection(int minimum, int maximum) {
    SendMessage(TBM_SETSELSTART, FALSE, LPARAM(minimum));
    SendMessage(TBM_SETSELEND, TRUE, LPARAM(maximum));
  }
  void GetSelection(int& minimum, int& maximum) const {
    minimum = int(SendMessage(TBM_GETSELSTART));
    maximum = int(SendMessage(TBM_GETSELEND));
  }
  void ClearSel(BOOL redraw = FALSE) { SendMessage(TBM_CLEARSEL, WPARAM(redraw)); }
  void GetThumbRect(LPRECT rect) const { SendMessage(TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(rect)); }
  void GetChannelRect(LPRECT rect) const { SendMessage(TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(rect)); }
  // The slider must have the TBS_FIXEDLENGTH style for a length to be settable.
  void SetThumbLength(int length) { SendMessage(TBM_SETTHUMBLENGTH, WPARAM(length)); }
  int GetThumbLength() const { return int(SendMessage(TBM_GETTHUMBLENGTH)); }
};

// ---- List boxes -----------------------------------------------------------------------

// Owner-drawn lists get WM_DRAWITEM, WM_MEASUREITEM and WM_DELETEITEM from
// their parent reflected into DrawItem, MeasureItem and DeleteItem (when no
// reflect entry of the derived class's message map takes them first).
class CListBox : public CWnd {
 public:
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(WC_LISTBOXW, u"", style, rect, parent, id);
  }

  int GetCount() const { return int(SendMessage(LB_GETCOUNT)); }
  int GetTopIndex() const { return int(SendMessage(LB_GETTOPINDEX)); }
  int SetTopIndex(int index) { return int(SendMessage(LB_SETTOPINDEX, WPARAM(index))); }
  // For single-selection lists: LB_ERR (-1) when nothing is selected. In a multiple-selection list
  // ask GetSel item by item.
  int GetCurSel() const { return int(SendMessage(LB_GETCURSEL)); }
  // -1 clears the selection. The answer is LB_ERR in that case too, so it does not mean failure
  // there.
  int SetCurSel(int select) { return int(SendMessage(LB_SETCURSEL, WPARAM(select))); }
  int GetSel(int index) const { return int(SendMessage(LB_GETSEL, WPARAM(index))); }
  int GetCaretIndex() const { return int(SendMessage(LB_GETCARETINDEX)); }
  // The message's flag has the opposite sense: TRUE there means that a partly visible item is
  // enough. The default scroll of TRUE is therefore sent as 0 and brings the whole item into view.
  int SetCaretIndex(int index, BOOL scroll = TRUE) {
    return int(SendMessage(LB_SETCARETINDEX, WPARAM(index), LPARAM(!scroll)));
  }
  // LB_ERR for a bad index looks the same as stored data of -1, so check the index when -1 can
  // occur as data.
  DWORD_PTR GetItemData(int index) const { return DWORD_PTR(SendMessage(LB_GETITEMDATA, WPARAM(index))); }
  void* GetItemDataPtr(int index) const { return reinterpret_cast<void*>(GetItemData(index)); }
  int SetItemData(int index, DWORD_PTR data) { return int(SendMessage(LB_SETITEMDATA, WPARAM(index), LPARAM(data))); }
  int SetItemDataPtr(int index, void* data) { return SetItemData(index, reinterpret_cast<DWORD_PTR>(data)); }
  int GetItemRect(int index, LPRECT rect) const {
    return int(SendMessage(LB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(rect)));
  }
  // The whole index (the message's answer has only 16 bits of it).
  UINT ItemFromPoint(CPoint pt, BOOL& outside) const {
    // The control's own function is called directly on the handle, bypassing the message. out
    // starts as true, and a plain bool is needed because BOOL is a different type.
    bool out = true;
    const int i = platform::controls::ListBoxItemFromPoint(m_hWnd, pt, &out);
    outside = out;
    // A negative index becomes 0 to fit the unsigned return type. 0 alone is thus no proof of a
    // hit; look at outside, and at GetCount for a list that may be empty.
    return UINT(i < 0 ? 0 : i);
  }
  // The index matters for lists with variable row heights; in others the height holds for all rows
  // and the index is 0.
  int SetItemHeight(int index, UINT height) {
    return int(SendMessage(LB_SETITEMHEIGHT, WPARAM(index), MAKELPARAM(WORD(height), 0)));
  }
  int GetItemHeight(int index) const { return int(SendMessage(LB_GETITEMHEIGHT, WPARAM(index))); }
  // No size is passed, so the buffer must hold GetTextLen(index) + 1 characters. The CString form
  // below takes care of that.
  int GetText(int index, LPWSTR buffer) const {
    return int(SendMessage(LB_GETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(buffer)));
  }
  void GetText(int index, CString& text) const {
    // A bad index gives LB_ERR here. It is caught before n is turned into a size, where -1 would
    // wrap around, and the caller gets an empty string.
    const int n = GetTextLen(index);
    if (n < 0) {
      text.Empty();
      return;
    }
    // One more than the length, because the control writes a terminator too. For "abc" n is 3, the
    // buffer has 4 units, got is 3 and the resize drops the terminator again.
    std::u16string buf(std::size_t(n) + 1, u'\0');
    const int got = GetText(index, buf.data());
    // The reported length may be larger than what is really copied, so the count from the copy
    // decides. A failed copy gives an empty string.
    buf.resize(std::size_t(got > 0 ? got : 0));
    text = CString(std::move(buf));
  }
  int GetTextLen(int index) const { return int(SendMessage(LB_GETTEXTLEN, WPARAM(index))); }
  // Returns the index the item got, which in a sorted list need not be the last one. Use that
  // index for SetItemData.
  int AddString(LPCWSTR text) { return int(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text))); }
  // Puts the item exactly at index, even in a sorted list; -1 appends.
  int InsertString(int index, LPCWSTR text) {
    return int(SendMessage(LB_INSERTSTRING, WPARAM(index), reinterpret_cast<LPARAM>(text)));
  }
  int DeleteString(UINT index) { return int(SendMessage(LB_DELETESTRING, WPARAM(index))); }
  void ResetContent() { SendMessage(LB_RESETCONTENT); }
  // The search begins after start and wraps round to the top; -1 searches from the first item. An
  // item matches when it begins with the text, regardless of case.
  int FindString(int start, LPCWSTR text) const {
    return int(SendMessage(LB_FINDSTRING, WPARAM(start), reinterpret_cast<LPARAM>(text)));
  }
  // Same search, but the whole item must match, not just its beginning.
  int FindStringExact(int start, LPCWSTR text) const {
    return int(SendMessage(LB_FINDSTRINGEXACT, WPARAM(start), reinterpret_cast<LPARAM>(text)));
  }
  // Finds like FindString and also selects the item. On LB_ERR the selection stays as it was.
  int SelectString(int start, LPCWSTR text) {
    return int(SendMessage(LB_SELECTSTRING, WPARAM(start), reinterpret_cast<LPARAM>(text)));
  }
  // Reserves memory before many items are added; it adds none itself. bytes is the total for all
  // the strings.
  int InitStorage(int items, UINT bytes) { return int(SendMessage(LB_INITSTORAGE, WPARAM(items), LPARAM(bytes))); }
  int GetHorizontalExtent() const { return int(SendMessage(LB_GETHORIZONTALEXTENT)); }
  // In pixels. The list does not measure its items, so the caller sets the widest one here for
  // horizontal scrolling to cover it.
  void SetHorizontalExtent(int extent) { SendMessage(LB_SETHORIZONTALEXTENT, WPARAM(extent)); }

  // Owner draw. MeasureItem leaves the system's row height when untouched.
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  virtual void MeasureItem(LPMEASUREITEMSTRUCT) {}
  // Called as an item goes away; the place for a derived class to free what it keeps in the item
  // data.
  virtual void DeleteItem(LPDELETEITEMSTRUCT) {}
  // All three owner-draw messages carry a structure in lp, so a null lp is turned away before the
  // switch and the casts below have something to point to. Other messages return FALSE as not
  // handled.
  BOOL OnChildNotify(UINT message, WPARAM wp, LPARAM lp, LRESULT* result) override {
    if (ReflectChildNotify(message, wp, lp, result)) return TRUE;
    if (!lp) return FALSE;
    switch (message) {
      case WM_DRAWITEM: DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lp)); break;
      case WM_MEASUREITEM: MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lp)); break;
      case WM_DELETEITEM: DeleteItem(reinterpret_cast<LPDELETEITEMSTRUCT>(lp)); break;
      default: return FALSE;
    }
    if (result) *result = TRUE;
    return TRUE;
  }
};

// ---- Image lists and headers ----------------------------------------------------------

// CImageList: owns its list unless detached.
class CImageList {
 public:
  CImageList() = default;
  // Two objects with the same handle would both destroy it, so copying is ruled out. Ownership
  // moves through Detach and Attach.
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;
  ~CImageList() { DeleteImageList(); }

  // The old list goes first, so after a failed creation the object is empty rather than holding
  // the previous list.
  BOOL Create(int cx, int cy, UINT flags, int initial, int grow) {
    DeleteImageList();
    m_hImageList = ImageList_Create(cx, cy, flags, initial, grow);
    return m_hImageList != nullptr;
  }
  // Refuses to overwrite a list it already owns, which would leak it. After FALSE the handle still
  // belongs to the caller; after TRUE the destructor will destroy it.
  BOOL Attach(HIMAGELIST himl) {
    if (m_hImageList || !himl) return FALSE;
    m_hImageList = himl;
    return TRUE;
  }
  // The caller takes over the handle and must destroy it; this object is empty afterwards and can
  // be used again.
  HIMAGELIST Detach() {
    HIMAGELIST h = m_hImageList;
    m_hImageList = nullptr;
    return h;
  }
  // Detach clears the member before the list is destroyed, so a second call, or the destructor
  // after an explicit call, finds null and does nothing.
  BOOL DeleteImageList() {
    if (!m_hImageList) return FALSE;
    ImageList_Destroy(Detach());
    return TRUE;
  }
  HIMAGELIST GetSafeHandle() const { return m_hImageList; }
  // Lends the handle to API calls. Ownership stays here, so it must not be destroyed by the
  // receiver.
  operator HIMAGELIST() const { return m_hImageList; }

  int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
  BOOL SetImageCount(UINT count) { return ImageList_SetImageCount(m_hImageList, count); }
  // Returns the index of the first new image, or -1. The bitmap is cut by the list's image width:
  // one 64 pixels wide adds four images to a list of 16-pixel ones. A null pointer is passed as a
  // null handle.
  int Add(CBitmap* image, CBitmap* mask) {
    return ImageList_Add(m_hImageList, image ? HBITMAP(*image) : nullptr, mask ? HBITMAP(*mask) : nullptr);
  }
  // Needs no separate mask: pixels of maskColor become the transparent ones.
  int Add(CBitmap* image, COLORREF maskColor) {
    return ImageList_AddMasked(m_hImageList, image ? HBITMAP(*image) : nullptr, maskColor);
  }
  BOOL Replace(int i, CBitmap* image, CBitmap* mask) {
    return ImageList_Replace(m_hImageList, i, image ? HBITMAP(*image) : nullptr, mask ? HBITMAP(*mask) : nullptr);
  }
  // Later images move down by one, so stored indices above i change. -1 removes all images.
  BOOL Remove(int i) { return ImageList_Remove(m_hImageList, i); }
  COLORREF SetBkColor(COLORREF bk) { return ImageList_SetBkColor(m_hImageList, bk); }
  COLORREF GetBkColor() const { return ImageList_GetBkColor(m_hImageList); }
  BOOL GetImageInfo(int i, IMAGEINFO* info) const { return ImageList_GetImageInfo(m_hImageList, i, info); }
  // A null dc gives FALSE before anything is read from it.
  BOOL Draw(CDC* dc, int i, POINT pt, UINT style) {
    return dc && ImageList_Draw(m_hImageList, i, dc->GetSafeHdc(), pt.x, pt.y, style);
  }
  // A width or height of 0 in sz stands for the image's full size; other values draw part of it.
  BOOL DrawEx(CDC* dc, int i, POINT pt, SIZE sz, COLORREF bk, COLORREF fg, UINT style) {
    return dc && ImageList_DrawEx(m_hImageList, i, dc->GetSafeHdc(), pt.x, pt.y, sz.cx, sz.cy, bk, fg, style);
  }

  // Null or a list owned by this object. Assigning here directly skips the destruction of the old
  // list; use Attach.
  HIMAGELIST m_hImageList = nullptr;
};

class CHeaderCtrl : public CWnd {
 public:
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(WC_HEADERW, u"", style, rect, parent, id);
  }
  int GetItemCount() const { return int(SendMessage(HDM_GETITEMCOUNT)); }
  // Returns the index of the new item or -1. A pos at or beyond the count appends.
  int InsertItem(int pos, HDITEMW* item) { return int(SendMessage(HDM_INSERTITEMW, WPARAM(pos), LPARAM(item))); }
  BOOL DeleteItem(int pos) { return BOOL(SendMessage(HDM_DELETEITEM, WPARAM(pos))); }
  BOOL GetItem(int pos, HDITEMW* item) const { return BOOL(SendMessage(HDM_GETITEMW, WPARAM(pos), LPARAM(item))); }
  BOOL SetItem(int pos, HDITEMW* item) { return BOOL(SendMessage(HDM_SETITEMW, WPARAM(pos), LPARAM(item))); }
  BOOL GetItemRect(int index, LPRECT rect) const {
    return BOOL(SendMessage(HDM_GETITEMRECT, WPARAM(index), LPARAM(rect)));
  }
  // Moves nothing: given the available rectangle, the control fills in the position the header
  // should take, and the caller applies it to the window.
  BOOL Layout(HDLAYOUT* layout) { return BOOL(SendMessage(HDM_LAYOUT, 0, LPARAM(layout))); }
  int HitTest(LPHDHITTESTINFO info) { return int(SendMessage(HDM_HITTEST, 0, LPARAM(info))); }
  // Items keep their index when the user drags them; order is the place from the left. This turns
  // the place into the index.
  int OrderToIndex(int order) const { return int(SendMessage(HDM_ORDERTOINDEX, WPARAM(order))); }
  // array[i] receives the index of the item at place i. It must have room for count entries,
  // normally GetItemCount().
  BOOL GetOrderArray(LPINT array, int count) const { return BOOL(SendMessage(HDM_GETORDERARRAY, WPARAM(count), LPARAM(array))); }
  BOOL SetOrderArray(int count, LPINT array) { return BOOL(SendMessage(HDM_SETORDERARRAY, WPARAM(count), LPARAM(array))); }
  // The list stays the caller's; the previous one is returned.
  HIMAGELIST SetImageList(HIMAGELIST images) {
    return reinterpret_cast<HIMAGELIST>(SendMessage(HDM_SETIMAGELIST, 0, LPARAM(images)));
  }
  // Only the handle is handed over. The CImageList still destroys it in its destructor, so it must
  // outlive its use by the header.
  HIMAGELIST SetImageList(CImageList* images) { return SetImageList(images ? images->m_hImageList : nullptr); }
  HIMAGELIST GetImageList() const { return reinterpret_cast<HIMAGELIST>(SendMessage(HDM_GETIMAGELIST)); }
  // Owner-drawn items get their WM_DRAWITEM reflected here.
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  // As in CButton, reflected map entries come before DrawItem, and messages other than WM_DRAWITEM
  // are left unhandled.
  BOOL OnChildNotify(UINT message, WPARAM wp, LPARAM lp, LRESULT* result) override {
    if (ReflectChildNotify(message, wp, lp, result)) return TRUE;
    if (message != WM_DRAWITEM || !lp) return FALSE;
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lp));
    if (result) *result = TRUE;
    return TRUE;
  }
};

// ---- List controls --------------------------------------------------------------------

// CListCtrl. Its header is the list's own header window, which a derived
// class may subclass (SubclassWindow on GetHeaderCtrl()->m_hWnd).
class CListCtrl : public CWnd {
 public:
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(WC_LISTVIEWW, u"", style, rect, parent, id);
  }
  BOOL CreateEx(DWORD exStyle, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::CreateEx(exStyle, WC_LISTVIEWW, u"", style, rect, parent, id);
  }
  using CWnd::CreateEx;

  // ---- Items ----
  int GetItemCount() const { return int(SendMessage(LVM_GETITEMCOUNT)); }
  // In a list that keeps its data with the owner (LVS_OWNERDATA) this sets the number of rows; in
  // others it only reserves memory.
  BOOL SetItemCount(int count) { return BOOL(SendMessage(LVM_SETITEMCOUNT, WPARAM(count))); }
  // With the default flag the visible rows are not all repainted when the count changes, which
  // avoids flicker in a list that grows steadily. SetItemCount sends no flags.
  BOOL SetItemCountEx(int count, DWORD flags = LVSICF_NOINVALIDATEALL) {
    return BOOL(SendMessage(LVM_SETITEMCOUNT, WPARAM(count), LPARAM(flags)));
  }
  int InsertItem(const LVITEMW* item) { return int(SendMessage(LVM_INSERTITEMW, 0, LPARAM(item))); }
  int InsertItem(int index, LPCWSTR text) { return InsertItem(LVIF_TEXT, index, text, 0, 0, 0, 0); }
  int InsertItem(int index, LPCWSTR text, int image) { return InsertItem(LVIF_TEXT | LVIF_IMAGE, index, text, 0, 0, image, 0); }
  // The other text forms end here. A value counts only if its bit is in mask: state needs
  // LVIF_STATE and lp needs LVIF_PARAM. The returned index can differ from the one asked for in a
  // sorted list.
  int InsertItem(UINT mask, int index, LPCWSTR text, UINT state, UINT stateMask, int image, LPARAM lp) {
    LVITEMW it{};
    it.mask = mask;
    it.iItem = index;
    it.pszText = const_cast<LPWSTR>(text);
    it.state = state;
    it.stateMask = stateMask;
    it.iImage = image;
    it.lParam = lp;
    return InsertItem(&it);
  }
  BOOL DeleteItem(int index) { return BOOL(SendMessage(LVM_DELETEITEM, WPARAM(index))); }
  BOOL DeleteAllItems() { return BOOL(SendMessage(LVM_DELETEALLITEMS)); }
  BOOL GetItem(LVITEMW* item) const { return BOOL(SendMessage(LVM_GETITEMW, 0, LPARAM(item))); }
  BOOL SetItem(const LVITEMW* item) { return BOOL(SendMessage(LVM_SETITEMW, 0, LPARAM(item))); }
  CString GetItemText(int index, int sub) const {
    // Grown until the text fits.
    for (int cap = 256;; cap *= 4) {
      // A fresh buffer each round, since the message does not say how long the text is when it
      // does not fit. The sizes run 256, 1024, 4096 and so on up to 1048576.
      std::u16string buf(std::size_t(cap), u'\0');
      LVITEMW it{};
      it.iSubItem = sub;
      it.pszText = buf.data();
      it.cchTextMax = cap;
      const int n = int(SendMessage(LVM_GETITEMTEXTW, WPARAM(index), LPARAM(&it)));
      // A result of cap - 1 fills the buffer and may be cut off, so it is tried again: 255
      // characters at 256 lead to a second round at 1024. At 1 << 20 the text is taken as it is,
      // which ends the loop.
      if (n < cap - 1 || cap >= (1 << 20)) return CString(buf.c_str(), n);
    }
  }
  // len counts the terminator, so at most len - 1 characters arrive; longer text is cut. The
  // number of characters copied is returned.
  int GetItemText(int index, int sub, LPWSTR text, int len) const {
    LVITEMW it{};
    it.iSubItem = sub;
    it.pszText = text;
    it.cchTextMax = len;
    return int(SendMessage(LVM_GETITEMTEXTW, WPARAM(index), LPARAM(&it)));
  }
  // The item goes in the message's wParam and the structure brings the column and text; sub 0 is
  // the item's own label.
  BOOL SetItemText(int index, int sub, LPCWSTR text) {
    LVITEMW it{};
    it.iSubItem = sub;
    it.pszText = const_cast<LPWSTR>(text);
    return BOOL(SendMessage(LVM_SETITEMTEXTW, WPARAM(index), LPARAM(&it)));
  }
  // 0 means either stored data of 0 or a failed query; the two look the same to the caller.
  DWORD_PTR GetItemData(int index) const {
    LVITEMW it{};
    it.mask = LVIF_PARAM;
    it.iItem = index;
    return GetItem(&it) ? DWORD_PTR(it.lParam) : 0;
  }
  BOOL SetItemData(int index, DWORD_PTR data) {
    LVITEMW it{};
    it.mask = LVIF_PARAM;
    it.iItem = index;
    it.lParam = LPARAM(data);
    return SetItem(&it);
  }
  UINT GetItemState(int index, UINT mask) const { return UINT(SendMessage(LVM_GETITEMSTATE, WPARAM(index), LPARAM(mask))); }
  // Only the bits in mask change, to their value in state. Index -1 means all items, so (-1, 0,
  // LVIS_SELECTED) clears the selection.
  BOOL SetItemState(int index, UINT state, UINT mask) {
    LVITEMW it{};
    it.state = state;
    it.stateMask = mask;
    return BOOL(SendMessage(LVM_SETITEMSTATE, WPARAM(index), LPARAM(&it)));
  }
  UINT GetSelectedCount() const { return UINT(SendMessage(LVM_GETSELECTEDCOUNT)); }
  // The search starts after index, so -1 includes the first item. Returns -1 when no further item
  // matches.
  int GetNextItem(int index, int flags) const { return int(SendMessage(LVM_GETNEXTITEM, WPARAM(index), LPARAM(flags))); }
  // POSITION is the selected index + 1; 0 ends.
  using POSITION = std::intptr_t;
  // With nothing selected GetNextItem gives -1, and the added 1 turns it into the end mark 0,
  // while item 0 becomes position 1.
  POSITION GetFirstSelectedItemPosition() const { return POSITION(GetNextItem(-1, LVNI_SELECTED) + 1); }
  // Returns the item at pos and moves pos to the next selected one. With items 2 and 5 selected,
  // pos starts at 3; the calls return 2 (pos 6) and 5 (pos 0). Call it only while pos is not 0, as
  // 0 returns -1 and starts over. The next index is fixed before returning, so deleting the
  // returned item leaves pos one too high.
  int GetNextSelectedItem(POSITION& pos) const {
    const int i = int(pos) - 1;
    pos = POSITION(GetNextItem(i, LVNI_SELECTED) + 1);
    return i;
  }
  // The mark is the item from which a Shift selection extends; it is not the selection itself.
  int GetSelectionMark() const { return int(SendMessage(LVM_GETSELECTIONMARK)); }
  int SetSelectionMark(int index) { return int(SendMessage(LVM_SETSELECTIONMARK, 0, LPARAM(index))); }
  // compare receives the item data of two items, not their indices, plus data. The items therefore
  // need data that tells them apart, set at insertion or with SetItemData.
  BOOL SortItems(PFNLVCOMPARE compare, DWORD_PTR data) {
    return BOOL(SendMessage(LVM_SORTITEMS, WPARAM(data), reinterpret_cast<LPARAM>(compare)));
  }

  // ---- Geometry and hit tests ----
  BOOL GetItemRect(int index, LPRECT rect, UINT code) const {
    if (!rect) return FALSE;
    // The rectangle is input as well as output: the control reads the wanted part (an LVIR_ value)
    // from left, then overwrites all four fields.
    rect->left = LONG(code);
    return BOOL(SendMessage(LVM_GETITEMRECT, WPARAM(index), LPARAM(rect)));
  }
  BOOL GetSubItemRect(int index, int sub, int code, CRect& rect) const {
    // top carries the column and left the wanted part on the way in; both are overwritten by the
    // answer. For column 0 LVIR_BOUNDS gives the whole row.
    rect.top = sub;
    rect.left = code;
    return BOOL(SendMessage(LVM_GETSUBITEMRECT, WPARAM(index), LPARAM(static_cast<RECT*>(&rect))));
  }
  int HitTest(LVHITTESTINFO* info) const { return int(SendMessage(LVM_HITTEST, 0, LPARAM(info))); }
  int HitTest(CPoint pt, UINT* flags = nullptr) const {
    // The item starts as -1, so no item is presumed before the control answers. The flags tell
    // which part was hit, or on which side the point lies outside.
    LVHITTESTINFO ht{pt, 0, -1, 0, 0};
    const int i = HitTest(&ht);
    if (flags) *flags = ht.flags;
    return i;
  }
  // In report view it also writes the column into iSubItem, which HitTest does not do.
  int SubItemHitTest(LVHITTESTINFO* info) { return int(SendMessage(LVM_SUBITEMHITTEST, 0, LPARAM(info))); }
  // With partialOk TRUE an item that shows partly is not scrolled any further.
  BOOL EnsureVisible(int index, BOOL partialOk) { return BOOL(SendMessage(LVM_ENSUREVISIBLE, WPARAM(index), LPARAM(partialOk))); }
  BOOL Scroll(CSize size) { return BOOL(SendMessage(LVM_SCROLL, WPARAM(size.cx), LPARAM(size.cy))); }
  int GetTopIndex() const { return int(SendMessage(LVM_GETTOPINDEX)); }
  int GetCountPerPage() const { return int(SendMessage(LVM_GETCOUNTPERPAGE)); }
  // Marks the rows from first to last, both included, for repainting; they are drawn with the next
  // paint message, or at once after UpdateWindow.
  BOOL RedrawItems(int first, int last) { return BOOL(SendMessage(LVM_REDRAWITEMS, WPARAM(first), LPARAM(last))); }
  BOOL Update(int index) { return BOOL(SendMessage(LVM_UPDATE, WPARAM(index))); }
  BOOL Arrange(UINT code) { return BOOL(SendMessage(LVM_ARRANGE, WPARAM(code))); }

  // ---- Columns ----
  int InsertColumn(int col, const LVCOLUMNW* column) { return int(SendMessage(LVM_INSERTCOLUMNW, WPARAM(col), LPARAM(column))); }
  int InsertColumn(int col, LPCWSTR heading, int format = LVCFMT_LEFT, int width = -1, int sub = -1) {
    LVCOLUMNW c{};
    c.mask = LVCF_TEXT | LVCF_FMT;
    c.pszText = const_cast<LPWSTR>(heading);
    c.fmt = format;
    // A negative width or sub leaves its mask bit out and the control uses its default. 0 is a
    // real value: a width of 0 makes a column that takes no room. The comma keeps bit and field
    // under the same condition.
    if (width >= 0) c.mask |= LVCF_WIDTH, c.cx = width;
    if (sub >= 0) c.mask |= LVCF_SUBITEM, c.iSubItem = sub;
    return InsertColumn(col, &c);
  }
  BOOL DeleteColumn(int col) { return BOOL(SendMessage(LVM_DELETECOLUMN, WPARAM(col))); }
  BOOL GetColumn(int col, LVCOLUMNW* column) const { return BOOL(SendMessage(LVM_GETCOLUMNW, WPARAM(col), LPARAM(column))); }
  BOOL SetColumn(int col, const LVCOLUMNW* column) { return BOOL(SendMessage(LVM_SETCOLUMNW, WPARAM(col), LPARAM(column))); }
  int GetColumnWidth(int col) const { return int(SendMessage(LVM_GETCOLUMNWIDTH, WPARAM(col))); }
  // The width is packed into 16 bits, so the special value -1 (fit to contents) travels as 0xFFFF
  // and -2 (fit to header) as 0xFFFE.
  BOOL SetColumnWidth(int col, int cx) { return BOOL(SendMessage(LVM_SETCOLUMNWIDTH, WPARAM(col), MAKELPARAM(WORD(cx), 0))); }
  // order[i] is the index of the column shown at place i; the array must name as many columns as
  // count says.
  BOOL SetColumnOrderArray(int count, LPINT order) { return BOOL(SendMessage(LVM_SETCOLUMNORDERARRAY, WPARAM(count), LPARAM(order))); }
  BOOL GetColumnOrderArray(LPINT order, int count) const { return BOOL(SendMessage(LVM_GETCOLUMNORDERARRAY, WPARAM(count), LPARAM(order))); }
  // The header's own object when a class subclassed it, else a view of the
  // handle kept by the list (attached to nothing, destroying nothing).
  CHeaderCtrl* GetHeaderCtrl() const {
    HWND h = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
    if (!h) return nullptr;
    // An object attached to the handle is returned only if it really is a CHeaderCtrl; with
    // another type the cast gives null and the plain view below is used.
    if (auto* own = dynamic_cast<CHeaderCtrl*>(CWnd::FromHandlePermanent(h))) return own;
    // Set on each call, because the header window may have changed since the last one. The
    // returned pointer lies inside this list object: do not delete it or keep it longer than the
    // list.
    headerView_.m_hWnd = h;
    return &headerView_;
  }

  // ---- Looks ----
  DWORD GetExtendedStyle() const { return DWORD(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
  // Sent with a mask of 0, so ex replaces all extended styles. To add one, combine it with
  // GetExtendedStyle() first.
  DWORD SetExtendedStyle(DWORD ex) { return DWORD(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LPARAM(ex))); }
  HIMAGELIST SetImageList(HIMAGELIST images, int which) {
    return reinterpret_cast<HIMAGELIST>(SendMessage(LVM_SETIMAGELIST, WPARAM(which), LPARAM(images)));
  }
  // Lends the handle: the CImageList still destroys it in its own destructor, so keep it alive
  // while the control uses it. which picks the large, small or state list.
  HIMAGELIST SetImageList(CImageList* images, int which) { return SetImageList(images ? images->m_hImageList : nullptr, which); }
  HIMAGELIST GetImageList(int which) const { return reinterpret_cast<HIMAGELIST>(SendMessage(LVM_GETIMAGELIST, WPARAM(which))); }
  COLORREF GetBkColor() const { return COLORREF(SendMessage(LVM_GETBKCOLOR)); }
  BOOL SetBkColor(COLORREF c) { return BOOL(SendMessage(LVM_SETBKCOLOR, 0, LPARAM(c))); }
  COLORREF GetTextColor() const { return COLORREF(SendMessage(LVM_GETTEXTCOLOR)); }
  BOOL SetTextColor(COLORREF c) { return BOOL(SendMessage(LVM_SETTEXTCOLOR, 0, LPARAM(c))); }
  COLORREF GetTextBkColor() const { return COLORREF(SendMessage(LVM_GETTEXTBKCOLOR)); }
  // CLR_NONE lets the list's background, such as a picture from SetBkImage, show through behind
  // the text.
  BOOL SetTextBkColor(COLORREF c) { return BOOL(SendMessage(LVM_SETTEXTBKCOLOR, 0, LPARAM(c))); }
  BOOL SetBkImage(const LVBKIMAGEW* image) { return BOOL(SendMessage(LVM_SETBKIMAGEW, 0, LPARAM(image))); }
  BOOL SetBkImage(HBITMAP bmp, BOOL tile = TRUE, int xOffsetPercent = 0, int yOffsetPercent = 0) {
    LVBKIMAGEW b{};
    // A null bitmap selects "no source", which takes the background picture away. Without tile the
    // picture appears once, placed by the two percentages.
    b.ulFlags = (bmp ? LVBKIF_SOURCE_HBITMAP : LVBKIF_SOURCE_NONE) | (tile ? LVBKIF_STYLE_TILE : 0);
    b.hbm = bmp;
    b.xOffsetPercent = xOffsetPercent;
    b.yOffsetPercent = yOffsetPercent;
    return SetBkImage(&b);
  }
  // Returns the previous spacing, unpacked from two words. (-1, -1) is sent as 0xFFFF in both
  // words and restores the default spacing.
  CSize SetIconSpacing(int cx, int cy) {
    const DWORD r = DWORD(SendMessage(LVM_SETICONSPACING, 0, MAKELPARAM(WORD(cx), WORD(cy))));
    return CSize(LOWORD(r), HIWORD(r));
  }

  // This body runs before the destructor of headerView_, so the view no longer holds a handle when
  // its turn comes. The header window belongs to the list window and must not be destroyed through
  // the view.
  ~CListCtrl() override { headerView_.m_hWnd = nullptr; }

 private:
  // Mutable because GetHeaderCtrl is const yet stores the current handle here. The handle is
  // borrowed, and one view serves all calls on this list.
  mutable CHeaderCtrl headerView_;
};
