// The skinned push button: CHoverButtonEx draws a four-slice strip (hover,
// normal, pressed, disabled) with a label; CLuButton is its page widget.
#include "host/skin/lutools.h"
#include "host/skin/setting.h"
#include "host/skin/skincss.h"
#include "script/binding.h"
#include "widgets/buttons/buttons.h"

namespace {
CString SkinFile(const CString& name) {
  return g_Setting ? g_Setting->getSkinPath() + u"/" + g_Setting->getSkinName() + u"/" + name : name;
}
}  // namespace

// ---- CHoverButtonEx ----------------------------------------------------------------------------

CHoverButtonEx::CHoverButtonEx() : disabledColor(GetSysColor(COLOR_GRAYTEXT)) {}

CHoverButtonEx::~CHoverButtonEx() {
  if (tooltip) {
    tooltip->DestroyWindow();
    delete tooltip;
  }
  delete font;
  stripImage.Destroy();
  delete stripBitmap;
}

const platform::mfc::MessageMap& CHoverButtonEx::GetThisMessageMap() {
  using namespace platform::mfc;
  static const MessageMap map(&CButton::GetThisMessageMap, {
      On<WM_MOUSEMOVE>(&CHoverButtonEx::OnMouseMove),
      On<WM_MOUSEHOVER>(&CHoverButtonEx::OnMouseHover),
      On<WM_MOUSELEAVE>(&CHoverButtonEx::OnMouseLeave),
      On<WM_LBUTTONDOWN>(&CHoverButtonEx::OnLButtonDown),
      On<WM_LBUTTONUP>(&CHoverButtonEx::OnLButtonUp),
      On<WM_ERASEBKGND>(&CHoverButtonEx::OnEraseBkgnd),
  });
  return map;
}

void CHoverButtonEx::OnMouseMove(UINT, CPoint) {
  if (!trackingMouse) {
    TRACKMOUSEEVENT t{sizeof t, TME_HOVER | TME_LEAVE, m_hWnd, 1};
    trackingMouse = TrackMouseEvent(&t) ? 1 : 0;
  }
  Default();
}

void CHoverButtonEx::OnMouseHover(UINT, CPoint) {
  hover = 1;
  Invalidate(FALSE);
  if (tooltip) {
    tooltip->DestroyWindow();
    delete tooltip;
    tooltip = nullptr;
  }
  UpdateTooltip(tooltipText, TRUE);
  if (tooltip) tooltip->Update();
}

void CHoverButtonEx::OnMouseLeave() {
  trackingMouse = 0;
  hover = 0;
  Invalidate(FALSE);
  if (tooltip && tooltip->m_hWnd) tooltip->ShowWindow(SW_HIDE);
}

void CHoverButtonEx::OnLButtonDown(UINT, CPoint) {
  hover = 0;
  Default();
}

void CHoverButtonEx::OnLButtonUp(UINT, CPoint) {
  hover = 1;
  Default();
}

BOOL CHoverButtonEx::OnEraseBkgnd(CDC*) {
  if (stripImage.IsValid()) return TRUE;
  return BOOL(Default());
}

BOOL CHoverButtonEx::PreTranslateMessage(MSG* msg) {
  if (tooltip && tooltip->m_hWnd) tooltip->RelayEvent(msg);
  if ((msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) &&
      (msg->wParam == VK_LEFT || msg->wParam == VK_RIGHT || msg->wParam == VK_UP || msg->wParam == VK_DOWN))
    return TRUE;
  return CButton::PreTranslateMessage(msg);
}

void CHoverButtonEx::UpdateTooltip(const CString& text, BOOL activate) {
  if (text.IsEmpty() || !m_hWnd) return;
  if (!tooltip) {
    tooltip = new CToolTipCtrl;
    if (!tooltip->Create(this)) {
      delete tooltip;
      tooltip = nullptr;
      return;
    }
    tooltip->Activate(TRUE);
  }
  tooltipText = text;
  if (tooltip->GetToolCount() == 0) {
    CRect rc;
    GetClientRect(&rc);
    tooltip->AddTool(this, text.GetString(), &rc, 1);
  }
  tooltip->SetMaxTipWidth(256);
  tooltip->UpdateTipText(text.GetString(), this, 1);
  tooltip->Activate(activate);
}

int CHoverButtonEx::SliceIndex() const {
  if (!buttonEnabled) return 3;
  if (hover) return 0;
  if (m_hWnd && (GetState() & BST_PUSHED)) return 2;
  return 1;
}

