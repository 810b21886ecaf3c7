// CListBox: the list box control's class-library wrapper. Owner-drawn
// lists get WM_DRAWITEM, WM_MEASUREITEM and WM_DELETEITEM from their parent
// reflected into DrawItem, MeasureItem and DeleteItem (when no reflect
// entry of the derived class's message map takes them first).
#pragma once
#include "platform/controls/listbox/listbox.h"
#include "platform/mfc/afxwnd.h"

// Turns list box calls into LB_ messages to the control and casts the answers back to C++ types.
// It keeps no copy of the items, so the control is the only state and its window must exist before
// the calls are useful. Errors come back as the control's negative codes, LB_ERR or LB_ERRSPACE.
// Owner-draw requests travel the other way: OnChildNotify receives them and calls the virtual
// handlers.
class CListBox : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(WC_LISTBOXW, u"", style, rect, parent, id);
  }

  int GetCount() const { return int(SendMessage(LB_GETCOUNT)); }
  int GetTopIndex() const { return int(SendMessage(LB_GETTOPINDEX)); }
  int SetTopIndex(int index) { return int(SendMessage(LB_SETTOPINDEX, WPARAM(index))); }
  int GetCurSel() const { return int(SendMessage(LB_GETCURSEL)); }
  // Pass -1 to clear the selection. The control sends no LBN_SELCHANGE for this, so update
  // dependent state yourself.
  int SetCurSel(int select) { return int(SendMessage(LB_SETCURSEL, WPARAM(select))); }
  int GetSel(int index) const { return int(SendMessage(LB_GETSEL, WPARAM(index))); }
  int GetCaretIndex() const { return int(SendMessage(LB_GETCARETINDEX)); }
  int SetCaretIndex(int index, BOOL scroll = TRUE) {
    // The message's flag means that a partly visible item is enough, the reverse of scroll, hence
    // the negation.
    return int(SendMessage(LB_SETCARETINDEX, WPARAM(index), LPARAM(!scroll)));
  }
  // Stored data equal to DWORD_PTR(-1) cannot be told from LB_ERR.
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
    // A miss is reported as index 0, which is also a real item, so check outside before using the
    // result.
    return UINT(i < 0 ? 0 : i);
  }
  int SetItemHeight(int index, UINT height) {
    return int(SendMessage(LB_SETITEMHEIGHT, WPARAM(index), MAKELPARAM(WORD(height), 0)));
  }
  int GetItemHeight(int index) const { return int(SendMessage(LB_GETITEMHEIGHT, WPARAM(index))); }
  // The buffer must hold GetTextLen(index) + 1 characters; the message carries no size to check
  // against.
  int GetText(int index, LPWSTR buffer) const {
    return int(SendMessage(LB_GETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(buffer)));
  }
  void GetText(int index, CString& text) const {
    const int n = GetTextLen(index);
    if (n < 0) {
      text.Empty();
      return;
    }
    // Room for the terminator: a 5-character item gets 6 units, and the resize below cuts back to
    // the 5 copied. A failed read leaves the text empty.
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
  // Matches prefixes, starting after start and wrapping round; -1 searches from the top.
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
  // The last chance to free memory that the item data points to.
  virtual void DeleteItem(LPDELETEITEMSTRUCT) {}
  BOOL OnChildNotify(UINT message, WPARAM wp, LPARAM lp, LRESULT* result) override {
    // Message-map entries go first; when one handles the message, the virtual handlers are not
    // called.
    if (ReflectChildNotify(message, wp, lp, result)) return TRUE;
    // The cases below cast lp to a structure pointer and pass it on, so null must stop here.
    if (!lp) return FALSE;
    switch (message) {
      case WM_DRAWITEM: DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lp)); break;
      case WM_MEASUREITEM: MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lp)); break;
      case WM_DELETEITEM: DeleteItem(reinterpret_cast<LPDELETEITEMSTRUCT>(lp)); break;
      default: return FALSE;
    }
    // TRUE tells the sender the request was handled; result itself may be null.
    if (result) *result = TRUE;
    return TRUE;
  }
};
