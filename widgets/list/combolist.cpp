#include "widgets/list/combolist.h"

const UINT& XComboListVkReturnMessage() {
  static const UINT m = ::RegisterWindowMessageW(u"WM_XCOMBOLIST_VK_RETURN");
  return m;
}
const UINT& XComboListVkEscapeMessage() {
  static const UINT m = ::RegisterWindowMessageW(u"WM_XCOMBOLIST_VK_ESCAPE");
  return m;
}
const UINT& XComboListKeyDownMessage() {
  static const UINT m = ::RegisterWindowMessageW(u"WM_XCOMBOLIST_KEYDOWN");
  return m;
}
const UINT& XComboListLButtonUpMessage() {
  static const UINT m = ::RegisterWindowMessageW(u"WM_XCOMBOLIST_LBUTTONUP");
  return m;
}

CXComboList::~CXComboList() = default;
LPCWSTR CXComboList::WindowClass() { return nullptr; }
BOOL CXComboList::CreatePopup(const RECT&, CWnd*) { return FALSE; }
void CXComboList::ShowDropList(int) {}
int CXComboList::GetDropRowHeight() const { return 13; }
void CXComboList::SetDropFont(CFont*) {}
int CXComboList::GetDropSelection() const { return LB_ERR; }
BOOL CXComboList::PreTranslateMessage(MSG* msg) { return CWnd::PreTranslateMessage(msg); }
int CXComboList::OnCreate(LPCREATESTRUCT) { return 0; }
void CXComboList::OnTimer(UINT_PTR) {}
void CXComboList::OnLButtonDown(UINT, CPoint) {}
void CXComboList::OnKillFocus(CWnd*) {}
void CXComboList::OnVScroll(UINT, UINT, CScrollBar*) {}
void CXComboList::OnDestroy() {}
bool CXComboList::Tell(UINT) { return true; }
bool CXComboList::KeyTarget(UINT, int*) const { return false; }
int CXComboList::ScrollMax() const { return 0; }
int CXComboList::CurrentSelection() const { return 0; }

const platform::mfc::MessageMap& CXComboList::GetThisMessageMap() {
  using namespace platform::mfc;
  static const MessageMap map(&CWnd::GetThisMessageMap, {});
  return map;
}