void CHoverButtonEx::DrawFace(CDC* cdc, const CRect& item) {
  HDC dc = cdc ? cdc->GetSafeHdc() : nullptr;
  if (!dc) return;
  const int k = SliceIndex();
  const int sliceH = stripHeight / 4;
  if (fillMode == 0) {
    if (stripImage.IsValid() && sliceH > 0) {
      CxImage slice;
      if (stripImage.Crop(0, k * sliceH, stripWidth, (k + 1) * sliceH, &slice))
        slice.Draw(dc, 0, 0, item.Width(), item.Height());
    }
  } else if (fillMode == 1) {
    // The host's nine-part drawing takes the image library's picture: the
    // slice is cut from the strip image; the GDI+ bitmap says it loaded.
    if (stripBitmap && stripBitmap->GetWidth() > 0 && stripImage.IsValid() && sliceH > 0) {
      CxImage slice;
      if (stripImage.Crop(0, k * sliceH, stripWidth, (k + 1) * sliceH, &slice))
        CLuTools::DrawPictureByGDIPlus(dc, slice, RECT{0, 0, faceWidth, faceHeight}, tileY, tileX, 0, 0);
    }
  }
  const bool pushed = m_hWnd && (GetState() & BST_PUSHED);
  COLORREF colour = buttonEnabled ? (font ? font->GetFontColor() : 0) : disabledColor;
  COLORREF oldColour = SetTextColor(dc, colour);
  int oldMode = SetBkMode(dc, TRANSPARENT);
  HGDIOBJ oldFont = font ? SelectObject(dc, HFONT(*font)) : nullptr;
  CRect r = item;
  if (pushed && buttonEnabled) r.OffsetRect(1, 1);
  UINT fmt = DT_SINGLELINE;
  if (textPosSet == 0) {
    fmt |= DT_CENTER | DT_VCENTER;
  } else {
    // A placed label starts at textposy: no vertical centring.
    r.top = textPosY + (pushed && buttonEnabled ? 1 : 0);
    if (textAlign == u"center") fmt |= DT_CENTER;
    else if (textAlign == u"left") fmt |= DT_LEFT;
    else if (textAlign == u"right") fmt |= DT_RIGHT;
    else {
      r.left = textPosX + (pushed && buttonEnabled ? 1 : 0);
      fmt |= DT_LEFT;
    }
  }
  DrawTextW(dc, label.GetString(), label.GetLength(), &r, fmt);
  SetTextColor(dc, oldColour);
  SetBkMode(dc, oldMode);
  if (oldFont) SelectObject(dc, oldFont);
}

// ---- CLuButton -----------------------------------------------------------------------------------

CLuButton::CLuButton() { styleClass = u"button"; }

CLuButton::~CLuButton() {
  fettle::UnrootScriptObject(this);
  onclickName.Empty();
  styleClass.Empty();
}

const platform::mfc::MessageMap& CLuButton::GetThisMessageMap() {
  using namespace platform::mfc;
  static const MessageMap map(&CHoverButtonEx::GetThisMessageMap, {
      On<WM_LBUTTONUP>(&CLuButton::OnLButtonUpClick),
      On<WM_LBUTTONDBLCLK>(&CLuButton::OnLButtonDblClk),
      On<WM_KEYUP>(&CLuButton::OnKeyUp),
  });
  return map;
}

int CLuButton::preCreateControl() {
  CLuWidget::preCreateControl();
  textPosX = platform::wtoi(Get(u"textposx"));
  textPosY = platform::wtoi(Get(u"textposy"));
  if (find_Properties(u"textposx")) textPosSet = 1;
  textAlign = Get(u"text-align");
  CString family = Get(u"font-family");
  delete font;
  font = family.IsEmpty() ? new CAutoFont() : new CAutoFont(family);
  InitFontObject(font);
  if (width == 0) width = 100;
  if (height == 0) height = 25;
  faceWidth = width;
  faceHeight = height;
  label = Get(u"label");
  tooltipText = Get(u"tooltip-text");
  onclickName = Get(u"onclick");
  fillMode = platform::wtoi(Get(u"fillmode"));
  if (find_Properties(u"tile-x")) tileX = platform::wtoi(Get(u"tile-x"));
  if (find_Properties(u"tile-y")) tileY = platform::wtoi(Get(u"tile-y"));
  CString dc = Get(u"disable-color");
  if (!dc.IsEmpty()) disabledColor = CLuTools::ColorStrToRGB(dc);
  showFocusRect = Get(u"show-focus-rect") == u"true";
  return 0;
}

int CLuButton::CreateControl() {
  CLuWidget::CreateControl();
  CWnd* parentWnd = parent ? static_cast<CWnd*>(parent->getwindow()) : nullptr;
  if (!parentWnd || !parentWnd->m_hWnd) return 0;
  DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP;
  if (Get(u"defbutton") == u"true") style |= BS_DEFPUSHBUTTON;
  CRect rc(left, top, left + width, top + height);
  if (!Create(label.GetString(), style, rc, parentWnd, controlId)) return 0;
  ShowWindow(visible ? SW_SHOW : SW_HIDE);
  buttonEnabled = enabled;
  EnableWindow(TRUE);
  return 0;
}

