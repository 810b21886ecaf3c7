// The standard controls' class-library wrappers: CButton, CStatic, CEdit,
// CToolInfo, CToolTipCtrl, CListBox, CSpinButtonCtrl, CTabCtrl and
// CSliderCtrl (CScrollBar is in afxwnd.h, which hands it to
// OnHScroll/OnVScroll). The controls themselves (platform/controls) know
// nothing of the class library; these sit on top of both.
#pragma once
#include "platform/controls/button/button.h"
#include "platform/controls/edit/edit.h"
#include "platform/controls/listbox/listbox.h"
#include "platform/controls/static/static.h"
#include "platform/controls/tab/tab.h"
#include "platform/controls/tooltip/tooltip.h"
#include "platform/controls/trackbar/trackbar.h"
#include "platform/controls/updown/updown.h"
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

class CSpinButtonCtrl : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(UPDOWN_CLASSW, nullptr, style, rect, parent, id);
  }
  // The 16-bit forms take the range and position as shorts, as on the original.
  void SetRange(short lower, short upper) { SendMessage(UDM_SETRANGE, 0, MAKELPARAM(WORD(upper), WORD(lower))); }
  DWORD GetRange() const { return DWORD(SendMessage(UDM_GETRANGE)); }
  void GetRange(int& lower, int& upper) const {
    DWORD r = GetRange();
    lower = short(HIWORD(r));
    upper = short(LOWORD(r));
  }
  void SetRange32(int lower, int upper) { SendMessage(UDM_SETRANGE32, WPARAM(lower), LPARAM(upper)); }
  void GetRange32(int& lower, int& upper) const {
    SendMessage(UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper));
  }
  int SetPos(int pos) { return short(LOWORD(std::uintptr_t(SendMessage(UDM_SETPOS, 0, MAKELPARAM(WORD(pos), 0))))); }
  int GetPos() const { return int(SendMessage(UDM_GETPOS)); }  // high word non-zero: the buddy's text is no number
  int SetPos32(int pos) { return int(SendMessage(UDM_SETPOS32, 0, LPARAM(pos))); }
  int GetPos32(BOOL* error = nullptr) const { return int(SendMessage(UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(error))); }
  CWnd* SetBuddy(CWnd* buddy) {
    return CWnd::FromHandle(reinterpret_cast<HWND>(
        SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy ? buddy->m_hWnd : nullptr))));
  }
  CWnd* GetBuddy() const { return CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(UDM_GETBUDDY))); }
  int SetBase(int base) { return int(SendMessage(UDM_SETBASE, WPARAM(base))); }
  UINT GetBase() const { return UINT(SendMessage(UDM_GETBASE)); }
  BOOL SetAccel(int count, const UDACCEL* accel) {
    return BOOL(SendMessage(UDM_SETACCEL, WPARAM(count), reinterpret_cast<LPARAM>(accel)));
  }
  UINT GetAccel(int count, UDACCEL* accel) const {
    return UINT(SendMessage(UDM_GETACCEL, WPARAM(count), reinterpret_cast<LPARAM>(accel)));
  }
};

