// The static text: a label painting its own background (transparent,
// blended, a colour, a picture or a fill effect) and its text, optionally
// with a soft GDI+ shadow.
#include <algorithm>

#include "host/skin/lutools.h"
#include "host/skin/setting.h"
#include "host/skin/skincss.h"
#include "script/binding.h"
#include "widgets/buttons/buttons.h"

CLuStatic::CLuStatic()
    : effectColor1(GetSysColor(COLOR_BTNFACE)),
      effectColor2(GetSysColor(COLOR_BTNSHADOW)),
      effectColor3(GetSysColor(COLOR_BTNHIGHLIGHT)) {
  styleClass = u"static";
}

CLuStatic::~CLuStatic() {
  delete font;
  picture.Destroy();
}

const platform::mfc::MessageMap& CLuStatic::GetThisMessageMap() {
  using namespace platform::mfc;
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
  return forceOpenNotify || !onclickName.IsEmpty() || !ondoubleclickName.IsEmpty() || !onrightclickName.IsEmpty();
}

int CLuStatic::preCreateControl() {
  CLuWidget::preCreateControl();
  auto flag = [this](const char16_t* name) { return Get(name) == u"true"; };
  if (width == 0) width = 100;
  if (height == 0) height = 25;
  fontFamily = Get(u"font-family");
  delete font;
  if (!fontFamily.IsEmpty()) {
    font = new CAutoFont(fontFamily);
  } else {
    fontFamily = u"tahoma";
    font = new CAutoFont();
  }
  InitFontObject(font);
  if (find_Properties(u"font-color")) fontColor = CLuTools::ColorStrToRGB(Get(u"font-color"));
  shadow = flag(u"shadow");
  if (!Get(u"shadow-color").IsEmpty()) shadowColor = CLuTools::ColorStrToRGB(Get(u"shadow-color"));
  if (!Get(u"shadow-offsetx").IsEmpty()) shadowOffsetX = platform::wtoi(Get(u"shadow-offsetx"));
  if (!Get(u"shadow-offsety").IsEmpty()) shadowOffsetY = platform::wtoi(Get(u"shadow-offsety"));
  transparent = flag(u"transparent");
  if (!Get(u"translucence").IsEmpty()) {
    int t = platform::wtoi(Get(u"translucence"));
    translucence = t >= 0 && t <= 255 ? t : 128;
  }
  if (find_Properties(u"background-color")) backColor = CLuTools::ColorStrToRGB(Get(u"background-color"));
  border = flag(u"border");
  text = Get(u"label");
  if (find_Properties(u"text-align")) textAlign = Get(u"text-align");
  multiLine = flag(u"multiline");
  sizeToContent = !multiLine && flag(u"sizetocontent");
  sizeToImage = flag(u"sizetoimage");
  forceOpenNotify = flag(u"forceopennotify");
  if (!Get(u"drawmethod").IsEmpty()) drawMethod = platform::wtoi(Get(u"drawmethod"));
  if (!Get(u"color1").IsEmpty()) effectColor1 = CLuTools::ColorStrToRGB(Get(u"color1"));
  if (!Get(u"color2").IsEmpty()) effectColor2 = CLuTools::ColorStrToRGB(Get(u"color2"));
  if (!Get(u"color3").IsEmpty()) effectColor3 = CLuTools::ColorStrToRGB(Get(u"color3"));
  if (!Get(u"granularity").IsEmpty()) granularity = UINT(platform::wtoi(Get(u"granularity"))) & 0xFF;
  if (!Get(u"coloring").IsEmpty()) coloring = UINT(platform::wtoi(Get(u"coloring"))) & 0xFF;
  ondoubleclickName = Get(u"ondoubleclick");
  onclickName = Get(u"onclick");
  onrightclickName = Get(u"onrightclick");
  if (flag(u"text-floodflag")) textFlood = 1;
  return 0;
}

int CLuStatic::CreateControl() {
  CLuWidget::CreateControl();
  if (find_Properties(u"image") && g_Setting) SetPictureFile(g_Setting->getExePath() + u"/" + Get(u"image"));
  CWnd* parentWnd = parent ? static_cast<CWnd*>(parent->getwindow()) : nullptr;
  if (!parentWnd || !parentWnd->m_hWnd) return 0;
  DWORD style = WS_CHILD | WS_VISIBLE | (TakesMouse() ? SS_NOTIFY : 0);
  if (!CreateEx(border ? WS_EX_CLIENTEDGE : 0, WC_STATICW, u"", style, CRect(left, top, left + width, top + height),
                parentWnd, controlId))
    return 0;
  EnableWindow(enabled);
  if (!visible) ShowWindow(SW_HIDE);
  return 0;
}

int CLuStatic::DoLayout() {
  if (!m_hWnd) return 0;
  RECT r{left, top, left + width, top + height};
  if (EqualRect(&r, &lastRect)) return 0;
  MoveWindow(&r, TRUE);
  lastRect = r;
  return 0;
}

int CLuStatic::CalculateLayout() {
  layoutWidth = width;
  layoutHeight = height;
  return CLuWidget::CalculateLayout();
}

