// The static text: a label painting its own background (transparent,
// blended, a colour, a picture or a fill effect) and its text, optionally
// with a soft GDI+ shadow.
#include "widgets/buttons/static.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "host/tools/lutools.h"
#include "host/skin/setting.h"
#include "host/skin/skincss.h"
#include "platform/gdiplus/gdiplus.h"
#include "script/events.h"
#include "widgets/kit/attributes.h"
#include "widgets/kit/backbuffer.h"
#include "widgets/kit/skinpicture.h"

// Implements a text label that paints itself in layers into a back buffer: the parent's background
// or a blend of it, a picture, a fill effect or plain colour, then the text with an optional
// shadow. preCreateControl turns attributes into fields, CreateControl makes the window from them,
// and OnPaint draws from the fields. Script setters therefore have to update the fields, and
// several store the attribute as well. Once a picture has been set directly, pictureFixed keeps
// LoadSkin from replacing it.
CLuStatic::CLuStatic()
    : effectColor1(GetSysColor(COLOR_BTNFACE)),
      effectColor2(GetSysColor(COLOR_BTNSHADOW)),
      effectColor3(GetSysColor(COLOR_BTNHIGHLIGHT)) {
  styleClass = u"static";
}

CLuStatic::~CLuStatic() { picture.Destroy(); }

const platform::mfc::MessageMap& CLuStatic::GetThisMessageMap() {
  using namespace platform::mfc;
  // Built on the first call and shared by all instances; the first argument links it to the map of
  // CStatic.
  static const MessageMap map(&CStatic::GetThisMessageMap, {
      On<WM_PAINT>(&CLuStatic::OnPaint),
      On<WM_ERASEBKGND>(&CLuStatic::OnEraseBkgnd),
      On<WM_NCHITTEST>(&CLuStatic::OnNcHitTest),
      On<WM_MOUSEMOVE>(&CLuStatic::OnMouseMove),
      On<WM_MOUSEHOVER>(&CLuStatic::OnMouseHover),
      On<WM_MOUSELEAVE>(&CLuStatic::OnMouseLeave),
      On<WM_SETCURSOR>(&CLuStatic::OnSetCursor),
      On<WM_LBUTTONUP>(&CLuStatic::OnLButtonUp),
      On<WM_RBUTTONUP>(&CLuStatic::OnRButtonUp),
  });
  return map;
}

bool CLuStatic::TakesMouse() const {
  // Decides SS_NOTIFY when the window is created and the answer to each WM_NCHITTEST. A label with
  // no handler names and no forceOpenNotify is transparent to the mouse, so clicks reach the
  // window underneath.
  return forceOpenNotify || !onclickName.IsEmpty() || !ondoubleclickName.IsEmpty() || !onrightclickName.IsEmpty();
}

// The attributes this kind reads beyond the common ones (unknown ones are warned about).
const char16_t* const* CLuStatic::AttributesRead() const {
  // The null entry ends the list. An attribute newly read by this class belongs here too, or its
  // use is reported as unknown.
  static const char16_t* const names[] = {
      u"label", u"background-color", u"background-image", u"border", u"color1", u"color2", u"color3",
      u"coloring", u"drawmethod", u"forceopennotify", u"granularity", u"image", u"multiline", u"onclick",
      u"ondoubleclick", u"onrightclick", u"shadow", u"shadow-color", u"shadow-offsetx", u"shadow-offsety",
      u"sizetocontent", u"sizetoimage", u"text-align", u"text-floodflag", u"translucence", u"transparent",
      nullptr,
  };
  return names;
}