class CTabCtrl : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(WC_TABCONTROLW, nullptr, style, rect, parent, id);
  }
  int GetItemCount() const { return int(SendMessage(TCM_GETITEMCOUNT)); }
  LONG InsertItem(int item, TCITEMW* info) { return LONG(SendMessage(TCM_INSERTITEMW, WPARAM(item), reinterpret_cast<LPARAM>(info))); }
  LONG InsertItem(int item, LPCWSTR text) {
    TCITEMW ti{};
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
  BOOL GetItem(int item, TCITEMW* info) const { return BOOL(SendMessage(TCM_GETITEMW, WPARAM(item), reinterpret_cast<LPARAM>(info))); }
  BOOL SetItem(int item, TCITEMW* info) { return BOOL(SendMessage(TCM_SETITEMW, WPARAM(item), reinterpret_cast<LPARAM>(info))); }
  BOOL DeleteItem(int item) { return BOOL(SendMessage(TCM_DELETEITEM, WPARAM(item))); }
  BOOL DeleteAllItems() { return BOOL(SendMessage(TCM_DELETEALLITEMS)); }
  BOOL GetItemRect(int item, LPRECT rect) const { return BOOL(SendMessage(TCM_GETITEMRECT, WPARAM(item), reinterpret_cast<LPARAM>(rect))); }
  int GetCurSel() const { return int(SendMessage(TCM_GETCURSEL)); }
  int SetCurSel(int item) { return int(SendMessage(TCM_SETCURSEL, WPARAM(item))); }
  int GetCurFocus() const { return int(SendMessage(TCM_GETCURFOCUS)); }
  void SetCurFocus(int item) { SendMessage(TCM_SETCURFOCUS, WPARAM(item)); }
  int HitTest(TCHITTESTINFO* info) const { return int(SendMessage(TCM_HITTEST, 0, reinterpret_cast<LPARAM>(info))); }
  void AdjustRect(BOOL larger, LPRECT rect) { SendMessage(TCM_ADJUSTRECT, WPARAM(larger), reinterpret_cast<LPARAM>(rect)); }
  CSize SetItemSize(CSize size) {
    DWORD old = DWORD(SendMessage(TCM_SETITEMSIZE, 0, MAKELPARAM(WORD(size.cx), WORD(size.cy))));
    return CSize(LOWORD(old), HIWORD(old));
  }
  void SetPadding(CSize size) { SendMessage(TCM_SETPADDING, 0, MAKELPARAM(WORD(size.cx), WORD(size.cy))); }
  int SetMinTabWidth(int width) { return int(SendMessage(TCM_SETMINTABWIDTH, 0, LPARAM(width))); }
  int GetRowCount() const { return int(SendMessage(TCM_GETROWCOUNT)); }
  DWORD GetExtendedStyle() const { return DWORD(SendMessage(TCM_GETEXTENDEDSTYLE)); }
  DWORD SetExtendedStyle(DWORD newStyle, DWORD mask = 0) {
    return DWORD(SendMessage(TCM_SETEXTENDEDSTYLE, WPARAM(mask), LPARAM(newStyle)));
  }
  BOOL HighlightItem(int item, BOOL highlight = TRUE) {
    return BOOL(SendMessage(TCM_HIGHLIGHTITEM, WPARAM(item), MAKELPARAM(WORD(highlight), 0)));
  }
  void DeselectAll(BOOL excludeFocus) { SendMessage(TCM_DESELECTALL, WPARAM(excludeFocus)); }
};

class CSliderCtrl : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(TRACKBAR_CLASSW, nullptr, style, rect, parent, id);
  }
  int GetPos() const { return int(SendMessage(TBM_GETPOS)); }
  void SetPos(int pos) { SendMessage(TBM_SETPOS, TRUE, LPARAM(pos)); }
  int GetRangeMin() const { return int(SendMessage(TBM_GETRANGEMIN)); }
  int GetRangeMax() const { return int(SendMessage(TBM_GETRANGEMAX)); }
  void GetRange(int& minimum, int& maximum) const {
    minimum = GetRangeMin();
    maximum = GetRangeMax();
  }
  void SetRangeMin(int minimum, BOOL redraw = FALSE) { SendMessage(TBM_SETRANGEMIN, WPARAM(redraw), LPARAM(minimum)); }
  void SetRangeMax(int maximum, BOOL redraw = FALSE) { SendMessage(TBM_SETRANGEMAX, WPARAM(redraw), LPARAM(maximum)); }
  // Both ends in full (the message form packs them into shorts).
  void SetRange(int minimum, int maximum, BOOL redraw = FALSE) {
    SendMessage(TBM_SETRANGEMIN, FALSE, LPARAM(minimum));
    SendMessage(TBM_SETRANGEMAX, WPARAM(redraw), LPARAM(maximum));
  }
  int GetPageSize() const { return int(SendMessage(TBM_GETPAGESIZE)); }
  int SetPageSize(int size) { return int(SendMessage(TBM_SETPAGESIZE, 0, LPARAM(size))); }
  int GetLineSize() const { return int(SendMessage(TBM_GETLINESIZE)); }
  int SetLineSize(int size) { return int(SendMessage(TBM_SETLINESIZE, 0, LPARAM(size))); }
  void SetTicFreq(int freq) { SendMessage(TBM_SETTICFREQ, WPARAM(freq)); }
  BOOL SetTic(int pos) { return BOOL(SendMessage(TBM_SETTIC, 0, LPARAM(pos))); }
  void ClearTics(BOOL redraw = FALSE) { SendMessage(TBM_CLEARTICS, WPARAM(redraw)); }
  UINT GetNumTics() const { return UINT(SendMessage(TBM_GETNUMTICS)); }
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
  void SetThumbLength(int length) { SendMessage(TBM_SETTHUMBLENGTH, WPARAM(length)); }
  int GetThumbLength() const { return int(SendMessage(TBM_GETTHUMBLENGTH)); }
};

