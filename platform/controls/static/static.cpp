// The "STATIC" window class.
#include "platform/controls/static/static.h"

#include "platform/controls/control_state.h"
#include "platform/paint/gdi.h"
#include "platform/window/window.h"

namespace {

// Runs a static control from a small per-window State that keeps just the font and bitmap handles
// the program passes in. StaticProc handles the messages; on WM_PAINT it picks owner drawing,
// PaintBitmap, PaintText or PaintShape from the type bits of the style. Style and text are read
// from the window at each use, so a change needs only a repaint. Clicks and enabling go to the
// parent through Notify. The class is registered while the program loads.
struct State {
  HFONT font = nullptr;
  HBITMAP bitmap = nullptr;  // not owned
};

State* Get(HWND h) { return platform::controls::StateOf<State>(h); }
DWORD StyleOf(HWND h) { return DWORD(GetWindowLongPtrW(h, GWL_STYLE)); }

// Reports to the parent only when SS_NOTIFY is set. The send waits for the parent's handler, which
// may destroy this control, so a caller must check the window before it uses h again.
void Notify(HWND h, UINT code) {
  HWND parent = GetParent(h);
  if (parent && (StyleOf(h) & SS_NOTIFY))
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(WORD(GetDlgCtrlID(h)), WORD(code)), reinterpret_cast<LPARAM>(h));
}

CString TextOf(HWND h) {
  int n = GetWindowTextLengthW(h);
  // One extra unit takes the terminator that GetWindowTextW writes; the resize below drops it
  // again. For "OK", n is 2, the buffer is 3 long and the result is 2.
  std::u16string buf(std::size_t(n) + 1, u'\0');
  GetWindowTextW(h, buf.data(), n + 1);
  buf.resize(std::size_t(n));
  return CString(buf);
}

// The parent's answer to WM_CTLCOLORSTATIC; null when it asks for no background.
HBRUSH AskColours(HWND h, HDC dc) {
  // The parent may also set the text colours on dc while it answers, so the painters call this
  // before they draw. A control with no parent gets the button-face brush.
  HWND parent = GetParent(h);
  if (!parent) return GetSysColorBrush(COLOR_BTNFACE);
  return reinterpret_cast<HBRUSH>(
      SendMessageW(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h)));
}

void PaintBitmap(HWND h, HDC dc, const State& s, const RECT& rc) {
  if (HBRUSH b = AskColours(h, dc)) FillRect(dc, &rc, b);
  BITMAP bm{};
  // By now the background is filled, so a missing or deleted bitmap leaves a plain area and not
  // old pixels.
  if (!s.bitmap || GetObjectW(s.bitmap, sizeof bm, &bm) != int(sizeof bm)) return;
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, s.bitmap);
  int x = 0, y = 0;
  if (StyleOf(h) & SS_CENTERIMAGE) {
    // A 40-pixel bitmap in a 100-pixel client area starts at 30. One of 140 starts at -20, so
    // clipping trims both sides equally.
    x = (rc.right - rc.left - bm.bmWidth) / 2;
    y = (rc.bottom - rc.top - bm.bmHeight) / 2;
  }
  BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
  // Takes the caller's bitmap out of the memory DC before that DC is deleted.
  SelectObject(mem, old);
  DeleteDC(mem);
}

void PaintText(HWND h, HDC dc, const State& s, RECT rc) {
  const DWORD style = StyleOf(h);
  const DWORD type = style & SS_TYPEMASK;
  HBRUSH b = AskColours(h, dc);
  if (b) FillRect(dc, &rc, b);
  UINT fmt = DT_EXPANDTABS;
  switch (type) {
    case SS_CENTER: fmt |= DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: fmt |= DT_RIGHT | DT_WORDBREAK; break;
    case SS_SIMPLE: fmt |= DT_LEFT | DT_SINGLELINE; break;
    // With neither word break nor single line, line breaks in the text still count, but long lines
    // are cut off at the edge.
    case SS_LEFTNOWORDWRAP: fmt |= DT_LEFT; break;
    default: fmt |= DT_LEFT | DT_WORDBREAK; break;
  }
  // DT_VCENTER works only together with DT_SINGLELINE, so centring gives up word wrap.
  if (style & SS_CENTERIMAGE) fmt = (fmt & ~UINT(DT_WORDBREAK)) | DT_SINGLELINE | DT_VCENTER;
  if (style & SS_NOPREFIX) fmt |= DT_NOPREFIX;
  if (style & SS_EDITCONTROL) fmt |= DT_EDITCONTROL;
  // The two ellipsis bits form one value: 0xC000 means word ellipsis, not end and path together.
  // Hence the switch on the masked value.
  switch (style & SS_ELLIPSISMASK) {
    case SS_ENDELLIPSIS: fmt |= DT_END_ELLIPSIS; break;
    case SS_PATHELLIPSIS: fmt |= DT_PATH_ELLIPSIS; break;
    case SS_WORDELLIPSIS: fmt |= DT_WORD_ELLIPSIS; break;
    default: break;
  }
  // No brush means the background was left alone; opaque text would paint boxes over it.
  if (!b) SetBkMode(dc, TRANSPARENT);
  // Comes after AskColours so that grey wins over a text colour the parent has set.
  if (!IsWindowEnabled(h)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  HGDIOBJ old = SelectObject(dc, s.font ? s.font : HFONT(GetStockObject(DEFAULT_GUI_FONT)));
  CString text = TextOf(h);
  DrawTextW(dc, text.GetString(), text.GetLength(), &rc, fmt);
  SelectObject(dc, old);
}

// These forms use system colours and do not ask the parent. A type without a case here, such as
// SS_ICON, draws nothing.
void PaintShape(HWND h, HDC dc, RECT rc) {
  switch (StyleOf(h) & SS_TYPEMASK) {
    case SS_BLACKRECT: FillRect(dc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME)); break;
    case SS_GRAYRECT: FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNSHADOW)); break;
    case SS_WHITERECT: FillRect(dc, &rc, GetSysColorBrush(COLOR_WINDOW)); break;
    case SS_BLACKFRAME: FrameRect(dc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME)); break;
    case SS_GRAYFRAME: FrameRect(dc, &rc, GetSysColorBrush(COLOR_BTNSHADOW)); break;
    case SS_WHITEFRAME: FrameRect(dc, &rc, GetSysColorBrush(COLOR_WINDOW)); break;
    case SS_ETCHEDHORZ: DrawEdge(dc, &rc, EDGE_ETCHED, BF_TOP | BF_BOTTOM); break;
    case SS_ETCHEDVERT: DrawEdge(dc, &rc, EDGE_ETCHED, BF_LEFT | BF_RIGHT); break;
    case SS_ETCHEDFRAME: DrawEdge(dc, &rc, EDGE_ETCHED, BF_RECT); break;
    default: break;
  }
}

