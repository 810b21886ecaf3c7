// The skinned push button: CHoverButtonEx draws a four-slice strip (hover,
// normal, pressed, disabled) with a label; CLuButton is its page widget.
#include "widgets/buttons/button.h"

#include "host/tools/lutools.h"
#include "host/skin/skincss.h"
#include "script/events.h"
#include "widgets/kit/attributes.h"
#include "widgets/kit/backbuffer.h"
#include "widgets/kit/skinpicture.h"

// ---- CHoverButtonEx ----------------------------------------------------------------------------

CHoverButtonEx::CHoverButtonEx() : disabledColor(GetSysColor(COLOR_GRAYTEXT)) {}

CHoverButtonEx::~CHoverButtonEx() { stripImage.Destroy(); }

// The map is built once, on the first call. CButton's map is its base, so a message without an
// entry here goes on to CButton.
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
  // Windows sends hover and leave messages to a window that has asked for tracking, so each move
  // asks for it. Without this line OnMouseHover and OnMouseLeave would not run.
  tracking_.Start(m_hWnd);
  Default();
}

void CHoverButtonEx::OnMouseHover(UINT, CPoint) {
  hover = 1;
  Invalidate(FALSE);
  // A fresh tip at every hover, so it shows again after a leave.
  tooltip_.Reset();
  // UpdateTooltip returns early on an empty text, so a button without a tip may have no tooltip to
  // update afterwards; hence the test on the next line.
  UpdateTooltip(tooltipText, TRUE);
  if (tooltip_) tooltip_.get()->Update();
}

void CHoverButtonEx::OnMouseLeave() {
  tracking_.Stop();
  hover = 0;
  Invalidate(FALSE);
  tooltip_.Hide();
}

void CHoverButtonEx::OnLButtonDown(UINT, CPoint) {
  // SliceIndex tests hover before the pushed state, so hover has to be 0 for the pressed slice to
  // show. It is cleared before Default, which handles the press and can repaint.
  hover = 0;
  Default();
}

void CHoverButtonEx::OnLButtonUp(UINT, CPoint) {
  // Set before Default, so a repaint during the release already picks the hover slice again.
  hover = 1;
  Default();
}

BOOL CHoverButtonEx::OnEraseBkgnd(CDC*) {
  // With a strip loaded, DrawItem paints the background itself. Claiming the erase as done keeps
  // the platform from filling the button first, which would flicker.
  if (stripImage.IsValid()) return TRUE;
  return BOOL(Default());
}

BOOL CHoverButtonEx::PreTranslateMessage(MSG* msg) {
  // The tip sees the message before the arrow keys are swallowed. TRUE ends their handling here,
  // so they neither reach the button nor move the focus.
  tooltip_.Relay(msg);
  if (fettle::IsArrowKeyMessage(msg)) return TRUE;
  return CButton::PreTranslateMessage(msg);
}

void CHoverButtonEx::RemoveTooltip() {
  tooltipText.Empty();
  tooltip_.Reset();
}

void CHoverButtonEx::UpdateTooltip(const CString& text, BOOL activate) {
  // An empty text leaves the present tip alone; RemoveTooltip is the way to clear it. Without a
  // window the text is not stored either.
  if (text.IsEmpty() || !m_hWnd) return;
  tooltipText = text;
  tooltip_.Update(this, text, activate);
}

