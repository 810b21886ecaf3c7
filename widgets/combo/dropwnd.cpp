// The drop-down window, its list and its scroll bar. Sections: the window
// (creation, sizing, capture between the children); the list; the bar.
#include "widgets/combo/dropwnd.h"

#include <algorithm>
#include <cmath>

#include "widgets/kit/backbuffer.h"
#include "widgets/kit/strip.h"
#include "widgets/kit/windowwidget.h"

namespace {

// Rounds to the nearest whole number, halves away from zero: 7 / 2 gives 4. A zero divisor gives
// 0.
int RoundDiv(long long num, long long den) {
  if (den == 0) return 0;
  const double v = double(num) / double(den);
  return int(std::lround(v));
}

HCURSOR Arrow() { return ::LoadCursorW(nullptr, IDC_ARROW); }

}  // namespace

// ---- The window --------------------------------------------------------------------------------

CDropWnd::CDropWnd(CAdvComboBox* owner, const std::vector<ItemRecord>& items, DWORD lookFlags)
    : owner_(owner), items_(items), lookFlags_(lookFlags) {}

// Destroying the window here, while list_ and bar_ still exist, lets OnDestroy use them.
CDropWnd::~CDropWnd() {
  if (m_hWnd) DestroyWindow();
}

const platform::mfc::MessageMap& CDropWnd::GetThisMessageMap() {
  using namespace platform::mfc;
  // A double-click is handled as a plain press, so a quick second click is not lost.
  static const MessageMap map(&CWnd::GetThisMessageMap, {
      On<WM_PAINT>(&CDropWnd::OnPaint),
      On<WM_ERASEBKGND>(&CDropWnd::OnEraseBkgnd),
      On<WM_MOUSEMOVE>(&CDropWnd::OnMouseMove),
      On<WM_LBUTTONDOWN>(&CDropWnd::OnLButtonDown),
      On<WM_LBUTTONDBLCLK>(&CDropWnd::OnLButtonDown),
      On<WM_LBUTTONUP>(&CDropWnd::OnLButtonUp),
      On<WM_ACTIVATEAPP>(&CDropWnd::OnActivateApp),
      On<WM_SIZE>(&CDropWnd::OnSize),
      On<WM_DESTROY>(&CDropWnd::OnDestroy),
      Message(ACBM_TAKECAPTURE, &CDropWnd::OnTakeCapture),
      Message(ACBM_RELEASECAPTURE, &CDropWnd::OnReleaseCapture),
  });
  return map;
}

// Keeps the pointers only, so the pictures must outlive the window. Create hands them to the bar,
// so this has to be called before it.
void CDropWnd::SetImages(const CxImage* up, const CxImage* down, const CxImage* track, const CxImage* background) {
  images_[0] = up, images_[1] = down, images_[2] = track, images_[3] = background;
}

