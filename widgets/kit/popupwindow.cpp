/*
 * Tests whether a widget has a pop-up window of its own and, if so, moves that window beside its
 * anchor and shows it. The rectangle is built in client coordinates of the anchor's parent, turned
 * into screen coordinates, tried below and then above, fitted by AdjustPos, and shifted by the
 * frame sizes last.
 */
#include "widgets/kit/popupwindow.h"

#include "host/document/luwindow.h"
#include "host/tools/lutools.h"
#include "platform/mfc/mfc.h"

namespace fettle {

namespace {

HWND WindowOf(CLuWidget* w) {
  auto* wnd = w ? static_cast<CWnd*>(w->getwindow()) : nullptr;
  return wnd ? wnd->GetSafeHwnd() : nullptr;
}

}  // namespace

bool IsPopupWindowWidget(CLuWidget* anchor, CLuWidget* popup) {
  if (!anchor || !popup || popup == anchor) return false;
  HWND h = WindowOf(popup);
  if (!h || !::IsWindow(h) || !(::GetWindowLongW(h, GWL_STYLE) & WS_POPUP)) return false;
  if (popup->parent && WindowOf(popup->parent) == h) return false;  // borrowed from its parent
  CLuWidget* page = anchor->getContainWindow();
  return !page || WindowOf(page) != h;
}

void PlacePopupWindow(CLuWidget* anchor, CLuWidget* popup) {
  if (!anchor || !anchor->parent || !IsPopupWindowWidget(anchor, popup)) return;
  CWnd* parentWnd = static_cast<CWnd*>(anchor->parent->getwindow());
  CWnd* popWnd = static_cast<CWnd*>(popup->getwindow());
  if (!parentWnd || !popWnd || !parentWnd->m_hWnd || !popWnd->m_hWnd) return;
  static const int frameX = GetSystemMetrics(SM_CXFRAME);
  static const int frameY = GetSystemMetrics(SM_CYFRAME);
  static const int caption = GetSystemMetrics(SM_CYCAPTION);
  const int w = popup->width, h = popup->height;
  // For an anchor at top 100, 20 high, and a pop-up 50 high, this spans 122 to 172; the rectangle
  // above spans 48 to 98. Both leave a gap of two pixels.
  CRect r(anchor->left, anchor->top + anchor->height + 2, anchor->left + w, anchor->top + anchor->height + 2 + h);
  parentWnd->ClientToScreen(&r);
  if (CLuTools::NeedAdjustPos(&r) == 4) {
    // Built again from the anchor, because `r` already holds screen coordinates.
    r = CRect(anchor->left, anchor->top - h - 2, anchor->left + w, anchor->top - 2);
    parentWnd->ClientToScreen(&r);
  }
  CLuTools::AdjustPos(&r);
  r.left -= frameX;
  r.right -= frameX;
  r.top -= frameX + frameY + caption;
  r.bottom -= frameX + frameY + caption;
  popWnd->MoveWindow(&r, TRUE);
  popWnd->SetWindowPos(static_cast<const CWnd*>(nullptr), r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_SHOWWINDOW | SWP_NOMOVE);
}

}  // namespace fettle
