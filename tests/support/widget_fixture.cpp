/*
 * Implements the widget test fixture: the environment prepares the headless screen and script host
 * for the program, and each test gets its own page window. A test adds widgets, drives the tree so
 * that the windows exist, then acts on them and reads back pixels. Child widgets are read from the
 * page window's surface, so their coordinates are mapped to the page first. Reads pump pending
 * painting and flush the surface before touching its memory.
 */
#include "tests/support/widget_fixture.h"

#include <cairo.h>

#include <cstdlib>
#include <cstring>

#include "host/document/page.h"
#include "host/js/javascript.h"
#include "host/skin/setting.h"
#include "platform/backend/backend.h"
#include "platform/backend/headless/headless.h"
#include "platform/window/window.h"

namespace fettle::test {

WidgetEnvironment::WidgetEnvironment(SIZE screen, std::vector<std::function<void()>> registrations)
    : screen_(screen), registrations_(std::move(registrations)) {}

void WidgetEnvironment::SetUp() {
  platform::backend::InstallHeadless(screen_);
  ASSERT_NE(CJavaScript::Create(), nullptr);
  // The steps need the host; when creating it fails, the assertion above returns before any of
  // them runs.
  for (const auto& r : registrations_) r();
}

void WidgetEnvironment::TearDown() { CJavaScript::Destroy(); }

testing::Environment* AddWidgetEnvironment(SIZE screen, std::vector<std::function<void()>> registrations) {
  return testing::AddGlobalTestEnvironment(new WidgetEnvironment(screen, std::move(registrations)));
}

void WidgetTest::SetUp() { NewPage(pageSize_); }

void WidgetTest::TearDown() {
  // The page goes before the collection, so script objects are collected after their widgets are
  // gone. The skin root is a global setting and would carry over into the next test if it were not
  // reset.
  delete win;
  win = nullptr;
  if (CJavaScript* js = GetJavaScript()) js->ForceGC();
  if (skinRootSet_) g_Setting->setSkinRoot(CString());
  skinRootSet_ = false;
}

void WidgetTest::ReplacePage(CLuWindow* page, SIZE size) {
  // Takes ownership of `page`, which NewPage has already constructed, so both pages exist for a
  // moment. Only attributes are set here; the window itself is made by Drive.
  delete win;
  win = page;
  win->Put(u"left", u"0");
  win->Put(u"top", u"0");
  win->Put(u"width", CString::FromUtf8(std::to_string(size.cx)));
  win->Put(u"height", CString::FromUtf8(std::to_string(size.cy)));
}

std::string WidgetTest::SourcePath(const std::string& relative) {
  const char* src = std::getenv("FETTLE_SOURCE_DIR");
  // An unset or empty variable falls back to the working directory.
  return std::string(src && *src ? src : ".") + "/" + relative;
}

void WidgetTest::SetSkinRoot(const std::string& relative) {
  g_Setting->setSkinRoot(CString::FromUtf8(SourcePath(relative)));
  skinRootSet_ = true;
}

// Menu items count through kFirstItemId to kLastItemId inclusive and fail the test with 0 when
// those run out. Other widgets count from 1001 and jump over that range, so the two never share an
// identifier. The counters are not reset when a test replaces its page.
UINT WidgetTest::NextControlId(bool item) {
  if (item) {
    if (nextItemId_ > kLastItemId) {
      ADD_FAILURE() << "more menu items than the command range holds";
      return 0;
    }
    return nextItemId_++;
  }
  if (nextId_ == kFirstItemId) nextId_ = kLastItemId + 1;
  return nextId_++;
}

void WidgetTest::Drive() { ASSERT_TRUE(lumen::DriveWidgets(win)) << "the page window could not be made"; }

void WidgetTest::Build() {
  Drive();
  // A failed ASSERT inside Drive returns only from Drive, so this check is what keeps ShowWindow
  // from running on a window that was not made.
  if (HasFatalFailure()) return;
  win->ShowWindow(SW_SHOW);
}

bool WidgetTest::Js(std::string_view expr) { return GetJavaScript()->EvaluateToBool(expr, "t.js", 1); }

bool WidgetTest::Eval(std::string_view script) { return GetJavaScript()->EvaluateScript(script, "t.js", 1); }

void WidgetTest::Repaint(CWnd* w) {
  // Before the windows are made, the handle checks turn this into a mere pump of pending messages.
  if (!w) w = win;
  if (w && w->GetSafeHwnd()) w->Invalidate();
  if (win && win->GetSafeHwnd()) ::UpdateWindow(win->GetSafeHwnd());
  platform::window::PumpPending();
}

CPoint WidgetTest::OnPage(CWnd* w, POINT p) const {
  ::MapWindowPoints(w->GetSafeHwnd(), win->GetSafeHwnd(), &p, 1);
  return p;
}

// A RECT is laid out as two POINTs, so a count of 2 maps both corners in one call.
CRect WidgetTest::OnPage(CWnd* w, const RECT& r) const {
  RECT out = r;
  ::MapWindowPoints(w->GetSafeHwnd(), win->GetSafeHwnd(), reinterpret_cast<POINT*>(&out), 2);
  return out;
}

namespace {

// The page window's surface, flushed for reading.
struct Surface {
  const unsigned char* data = nullptr;
  int stride = 0, width = 0, height = 0;

