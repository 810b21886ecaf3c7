// CNumericEdit and its parts. Sections: messages and parsing; the text box;
// the pop-up button; the spin; the pop-up slider; the control (creation,
// layout, value and range, spin, keys, track bar, the slider's protocol).
#include "widgets/text/numericedit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/controls/updown/updown.h"
#include "widgets/kit/strip.h"

namespace {

// One shadow row and two rows of fill, as OnPaint draws them; Layout takes four pixels from the
// text box, which leaves one row of gap.
constexpr int kTrackHeight = 3;
// The outer width, frame included; Open subtracts the frame on both sides to get the client width.
constexpr int kSliderWidth = 200;
// The thumb's left edge marks the value, so this width is taken off the travel before the scale is
// worked out.
constexpr int kThumbWidth = 6;
constexpr const WCHAR* kSliderClass = u"FettleNumericSlider";

// Held to [lo, hi]; an inverted range gives lo, never undefined behaviour.
int Clamp(int v, int lo, int hi) { return hi < lo ? lo : std::clamp(v, lo, hi); }

// Pixels per unit; 0 for an empty or inverted range, so nothing divides by zero.
double ScaleOf(int pixels, int minimum, int maximum) {
  // The subtraction is done in double because maximum - minimum can overflow an int. For 200
  // pixels and a range of 0 to 100 the scale is 2.
  const double span = double(maximum) - double(minimum);
  return span > 0 ? double(pixels) / span : 0.0;
}

CString Decimal(int v) {
  // The longest result, "-2147483648", needs 11 characters and the terminator.
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", v);
  return CString(buf);
}

// Can be called any number of times: a class that already exists is left alone, since registering
// the same name twice fails. It is called from the constructor, Create and Open, so either window
// can be made first.
bool RegisterClasses() {
  WNDCLASSW wc{};
  if (!::GetClassInfoW(nullptr, CNumericEdit::kClassName, &wc)) {
    // Clears whatever the lookup left in the structure before it is filled in.
    wc = WNDCLASSW{};
    wc.style = CS_VREDRAW | CS_HREDRAW;
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = CNumericEdit::kClassName;
    if (!::RegisterClassW(&wc)) return false;
  }
  if (!::GetClassInfoW(nullptr, kSliderClass, &wc)) {
    wc = WNDCLASSW{};
    wc.style = CS_VREDRAW | CS_HREDRAW;
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_SIZEWE);
    wc.lpszClassName = kSliderClass;
    if (!::RegisterClassW(&wc)) return false;
  }
  return true;
}

// The brush belongs to the system, so it is not deleted here.
void Fill(HDC dc, const RECT& r, int sysColor) { ::FillRect(dc, &r, ::GetSysColorBrush(sysColor)); }

}  // namespace

// ---- Messages and parsing ---------------------------------------------------------------------

const fettle::NumericEditMessages& fettle::NumericMessages() {
  // Windows gives the same number for the same string in every process of the session, so these
  // strings are the protocol and must stay exactly as they are. The initialisers fill the
  // structure by position, so their order must match its fields. The static registers them once,
  // on first use.
  static const NumericEditMessages m{
      ::RegisterWindowMessageW(u"NEM_GETPOS-{C513E47E-D128-4513-8460-B6C944A49131}"),
      ::RegisterWindowMessageW(u"NEM_SETPOS-{D3BF042E-8E1E-403f-8644-CCCB8FDBD80C}"),
      ::RegisterWindowMessageW(u"NEM_GETRANGE-{5474EEB4-6BDC-4a5d-9CCE-7FC29F2BA06E}"),
      ::RegisterWindowMessageW(u"NEM_SETRANGE-{D837739D-9588-4747-AB2C-12BBFEF57138}"),
      ::RegisterWindowMessageW(u"NEM_GETREADONLY-{7399E120-E305-48e0-9CF3-755483B79F87}"),
      ::RegisterWindowMessageW(u"NEM_SETREADONLY-{12B8313F-44D6-4680-A208-19B61186BEC9}"),
      ::RegisterWindowMessageW(u"NEN_CHANGED-{CD9B6FDC-F420-4956-91B0-AB882EC15A89}"),
      ::RegisterWindowMessageW(u"NEM_SHOWPOPUP-{84252E3C-DBD7-4fb6-A56A-160A0D00816A}"),
      ::RegisterWindowMessageW(u"NEM_POPUPSTATECHANGE-{B32E120B-ED89-420a-A757-19A978AFC2A9}"),
  };
  return m;
}

