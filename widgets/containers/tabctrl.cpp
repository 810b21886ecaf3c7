/*
 * Runs a native tab control whose child widgets are its pages, child index i standing for tab
 * index i. CreateControl makes the window, then CreateChildControl creates the pages and inserts a
 * tab for each, reading the item record that a page fills in its own preCreateControl. A selection
 * change or a rebuild ends in ShowSelectedPage, which shows one page and hides the others.
 * DoLayout places the pages below the tab row and works out which part of the parent's invalid
 * region must be painted again.
 */
#include "widgets/containers/tabctrl.h"

#include "platform/controls/updown/updown.h"
#include "widgets/kit/attributes.h"
#include "widgets/kit/backbuffer.h"
#include "widgets/kit/skinpicture.h"

namespace {
// The tab control's look: focus never, fixed width, flat buttons.
constexpr DWORD kTabStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | TCS_FOCUSNEVER |
                            TCS_FIXEDWIDTH | TCS_FLATBUTTONS;

// Looks through the direct children only. The 16-character buffer just holds the 15 characters of
// the up-down class name and its terminator.
HWND UpDownChild(HWND tab) {
  for (HWND c = ::GetWindow(tab, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    WCHAR name[16] = {};
    ::GetClassNameW(c, name, 16);
    if (CString(name) == UPDOWN_CLASSW) return c;
  }
  return nullptr;
}
}  // namespace

// ---- CLuTabCtrl -------------------------------------------------------------------------------

// Black behind black tab labels would hide them: without background-color
// the row takes the system face colour.
CLuTabCtrl::CLuTabCtrl() : backColor(GetSysColor(COLOR_BTNFACE)) { styleClass = u"tabctrl"; }

// The window goes here rather than in a base destructor, while the object is still a CLuTabCtrl
// and its message handlers still apply.
CLuTabCtrl::~CLuTabCtrl() {
  tabImage.Destroy();
  if (m_hWnd) DestroyWindow();
}

const platform::mfc::MessageMap& CLuTabCtrl::GetThisMessageMap() {
  using namespace platform::mfc;
  static const MessageMap map(&CTabCtrl::GetThisMessageMap, {
      NotifyReflect(TCN_SELCHANGE, &CLuTabCtrl::OnSelChange),
      On<WM_ERASEBKGND>(&CLuTabCtrl::OnEraseBkgnd),
      On<WM_PAINT>(&CLuTabCtrl::OnPaint),
  });
  return map;
}

const char16_t* const* CLuTabCtrl::AttributesRead() const {
  static const char16_t* const names[] = {u"transparent", u"background-color", u"image", nullptr};
  return names;
}

int CLuTabCtrl::preCreateControl() {
  CLuWidget::preCreateControl();
  isContainer = true;
  transparent = fettle::attr::IsTrue(*this, u"transparent");
  fettle::attr::ColorIfPresent(*this, u"background-color", backColor);
  return 0;
}

int CLuTabCtrl::CreateControl() {
  CLuWidget::CreateControl();
  if (m_hWnd) return 0;
  CWnd* parentWnd = ParentWnd();
  if (!parentWnd || !Create(kTabStyle, WidgetRect(), parentWnd, controlId)) return 0;
  SetExtendedStyle(TCS_EX_FLATSEPARATORS);
  CreateChildControl();
  if (!visible) ShowWindow(SW_HIDE);
  Invalidate();
  UpdateWindow();
  return 0;
}

int CLuTabCtrl::CreateChildControl() {
  if (!m_hWnd) return 0;
  // The host drives children again after CreateControl: the tabs are built
  // anew, never twice.
  const int sel = GetItemCount() > 0 ? GetCurSel() : 0;
  DeleteAllItems();
  for (int i = 0; i < GetChildCount(); ++i) {
    CLuWidget* child = GetChild(i);
    if (!child) continue;
    child->CreateControl();
    auto* page = dynamic_cast<CLuTabItem*>(child);
    // A child that is not a CLuTabItem still gets a tab, with empty text, so that tab and child
    // indexes keep matching.
    TCITEMW plain{TCIF_TEXT, 0, 0, const_cast<LPWSTR>(u""), 0, 0, 0};
    InsertItem(i, page ? &page->item : &plain);
    if (auto* w = static_cast<CWnd*>(child->getwindow()); w && w->m_hWnd) w->ShowWindow(SW_HIDE);
    child->visible = i == 0;
  }
  // A rebuild keeps the user's tab if it still exists: with 2 selected and only two tabs left, 2 <
  // 2 fails and nothing is restored.
  if (sel > 0 && sel < GetItemCount()) SetCurSel(sel);
  // The selected page shows at once: nothing else would show it.
  ShowSelectedPage();
  return 0;
}

void CLuTabCtrl::ShowSelectedPage() {
  const int sel = GetCurSel();
  for (int i = 0; i < GetChildCount(); ++i) {
    CLuWidget* child = GetChild(i);
    if (!child) continue;
    auto* w = static_cast<CWnd*>(child->getwindow());
    child->visible = i == sel;
    if (!w || !w->m_hWnd) continue;
    if (i == sel) {
      w->ShowWindow(SW_SHOW);
      w->Invalidate();
    } else {
      w->ShowWindow(SW_HIDE);
    }
  }
}

// Tabs scrolled out on the left have a left edge of 0 or less and are passed over; the first one
// after them sets lastLeft, which tabs further right then exceed. With left edges -80, 2, 84 and
// 166 the loop tests the first three and returns 1. If no tab qualifies the result is 0.
int CLuTabCtrl::FirstVisibleIndex() {
  const int n = GetItemCount();
  if (n - 1 <= 0) return 0;
  int found = 0, lastLeft = 100000, lastBottom = 0;
  for (int i = 0; i < n - 1; ++i) {
    RECT r{};
    if (!GetItemRect(i, &r)) continue;
    if (r.left > 0 && r.left <= lastLeft && r.bottom > lastBottom) {
      found = i;
      lastLeft = r.left;
      lastBottom = r.bottom;
    }
  }
  return found;
}

void CLuTabCtrl::OnSelChange(NMHDR*, LRESULT* result) {
  ShowSelectedPage();
  if (HWND arrows = UpDownChild(m_hWnd); arrows && ::IsWindow(arrows)) {
    // The arrows learn where the row now starts.
    NMUPDOWN nm{};
    // The arrows are a direct child of this control, so GetParent leads back to it. SendMessageW
    // returns only after handling, so the record may live on the stack.
    nm.hdr.hwndFrom = arrows;
    nm.hdr.idFrom = UINT_PTR(::GetDlgCtrlID(arrows));
    nm.hdr.code = UDN_DELTAPOS;
    nm.iPos = FirstVisibleIndex();
    nm.iDelta = 0;
    if (HWND p = ::GetParent(arrows)) ::SendMessageW(p, WM_NOTIFY, WPARAM(nm.hdr.idFrom), LPARAM(&nm));
  }
  Invalidate();
  if (result) *result = 0;
}

BOOL CLuTabCtrl::OnEraseBkgnd(CDC* dc) {
  HDC hdc = dc ? dc->GetSafeHdc() : nullptr;
  if (!hdc) return TRUE;
  RECT client;
  GetClientRect(&client);
  if (transparent) fettle::CopyParentBackground(hdc, *this, client);
  else platform::paint::FillSolidRect(hdc, client, backColor);
  return TRUE;
}

// Without a readable strip the row keeps the control's own look, as every
// widget does when its picture is missing.
void CLuTabCtrl::OnPaint() {
  if (!skinned || !tabImage.IsValid()) {
    Default();
    return;
  }
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  if (!dc) {
    ::EndPaint(m_hWnd, &ps);
    return;
  }
  const int sel = GetCurSel();
  // A strip 99 high gives quarters of 24: the selected tab reads rows 72 to 96, the others 0 to
  // 24. A strip lower than 4 gives 0, and the tabs are filled with plain colours.
  const int quarter = tabImageHeight / 4;
  const int oldMode = ::SetBkMode(dc, TRANSPARENT);
  for (int i = 0; i < GetItemCount(); ++i) {
    RECT r{};
    if (!GetItemRect(i, &r)) continue;
    const bool selected = i == sel;
    if (selected) ::InflateRect(&r, 2, 2);
    CxImage slice;
    // Unselected tabs show the strip's top quarter, the selected one its bottom quarter.
    const int from = selected ? quarter * 3 : 0;
    if (quarter > 0 && tabImage.Crop(0, from, tabImageWidth, from + quarter, &slice))
      slice.Draw(dc, r, nullptr, true);
    else
      platform::paint::FillSolidRect(dc, r, selected ? RGB(255, 0, 0) : RGB(255, 0, 255));
    auto* page = dynamic_cast<CLuTabItem*>(GetChild(i));
    if (page && page->item.pszText)
      ::DrawTextW(dc, page->item.pszText, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  ::SetBkMode(dc, oldMode);
  ::EndPaint(m_hWnd, &ps);
}

int CLuTabCtrl::LoadSkin(bool reload, bool skinnedLook) {
  skinned = skinnedLook;
  // Dropped before any load, so that after a failed or skipped load IsValid is false and OnPaint
  // leaves the row to the control.
  tabImage.Destroy();
  if (reload && fettle::attr::Present(*this, u"image") &&
      fettle::LoadSkinPicture(tabImage, fettle::SkinFile(Get(u"image")))) {
    tabImageWidth = int(tabImage.GetWidth());
    tabImageHeight = int(tabImage.GetHeight());
  }
  CLuWidget::LoadSkin(reload, skinnedLook);
  if (m_hWnd) Invalidate();
  return 0;
}

// Adds the gap above the first tab again below it: a tab from 2 to 22 gives 24. Without a window
// or a tab the offset is 0.
int CLuTabCtrl::TabRowOffset() {
  RECT r{};
  if (!m_hWnd || !GetItemRect(0, &r)) return 0;
  return r.top + r.bottom;
}

// A page without a size of its own fills the area below the tab row.
int CLuTabCtrl::CalculateLayout() {
  layoutWidth = width;
  layoutHeight = height - TabRowOffset();
  for (int i = 0; i < GetChildCount(); ++i) {
    CLuWidget* child = GetChild(i);
    if (!child) continue;
    if (child->width == 0) child->width = layoutWidth;
    if (child->height == 0) child->height = layoutHeight;
  }
  return CLuWidget::CalculateLayout();
}

int CLuTabCtrl::DoLayout() {
  if (!m_hWnd) return 0;
  RECT target{left, top, left + width, top + height};
  // The control first takes its whole rectangle out of the parent's region. Only the parts that
  // need painting are added back at the end, so an unchanged layout returns early and adds
  // nothing.
  CRgn* parentRgn = parent ? parent->getInvalidateRgn() : nullptr;
  if (parentRgn && parentRgn->GetSafeHandle()) {
    HRGN mine = ::CreateRectRgnIndirect(&target);
    ::CombineRgn(HRGN(parentRgn->GetSafeHandle()), HRGN(parentRgn->GetSafeHandle()), mine, RGN_DIFF);
    ::DeleteObject(mine);
  }
  if (laidOut_ && EqualRect(&target, &lastLayout_)) return 0;
  // When only the size changed, the tabs' pixels stay where they are and their rectangles are cut
  // from the region below. The selected tab is widened by 2, as OnPaint draws it.
  const bool kept = laidOut_ && lastLayout_.left == target.left && lastLayout_.top == target.top;
  MoveWindow(&target, FALSE);
  const int offset = TabRowOffset();
  auto region = std::make_unique<CRgn>();
  region->CreateRectRgn(0, 0, width, height);
  // Lent out only while the children lay out. It must be cleared before returning, because the
  // local owner frees the region then.
  invalidRgn = region.get();
  HRGN rgn = HRGN(region->GetSafeHandle());
  const int sel = GetCurSel();
  for (int i = 0; i < GetChildCount(); ++i) {
    CLuWidget* child = GetChild(i);
    if (!child) continue;
    if (kept) {
      RECT tab{};
      if (GetItemRect(i, &tab)) {
        if (i == sel) ::InflateRect(&tab, 2, 2);
        HRGN t = ::CreateRectRgnIndirect(&tab);
        ::CombineRgn(rgn, rgn, t, RGN_DIFF);
        ::DeleteObject(t);
      }
    }
    // The row's height moves each page down once, however often this runs.
    int& applied = childOffset_[child];
    // With a top of 0 and a row offset of 24 the first pass gives 24, and the next gives 24 - 24 +
    // 24 = 24. If the offset grows to 44, the page moves to 44.
    child->SetTop(child->getTop() - applied + offset);
    applied = offset;
    child->DoLayout();
  }
  // The arrows lie over the tab row, so cutting out the tabs may have removed their area too; it
  // is put back here.
  if (HWND arrows = UpDownChild(m_hWnd)) {
    RECT a;
    ::GetWindowRect(arrows, &a);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&a), 2);
    HRGN t = ::CreateRectRgnIndirect(&a);
    ::CombineRgn(rgn, rgn, t, RGN_OR);
    ::DeleteObject(t);
  }
  ::OffsetRgn(rgn, left, top);
  // The region was built in this control's coordinates and has just been shifted by left and top
  // to match the parent's.
  if (parentRgn && parentRgn->GetSafeHandle())
    ::CombineRgn(HRGN(parentRgn->GetSafeHandle()), HRGN(parentRgn->GetSafeHandle()), rgn, RGN_OR);
  invalidRgn = nullptr;
  lastLayout_ = target;
  laidOut_ = true;
  return 0;
}

// ---- CLuTabItem -------------------------------------------------------------------------------

CLuTabItem::CLuTabItem() { styleClass = u"tabitem"; }

int CLuTabItem::preCreateControl() {
  CLuPanel::preCreateControl();
  tabText_ = Get(u"label");
  item.mask = TCIF_TEXT;
  // Points into tabText_'s own buffer, so the string must live as long as the record is used.
  item.pszText = const_cast<LPWSTR>(tabText_.GetString());
  return 0;
}

// The tab shows the new text in either look.
int CLuTabItem::RefreshLanguage() {
  CLuPanel::RefreshLanguage();
  tabText_ = Get(u"label");
  // Assigning tabText_ can replace its buffer, so the pointer is taken again. Without a window the
  // record simply waits for CreateChildControl to insert it.
  item.pszText = const_cast<LPWSTR>(tabText_.GetString());
  auto* tabs = dynamic_cast<CLuTabCtrl*>(parent);
  if (!tabs || !tabs->m_hWnd) return 0;
  for (int i = 0; i < tabs->GetChildCount(); ++i)
    if (tabs->GetChild(i) == this) tabs->SetItem(i, &item);
  tabs->Invalidate();
  return 0;
}