  bool Holds(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  // The caller must have checked Holds. Stride is in bytes and a pixel takes 4: with a stride of
  // 3200, pixel (3, 2) is at 2 * 3200 + 3 * 4 = 6412.
  std::uint32_t At(int x, int y) const {
    std::uint32_t v;
    std::memcpy(&v, data + std::ptrdiff_t(y) * stride + std::ptrdiff_t(x) * 4, 4);
    return v;
  }
};

// After painting what is due; false (and a failure) without a surface.
bool Readable(CLuWindow* win, Surface& out) {
  platform::window::PumpPending();
  cairo_surface_t* s = win && win->GetSafeHwnd() ? platform::window::TopLevelSurface(win->GetSafeHwnd()) : nullptr;
  if (!s) {
    ADD_FAILURE() << "the page window has no surface";
    return false;
  }
  // Cairo may still hold back drawing, so the flush has to precede the direct read of the pixel
  // memory.
  cairo_surface_flush(s);
  out = {cairo_image_surface_get_data(s), cairo_image_surface_get_stride(s), cairo_image_surface_get_width(s),
         cairo_image_surface_get_height(s)};
  return out.data != nullptr;
}

}  // namespace

COLORREF WidgetTest::Pixel(int x, int y) {
  Surface s;
  if (!Readable(win, s)) return CLR_INVALID;
  if (!s.Holds(x, y)) {
    ADD_FAILURE() << "pixel " << x << "," << y << " is outside the " << s.width << "x" << s.height << " surface";
    return CLR_INVALID;
  }
  return Rgb(s.At(x, y));
}

std::vector<std::uint32_t> WidgetTest::Pixels(const RECT& r) {
  std::vector<std::uint32_t> out;
  Surface s;
  // An empty or inverted rectangle gives an empty vector without a failure.
  if (!Readable(win, s) || r.right <= r.left || r.bottom <= r.top) return out;
  bool outside = false;
  out.reserve(std::size_t(r.right - r.left) * std::size_t(r.bottom - r.top));
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const bool in = s.Holds(x, y);
      outside |= !in;
      // A 0 stands in for an outside pixel so that indexes stay regular: (x, y) is at (y - top) *
      // width + (x - left). The failure is reported once, after the loop.
      out.push_back(in ? s.At(x, y) : 0);
    }
  if (outside)
    ADD_FAILURE() << "pixels " << r.left << "," << r.top << " to " << r.right << "," << r.bottom
                  << " reach outside the " << s.width << "x" << s.height << " surface";
  return out;
}

COLORREF WidgetTest::Pixel(CWnd* w, int x, int y) {
  // Repainting comes first, so a state change made just before the call shows in the pixel.
  Repaint(w);
  const CPoint p = OnPage(w, POINT{x, y});
  return Pixel(p.x, p.y);
}

std::vector<std::uint32_t> WidgetTest::Pixels(CWnd* w) {
  Repaint(w);
  RECT r{};
  ::GetClientRect(w->GetSafeHwnd(), &r);
  return Pixels(OnPage(w, r));
}

}  // namespace fettle::test