// Builds the window hidden at the starting size, then the bar and the list. The list's row height
// is needed before the final size can be worked out. Filling the list and linking the bar come
// last, because LinkList reads the row count and the page from the list. Show makes the result
// visible.
BOOL CDropWnd::Create(const RECT& start, const CRect& comboScreen, CWnd* ownerTop) {
  // A pop-up in screen coordinates that never activates: the keyboard and
  // the wheel stay with the combo box.
  const int x = start.left, y = start.top;
  const int startW = start.right - start.left, startH = start.bottom - start.top;
  if (!CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, AfxRegisterWndClass(0, Arrow()), u"",
                WS_POPUP | WS_BORDER, x, y, std::max(startW, 1), std::max(startH, 1),
                ownerTop ? ownerTop->m_hWnd : nullptr, nullptr))
    return FALSE;
  const int barW = GetSystemMetrics(SM_CXVSCROLL);
  CRect client;
  GetClientRect(&client);
  barRect_ = CRect(std::max<LONG>(0, client.right - barW), 0, client.right,
                   std::max<LONG>(0, client.bottom - GetSystemMetrics(SM_CYVSCROLL)));
  bar_ = std::make_unique<CDropScrollBar>();
  if (!bar_->Create(barRect_, this, kBarId)) return FALSE;
  // The list is given the bar's address, so the bar must exist first.
  list_ = std::make_unique<CDropListBox>(owner_, bar_.get(), lookFlags_);
  CRect lr(x, y, x + startW - barW, y + startH);
  ScreenToClient(&lr);
  listRect_ = lr;
  if (!list_->Create(listRect_, this, kListId)) return FALSE;

  const int h = std::max(1, list_->RowHeight());
  const int n = int(items_.size());
  // Full height for all rows plus two pixels: 5 rows of 16 make 82. An empty list gives 2, which
  // is turned into 0 further down.
  const int H = n * h + 2;
  const int S = GetSystemMetrics(SM_CYSCREEN), W = GetSystemMetrics(SM_CXSCREEN);
  const int T = comboScreen.top;
  int top = y, height = 0;
  // With too few whole rows between y and the bottom of the screen, the list opens upwards, its
  // lower edge meeting the combo box's top. Otherwise it opens downwards from y.
  if ((S - y) / h < kDropMinRowsBelow) {
    if (n > kDropMaxRows) {
      top = std::max(0, T - kDropMaxRows * h - 2);
      height = T - top;
    } else {
      top = std::max(0, T - H);
      height = std::min(H, T - top);
      barVisible_ = false;
    }
  } else if (n > kDropMaxRows) {
    // More rows than the limit: the height stops at the limit or near the screen's bottom, and the
    // bar stays visible to reach the rest.
    height = std::min(kDropMaxRows * h, S - y) + 2;
  } else if (y + H > S) {
    // Few rows, yet they run off the screen, so the height is cut and the bar kept. With S = 1080,
    // y = 1000 and H = 162, the height becomes 80.
    height = S - y;
  } else {
    height = H;
    barVisible_ = false;
  }
  // As wide as the widest text needs, never narrower than the combo box.
  int widest = 0;
  if (CDC* dc = list_->GetDC()) {
    // Measured in the combo box's font, the one DrawItem uses; the device context's default font
    // would give other widths. The old font goes back before the context is released.
    HGDIOBJ old = owner_ && owner_->GetComboFont() ? dc->SelectObject(owner_->GetComboFont()) : nullptr;
    for (const ItemRecord& it : items_) {
      SIZE sz{};
      ::GetTextExtentPoint32W(dc->m_hDC, it.text.GetString(), it.text.GetLength(), &sz);
      widest = std::max<int>(widest, sz.cx);
    }
    if (old) ::SelectObject(dc->m_hDC, old);
    list_->ReleaseDC(dc);
  }
  // Room for the bar is added even when it is hidden. A widest text of 200 with a 17 pixel bar
  // gives 225.
  int width = widest + barW + 8;
  if (width < startW) width = startW;
  int left = x;
  // Shifts the window left to stay on the screen: left 1800 and width 225 on a 1920 pixel screen
  // give 1695. If that reaches the left edge, the width is capped at the screen's.
  if (left + width > W) left = W - width;
  if (left < 0) left = 0;
  if (left == 0) width = std::min(width, W);
  if (height == 2) height = 0;
  if (!barVisible_) bar_->ShowWindow(SW_HIDE);
  // Resizing runs OnSize, which places both children, so barVisible_ has to be final by now.
  SetWindowPos(HWND_TOPMOST, left, top, width, std::max(height, 0), SWP_NOACTIVATE);
  list_->Fill(items_);
  bar_->SetImages(images_[0], images_[1], images_[2], images_[3]);
  bar_->LinkList(list_.get());
  return TRUE;
}

void CDropWnd::Show() {
  if (!m_hWnd) return;
  SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  // Taken once shown, so that a real screen's grab has a window to hold.
  SetCapture();
}

// Also runs while Create is still at work, when the children may not exist yet; hence the null and
// handle checks.
void CDropWnd::OnSize(UINT, int cx, int cy) {
  const int barW = GetSystemMetrics(SM_CXVSCROLL);
  if (barVisible_) {
    listRect_ = CRect(0, 0, std::max(0, cx - barW), cy);
    barRect_ = CRect(std::max(0, cx - barW), 0, cx, cy);
  } else {
    listRect_ = CRect(0, 0, cx, cy);
    // An empty rectangle contains no point, so hit tests never choose the hidden bar.
    barRect_.SetRectEmpty();
  }
  if (list_ && list_->m_hWnd) list_->MoveWindow(&listRect_, TRUE);
  if (bar_ && bar_->m_hWnd) {
    if (barVisible_) bar_->MoveWindow(&barRect_, TRUE);
    if (list_ && list_->m_hWnd) {
      CRect lc;
      list_->GetClientRect(&lc);
      // A page counts whole rows only: 130 pixels at 16 a row give 8.
      bar_->SetPage(lc.Height() / std::max(1, list_->RowHeight()));
    }
  }
}

// Constructing and destroying the CPaintDC validates the window, which stops further WM_PAINT
// messages. The children do the visible drawing.
void CDropWnd::OnPaint() { CPaintDC dc(this); }

