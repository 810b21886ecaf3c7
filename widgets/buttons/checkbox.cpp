// The owner-drawn check box and radio: CColorCheck draws the box (from a
// three-slice skin picture or in its built-in look); CLuCheckBox is its
// page widget.
#include "host/skin/lutools.h"
#include "host/skin/setting.h"
#include "script/binding.h"
#include "widgets/buttons/buttons.h"

namespace {

void Line(HDC dc, COLORREF c, std::initializer_list<POINT> pts) {
  HPEN pen = CreatePen(PS_SOLID, 1, c);
  HGDIOBJ old = SelectObject(dc, pen);
  auto it = pts.begin();
  MoveToEx(dc, it->x, it->y, nullptr);
  for (++it; it != pts.end(); ++it) LineTo(dc, it->x, it->y);
  SelectObject(dc, old);
  DeleteObject(pen);
}

SIZE Extent(HDC dc, const CString& s) {
  SIZE sz{0, 0};
  GetTextExtentPoint32W(dc, s.GetString(), s.GetLength(), &sz);
  return sz;
}

}  // namespace

// ---- CColorCheck -----------------------------------------------------------------------------------

CColorCheck::CColorCheck() = default;

CColorCheck::~CColorCheck() {
  delete font;
  boxImage.Destroy();
}

void CColorCheck::SetCheck(int check) {
  checkState = check == 1 ? 1 : 0;
  if (m_hWnd) Invalidate();
}

BOOL CColorCheck::GetCheck() { return checkState == 1; }

BOOL CColorCheck::PreTranslateMessage(MSG* msg) {
  if ((msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) &&
      (msg->wParam == VK_LEFT || msg->wParam == VK_RIGHT || msg->wParam == VK_UP || msg->wParam == VK_DOWN))
    return TRUE;
  return CButton::PreTranslateMessage(msg);
}