// Reads an optional minus and the digits after it, and stops at the first other character: "12ab"
// gives 12. With no digit at the start, as in "", "-" or " 5", it returns false and leaves out
// alone.
bool fettle::ParseDecimal(const CString& text, int& out) {
  const char16_t* s = text.GetString();
  bool negative = false;
  if (*s == u'-') {
    negative = true;
    ++s;
  }
  long long v = 0;
  bool any = false;
  for (; *s; ++s) {
    if (*s < u'0' || *s > u'9') break;
    any = true;
    // Capping at 2^32 keeps the next multiplication by ten far from overflow, yet stays beyond the
    // int range, so the final clamp still sees an excess: "99999999999" ends as 2147483647.
    v = std::min<long long>(v * 10 + (*s - u'0'), 1LL << 32);
  }
  if (!any) return false;
  if (negative) v = -v;
  out = int(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
  return true;
}

// ---- The text box ----------------------------------------------------------------------------

const platform::mfc::MessageMap& CMyEdit::GetThisMessageMap() {
  using namespace platform::mfc;
  static const MessageMap map(&CReadOnlyEdit::GetThisMessageMap, {
      On<WM_CREATE>(&CMyEdit::OnCreateEdit),
      On<WM_CHAR>(&CMyEdit::OnCharDigits),
      On<WM_KEYDOWN>(&CMyEdit::OnKeyDownArrows),
      ControlReflectEx(EN_CHANGE, &CMyEdit::OnChangeText),
      On<WM_KILLFOCUS>(&CMyEdit::OnKillFocusText),
  });
  return map;
}

int CMyEdit::OnCreateEdit(LPCREATESTRUCT) {
  // The base must finish creating the edit before the balloon is attached; -1 makes the creation
  // of the window fail.
  if (Default() == -1) return -1;
  CreateBalloonTip(GetParent(), CString(), 1, u"Tip");
  return 0;
}

void CMyEdit::OnCharDigits(UINT ch, UINT repeat, UINT flags) {
  // A minus passes at any position, because the text is judged as a whole in OnChangeText. Other
  // characters, control characters except backspace included, beep and are dropped.
  if ((ch >= u'0' && ch <= u'9') || ch == u'-' || ch == VK_BACK) {
    OnChar(ch, repeat, flags);
    return;
  }
  ::MessageBeep(0);
}

void CMyEdit::OnKeyDownArrows(UINT vk, UINT, UINT) {
  if (vk == VK_UP || vk == VK_DOWN) {
    // Up and Down change the value by 1 through the owner, without step_. They never reach
    // Default, so the caret does not move.
    if (auto* owner = dynamic_cast<CNumericEdit*>(GetParent())) owner->StepByKey(vk == VK_UP ? 1 : -1);
    return;
  }
  Default();
}

// Turns each edit of the text into a request to the parent, then makes the text agree with the
// answer. With a range of 0 to 100, typing "150" shows the balloon, sends 150, gets 100 back and
// rewrites the text as "100".
BOOL CMyEdit::OnChangeText() {
  // SetWindowText raises EN_CHANGE again, both from the corrections below and from the parent's
  // SetPos; without the flag this method would re-enter itself.
  if (inChange_ || !m_hWnd) return FALSE;
  inChange_ = true;
  // A message to the parent can end in the destruction of this window, so the later checks use
  // this copy and not the member.
  HWND self = m_hWnd;
  CString text = GetWindowText();
  const int n = text.GetLength();
  // A lone minus is the start of a negative number. It stays as typed and the control keeps its
  // old value until a digit follows or the focus leaves.
  if (text == u"-") {
    inChange_ = false;
    return FALSE;
  }
  int value = 0;
  // A minus typed at the end is taken off again: "12-" becomes "12".
  if (n >= 2 && text.GetString()[n - 1] == u'-') {
    ::MessageBeep(0);
    text = CString(std::u16string(text.GetString(), std::size_t(n - 1)).c_str());
    SetWindowText(text);
    SetSel(text.GetLength(), text.GetLength());
  }
  const bool read = fettle::ParseDecimal(text, value);
  // Longer texts worth zero, such as "00" or "-0", collapse to "0" with a beep. An emptied box
  // becomes "0" silently.
  if ((text.GetLength() >= 2 && read && value == 0) || text.IsEmpty()) {
    if (!text.IsEmpty()) ::MessageBeep(0);
    value = 0;
    SetWindowText(u"0");
    SetSel(1, 1);
  }
  // Once the window is gone no member may be touched, so inChange_ is not reset on these exits.
  if (!::IsWindow(self)) return TRUE;
  HWND parent = ::GetParent(self);
  const auto& msg = fettle::NumericMessages();
  // Zero stands for both ends if the parent does not answer.
  int lo = 0, hi = 0;
  ::SendMessageW(parent, msg.getRange, WPARAM(&lo), LPARAM(&hi));
  // The balloon only informs; the value is still sent, and the parent's ValidatePos decides what
  // becomes of it.
  if (value < lo || value > hi) ShowBalloonTip(true);
  if (!::IsWindow(self)) return TRUE;
  ::SendMessageW(parent, msg.setPos, 0, LPARAM(value));
  if (!::IsWindow(self)) return TRUE;
  // Text the value does not read back as (a paste, a refused value) is shown as the value.
  const int now = int(::SendMessageW(parent, msg.getPos, 0, 0));
  const CString shown = GetWindowText();
  int shownValue = 0;
  // The text is compared as well as the number, because "007" and "12ab" parse to the right value
  // but are not how it is written.
  if (!fettle::ParseDecimal(shown, shownValue) || shownValue != now || shown != Decimal(now)) {
    CString t = Decimal(now);
    SetWindowText(t);
    SetSel(t.GetLength(), t.GetLength());
  }
  inChange_ = false;
  return FALSE;
}

void CMyEdit::OnKillFocusText(CWnd*) {
  HWND self = m_hWnd;
  // The base goes first and may destroy the window through focus handlers, hence the check after
  // it.
  Default();
  if (!::IsWindow(self)) return;
  // The change this makes reaches the control like any other.
  if (GetWindowText() == u"-") SetWindowText(u"0");
  if (auto* owner = dynamic_cast<CNumericEdit*>(GetParent())) owner->OnEditKillFocus();
}

// ---- The pop-up button -----------------------------------------------------------------------

const platform::mfc::MessageMap& CMyButton::GetThisMessageMap() {
  using namespace platform::mfc;
  static const MessageMap map(&CButton::GetThisMessageMap, {
      On<WM_LBUTTONDOWN>(&CMyButton::OnLButtonDownShow),
      On<WM_LBUTTONDBLCLK>(&CMyButton::OnLButtonDownShow),
  });
  return map;
}

LRESULT CMyButton::WindowProc(UINT message, WPARAM wp, LPARAM lp) {
  // The dialog manager sends BM_SETSTYLE to move the default-button look around; with the bit
  // removed this button never takes it.
  if (message == BM_SETSTYLE) wp &= ~WPARAM(BS_DEFPUSHBUTTON);
  return CButton::WindowProc(message, wp, lp);
}

// Default is not called: the button's own handling would take the mouse capture, which the slider
// needs while it is open.
void CMyButton::OnLButtonDownShow(UINT, CPoint) {
  HWND self = m_hWnd;
  ::SendMessageW(::GetParent(self), fettle::NumericMessages().showPopup, 0, 0);
  // Keeps the button drawn as pushed while the slider is open; OnPopupStateMsg releases it when
  // the slider closes.
  if (::IsWindow(self)) ::SendMessageW(self, BM_SETSTATE, TRUE, 0);
}

// ---- The spin --------------------------------------------------------------------------------

const platform::mfc::MessageMap& CLBSpinButtonCtrl::GetThisMessageMap() {
  using namespace platform::mfc;
  static const MessageMap map(&CSpinButtonCtrl::GetThisMessageMap, {
      On<WM_PAINT>(&CLBSpinButtonCtrl::OnPaint),
      On<WM_ERASEBKGND>(&CLBSpinButtonCtrl::OnEraseBkgnd),
      On<WM_LBUTTONDOWN>(&CLBSpinButtonCtrl::OnLButtonDownSpin),
      On<WM_LBUTTONUP>(&CLBSpinButtonCtrl::OnLButtonUpSpin),
  });
  return map;
}

LRESULT CLBSpinButtonCtrl::WindowProc(UINT message, WPARAM wp, LPARAM lp) {
  HWND self = m_hWnd;
  // The base goes first so that UpdateLimit reads the new range and position.
  LRESULT r = CSpinButtonCtrl::WindowProc(message, wp, lp);
  if ((message == UDM_SETRANGE || message == UDM_SETPOS || message == UDM_SETRANGE32 || message == UDM_SETPOS32) &&
      ::IsWindow(self)) {
    UpdateLimit();
    if (Skinned()) Invalidate(FALSE);
  }
  return r;
}

void CLBSpinButtonCtrl::UpdateLimit() {
  int lo = 0, hi = 0;
  GetRange32(lo, hi);
  const int pos = GetPos32();
  // Bit 1 means at the upper end, bit 2 at the lower end, and both are set when the range is a
  // single value. The min and max are needed because an up-down control accepts a range given
  // upside down.
  limitState = (pos >= std::max(lo, hi) ? 1 : 0) | (pos <= std::min(lo, hi) ? 2 : 0);
}

// True when the step would leave the position where it is, which lets OnDeltaPos cancel it. With a
// range of 0 to 10 and position 10, +1 is clamped back to 10 and refused, while -1 gives 9 and
// passes. From 8, +5 still reaches 10 and passes.
bool CLBSpinButtonCtrl::RefuseDelta(int delta) {
  UpdateLimit();
  // A wrapping spin always has somewhere to go.
  if (GetStyle() & UDS_WRAP) return false;
  int lo = 0, hi = 0;
  GetRange32(lo, hi);
  // The sum is made in long long, since position plus delta may not fit an int.
  const long long next = std::clamp<long long>(GetPos32() + (long long)delta, std::min(lo, hi), std::max(lo, hi));
  return next == GetPos32();
}

BOOL CLBSpinButtonCtrl::OnEraseBkgnd(CDC*) { return Skinned() ? TRUE : BOOL(Default()); }

void CLBSpinButtonCtrl::OnLButtonDownSpin(UINT, CPoint pt) {
  CRect c;
  GetClientRect(&c);
  const bool horizontal = (GetStyle() & UDS_HORZ) != 0;
  CRect first = c, second = c;
  if (horizontal) first.right = second.left = c.left + c.Width() / 2;
  else first.bottom = second.top = c.top + c.Height() / 2;
  // The pressed half is recorded before Default runs, so a repaint during the base's handling
  // already shows it. OnPaint finds the half by comparing rectangles, so both methods must split
  // the client area in the same way.
  pressedRect = first.PtInRect(pt) ? first : second;
  pressedFlag = true;
  if (Skinned()) Invalidate(FALSE);
  Default();
}

void CLBSpinButtonCtrl::OnLButtonUpSpin(UINT, CPoint) {
  pressedFlag = false;
  if (Skinned()) Invalidate(FALSE);
  Default();
}

void CLBSpinButtonCtrl::OnPaint() {
  if (!Skinned()) {
    Default();
    return;
  }
  CPaintDC pdc(this);
  if (!pdc.m_hDC) return;
  CRect c;
  GetClientRect(&c);
  if (c.IsRectEmpty()) return;
  // Everything is drawn into a memory bitmap and copied once, which avoids flicker.
  HDC mem = ::CreateCompatibleDC(pdc.m_hDC);
  HBITMAP bmp = ::CreateCompatibleBitmap(pdc.m_hDC, c.Width(), c.Height());
  HGDIOBJ old = ::SelectObject(mem, bmp);
  Fill(mem, c, COLOR_BTNFACE);
  const bool horizontal = (GetStyle() & UDS_HORZ) != 0;
  CRect first = c, second = c;
  if (horizontal) first.right = second.left = c.left + c.Width() / 2;
  else first.bottom = second.top = c.top + c.Height() / 2;
  const bool on = IsWindowEnabled();
  // Picks the picture in a strip of four: 2 when disabled or at this half's limit, 1 when pressed,
  // 0 otherwise. The limit wins over the press, so a half that can go no further never looks
  // pushed.
  auto slice = [&](const CRect& half, int limitBit) {
    if (!on || (limitState & limitBit)) return 2;
    if (pressedFlag && half == pressedRect) return 1;
    return 0;
  };
  fettle::DrawStripSlice(mem, upImage, 4, slice(first, 1), first);
  fettle::DrawStripSlice(mem, downImage, 4, slice(second, 2), second);
  ::BitBlt(pdc.m_hDC, 0, 0, c.Width(), c.Height(), mem, 0, 0, SRCCOPY);
  ::SelectObject(mem, old);
  ::DeleteObject(bmp);
  ::DeleteDC(mem);
}

// ---- The pop-up slider -----------------------------------------------------------------------

CMyTrackPopup::CMyTrackPopup(HWND owner, int minimum, int maximum, int value)
    : minimum_(minimum), maximum_(maximum), value_(value), owner_(owner) {}

const platform::mfc::MessageMap& CMyTrackPopup::GetThisMessageMap() {
  using namespace platform::mfc;
  static const MessageMap map(&CWnd::GetThisMessageMap, {
      On<WM_PAINT>(&CMyTrackPopup::OnPaint),
      On<WM_MOUSEMOVE>(&CMyTrackPopup::OnMouseMoveSlider),
      On<WM_LBUTTONUP>(&CMyTrackPopup::OnLButtonUpSlider),
      On<WM_CAPTURECHANGED>(&CMyTrackPopup::OnCaptureChangedSlider),
  });
  return map;
}

// The scale must be set before ThumbX is used. The window is placed so that the thumb starts under
// the cursor: with a 3-pixel frame the travel is 200 - 6 - 6 = 188 pixels, a range of 0 to 94
// gives scale 2, value 25 puts the thumb at 50, and a cursor at 500 puts the window at 447.
bool CMyTrackPopup::Open(POINT cursor, int top) {
  if (!RegisterClasses()) return false;
  const int frame = ::GetSystemMetrics(SM_CXDLGFRAME);
  const int clientWidth = kSliderWidth - 2 * frame;
  scale_ = ScaleOf(clientWidth - kThumbWidth, minimum_, maximum_);
  const int x = cursor.x - ThumbX() - frame;
  if (!CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kSliderClass, u"", WS_POPUP | WS_VISIBLE | WS_DLGFRAME, x, top,
                kSliderWidth, ::GetSystemMetrics(SM_CYHSCROLL), owner_, nullptr))
    return false;
  ::SendMessageW(owner_, fettle::NumericMessages().popupStateChange, 0, 0);
  // With the capture the slider follows the mouse outside its own narrow window and sees the
  // button come up anywhere.
  if (m_hWnd) SetCapture();
  return m_hWnd != nullptr;
}