int CLuStatic::preCreateControl() {
  using namespace fettle::attr;
  CLuWidget::preCreateControl();
  // The defaults come after the base call, so only a size that is still 0 becomes 100 by 25.
  if (width == 0) width = 100;
  if (height == 0) height = 25;
  fontFamily = Text(*this, u"font-family");
  font = fettle::MakeWidgetFont(*this);
  if (fontFamily.IsEmpty()) fontFamily = u"tahoma";
  ColorIfPresent(*this, u"font-color", fontColor);
  shadow = IsTrue(*this, u"shadow");
  ColorIfSet(*this, u"shadow-color", shadowColor);
  IntIfSet(*this, u"shadow-offsetx", shadowOffsetX);
  IntIfSet(*this, u"shadow-offsety", shadowOffsetY);
  transparent = IsTrue(*this, u"transparent");
  int t = 0;
  // Values from 0 to 255 are kept, and others such as 300 or -5 become 128. Without the attribute
  // the field stays -1, which turns blending off in OnPaint.
  if (IntIfSet(*this, u"translucence", t)) translucence = t >= 0 && t <= 255 ? t : 128;
  ColorIfPresent(*this, u"background-color", backColor);
  border = IsTrue(*this, u"border");
  text = Text(*this, u"label");
  TextIfPresent(*this, u"text-align", textAlign);
  multiLine = IsTrue(*this, u"multiline");
  // The text is measured as one line, so content sizing is ruled out for multi-line labels;
  // multiLine has to be read first.
  sizeToContent = !multiLine && IsTrue(*this, u"sizetocontent");
  sizeToImage = IsTrue(*this, u"sizetoimage");
  forceOpenNotify = IsTrue(*this, u"forceopennotify");
  IntIfSet(*this, u"drawmethod", drawMethod);
  ColorIfSet(*this, u"color1", effectColor1);
  ColorIfSet(*this, u"color2", effectColor2);
  ColorIfSet(*this, u"color3", effectColor3);
  int n = 0;
  // Only the low byte is kept, so 300 becomes 44.
  if (IntIfSet(*this, u"granularity", n)) granularity = UINT(n) & 0xFF;
  if (IntIfSet(*this, u"coloring", n)) coloring = UINT(n) & 0xFF;
  ondoubleclickName = Text(*this, u"ondoubleclick");
  onclickName = Text(*this, u"onclick");
  onrightclickName = Text(*this, u"onrightclick");
  if (IsTrue(*this, u"text-floodflag")) textFlood = 1;
  return 0;
}

int CLuStatic::CreateControl() {
  CLuWidget::CreateControl();
  // Loaded before the window is created, so a size taken from the picture is already in width and
  // height when WidgetRect is called.
  if (find_Properties(u"image") && g_Setting) SetPictureFile(g_Setting->getExePath() + u"/" + Get(u"image"));
  CWnd* parentWnd = ParentWnd();
  if (!parentWnd) return 0;
  DWORD style = WS_CHILD | WS_VISIBLE | (TakesMouse() ? SS_NOTIFY : 0);
  if (!CreateEx(border ? WS_EX_CLIENTEDGE : 0, WC_STATICW, u"", style, WidgetRect(), parentWnd, controlId))
    return 0;
  EnableWindow(enabled);
  if (!visible) ShowWindow(SW_HIDE);
  return 0;
}

int CLuStatic::DoLayout() {
  PlaceWindow();
  return 0;
}

int CLuStatic::CalculateLayout() {
  layoutWidth = width;
  layoutHeight = height;
  return CLuWidget::CalculateLayout();
}

int CLuStatic::LoadSkin(bool reload, bool) {
  // A picture from SetPictureFile or SetPictureBitmap outlives skin changes.
  if (pictureFixed) return 0;
  // The old picture is dropped even when reload is false, in which case none is loaded in its
  // place.
  picture.Destroy();
  if (reload && fettle::attr::Present(*this, u"background-image") && g_Setting) {
    const CString path = fettle::SkinFile(Get(u"background-image"));
    if (!fettle::LoadSkinPicture(picture, path)) {
      fettle::WarnUnreadablePicture(*this, path);
    } else if (sizeToImage) {
      width = int(picture.GetWidth());
      height = int(picture.GetHeight());
    }
  }
  if (g_SkinCss) {
    if (const UStyleHints* hints = g_SkinCss->getStyleHints(styleClass)) {
      CString c = hints->getStyle(u"font-color");
      if (!c.IsEmpty()) {
        // The skin's colour replaces the label's own. The font gets it too, because ReSetFont
        // reads the colour back from there.
        fontColor = CLuTools::ColorStrToRGB(c);
        if (font) font->SetFontColor(fontColor);
      }
    }
  }
  if (m_hWnd) Invalidate();
  return 0;
}

