// The "BUTTON" window class.
#include "platform/controls/button/button.h"

#include <vector>

#include "platform/controls/control_state.h"
#include "platform/paint/gdi.h"
#include "platform/window/input.h"
#include "platform/window/window.h"

namespace {

// One of these belongs to each button window. StateLifetime creates it on WM_NCCREATE and deletes
// it on WM_NCDESTROY, so a message sent to the parent can end with it freed. Code that goes on
// after such a call must fetch it again through Get or check IsWindow first.
struct State {
  UINT check = BST_UNCHECKED;
  bool pushed = false;     // drawn pressed (BST_PUSHED)
  bool tracking = false;   // the left button went down here and holds the capture
  bool spaceDown = false;  // pressed by the space bar
  bool focus = false;
  // Borrowed from whoever sent WM_SETFONT and not deleted here. Null makes FontOf fall back to the
  // stock GUI font.
  HFONT font = nullptr;
};

State* Get(HWND h) { return platform::controls::StateOf<State>(h); }
// The low four bits are a number, not flags: BS_AUTORADIOBUTTON (0x9) contains the bit of
// BS_DEFPUSHBUTTON (0x1), so types are compared for equality after masking. The style is read
// afresh because it may change during the window's life.
DWORD Type(HWND h) { return DWORD(GetWindowLongPtrW(h, GWL_STYLE)) & BS_TYPEMASK; }
bool IsCheckType(DWORD t) {
  return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_RADIOBUTTON || t == BS_3STATE || t == BS_AUTO3STATE ||
         t == BS_AUTORADIOBUTTON;
}
bool IsRadio(DWORD t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }

// The send is synchronous and the parent may destroy the button while handling it. The control id
// goes in the low word and the code in the high one: id 10 with BN_DOUBLECLICKED gives 0x0005000A.
void Notify(HWND h, UINT code) {
  HWND parent = GetParent(h);
  if (!parent) return;
  SendMessageW(parent, WM_COMMAND, MAKEWPARAM(WORD(GetDlgCtrlID(h)), WORD(code)), reinterpret_cast<LPARAM>(h));
}

// An indeterminate check is not reported as ODS_CHECKED; an owner that draws three states has to
// ask with BM_GETSTATE or BM_GETCHECK.
UINT ItemState(HWND h, const State& s) {
  UINT st = 0;
  if (s.pushed) st |= ODS_SELECTED;
  if (s.focus) st |= ODS_FOCUS;
  if (!IsWindowEnabled(h)) st |= ODS_DISABLED;
  if (s.check == BST_CHECKED) st |= ODS_CHECKED;
  return st;
}

// The state is sampled here, so callers update State before they call. The structure lives on this
// stack frame and is valid for the parent only while it handles the message.
void SendDrawItem(HWND h, HDC dc, UINT action) {
  State* s = Get(h);
  HWND parent = GetParent(h);
  if (!s || !parent) return;
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_BUTTON;
  dis.CtlID = UINT(GetDlgCtrlID(h));
  dis.itemAction = action;
  dis.itemState = ItemState(h, *s);
  dis.hwndItem = h;
  dis.hDC = dc;
  GetClientRect(h, &dis.rcItem);
  SendMessageW(parent, WM_DRAWITEM, WPARAM(dis.CtlID), reinterpret_cast<LPARAM>(&dis));
}

// A change of the pressed or focus state: owner-drawn buttons draw it at
// once with that action, the others repaint.
void Redraw(HWND h, UINT action) {
  if (!IsWindowVisible(h)) return;
  if (Type(h) == BS_OWNERDRAW) {
    // This draws outside WM_PAINT, so it needs a DC of its own, handed back as soon as the parent
    // has drawn.
    HDC dc = GetDC(h);
    if (!dc) return;
    SendDrawItem(h, dc, action);
    ReleaseDC(h, dc);
  } else {
    InvalidateRect(h, nullptr, TRUE);
  }
}

// Returning early when nothing changes keeps mouse moves inside a held button from repeating
// BN_HILITE and the redraw. The new value is stored before both calls, so the parent's handler and
// ItemState already see it. WM_ENABLE and WM_KILLFOCUS write the field directly and therefore send
// no BN_UNHILITE.
void SetPushed(HWND h, bool pushed) {
  State* s = Get(h);
  if (!s || s->pushed == pushed) return;
  s->pushed = pushed;
  if (GetWindowLongPtrW(h, GWL_STYLE) & BS_NOTIFY) Notify(h, pushed ? BN_HILITE : BN_UNHILITE);
  Redraw(h, ODA_SELECT);
}

// The radios of `h`'s group: from the sibling that starts the group (WS_GROUP)
// to the one before the next group, in creation order (new windows go on top
// of the z-order here, so that is the z-order from the bottom).
std::vector<HWND> GroupOf(HWND h) {
  std::vector<HWND> all;
  HWND parent = GetParent(h);
  HWND top = parent ? GetWindow(parent, GW_CHILD) : nullptr;
  // Starting at the bottom sibling and stepping towards the top yields creation order, which the
  // group search below depends on.
  for (HWND c = top ? GetWindow(top, GW_HWNDLAST) : nullptr; c; c = GetWindow(c, GW_HWNDPREV)) all.push_back(c);
  std::size_t at = 0;
  while (at < all.size() && all[at] != h) ++at;
  if (at == all.size()) return {h};
  // For siblings A (WS_GROUP), B, C (WS_GROUP), D and h = B, first walks back to 0 and last stops
  // at 2, giving {A, B}. Without any WS_GROUP before h the group starts at the first sibling.
  // Windows of other types stay in the result, and Clicked filters them.
  std::size_t first = at;
  while (first > 0 && !(GetWindowLongPtrW(all[first], GWL_STYLE) & WS_GROUP)) --first;
  std::size_t last = at + 1;
  while (last < all.size() && !(GetWindowLongPtrW(all[last], GWL_STYLE) & WS_GROUP)) ++last;
  return std::vector<HWND>(all.begin() + std::ptrdiff_t(first), all.begin() + std::ptrdiff_t(last));
}

// A completed click: the automatic styles change their check, then the parent hears of it.
void Clicked(HWND h) {
  const DWORD t = Type(h);
  State* s = Get(h);
  if (!s) return;
  if (t == BS_AUTOCHECKBOX) {
    SendMessageW(h, BM_SETCHECK, s->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
  } else if (t == BS_AUTO3STATE) {
    // The values cycle 0, 1, 2 and back to 0: unchecked, checked, indeterminate.
    SendMessageW(h, BM_SETCHECK, (s->check + 1) % 3, 0);
  } else if (t == BS_AUTORADIOBUTTON) {
    // The other radios are cleared first, so the group does not show two checked buttons in
    // between. Those messages can run other code, hence the IsWindow test before h itself is set.
    for (HWND o : GroupOf(h))
      if (o != h && Type(o) == BS_AUTORADIOBUTTON) SendMessageW(o, BM_SETCHECK, BST_UNCHECKED, 0);
    if (IsWindow(h)) SendMessageW(h, BM_SETCHECK, BST_CHECKED, 0);
  }
  // The notification comes last so that a parent that reads BM_GETCHECK in its handler gets the
  // new value.
  if (IsWindow(h)) Notify(h, BN_CLICKED);
}

HFONT FontOf(const State& s) { return s.font ? s.font : HFONT(GetStockObject(DEFAULT_GUI_FONT)); }

// BS_CENTER is BS_LEFT and BS_RIGHT together, so masking with it gives four cases. With neither
// bit set the caller's default applies: left for check box labels, centred for push buttons.
// BS_VCENTER combines BS_TOP and BS_BOTTOM in the same way.
UINT TextFormat(DWORD style, UINT defaultAlign) {
  UINT f = 0;
  switch (style & BS_CENTER) {
    case BS_LEFT: f |= DT_LEFT; break;
    case BS_RIGHT: f |= DT_RIGHT; break;
    case BS_CENTER: f |= DT_CENTER; break;
    default: f |= defaultAlign;
  }
  // The vertical flags of DrawText work on single lines only, so the vertical style bits are
  // ignored for wrapped text.
  if (style & BS_MULTILINE) {
    f |= DT_WORDBREAK;
  } else {
    f |= DT_SINGLELINE;
    switch (style & BS_VCENTER) {
      case BS_TOP: f |= DT_TOP; break;
      case BS_BOTTOM: f |= DT_BOTTOM; break;
      default: f |= DT_VCENTER;
    }
  }
  return f;
}

// The parent may also set the text colour in dc while it answers. The returned brush is borrowed,
// and a null answer falls back to the button face colour.
HBRUSH BackgroundBrush(HWND h, HDC dc, UINT msg) {
  HWND parent = GetParent(h);
  HBRUSH b = parent ? reinterpret_cast<HBRUSH>(SendMessageW(parent, msg, reinterpret_cast<WPARAM>(dc),
                                                            reinterpret_cast<LPARAM>(h)))
                    : nullptr;
  return b ? b : GetSysColorBrush(COLOR_BTNFACE);
}

void PaintStandard(HWND h, HDC dc) {
  State* s = Get(h);
  if (!s) return;
  const DWORD style = DWORD(GetWindowLongPtrW(h, GWL_STYLE));
  const DWORD t = style & BS_TYPEMASK;
  const bool enabled = IsWindowEnabled(h);
  RECT rc;
  GetClientRect(h, &rc);
  CString text;
  {
    // The buffer has one extra unit for the terminator, which the resize then cuts off again.
    int n = GetWindowTextLengthW(h);
    std::u16string buf(std::size_t(n) + 1, u'\0');
    GetWindowTextW(h, buf.data(), n + 1);
    buf.resize(std::size_t(n));
    text = CString(buf);
  }
  HGDIOBJ oldFont = SelectObject(dc, FontOf(*s));
  SetBkMode(dc, TRANSPARENT);
  // The label takes the text colour the parent leaves in the DC when it
  // gives the background brush; a disabled button's is always grey.
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  const HBRUSH background =
      BackgroundBrush(h, dc, t == BS_GROUPBOX || IsCheckType(t) ? WM_CTLCOLORSTATIC : WM_CTLCOLORBTN);
  // The colour message ran the parent's code, which may have destroyed the button, so the state is
  // fetched again. The caller's font goes back into the DC on this exit as well.
  if (!IsWindow(h) || !(s = Get(h))) {
    SelectObject(dc, oldFont);
    return;
  }
  if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));

