#include "host/document/luwindow.h"

#include "host/document/accel.h"
#include "host/document/page.h"
#include "host/js/javascript.h"
#include "host/tools/lutools.h"
#include "host/skin/skincss.h"
#include "platform/controls/button/button.h"
#include "platform/controls/edit/edit.h"

namespace {
int g_defaultW = 400, g_defaultH = 300;
constexpr const char16_t* kPageClass = u"LumenPage";

void RegisterPageClass() {
  static bool done = false;
  if (done) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = DefWindowProcW;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(std::uintptr_t(COLOR_BTNFACE + 1));
  wc.lpszClassName = kPageClass;
  RegisterClassExW(&wc);
  done = true;
}

// The widget's own window: null for a widget living in its parent's.
HWND OwnWindow(CLuWidget* w) {
  auto* wnd = static_cast<CWnd*>(w->getwindow());
  if (!wnd || !::IsWindow(wnd->GetSafeHwnd())) return nullptr;
  if (w->parent && w->parent->getwindow() == w->getwindow()) return nullptr;
  return wnd->GetSafeHwnd();
}

// Shown and taking input: the window and its parents enabled, and the
// widget and its parents too (a disabled widget may keep its window enabled
// and ignore input by its own flag).
bool Usable(CLuWidget* w, HWND h) {
  if (!::IsWindowVisible(h)) return false;
  for (HWND x = h; x; x = (::GetWindowLongPtrW(x, GWL_STYLE) & WS_CHILD) ? ::GetParent(x) : nullptr)
    if (!::IsWindowEnabled(x)) return false;
  for (CLuWidget* x = w; x; x = x->parent)
    if (!x->enabled) return false;
  return true;
}

LRESULT DlgCode(HWND h, const MSG* msg = nullptr) {
  return ::SendMessageW(h, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg));
}

bool IsTabStop(HWND h) {
  if (::GetWindowLongPtrW(h, GWL_STYLE) & WS_TABSTOP) return true;
  const LRESULT code = DlgCode(h);
  return code != 0 && !(code & DLGC_STATIC);
}

}  // namespace

CLuWidget* CLuSingleXul::GetNode(UINT controlId) const {
  CLuWidget* found = nullptr;
  auto walk = [&](auto&& self, CLuWidget* w) -> void {
    if (!w || found) return;
    if (w->controlId == controlId) {
      found = w;
      return;
    }
    for (int i = 0; i < w->GetChildCount(); ++i) self(self, w->GetChild(i));
  };
  walk(walk, root_);
  return found;
}

CLuWindow::CLuWindow() : xul_(this) { styleClass = u"window"; }

CLuWindow::~CLuWindow() {
  // The global object is not ours to clear.
  scriptObject = nullptr;
  if (backDC_.GetSafeHdc() && backOld_) ::SelectObject(backDC_.GetSafeHdc(), backOld_);
  backDC_.DeleteDC();
  if (backBitmap_) ::DeleteObject(backBitmap_);
}

void CLuWindow::SetDefaultSize(int w, int h) {
  if (w > 0 && h > 0) {
    g_defaultW = w;
    g_defaultH = h;
  }
}

int CLuWindow::preCreateControl() {
  CLuWidget::preCreateControl();
  if (width <= 0) width = std::min(g_defaultW, lumen::kMaxExtent);
  if (height <= 0) height = std::min(g_defaultH, lumen::kMaxExtent);
  return 0;
}

int CLuWindow::CreateControl() {
  RegisterPageClass();
  // The window is its client area: no frame of ours, so the back end's own
  // decoration (if any) is the only one.
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  int x = find_Properties(u"left") ? left : work.left + ((work.right - work.left) - width) / 2;
  int y = find_Properties(u"top") ? top : work.top + ((work.bottom - work.top) - height) / 2;
  if (x < work.left) x = work.left;
  if (y < work.top) y = work.top;
  CreateEx(0, kPageClass, Get(u"title"), WS_POPUP | WS_CLIPCHILDREN, x, y, width, height, nullptr, nullptr);
  return 0;
}

int CLuWindow::LoadSkin(bool, bool) {
  // The background may come from the skin's window rule: getBackDC notices
  // the colour change and repaints its picture.
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
  return 0;
}

int CLuWindow::RefreshLanguage() {
  if (m_hWnd) ::SetWindowTextW(m_hWnd, Get(u"title"));
  return 0;
}

int CLuWindow::CreateScriptObject() {
  // The page window's object is the page's global: widgets directly inside
  // the window become globals named by their id.
  if (CJavaScript* js = GetJavaScript()) {
    scriptObject = js->GetGlobalObject();
    // close() closes the page once the running handler has returned, so no
    // widget is destroyed under its own event.
    HWND self = m_hWnd;
    js->DefineFunction("close", [self] {
      if (::IsWindow(self)) ::PostMessageW(self, WM_CLOSE, 0, 0);
    });
  }
  return CLuWidget::CreateScriptObject();
}