int CLuStatic::RefreshLanguage() {
  text = Get(u"label");
  if (sizeToContent && !pictureFixed && font) {
    // With no window yet, GetDC(nullptr) gives the screen DC, so measuring works before creation.
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ old = SelectObject(dc, HFONT(*font));
    SIZE sz{0, 0};
    GetTextExtentPoint32W(dc, text.GetString(), text.GetLength(), &sz);
    // The DC is only borrowed, so its former font goes back before the release.
    SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    width = sz.cx;
    height = sz.cy;
    DoLayout();
  }
  if (m_hWnd) Invalidate();
  return 0;
}

void CLuStatic::SetPictureFile(const CString& path) {
  // The old picture goes first, so a failed load leaves the label without one.
  picture.Destroy();
  if (!fettle::LoadSkinPicture(picture, path)) fettle::WarnUnreadablePicture(*this, path);
  // Set even after a failed load, so a skin reload does not bring the background image back.
  pictureFixed = 1;
  if (sizeToImage && picture.IsValid()) {
    width = int(picture.GetWidth());
    height = int(picture.GetHeight());
  }
}

bool CLuStatic::SetPictureBitmap(HBITMAP bmp) {
  // Checked before Destroy, so a refused handle leaves the current picture in place.
  if (GetObjectType(bmp) != OBJ_BITMAP) return false;
  picture.Destroy();
  picture.CreateFromHBITMAP(bmp);
  pictureFixed = 1;
  if (sizeToImage && picture.IsValid()) {
    width = int(picture.GetWidth());
    height = int(picture.GetHeight());
  }
  return true;
}

// Reports the background as erased, because OnPaint supplies it from the buffer; erasing here
// would flicker.
BOOL CLuStatic::OnEraseBkgnd(CDC*) { return TRUE; }

LRESULT CLuStatic::OnNcHitTest(CPoint) { return TakesMouse() ? Default() : HTTRANSPARENT; }

// Windows sends WM_MOUSEHOVER and WM_MOUSELEAVE only after tracking is requested, so movement
// starts it.
void CLuStatic::OnMouseMove(UINT, CPoint) { tracking_.Start(m_hWnd); }

void CLuStatic::OnMouseHover(UINT, CPoint) { ::SetCursor(LoadCursorW(nullptr, IDC_HAND)); }

void CLuStatic::OnMouseLeave() {
  tracking_.Stop();
  ::SetCursor(LoadCursorW(nullptr, IDC_ARROW));
}

// Not handled and left alone: the cursor chosen at hover stays.
BOOL CLuStatic::OnSetCursor(CWnd*, UINT, UINT) { return FALSE; }

void CLuStatic::Fire(const CString& name, const char16_t* attribute) {
  // With forceOpenNotify the function name is read from the attribute at the moment of the click,
  // so a later attribute change counts; otherwise the field decides.
  fettle::CallPageFunction(forceOpenNotify ? Get(attribute) : name, nullptr);
}

void CLuStatic::OnLButtonUp(UINT, CPoint) { Fire(onclickName, u"onclick"); }
void CLuStatic::OnRButtonUp(UINT, CPoint) { Fire(onrightclickName, u"onrightclick"); }