int CMyTrackPopup::ThumbX() const { return int(std::lround((double(value_) - minimum_) * scale_)); }

void CMyTrackPopup::OnPaint() {
  CPaintDC pdc(this);
  if (!pdc.m_hDC) return;
  CRect c;
  GetClientRect(&c);
  // The value may lie outside the range, and the thumb must still be drawn inside the client area.
  const int x = std::clamp(ThumbX(), 0, std::max(0, int(c.Width()) - kThumbWidth));
  RECT filled{c.left, c.top, c.left + x, c.bottom}, rest{c.left + x, c.top, c.right, c.bottom};
  Fill(pdc.m_hDC, filled, COLOR_ACTIVECAPTION);
  Fill(pdc.m_hDC, rest, COLOR_BTNFACE);
  RECT thumb{c.left + x, c.top, c.left + x + kThumbWidth, c.bottom};
  Fill(pdc.m_hDC, thumb, COLOR_BTNFACE);
  ::DrawEdge(pdc.m_hDC, &thumb, EDGE_RAISED, BF_RECT);
}

void CMyTrackPopup::OnMouseMoveSlider(UINT, CPoint pt) {
  if (closing_) return;
  CRect c;
  GetClientRect(&c);
  const int x = std::clamp(int(pt.x), 0, std::max(0, int(c.Width()) - kThumbWidth));
  // The fraction is cut off: at scale 2 from minimum 0, x = 47 gives 23. The clamp comes before
  // the cast because converting a double beyond the int range is undefined. An empty range has
  // scale 0 and gives the minimum.
  const int v = scale_ > 0 ? int(std::clamp(double(x) / scale_ + minimum_, double(INT32_MIN), double(INT32_MAX)))
                           : minimum_;
  // Several pixels can map to one value, so most small moves end here without a message.
  if (v == value_) return;
  value_ = v;
  Invalidate(FALSE);
  // The owner's handlers run inside this message and may close the slider, which deletes this
  // object; only the local handle may be used until it is checked.
  HWND self = m_hWnd;
  ::SendMessageW(owner_, fettle::NumericMessages().setPos, 0, LPARAM(v));
  if (::IsWindow(self)) UpdateWindow();
}