// The slice number counts from the top of the strip. The order of the tests is the priority:
// disabled wins over hover, and hover over pressed. OnLButtonDown relies on this when it clears
// hover.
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
  // Whole rows per slice: a strip 103 high gives 25, and its last 3 rows are not used. Pressed, k
  // = 2, is then rows 50 up to 75. A strip under 4 rows gives 0, and no face is drawn.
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
  // Read apart from SliceIndex, so a pushed button moves its label by one pixel even while hover
  // picks another slice.
  const bool pushed = m_hWnd && (GetState() & BST_PUSHED);
  COLORREF colour = buttonEnabled ? (font ? font->GetFontColor() : 0) : disabledColor;
  COLORREF oldColour = SetTextColor(dc, colour);
  int oldMode = SetBkMode(dc, TRANSPARENT);
  // The old font, colour and mode are put back at the end, so the DC does not keep a font handle
  // that belongs to this button.
  HGDIOBJ oldFont = font ? SelectObject(dc, HFONT(*font)) : nullptr;
  CRect r = item;
  if (pushed && buttonEnabled) r.OffsetRect(1, 1);
  UINT fmt = DT_SINGLELINE;
  if (textPosSet == 0) {
    fmt |= DT_CENTER | DT_VCENTER;
  } else {
    // A placed label starts at textposy: no vertical centring.
    r.top = textPosY + (pushed && buttonEnabled ? 1 : 0);
    // These three align the label within the full width of the item and ignore textposx. With
    // another value textposx is the left edge: 12 draws at 12, and at 13 while pushed.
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
  // The WM_LBUTTONUP entry here comes before the one in CHoverButtonEx's map, so OnLButtonUpClick
  // calls the base handler itself. The move, hover, leave and erase messages still reach the base
  // map.
  static const MessageMap map(&CHoverButtonEx::GetThisMessageMap, {
      On<WM_LBUTTONUP>(&CLuButton::OnLButtonUpClick),
      On<WM_LBUTTONDBLCLK>(&CLuButton::OnLButtonDblClk),
      On<WM_KEYUP>(&CLuButton::OnKeyUp),
      On<WM_GETDLGCODE>(&CLuButton::OnGetDlgCode),
      Message(BM_SETSTYLE, &CLuButton::OnSetStyle),
      Reflect<WM_CTLCOLOR>(&CLuButton::CtlColor),
  });
  return map;
}

// The attributes this kind reads beyond the common ones (unknown ones are warned about).
const char16_t* const* CLuButton::AttributesRead() const {
  static const char16_t* const names[] = {
      u"label", u"tooltip-text", u"onclick", u"ondbclick", u"textposx", u"textposy", u"text-align",
      u"fillmode", u"tile-x", u"tile-y", u"disable-color", u"show-focus-rect", u"defbutton", u"image",
      u"sizetoimage", nullptr,
  };
  return names;
}

int CLuButton::preCreateControl() {
  using namespace fettle::attr;
  CLuWidget::preCreateControl();
  textPosX = Int(*this, u"textposx");
  textPosY = Int(*this, u"textposy");
  // textposx alone switches to a placed label; textposy without it leaves the label centred both
  // ways.
  if (Present(*this, u"textposx")) textPosSet = 1;
  textAlign = Text(*this, u"text-align");
  font = fettle::MakeWidgetFont(*this);
  if (width == 0) width = 100;
  if (height == 0) height = 25;
  // DrawItem sizes its buffer by the face size, so it has to follow width and height; DoLayout
  // copies them again after each change of layout.
  faceWidth = width;
  faceHeight = height;
  // There is no window yet, so this just fills label; CreateControl passes it on as the window
  // text.
  ApplyLabel();
  tooltipText = Text(*this, u"tooltip-text");
  onclickName = Text(*this, u"onclick");
  fillMode = Int(*this, u"fillmode");
  IntIfPresent(*this, u"tile-x", tileX);
  IntIfPresent(*this, u"tile-y", tileY);
  ColorIfSet(*this, u"disable-color", disabledColor);
  showFocusRect = IsTrue(*this, u"show-focus-rect");
  return 0;
}

int CLuButton::CreateControl() {
  CLuWidget::CreateControl();
  CWnd* parentWnd = ParentWnd();
  if (!parentWnd) return 0;
  // Kept in pushType_ as well as in the style, because owner draw later overwrites the type bits.
  pushType_ = fettle::attr::IsTrue(*this, u"defbutton") ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | pushType_;
  if (!Create(label.GetString(), style, WidgetRect(), parentWnd, controlId)) return 0;
  ApplyFont();
  ShowWindow(visible ? SW_SHOW : SW_HIDE);
  buttonEnabled = enabled;
  // The window stays enabled even when the widget is not. The disabled state lives in enabled and
  // buttonEnabled: they choose the disabled slice and colour, and hold back the click events.
  EnableWindow(TRUE);
  return 0;
}

int CLuButton::DoLayout() {
  PlaceWindow();
  faceWidth = width;
  faceHeight = height;
  return 0;
}