LRESULT StaticProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (LRESULT r; platform::controls::StateLifetime<State>(h, msg, wp, lp, &r)) return r;
  State* s = Get(h);
  if (!s) return DefWindowProcW(h, msg, wp, lp);
  const DWORD type = StyleOf(h) & SS_TYPEMASK;
  switch (msg) {
    case WM_NCHITTEST:
      if (!(StyleOf(h) & SS_NOTIFY)) return HTTRANSPARENT;
      break;
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_ERASEBKGND: return 1;  // the paint covers everything
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      if (dc) {
        RECT rc;
        GetClientRect(h, &rc);
        // Types are compared as whole values, not as bits: 0 to 2, 0xB and 0xC are text, 0xD is
        // owner-drawn, 0xE is a bitmap, and the rest go to PaintShape.
        if (type == SS_OWNERDRAW) {
          DRAWITEMSTRUCT dis{};
          dis.CtlType = ODT_STATIC;
          dis.CtlID = UINT(GetDlgCtrlID(h));
          dis.itemAction = ODA_DRAWENTIRE;
          dis.itemState = IsWindowEnabled(h) ? 0 : ODS_DISABLED;
          dis.hwndItem = h;
          dis.hDC = dc;
          dis.rcItem = rc;
          if (HWND parent = GetParent(h))
            SendMessageW(parent, WM_DRAWITEM, WPARAM(dis.CtlID), reinterpret_cast<LPARAM>(&dis));
        } else if (type == SS_BITMAP) {
          PaintBitmap(h, dc, *s, rc);
        } else if (type <= SS_RIGHT || type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP) {
          PaintText(h, dc, *s, rc);
        } else {
          PaintShape(h, dc, rc);
        }
      }
      EndPaint(h, &ps);
      return 0;
    }
    case WM_SETFONT:
      // Only the handle is kept. WM_GETFONT gives back null until a font is set, although the text
      // is then drawn in DEFAULT_GUI_FONT.
      s->font = reinterpret_cast<HFONT>(wp);
      if (LOWORD(lp)) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_SETTEXT: {
      // The default procedure stores the text, which TextOf reads back at the next paint.
      LRESULT r = DefWindowProcW(h, msg, wp, lp);
      InvalidateRect(h, nullptr, TRUE);
      return r;
    }
    case WM_ENABLE:
      Notify(h, wp ? STN_ENABLE : STN_DISABLE);
      // The parent may have destroyed the control during the notification.
      if (IsWindow(h)) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_STYLECHANGED:
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_LBUTTONDOWN: Notify(h, STN_CLICKED); return 0;
    case WM_LBUTTONDBLCLK: Notify(h, STN_DBLCLK); return 0;
    case STM_SETIMAGE: {
      if (wp != IMAGE_BITMAP) return 0;
      HBITMAP old = s->bitmap;
      HBITMAP b = reinterpret_cast<HBITMAP>(lp);
      s->bitmap = GetObjectType(b) == OBJ_BITMAP ? b : nullptr;  // a dead or forged handle shows nothing
      BITMAP bm{};
      const DWORD style = StyleOf(h);
      // A plain bitmap control takes the size of its picture: a 32 by 16 bitmap makes the window
      // 32 by 16. Either of the two styles tested here keeps the present size.
      if (s->bitmap && type == SS_BITMAP && !(style & (SS_CENTERIMAGE | SS_REALSIZECONTROL)) &&
          GetObjectW(s->bitmap, sizeof bm, &bm) == int(sizeof bm))
        SetWindowPos(h, nullptr, 0, 0, bm.bmWidth, bm.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      InvalidateRect(h, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETIMAGE:
      if (wp != IMAGE_BITMAP) return 0;
      // The handle may have been deleted since; report only a live one.
      return GetObjectType(s->bitmap) == OBJ_BITMAP ? reinterpret_cast<LRESULT>(s->bitmap) : 0;
    default: break;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace

namespace platform::controls {

bool RegisterStaticClass() { return RegisterControlClass(WC_STATICW, StaticProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW); }

}  // namespace platform::controls

namespace {
// The variable exists for its initializer, which registers the class before any window of it is
// needed.
const bool g_registered = platform::controls::RegisterStaticClass();
}
