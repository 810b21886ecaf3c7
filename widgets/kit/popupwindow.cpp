#include "widgets/kit/popupwindow.h"

#include "host/document/luwidget.h"
#include "host/tools/lutools.h"
#include "platform/mfc/mfc.h"

namespace fettle {

void PlacePopupWindow(CLuWidget* anchor, CLuWidget* popup) {
  if (!anchor || !popup || !anchor->parent) return;
  CWnd* parentWnd = static_cast<CWnd*>(anchor->parent->getwindow());
  CWnd* popWnd = static_cast<CWnd*>(popup->getwindow());
  if (!parentWnd || !popWnd || !parentWnd->m_hWnd || !popWnd->m_hWnd) return;
  static const int frameX = GetSystemMetrics(SM_CXFRAME);
  static const int frameY = GetSystemMetrics(SM_CYFRAME);
  static const int caption = GetSystemMetrics(SM_CYCAPTION);
  const int w = popup->width, h = popup->height;
  CRect r(anchor->left, anchor->top + anchor->height + 2, anchor->left + w, anchor->top + anchor->height + 2 + h);
  parentWnd->ClientToScreen(&r);
  if (CLuTools::NeedAdjustPos(&r) == 4) {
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