void CMyTrackPopup::OnLButtonUpSlider(UINT, CPoint) { Close(); }

// Losing the capture any other way closes it too, or the owner would stay tracking.
void CMyTrackPopup::OnCaptureChangedSlider(CWnd*) { Close(); }

// Releasing the capture sends WM_CAPTURECHANGED, which calls Close again, so closing_ must be set
// first. The owner hears of the closing while the window still exists.
void CMyTrackPopup::Close() {
  if (closing_) return;
  closing_ = true;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  ::SendMessageW(owner_, fettle::NumericMessages().popupStateChange, 1, 0);
  DestroyWindow();
}

// The last call the window gets, and the place where the object frees itself: it must come from
// new and must not be touched after DestroyWindow. The owner is looked up by handle because it may
// already be gone, and its pointer is cleared only if it still means this slider.
void CMyTrackPopup::PostNcDestroy() {
  if (auto* owner = dynamic_cast<CNumericEdit*>(CWnd::FromHandlePermanent(owner_)))
    if (owner->popup_ == this) owner->popup_ = nullptr;
  delete this;
}

// ---- The control: creation and layout ------------------------------------------------------------

CNumericEdit::CNumericEdit() { RegisterClasses(); }

// The slider goes first, while this window's handle still leads its PostNcDestroy back here to
// clear popup_.
CNumericEdit::~CNumericEdit() {
  if (popup_ && popup_->m_hWnd) popup_->DestroyWindow();
  popup_ = nullptr;
  if (m_hWnd) DestroyWindow();
}