// Owner draw replaces the push type in the style's type bits: the type is
// kept aside and comes back when owner draw goes.
void CLuButton::SetOwnerDraw(bool on) {
  // The button types are numbers, not flags, so the old type must be cleared first. BS_OWNERDRAW
  // is 0xB and already contains the bit of BS_DEFPUSHBUTTON, 1: adding 1 without clearing would
  // leave 0xB.
  if (m_hWnd) ModifyStyle(BS_TYPEMASK, on ? BS_OWNERDRAW : pushType_);
}

// Owner draw is set as asked, then taken back if there is no image attribute or the picture can't
// be used. With reload false the strip is dropped and no picture is read.
int CLuButton::LoadSkin(bool reload, bool skinned) {
  SetOwnerDraw(skinned);
  stripImage.Destroy();
  if (reload) {
    if (!fettle::attr::Present(*this, u"image")) {
      SetOwnerDraw(false);
    } else {
      const CString path = fettle::SkinFile(Get(u"image"));
      if (fettle::LoadSkinPicture(stripImage, path)) {
        stripWidth = int(stripImage.GetWidth());
        stripHeight = int(stripImage.GetHeight());
      } else {
        stripWidth = stripHeight = 0;
      }
      // The previous GDI+ strip goes with the reload.
      stripBitmap = std::make_unique<Gdiplus::Bitmap>(path.GetString());
      if (stripBitmap->GetLastStatus() != Gdiplus::Ok) stripBitmap.reset();
      // Four rows are the least that give each slice one row, matching the sliceH test in
      // DrawFace.
      const bool readable = stripImage.IsValid() && stripHeight >= 4;
      if (readable && fettle::attr::IsTrue(*this, u"sizetoimage")) {
        Put(u"width", u"100");
        Put(u"height", u"25");
        // The button takes the size of one slice: a strip of 120 by 100 makes it 120 by 25. The
        // face size follows at the next DoLayout.
        width = stripWidth;
        height = stripHeight / 4;
      }
      if (!readable) {
        // No face to draw: the platform's button, frame and label, at the size it has.
        fettle::WarnUnreadablePicture(*this, path);
        SetOwnerDraw(false);
      }
      if (m_hWnd) EnableWindow(TRUE);
    }
  }
  // Runs with or without a reload. A font-color from the style sheet replaces the font's colour;
  // an empty one leaves it.
  if (g_SkinCss && font) {
    if (const UStyleHints* hints = g_SkinCss->getStyleHints(styleClass)) {
      CString c = hints->getStyle(u"font-color");
      if (!c.IsEmpty()) font->SetFontColor(CLuTools::ColorStrToRGB(c));
    }
  }
  if (m_hWnd) Invalidate();
  return 0;
}

UINT CLuButton::OnGetDlgCode() {
  // The answer comes from pushType_, since the style of an owner-drawn window no longer tells
  // whether it is the default button.
  return UINT(DLGC_BUTTON | (pushType_ == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON));
}

// Making the button the default (or not) changes the kept push type; an
// owner-drawn button stays owner-drawn.
LRESULT CLuButton::OnSetStyle(WPARAM style, LPARAM redraw) {
  const DWORD type = DWORD(style) & BS_TYPEMASK;
  if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
    pushType_ = type;
    // Passing the plain type on would end owner draw. A request for BS_DEFPUSHBUTTON, 1, goes on
    // as BS_OWNERDRAW, 0xB, while pushType_ remembers the 1.
    if ((GetStyle() & BS_TYPEMASK) == BS_OWNERDRAW) style = (style & ~WPARAM(BS_TYPEMASK)) | BS_OWNERDRAW;
  }
  return DefWindowProc(BM_SETSTYLE, style, redraw);
}

// The platform's own look takes the label colour from here: the font's,
// or the disabled colour while the widget is disabled.
HBRUSH CLuButton::CtlColor(CDC* dc, UINT) {
  if (!dc || !font) return nullptr;
  dc->SetTextColor(buttonEnabled ? font->GetFontColor() : disabledColor);
  return GetSysColorBrush(COLOR_BTNFACE);
}

void CLuButton::ApplyFont() {
  // The window does not own the font it is given, so `font` has to outlive its use there. Call
  // this again after changing the font.
  if (m_hWnd && font) SendMessage(WM_SETFONT, WPARAM(HFONT(*font)), TRUE);
}