int CLuStatic::LoadSkin(bool reload, bool) {
  if (pictureFixed) return 0;
  picture.Destroy();
  if (reload && find_Properties(u"background-image") && g_Setting) {
    const CString path =
        g_Setting->getSkinPath() + u"/" + g_Setting->getSkinName() + u"/" + Get(u"background-image");
    if (picture.Load(path.GetString()) && sizeToImage) {
      width = int(picture.GetWidth());
      height = int(picture.GetHeight());
    }
  }
  if (g_SkinCss) {
    if (const UStyleHints* hints = g_SkinCss->getStyleHints(styleClass)) {
      CString c = hints->getStyle(u"font-color");
      if (!c.IsEmpty()) {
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
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ old = SelectObject(dc, HFONT(*font));
    SIZE sz{0, 0};
    GetTextExtentPoint32W(dc, text.GetString(), text.GetLength(), &sz);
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
  picture.Destroy();
  picture.Load(path.GetString());
  pictureFixed = 1;
  if (sizeToImage && picture.IsValid()) {
    width = int(picture.GetWidth());
    height = int(picture.GetHeight());
  }
}

bool CLuStatic::SetPictureBitmap(HBITMAP bmp) {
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

BOOL CLuStatic::OnEraseBkgnd(CDC*) { return TRUE; }

LRESULT CLuStatic::OnNcHitTest(CPoint) { return TakesMouse() ? Default() : HTTRANSPARENT; }

void CLuStatic::OnMouseMove(UINT, CPoint) {
  if (!trackingMouse) {
    TRACKMOUSEEVENT t{sizeof t, TME_HOVER | TME_LEAVE, m_hWnd, 1};
    trackingMouse = TrackMouseEvent(&t) ? 1 : 0;
  }
}

void CLuStatic::OnMouseHover(UINT, CPoint) { ::SetCursor(LoadCursorW(nullptr, IDC_HAND)); }

void CLuStatic::OnMouseLeave() {
  trackingMouse = 0;
  ::SetCursor(LoadCursorW(nullptr, IDC_ARROW));
}

// Not handled and left alone: the cursor chosen at hover stays.
BOOL CLuStatic::OnSetCursor(CWnd*, UINT, UINT) { return FALSE; }

void CLuStatic::Fire(const CString& name, const char16_t* attribute) {
  CString handler = forceOpenNotify ? Get(attribute) : name;
  CJavaScript* js = GetJavaScript();
  if (handler.IsEmpty() || !js) return;
  JS::RootedValue result(js->GetJsContext());
  js->CallFunction(handler.ToUtf8().c_str(), nullptr, result.address(), "");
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
  const int w = std::max<int>(1, width), h = std::max<int>(1, height);
  HDC mem = CreateCompatibleDC(target);
  HBITMAP bmp = CreateCompatibleBitmap(target, w, h);
  HGDIOBJ oldBmp = SelectObject(mem, bmp);

  CDC* backDC = parent ? parent->getBackDC() : nullptr;
  HDC back = backDC ? backDC->GetSafeHdc() : nullptr;
  bool painted = false;
  if ((transparent || translucence == 255) && back) {
    BitBlt(mem, R.left, R.top, R.right - R.left, R.bottom - R.top, back, left, top, SRCCOPY);
    painted = true;
  }
  if (!transparent && translucence >= 0 && translucence <= 255 && back) {
    BLENDFUNCTION bf{AC_SRC_OVER, 0, BYTE(translucence), 0};
    AlphaBlend(mem, R.left, R.top, R.right - R.left, R.bottom - R.top, back, left, top, R.right - R.left,
               R.bottom - R.top, bf);
    painted = true;
  }
  if (picture.IsValid()) {
    if (sizeToImage) picture.Draw(mem, R);
    else picture.Stretch(mem, R);
    painted = true;
  }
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
  shown.Replace(u"\\r\\n", u"\r\n");
  if (shown.Find(u'\n') >= 0 || shown.Find(u'\r') >= 0) multiLine = true;
  UINT fmt = multiLine ? (DT_WORDBREAK | DT_EDITCONTROL) : (DT_SINGLELINE | DT_VCENTER);
  if (textAlign == u"right") fmt |= DT_RIGHT;
  else if (textAlign == u"center") fmt |= DT_CENTER;
  else fmt |= DT_LEFT;
  if (textAlign == u"left" && textFlood) {
    SIZE sz{0, 0};
    GetTextExtentPoint32W(mem, shown.GetString(), shown.GetLength(), &sz);
    if (sz.cx > width && sz.cx > 0) {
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
    if (shown.GetLength() >= 2 && shown.Find(u':') == 1) fmt |= DT_PATH_ELLIPSIS;
    RECT tr = R;
    DrawTextW(mem, shown.GetString(), shown.GetLength(), &tr, fmt);
  }
  if (oldFont) SelectObject(mem, oldFont);
  BitBlt(target, 0, 0, w, h, mem, 0, 0, SRCCOPY);
  SelectObject(mem, oldBmp);
  DeleteObject(bmp);
  DeleteDC(mem);
  ::EndPaint(m_hWnd, &ps);
}
