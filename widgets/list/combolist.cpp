/*
 * Runs a drop-down pop-up holding a list box and a separate scroll bar, and reports keys and
 * clicks to an owner window through registered messages. WM_CREATE builds both children with empty
 * rectangles; ShowDropList later sizes them, sets the scroll range and starts the timer that makes
 * the selection follow the mouse. PreTranslateMessage sees keys before the focused list box does,
 * and moves the scroll bar to match. The owner may destroy the pop-up while handling a message, so
 * code that continues after Tell checks its result first.
 */
#include "widgets/list/combolist.h"

#include <algorithm>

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

namespace {
constexpr int kDefaultRowHeight = 13;
// Divided by the row height this limits the row count: at 13 pixels a row, 8192 / 13 allows 630
// rows.
constexpr int kMaxPopupHeight = 8192;
}  // namespace

CXComboList::~CXComboList() {
  // While the derived part still stands, so the timer and the list go first.
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

LPCWSTR CXComboList::WindowClass() {
  static const LPCWSTR name = AfxRegisterWndClass(CS_SAVEBITS | CS_CLASSDC, ::LoadCursorW(nullptr, IDC_ARROW));
  return name;
}

BOOL CXComboList::CreatePopup(const RECT& screenRect, CWnd* parent) {
  // WM_CREATE runs inside this call, so on success the list box and scroll bar already have
  // windows and can be filled.
  return CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, WindowClass(), u"",
                  WS_POPUP | WS_VISIBLE | WS_BORDER, screenRect, parent, 0);
}

// ---- Operations ------------------------------------------------------------------------

int CXComboList::GetDropRowHeight() const {
  if (!listBox.m_hWnd) return kDefaultRowHeight;
  // LB_ERR is negative and falls back to the default, so the result is always positive and
  // ShowDropList can divide by it.
  const int h = listBox.GetItemHeight(0);
  return h > 0 ? h : kDefaultRowHeight;
}

void CXComboList::SetDropFont(CFont* font) {
  if (listBox.m_hWnd) listBox.SetFont(font);
}

int CXComboList::GetDropSelection() const { return listBox.m_hWnd ? listBox.GetCurSel() : LB_ERR; }

// No selection counts as row 0, so Down then aims at row 1.
int CXComboList::CurrentSelection() const {
  const int sel = GetDropSelection();
  return sel < 0 ? 0 : sel;
}

int CXComboList::ScrollMax() const {
  if (!scrollBar.m_hWnd) return 0;
  int lo = 0, hi = 0;
  scrollBar.GetScrollRange(&lo, &hi);
  return hi;
}

void CXComboList::ShowDropList(int scrollBarWidth) {
  if (!listBox.m_hWnd) return;
  listBox.SetFocus();
  // Later calls stop here, having only moved the focus; size, range and timer are set once.
  if (!firstShowPending || !m_hWnd) return;
  firstShowPending = false;
  const int h = GetDropRowHeight();
  // A row count from mark-up or script: at least one row, never a pop-up
  // taller than any screen.
  const int rows = std::clamp(visibleRows, 1, std::max(1, kMaxPopupHeight / h));
  const int bar = std::max(0, scrollBarWidth);
  CRect wr;
  GetWindowRect(&wr);
  // The width given at creation stays. Four rows of 13 pixels make a height of 4 * 13 + 5 = 57.
  SetWindowPos(HWND(nullptr), 0, 0, wr.Width(), rows * h + 5, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CRect cr;
  GetClientRect(&cr);
  const int listRight = std::max(0, int(cr.right) - bar);
  listBox.SetWindowPos(HWND_TOP, 0, 1, listRight, rows * h + 5, SWP_NOACTIVATE);
  scrollBar.SetWindowPos(HWND(nullptr), listRight, 1, bar, rows * h + 5, SWP_NOZORDER | SWP_NOACTIVATE);
  int count = listBox.GetCount();
  if (count < 0) count = 1;
  const int sel = listBox.GetCurSel();
  // The range ends at the item count, not at the last index. With 10 items and 4 rows it is 0 to
  // 10, and the page size limits the thumb to 10 - (4 - 1) = 7.
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, count, UINT(rows), sel < 0 ? 0 : sel, 0};
  scrollBar.SetScrollInfo(&si);
  // Leaves one row visible above the selection: row 5 puts row 4 on top, and no selection (-1)
  // gives row 0.
  listBox.SetTopIndex(std::max(0, sel - 1));
  SetTimer(kFollowTimer, kFollowMs);
}

