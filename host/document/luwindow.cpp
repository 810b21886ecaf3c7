#include "host/document/luwindow.h"

#include "host/document/accel.h"
#include "host/js/javascript.h"
#include "host/tools/lutools.h"
#include "host/skin/skincss.h"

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
}

void CLuWindow::SetDefaultSize(int w, int h) {
  if (w > 0 && h > 0) {
    g_defaultW = w;
    g_defaultH = h;
  }
}

int CLuWindow::preCreateControl() {
  CLuWidget::preCreateControl();
  if (width <= 0) width = g_defaultW;
  if (height <= 0) height = g_defaultH;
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

int CLuWindow::CreateScriptObject() {
  // The page window's object is the page's global: widgets directly inside
  // the window become globals named by their id.
  if (CJavaScript* js = GetJavaScript()) scriptObject = js->GetGlobalObject();
  return CLuWidget::CreateScriptObject();
}

BOOL CLuWindow::PreTranslateMessage(MSG* msg) {
  if (g_Haccel && m_hWnd && TranslateAcceleratorW(m_hWnd, g_Haccel, msg)) return TRUE;
  return CWnd::PreTranslateMessage(msg);
}

LRESULT CLuWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      UINT id = LOWORD(wParam);
      if (id >= kFirstItemId && id <= kLastItemId && lParam == 0) {
        CLuWidget* node = xul_.GetNode(id);
        if (!node) return 0;
        CString handler = node->Get(u"onclick");
        if (!handler.IsEmpty())
          if (CJavaScript* js = GetJavaScript()) js->CallFunctionW(handler, node->scriptObject, nullptr, u"");
        return 0;
      }
      break;
    }
    case WM_LBUTTONUP: {
      // The page itself can take clicks: onclick="f" calls f(x, y) with the
      // point in the window's client area.
      CString handler = Get(u"onclick");
      if (!handler.IsEmpty())
        if (CJavaScript* js = GetJavaScript())
          js->CallFunctionW(handler, nullptr, nullptr, u"ii", GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      break;
    }
    case WM_ERASEBKGND: {
      // background-color from the mark-up, else from the skin's window rule.
      CString color = Get(u"background-color");
      if (color.IsEmpty() && g_SkinCss)
        if (const UStyleHints* h = g_SkinCss->getStyleHints(u"window")) color = h->getStyle(u"background-color");
      if (color.IsEmpty()) break;
      RECT rc;
      ::GetClientRect(m_hWnd, &rc);
      HBRUSH b = ::CreateSolidBrush(CLuTools::ColorStrToRGB(color));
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
