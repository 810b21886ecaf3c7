// The balloon: a pop-up window shaped as a rounded box with a tail, closed
// by a timer, by its close box, or by the input its options name.
#include "host/tools/balloonhelp.h"

#include <algorithm>
#include <vector>

#include "host/tools/lutools.h"

namespace {

constexpr UINT_PTR kTimeoutTimer = 1, kWatchTimer = 2;
constexpr UINT kWatchMs = 50;
// Pixel sizes shared by Show, OnPaint and CloseBox; the three must agree, or text and close box
// miss the window's shape.
constexpr int kPad = 8, kTail = 12, kTailOffset = 18, kRound = 12, kCloseSize = 12, kMaxTextWidth = 320;

// Open balloons in launch order, the newest last. The list does not own them.
std::vector<CBalloonHelp*>& Open() {
  static std::vector<CBalloonHelp*> v;
  return v;
}

HFONT MakeFont(bool bold) {
  LOGFONTW lf{};
  if (HGDIOBJ gui = GetStockObject(DEFAULT_GUI_FONT)) GetObjectW(gui, sizeof lf, &lf);
  if (bold) lf.lfWeight = FW_BOLD;
  return CreateFontIndirectW(&lf);
}

SIZE Measure(HDC dc, HFONT font, const CString& text) {
  if (text.IsEmpty()) return SIZE{0, 0};
  HGDIOBJ old = SelectObject(dc, font);
  RECT r{0, 0, kMaxTextWidth, 0};
  DrawTextW(dc, text, -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, old);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

// Both fonts are deleted at the end of the scope, so they must be selected out of the DC by then.
struct Fonts {
  HFONT bold = MakeFont(true), plain = MakeFont(false);
  ~Fonts() {
    if (bold) DeleteObject(bold);
    if (plain) DeleteObject(plain);
  }
};

}  // namespace

const platform::mfc::MessageMap& CBalloonHelp::GetThisMessageMap() {
  using namespace platform::mfc;
  static const MessageMap map(&CWnd::GetThisMessageMap, {
      On<WM_PAINT>(&CBalloonHelp::OnPaint),
      On<WM_TIMER>(&CBalloonHelp::OnTimer),
      On<WM_LBUTTONDOWN>(&CBalloonHelp::OnLButtonDown),
      On<WM_LBUTTONUP>(&CBalloonHelp::OnLButtonUp),
      On<WM_RBUTTONDOWN>(&CBalloonHelp::OnRButtonDown),
      On<WM_RBUTTONUP>(&CBalloonHelp::OnRButtonUp),
      On<WM_MBUTTONDOWN>(&CBalloonHelp::OnMButtonDown),
      On<WM_MBUTTONUP>(&CBalloonHelp::OnMButtonUp),
      On<WM_DESTROY>(&CBalloonHelp::OnDestroy),
  });
  return map;
}

CBalloonHelp::~CBalloonHelp() {
  auto& v = Open();
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

// Opens a balloon whose tail points at anchor, given in the parent's client coordinates or,
// without a parent window, in screen coordinates. The object is allocated here and deletes itself
// once its window is destroyed. A timeout of 0 sets no time limit.
bool CBalloonHelp::LaunchBalloon(const CString& title, const CString& content, const CPoint& anchor, int icon,
                                 unsigned options, CWnd* parent, const CString& url, unsigned timeout) {
  CPoint at = anchor;
  if (parent && parent->GetSafeHwnd()) {
    if (!::IsWindow(parent->GetSafeHwnd())) return false;
    parent->ClientToScreen(&at);
  }
  auto* b = new CBalloonHelp;
  b->title_ = title;
  b->content_ = content;
  b->url_ = url;
  b->options_ = options;
  b->icon_ = icon;
  if (!b->Show(at)) {
    delete b;
    return false;
  }
  if (timeout) b->SetTimer(kTimeoutTimer, timeout);
  return true;
}

int CBalloonHelp::OpenCount() { return int(Open().size()); }

void CBalloonHelp::CloseAll() {
  // A copy, because closing a balloon removes it from the list being walked.
  auto v = Open();
  for (CBalloonHelp* b : v) b->Close();
}

CString CBalloonHelp::LastTitle() { return Open().empty() ? CString() : Open().back()->title_; }
CString CBalloonHelp::LastContent() { return Open().empty() ? CString() : Open().back()->content_; }

CRect CBalloonHelp::CloseBox() const {
  CRect c;
  GetClientRect(&c);
  // In a client area 200 wide the box spans x 180 to 192 and y 18 to 30.
  return CRect(c.right - kPad - kCloseSize, kTail + kPad - 2, c.right - kPad, kTail + kPad - 2 + kCloseSize);
}

bool CBalloonHelp::Show(const CPoint& screenAnchor) {
  Fonts fonts;
  HDC screen = ::GetDC(nullptr);
  SIZE t = Measure(screen, fonts.bold, title_), c = Measure(screen, fonts.plain, content_);
  ::ReleaseDC(nullptr, screen);
  const bool closeBox = options_ & unSHOW_CLOSE_BUTTON;
  // The title row needs room for the close box. A 100 by 16 title over a 150 by 32 content, with
  // close box, gives max(120, 150) + 16 = 166 wide and 16 + 32 + 4 + 16 = 68 high, plus 12 for the
  // tail.
  int w = std::max<int>(t.cx + (closeBox ? kCloseSize + kPad : 0), c.cx) + 2 * kPad;
  w = std::max(w, kTailOffset + 2 * kTail + kPad);
  int h = t.cy + c.cy + (t.cy && c.cy ? kPad / 2 : 0) + 2 * kPad;
  h = std::max(h, kCloseSize + 2 * kPad);
  // The tip of the tail sits on the anchor; the body hangs below it.
  int x = screenAnchor.x - kTailOffset, y = screenAnchor.y;
  RECT work = CLuTools::GetWorkArea();
  // The inner max keeps clamp's upper bound from falling below the lower one when the balloon is
  // wider than the work area. With a work area of 0 to 1920, w 166 and an anchor at 1900, x
  // becomes 1754 and the tip stays on the anchor at 146.
  x = std::clamp<int>(x, work.left, std::max<int>(work.left, work.right - w));
  DWORD ex = WS_EX_TOOLWINDOW | ((options_ & unSHOW_TOPMOST) ? WS_EX_TOPMOST : 0);
  if (!CreateEx(ex, AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW)), u"", WS_POPUP, x, y, w, h + kTail,
                nullptr, nullptr))
    return false;
  // Body and tail as the window's shape.
  int tipX = std::clamp<int>(screenAnchor.x - x, kRound, w - kRound);
  // The tail reaches one pixel into the body, so the two regions join without a gap.
  POINT tail[3] = {{tipX, 0}, {tipX, kTail + 1}, {std::min(tipX + kTail, w - kRound / 2), kTail + 1}};
  HRGN body = CreateRoundRectRgn(0, kTail, w + 1, h + kTail + 1, kRound, kRound);
  HRGN tip = CreatePolygonRgn(tail, 3, WINDING);
  if (body && tip) CombineRgn(body, body, tip, RGN_OR);
  if (tip) DeleteObject(tip);
  // On success the system owns the region, so it is not deleted here.
  if (body) SetWindowRgn(body, FALSE);
  Open().push_back(this);
  ::GetCursorPos(&startCursor_);
  ::GetKeyboardState(startKeys_);
  // The balloon is shown without activation, so key presses normally go elsewhere; a timer polls
  // instead and compares with the cursor and keys just recorded.
  SetTimer(kWatchTimer, kWatchMs);
  ::SetWindowPos(m_hWnd, (options_ & unSHOW_TOPMOST) ? HWND_TOPMOST : HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  return true;
}

void CBalloonHelp::Close() {
  if (closing_ || !m_hWnd) return;
  // Guards against a second call while DestroyWindow is running. The object may be gone when Close
  // returns, so callers touch no member afterwards.
  closing_ = true;
  DestroyWindow();  // PostNcDestroy deletes us
}

void CBalloonHelp::OnDestroy() {
  KillTimer(kTimeoutTimer);
  KillTimer(kWatchTimer);
  auto& v = Open();
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  Default();
}

void CBalloonHelp::OnPaint() {
  CPaintDC pdc(this);
  HDC dc = pdc.m_hDC;
  CRect c;
  GetClientRect(&c);
  Fonts fonts;
  HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_INFOBK));
  HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_INFOTEXT));
  HRGN shape = CreateRectRgn(0, 0, 0, 0);
  // GetWindowRgn fills an existing region, hence the empty one above, and returns 0 when the
  // window has none; then a plain rectangle is drawn.
  if (shape && GetWindowRgn(shape) != 0) {
    FillRgn(dc, shape, face);
    FrameRgn(dc, shape, frame, 1, 1);
  } else {
    FillRect(dc, &c, face);
    FrameRect(dc, &c, frame);
  }
  if (shape) DeleteObject(shape);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
  const bool closeBox = options_ & unSHOW_CLOSE_BUTTON;
  RECT r{kPad, kTail + kPad, c.right - kPad - (closeBox ? kCloseSize + kPad : 0), c.bottom - kPad};
  if (!title_.IsEmpty()) {
    HGDIOBJ old = SelectObject(dc, fonts.bold);
    RECT tr = r;
    int th = DrawTextW(dc, title_, -1, &tr, DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    r.top += th + kPad / 2;
  }
  // Show reserved close box room only in the title row.
  r.right = c.right - kPad;
  if (!content_.IsEmpty()) {
    HGDIOBJ old = SelectObject(dc, fonts.plain);
    DrawTextW(dc, content_, -1, &r, DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
  }
  if (closeBox) {
    CRect x = CloseBox();
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_INFOTEXT));
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x.left + 2, x.top + 2, nullptr);
    LineTo(dc, x.right - 2, x.bottom - 2);
    // LineTo leaves out its end point, hence the uneven offsets: both strokes cover 8 pixels in
    // the 12 pixel box.
    MoveToEx(dc, x.right - 3, x.top + 2, nullptr);
    LineTo(dc, x.left + 1, x.bottom - 2);
    SelectObject(dc, old);
    DeleteObject(pen);
  }
  DeleteObject(face);
  DeleteObject(frame);
}