void CLuStatic::OnPaint() {
  PAINTSTRUCT ps;
  HDC target = ::BeginPaint(m_hWnd, &ps);
  if (!target) {
    ::EndPaint(m_hWnd, &ps);
    return;
  }
  RECT R;
  ::GetClientRect(m_hWnd, &R);
  // At least 1 by 1, so a label of zero size still gets a buffer.
  const int w = std::max<int>(1, width), h = std::max<int>(1, height);
  fettle::BackBuffer buffer(target, w, h);
  HDC mem = buffer.dc();
  HDC back = fettle::ParentBackDC(*this);
  bool painted = false;
  // 255 means fully see-through, the same as transparent. When the parent has no back DC this is
  // skipped and the later layers cover the label.
  if ((transparent || translucence == 255) && back) {
    fettle::CopyParentBackground(mem, *this, R);
    painted = true;
  }
  if (!transparent && translucence >= 0 && translucence <= 255 && back) {
    // The constant alpha is the weight of the parent's background: 128 mixes in about half of it,
    // 255 all of it.
    BLENDFUNCTION bf{AC_SRC_OVER, 0, BYTE(translucence), 0};
    const POINT at = fettle::ParentBackOffset(*this);
    AlphaBlend(mem, R.left, R.top, R.right - R.left, R.bottom - R.top, back, at.x, at.y, R.right - R.left,
               R.bottom - R.top, bf);
    painted = true;
  }
  if (picture.IsValid()) {
    // A picture drawn with its transparency shows the background under it.
    if (sizeToImage && !painted) platform::paint::FillSolidRect(mem, R, backColor);
    if (sizeToImage) picture.Draw(mem, R);
    else picture.Stretch(mem, R);
    painted = true;
  }
  // -1 means no effect. The plain colour is filled here only if no earlier layer has painted.
  if (drawMethod != -1) {
    CLuTools::FillEffect(mem, drawMethod, R, effectColor1, effectColor2, effectColor3, BYTE(granularity),
                         BYTE(coloring));
  } else if (!painted) {
    platform::paint::FillSolidRect(mem, R, backColor);
  }

  SetBkMode(mem, TRANSPARENT);
  HGDIOBJ oldFont = font ? SelectObject(mem, HFONT(*font)) : nullptr;
  SetTextColor(mem, IsWindowEnabled() ? fontColor : GetSysColor(COLOR_GRAYTEXT));

  CString shown = text;
  // Attribute text spells a line break as the four characters \r\n. They are replaced in a copy,
  // so the text field keeps its spelling.
  shown.Replace(u"\\r\\n", u"\r\n");
  // This changes the member, not a local, so the label stays multi-line for later paints too.
  if (shown.Find(u'\n') >= 0 || shown.Find(u'\r') >= 0) multiLine = true;
  // DT_VCENTER works only together with DT_SINGLELINE, so multi-line text starts at the top.
  UINT fmt = multiLine ? (DT_WORDBREAK | DT_EDITCONTROL) : (DT_SINGLELINE | DT_VCENTER);
  if (textAlign == u"right") fmt |= DT_RIGHT;
  else if (textAlign == u"center") fmt |= DT_CENTER;
  else fmt |= DT_LEFT;
  if (textAlign == u"left" && textFlood) {
    SIZE sz{0, 0};
    GetTextExtentPoint32W(mem, shown.GetString(), shown.GetLength(), &sz);
    if (sz.cx > width && sz.cx > 0) {
      // Estimates the fitting length from the average character width, less three for the dots.
      // With 40 characters measuring 200 pixels in a width of 100, 40 * 100 / 200 - 3 keeps 17; a
      // result below 3 leaves just the dots. The test of sz.cx above prevents a division by zero.
      long long keep = (long long)shown.GetLength() * width / sz.cx - 3;
      shown = keep < 3 ? CString(u"...") : shown.Left(int(keep)) + u"...";
    }
  }
  if (shadow) {
    using namespace Gdiplus;
    Graphics g(mem);
    LOGFONTW lf{};
    std::unique_ptr<Font> gf;
    if (font) {
      lf = font->GetLogFontRef();
      gf = std::make_unique<Font>(mem, &lf);
    } else {
      gf = std::make_unique<Font>(mem);
    }
    // The shadow is drawn into a layer of its own and the text goes over it. The inner scope ends
    // lg before the layer is used as an image. The default offsets of 0 and 1 put the shadow one
    // pixel lower.
    Bitmap layer(R.right - R.left, R.bottom - R.top);
    {
      Graphics lg(&layer);
      lg.SetTextRenderingHint(TextRenderingHintAntiAlias);
      SolidBrush sb(Color(GetRValue(shadowColor), GetGValue(shadowColor), GetBValue(shadowColor)));
      lg.DrawString(shown.GetString(), shown.GetLength(), gf.get(),
                    PointF(REAL(R.left + shadowOffsetX), REAL(R.top + shadowOffsetY)), &sb);
    }
    g.SetInterpolationMode(InterpolationModeHighQualityBicubic);
    g.DrawImage(&layer, Rect(R.left, R.top, R.right - R.left, R.bottom - R.top));
    g.SetTextRenderingHint(TextRenderingHintAntiAlias);
    SolidBrush fb(Color(GetRValue(fontColor), GetGValue(fontColor), GetBValue(fontColor)));
    g.DrawString(shown.GetString(), shown.GetLength(), gf.get(), PointF(REAL(R.left), REAL(R.top)), &fb);
  } else {
    // A colon at index 1 marks a drive path such as "C:\dir\file.txt". DT_PATH_ELLIPSIS shortens
    // it in the middle and keeps the file name as far as it can.
    if (shown.GetLength() >= 2 && shown.Find(u':') == 1) fmt |= DT_PATH_ELLIPSIS;
    RECT tr = R;
    DrawTextW(mem, shown.GetString(), shown.GetLength(), &tr, fmt);
  }
  // The font belongs to the widget, so it is taken out of the buffer's DC before that goes away.
  if (oldFont) SelectObject(mem, oldFont);
  // Needs the DC from BeginPaint, so it comes before EndPaint.
  buffer.Present(w, h);
  ::EndPaint(m_hWnd, &ps);
}