// The label as the attribute now gives it, where the platform's own look
// shows it too.
void CLuButton::ApplyLabel() {
  label = Get(u"label");
  if (m_hWnd) SetWindowText(label);
}

int CLuButton::RefreshLanguage() {
  ApplyLabel();
  ApplyTip();
  if (m_hWnd) Invalidate();
  return 0;
}

void CLuButton::SetLabel(const CString& text) {
  // The attribute is written first because ApplyLabel reads the text back from it, as
  // RefreshLanguage does later.
  Put(u"label", text);
  ApplyLabel();
  if (m_hWnd) Invalidate();
}

void CLuButton::SetTipText(const CString& text) {
  Put(u"tooltip-text", text);
  ApplyTip();
  if (m_hWnd) Invalidate();
}

// The tip as the attribute now gives it; an empty text removes it.
void CLuButton::ApplyTip() {
  const CString text = Get(u"tooltip-text");
  if (text.IsEmpty()) RemoveTooltip();
  else UpdateTooltip(text, TRUE);
}

void CLuButton::SetImage(const CString& name) {
  Put(u"image", name);
  LoadSkin(true, true);
}

void CLuButton::SetClickEvent(const CString& name) {
  onclickName = name;
  Put(u"onclick", name);
}

void CLuButton::SetEnable(bool on) {
  enabled = on;
  // enabled gates the events and the focus rectangle, buttonEnabled the slice and the label
  // colour, so both change together. The window itself is not disabled.
  buttonEnabled = on;
  if (m_hWnd) Invalidate();
}

void CLuButton::ReSetFont() {
  InitFontObject(font.get());
  ApplyFont();
  if (m_hWnd) Invalidate();
}

void CLuButton::SetIDOK() {
  // Just the window's ID changes; controlId keeps its value.
  if (m_hWnd) SetDlgCtrlID(IDOK);
}

void CLuButton::SetIDCancel() {
  if (m_hWnd) SetDlgCtrlID(IDCANCEL);
}

void CLuButton::DrawItem(LPDRAWITEMSTRUCT dis) {
  if (!dis || faceWidth <= 0 || faceHeight <= 0) return;
  fettle::BackBuffer buffer(dis->hDC, faceWidth, faceHeight);
  // The parent's picture goes in first, so it shows wherever the strip is transparent or no face
  // is drawn.
  buffer.CopyParentOrFill(*this, RECT{0, 0, faceWidth, faceHeight}, RGB(255, 255, 255));
  DrawFace(buffer.cdc(), CRect(dis->rcItem));
  if (showFocusRect && ::GetFocus() == m_hWnd && enabled) {
    CRect rc;
    GetClientRect(&rc);
    rc.DeflateRect(2, 2);
    // DrawFocusRect inverts pixels, so a second call at the same place would erase it. The freshly
    // filled buffer makes it show at every paint.
    DrawFocusRect(buffer.dc(), &rc);
  }
  buffer.Present(faceWidth, faceHeight);
}

void CLuButton::FireClick() {
  onclickName = Get(u"onclick");
  if (enabled && buttonEnabled) fettle::FireEvent(this, u"onclick", u"");
}

void CLuButton::OnLButtonUpClick(UINT flags, CPoint p) {
  fettle::WindowGuard alive(this);
  CHoverButtonEx::OnLButtonUp(flags, p);
  // The base handler lets the platform notify the parent of the click, and that can destroy this
  // window; nothing of it may be touched before this test.
  if (!alive) return;
  CRect rc;
  GetClientRect(&rc);
  // Releasing the button outside the client area fires no click.
  if (rc.PtInRect(p)) FireClick();
}

void CLuButton::OnLButtonDblClk(UINT, CPoint) {
  // The second press of a double click arrives as this message instead of WM_LBUTTONDOWN, and its
  // release still goes to OnLButtonUpClick. A double click thus gives onclick, ondbclick, onclick.
  if (enabled && buttonEnabled) fettle::FireEvent(this, u"ondbclick", u"");
  Default();
}

void CLuButton::OnKeyUp(UINT key, UINT, UINT) {
  fettle::WindowGuard alive(this);
  Default();
  // The space bar fires the script click just for buttons with show-focus-rect set.
  if (alive && key == VK_SPACE && showFocusRect) FireClick();
}