const platform::mfc::MessageMap& CNumericEdit::GetThisMessageMap() {
  using namespace platform::mfc;
  // Registered message numbers are known only at run time, so they are fetched before the static
  // table is built from them.
  const auto& m = fettle::NumericMessages();
  static const MessageMap map(&CWnd::GetThisMessageMap, {
      On<WM_CREATE>(&CNumericEdit::OnCreate),
      On<WM_SIZE>(&CNumericEdit::OnSize),
      On<WM_STYLECHANGED>(&CNumericEdit::OnStyleChanged),
      On<WM_PAINT>(&CNumericEdit::OnPaint),
      On<WM_ERASEBKGND>(&CNumericEdit::OnEraseBkgnd),
      On<WM_VSCROLL>(&CNumericEdit::OnVScroll),
      On<WM_LBUTTONDOWN>(&CNumericEdit::OnLButtonDownTrack),
      On<WM_MOUSEMOVE>(&CNumericEdit::OnMouseMoveTrack),
      On<WM_LBUTTONUP>(&CNumericEdit::OnLButtonUpTrack),
      On<WM_SETFOCUS>(&CNumericEdit::OnSetFocusPass),
      On<WM_ENABLE>(&CNumericEdit::OnEnableParts),
      Notify(UDN_DELTAPOS, kSpinId, &CNumericEdit::OnDeltaPos),
      RegisteredMessage(m.getPos, &CNumericEdit::OnGetPosMsg),
      RegisteredMessage(m.setPos, &CNumericEdit::OnSetPosMsg),
      RegisteredMessage(m.getRange, &CNumericEdit::OnGetRangeMsg),
      RegisteredMessage(m.setRange, &CNumericEdit::OnSetRangeMsg),
      RegisteredMessage(m.getReadOnly, &CNumericEdit::OnGetReadOnlyMsg),
      RegisteredMessage(m.setReadOnly, &CNumericEdit::OnSetReadOnlyMsg),
      RegisteredMessage(m.showPopup, &CNumericEdit::OnShowPopupMsg),
      RegisteredMessage(m.popupStateChange, &CNumericEdit::OnPopupStateMsg),
  });
  return map;
}