// Runs on the watch timer and closes on mouse movement beyond 2 pixels on either axis or on a key
// or button named by the options.
void CBalloonHelp::Watch() {
  POINT p{};
  if ((options_ & unCLOSE_ON_MOUSE_MOVE) && ::GetCursorPos(&p) &&
      (std::abs(p.x - startCursor_.x) > 2 || std::abs(p.y - startCursor_.y) > 2)) {
    Close();
    return;
  }
  BYTE keys[256]{};
  if (!::GetKeyboardState(keys)) return;
  // The high bit marks a key that is down. It counts only if it was up in startKeys_, so a key
  // still held from the launch does not close the balloon.
  auto pressed = [&](int vk) { return (keys[vk] & 0x80) && !(startKeys_[vk] & 0x80); };
  if (options_ & unCLOSE_ON_KEYPRESS) {
    for (int vk = 8; vk < 256; ++vk) {
      if (vk == VK_LBUTTON || vk == VK_RBUTTON || vk == VK_MBUTTON) continue;
      if (pressed(vk)) {
        Close();
        return;
      }
    }
  }
  // Also sees presses over the program's other windows, which the handlers below do not receive.
  if (((options_ & unCLOSE_ON_LBUTTON_DOWN) && pressed(VK_LBUTTON)) ||
      ((options_ & unCLOSE_ON_RBUTTON_DOWN) && pressed(VK_RBUTTON)) ||
      ((options_ & unCLOSE_ON_MBUTTON_DOWN) && pressed(VK_MBUTTON))) {
    Close();
    return;
  }
  // Keys held at launch count again once released.
  for (int vk = 0; vk < 256; ++vk) startKeys_[vk] &= keys[vk];
}