// ---- script operations ----------------------------------------------------------------------------

void CLuStatic::Repaint() {
  if (m_hWnd) Invalidate();
}

void CLuStatic::SetLabel(const CString& t) {
  // RefreshLanguage takes the text from this attribute, so storing it must come first.
  Put(u"label", t);
  RefreshLanguage();
  DoLayout();
}

// A path is taken as given when it is absolute ("/..." here, or one with a
// drive colon as pages from the original platform write it).
void CLuStatic::SetImage(const CString& given) {
  CString path = given;
  // An empty string counts as relative and becomes the exe path plus a slash.
  const bool absolute = path.Find(u':') >= 0 || (path.GetLength() > 0 && (path[0] == u'/' || path[0] == u'\\'));
  if (!absolute && g_Setting) path = g_Setting->getExePath() + u"/" + path;
  SetPictureFile(path);
  DoLayout();
  Repaint();
}

// Only a live bitmap handle of the handle table is taken; a number that
// names none leaves the label as it is.
void CLuStatic::SetHBitmap(const CString& t) {
  const std::string digits = t.ToUtf8();
  char* end = nullptr;
  const unsigned long long v = std::strtoull(digits.c_str(), &end, 10);
  // "64" passes, while "64px" stops at the p and is refused, as is an empty string.
  if (digits.empty() || !end || *end != 0) return;
  if (!SetPictureBitmap(reinterpret_cast<HBITMAP>(std::uintptr_t(v)))) return;
  DoLayout();
  Repaint();
}

void CLuStatic::SetBKColor(const CString& c) {
  Put(u"background-color", c);
  backColor = CLuTools::ColorStrToRGB(c);
  Repaint();
}

void CLuStatic::SetMultiLine(bool on) {
  multiLine = on;
  Repaint();
}

void CLuStatic::ReSetFont() {
  InitFontObject(font.get());
  // OnPaint uses fontColor, so the colour is copied from the font, which may be null.
  if (font) fontColor = font->GetFontColor();
  Repaint();
}

void CLuStatic::SetFontColor(const CString& c) {
  Put(u"font-color", c);
  // Painting reads this value; the attribute only keeps the text form for later lookups.
  fontColor = CLuTools::ColorStrToRGB(c);
  Repaint();
}
