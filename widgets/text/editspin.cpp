// CLuEditSpin: attributes, skin, layout, the tip and the page's veto.
#include "widgets/text/editspin.h"

#include <algorithm>

#include "host/skin/setting.h"
#include "host/skin/skincss.h"
#include "host/tools/autofont.h"
#include "host/tools/lutools.h"
#include "widgets/kit/attributes.h"
#include "widgets/kit/skinpicture.h"

// A number box with spin buttons whose range, colours, pictures and tip come from mark-up and
// skin. preCreateControl must run first, because CreateControl hands the range it read to the
// finished control and then sets the start value within it. A proposed value goes through
// ValidatePos, where the page's script may put another in its place. The tip normally shows the
// attribute texts; ShowToolTip can lend it others, which a timer takes back.
CLuEditSpin::CLuEditSpin() { styleClass = u"editspin"; }

CLuEditSpin::~CLuEditSpin() {
  // Set first, so that ValidatePos runs no page script while the window is being destroyed.
  dying_ = true;
  if (m_hWnd) DestroyWindow();
}

const platform::mfc::MessageMap& CLuEditSpin::GetThisMessageMap() {
  using namespace platform::mfc;
  static const MessageMap map(&CNumericEdit::GetThisMessageMap, {
      On<WM_TIMER>(&CLuEditSpin::OnTimerRestore),
  });
  return map;
}

const char16_t* const* CLuEditSpin::AttributesRead() const {
  static const char16_t* const names[] = {
      u"min", u"max", u"step", u"value", u"readonly", u"font-color", u"border-color", u"background-color",
      u"onchange", u"showtip", u"tiptext", u"tiptitle", u"leftmargin", u"rightmargin", u"scroll-up",
      u"scroll-down", nullptr,
  };
  return names;
}

int CLuEditSpin::preCreateControl() {
  CLuWidget::preCreateControl();
  if (width == 0) width = 120;
  if (height == 0) height = 20;
  using namespace fettle::attr;
  // An attribute that is absent leaves the member at its default.
  IntIfPresent(*this, u"min", minimum_);
  IntIfPresent(*this, u"max", maximum_);
  IntIfPresent(*this, u"step", step_);
  return 0;
}

int CLuEditSpin::CreateControl() {
  CLuWidget::CreateControl();
  if (m_hWnd) return 0;
  CWnd* parentWnd = ParentWnd();
  if (!parentWnd) return 0;
  // The range read before the window is made goes to the spin once it is.
  const int lo = minimum_, hi = maximum_;
  minimum_ = 0;
  maximum_ = 100;
  if (!Create(WS_CHILD | WS_VISIBLE | NES_SPIN | NES_NOTIFYTRACKING, WidgetRect(), parentWnd, controlId)) return 0;
  using namespace fettle::attr;
  COLORREF c = 0;
  if (ColorIfPresent(*this, u"font-color", c)) edit_.SetForeColor(c);
  if (ColorIfPresent(*this, u"border-color", c)) edit_.SetBorderColor(c);
  if (ColorIfPresent(*this, u"background-color", c)) edit_.SetFillColor(c);
  edit_.SetEditFont(fettle::MakeWidgetFont(*this));
  ApplyReadOnly(IsTrue(*this, u"readonly"));
  SetRange(lo, hi);
  // The range is set before the value. The bounds are sorted for the clamp, which needs the lower
  // one first: min 10 and max 5 hold a value of 12 to 10.
  int v = 0;
  // A mark-up value outside the range is held to it, as leaving the box would.
  if (IntIfPresent(*this, u"value", v)) SetPos(std::clamp(v, std::min(lo, hi), std::max(lo, hi)));
  if (!m_hWnd) return 0;
  // Stored only after the start value is set. ValidatePos accepts everything while this string is
  // empty, so on first creation the mark-up value does not run the page's script.
  m_strOnChange = Get(u"onchange", true);
  EnableWindow(enabled);
  if (IsTrue(*this, u"showtip")) {
    edit_.tipEnabled = true;
    RestoreTip();
  }
  // Both margins are 2 unless set, and negative ones are raised to 0.
  int leftMargin = 2, rightMargin = 2;
  IntIfSet(*this, u"leftmargin", leftMargin);
  IntIfSet(*this, u"rightmargin", rightMargin);
  if (edit_.m_hWnd) edit_.SetMargins(UINT(std::max(0, leftMargin)), UINT(std::max(0, rightMargin)));
  return 0;
}

