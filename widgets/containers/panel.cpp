/*
 * Implements a container that paints its own background, picture, frame or shadow and places child
 * widgets below its caption. preCreateControl reads most attributes first, because the window
 * class, rounding and enabling in CreateControl depend on them. DoLayout and OnSize both end in
 * LayoutChildren, which shifts the children by the caption height. Painting is composed in `back_`
 * and copied to the screen in one step. Input handlers pass events to page scripts, which may
 * destroy the panel while it is still handling the message.
 */
#include "widgets/containers/panel.h"

#include <algorithm>

#include "host/document/accel.h"
#include "host/document/luwindow.h"
#include "host/skin/skincss.h"
#include "host/tools/lutools.h"
#include "script/events.h"
#include "widgets/kit/attributes.h"
#include "widgets/kit/droptarget.h"
#include "widgets/kit/skinpicture.h"

CLuPanel::CLuPanel() {
  styleClass = u"panel";
  captionHeight = 0;
}

namespace {

// Each dropped path, or the dropped text, goes to `ondropfile` with the
// panel's object as `this`.
bool PanelDropped(void* owner, const char* text) {
  // `owner` is the panel that CreateControl stored in the drop target, so the cast must change if
  // anything else ever registers this callback.
  auto* panel = static_cast<CLuPanel*>(owner);
  return fettle::FireEventA(panel, panel->scriptObject, u"ondropfile", "s", text);
}

}  // namespace

CLuPanel::~CLuPanel() {
  // The drop target holds a plain pointer to this panel, so it goes first, while the window it was
  // registered on still exists.
  dropTarget.reset();
  back_.Release();
  if (m_hWnd) DestroyWindow();
}

const platform::mfc::MessageMap& CLuPanel::GetThisMessageMap() {
  using namespace platform::mfc;
  static const MessageMap map(&CXPGroupBox::GetThisMessageMap, {
      On<WM_PAINT>(&CLuPanel::OnPaint),
      On<WM_ERASEBKGND>(&CLuPanel::OnEraseBkgnd),
      On<WM_NCHITTEST>(&CLuPanel::OnNcHitTest),
      On<WM_SIZE>(&CLuPanel::OnSize),
      On<WM_ENABLE>(&CLuPanel::OnEnable),
      On<WM_RBUTTONDOWN>(&CLuPanel::OnRButtonDown),
      On<WM_LBUTTONDOWN>(&CLuPanel::OnLButtonDown),
      On<WM_LBUTTONUP>(&CLuPanel::OnLButtonUp),
      On<WM_LBUTTONDBLCLK>(&CLuPanel::OnLButtonDblClk),
  });
  return map;
}

// ---- host contract -------------------------------------------------------------------------------

const char16_t* const* CLuPanel::AttributesRead() const {
  static const char16_t* const names[] = {
      u"label", u"background-color", u"transparent", u"border", u"roundx", u"roundy", u"style", u"fillmode",
      u"tile-x", u"tile-y", u"ondoubleclick", u"shadow-show", u"shadow-value", u"layout-child-When-Size",
      u"title-color", u"client-color", u"title-align", u"title-height", u"ondropfile", u"image",
      u"image-shadow", u"onrightclick", u"onlbuttondown", u"onlbuttonup", u"onmessage", nullptr,
  };
  return names;
}

int CLuPanel::preCreateControl() {
  using namespace fettle::attr;
  CLuWidget::preCreateControl();
  isContainer = true;
  caption = Text(*this, u"label");
  bodyColor = CLuTools::ColorStrToRGB(Get(u"background-color"));
  transparent = IsNotFalse(*this, u"transparent");
  border = IsTrue(*this, u"border");
  // Either radius alone turns rounding on; the other keeps the value it already had.
  if (IntIfPresent(*this, u"roundx", roundX)) rounded = true;
  if (IntIfPresent(*this, u"roundy", roundY)) rounded = true;
  styleName = Text(*this, u"style");
  captionFont = fettle::MakeWidgetFont(*this);
  fillMode = Int(*this, u"fillmode");
  IntIfSet(*this, u"tile-x", tileX);
  IntIfSet(*this, u"tile-y", tileY);
  ondoubleclickName = Text(*this, u"ondoubleclick");
  shadow = IsTrue(*this, u"shadow-show");
  IntIfSet(*this, u"shadow-value", shadowSize);
  relayoutOnSize = IsTrue(*this, u"layout-child-When-Size");
  return 0;
}