void CColorCheck::DrawCheck(CDC* cdc, const CRect&, UINT action, UINT state) {
  HDC dc = cdc ? cdc->GetSafeHdc() : nullptr;
  if (!dc) return;
  grayColor = GetSysColor(COLOR_GRAYTEXT);
  const int w = Extent(dc, text).cx;  // the DC's own font, before `font` is selected
  RECT L{16, 1, w + 20, 15};
  if (action == ODA_FOCUS) focusSeen = 1;
  COLORREF oldColour = SetTextColor(dc, (state & ODS_DISABLED) ? grayColor : textColor);
  HGDIOBJ oldFont = font ? SelectObject(dc, HFONT(*font)) : nullptr;
  auto restore = [&] {
    SetTextColor(dc, oldColour);
    if (oldFont) SelectObject(dc, oldFont);
  };
  if (boxImage.IsValid()) {
    const int sw = int(boxImage.GetWidth()) / 3, sh = int(boxImage.GetHeight());
    int k = checkState != 1 ? 0 : (state & ODS_DISABLED) ? 2 : 1;
    CxImage slice;
    if (sw > 0 && boxImage.Crop(k * sw, 0, (k + 1) * sw, sh, &slice)) slice.Draw(dc, 0, 0);
    int mode = SetBkMode(dc, TRANSPARENT);
    RECT tr{20, 1, w + 20, 15};
    DrawTextW(dc, text.GetString(), text.GetLength(), &tr, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    SetBkMode(dc, mode);
    restore();
    return;
  }
  const RECT box{2, 2, 13, 13};
  auto mark = [&] {
    Line(dc, markColor, {{4, 7}, {7, 11}, {10, 3}});
    Line(dc, markColor, {{4, 8}, {7, 9}, {9, 4}});
  };
  // Every paint starts from a fresh background, so the box, frame and
  // label are drawn each time (not only before the first focus-only paint).
  DrawTextW(dc, text.GetString(), text.GetLength(), &L, DT_SINGLELINE | DT_CENTER);
  SetTextColor(dc, (state & ODS_DISABLED) ? grayColor : labelColor);
  DrawTextW(dc, text.GetString(), text.GetLength(), &L, DT_SINGLELINE | DT_CENTER);
  platform::paint::FillSolidRect(dc, box, boxColor);
  Line(dc, RGB(80, 80, 80), {{1, 13}, {1, 1}, {13, 1}});
  Line(dc, RGB(100, 100, 100), {{0, 14}, {0, 0}, {14, 0}});
  Line(dc, RGB(255, 255, 255), {{14, 0}, {14, 14}, {0, 14}});
  Line(dc, RGB(180, 180, 180), {{13, 1}, {13, 13}, {1, 13}});
  const bool pressed = action == ODA_SELECT && (state & ODS_SELECTED);
  // While pressed the box shows the coming state.
  if ((checkState == 1) != pressed) mark();
  // The focus rectangle is drawn by the widget over the label; a disabled
  // box is greyed.
  if (state & ODS_DISABLED) platform::paint::FillSolidRect(dc, RECT{2, 2, 13, 14}, grayColor);
  restore();
  lastState = state;
  lastAction = action;
}

// ---- CLuCheckBox -----------------------------------------------------------------------------------

CLuCheckBox::CLuCheckBox() { styleClass = u"checkbox"; }
CLuCheckBox::~CLuCheckBox() = default;

const platform::mfc::MessageMap& CLuCheckBox::GetThisMessageMap() {
  using namespace platform::mfc;
  static const MessageMap map(&CButton::GetThisMessageMap, {
      On<WM_LBUTTONDOWN>(&CLuCheckBox::OnLButtonDown),
      On<WM_KEYUP>(&CLuCheckBox::OnKeyUp),
  });
  return map;
}

int CLuCheckBox::preCreateControl() {
  CLuWidget::preCreateControl();
  if (width == 0) width = 16;
  if (height == 0) height = 16;
  if (find_Properties(u"font-color")) textColor = labelColor = CLuTools::ColorStrToRGB(Get(u"font-color"));
  CString family = Get(u"font-family");
  delete font;
  font = family.IsEmpty() ? new CAutoFont() : new CAutoFont(family);
  InitFontObject(font);
  text = Get(u"label");
  initialChecked = Get(u"checked") == u"true";
  onclickName = Get(u"onclick");
  sizeToContent = Get(u"sizetocontent") == u"true";
  return 0;
}

int CLuCheckBox::CreateControl() {
  CLuWidget::CreateControl();
  CWnd* parentWnd = parent ? static_cast<CWnd*>(parent->getwindow()) : nullptr;
  if (!parentWnd || !parentWnd->m_hWnd) return 0;
  CRect rc(left, top, left + width, top + height);
  if (!Create(nullptr, WS_CHILD | WS_VISIBLE, rc, parentWnd, controlId)) return 0;
  CRect client;
  GetClientRect(&client);
  layoutWidth = client.Width();
  layoutHeight = client.Height();
  DoLayout();
  SetCheck(initialChecked ? 1 : 0);
  EnableWindow(enabled);
  return 0;
}

int CLuCheckBox::DoLayout() {
  if (m_hWnd) MoveWindow(left, top, width, height, TRUE);
  return 0;
}

int CLuCheckBox::CalculateLayout() {
  layoutWidth = width;
  layoutHeight = height;
  return CLuWidget::CalculateLayout();
}

int CLuCheckBox::LoadSkin(bool reload, bool skinned) {
  if (m_hWnd) ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
  boxImage.Destroy();
  if (reload && find_Properties(u"image") && g_Setting) {
    const CString path = g_Setting->getSkinPath() + u"/" + g_Setting->getSkinName() + u"/" + Get(u"image");
    boxImage.Load(path.GetString());
  }
  CLuWidget::LoadSkin(reload, skinned);
  if (m_hWnd) Invalidate();
  return 0;
}

int CLuCheckBox::RefreshLanguage() {
  text = Get(u"label");
  if (m_hWnd) SetWindowText(text.GetString());
  if (sizeToContent && m_hWnd) {
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ old = font ? SelectObject(dc, HFONT(*font)) : nullptr;
    SIZE sz = Extent(dc, text);
    if (old) SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    width = sz.cx + 22;
    height = sz.cy + 2;
    DoLayout();
  }
  return 0;
}

void CLuCheckBox::DrawItem(LPDRAWITEMSTRUCT dis) {
  if (!dis || width <= 0 || height <= 0) return;
  HDC target = dis->hDC;
  HDC mem = CreateCompatibleDC(target);
  HBITMAP bmp = CreateCompatibleBitmap(target, width, height);
  HGDIOBJ oldBmp = SelectObject(mem, bmp);
  CRect client;
  GetClientRect(&client);
  CDC* back = parent ? parent->getBackDC() : nullptr;
  if (back && back->GetSafeHdc()) BitBlt(mem, 0, 0, client.Width(), client.Height(), back->GetSafeHdc(), left, top, SRCCOPY);
  else platform::paint::FillSolidRect(mem, client, RGB(255, 255, 255));
  DrawCheck(CDC::FromHandle(mem), CRect(dis->rcItem), dis->itemAction, dis->itemState);
  if (!text.IsEmpty() && ::GetFocus() == m_hWnd && IsWindowEnabled()) {
    HGDIOBJ old = font ? SelectObject(mem, HFONT(*font)) : nullptr;
    SIZE sz = Extent(mem, text);
    if (old) SelectObject(mem, old);
    RECT fr{18, 0, sz.cx + 22, sz.cy + 2};
    DrawFocusRect(mem, &fr);
  }
  BitBlt(target, 0, 0, client.Width(), client.Height(), mem, 0, 0, SRCCOPY);
  SelectObject(mem, oldBmp);
  DeleteObject(bmp);
  DeleteDC(mem);
}

void CLuCheckBox::Activate(bool positionTest, int x) {
  if (radioMode) {
    if (CWnd* p = GetParent()) p->SendMessage(WM_LURADIO_CLICKED, controlId, 0);
    return;
  }
  if (positionTest) {
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ old = font ? SelectObject(dc, HFONT(*font)) : nullptr;
    SIZE sz = Extent(dc, text);
    if (old) SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    if (x >= sz.cx + 22) return;
  }
  SetCheck(GetCheck() ? 0 : 1);
  if (!onclickName.IsEmpty()) fettle::FireEvent(this, u"onclick", u"i", checkState);
}

void CLuCheckBox::OnLButtonDown(UINT, CPoint p) {
  HWND self = m_hWnd;
  Default();
  if (::IsWindow(self)) Activate(true, p.x);
}

void CLuCheckBox::OnKeyUp(UINT key, UINT, UINT) {
  HWND self = m_hWnd;
  Default();
  if (::IsWindow(self) && enabled && IsWindowEnabled() && key == VK_SPACE) Activate(false, 0);
}