  if (t == BS_GROUPBOX) {
    FillRect(dc, &rc, background);
    // A fixed sample is measured so that the line height is known even without a caption. The
    // frame then starts half a line down and runs through the middle of the caption: with a height
    // of 16 it begins 8 pixels below the top.
    SIZE ext{0, 0};
    GetTextExtentPoint32W(dc, u"Xg", 2, &ext);
    RECT frame = rc;
    frame.top += ext.cy / 2;
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    if (!text.IsEmpty()) {
      SIZE te{0, 0};
      GetTextExtentPoint32W(dc, text.GetString(), text.GetLength(), &te);
      // The filled strip interrupts the frame with 2 pixels to spare on each side of the caption:
      // a 40-pixel text gets a strip from 8 to 52 and is drawn from 10 to 50.
      RECT tr{rc.left + 8, rc.top, rc.left + 8 + te.cx + 4, rc.top + ext.cy};
      FillRect(dc, &tr, background);
      RECT inner{tr.left + 2, tr.top, tr.right - 2, tr.bottom};
      DrawTextW(dc, text.GetString(), text.GetLength(), &inner, DT_LEFT | DT_TOP | DT_SINGLELINE);
    }
  } else if (IsCheckType(t)) {
    FillRect(dc, &rc, background);
    constexpr int kBox = 13;
    // Centres the box vertically: a client height of 20 gives (20 - 13) / 2 = 3.
    const int top = rc.top + (rc.bottom - rc.top - kBox) / 2;
    const bool left = (style & BS_LEFTTEXT) != 0;
    RECT box{left ? rc.right - kBox : rc.left, top, left ? rc.right : rc.left + kBox, top + kBox};
    UINT st = IsRadio(t) ? DFCS_BUTTONRADIO : (t == BS_3STATE || t == BS_AUTO3STATE) ? DFCS_BUTTON3STATE
                                                                                     : DFCS_BUTTONCHECK;
    // An indeterminate button also gets the checked flag; DFCS_BUTTON3STATE is what makes it look
    // different.
    if (s->check != BST_UNCHECKED) st |= DFCS_CHECKED;
    if (s->pushed) st |= DFCS_PUSHED;
    if (!enabled) st |= DFCS_INACTIVE;
    DrawFrameControl(dc, &box, DFC_BUTTON, st);
    RECT tr = rc;
    if (left) tr.right = box.left - 4;
    else tr.left = box.right + 4;
    UINT fmt = TextFormat(style, DT_LEFT);
    DrawTextW(dc, text.GetString(), text.GetLength(), &tr, fmt);
    if (s->focus && !text.IsEmpty()) {
      // DT_CALCRECT changes the rectangle it is given, so a copy is measured. The focus frame is
      // centred on that height with a pixel to spare: client height 20 and text height 16 give 1
      // to 19.
      RECT calc = tr;
      DrawTextW(dc, text.GetString(), text.GetLength(), &calc, fmt | DT_CALCRECT);
      RECT fr{tr.left - 1, (rc.top + rc.bottom - (calc.bottom - calc.top)) / 2 - 1, tr.left + (calc.right - calc.left) + 1,
              (rc.top + rc.bottom + (calc.bottom - calc.top)) / 2 + 1};
      DrawFocusRect(dc, &fr);
    }
  } else {
    // Push buttons (and the unknown styles, which look like them).
    FillRect(dc, &rc, background);
    RECT face = rc;
    // The default button's extra frame takes one pixel from each side, and everything drawn later
    // stays inside the reduced face.
    if (t == BS_DEFPUSHBUTTON) {
      FrameRect(dc, &face, GetSysColorBrush(COLOR_WINDOWFRAME));
      InflateRect(&face, -1, -1);
    }
    UINT st = DFCS_BUTTONPUSH | (s->pushed ? DFCS_PUSHED : 0) | (enabled ? 0 : DFCS_INACTIVE);
    FillRect(dc, &face, GetSysColorBrush(COLOR_BTNFACE));
    RECT edge = face;
    DrawFrameControl(dc, &edge, DFC_BUTTON, st);
    RECT tr = face;
    InflateRect(&tr, -2, -2);
    // The label moves with the face, which looks sunk while pressed.
    if (s->pushed) OffsetRect(&tr, 1, 1);
    DrawTextW(dc, text.GetString(), text.GetLength(), &tr, TextFormat(style, DT_CENTER));
    if (s->focus) {
      RECT fr = face;
      InflateRect(&fr, -3, -3);
      DrawFocusRect(dc, &fr);
    }
  }
  SelectObject(dc, oldFont);
}

