// CReadOnlyEdit: colours, the owned font, the frame, capture and the balloon tip.
#include "widgets/text/readonlyedit.h"

#include "platform/controls/tooltip/tooltip.h"

namespace {

constexpr UINT_PTR kTipTimer = 1;
// Milliseconds a shown balloon stays up before OnTimer hides it.
constexpr UINT kTipMs = 2000;
// Posted to the parent after every change; the host framework gives it meaning.
constexpr UINT kChangedMessage = 2029;

}  // namespace

CReadOnlyEdit::CReadOnlyEdit() = default;

// The window goes first, while the brush and font it may still use are alive; font_ is freed only
// after this body ends. The tip may already have died with its owner window, hence the IsWindow
// test.
CReadOnlyEdit::~CReadOnlyEdit() {
  if (m_hWnd) DestroyWindow();
  if (tip_ && ::IsWindow(tip_)) ::DestroyWindow(tip_);
  if (brush_) DeleteObject(brush_);
}

const platform::mfc::MessageMap& CReadOnlyEdit::GetThisMessageMap() {
  using namespace platform::mfc;
  static const MessageMap map(&CEdit::GetThisMessageMap, {
      Reflect<WM_CTLCOLOR>(&CReadOnlyEdit::CtlColor),
      On<WM_CHAR>(&CReadOnlyEdit::OnChar),
      ControlReflect(EN_UPDATE, &CReadOnlyEdit::OnUpdate),
      On<WM_LBUTTONDOWN>(&CReadOnlyEdit::OnLButtonDown),
      On<WM_LBUTTONUP>(&CReadOnlyEdit::OnLButtonUp),
      ControlReflect(EN_KILLFOCUS, &CReadOnlyEdit::OnKillFocusReflect),
      On<WM_NCPAINT>(&CReadOnlyEdit::OnNcPaint),
      On<WM_TIMER>(&CReadOnlyEdit::OnTimer),
  });
  return map;
}

// Until the first call brush_ is null and CtlColor falls back to the system window brush.
void CReadOnlyEdit::SetFillColor(COLORREF color) {
  fillColor_ = color;
  if (brush_) DeleteObject(brush_);
  brush_ = CreateSolidBrush(color);
}

void CReadOnlyEdit::SetEditFont(std::unique_ptr<CFont> font) {
  if (font.get() != font_.get()) {
    // The edit lets go of the old handle before it is deleted.
    if (m_hWnd) ::SendMessageW(m_hWnd, WM_SETFONT, 0, FALSE);
    // The move deletes the previous CFont, whose handle the edit has just dropped.
    font_ = std::move(font);
  }
  ApplyFont();
}

// Only the edit gets the font: a parent keeping a handle that this object
// deletes later would draw with a dead font.
void CReadOnlyEdit::ApplyFont() {
  // A null handle puts the edit back on the system font.
  if (m_hWnd) ::SendMessageW(m_hWnd, WM_SETFONT, WPARAM(font_ ? HFONT(*font_) : nullptr), TRUE);
}

// The returned brush stays owned by this object. Text is drawn without its own background, so old
// glyphs vanish only when the brush erases them; that is why text changes invalidate with erase.
HBRUSH CReadOnlyEdit::CtlColor(CDC* dc, UINT) {
  if (dc) {
    dc->SetTextColor(textColor_);
    dc->SetBkMode(TRANSPARENT);
  }
  return brush_ ? brush_ : GetSysColorBrush(COLOR_WINDOW);
}

void CReadOnlyEdit::OnChar(UINT, UINT, UINT) {
  Invalidate(TRUE);
  Default();
}

void CReadOnlyEdit::OnUpdate() {
  Invalidate(TRUE);
  // The handle is kept in a local because OnTextChanged may destroy the window; the code after the
  // hook touches no member.
  HWND self = m_hWnd;
  OnTextChanged();
  if (!::IsWindow(self)) return;
  if (HWND parent = ::GetParent(self)) ::PostMessageW(parent, kChangedMessage, 0, 0);
}

void CReadOnlyEdit::OnLButtonDown(UINT, CPoint) {
  capturedFlag = true;
  SetCapture();
  Default();
}

void CReadOnlyEdit::OnLButtonUp(UINT, CPoint) {
  // Capture is released only if this window still holds it, since another window may have taken it
  // during the press.
  if (capturedFlag && ::GetCapture() == m_hWnd) ::ReleaseCapture();
  capturedFlag = false;
  Default();
  // Runs for a release without a matching press too, but not if the default handling destroyed the
  // window.
  if (m_hWnd) OnClicked();
}