BOOL CNumericEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // The constructor ignores a failed registration, so it is tried again here, where the failure
  // can be reported.
  if (!RegisterClasses()) return FALSE;
  return CWnd::Create(kClassName, u"", style | WS_CHILD, rect, parent, id);
}

// A child that cannot be created does not stop the control: the other methods test each child's
// handle before using it.
int CNumericEdit::OnCreate(LPCREATESTRUCT) {
  if (Default() == -1) return -1;
  const CRect none(0, 0, 0, 0);
  button_.Create(u"v", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, none, this, kButtonId);
  edit_.CreateEx(WS_EX_STATICEDGE, u"Edit", u"0", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, none, this, kEditId);
  // The spin has no buddy style, so it never writes the text itself; its moves arrive as
  // WM_VSCROLL and go through SetPos.
  spin_.Create(WS_CHILD | WS_VISIBLE | UDS_ARROWKEYS, none, this, kSpinId);
  if (spin_.m_hWnd) {
    // The range comes before the position, which the spin would otherwise hold to its default
    // range.
    spin_.SetRange32(minimum_, maximum_);
    spin_.SetPos32(value_);
  }
  lastSpinPos_ = value_;
  Layout();
  return 0;
}

void CNumericEdit::OnSize(UINT, int, int) { Layout(); }

// The NES_ bits are ordinary window styles that decide which parts show, so a change of style
// means a new layout.
void CNumericEdit::OnStyleChanged(int which, STYLESTRUCT*) {
  if (which == GWL_STYLE) {
    Layout();
    Invalidate();
  }
}

// Places the parts from the right edge inwards; the text box gets what is left. In a client area
// 100 wide with 17-pixel buttons, the pop-up button starts at 83, the spin at 66, and the edit
// runs from 0 to 66. A hidden part takes no room.
void CNumericEdit::Layout() {
  if (!m_hWnd) return;
  CRect c;
  GetClientRect(&c);
  const int b = ::GetSystemMetrics(SM_CXHSCROLL);
  const DWORD style = GetStyle();
  int right = c.right;
  if (button_.m_hWnd) {
    const bool show = (style & NES_POPUPBUTTON) != 0;
    if (show) {
      button_.MoveWindow(right - b, 0, b, c.Height(), TRUE);
      right -= b;
    }
    button_.ShowWindow(show ? SW_SHOW : SW_HIDE);
  }
  if (spin_.m_hWnd) {
    const bool show = (style & NES_SPIN) != 0;
    if (show) {
      spin_.MoveWindow(right - b, 0, b, c.Height(), TRUE);
      right -= b;
    }
    spin_.ShowWindow(show ? SW_SHOW : SW_HIDE);
  }
  // In a very narrow control the buttons can use more than the whole width; a negative width must
  // not reach the edit or the track.
  right = std::max<int>(right, 0);
  const int editHeight = (style & NES_TRACKBAR) ? std::max<int>(0, c.Height() - 4) : c.Height();
  if (edit_.m_hWnd) {
    edit_.MoveWindow(0, 0, right, editHeight, TRUE);
    CRect fmt;
    edit_.GetClientRect(&fmt);
    fmt.DeflateRect(2, 2);
    edit_.SendMessage(EM_SETRECT, 0, LPARAM(static_cast<RECT*>(&fmt)));
  }
  trackRect_ = CRect(0, c.Height() - kTrackHeight, right, c.Height());
  // The scale depends on both width and range, so SetRange works it out again too.
  trackScale_ = ScaleOf(trackRect_.Width(), minimum_, maximum_);
}

// ---- Value and range -------------------------------------------------------------------------

bool CNumericEdit::ValidatePos(int& value) {
  value = Clamp(value, minimum_, maximum_);
  return true;
}

void CNumericEdit::SetEditReadOnly(bool flag) {
  if (edit_.m_hWnd) edit_.SendMessage(EM_SETREADONLY, flag ? TRUE : FALSE);
}