int CLuButton::DoLayout() {
  if (!m_hWnd) return 0;
  RECT r{left, top, left + width, top + height};
  if (EqualRect(&r, &lastRect)) return 0;
  MoveWindow(&r, TRUE);
  lastRect = r;
  faceWidth = width;
  faceHeight = height;
  return 0;
}

int CLuButton::LoadSkin(bool reload, bool skinned) {
  if (m_hWnd) {
    if (skinned) ModifyStyle(0, BS_OWNERDRAW);
    else ModifyStyle(BS_OWNERDRAW, 0);
  }
  stripImage.Destroy();
  if (reload) {
    if (!find_Properties(u"image")) {
      if (m_hWnd) ModifyStyle(BS_OWNERDRAW, 0);
    } else {
      const CString path = SkinFile(Get(u"image"));
      if (stripImage.Load(path.GetString())) {
        stripWidth = int(stripImage.GetWidth());
        stripHeight = int(stripImage.GetHeight());
      } else {
        stripWidth = stripHeight = 0;
      }
      // The previous GDI+ strip goes with the reload.
      delete stripBitmap;
      stripBitmap = new Gdiplus::Bitmap(path.GetString());
      if (stripBitmap->GetLastStatus() != Gdiplus::Ok) {
        delete stripBitmap;
        stripBitmap = nullptr;
      }
      if (Get(u"sizetoimage") == u"true") {
        Put(u"width", u"100");
        Put(u"height", u"25");
        width = stripWidth;
        height = stripHeight / 4;
      }
      if (m_hWnd) EnableWindow(TRUE);
    }
  }
  if (g_SkinCss && font) {
    if (const UStyleHints* hints = g_SkinCss->getStyleHints(styleClass)) {
      CString c = hints->getStyle(u"font-color");
      if (!c.IsEmpty()) font->SetFontColor(CLuTools::ColorStrToRGB(c));
    }
  }
  if (m_hWnd) Invalidate();
  return 0;
}

int CLuButton::RefreshLanguage() {
  label = Get(u"label");
  if (m_hWnd) SetWindowText(label);  // the platform's own look shows it
  tooltipText = Get(u"tooltip-text");
  if (!tooltipText.IsEmpty()) UpdateTooltip(tooltipText, TRUE);
  if (m_hWnd) Invalidate();
  return 0;
}

void CLuButton::DrawItem(LPDRAWITEMSTRUCT dis) {
  if (!dis || faceWidth <= 0 || faceHeight <= 0) return;
  HDC target = dis->hDC;
  HDC mem = CreateCompatibleDC(target);
  HBITMAP bmp = CreateCompatibleBitmap(target, faceWidth, faceHeight);
  HGDIOBJ oldBmp = SelectObject(mem, bmp);
  CDC* back = parent ? parent->getBackDC() : nullptr;
  if (back && back->GetSafeHdc()) {
    BitBlt(mem, 0, 0, faceWidth, faceHeight, back->GetSafeHdc(), left, top, SRCCOPY);
  } else {
    platform::paint::FillSolidRect(mem, RECT{0, 0, faceWidth, faceHeight}, RGB(255, 255, 255));
  }
  CDC* memDC = CDC::FromHandle(mem);
  DrawFace(memDC, CRect(dis->rcItem));
  if (showFocusRect && ::GetFocus() == m_hWnd && enabled) {
    CRect rc;
    GetClientRect(&rc);
    rc.DeflateRect(2, 2);
    DrawFocusRect(mem, &rc);
  }
  BitBlt(target, 0, 0, faceWidth, faceHeight, mem, 0, 0, SRCCOPY);
  SelectObject(mem, oldBmp);
  DeleteObject(bmp);
  DeleteDC(mem);
}

void CLuButton::FireClick() {
  onclickName = Get(u"onclick");
  if (enabled && buttonEnabled) fettle::FireEvent(this, u"onclick", u"");
}

void CLuButton::OnLButtonUpClick(UINT flags, CPoint p) {
  HWND self = m_hWnd;
  CHoverButtonEx::OnLButtonUp(flags, p);
  if (!::IsWindow(self)) return;
  CRect rc;
  GetClientRect(&rc);
  if (rc.PtInRect(p)) FireClick();
}

void CLuButton::OnLButtonDblClk(UINT, CPoint) {
  if (enabled && buttonEnabled) fettle::FireEvent(this, u"ondbclick", u"");
  Default();
}

void CLuButton::OnKeyUp(UINT key, UINT, UINT) {
  HWND self = m_hWnd;
  Default();
  if (::IsWindow(self) && key == VK_SPACE && showFocusRect) FireClick();
}


// ---- Pop-up placement ------------------------------------------------------------------------------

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