// The mouse capture is passed around like a baton between the window, the list and the bar. The
// window holds it while the pointer is over neither child, which lets it see presses outside the
// drop-down. Here it goes to the child under the pointer, and the child returns it when the
// pointer leaves.
void CDropWnd::OnMouseMove(UINT, CPoint p) {
  if (list_ && list_->m_hWnd && listRect_.PtInRect(p)) {
    ::SetCursor(Arrow());
    ::ReleaseCapture();
    if (bar_ && bar_->m_hWnd) bar_->SendMessage(ACBM_RELEASECAPTURE);
    list_->SendMessage(ACBM_TAKECAPTURE);
  } else if (barVisible_ && bar_ && bar_->m_hWnd && barRect_.PtInRect(p)) {
    ::SetCursor(Arrow());
    ::ReleaseCapture();
    if (list_ && list_->m_hWnd) list_->SendMessage(ACBM_RELEASECAPTURE);
    bar_->SendMessage(ACBM_TAKECAPTURE);
  } else {
    Default();
  }
}

void CDropWnd::OnLButtonDown(UINT flags, CPoint p) {
  CRect client;
  GetClientRect(&client);
  if (!client.PtInRect(p)) {
    ::ReleaseCapture();
    // Posted, not sent, so this handler finishes before the combo box acts on the close.
    if (owner_ && owner_->m_hWnd) owner_->PostMessage(ACBM_CLOSEUP);
    return;
  }
  ForwardToChild(WM_LBUTTONDOWN, flags, p);
}

// A press or release that reached the window while the capture was still
// its own (both queued before the move was handled) goes on to the child
// under it, which takes the capture.
void CDropWnd::OnLButtonUp(UINT flags, CPoint p) { ForwardToChild(WM_LBUTTONUP, flags, p); }

// Takes a point in this window's coordinates and makes it relative to the child: x = 110 over a
// bar starting at 103 arrives as 7. If no child is under the point, the message is dropped and the
// capture stays put.
void CDropWnd::ForwardToChild(UINT msg, UINT flags, CPoint p) {
  CWnd* child = nullptr;
  CPoint at = p;
  if (list_ && list_->m_hWnd && listRect_.PtInRect(p)) {
    child = list_.get();
    at.Offset(-listRect_.left, -listRect_.top);
  } else if (barVisible_ && bar_ && bar_->m_hWnd && barRect_.PtInRect(p)) {
    child = bar_.get();
    at.Offset(-barRect_.left, -barRect_.top);
  }
  if (!child) return;
  ::ReleaseCapture();
  child->SendMessage(ACBM_TAKECAPTURE);
  child->SendMessage(msg, flags, MAKELPARAM(WORD(SHORT(at.x)), WORD(SHORT(at.y))));
}

// The pop-up never becomes active itself, so it cannot rely on losing activation; a switch to
// another application is the signal to close.
void CDropWnd::OnActivateApp(BOOL active, DWORD) {
  if (!active && owner_ && owner_->m_hWnd) owner_->PostMessage(ACBM_CLOSEUP);
}

void CDropWnd::OnDestroy() {
  // The capture may be with a child, so both cases are checked. A capture held by an unrelated
  // window is left alone.
  const HWND cap = ::GetCapture();
  if (cap && (cap == m_hWnd || ::IsChild(m_hWnd, cap))) ::ReleaseCapture();
  if (list_ && list_->m_hWnd) list_->DestroyWindow();
  Default();
}

LRESULT CDropWnd::OnTakeCapture(WPARAM, LPARAM) {
  SetCapture();
  return 0;
}

LRESULT CDropWnd::OnReleaseCapture(WPARAM, LPARAM) {
  // ReleaseCapture acts on whichever window of the thread has the capture, so ownership is tested
  // first. Otherwise a late message could take it from the window that has just received it.
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  return 0;
}

// ---- The list ----------------------------------------------------------------------------------

CDropListBox::CDropListBox(CAdvComboBox* owner, CDropScrollBar* bar, DWORD lookFlags)
    : colors{GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_WINDOWTEXT),
             GetSysColor(COLOR_HIGHLIGHTTEXT), GetSysColor(COLOR_GRAYTEXT)},
      owner_(owner),
      bar_(bar),
      lookFlags_(lookFlags) {}

