// The owner-drawn check box and radio: CColorCheck draws the box (from a
// three-slice skin picture or in its built-in look); CLuCheckBox is its
// page widget.
#include "widgets/buttons/checkbox.h"

#include "host/tools/lutools.h"
#include "script/events.h"
#include "widgets/kit/attributes.h"
#include "widgets/kit/backbuffer.h"
#include "widgets/kit/skinpicture.h"

namespace {

// Joins the points in order; pts must hold at least one, as the first is read unchecked. LineTo
// leaves out its end pixel: {4,7}, {7,11}, {10,3} paints two strokes but not the pixel at (10,3).
void Line(HDC dc, COLORREF c, std::initializer_list<POINT> pts) {
  HPEN pen = CreatePen(PS_SOLID, 1, c);
  HGDIOBJ old = SelectObject(dc, pen);
  auto it = pts.begin();
  MoveToEx(dc, it->x, it->y, nullptr);
  for (++it; it != pts.end(); ++it) LineTo(dc, it->x, it->y);
  // The pen has to leave the DC before it is deleted, as GDI does not delete a selected pen.
  SelectObject(dc, old);
  DeleteObject(pen);
}

// Measures with the font now selected in dc, so callers that want the widget's font select it
// first.
SIZE Extent(HDC dc, const CString& s) {
  SIZE sz{0, 0};
  GetTextExtentPoint32W(dc, s.GetString(), s.GetLength(), &sz);
  return sz;
}

}  // namespace

// ---- CColorCheck -----------------------------------------------------------------------------------

CColorCheck::CColorCheck() = default;

CColorCheck::~CColorCheck() { boxImage.Destroy(); }

void CColorCheck::SetCheck(int check) {
  // There is no third state: any value but 1, BST_INDETERMINATE included, counts as unchecked.
  checkState = check == 1 ? 1 : 0;
  if (m_hWnd) Invalidate();
}

BOOL CColorCheck::GetCheck() { return checkState == 1; }

BOOL CColorCheck::PreTranslateMessage(MSG* msg) {
  if (fettle::IsArrowKeyMessage(msg)) return TRUE;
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
  // Both ways out, picture and built-in look, call this, so the DC gets its colour and font back
  // either way.
  auto restore = [&] {
    SetTextColor(dc, oldColour);
    if (oldFont) SelectObject(dc, oldFont);
  };
  if (boxImage.IsValid()) {
    const int sw = int(boxImage.GetWidth()) / 3, sh = int(boxImage.GetHeight());
    // The slices lie side by side: unchecked, checked, checked and disabled. An unchecked box uses
    // slice 0 even when disabled. In a picture 48 wide each is 16, so k = 2 is columns 32 up to
    // 48.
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
  // The right and bottom edges are exclusive, so the fill covers pixels 2 to 12. The inner frame
  // runs along 1 and 13, the outer one along 0 and 14.
  const RECT box{2, 2, 13, 13};
  auto mark = [&] {
    Line(dc, markColor, {{4, 7}, {7, 11}, {10, 3}});
    Line(dc, markColor, {{4, 8}, {7, 9}, {9, 4}});
  };
  // Every paint starts from a fresh background, so the box, frame and
  // label are drawn each time (not only before the first focus-only paint).
  // The label lies on the parent's picture: no white box behind it.
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  DrawTextW(dc, text.GetString(), text.GetLength(), &L, DT_SINGLELINE | DT_CENTER);
  SetTextColor(dc, (state & ODS_DISABLED) ? grayColor : labelColor);
  DrawTextW(dc, text.GetString(), text.GetLength(), &L, DT_SINGLELINE | DT_CENTER);
  SetBkMode(dc, oldMode);
  platform::paint::FillSolidRect(dc, box, boxColor);
  // Dark lines at the top and left with light ones at the bottom and right make the box look
  // sunken.
  Line(dc, RGB(80, 80, 80), {{1, 13}, {1, 1}, {13, 1}});
  Line(dc, RGB(100, 100, 100), {{0, 14}, {0, 0}, {14, 0}});
  Line(dc, RGB(255, 255, 255), {{14, 0}, {14, 14}, {0, 14}});
  Line(dc, RGB(180, 180, 180), {{13, 1}, {13, 13}, {1, 13}});
  // The action counts as well as the state. Activate toggles checkState on the press and
  // invalidates, and that full repaint can still carry ODS_SELECTED; by the state alone it would
  // invert the new value and show the old one.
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
      Message(BM_GETCHECK, &CLuCheckBox::OnGetCheck),
      Message(BM_SETCHECK, &CLuCheckBox::OnSetCheck),
  });
  return map;
}

// The attributes this kind reads beyond the common ones (unknown ones are warned about).
const char16_t* const* CLuCheckBox::AttributesRead() const {
  static const char16_t* const names[] = {
      u"label", u"checked", u"onclick", u"sizetocontent", u"image", nullptr,
  };
  return names;
}

int CLuCheckBox::preCreateControl() {
  CLuWidget::preCreateControl();
  if (width == 0) width = 16;
  if (height == 0) height = 16;
  using namespace fettle::attr;
  // Both colours are set: the picture look draws its label in textColor, the built-in look
  // finishes in labelColor.
  if (ColorIfPresent(*this, u"font-color", textColor)) labelColor = textColor;
  font = fettle::MakeWidgetFont(*this);
  text = Text(*this, u"label");
  // Kept until CreateControl has made the window and applies it with SetCheck.
  initialChecked = IsTrue(*this, u"checked");
  onclickName = Text(*this, u"onclick");
  sizeToContent = IsTrue(*this, u"sizetocontent");
  return 0;
}