COLORREF CLuWindow::BackgroundColour() {
  // background-color from the mark-up, else from the skin's window rule,
  // else the class's own brush.
  CString color = Get(u"background-color");
  if (color.IsEmpty() && g_SkinCss)
    if (const UStyleHints* h = g_SkinCss->getStyleHints(u"window")) color = h->getStyle(u"background-color");
  return color.IsEmpty() ? ::GetSysColor(COLOR_BTNFACE) : CLuTools::ColorStrToRGB(color);
}

CDC* CLuWindow::getBackDC() {
  if (!m_hWnd) return nullptr;
  RECT rc;
  ::GetClientRect(m_hWnd, &rc);
  const int w = rc.right - rc.left, h = rc.bottom - rc.top;
  const COLORREF colour = BackgroundColour();
  if (backDC_.GetSafeHdc() && w == backW_ && h == backH_ && colour == backColour_) return &backDC_;
  if (!backDC_.GetSafeHdc()) {
    HDC screen = ::GetDC(m_hWnd);
    backDC_.Attach(::CreateCompatibleDC(screen));
    ::ReleaseDC(m_hWnd, screen);
    if (!backDC_.GetSafeHdc()) return nullptr;
  }
  if (w != backW_ || h != backH_ || !backBitmap_) {
    if (backOld_) ::SelectObject(backDC_.GetSafeHdc(), backOld_);
    if (backBitmap_) ::DeleteObject(backBitmap_);
    HDC screen = ::GetDC(m_hWnd);
    backBitmap_ = ::CreateCompatibleBitmap(screen, std::max(w, 1), std::max(h, 1));
    ::ReleaseDC(m_hWnd, screen);
    backOld_ = backBitmap_ ? ::SelectObject(backDC_.GetSafeHdc(), backBitmap_) : nullptr;
    if (!backBitmap_) return nullptr;
    backW_ = w;
    backH_ = h;
  }
  backColour_ = colour;
  HBRUSH b = ::CreateSolidBrush(colour);
  RECT all{0, 0, std::max(w, 1), std::max(h, 1)};
  ::FillRect(backDC_.GetSafeHdc(), &all, b);
  ::DeleteObject(b);
  return &backDC_;
}

BOOL CLuWindow::PreTranslateMessage(MSG* msg) {
  if (g_Haccel && m_hWnd && TranslateAcceleratorW(m_hWnd, g_Haccel, msg)) return TRUE;
  if (DialogKey(msg)) return TRUE;
  return CWnd::PreTranslateMessage(msg);
}

std::vector<HWND> CLuWindow::TabStops() {
  std::vector<HWND> stops;
  for (int i = 0; i < GetChildCount(); ++i)
    lumen::ForEachWidget(GetChild(i), [&](CLuWidget* w) {
      HWND h = OwnWindow(w);
      if (h && Usable(w, h) && IsTabStop(h)) stops.push_back(h);
    });
  return stops;
}

HWND CLuWindow::NextTabStop(HWND from, bool backwards) {
  const std::vector<HWND> stops = TabStops();
  if (stops.empty()) return nullptr;
  const int n = int(stops.size());
  int at = -1;
  for (int i = 0; i < n && at < 0; ++i)
    if (stops[std::size_t(i)] == from || ::IsChild(stops[std::size_t(i)], from)) at = i;
  int next = at < 0 ? (backwards ? n - 1 : 0) : (at + (backwards ? n - 1 : 1)) % n;
  return stops[std::size_t(next)];
}

template <class F> HWND CLuWindow::FindControl(F&& wanted) {
  HWND found = nullptr;
  for (int i = 0; i < GetChildCount() && !found; ++i)
    lumen::ForEachWidget(GetChild(i), [&](CLuWidget* w) {
      if (found) return;
      HWND h = OwnWindow(w);
      if (h && Usable(w, h) && wanted(h)) found = h;
    });
  return found;
}

HWND CLuWindow::DefaultButton() {
  if (HWND h = FindControl([](HWND h) { return (DlgCode(h) & DLGC_DEFPUSHBUTTON) != 0; })) return h;
  return FindControl([](HWND h) { return ::GetDlgCtrlID(h) == IDOK; });
}

HWND CLuWindow::CancelButton() {
  return FindControl([](HWND h) { return ::GetDlgCtrlID(h) == IDCANCEL; });
}

void CLuWindow::ClickControl(HWND control) {
  if (!::IsWindow(control)) return;
  const LPARAM at = MAKELPARAM(1, 1);
  // The press takes the focus; a key's click gives it back unless the
  // handler moved it on.
  HWND focus = ::GetFocus();
  ::SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
  if (::IsWindow(control)) ::SendMessageW(control, WM_LBUTTONUP, 0, at);
  if (focus && focus != control && ::IsWindow(focus) && ::GetFocus() == control) ::SetFocus(focus);
}