const platform::mfc::MessageMap& CDropListBox::GetThisMessageMap() {
  using namespace platform::mfc;
  static const MessageMap map(&CListBox::GetThisMessageMap, {
      On<WM_CREATE>(&CDropListBox::OnCreate),
      On<WM_ERASEBKGND>(&CDropListBox::OnEraseBkgnd),
      On<WM_MOUSEMOVE>(&CDropListBox::OnMouseMove),
      On<WM_LBUTTONDOWN>(&CDropListBox::OnLButtonDown),
      On<WM_LBUTTONDBLCLK>(&CDropListBox::OnLButtonDown),
      On<WM_LBUTTONUP>(&CDropListBox::OnLButtonUp),
      On<WM_DESTROY>(&CDropListBox::OnDestroy),
      Message(ACBM_TAKECAPTURE, &CDropListBox::OnTakeCapture),
      Message(ACBM_RELEASECAPTURE, &CDropListBox::OnReleaseCapture),
  });
  return map;
}

BOOL CDropListBox::Create(const RECT& rect, CWnd* parent, UINT id) {
  // The list is unsorted, so row numbers match the indexes in records_. LBS_NOINTEGRALHEIGHT keeps
  // the list box from shrinking to whole rows, so it fills the rectangle it is given.
  return CListBox::Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT, rect, parent, id);
}

int CDropListBox::OnCreate(LPCREATESTRUCT) {
  // The list box must finish its own creation before it can accept a font; -1 reports failure and
  // stops the creation.
  if (Default() == -1) return -1;
  if (owner_) SetFont(owner_->GetComboFont(), FALSE);
  return 0;
}

void CDropListBox::OnDestroy() {
  // The rows hold addresses of the records, so the list box finishes its own teardown before the
  // records are freed.
  Default();
  records_.clear();
}

// Expects an empty list box, because rows are added without removing earlier ones. The records are
// separate heap objects, so their addresses would hold even if the vector moved its contents.
void CDropListBox::Fill(const std::vector<ItemRecord>& items) {
  records_.clear();
  records_.reserve(items.size());
  for (const ItemRecord& it : items) {
    records_.push_back(std::make_unique<ItemRecord>(it));
    // Without LBS_HASSTRINGS the list keeps only the data: the record.
    AddString(reinterpret_cast<LPCWSTR>(records_.back().get()));
  }
}

// Returns null for any index out of range, so callers can pass in a result of RowAt or GetCurSel
// unchecked, including -1.
const ItemRecord* CDropListBox::Entry(int index) const {
  if (index < 0 || index >= int(records_.size())) return nullptr;
  return records_[std::size_t(index)].get();
}

// Without a window, or when the list box reports an error, the default height is used, so layout
// can still divide the space into rows.
int CDropListBox::RowHeight() const {
  const int h = m_hWnd ? GetItemHeight(0) : 0;
  return h > 0 ? h : platform::controls::DefaultItemHeight();
}