int CLuCheckBox::CreateControl() {
  CLuWidget::CreateControl();
  CWnd* parentWnd = ParentWnd();
  if (!parentWnd) return 0;
  // The window gets neither text nor owner draw here: DrawCheck draws the label from `text`, and
  // LoadSkin sets the owner-draw type.
  if (!Create(nullptr, WS_CHILD | WS_VISIBLE, WidgetRect(), parentWnd, controlId)) return 0;
  CRect client;
  GetClientRect(&client);
  layoutWidth = client.Width();
  layoutHeight = client.Height();
  DoLayout();
  SetCheck(initialChecked ? 1 : 0);
  // Unlike CLuButton, a disabled check box disables its window, so Windows sends it no mouse input
  // and reports ODS_DISABLED when it is drawn.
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
  // Set with or without a picture, because DrawCheck also paints the built-in look.
  if (m_hWnd) ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
  boxImage.Destroy();
  // If one of these conditions fails, or the picture can't be read, boxImage stays empty and
  // DrawCheck falls back to the built-in look.
  if (reload && fettle::attr::Present(*this, u"image") && !fettle::getSkinFolder().IsEmpty()) {
    const CString path = fettle::SkinFile(Get(u"image"));
    if (!fettle::LoadSkinPicture(boxImage, path)) fettle::WarnUnreadablePicture(*this, path);
  }
  CLuWidget::LoadSkin(reload, skinned);
  if (m_hWnd) Invalidate();
  return 0;
}

int CLuCheckBox::RefreshLanguage() {
  text = Get(u"label");
  if (m_hWnd) SetWindowText(text.GetString());
  if (sizeToContent && m_hWnd) {
    SIZE sz = LabelExtent();
    // The 22 matches the right edge of the focus rectangle in DrawItem and the click limit in
    // Activate. A label of 40 by 16 makes the widget 62 by 18.
    width = sz.cx + 22;
    height = sz.cy + 2;
    DoLayout();
  }
  return 0;
}

// The label's size in the widget's own font.
SIZE CLuCheckBox::LabelExtent() {
  HDC dc = ::GetDC(m_hWnd);
  HGDIOBJ old = font ? SelectObject(dc, HFONT(*font)) : nullptr;
  SIZE sz = Extent(dc, text);
  if (old) SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  return sz;
}

void CLuCheckBox::SetLabel(const CString& s) {
  text = s;
  // RefreshLanguage reads the label from the attribute again, so the attribute has to change along
  // with the field.
  Put(u"label", s);
}

void CLuCheckBox::DrawItem(LPDRAWITEMSTRUCT dis) {
  if (!dis || width <= 0 || height <= 0) return;
  CRect client;
  GetClientRect(&client);
  fettle::BackBuffer buffer(dis->hDC, width, height);
  HDC mem = buffer.dc();
  buffer.CopyParentOrFill(*this, client, RGB(255, 255, 255));
  DrawCheck(buffer.cdc(), CRect(dis->rcItem), dis->itemAction, dis->itemState);
  if (!text.IsEmpty() && ::GetFocus() == m_hWnd && IsWindowEnabled()) {
    // DrawCheck has put the DC's own font back, so the widget's font is selected again for
    // measuring. A label 40 wide gets a focus rectangle from x 18 to 62.
    HGDIOBJ old = font ? SelectObject(mem, HFONT(*font)) : nullptr;
    SIZE sz = Extent(mem, text);
    if (old) SelectObject(mem, old);
    RECT fr{18, 0, sz.cx + 22, sz.cy + 2};
    DrawFocusRect(mem, &fr);
  }
  buffer.Present(client.Width(), client.Height());
}

void CLuCheckBox::Activate(bool positionTest, int x) {
  // A radio does not change its own state on a click: it tells the parent window its controlId and
  // leaves the checking to the receiver.
  if (radioMode) {
    if (CWnd* p = GetParent()) p->SendMessage(WM_LURADIO_CLICKED, controlId, 0);
    return;
  }
  // A click to the right of the label does nothing: with a label 40 wide, from x 62 on. The space
  // bar has no position and skips this test.
  if (positionTest && x >= LabelExtent().cx + 22) return;
  SetCheck(GetCheck() ? 0 : 1);
  // Fired after the toggle, so the script receives the new state, 1 or 0. Nothing here touches the
  // widget after the event.
  if (!onclickName.IsEmpty()) fettle::FireEvent(this, u"onclick", u"i", checkState);
}

// The platform's check messages read and set the drawn state, so a page or
// container that speaks only to windows checks owner-drawn boxes too.
LRESULT CLuCheckBox::OnGetCheck(WPARAM, LPARAM) { return GetCheck() ? BST_CHECKED : BST_UNCHECKED; }

LRESULT CLuCheckBox::OnSetCheck(WPARAM state, LPARAM) {
  SetCheck(state == BST_CHECKED ? 1 : 0);
  return 0;
}

void CLuCheckBox::OnLButtonDown(UINT, CPoint p) {
  fettle::WindowGuard alive(this);
  Default();
  // The box toggles on the press, not on the release. The guard is tested because Default may have
  // led to the window's end.
  if (alive) Activate(true, p.x);
}

void CLuCheckBox::OnKeyUp(UINT key, UINT, UINT) {
  fettle::WindowGuard alive(this);
  Default();
  if (alive && enabled && IsWindowEnabled() && key == VK_SPACE) Activate(false, 0);
}