// StateLifetime must see the message first, since it creates and frees what Get returns. s and t
// are read once on entry, so cases that send messages or move focus or capture fetch s again
// before they use it.
LRESULT ButtonProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (LRESULT r; platform::controls::StateLifetime<State>(h, msg, wp, lp, &r)) return r;
  State* s = Get(h);
  if (!s) return DefWindowProcW(h, msg, wp, lp);
  const DWORD t = Type(h);
  switch (msg) {
    case WM_GETDLGCODE:
      if (t == BS_GROUPBOX) return DLGC_STATIC;
      if (IsRadio(t)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      if (t == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (t == BS_PUSHBUTTON || t == BS_OWNERDRAW) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      return DLGC_BUTTON;
    case WM_NCHITTEST:
      if (t == BS_GROUPBOX) return HTTRANSPARENT;  // the group box lets the mouse through to what it frames
      break;
    case WM_ERASEBKGND: return 1;  // the paint covers everything
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // EndPaint runs even without a DC, so the paint request is closed on both paths.
      HDC dc = BeginPaint(h, &ps);
      if (dc) {
        if (t == BS_OWNERDRAW) SendDrawItem(h, dc, ODA_DRAWENTIRE);
        else PaintStandard(h, dc);
      }
      EndPaint(h, &ps);
      return 0;
    }
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wp);
      if (LOWORD(lp)) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_SETTEXT: {
      LRESULT r = DefWindowProcW(h, msg, wp, lp);
      InvalidateRect(h, nullptr, TRUE);
      return r;
    }
    case WM_ENABLE:
      if (!wp && Get(h)) {
        // ReleaseCapture can send WM_CAPTURECHANGED straight back here, so s is fetched again
        // before the press is dropped. No click is reported.
        if (s->tracking && GetCapture() == h) ReleaseCapture();
        s = Get(h);
        if (s) {
          s->tracking = s->spaceDown = false;
          s->pushed = false;
        }
      }
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_STYLECHANGED:
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_LBUTTONDBLCLK:
      // The listed types and BS_NOTIFY buttons report the double click. Then the message falls
      // through as an ordinary press, so that rapid clicking does not lose every second click.
      if (t == BS_OWNERDRAW || IsRadio(t) || t == BS_USERBUTTON || (GetWindowLongPtrW(h, GWL_STYLE) & BS_NOTIFY)) {
        Notify(h, BN_DOUBLECLICKED);
        if (!IsWindow(h)) return 0;
      }
      [[fallthrough]];
    case WM_LBUTTONDOWN:
      if (t == BS_GROUPBOX) return 0;
      // Moving the focus runs the handlers of both windows, and taking the capture notifies its
      // old holder; either may destroy this button, so the state is looked up after each step.
      if (GetFocus() != h) SetFocus(h);
      if (!(s = Get(h))) return 0;
      SetCapture(h);
      if (!(s = Get(h))) return 0;
      s->tracking = true;
      SetPushed(h, true);
      return 0;
    case WM_MOUSEMOVE:
      if (s->tracking && GetCapture() == h) {
        RECT rc;
        GetClientRect(h, &rc);
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        // Dragging out of the button lifts it and dragging back presses it again, while tracking
        // stays set until release.
        SetPushed(h, PtInRect(&rc, p) != 0);
      }
      return 0;
    case WM_LBUTTONUP: {
      if (!s->tracking) return 0;
      // Whether the pointer is inside must be read before SetPushed clears it. tracking is cleared
      // ahead of ReleaseCapture so that the WM_CAPTURECHANGED it causes is not handled as a
      // cancelled press.
      const bool inside = s->pushed;
      s->tracking = false;
      if (GetCapture() == h) ReleaseCapture();
      if (!Get(h)) return 0;
      SetPushed(h, false);
      if (inside && IsWindow(h)) Clicked(h);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Losing the capture to another window cancels the press without a click.
      if (s->tracking && reinterpret_cast<HWND>(lp) != h) {
        s->tracking = false;
        SetPushed(h, false);
      }
      return 0;
    case WM_KEYDOWN:
      if (wp == VK_SPACE && t != BS_GROUPBOX) {
        // Bit 30 says the key was already down. Repeats are still swallowed below and do not reach
        // the default procedure.
        if (!(lp & 0x40000000)) {  // not an auto-repeat
          s->spaceDown = true;
          SetPushed(h, true);
        }
        return 0;
      }
      break;
    case WM_KEYUP:
      if (wp == VK_SPACE && s->spaceDown) {
        s->spaceDown = false;
        // Read before SetPushed resets it. No click follows if the press was cancelled meanwhile
        // or the mouse still holds the button.
        const bool wasPushed = s->pushed;
        SetPushed(h, false);
        if (wasPushed && IsWindow(h) && !s->tracking) Clicked(h);
        return 0;
      }
      break;
    case WM_SETFOCUS:
      s->focus = true;
      if (GetWindowLongPtrW(h, GWL_STYLE) & BS_NOTIFY) Notify(h, BN_SETFOCUS);
      if (IsWindow(h)) Redraw(h, ODA_FOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focus = false;
      // A space press ends silently when the focus leaves; the later key-up goes elsewhere and
      // could not finish it.
      if (s->spaceDown) {
        s->spaceDown = false;
        s->pushed = false;
        Redraw(h, ODA_SELECT);
      }
      if (IsWindow(h)) Redraw(h, ODA_FOCUS);
      if (IsWindow(h) && (GetWindowLongPtrW(h, GWL_STYLE) & BS_NOTIFY)) Notify(h, BN_KILLFOCUS);
      if (Get(h) && Get(h)->tracking && GetCapture() == h) ReleaseCapture();
      return 0;
    case BM_GETCHECK: return IsCheckType(t) ? LRESULT(s->check) : 0;
    case BM_SETCHECK: {
      if (!IsCheckType(t)) return 0;
      UINT v = UINT(wp);
      // Out-of-range values count as checked, and so does BST_INDETERMINATE on a two-state type.
      // The parent is not notified, so setting a check from code does not look like a click.
      if (v > BST_INDETERMINATE) v = BST_CHECKED;
      if (v == BST_INDETERMINATE && t != BS_3STATE && t != BS_AUTO3STATE) v = BST_CHECKED;
      if (s->check != v) {
        s->check = v;
        InvalidateRect(h, nullptr, TRUE);
      }
      return 0;
    }
    case BM_GETSTATE:
      // The parts occupy separate bits: checked, pushed and focused gives 1 | 4 | 8 = 13.
      return LRESULT((IsCheckType(t) ? s->check : 0) | (s->pushed ? BST_PUSHED : 0) | (s->focus ? BST_FOCUS : 0));
    case BM_SETSTATE:
      SetPushed(h, wp != 0);
      return 0;
    case BM_SETSTYLE: {
      const LONG_PTR style = GetWindowLongPtrW(h, GWL_STYLE);
      // The button styles fill the low 16 bits; the window styles above them, WS_GROUP among them,
      // must survive.
      SetWindowLongPtrW(h, GWL_STYLE, (style & ~LONG_PTR(0xFFFF)) | LONG_PTR(wp & 0xFFFF));
      if (lp) InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case BM_CLICK:
      // Goes straight to the click, with no pressed look, capture or focus change.
      if (IsWindowEnabled(h) && t != BS_GROUPBOX) Clicked(h);
      return 0;
    default: break;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace

namespace platform::controls {

// CS_DBLCLKS is what makes WM_LBUTTONDBLCLK arrive. The redraw styles repaint the whole button on
// resize, as its contents are placed relative to the client size.
bool RegisterButtonClass() { return RegisterControlClass(WC_BUTTONW, ButtonProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW); }

}  // namespace platform::controls

namespace {
const bool g_registered = platform::controls::RegisterButtonClass();
}