void CDropListBox::DrawItem(LPDRAWITEMSTRUCT dis) {
  if (!dis || !dis->hDC) return;
  // For an empty list the system can pass an item ID of -1, for which Entry gives null and nothing
  // is drawn.
  const ItemRecord* e = Entry(int(dis->itemID));
  if (!e) return;
  HDC dc = dis->hDC;
  CDC* cdc = CDC::FromHandle(dc);
  const bool selected = dis->itemState & ODS_SELECTED;
  COLORREF textColor;
  if (!selected) {
    cdc->FillSolidRect(&dis->rcItem, colors.normalBack);
    textColor = e->disabled ? colors.disabledText : colors.text;
  } else if (!e->disabled) {
    cdc->FillSolidRect(&dis->rcItem, colors.selectedBack);
    textColor = colors.selectedText;
  } else {
    textColor = colors.disabledText;
  }
  const int oldMode = ::SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColor = ::SetTextColor(dc, textColor);
  // The context belongs to the caller, so the font, text colour and background mode are put back
  // after drawing.
  HGDIOBJ oldFont = owner_ && owner_->GetComboFont() ? ::SelectObject(dc, HFONT(*owner_->GetComboFont())) : nullptr;
  RECT r = dis->rcItem;
  r.left += 2;
  ::DrawTextW(dc, e->text.GetString(), e->text.GetLength(), &r, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
  if (oldFont) ::SelectObject(dc, oldFont);
  ::SetTextColor(dc, oldColor);
  ::SetBkMode(dc, oldMode);
}

// With top row 5 and rows of 16 pixels, y = 40 gives 5 + 2 = 7. The result can lie past the last
// row; Entry turns that into null.
int CDropListBox::RowAt(CPoint p) const {
  if (p.y < 0) return -1;
  return GetTopIndex() + p.y / std::max(1, RowHeight());
}

// Returns true when the point has left the list and the capture has gone back to the window. The
// caller must then stop handling the message.
bool CDropListBox::HandBack(CPoint p) {
  CRect client;
  GetClientRect(&client);
  if (client.PtInRect(p)) return false;
  ::ReleaseCapture();
  if (CWnd* drop = GetParent()) drop->SendMessage(ACBM_TAKECAPTURE);
  return true;
}

void CDropListBox::OnMouseMove(UINT, CPoint p) {
  if (HandBack(p)) return;
  const int row = RowAt(p);
  const ItemRecord* e = Entry(row);
  if (e && row != GetCurSel() && !e->disabled) SetCurSelSkipping(row);
}

void CDropListBox::OnLButtonDown(UINT, CPoint p) {
  CRect client;
  GetClientRect(&client);
  if (!client.PtInRect(p)) {
    // A press outside the whole drop-down closes it; elsewhere on it the window takes over.
    CWnd* drop = GetParent();
    CPoint at = p;
    // While the list has the capture, p may lie outside it. The point is converted to the window's
    // coordinates to tell the rest of the drop-down from the outside.
    MapWindowPoints(drop, &at, 1);
    CRect dc;
    if (drop) drop->GetClientRect(&dc);
    ::ReleaseCapture();
    if (!drop || !dc.PtInRect(at)) {
      if (owner_ && owner_->m_hWnd) owner_->PostMessage(ACBM_CLOSEUP);
    } else {
      drop->SendMessage(ACBM_TAKECAPTURE);
    }
    return;
  }
  // The press only moves the highlight: the list never takes the focus.
  const int row = RowAt(p);
  const ItemRecord* e = Entry(row);
  if (e && row != GetCurSel() && !e->disabled) SetCurSelSkipping(row);
}

// The release is what commits a choice, and it takes the highlighted row, which need not be the
// one under the pointer. Over a disabled row nothing happens and the drop-down stays open.
void CDropListBox::OnLButtonUp(UINT, CPoint p) {
  if (HandBack(p)) return;
  if (const ItemRecord* under = Entry(RowAt(p)); under && under->disabled) return;
  const int sel = GetCurSel();
  const ItemRecord* chosen = Entry(sel);
  if (chosen && chosen->disabled) return;
  CAdvComboBox* owner = owner_;
  // Posted ahead of the close message, and posted messages keep their order, so the selection is
  // handled before the drop-down closes.
  if (chosen && owner && owner->m_hWnd) owner->PostMessage(ACBM_SELECTITEM, WPARAM(sel));
  ::ReleaseCapture();
  if (owner && owner->m_hWnd) owner->PostMessage(ACBM_CLOSEUP);
}

// Looks for an enabled row in the direction of travel. With rows 2 and 3 disabled, going from 1 to
// 2 lands on 4, and going from 4 to 3 lands on 1. If there is none that way, the disabled index is
// returned and the highlight stays.
int CDropListBox::SetCurSelSkipping(int index) {
  const int count = int(records_.size());
  if (index < 0 || index >= count) return -1;
  const int current = GetCurSel();
  int i = index;
  if (index < current) {
    while (i >= 0 && records_[std::size_t(i)]->disabled) --i;
  } else {
    while (i < count && records_[std::size_t(i)]->disabled) ++i;
  }
  if (i < 0 || i >= count) i = index;
  if (records_[std::size_t(i)]->disabled) return i;
  if (SetCurSel(i) == LB_ERR) return -1;
  // Selecting a row can scroll the list to show it, so the bar is given the new top row.
  if (bar_ && bar_->m_hWnd) bar_->SetPosition(GetTopIndex());
  return i;
}

// moveThumb is false during a drag, when the bar has already put the thumb under the pointer.
void CDropListBox::SetTopIndexAndTrack(int row, bool moveThumb) {
  SetTopIndex(row);
  lastTop_ = row;
  if (!moveThumb || !bar_ || !bar_->m_hWnd) return;
  const SCROLLINFO& si = bar_->Info();
  int pos = row;
  // Keeps the last page full: with nMax 19, a page of 8 and row 15, the position becomes 12.
  if (pos + int(si.nPage) > si.nMax + 1) pos = si.nMax - int(si.nPage) + 1;
  bar_->SetPosition(std::max(si.nMin, pos));
}

LRESULT CDropListBox::OnTakeCapture(WPARAM, LPARAM) {
  SetCapture();
  return 0;
}

LRESULT CDropListBox::OnReleaseCapture(WPARAM, LPARAM) {
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  return 0;
}

// ---- The scroll bar ----------------------------------------------------------------------------

const platform::mfc::MessageMap& CDropScrollBar::GetThisMessageMap() {
  using namespace platform::mfc;
  static const MessageMap map(&CWnd::GetThisMessageMap, {
      On<WM_PAINT>(&CDropScrollBar::OnPaint),
      On<WM_ERASEBKGND>(&CDropScrollBar::OnEraseBkgnd),
      On<WM_MOUSEMOVE>(&CDropScrollBar::OnMouseMove),
      On<WM_LBUTTONDOWN>(&CDropScrollBar::OnLButtonDown),
      On<WM_LBUTTONDBLCLK>(&CDropScrollBar::OnLButtonDblClk),
      On<WM_LBUTTONUP>(&CDropScrollBar::OnLButtonUp),
      On<WM_TIMER>(&CDropScrollBar::OnTimer),
      Message(ACBM_TAKECAPTURE, &CDropScrollBar::OnTakeCapture),
      Message(ACBM_RELEASECAPTURE, &CDropScrollBar::OnReleaseCapture),
  });
  return map;
}

BOOL CDropScrollBar::Create(const RECT& rect, CWnd* parent, UINT id) {
  // CS_DBLCLKS is what makes Windows send the double-click message handled in the map.
  return CWnd::Create(AfxRegisterWndClass(CS_DBLCLKS, Arrow()), u"", WS_CHILD | WS_VISIBLE, rect, parent, id);
}

void CDropScrollBar::SetImages(const CxImage* up, const CxImage* down, const CxImage* track,
                               const CxImage* background) {
  images_[0] = up, images_[1] = down, images_[2] = track, images_[3] = background;
}

// Takes the range from the rows present now, so the list must be filled first. An empty list gives
// nMax -1, which Layout treats as nothing to scroll.
void CDropScrollBar::LinkList(CDropListBox* list) {
  list_ = list;
  info_.nMin = 0;
  info_.nMax = list ? list->GetCount() - 1 : -1;
  int page = 0;
  if (list && list->m_hWnd) {
    CRect lc;
    list->GetClientRect(&lc);
    page = lc.Height() / std::max(1, list->RowHeight());
  }
  info_.nPage = UINT(std::max(page, 0));
  info_.nPos = 0;
  info_.nTrackPos = page;
  Layout();
}

void CDropScrollBar::SetPage(int page) {
  info_.nPage = UINT(std::max(page, 0));
  Layout();
  if (m_hWnd) Invalidate();
}

// Stores the position as given. Layout limits only where the thumb is drawn, so callers do their
// own clamping.
void CDropScrollBar::SetPosition(int pos) {
  info_.nPos = pos;
  Layout();
  if (m_hWnd) Invalidate();
}

// Works out the arrows, the thumb and the pixels per step from info_ and the window size. It also
// resets both arrow states, so a handler that wants a pressed arrow must set it after calling
// Scroll.
void CDropScrollBar::Layout() {
  if (!m_hWnd) return;
  const int h = list_ ? list_->RowHeight() : platform::controls::DefaultItemHeight();
  CRect c;
  GetClientRect(&c);
  c.left += 1;
  const bool cramped = c.Height() < 2 * h;
  const CxImage* upImg = images_[0];
  const CxImage* downImg = images_[1];
  const CxImage* trackImg = images_[2];
  int upH = h, downH = h;
  if (cramped) {
    // Too short for two full arrows: 30 pixels with rows of 16 give two arrows of 14.
    upH = downH = std::max(0, c.Height() / 2 - 1);
  } else if (upImg && upImg->IsValid()) {
    // The picture stacks four states, so one arrow is a quarter of its height.
    upH = int(upImg->GetHeight()) / 4;
    downH = downImg && downImg->IsValid() ? int(downImg->GetHeight()) / 4 : h;
  }
  up_ = CRect(c.left, c.top, c.right, c.top + upH);
  down_ = CRect(c.left, c.bottom - downH, c.right, c.bottom);
  const int t = trackImg && trackImg->IsValid() ? int(trackImg->GetHeight()) / 4 : 0;
  const int travel = std::max(0, int(down_.top - up_.bottom) - t);
  // Steps is 0 when every row fits (and -1 for an empty list): nothing to divide by then.
  const int steps = info_.nMax - info_.nMin - int(info_.nPage) + 1;
  pixelsPerStep_ = steps > 0 ? RoundDiv(travel, steps) : 0;
  if (info_.nMax - info_.nMin < int(info_.nPage)) {
    pixelsPerStep_ = 0;
    upState_ = downState_ = kDisabled;
  } else {
    upState_ = downState_ = kNormal;
  }
  const int pos = std::clamp(info_.nPos - info_.nMin, 0, std::max(steps, 0));
  // Multiplies before dividing, so rounding errors do not add up. With a travel of 148, 12 steps
  // and position 6, the thumb sits 74 pixels below the up arrow.
  const int top = int(up_.bottom) + (steps > 0 ? RoundDiv(static_cast<long long>(travel) * pos, steps) : 0);
  thumb_ = CRect(c.left, top, c.right, top + t);
  if (thumb_.bottom > down_.top) thumb_.OffsetRect(0, down_.top - thumb_.bottom);
  if (thumb_.top < up_.bottom) thumb_.top = up_.bottom;
}

void CDropScrollBar::DrawArrow(HDC dc, const CxImage* img, const CRect& r, int state, COLORREF fallback) const {
  if (r.IsRectEmpty()) return;
  // Slices: hover, normal, pressed, disabled; the first column is not drawn.
  const int slice = state == kHot ? 0 : state == kPressed ? 2 : state == kDisabled ? 3 : 1;
  if (!img || !fettle::DrawStripSlice(dc, *img, 4, slice, r, 1)) CDC::FromHandle(dc)->FillSolidRect(&r, fallback);
}

void CDropScrollBar::OnPaint() {
  CPaintDC pdc(this);
  if (!pdc.m_hDC) return;
  CRect c;
  GetClientRect(&c);
  if (c.IsRectEmpty()) return;
  fettle::BackBuffer buffer(pdc.m_hDC, c.Width(), c.Height());
  HDC dc = buffer.dc();
  if (images_[3] && images_[3]->IsValid()) images_[3]->Draw(dc, c);
  else buffer.cdc()->FillSolidRect(&c, 0xFFFFFF);
  DrawArrow(dc, images_[0], up_, upState_, 0x00FF00);
  DrawArrow(dc, images_[1], down_, downState_, 0x0000FF);
  const CxImage* track = images_[2];
  if (track && fettle::StripSliceHeight(*track, 4) > 0) {
    const int slice = thumbState_ == kNormal ? 1 : thumbState_ == kPressed ? 2 : 0;
    const CRect at(thumb_.left, thumb_.top, thumb_.left + long(track->GetWidth()), thumb_.bottom);
    fettle::DrawStripSlice(dc, *track, 4, slice, at);
  } else if (!thumb_.IsRectEmpty()) {
    buffer.cdc()->FillSolidRect(&thumb_, 0xFFFF00);
  }
  buffer.Present(c.Width(), c.Height());
}

void CDropScrollBar::HandBack() {
  ::ReleaseCapture();
  if (CWnd* drop = GetParent()) drop->SendMessage(ACBM_TAKECAPTURE);
}

// Limits the target so the last page stays full: with nMax 19 and a page of 8, a request for 15
// becomes 12. When everything fits, the limit falls back to nMin.
void CDropScrollBar::Scroll(int to) {
  const int limit = std::max(info_.nMin, info_.nMax - int(info_.nPage) + 1);
  to = std::clamp(to, info_.nMin, limit);
  info_.nPos = to;
  if (list_ && list_->m_hWnd) list_->SetTopIndexAndTrack(to, true);
  else SetPosition(to);
}

void CDropScrollBar::OnMouseMove(UINT flags, CPoint p) {
  CRect c;
  GetClientRect(&c);
  // The old states are kept so that plain pointer movement repaints only when one of them changes.
  const int before[3] = {upState_, downState_, thumbState_};
  // A drag keeps the pointer wherever it goes; otherwise leaving hands it back.
  if (!c.PtInRect(p) && !dragging_) {
    if (!Disabled()) upState_ = downState_ = kNormal;
    thumbState_ = kNormal;
    if (before[0] != upState_ || before[1] != downState_ || before[2] != thumbState_) Invalidate();
    HandBack();
    return;
  }
  if (Disabled()) return;
  upState_ = up_.PtInRect(p) ? kHot : kNormal;
  downState_ = down_.PtInRect(p) ? kHot : kNormal;
  thumbState_ = thumb_.PtInRect(p) ? kHot : kNormal;
  if (dragging_ && (flags & MK_LBUTTON)) {
    const int t = thumb_.Height();
    const int lowest = int(down_.top) - t;
    int top = std::clamp(int(thumb_.top) + int(p.y - last_.y), int(up_.bottom), std::max(int(up_.bottom), lowest));
    last_ = p;
    const int limit = std::max(info_.nMin, info_.nMax - int(info_.nPage) + 1);
    const int travel = lowest - int(up_.bottom);
    // Rows per pixel when a step is under a pixel: the thumb's share of its travel.
    const int at = pixelsPerStep_ > 0 ? (top - int(up_.bottom)) / pixelsPerStep_
                                      : (travel > 0 ? RoundDiv(static_cast<long long>(top - up_.bottom) * (limit - info_.nMin), travel) : 0);
    int pos = info_.nPos;
    // The ends are set outright because the rounded step can miss them: 148 pixels over 10 steps
    // round to 15 each, and 148 / 15 is only 9.
    if (top >= lowest) pos = limit;
    else if (top <= up_.bottom) pos = info_.nMin;
    else pos = info_.nMin + at;
    pos = std::clamp(pos, info_.nMin, limit);
    info_.nPos = pos;
    thumb_.OffsetRect(0, top - thumb_.top);
    thumbState_ = kPressed;
    // Passing false leaves the thumb where the pointer put it; a call to SetPosition would snap it
    // to a row through Layout.
    if (list_ && list_->m_hWnd) list_->SetTopIndexAndTrack(pos, false);
    Invalidate();
    return;
  }
  if (before[0] != upState_ || before[1] != downState_ || before[2] != thumbState_) Invalidate();
}

void CDropScrollBar::OnLButtonDown(UINT, CPoint p) {
  CRect c;
  GetClientRect(&c);
  if (!c.PtInRect(p)) {
    CWnd* drop = GetParent();
    CPoint at = p;
    MapWindowPoints(drop, &at, 1);
    CRect dc;
    if (drop) drop->GetClientRect(&dc);
    ::ReleaseCapture();
    if (!drop || !dc.PtInRect(at)) {
      // Outside the drop-down altogether: it closes, as a press there would.
      if (drop) drop->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(WORD(SHORT(at.x)), WORD(SHORT(at.y))));
    } else {
      drop->SendMessage(ACBM_TAKECAPTURE);
    }
    return;
  }
  // Taken even when the bar is disabled, so the matching release still comes here and hands the
  // capture back.
  SetCapture();
  if (Disabled()) return;
  if (up_.PtInRect(p)) {
    // The first step happens at once and the timer repeats it. repeat_ tells OnTimer which arrow
    // is held, 1 for up and 2 for down.
    repeat_ = 1;
    SetTimer(kRepeatTimer, kRepeatMs);
    Scroll(info_.nPos - 1);
    upState_ = kPressed;
  } else if (down_.PtInRect(p)) {
    repeat_ = 2;
    SetTimer(kRepeatTimer, kRepeatMs);
    Scroll(info_.nPos + 1);
    downState_ = kPressed;
  } else if (thumb_.PtInRect(p)) {
    dragging_ = true;
    last_ = p;
    upState_ = downState_ = thumbState_ = kNormal;
  } else if (p.y >= thumb_.bottom) {
    // A press beside the thumb moves a whole page: from position 3 with a page of 8, down gives
    // 11, while up asks for -5 and Scroll clamps it to nMin.
    Scroll(info_.nPos + int(info_.nPage));
  } else {
    Scroll(info_.nPos - int(info_.nPage));
  }
  Invalidate();
}