bool CLuWindow::DialogKey(const MSG* msg) {
  if (!m_hWnd || (msg->message != WM_KEYDOWN && msg->message != WM_CHAR)) return false;
  HWND target = msg->hwnd;
  if (target != m_hWnd && !::IsChild(m_hWnd, target)) return false;
  const bool isChar = msg->message == WM_CHAR;
  UINT key = UINT(msg->wParam);
  if (isChar) key = key == u'\t' ? VK_TAB : key == u'\r' ? VK_RETURN : key == 0x1B ? VK_ESCAPE : 0;
  if (key != VK_TAB && key != VK_RETURN && key != VK_ESCAPE) return false;
  if (::GetKeyState(VK_MENU) < 0) return false;
  // The control says which of these keys it takes itself (a multi-line
  // edit takes Return; a dropped-down list would take them all).
  const LRESULT code = target == m_hWnd ? 0 : DlgCode(target, msg);
  if (code & DLGC_WANTALLKEYS) return false;
  if (key == VK_TAB) {
    if ((code & DLGC_WANTTAB) || ::GetKeyState(VK_CONTROL) < 0) return false;
    // A page without stops leaves Tab alone.
    HWND next = NextTabStop(target, ::GetKeyState(VK_SHIFT) < 0);
    if (!next) return false;
    if (isChar) return true;  // the key has moved the focus already
    ::SetFocus(next);
    // Tabbing into an edit selects its text.
    if (::IsWindow(next) && (DlgCode(next) & DLGC_HASSETSEL)) ::SendMessageW(next, EM_SETSEL, 0, -1);
    return true;
  }
  // Without such a button the key goes on as it always did; its character
  // follows the same way.
  HWND button = key == VK_RETURN ? DefaultButton() : CancelButton();
  if (!button) return false;
  if (!isChar) ClickControl(button);
  return true;
}

LRESULT CLuWindow::CheckRadio(UINT controlId) {
  // Exactly the clicked radio among the window's radio children is checked.
  int index = -1;
  CJavaScript* js = GetJavaScript();
  for (int i = 0; i < GetChildCount(); ++i) {
    CLuWidget* w = GetChild(i);
    if (platform::wcsicmp(w->tag, u"radio") != 0) continue;
    const bool on = w->controlId == controlId;
    if (on) index = i;
    // The platform's message first; the script's SetCheck reaches a radio
    // that does not answer it (an owner-drawn one keeps its own state).
    if (HWND h = OwnWindow(w)) ::SendMessageW(h, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    if (js && w->scriptObject) js->CallMethodW(w->scriptObject, u"SetCheck", u"s", on ? u"true" : u"false");
  }
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
  CString handler = Get(u"onchange", true);
  if (!handler.IsEmpty() && js) js->CallFunctionW(handler, nullptr, nullptr, u"i", index);
  return 1;
}

LRESULT CLuWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      UINT id = LOWORD(wParam);
      if (id >= kFirstItemId && id <= kLastItemId && lParam == 0) {
        CLuWidget* node = xul_.GetNode(id);
        if (!node) return 0;
        CString handler = node->Get(u"onclick", true);
        if (!handler.IsEmpty())
          if (CJavaScript* js = GetJavaScript()) js->CallFunctionW(handler, node->scriptObject, nullptr, u"");
        return 0;
      }
      break;
    }
    case kRadioClickedMessage:
      return CheckRadio(UINT(wParam));
    case WM_LBUTTONUP: {
      // The page itself can take clicks: onclick="f" calls f(x, y) with the
      // point in the window's client area.
      CString handler = Get(u"onclick", true);
      if (!handler.IsEmpty())
        if (CJavaScript* js = GetJavaScript())
          js->CallFunctionW(handler, nullptr, nullptr, u"ii", GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      break;
    }
    case WM_SIZE: {
      // A new client size lays the page out again.
      const int w = LOWORD(lParam), h = HIWORD(lParam);
      if (w == width && h == height) break;
      width = layoutWidth = w;
      height = layoutHeight = h;
      for (int i = 0; i < GetChildCount(); ++i)
        lumen::ForEachWidget(GetChild(i), [](CLuWidget* c) { c->CalculateLayout(); });
      for (int i = 0; i < GetChildCount(); ++i)
        lumen::ForEachWidget(GetChild(i), [](CLuWidget* c) { c->DoLayout(); });
      ::InvalidateRect(m_hWnd, nullptr, TRUE);
      break;
    }
    case WM_ERASEBKGND: {
      RECT rc;
      ::GetClientRect(m_hWnd, &rc);
      HBRUSH b = ::CreateSolidBrush(BackgroundColour());
      ::FillRect(reinterpret_cast<HDC>(wParam), &rc, b);
      ::DeleteObject(b);
      return 1;
    }
    case WM_DESTROY:
      closed_ = true;
      PostQuitMessage(0);
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