int CLuEditSpin::DoLayout() {
  if (!m_hWnd) return 0;
  // The move itself repaints nothing, so the Invalidate after it is needed to have the control
  // drawn at its new size.
  MoveWindow(left, top, width, height, FALSE);
  Invalidate();
  return 0;
}

int CLuEditSpin::CalculateLayout() {
  layoutWidth = width;
  layoutHeight = height;
  CLuWidget::CalculateLayout();
  return 0;
}

int CLuEditSpin::LoadSkin(bool reloadImages, bool) {
  spin_.upImage.Destroy();
  spin_.downImage.Destroy();
  // The scroll-up attribute decides for both pictures; scroll-down is looked up only when it is
  // present. Without a reload both stay empty.
  if (reloadImages && find_Properties(u"scroll-up") && g_Setting) {
    const CString up = fettle::SkinFile(Get(u"scroll-up")), down = fettle::SkinFile(Get(u"scroll-down"));
    if (!fettle::LoadSkinPicture(spin_.upImage, up)) fettle::WarnUnreadablePicture(*this, up);
    if (!fettle::LoadSkinPicture(spin_.downImage, down)) fettle::WarnUnreadablePicture(*this, down);
  }
  if (g_SkinCss) {
    if (const UStyleHints* h = g_SkinCss->getStyleHints(styleClass)) {
      if (h->hasStyle(u"border-color")) edit_.SetBorderColor(CLuTools::ColorStrToRGB(h->getStyle(u"border-color")));
      if (h->hasStyle(u"background-color"))
        edit_.SetFillColor(CLuTools::ColorStrToRGB(h->getStyle(u"background-color")));
      if (h->hasStyle(u"font-color")) edit_.SetForeColor(CLuTools::ColorStrToRGB(h->getStyle(u"font-color")));
    }
  }
  if (m_hWnd) {
    Invalidate();
    // The spin and the edit are windows with update regions of their own, so each is invalidated
    // besides the outer one.
    if (spin_.m_hWnd) spin_.Invalidate();
    if (edit_.m_hWnd) edit_.Invalidate();
  }
  return 0;
}

bool CLuEditSpin::ValidatePos(int& value) {
  // inValidate_ stops recursion: if the script causes another check, that value is accepted
  // without calling the script again.
  if (dying_ || inValidate_ || m_strOnChange.IsEmpty()) return true;
  inValidate_ = true;
  int replaced = 0;
  // The script gets the proposed and the current value. With 5 current and 7 proposed, an answer
  // of 6 makes value 6. The result is true either way, so a veto works by replacing the value.
  if (fettle::CallEditSpinChange(m_strOnChange, value, value_, replaced)) value = replaced;
  inValidate_ = false;
  return true;
}

void CLuEditSpin::ApplyReadOnly(bool flag) {
  // Both child windows must exist. The edit stays enabled, so its text can still be selected,
  // while the spin is disabled altogether.
  if (!edit_.m_hWnd || !spin_.m_hWnd) return;
  edit_.SendMessage(EM_SETREADONLY, flag ? TRUE : FALSE);
  spin_.EnableWindow(!flag);
}

void CLuEditSpin::ScriptSetValue(int v) {
  // A value outside the range is ignored, unlike the mark-up value, which is clamped: with 0 to
  // 100, a script's 150 changes nothing.
  if (v >= minimum_ && v <= maximum_) SetPos(v);
}

void CLuEditSpin::RestoreTip() {
  edit_.SetBalloonTipText(Get(u"tiptext"));
  edit_.SetBalloonTipTitle(1, Get(u"tiptitle"));
}

void CLuEditSpin::ShowToolTip(bool temporary, const CString* text, const CString* title) {
  if (!m_hWnd) return;
  if (temporary) {
    // A null pointer keeps the present text or title.
    if (text) edit_.SetBalloonTipText(*text);
    if (title) edit_.SetBalloonTipTitle(1, *title);
  }
  // The handle is copied because showing the tip may run code that destroys this object; IsWindow
  // can then be asked without touching a member.
  HWND self = m_hWnd;
  edit_.ShowBalloonTip(true);
  if (!temporary || !::IsWindow(self)) return;
  restorePending_ = true;
  // Setting a timer with the same id restarts it, so a second temporary tip gets the full time
  // again.
  SetTimer(kRestoreTimer, kRestoreMs);
}

void CLuEditSpin::OnTimerRestore(UINT_PTR id) {
  if (id != kRestoreTimer) {
    Default();
    return;
  }
  // A window timer repeats until killed, and one restore is enough.
  KillTimer(kRestoreTimer);
  restorePending_ = false;
  RestoreTip();
}