// Owner-drawn lists get WM_DRAWITEM, WM_MEASUREITEM and WM_DELETEITEM from
// their parent reflected into DrawItem, MeasureItem and DeleteItem (when no
// reflect entry of the derived class's message map takes them first).
class CListBox : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(WC_LISTBOXW, u"", style, rect, parent, id);
  }

  int GetCount() const { return int(SendMessage(LB_GETCOUNT)); }
  int GetTopIndex() const { return int(SendMessage(LB_GETTOPINDEX)); }
  int SetTopIndex(int index) { return int(SendMessage(LB_SETTOPINDEX, WPARAM(index))); }
  int GetCurSel() const { return int(SendMessage(LB_GETCURSEL)); }
  int SetCurSel(int select) { return int(SendMessage(LB_SETCURSEL, WPARAM(select))); }
  int GetSel(int index) const { return int(SendMessage(LB_GETSEL, WPARAM(index))); }
  int GetCaretIndex() const { return int(SendMessage(LB_GETCARETINDEX)); }
  int SetCaretIndex(int index, BOOL scroll = TRUE) {
    return int(SendMessage(LB_SETCARETINDEX, WPARAM(index), LPARAM(!scroll)));
  }
  DWORD_PTR GetItemData(int index) const { return DWORD_PTR(SendMessage(LB_GETITEMDATA, WPARAM(index))); }
  void* GetItemDataPtr(int index) const { return reinterpret_cast<void*>(GetItemData(index)); }
  int SetItemData(int index, DWORD_PTR data) { return int(SendMessage(LB_SETITEMDATA, WPARAM(index), LPARAM(data))); }
  int SetItemDataPtr(int index, void* data) { return SetItemData(index, reinterpret_cast<DWORD_PTR>(data)); }
  int GetItemRect(int index, LPRECT rect) const {
    return int(SendMessage(LB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(rect)));
  }
  // The whole index (the message's answer has only 16 bits of it).
  UINT ItemFromPoint(CPoint pt, BOOL& outside) const {
    bool out = true;
    const int i = platform::controls::ListBoxItemFromPoint(m_hWnd, pt, &out);
    outside = out;
    return UINT(i < 0 ? 0 : i);
  }
  int SetItemHeight(int index, UINT height) {
    return int(SendMessage(LB_SETITEMHEIGHT, WPARAM(index), MAKELPARAM(WORD(height), 0)));
  }
  int GetItemHeight(int index) const { return int(SendMessage(LB_GETITEMHEIGHT, WPARAM(index))); }
  int GetText(int index, LPWSTR buffer) const {
    return int(SendMessage(LB_GETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(buffer)));
  }
  void GetText(int index, CString& text) const {
    const int n = GetTextLen(index);
    if (n < 0) {
      text.Empty();
      return;
    }
    std::u16string buf(std::size_t(n) + 1, u'\0');
    const int got = GetText(index, buf.data());
    buf.resize(std::size_t(got > 0 ? got : 0));
    text = CString(std::move(buf));
  }
  int GetTextLen(int index) const { return int(SendMessage(LB_GETTEXTLEN, WPARAM(index))); }
  int AddString(LPCWSTR text) { return int(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text))); }
  int InsertString(int index, LPCWSTR text) {
    return int(SendMessage(LB_INSERTSTRING, WPARAM(index), reinterpret_cast<LPARAM>(text)));
  }
  int DeleteString(UINT index) { return int(SendMessage(LB_DELETESTRING, WPARAM(index))); }
  void ResetContent() { SendMessage(LB_RESETCONTENT); }
  int FindString(int start, LPCWSTR text) const {
    return int(SendMessage(LB_FINDSTRING, WPARAM(start), reinterpret_cast<LPARAM>(text)));
  }
  int FindStringExact(int start, LPCWSTR text) const {
    return int(SendMessage(LB_FINDSTRINGEXACT, WPARAM(start), reinterpret_cast<LPARAM>(text)));
  }
  int SelectString(int start, LPCWSTR text) {
    return int(SendMessage(LB_SELECTSTRING, WPARAM(start), reinterpret_cast<LPARAM>(text)));
  }
  int InitStorage(int items, UINT bytes) { return int(SendMessage(LB_INITSTORAGE, WPARAM(items), LPARAM(bytes))); }
  int GetHorizontalExtent() const { return int(SendMessage(LB_GETHORIZONTALEXTENT)); }
  void SetHorizontalExtent(int extent) { SendMessage(LB_SETHORIZONTALEXTENT, WPARAM(extent)); }

  // Owner draw. MeasureItem leaves the system's row height when untouched.
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  virtual void MeasureItem(LPMEASUREITEMSTRUCT) {}
  virtual void DeleteItem(LPDELETEITEMSTRUCT) {}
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
