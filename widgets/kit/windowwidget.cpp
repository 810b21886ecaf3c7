/*
 * Gives window-backed widgets their skin paths, fonts, hover tracking, tooltip and off-screen
 * painting. BackBuffer holds one frame in memory until Present copies it to the target, while
 * BackPicture keeps its bitmap from paint to paint as long as the size stays the same. Backgrounds
 * come from the parent's back DC, read at the widget's offset in that picture; without such a DC a
 * solid fill can take their place.
 */
#include "widgets/kit/windowwidget.h"

#include <cstdio>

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

void WarnUnreadablePicture(const CLuWidget& w, const CString& file) {
  const CString id = w.id;
  std::fprintf(stderr, "fettle: %s%s%scannot read the picture %s; the built-in look is used\n",
               id.IsEmpty() ? "" : "\"", id.ToUtf8().c_str(), id.IsEmpty() ? "" : "\": ", file.ToUtf8().c_str());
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
  // One request yields one leave report, so Stop must clear the flag before Start asks again. The
  // hover time is 1 millisecond, so a hover is reported almost at once. A failed request leaves
  // the flag false, and the next move retries.
  TRACKMOUSEEVENT t{sizeof t, TME_HOVER | TME_LEAVE, hwnd, 1};
  tracking_ = TrackMouseEvent(&t) != FALSE;
}

void OwnedTooltip::Update(CWnd* owner, const CString& text, BOOL activate) {
  // An empty text returns before Activate, so an existing tip keeps its text and state; Hide or
  // Reset takes it away.
  if (text.IsEmpty() || !owner || !owner->m_hWnd) return;
  if (!tip_) {
    auto tip = std::make_unique<CToolTipCtrl>();
    // `tip_` is set after Create succeeds, so a failed creation leaves it null and the next Update
    // tries again.
    if (!tip->Create(owner)) return;
    tip->Activate(TRUE);
    tip_ = std::move(tip);
  }
  // The tool is added once, under id 1 and with the client area of that moment; UpdateTipText
  // below must use the same id to reach it.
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

// The bitmap is made from the target, not from the new memory DC: that one starts with a
// monochrome bitmap, and a bitmap compatible with it would have no colour.
BackBuffer::BackBuffer(HDC target, int width, int height)
    : target_(target),
      mem_(CreateCompatibleDC(target)),
      bmp_(CreateCompatibleBitmap(target, width, height)),
      old_(SelectObject(mem_, bmp_)) {}

BackBuffer::~BackBuffer() {
  // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back first.
  SelectObject(mem_, old_);
  DeleteObject(bmp_);
  DeleteDC(mem_);
}

// Where the widget sits in the picture it copies from. The picture belongs
// to the nearest ancestor that makes it (a tab control passes its parent's
// on), so the offset comes from the windows, not from the widget's own
// position in its parent; a widget without a window uses that position.
POINT ParentBackOffset(const CLuWidget& w) {
  CDC* back = w.parent ? w.parent->getBackDC() : nullptr;
  POINT at{w.left, w.top};
  // The climb goes on while the next ancestor returns the same DC, and so ends at the one whose
  // window the picture is measured from.
  const CLuWidget* owner = w.parent;
  while (owner && owner->parent && const_cast<CLuWidget*>(owner->parent)->getBackDC() == back) owner = owner->parent;
  auto* self = static_cast<CWnd*>(const_cast<CLuWidget&>(w).getwindow());
  auto* ownerWnd = owner ? static_cast<CWnd*>(const_cast<CLuWidget*>(owner)->getwindow()) : nullptr;
  if (!self || !ownerWnd || !self->m_hWnd || !ownerWnd->m_hWnd || self == ownerWnd) return at;
  POINT origin{0, 0};
  ::MapWindowPoints(self->m_hWnd, ownerWnd->m_hWnd, &origin, 1);
  return origin;
}

bool CopyParentBackground(HDC dc, const CLuWidget& w, const RECT& area) {
  CDC* backDC = w.parent ? w.parent->getBackDC() : nullptr;
  HDC back = backDC ? backDC->GetSafeHdc() : nullptr;
  if (!back) return false;
  const POINT at = ParentBackOffset(w);
  // With the widget at (30, 40) in the picture, an area starting at (5, 10) is read from (35, 50).
  BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, back, at.x + area.left,
         at.y + area.top, SRCCOPY);
  return true;
}

void PaintBackground(HDC dc, const CLuWidget& w, const RECT& area, COLORREF fill, bool useParent) {
  if (!useParent || !CopyParentBackground(dc, w, area)) platform::paint::FillSolidRect(dc, area, fill);
}

bool BackBuffer::CopyParent(const CLuWidget& w, const RECT& area) { return CopyParentBackground(mem_, w, area); }

void BackBuffer::CopyParentOrFill(const CLuWidget& w, const RECT& area, COLORREF fill) {
  if (!CopyParent(w, area)) platform::paint::FillSolidRect(mem_, area, fill);
}

void BackBuffer::Present(int width, int height) { BitBlt(target_, 0, 0, width, height, mem_, 0, 0, SRCCOPY); }

// ---- BackPicture --------------------------------------------------------------------------------

HDC BackPicture::Begin(HDC compatible, int width, int height) {
  width = width > 0 ? width : 1;
  height = height > 0 ? height : 1;
  // The same size keeps the picture: it is painted over whole.
  if (dc_.GetSafeHdc() && bitmap_ && width == width_ && height == height_) return dc_.GetSafeHdc();
  Release();
  width_ = width;
  height_ = height;
  HDC screen = ::GetDC(nullptr);
  dc_.Attach(::CreateCompatibleDC(screen));
  ::ReleaseDC(nullptr, screen);
  if (!dc_.GetSafeHdc()) return nullptr;
  // When this fails the DC is still returned, but the null `bitmap_` makes the next Begin start
  // over even at the same size.
  bitmap_ = ::CreateCompatibleBitmap(compatible, width, height);
  old_ = bitmap_ ? ::SelectObject(dc_.GetSafeHdc(), bitmap_) : nullptr;
  return dc_.GetSafeHdc();
}

void BackPicture::Release() {
  // Deselect, delete the DC, then delete the bitmap; the handles are cleared on the way, so a
  // second Release does nothing.
  if (dc_.GetSafeHdc() && old_) ::SelectObject(dc_.GetSafeHdc(), old_);
  old_ = nullptr;
  if (dc_.GetSafeHdc()) dc_.DeleteDC();
  if (bitmap_) ::DeleteObject(bitmap_);
  bitmap_ = nullptr;
}

}  // namespace fettle