bool CXComboList::Tell(UINT message) {
  // Copied before the send, because this object may be deleted by the time it returns; no member
  // may be read after that.
  HWND self = m_hWnd;
  if (ownerWnd_ && ownerWnd_->m_hWnd && ::IsWindow(ownerWnd_->m_hWnd)) ::SendMessageW(ownerWnd_->m_hWnd, message, 0, 0);
  // The owner may have destroyed (and deleted) this pop-up meanwhile.
  return self && ::IsWindow(self);
}

// Targets are raw and may lie outside the list, such as -1 for Up on row 0; PreTranslateMessage
// clamps them.
bool CXComboList::KeyTarget(UINT vk, int* target) const {
  const int sel = CurrentSelection();
  int page = int(visibleRows);
  if (scrollBar.m_hWnd) {
    SCROLLINFO si{sizeof si, SIF_PAGE, 0, 0, 0, 0, 0};
    if (::GetScrollInfo(scrollBar.m_hWnd, SB_CTL, &si) && si.nPage > 0) page = int(si.nPage);
  }
  switch (vk) {
    // Paging keeps one row in common: from row 10 with a page of 4, the targets are 7 and 13.
    case VK_PRIOR: *target = sel - page + 1; return true;
    case VK_NEXT: *target = sel + page - 1; return true;
    case VK_UP: *target = sel - 1; return true;
    case VK_DOWN: *target = sel + 1; return true;
    case VK_HOME: *target = 0; return true;
    case VK_END: *target = ScrollMax(); return true;
    default: break;
  }
  // The key codes of the letters equal their capital characters. FindString ignores case, starts
  // after the given row and wraps round, so pressing a letter again steps through its matches.
  if (vk >= 'A' && vk <= 'Z' && listBox.m_hWnd) {
    const WCHAR prefix[2] = {WCHAR(vk), 0};
    const int found = listBox.FindString(sel, prefix);
    if (found == LB_ERR) return false;
    *target = found;
    return true;
  }
  return false;
}

BOOL CXComboList::PreTranslateMessage(MSG* msg) {
  if (!msg || !m_hWnd || (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd)))
    return CWnd::PreTranslateMessage(msg);
  if (msg->message == WM_KEYDOWN) {
    const UINT vk = UINT(msg->wParam);
    if (vk == VK_RETURN) {
      // TRUE ends the handling here: the window is gone, so neither this object nor the message
      // may be used further.
      if (!Tell(XComboListVkReturnMessage())) return TRUE;
    } else if (vk == VK_ESCAPE) {
      if (!Tell(XComboListVkEscapeMessage())) return TRUE;
    } else if (int target = 0; KeyTarget(vk, &target)) {
      if (!Tell(XComboListKeyDownMessage())) return TRUE;
      // The last item, not one past it, where End points.
      const int last = listBox.m_hWnd ? listBox.GetCount() - 1 : 0;
      // With 10 items End aims at 10 and becomes min(10, 9) = 9. An empty list gives last = -1,
      // which the inner max lifts to 0 so that clamp keeps a valid range.
      target = std::clamp(target, 0, std::max(0, std::min(ScrollMax(), last)));
      if (scrollBar.m_hWnd) scrollBar.SetScrollPos(target);
    }
  } else if (msg->message == WM_LBUTTONUP) {
    if (!Tell(XComboListLButtonUpMessage())) return TRUE;
  }
  return CWnd::PreTranslateMessage(msg);
}

