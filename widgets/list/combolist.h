// CXComboList: the small pop-up that drops down under a combo cell of the
// list engine: a list box with a vertical scroll bar that follows the mouse
// (timer 1) and the keyboard (PreTranslateMessage) and reports to its owner
// list with four registered messages, each sent with wParam and lParam 0:
//
//   XComboListVkReturnMessage()  "WM_XCOMBOLIST_VK_RETURN"  Enter: commit
//   XComboListVkEscapeMessage()  "WM_XCOMBOLIST_VK_ESCAPE"  Escape, or the third loss of focus: cancel
//   XComboListKeyDownMessage()   "WM_XCOMBOLIST_KEYDOWN"    a key moved the selection
//   XComboListLButtonUpMessage() "WM_XCOMBOLIST_LBUTTONUP"  a click in the pop-up: commit
//
// The engine makes it with `new CXComboList(this)`, then CreatePopup (or
// its own CreateEx with the pop-up styles), fills `listBox`, and calls
// ShowDropList, which sizes it on the first call and gives the list box the
// focus on every call.
#pragma once
#include <concepts>
#include <type_traits>

#include "platform/mfc/afxctrls.h"

class CXListCtrl;

// The registered numbers (registered on first use; a reference stays valid,
// for RegisteredMessage entries of a message map).
const UINT& XComboListVkReturnMessage();
const UINT& XComboListVkEscapeMessage();
const UINT& XComboListKeyDownMessage();
const UINT& XComboListLButtonUpMessage();

class CXComboList : public CWnd {
 public:
  static constexpr UINT_PTR kFollowTimer = 1;
  static constexpr UINT kFollowMs = 80;

  // `ownerList`'s window gets the messages; `owner` is set when it is the
  // list engine (or derived from it).
  template <class List>
    requires std::derived_from<List, CWnd>
  explicit CXComboList(List* ownerList) : ownerWnd_(ownerList) {
    if constexpr (std::is_convertible_v<List*, CXListCtrl*>) owner = ownerList;
  }
  ~CXComboList() override;

  // The window class (save-bits, class DC, arrow cursor), registered once.
  static LPCWSTR WindowClass();
  // A visible pop-up with a thin border at `screenRect`, owned by `parent`
  // (its top-level window); it never activates itself by showing.
  BOOL CreatePopup(const RECT& screenRect, CWnd* parent);

  // Sizes the pop-up on the first call (visible rows x row height + 5),
  // places the list and the scroll bar (`scrollBarWidth` wide; 0 hides it),
  // sets the scroll range, page and position, and starts timer 1; every call
  // gives the list box the focus. Nothing without the list box's window.
  void ShowDropList(int scrollBarWidth);
  // The list box's row height; 13 while it has no window.
  int GetDropRowHeight() const;
  void SetDropFont(CFont* font);
  // The list box's selection (LB_ERR without one).
  int GetDropSelection() const;

  BOOL PreTranslateMessage(MSG* msg) override;

  // ---- Fields ----
  CListBox listBox;
  CScrollBar scrollBar;
  CXListCtrl* owner = nullptr;
  int killFocusCount = 0;
  bool firstShowPending = true;
  int visibleRows = 4;

  static const platform::mfc::MessageMap& GetThisMessageMap();
  const platform::mfc::MessageMap& GetMessageMap() const override { return GetThisMessageMap(); }

 protected:
  int OnCreate(LPCREATESTRUCT cs);
  void OnTimer(UINT_PTR id);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnKillFocus(CWnd* newWnd);
  void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  void OnDestroy();

 private:
  // Sends one of the four messages to the owner's window; false when this
  // window did not survive it.
  bool Tell(UINT message);
  // The target row of a key press, or false when the key has none.
  bool KeyTarget(UINT vk, int* target) const;
  int ScrollMax() const;
  int CurrentSelection() const;

  CWnd* ownerWnd_;
};