void CDropScrollBar::OnTimer(UINT_PTR id) {
  if (id != kRepeatTimer) {
    Default();
    return;
  }
  // A timer message carries no mouse position, so the pointer is read afresh. Off the held arrow
  // the scrolling pauses, and it resumes if the pointer returns before the release.
  POINT p{};
  ::GetCursorPos(&p);
  ScreenToClient(&p);
  if (repeat_ == 1 && up_.PtInRect(p)) {
    Scroll(info_.nPos - 1);
    upState_ = kPressed;
  } else if (repeat_ == 2 && down_.PtInRect(p)) {
    Scroll(info_.nPos + 1);
    downState_ = kPressed;
  } else if (repeat_ == 0) {
    KillTimer(kRepeatTimer);
  }
  Invalidate();
}

void CDropScrollBar::OnLButtonUp(UINT, CPoint p) {
  const bool was = dragging_;
  dragging_ = false;
  repeat_ = 0;
  KillTimer(kRepeatTimer);
  if (!Disabled()) {
    upState_ = up_.PtInRect(p) ? kHot : kNormal;
    downState_ = down_.PtInRect(p) ? kHot : kNormal;
  }
  thumbState_ = kNormal;
  // A drag can leave the thumb between two steps; Layout moves it to the exact place for nPos.
  if (was) Layout();
  Invalidate();
  HandBack();
}

// With the capture the bar also gets moves outside its own area, which is how OnMouseMove notices
// that the pointer has left.
LRESULT CDropScrollBar::OnTakeCapture(WPARAM, LPARAM) {
  SetCapture();
  return 0;
}

LRESULT CDropScrollBar::OnReleaseCapture(WPARAM, LPARAM) {
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  return 0;
}
