// CLuEdit: the `edit` tag — attributes, skin, layout, painting over a skin
// image, file-name normalisation, numeric mode and the script events.
#include "widgets/text/edit.h"

#include <algorithm>

#include "host/document/luwindow.h"
#include "host/tools/lutools.h"
#include "host/skin/setting.h"
#include "host/skin/skincss.h"
#include "host/tools/autofont.h"
#include "host/tools/balloonhelp.h"
#include "script/events.h"
#include "widgets/kit/attributes.h"
#include "widgets/kit/backbuffer.h"
#include "widgets/kit/skinpicture.h"

namespace {

// An edit control that takes its look and limits from mark-up attributes and the skin, and tells
// page scripts what the user does. preCreateControl reads attributes into members, CreateControl
// builds the window from them, and LoadSkin brings the picture and the skin colours. A valid
// picture is what switches OnPaint from the control's own painting to PaintImage. Text changes
// pass through OnTextChanged, which may rewrite the text before the script hears of it. Mouse
// handlers that use the window after an event or base handler hold a WindowGuard, and dying_ keeps
// events back during destruction.
bool IsLowHalf(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool IsHighHalf(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// One mask character per code point of [from, to).
CString Masked(const CString& text, int from, int to, char16_t mask) {
  std::u16string out;
  const char16_t* s = text.GetString();
  for (int i = from; i < to; ++i) {
    // A surrogate pair counts once: a letter, a pair and a letter are four code units but give
    // three mask characters. A low half at the very start of the range still gets its own mask,
    // because its high half lies outside the range.
    if (IsLowHalf(s[i]) && i > from && IsHighHalf(s[i - 1])) continue;
    out.push_back(mask);
  }
  return CString(out.c_str());
}

}  // namespace

CLuEdit::CLuEdit() { styleClass = u"edit"; }

CLuEdit::~CLuEdit() {
  // Set before DestroyWindow, because destruction still sends messages to this object;
  // OnTextChanged, Node and OnKillFocusEdit test the flag and stay quiet.
  dying_ = true;
  if (m_hWnd) DestroyWindow();
}

const platform::mfc::MessageMap& CLuEdit::GetThisMessageMap() {
  using namespace platform::mfc;
  // Built once and handed out by reference, hence static. Messages without an entry here go on to
  // the map of CReadOnlyEdit.
  static const MessageMap map(&CReadOnlyEdit::GetThisMessageMap, {
      Reflect<WM_CTLCOLOR>(&CLuEdit::CtlColorEdit),
      On<WM_ERASEBKGND>(&CLuEdit::OnEraseBkgnd),
      On<WM_PAINT>(&CLuEdit::OnPaint),
      On<WM_MOUSEMOVE>(&CLuEdit::OnMouseMove),
      On<WM_MOUSELEAVE>(&CLuEdit::OnMouseLeave),
      On<WM_LBUTTONDOWN>(&CLuEdit::OnLButtonDownEdit),
      On<WM_LBUTTONUP>(&CLuEdit::OnLButtonUpEdit),
      On<WM_RBUTTONDOWN>(&CLuEdit::OnRButtonDown),
      On<WM_LBUTTONDBLCLK>(&CLuEdit::OnLButtonDblClk),
      ControlReflect(EN_SETFOCUS, &CLuEdit::OnSetFocusReflect),
      ControlReflect(EN_KILLFOCUS, &CLuEdit::OnKillFocusEdit),
  });
  return map;
}

// ---- Host contract -----------------------------------------------------------------------------

// The attributes this kind reads beyond the common ones (unknown ones are warned about).
const char16_t* const* CLuEdit::AttributesRead() const {
  // The list ends with a null pointer, which must stay last. An attribute newly read by this class
  // belongs here too, or its use in mark-up is warned about.
  static const char16_t* const names[] = {
      u"text", u"background-color", u"border", u"border-color", u"image", u"leftmargin", u"rightmargin",
      u"topmargin", u"maxchar", u"multiline", u"normalizefilename", u"number", u"passwordchar", u"readonly",
      u"text-align", u"transparent", u"warningcontent", u"warningtitle", u"onchange", u"onclick",
      u"ondbclick", u"onrightclick", u"KillFocus", nullptr,
  };
  return names;
}

int CLuEdit::preCreateControl() {
  CLuWidget::preCreateControl();
  // A size of zero counts as not given and becomes 100 by 20.
  if (width == 0) width = 100;
  if (height == 0) height = 20;
  using namespace fettle::attr;
  SetEditFont(fettle::MakeWidgetFont(*this));
  COLORREF c = 0;
  if (ColorIfPresent(*this, u"font-color", c)) SetForeColor(c);
  if (ColorIfPresent(*this, u"border-color", c)) SetBorderColor(c);
  if (ColorIfPresent(*this, u"background-color", c)) SetFillColor(c);
  // Usually there is no window yet, so the flag carries the state until CreateControl passes it to
  // SetReadOnly; the direct call serves a window that already exists.
  if (IsTrue(*this, u"readonly")) {
    readOnlyFlag = true;
    caretFlag = 1;
    if (m_hWnd) SetReadOnly(TRUE);
  }
  transparentFlag = IsTrue(*this, u"transparent");
  if (!IsNotFalse(*this, u"border")) borderFlag = false;
  normalise_ = IsTrue(*this, u"normalizefilename");
  TextIfPresent(*this, u"text-align", align_);
  TextIfPresent(*this, u"warningtitle", warningTitle_);
  TextIfPresent(*this, u"warningcontent", warningContent_);
  return 0;
}

int CLuEdit::CreateControl() {
  CLuWidget::CreateControl();
  // A second call leaves an existing window as it is. Without a parent nothing is made, and the
  // result is still 0, so callers must look at m_hWnd to learn whether there is a window.
  if (m_hWnd) return 0;
  CWnd* parentWnd = ParentWnd();
  if (!parentWnd) return 0;
  const CString password = Get(u"passwordchar");
  DWORD style = WS_CHILD | WS_VISIBLE;
  if (!password.IsEmpty()) style |= ES_PASSWORD;
  if (find_Properties(u"multiline")) style |= ES_MULTILINE;
  if (find_Properties(u"number")) style |= ES_NUMBER;
  const RECT rc{left, top, left + width, top + height};
  // With a picture the edit is made multiline and gets neither a static edge nor an alignment
  // style. LoadSkin settles the frame later, and PaintImage does the alignment itself from align_.
  if (find_Properties(u"image")) {
    if (!CWnd::Create(u"Edit", u"", style | ES_MULTILINE, rc, parentWnd, controlId)) return 0;
  } else {
    style |= ES_AUTOHSCROLL;
    if (align_ == u"right") style |= ES_RIGHT;
    else if (align_ == u"center") style |= ES_CENTER;
    if (!CWnd::CreateEx(borderFlag ? WS_EX_STATICEDGE : 0, u"Edit", u"", style, rc, parentWnd, controlId)) return 0;
  }
  // Masked whatever the other styles: the control honours it in every mode.
  if (!password.IsEmpty()) SetPasswordChar(password.GetString()[0]);
  ApplyFont();
  SetWindowText(Get(u"text"));
  // Setting the text can set off change handling before the call returns, so the handle is tested
  // again before the window is used further.
  if (!m_hWnd) return 0;
  SetReadOnly(readOnlyFlag);
  EnableWindow(enabled);
  // Attributes that are not set leave the member defaults, and negative side margins are raised to
  // 0. The top margin is not handed to the control; PaintImage adds it when it draws the text.
  fettle::attr::IntIfSet(*this, u"leftmargin", leftMargin_);
  fettle::attr::IntIfSet(*this, u"rightmargin", rightMargin_);
  fettle::attr::IntIfSet(*this, u"topmargin", topMargin_);
  SetMargins(UINT(std::max(0, leftMargin_)), UINT(std::max(0, rightMargin_)));
  SetFillColor(FillColor());
  // A negative number becomes 0, which an edit control takes as its largest limit, not as no text
  // at all. The limit holds for typing only, so the initial text set above is not cut.
  if (find_Properties(u"maxchar")) LimitText(std::max(0, platform::wtoi(Get(u"maxchar"))));
  if (Get(u"readonly") == u"true") readOnlyFlag = true;
  SetReadOnly(readOnlyFlag);
  return 0;
}

int CLuEdit::DoLayout() {
  if (m_hWnd) MoveWindow(left, top, width, height, TRUE);
  return 0;
}

int CLuEdit::CalculateLayout() {
  layoutWidth = width;
  layoutHeight = height;
  CLuWidget::CalculateLayout();
  return 0;
}

int CLuEdit::LoadSkin(bool reloadImages, bool) {
  // The old picture always goes; only a reload brings one back.
  image_.Destroy();
  if (reloadImages) {
    if (find_Properties(u"image") && g_Setting) {
      CString file = fettle::SkinFile(Get(u"image"));
      if (!fettle::LoadSkinPicture(image_, file)) fettle::WarnUnreadablePicture(*this, file);
    }
  }
  // An edit made for a picture has no frame; without the picture it is a
  // plain edit and gets its border back.
  if (m_hWnd && find_Properties(u"image")) {
    // The frame is wanted only if the border is on and no picture loaded. The style is touched
    // only when it differs from that, and SWP_FRAMECHANGED makes the window work out its frame
    // again; without it the new style would not show.
    const bool framed = borderFlag && !image_.IsValid();
    if (framed != ((GetExStyle() & WS_EX_STATICEDGE) != 0))
      ModifyStyleEx(framed ? 0 : WS_EX_STATICEDGE, framed ? WS_EX_STATICEDGE : 0, SWP_FRAMECHANGED);
  }
  if (g_SkinCss) {
    // A colour named by the skin replaces the one set before; a colour it lacks leaves the present
    // one alone.
    if (const UStyleHints* h = g_SkinCss->getStyleHints(styleClass)) {
      if (h->hasStyle(u"border-color")) SetBorderColor(CLuTools::ColorStrToRGB(h->getStyle(u"border-color")));
      if (h->hasStyle(u"background-color")) SetFillColor(CLuTools::ColorStrToRGB(h->getStyle(u"background-color")));
      if (h->hasStyle(u"font-color")) SetForeColor(CLuTools::ColorStrToRGB(h->getStyle(u"font-color")));
    }
  }
  if (m_hWnd) Invalidate();
  return 0;
}

CString CLuEdit::Text() const { return m_hWnd ? GetWindowText() : Get(u"text"); }

CString CLuEdit::SetText(const CString& text) {
  // Read before the text is overwritten. Without a window the new text goes to the attribute, from
  // which CreateControl later fills the control; with a window the attribute is left unchanged.
  CString before = Text();
  if (m_hWnd) SetWindowText(text);
  else Put(u"text", text);
  return before;
}

CLuWidget* CLuEdit::Node() {
  // Null while the object is being destroyed or has no containing window, so callers must test the
  // result before using it.
  if (dying_) return nullptr;
  CLuWindow* w = getContainWindow();
  if (!w) return nullptr;
  return w->GetXul()->GetNode(controlId);
}

// ---- Events --------------------------------------------------------------------------------

void CLuEdit::OnTextChanged() {
  // The flag turns away nested calls: both corrections below set the window text, which can report
  // a change again while this one is still being handled.
  if (!m_hWnd || dying_ || inTextChange_) return;
  inTextChange_ = true;
  fettle::WindowGuard alive(this);
  CString text = GetWindowText();
  if (normalise_ && !text.IsEmpty()) {
    CString name = text;
    // The window is rewritten only when the helper returns true. The caret then goes to the end,
    // since setting the text would otherwise put it at the start, and the balloon shows the
    // warning from the attributes.
    if (CLuTools::NormalFileName(name)) {
      SetWindowText(name);
      SetSel(name.GetLength(), name.GetLength());
      CBalloonHelp::LaunchBalloon(warningTitle_, warningContent_, CPoint(0, 0), 0,
                                  CBalloonHelp::unCLOSE_ON_MOUSE_MOVE | CBalloonHelp::unSHOW_CLOSE_BUTTON |
                                      CBalloonHelp::unCLOSE_ON_KEYPRESS | CBalloonHelp::unCLOSE_ON_LBUTTON_DOWN |
                                      CBalloonHelp::unDISABLE_FADEOUT,
                                  this, CString(), 10000);
    }
  }
  if (!alive) return;
  if (GetStyle() & ES_NUMBER) {
    // No leading zeros, however many the change brought; a lone zero stays.
    const CString t = GetWindowText();
    // The loop stops one character before the end, so "007" gives 2 zeros and becomes "7", while
    // "000" also gives 2 and becomes "0". A lone "0" gives 0 and is not rewritten.
    int zeros = 0;
    while (zeros + 1 < t.GetLength() && t.GetString()[zeros] == u'0') ++zeros;
    if (zeros > 0) {
      CString rest(t.GetString() + zeros);
      SetWindowText(rest);
      SetSel(rest.GetLength(), rest.GetLength(), TRUE);
      SendMessage(EM_SCROLLCARET);
    }
  }
  inTextChange_ = false;
  if (!alive || !scriptObject) return;
  // Read again here, so that the script gets the corrected text and not the one that was typed.
  CString now = GetWindowText();
  fettle::FireEventWithThis(this, nullptr, u"onchange", u"s", now.GetString());
}

void CLuEdit::OnClicked() {
  CLuWidget* node = Node();
  if (!node) return;
  // Text() returns a temporary, so it is kept in a local: the pointer passed to the event has to
  // stay valid for the whole call. A read-only edit passes the node's script object, an editable
  // one passes null.
  CString text = Text();
  fettle::FireEventWithThis(this, readOnlyFlag ? node->scriptObject : nullptr, u"onclick", u"s", text.GetString());
}

void CLuEdit::OnMouseMove(UINT, CPoint) {
  if (!leaveRequested_) {
    // Leave tracking is good for one WM_MOUSELEAVE only, so OnMouseLeave clears the flag and the
    // next move asks again. If the request fails the flag stays false and the following move
    // retries.
    TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, m_hWnd, 0};
    if (::TrackMouseEvent(&t)) leaveRequested_ = true;
  }
  Default();
}

void CLuEdit::OnMouseLeave() {
  leaveRequested_ = false;
  ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
}

void CLuEdit::OnLButtonDownEdit(UINT flags, CPoint pt) {
  // The base handler may run code that destroys the window, so the guard is asked before m_hWnd is
  // used. The caret is hidden after the base handler, so that handling the click cannot bring it
  // back.
  fettle::WindowGuard alive(this);
  CReadOnlyEdit::OnLButtonDown(flags, pt);
  if (alive && readOnlyFlag) ::HideCaret(m_hWnd);
}

void CLuEdit::OnLButtonUpEdit(UINT flags, CPoint pt) {
  fettle::WindowGuard alive(this);
  CReadOnlyEdit::OnLButtonUp(flags, pt);
  if (alive && readOnlyFlag) ::HideCaret(m_hWnd);
}

void CLuEdit::OnSetFocusReflect() {
  if (readOnlyFlag) ::HideCaret(m_hWnd);
}

void CLuEdit::OnRButtonDown(UINT, CPoint) {
  fettle::WindowGuard alive(this);
  if (CLuWidget* node = Node()) {
    CString text = Text();
    // A copy, because the script may change data during the event and would otherwise pull the
    // buffer from under the pointer passed to it.
    CString d = data;
    fettle::FireEventWithThis(this, node->scriptObject, u"onrightclick", u"ss", text.GetString(), d.GetString());
  }
  if (alive && !readOnlyFlag) Default();
}

void CLuEdit::OnLButtonDblClk(UINT, CPoint) {
  fettle::WindowGuard alive(this);
  if (CLuWidget* node = Node()) {
    CString text = Text();
    fettle::FireEventWithThis(this, node->scriptObject, u"ondbclick", u"s", text.GetString());
  }
  // The control sees the double click only after the script, and only if the window survived and
  // is editable. In a read-only edit the usual selection of a word therefore does not happen.
  if (alive && !readOnlyFlag) Default();
}

void CLuEdit::OnKillFocusEdit() {
  if (dying_ || !scriptObject) return;
  CString text = Text();
  fettle::FireEventWithThis(this, nullptr, u"KillFocus", u"s", text.GetString());
}

// ---- Painting ------------------------------------------------------------------------------

HBRUSH CLuEdit::CtlColorEdit(CDC* dc, UINT type) {
  if (dc) dc->SetBkColor(FillColor());
  return CReadOnlyEdit::CtlColor(dc, type);
}

// TRUE tells Windows the background is done, so nothing is wiped before WM_PAINT. This avoids a
// flash between the erase and the picture, for which PaintImage lays its own background.
BOOL CLuEdit::OnEraseBkgnd(CDC*) { return TRUE; }

void CLuEdit::OnPaint() {
  if (!image_.IsValid()) {
    Default();
    return;
  }
  PaintImage();
}

void CLuEdit::PaintImage() {
  if (borderFlag) SendMessage(WM_NCPAINT);
  CPaintDC pdc(this);
  HDC dc = pdc.m_hDC;
  if (!dc) return;
  // The control first paints itself into our device context; the background, picture and text
  // drawn below then cover that output.
  DefWindowProc(WM_PAINT, WPARAM(dc), 0);
  CRect client;
  GetClientRect(&client);
  const bool on = IsWindowEnabled();
  // Background: the parent's picture behind us, or a fill.
  bool copied = false;
  if (transparentFlag) copied = fettle::CopyParentBackground(dc, *this, client);
  if (!copied) {
    // The system button colour is used for a disabled edit that is not transparent, or if no brush
    // could be made. A transparent edit whose parent copy failed gets the fill colour even when
    // disabled. Only the brush made here is deleted.
    HBRUSH b = (transparentFlag || on) ? CreateSolidBrush(FillColor()) : nullptr;
    ::FillRect(dc, &client, b ? b : GetSysColorBrush(COLOR_BTNFACE));
    if (b) DeleteObject(b);
  }
  image_.Draw(dc, client);
  HGDIOBJ oldFont = EditFont() ? ::SelectObject(dc, HFONT(*EditFont())) : nullptr;
  int oldMode = ::SetBkMode(dc, TRANSPARENT);
  COLORREF oldColor = ::SetTextColor(dc, on ? ForeColor() : GetSysColor(COLOR_GRAYTEXT));
  UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
  if (align_ == u"right") format |= DT_RIGHT;
  else if (align_ == u"center") format |= DT_CENTER;
  else format |= DT_LEFT;
  CRect fmt;
  GetRect(&fmt);
  // With vertical centring the text moves by half the margin: a rectangle from 0 to 20 becomes 2
  // to 20, and its middle goes from 10 to 11.
  fmt.top += topMargin_;
  int start = 0, end = 0;
  GetSel(start, end);
  // Never the password in clear: the self-drawn text is masked as the control masks it.
  const CString raw = GetWindowText();
  const char16_t mask = GetPasswordChar();
  const int n = raw.GetLength();
  // Both ends are held within the text, and the end never comes before the start, so the lengths
  // computed in part() cannot be negative.
  start = std::clamp(start, 0, n);
  end = std::clamp(end, start, n);
  auto part = [&](int a, int b) {
    return mask ? Masked(raw, a, b, mask) : CString(std::u16string(raw.GetString() + a, std::size_t(b - a)).c_str());
  };
  if (start == end) {
    CString all = part(0, n);
    ::DrawTextW(dc, all, -1, &fmt, format | DT_END_ELLIPSIS);
  } else {
    // With a selection the text is drawn in three pieces, each masked separately if needed, so
    // that the middle one can have its own colours.
    CString before = part(0, start), selected = part(start, end), after = part(end, n);
    RECT r = fmt;
    ::DrawTextW(dc, before, -1, &r, format);
    SIZE w{};
    ::GetTextExtentPoint32W(dc, before, before.GetLength(), &w);
    SIZE sw{};
    ::GetTextExtentPoint32W(dc, selected, selected.GetLength(), &sw);
    // The highlight begins where the measured first piece ends and is cut at the right edge. With
    // left alignment, edges 4 and 50, a first piece 30 wide and a selection 25 wide, it runs from
    // 34 to 50 instead of 59.
    RECT sel{std::min<LONG>(fmt.left + w.cx, fmt.right), fmt.top, 0, fmt.bottom};
    sel.right = std::min<LONG>(sel.left + sw.cx, fmt.right);
    ValidateRect(&sel);
    ::FillRect(dc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
    ::SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    RECT sr = sel;
    ::DrawTextW(dc, selected, -1, &sr, (format & ~(DT_RIGHT | DT_CENTER)) | DT_LEFT);
    ::SetTextColor(dc, on ? ForeColor() : GetSysColor(COLOR_GRAYTEXT));
    // The last piece starts at the right edge of the highlight. Its position is already measured,
    // so the alignment flags are taken out, as they are for the selected piece.
    RECT ar{sel.right, fmt.top, fmt.right, fmt.bottom};
    ValidateRect(&ar);
    ::DrawTextW(dc, after, -1, &ar, (format & ~(DT_RIGHT | DT_CENTER)) | DT_LEFT | DT_END_ELLIPSIS);
  }
  if (oldFont) ::SelectObject(dc, oldFont);
  ::SetBkMode(dc, oldMode);
  ::SetTextColor(dc, oldColor);
}

// ---- script operations ------------------------------------------------------------------------

void CLuEdit::ScriptSetSel(int start, int end) {
  if (!GetSafeHwnd()) return;
  // An end of -1 means the end of the text: 0 and -1 select all 12 characters of a 12-character
  // text.
  if (end == -1) end = GetWindowTextLength();
  SendMessage(EM_SETSEL, WPARAM(start), LPARAM(end));
  SendMessage(EM_SCROLLCARET);
  if (GetSafeHwnd()) SetFocus();
}

void CLuEdit::ScriptSetTextColor(const CString& v) {
  // The attribute is stored along with the live colour, so it agrees with what is shown, and the
  // call also works before the window exists.
  Put(u"font-color", v);
  SetForeColor(CLuTools::ColorStrToRGB(v));
  if (GetSafeHwnd()) Invalidate();
}

void CLuEdit::ScriptSetBackColor(const CString& v) {
  Put(u"background-color", v);
  SetFillColor(CLuTools::ColorStrToRGB(v));
  if (GetSafeHwnd()) Invalidate();
}