// Typing, spin, keys, track bar, slider and messages all change the value here, so the check, the
// display and the notice to the parent cannot be skipped. Asking for the current value does
// nothing and notifies nobody.
void CNumericEdit::SetPos(int value) {
  if (busy_ || value == value_) return;
  // While set, nested calls are dropped. They come from the edit's EN_CHANGE and possibly from the
  // parent's handler of the changed message, whose own setPos therefore has no effect.
  busy_ = true;
  HWND self = m_hWnd;
  // The check rewrites value in place and its return value is not used, so a refusal has to arrive
  // as a replaced number.
  ValidatePos(value);
  if (self && !::IsWindow(self)) return;  // the check may have destroyed us
  // value_ must be set before the text. Writing the text makes OnChangeText ask for the position,
  // and an old value there would be written over the new text.
  value_ = value;
  lastSpinPos_ = value;
  if (edit_.m_hWnd) {
    CString text = Decimal(value);
    // Equal text is left alone to spare another EN_CHANGE.
    if (edit_.GetWindowText() != text) edit_.SetWindowText(text);
    if (edit_.m_hWnd) {
      edit_.SetSel(text.GetLength(), text.GetLength());
      edit_.SendMessage(EM_SCROLLCARET);
    }
  }
  if (spin_.m_hWnd) spin_.SetPos32(value);
  if (m_hWnd) InvalidateRect(&trackRect_, FALSE);
  // During a drag the parent is told only if it asked for it with NES_NOTIFYTRACKING; the end of
  // the drag always sends the final value.
  if (!tracking_ || (m_hWnd && (GetStyle() & NES_NOTIFYTRACKING))) NotifyChanged();
  busy_ = false;
}

void CNumericEdit::NotifyChanged() {
  if (!m_hWnd) return;
  if (HWND parent = ::GetParent(m_hWnd)) ::SendMessageW(parent, fettle::NumericMessages().changed, 0, LPARAM(value_));
}

void CNumericEdit::SetRange(int minimum, int maximum) {
  if (minimum == minimum_ && maximum == maximum_) return;
  // The new limits must be in place before SetPos, since ValidatePos clamps against them. Going
  // from 0..100 to 0..50 with value 80 leads to SetPos(50).
  minimum_ = minimum;
  maximum_ = maximum;
  if (spin_.m_hWnd) spin_.SetRange32(minimum, maximum);
  trackScale_ = ScaleOf(trackRect_.Width(), minimum_, maximum_);
  const int clamped = Clamp(value_, minimum_, maximum_);
  if (clamped != value_) SetPos(clamped);
  else if (m_hWnd) InvalidateRect(&trackRect_, FALSE);
}

// Has an effect only when value_ lies outside the range, which can happen when an override of
// ValidatePos lets such a value through.
void CNumericEdit::OnEditKillFocus() { SetPos(Clamp(value_, minimum_, maximum_)); }

// ---- Spin and keys ---------------------------------------------------------------------------

void CNumericEdit::OnDeltaPos(NMUPDOWN* nm, LRESULT* result) {
  *result = (nm && spin_.m_hWnd && spin_.RefuseDelta(nm->iDelta)) ? 1 : 0;
}

void CNumericEdit::OnVScroll(UINT code, UINT, CScrollBar*) {
  if (code != SB_THUMBPOSITION || !spin_.m_hWnd) return;
  const int pos = spin_.GetPos32();
  // The spin already stands where the last change left it, so there is no step to apply.
  if (pos == lastSpinPos_) return;
  // The spin moves in units and the value in steps: from 10, one click moves the spin to 11, and
  // with step_ 5 the value becomes 15. SetPos then sets the spin to 15 too, ready for the next
  // difference. From 98 in a range of 0 to 100 the sum 103 is held to 100.
  const long long next = (long long)(pos - (long long)lastSpinPos_) * step_ + value_;
  const int v = int(std::clamp<long long>(next, std::min(minimum_, maximum_), std::max(minimum_, maximum_)));
  // Recorded first because SetPos may return without doing anything; when it does act, it replaces
  // this with the new value.
  lastSpinPos_ = pos;
  SetPos(Clamp(v, minimum_, maximum_));
  // A refused or unchanged value leaves the spin where the value is.
  if (spin_.m_hWnd && spin_.GetPos32() != value_) {
    spin_.SetPos32(value_);
    lastSpinPos_ = value_;
  }
}

// At a limit nothing happens, and the comparison with the limit also keeps the addition and
// subtraction from overflowing.
void CNumericEdit::StepByKey(int direction) {
  if (direction > 0 && value_ < maximum_) SetPos(value_ + 1);
  else if (direction < 0 && value_ > minimum_) SetPos(value_ - 1);
}

// ---- Track bar -------------------------------------------------------------------------------

BOOL CNumericEdit::OnEraseBkgnd(CDC*) { return TRUE; }

void CNumericEdit::OnPaint() {
  CPaintDC pdc(this);
  if (!pdc.m_hDC) return;
  CRect c;
  GetClientRect(&c);
  Fill(pdc.m_hDC, c, COLOR_BTNFACE);
  if (!(GetStyle() & NES_TRACKBAR) || trackRect_.IsRectEmpty()) return;
  // At 2 pixels per unit from minimum 0, value 20 fills 40 pixels. The clamp keeps a value outside
  // the range from painting past the track.
  const int filled =
      std::clamp(int(std::lround((double(value_) - minimum_) * trackScale_)), 0, int(trackRect_.Width()));
  RECT done{trackRect_.left, trackRect_.top + 1, trackRect_.left + filled, trackRect_.bottom};
  RECT rest{trackRect_.left + filled, trackRect_.top + 1, trackRect_.right, trackRect_.bottom};
  Fill(pdc.m_hDC, done, COLOR_ACTIVECAPTION);
  Fill(pdc.m_hDC, rest, COLOR_BTNFACE);
  RECT line{trackRect_.left, trackRect_.top, trackRect_.right, trackRect_.top + 1};
  Fill(pdc.m_hDC, line, COLOR_3DSHADOW);
}

