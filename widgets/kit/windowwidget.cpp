#include "widgets/kit/windowwidget.h"

#include "host/skin/setting.h"
#include "host/tools/autofont.h"
#include "widgets/kit/backbuffer.h"

namespace fettle {

CString getSkinFolder() {
  return g_Setting ? g_Setting->getSkinFolder() : CString();
}

CString SkinFile(const CString& name) { return g_Setting ? getSkinFolder() + u"/" + name : name; }

CWnd* ParentWindow(const CLuWidget& w) {
  CWnd* p = w.parent ? static_cast<CWnd*>(w.parent->getwindow()) : nullptr;
  return p && p->m_hWnd ? p : nullptr;
}

std::unique_ptr<CAutoFont> MakeWidgetFont(CLuWidget& w) {
  const CString family = w.Get(u"font-family");
  auto font = family.IsEmpty() ? std::make_unique<CAutoFont>() : std::make_unique<CAutoFont>(family);
  w.InitFontObject(font.get());
  return font;
}

bool IsArrowKeyMessage(const MSG* msg) {
  return msg && (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) &&
         (msg->wParam == VK_LEFT || msg->wParam == VK_RIGHT || msg->wParam == VK_UP || msg->wParam == VK_DOWN);
}

void HoverTracking::Start(HWND hwnd) {
  if (tracking_) return;
  TRACKMOUSEEVENT t{sizeof t, TME_HOVER | TME_LEAVE, hwnd, 1};
  tracking_ = TrackMouseEvent(&t) != FALSE;
}

void OwnedTooltip::Update(CWnd* owner, const CString& text, BOOL activate) {
  if (text.IsEmpty() || !owner || !owner->m_hWnd) return;
  if (!tip_) {
    auto tip = std::make_unique<CToolTipCtrl>();
    if (!tip->Create(owner)) return;
    tip->Activate(TRUE);
    tip_ = std::move(tip);
  }
  if (tip_->GetToolCount() == 0) {
    CRect rc;
    owner->GetClientRect(&rc);
    tip_->AddTool(owner, text.GetString(), &rc, 1);
  }
  tip_->SetMaxTipWidth(256);
  tip_->UpdateTipText(text.GetString(), owner, 1);
  tip_->Activate(activate);
}

void OwnedTooltip::Reset() {
  if (!tip_) return;
  tip_->DestroyWindow();
  tip_.reset();
}

void OwnedTooltip::Hide() {
  if (tip_ && tip_->m_hWnd) tip_->ShowWindow(SW_HIDE);
}

void OwnedTooltip::Relay(MSG* msg) {
  if (tip_ && tip_->m_hWnd) tip_->RelayEvent(msg);
}

// ---- BackBuffer ---------------------------------------------------------------------------------

HDC ParentBackDC(const CLuWidget& w) {
  CDC* back = w.parent ? w.parent->getBackDC() : nullptr;
  return back ? back->GetSafeHdc() : nullptr;
}

BackBuffer::BackBuffer(HDC target, int width, int height)
    : target_(target),
      mem_(CreateCompatibleDC(target)),
      bmp_(CreateCompatibleBitmap(target, width, height)),
      old_(SelectObject(mem_, bmp_)) {}

BackBuffer::~BackBuffer() {
  SelectObject(mem_, old_);
  DeleteObject(bmp_);
  DeleteDC(mem_);
}

bool BackBuffer::CopyParent(const CLuWidget& w, const RECT& area) {
  HDC back = ParentBackDC(w);
  if (!back) return false;
  BitBlt(mem_, area.left, area.top, area.right - area.left, area.bottom - area.top, back, w.left, w.top, SRCCOPY);
  return true;
}

void BackBuffer::CopyParentOrFill(const CLuWidget& w, const RECT& area, COLORREF fill) {
  if (!CopyParent(w, area)) platform::paint::FillSolidRect(mem_, area, fill);
}

void BackBuffer::Present(int width, int height) { BitBlt(target_, 0, 0, width, height, mem_, 0, 0, SRCCOPY); }

}  // namespace fettle