void CReadOnlyEdit::OnKillFocusReflect() {
  // Drops the selection and moves the caret to the start without scrolling; EM_SCROLLCARET then
  // brings the start of the text into view.
  SetSel(0, 0, TRUE);
  SendMessage(EM_SCROLLCARET);
  Invalidate();
}

void CReadOnlyEdit::OnNcPaint() {
  if (!borderFlag) return;
  HDC dc = ::GetWindowDC(m_hWnd);
  if (!dc) return;
  RECT w{};
  ::GetWindowRect(m_hWnd, &w);
  // A window DC starts at the window's own corner, so a window at (100,50)-(220,72) gives the
  // frame 0,0,120,22.
  RECT r{0, 0, w.right - w.left, w.bottom - w.top};
  HBRUSH b = CreateSolidBrush(frameColor_);
  FrameRect(dc, &r, b);
  DeleteObject(b);
  ::ReleaseDC(m_hWnd, dc);
}

void CReadOnlyEdit::OnTimer(UINT_PTR id) {
  if (id == kTipTimer) {
    ShowBalloonTip(false);
    // Makes the timer one-shot; other timer ids go straight to the default handling.
    KillTimer(kTipTimer);
  }
  Default();
}

void CReadOnlyEdit::CreateBalloonTip(CWnd* parent, const CString& text, int icon, const CString& title) {
  // Only the first successful call creates a tip; later text goes through SetBalloonTipText.
  if (tip_ || !m_hWnd) return;
  HWND owner = parent ? parent->GetSafeHwnd() : nullptr;
  tip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP | TTS_BALLOON,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, nullptr, nullptr);
  if (!tip_) return;  // no tool-tip control: the tip stays off
  CString copy = text;
  TOOLINFOW ti{};
  ti.cbSize = sizeof ti;
  // A tracking tip appears only on TTM_TRACKACTIVATE, at the exact point given by
  // TTM_TRACKPOSITION.
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS | TTF_TRACK | TTF_ABSOLUTE | TTF_CENTERTIP;
  // The tip's owner is the parent's top-level window, and every later call
  // names the tool by that owner: a child parent must not name it otherwise.
  ti.hwnd = ::GetParent(tip_);
  ti.uId = UINT_PTR(platform::HandleValue(m_hWnd));
  ti.lpszText = const_cast<LPWSTR>(copy.GetString());
  SetBalloonTipTitle(icon, title);
  ::SendMessageW(tip_, TTM_ADDTOOLW, 0, LPARAM(&ti));
}

void CReadOnlyEdit::SetBalloonTipTitle(int icon, const CString& title) {
  if (tip_) ::SendMessageW(tip_, TTM_SETTITLEW, WPARAM(icon), LPARAM(title.GetString()));
}

void CReadOnlyEdit::SetBalloonTipText(const CString& text) {
  if (!tip_) return;
  CString copy = text;
  TOOLINFOW ti{};
  ti.cbSize = sizeof ti;
  ti.uFlags = TTF_IDISHWND;
  // Owner and edit handle together identify the tool, so both must match what CreateBalloonTip
  // registered.
  ti.hwnd = ::GetParent(tip_);
  ti.uId = UINT_PTR(platform::HandleValue(m_hWnd));
  ti.lpszText = const_cast<LPWSTR>(copy.GetString());
  ::SendMessageW(tip_, TTM_UPDATETIPTEXTW, 0, LPARAM(&ti));
}

void CReadOnlyEdit::ShowBalloonTip(bool show) {
  if (!tipEnabled || !tip_ || !::IsWindow(tip_) || !m_hWnd) return;
  if (GetWindowTextLength() == 0 && !tipWhenEmpty) return;
  TOOLINFOW ti{};
  ti.cbSize = sizeof ti;
  ti.hwnd = ::GetParent(tip_);
  ti.uId = UINT_PTR(platform::HandleValue(m_hWnd));
  if (!show) {
    ::SendMessageW(tip_, TTM_TRACKACTIVATE, FALSE, LPARAM(&ti));
    return;
  }
  RECT fmt{}, w{};
  GetRect(&fmt);
  ::GetWindowRect(m_hWnd, &w);
  // For a window at (100,50) and a formatting rectangle 116 wide and 16 high, the tip points at
  // (158,66). The SHORT casts below keep negative coordinates, as on a monitor left of the primary
  // one.
  int x = w.left + (fmt.right - fmt.left) / 2, y = w.top + (fmt.bottom - fmt.top);
  ::SendMessageW(tip_, TTM_TRACKPOSITION, 0, MAKELPARAM(WORD(SHORT(x)), WORD(SHORT(y))));
  ::SendMessageW(tip_, TTM_TRACKACTIVATE, TRUE, LPARAM(&ti));
  // Setting the same timer id again restarts it, so a repeated show gets the full time.
  SetTimer(kTipTimer, kTipMs);
}