// The reverse of the fill in OnPaint, with the fraction cut off: at scale 2 from minimum 0, 31
// pixels in gives 15. A zero scale would divide by zero, so it gives the minimum.
int CNumericEdit::ValueAtTrackX(int x) const {
  if (trackScale_ <= 0) return minimum_;
  const double v = double(x - trackRect_.left) / trackScale_ + minimum_;
  return Clamp(int(std::clamp(v, double(INT32_MIN), double(INT32_MAX))), minimum_, maximum_);
}

void CNumericEdit::OnLButtonDownTrack(UINT, CPoint pt) {
  if (!(GetStyle() & NES_TRACKBAR) || !trackRect_.PtInRect(pt)) return;
  // Two flags because the slider also sets tracking_, to hold back notices, while dragging_ alone
  // lets the mouse handlers here act.
  dragging_ = tracking_ = true;
  SetCapture();
  SetPos(ValueAtTrackX(pt.x));
}

void CNumericEdit::OnMouseMoveTrack(UINT, CPoint pt) {
  if (!dragging_) return;
  // With the capture held the mouse can be far outside, so the point is first brought back onto
  // the track.
  SetPos(ValueAtTrackX(std::clamp<int>(pt.x, trackRect_.left, trackRect_.right)));
}

void CNumericEdit::OnLButtonUpTrack(UINT, CPoint) {
  if (!dragging_) return;
  // Both flags drop before the final notice, which is sent even if the drag ended on the value it
  // began with.
  dragging_ = tracking_ = false;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  NotifyChanged();
}

// ---- Focus, enabling and the messages ----------------------------------------------------------

void CNumericEdit::OnSetFocusPass(CWnd*) {
  if (edit_.m_hWnd) edit_.SetFocus();
}

void CNumericEdit::OnEnableParts(BOOL on) {
  if (edit_.m_hWnd) edit_.EnableWindow(on);
  if (spin_.m_hWnd) spin_.EnableWindow(on);
}

// Gives the accepted value, not the text; OnChangeText relies on this to correct what was typed.
LRESULT CNumericEdit::OnGetPosMsg(WPARAM, LPARAM) { return value_; }

LRESULT CNumericEdit::OnSetPosMsg(WPARAM, LPARAM lp) {
  SetPos(int(lp));
  return 0;
}

// Addresses come only from this process (a message between our own windows).
LRESULT CNumericEdit::OnGetRangeMsg(WPARAM wp, LPARAM lp) {
  // A null address is skipped, so a sender may ask for one end only.
  if (auto* lo = reinterpret_cast<int*>(wp)) *lo = minimum_;
  if (auto* hi = reinterpret_cast<int*>(lp)) *hi = maximum_;
  return 0;
}

LRESULT CNumericEdit::OnSetRangeMsg(WPARAM wp, LPARAM lp) {
  SetRange(int(wp), int(lp));
  return 0;
}

LRESULT CNumericEdit::OnGetReadOnlyMsg(WPARAM, LPARAM) {
  // The edit's own style is the only record of the read-only state; without an edit the answer is
  // 0.
  return (edit_.m_hWnd && (edit_.GetStyle() & ES_READONLY)) ? 1 : 0;
}

LRESULT CNumericEdit::OnSetReadOnlyMsg(WPARAM wp, LPARAM) {
  SetEditReadOnly(wp != 0);
  return 0;
}

LRESULT CNumericEdit::OnShowPopupMsg(WPARAM, LPARAM) {
  // One slider at a time: a second request while one is open is ignored.
  if (popup_ || !button_.m_hWnd) return 0;
  POINT cursor{};
  ::GetCursorPos(&cursor);
  RECT b{};
  button_.GetWindowRect(&b);
  auto* p = new CMyTrackPopup(m_hWnd, minimum_, maximum_, value_);
  popup_ = p;
  if (!p->Open(cursor, b.bottom + 4)) {
    if (p->m_hWnd) p->DestroyWindow();
    else delete p;
    popup_ = nullptr;
  }
  return 0;
}

// Zero means the slider has opened, anything else that it is closing. On closing, tracking_ drops
// first, so changes made by the parent's handler are notified normally again, and the focus
// returns to the text box last.
LRESULT CNumericEdit::OnPopupStateMsg(WPARAM wp, LPARAM) {
  if (wp == 0) {
    tracking_ = true;
    return 0;
  }
  tracking_ = false;
  if (button_.m_hWnd) button_.SendMessage(BM_SETSTATE, FALSE);
  NotifyChanged();
  if (edit_.m_hWnd) edit_.SetFocus();
  return 0;
}