// Close or Watch may delete the object, so nothing follows them.
void CBalloonHelp::OnTimer(UINT_PTR id) {
  if (id == kTimeoutTimer) Close();
  else if (id == kWatchTimer) Watch();
  else Default();
}

// Without the close-on-press option, only a press within the close box closes the balloon.
void CBalloonHelp::OnLButtonDown(UINT, CPoint pt) {
  if ((options_ & unCLOSE_ON_LBUTTON_DOWN) || ((options_ & unSHOW_CLOSE_BUTTON) && CloseBox().PtInRect(pt))) Close();
}
void CBalloonHelp::OnLButtonUp(UINT, CPoint) {
  if (options_ & unCLOSE_ON_LBUTTON_UP) Close();
}
void CBalloonHelp::OnRButtonDown(UINT, CPoint) {
  if (options_ & unCLOSE_ON_RBUTTON_DOWN) Close();
}
void CBalloonHelp::OnRButtonUp(UINT, CPoint) {
  if (options_ & unCLOSE_ON_RBUTTON_UP) Close();
}
void CBalloonHelp::OnMButtonDown(UINT, CPoint) {
  if (options_ & unCLOSE_ON_MBUTTON_DOWN) Close();
}
void CBalloonHelp::OnMButtonUp(UINT, CPoint) {
  if (options_ & unCLOSE_ON_MBUTTON_UP) Close();
}