// ---- Messages --------------------------------------------------------------------------

int CXComboList::OnCreate(LPCREATESTRUCT) {
  if (Default() == -1) return -1;
  const CRect none(0, 0, 0, 0);
  // Without LBS_NOINTEGRALHEIGHT the list box would trim its height to whole rows and not keep the
  // one ShowDropList sets.
  if (!listBox.Create(WS_CHILD | WS_VISIBLE | LBS_NOINTEGRALHEIGHT, none, this, 0)) return -1;
  if (!scrollBar.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, none, this, 0)) return -1;
  if (CWnd* parent = GetParent()) {
    if (CFont* font = parent->GetFont()) {
      listBox.SetFont(font, FALSE);
      scrollBar.SetFont(font, FALSE);
    }
  }
  return 0;
}

void CXComboList::OnTimer(UINT_PTR id) {
  if (id != kFollowTimer) {
    Default();
    return;
  }
  if (!listBox.m_hWnd) return;
  POINT p{};
  ::GetCursorPos(&p);
  // The list box's own coordinates: it stands one pixel below the pop-up's top.
  listBox.ScreenToClient(&p);
  BOOL outside = TRUE;
  const int row = int(listBox.ItemFromPoint(CPoint(p), outside));
  // ItemFromPoint names the nearest row even for a point outside, so without this test the
  // selection would change while the mouse is elsewhere.
  if (outside) return;
  if (row != listBox.GetCurSel() && row >= 0 && row < listBox.GetCount()) listBox.SetCurSel(row);
}

void CXComboList::OnLButtonDown(UINT, CPoint) {
  if (!Tell(XComboListLButtonUpMessage())) return;
  Default();
}

void CXComboList::OnKillFocus(CWnd*) {
  Default();
  ++killFocusCount;
  // The count is not reset here, so each loss from the third on sends the message. Nothing may
  // follow Tell, as the window may be gone.
  if (killFocusCount >= 3) Tell(XComboListVkEscapeMessage());
}

void CXComboList::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
  if (!listBox.m_hWnd || !scrollBar.m_hWnd) return;
  // The list box scrolls itself by the same code; the rest works out the thumb position, since a
  // scroll bar control does not move its own thumb.
  listBox.SendMessage(WM_VSCROLL, MAKEWPARAM(WORD(code), WORD(pos)),
                      reinterpret_cast<LPARAM>(bar ? bar->m_hWnd : nullptr));
  if (!scrollBar.m_hWnd) return;
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  ::GetScrollInfo(scrollBar.m_hWnd, SB_CTL, &si);
  const int page = int(si.nPage);
  int to = si.nPos;
  switch (code) {
    case SB_LINEUP: to -= 1; break;
    case SB_LINEDOWN: to += 1; break;
    case SB_PAGEUP: to -= page; break;
    case SB_PAGEDOWN: to += page; break;
    case SB_TOP: to = 0; break;
    case SB_BOTTOM: to = si.nMax; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: to = int(pos); break;
    default: return;  // SB_ENDSCROLL
  }
  scrollBar.SetScrollPos(std::clamp(to, 0, std::max(0, si.nMax)));
}

void CXComboList::OnDestroy() {
  // The timer stops before the list box it reads is destroyed.
  KillTimer(kFollowTimer);
  if (listBox.m_hWnd) listBox.DestroyWindow();
  Default();
}

const platform::mfc::MessageMap& CXComboList::GetThisMessageMap() {
  using namespace platform::mfc;
  static const MessageMap map(&CWnd::GetThisMessageMap, {
      On<WM_CREATE>(&CXComboList::OnCreate),
      On<WM_TIMER>(&CXComboList::OnTimer),
      On<WM_LBUTTONDOWN>(&CXComboList::OnLButtonDown),
      On<WM_KILLFOCUS>(&CXComboList::OnKillFocus),
      On<WM_VSCROLL>(&CXComboList::OnVScroll),
      On<WM_DESTROY>(&CXComboList::OnDestroy),
  });
  return map;
}