BOOL CLuPanel::PreCreateWindow(CREATESTRUCT& cs) {
  // A panel that takes double clicks is hit-testable and gets a class of its own.
  cs.lpszClass = ondoubleclickName.IsEmpty()
                     ? AfxRegisterWndClass(CS_OWNDC | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW)
                     : AfxRegisterWndClass(CS_GLOBALCLASS | CS_DBLCLKS);
  return CXPGroupBox::PreCreateWindow(cs);
}

int CLuPanel::CreateControl() {
  using namespace fettle::attr;
  CLuWidget::CreateControl();
  CWnd* parentWnd = ParentWnd();
  // Without a parent window, or with a window already made, nothing below runs, so a second call
  // does not create the window or the children twice.
  if (!parentWnd || m_hWnd) return 0;
  if (!Create(nullptr, caption.GetString(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, WidgetRect(),
              parentWnd, controlId))
    return 0;
  if (!styleName.IsEmpty()) {
    if (styleName == u"frame") frameStyle = 0;
    else if (styleName == u"window") frameStyle = 1;
    // The title colours, alignment and height are read only for a panel with a `style`; otherwise
    // captionHeight keeps the 0 from the constructor and children are not shifted.
    ColorIfPresent(*this, u"title-color", titleColor);
    ColorIfPresent(*this, u"client-color", clientColor);
    ColorIfPresent(*this, u"font-color", fontColor);
    SetCaptionTextColor(fontColor);
    SetCaptionAndBodyColors(titleColor, clientColor);
    const CString align = Text(*this, u"title-align");
    if (align == u"left") captionAlign = 0;
    else if (align == u"center") captionAlign = 1;
    else if (align == u"right") captionAlign = 2;
    IntIfPresent(*this, u"title-height", captionHeight);
  }
  if (rounded) ApplyRegion();
  if (!visible) ShowWindow(SW_HIDE);
  // Disabling sends WM_ENABLE at once, so OnEnable marks the children already listed as disabled
  // before CreateChildControl runs.
  EnableWindow(enabled);
  CreateChildControl();
  ondropfileName = Text(*this, u"ondropfile");
  if (!ondropfileName.IsEmpty() && !dropTarget) {
    dropTarget = std::make_unique<CMyDropTarget>();
    dropTarget->callback = &PanelDropped;
    dropTarget->owner = this;
    // A target that fails to register is discarded, so a non-null `dropTarget` means that
    // registration succeeded.
    if (!dropTarget->Register(this)) dropTarget.reset();
  }
  return 0;
}

void CLuPanel::ApplyRegion() {
  // Windows owns the region once SetWindowRgn has taken it, so it is not deleted here. The FALSE
  // asks for no redraw, which leaves repainting to the caller.
  if (!m_hWnd || !rounded) return;
  ::SetWindowRgn(m_hWnd, ::CreateRoundRectRgn(0, 0, width, height, roundX, roundY), FALSE);
}

void CLuPanel::LayoutChildren() {
  for (int i = 0; i < GetChildCount(); ++i) {
    CLuWidget* child = GetChild(i);
    if (!child) continue;
    // Remembers the caption offset already contained in the child's top, so repeated layouts do
    // not push it further down. With a caption of 20, a child at 10 moves to 30; the next pass
    // gives 30 - 20 + 20 = 30, and a caption changed to 25 gives 35.
    int& applied = childOffset_[child];
    child->SetTop(child->getTop() - applied + captionHeight);
    applied = captionHeight;
    child->DoLayout();
  }
}

int CLuPanel::DoLayout() {
  if (!m_hWnd) return 0;
  MoveWindow(left, top, width, height, TRUE);
  auto region = std::make_unique<CRgn>();
  region->CreateRectRgn(0, 0, width, height);
  // `invalidRgn` points at the local region only while the children are laid out, and must be
  // cleared before that region is freed on return.
  invalidRgn = region.get();
  LayoutChildren();
  invalidRgn = nullptr;
  ApplyRegion();
  return 0;
}

int CLuPanel::CalculateLayout() {
  layoutWidth = width;
  // Children get the height left under the caption: 200 with a caption of 20 leaves 180.
  layoutHeight = height - captionHeight;
  return CLuWidget::CalculateLayout();
}

int CLuPanel::LoadSkin(bool reload, bool skinned) {
  backImage.Destroy();
  if (reload) {
    if (fettle::attr::Present(*this, u"image")) fettle::LoadSkinPicture(backImage, fettle::SkinFile(Get(u"image")));
    if (fettle::attr::Present(*this, u"image-shadow")) {
      shadowPath_ = fettle::SkinFile(Get(u"image-shadow"));
      shadowImage = std::make_unique<Gdiplus::Bitmap>(shadowPath_.GetString());
      // A picture that is unreadable or has no area is dropped, and PaintShadow then draws a plain
      // dark shape instead.
      if (shadowImage->GetLastStatus() != Gdiplus::Ok || shadowImage->GetWidth() == 0 ||
          shadowImage->GetHeight() == 0)
        shadowImage.reset();
    }
  }
  CLuWidget::LoadSkin(reload, skinned);
  // Runs after the attributes were read, so a background colour in the skin's style sheet replaces
  // the one from `background-color`.
  if (g_SkinCss)
    if (const UStyleHints* h = g_SkinCss->getStyleHints(styleClass)) {
      const CString c = h->getStyle(u"background-color");
      if (!c.IsEmpty()) bodyColor = CLuTools::ColorStrToRGB(c);
    }
  if (m_hWnd) Invalidate();
  return 0;
}

int CLuPanel::RefreshLanguage() {
  caption = Get(u"label");
  CLuWidget::RefreshLanguage();
  if (m_hWnd) Invalidate();
  return 0;
}

void CLuPanel::SetBackgroundColor(const CString& colour) { SetBodyColor(CLuTools::ColorStrToRGB(colour)); }

// ---- painting -------------------------------------------------------------------------------------

BOOL CLuPanel::OnEraseBkgnd(CDC*) { return TRUE; }

void CLuPanel::OnPaint() {
  PAINTSTRUCT ps;
  HDC target = ::BeginPaint(m_hWnd, &ps);
  if (!target) {
    ::EndPaint(m_hWnd, &ps);
    return;
  }
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  const int w = client.right, h = client.bottom;
  // Everything is drawn off screen and copied once. As OnEraseBkgnd clears nothing, this drawing
  // has to cover the whole client area.
  if (HDC mem = back_.Begin(target, w, h)) {
    if (shadow) PaintShadow(mem, client);
    else PaintPicture(mem, client);
    ::BitBlt(target, 0, 0, w, h, mem, 0, 0, SRCCOPY);
  }
  ::EndPaint(m_hWnd, &ps);
}

void CLuPanel::PaintPicture(HDC dc, const RECT& client) {
  RECT r = client;
  // The band a border leaves is the parent's picture too, never stale pixels.
  if (border) {
    fettle::PaintBackground(dc, *this, client, bodyColor, transparent);
    ::InflateRect(&r, -2, -2);
  }
  fettle::PaintBackground(dc, *this, r, bodyColor, transparent);
  if (backImage.IsValid()) {
    if (fillMode == 1) {
      // The nine parts straight from the decoded picture: no conversion per paint.
      CLuTools::DrawPictureByGDIPlus(dc, backImage, r, tileY, tileX, tileY, tileX);
    } else {
      backImage.Stretch(dc, r);
    }
  }
  // The frame comes last so that the picture does not cover it.
  if (!styleName.IsEmpty()) DrawFrame(dc);
}

void CLuPanel::PaintShadow(HDC dc, const RECT& client) {
  fettle::PaintBackground(dc, *this, client, bodyColor, transparent);
  // The shadow starts a third of `s` in and runs to the far edges, while the body starts at 0 and
  // stops `s` short. With s = 9 and a width of 100, the shadow spans 3 to 100 and the body 0 to
  // 91, leaving 9 pixels of shadow showing on the right; the bottom works the same way.
  const int s = shadowSize, w = client.right, h = client.bottom;
  if (shadowImage) {
    CLuTools::DrawPictureByGDIPlus(dc, shadowPath_, RECT{s / 3, s / 3, w, h}, 20, 20, 20, 20);
  } else {
    HRGN shape = ::CreateRoundRectRgn(s / 3, s / 3, w, h, roundX, roundY);
    Gdiplus::Graphics g(dc);
    Gdiplus::Region region(shape);
    Gdiplus::SolidBrush dark(Gdiplus::Color(0xE0, 0, 0, 0));
    g.FillRegion(&dark, &region);
    ::DeleteObject(shape);
  }
  HRGN body = ::CreateRoundRectRgn(0, 0, w - s, h - s, roundX, roundY);
  HBRUSH brush = ::CreateSolidBrush(bodyColor);
  ::FillRgn(dc, body, brush);
  ::DeleteObject(brush);
  ::DeleteObject(body);
}

// ---- input ----------------------------------------------------------------------------------------

LRESULT CLuPanel::OnNcHitTest(CPoint) {
  ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
  // HTTRANSPARENT passes the mouse to the window beneath in the same thread, so clicks on the bare
  // panel reach its own button handlers only when `ondoubleclick` is set.
  return ondoubleclickName.IsEmpty() ? HTTRANSPARENT : Default();
}

void CLuPanel::OnSize(UINT, int cx, int cy) {
  Default();
  // Without `layout-child-When-Size` a resize leaves the stored size and the children alone. With
  // it, the new size must be stored before CalculateLayout, which works from `width` and `height`.
  if (!m_hWnd || !relayoutOnSize) return;
  width = layoutWidth = cx;
  height = layoutHeight = cy;
  CalculateLayout();
  LayoutChildren();
  if (rounded) {
    ApplyRegion();
    // A changed outline can uncover parts of the parent, and ApplyRegion itself redraws nothing.
    if (HWND p = ::GetParent(m_hWnd)) ::InvalidateRect(p, nullptr, TRUE);
  }
  Invalidate();
  UpdateWindow();
}

void CLuPanel::OnEnable(BOOL on) {
  Default();
  enabled = on != FALSE;
  for (int i = 0; i < GetChildCount(); ++i) {
    CLuWidget* child = GetChild(i);
    if (!child) continue;
    // The flag is set even for a child that has no window yet; only existing windows are enabled
    // or disabled directly.
    child->enabled = enabled;
    if (auto* w = static_cast<CWnd*>(child->getwindow()); w && w->m_hWnd) w->EnableWindow(on);
  }
}

void CLuPanel::OnRButtonDown(UINT flags, CPoint p) {
  fettle::FireEvent(this, u"onrightclick", u"iii", p.x, p.y, int(flags));
  Default();
}

void CLuPanel::OnLButtonDown(UINT, CPoint) {
  // The script may destroy this panel, so the default handling runs only if the guard still finds
  // the window alive.
  fettle::WindowGuard alive(this);
  fettle::FireEventWithThis(this, nullptr, u"onlbuttondown", u"");
  if (alive) Default();
}

void CLuPanel::OnLButtonUp(UINT, CPoint) {
  fettle::WindowGuard alive(this);
  fettle::FireEventWithThis(this, nullptr, u"onlbuttonup", u"");
  if (alive) Default();
}

void CLuPanel::OnLButtonDblClk(UINT, CPoint) {
  fettle::WindowGuard alive(this);
  fettle::CallPageFunction(ondoubleclickName, nullptr);
  if (alive) Default();
}

BOOL CLuPanel::OnCommand(WPARAM wp, LPARAM lp) {
  const UINT id = LOWORD(wp);
  // A zero `lp` means the command came from a menu or an accelerator, not from a control. Ids in
  // the item range count as handled even when no node has that id, so the base class does not see
  // them.
  if (id >= kFirstItemId && id <= kLastItemId && lp == 0) {
    CLuWindow* page = parent ? getContainWindow() : nullptr;
    CLuWidget* node = page ? page->GetXul()->GetNode(id) : nullptr;
    if (node) fettle::FireEventWithThis(node, node->scriptObject, u"onclick", u"i", int(id));
    return TRUE;
  }
  return CXPGroupBox::OnCommand(wp, lp);
}

// A translated key ends the walk: the panels around this one and the page
// window would translate it again, and the focused control would still get it.
BOOL CLuPanel::PreTranslateMessage(MSG* msg) {
  if (!msg) return FALSE;
  fettle::WindowGuard alive(this);
  // TranslateAcceleratorW sends its command before it returns, so a script run by OnCommand may
  // already have destroyed the panel; hence the check before any member is used again. `onmessage`
  // still fires for a translated key, and the guard is tested once more after it.
  const bool translated = g_Haccel && m_hWnd && TranslateAcceleratorW(m_hWnd, g_Haccel, msg);
  if (!alive) return TRUE;
  fettle::FireEvent(this, u"onmessage", u"iii", int(msg->message), int(msg->wParam), int(msg->lParam));
  if (translated || !alive) return TRUE;
  return CXPGroupBox::PreTranslateMessage(msg);
}
