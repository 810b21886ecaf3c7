// What every widget test stands on: a headless screen and a script host for
// the whole program (WidgetEnvironment), and per test a page window to add
// widgets to, drive, script and read back as pixels (WidgetTest).
//
//   const auto* g_env = fettle::test::AddWidgetEnvironment({800, 600}, {fettle::RegisterJSButton});
//
//   class ButtonWidgets : public fettle::test::WidgetTest {};
//   TEST_F(ButtonWidgets, Paints) {
//     CLuButton* b = Add<CLuButton>({{u"id", u"b"}, {u"width", u"80"}});
//     Build();
//     EXPECT_TRUE(Js("typeof b === 'object'"));
//     EXPECT_EQ(Pixel(b, 1, 1), RGB(0, 160, 0));
//   }
//
// No widget header comes in here: a test registers the script classes its
// widgets need through the environment.
#pragma once
#include <gtest/gtest.h>

#include <concepts>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/document/luwindow.h"

namespace fettle::test {

// Attributes as the mark-up gives them, in order.
using Attrs = std::vector<std::pair<const char16_t*, const char16_t*>>;

// The headless screen of the given size, the script host, then each
// registration step in turn (a widget's Register… function, or a lambda that
// defines what the test's scripts call); the host goes at the end.
class WidgetEnvironment : public testing::Environment {
 public:
  WidgetEnvironment(SIZE screen, std::vector<std::function<void()>> registrations);
  void SetUp() override;
  void TearDown() override;

 private:
  SIZE screen_;
  std::vector<std::function<void()>> registrations_;
};

// Adds a WidgetEnvironment to the program (gtest owns it); once, at namespace scope.
testing::Environment* AddWidgetEnvironment(SIZE screen, std::vector<std::function<void()>> registrations = {});

// A page window at (0, 0) of the size the fixture was made with, made before
// each test and deleted after it, followed by a forced collection.
class WidgetTest : public testing::Test {
 protected:
  // menuMarker as the plug-in's factory sets it: items take identifiers
  // from the command range, menus and everything else from 1001 on.
  static constexpr int kNoMarker = -1, kItemMarker = 0, kMenuMarker = 1;

  explicit WidgetTest(SIZE page = {400, 300}) : pageSize_(page) {}
  void SetUp() override;
  // A subclass that overrides it cleans up its own part first, then calls this.
  void TearDown() override;

  // Deletes the page window (with its widgets) and makes a new one of type
  // Win at (0, 0); widgets added later go to it.
  template <class Win = CLuWindow> Win* NewPage(SIZE size) {
    auto* w = new Win;
    ReplacePage(w, size);
    return w;
  }

  // `relative` under the source tree (FETTLE_SOURCE_DIR); the skin root is
  // forgotten after the test.
  static std::string SourcePath(const std::string& relative);
  void SetSkinRoot(const std::string& relative);

  // A new widget of type W with these attributes under `parent` (the page
  // window when not given), with the next control identifier of its range,
  // as a page would number it. The parent is deduced, so Add<W>({}) means
  // "no attributes", never a null parent.
  template <class W, std::derived_from<CLuWidget> P>
  W* Add(P* parent, const Attrs& attrs = {}, int menuMarker = kNoMarker) {
    if (!parent) {
      ADD_FAILURE() << "a widget added without a parent";
      return nullptr;
    }
    auto* w = new W;
    w->menuMarker = menuMarker;
    for (const auto& [k, v] : attrs) w->Put(k, v);
    w->controlId = NextControlId(menuMarker == kItemMarker);
    parent->AddChild(w);
    return w;
  }
  template <class W> W* Add(const Attrs& attrs = {}) { return Add<W>(win, attrs); }

  // Drives the page window's tree in the host's order (fatal failure when
  // the window cannot be made); Build also shows the window.
  void Drive();
  void Build();

  // The truth of an expression's value (false when it throws), and a
  // script run for its effects (false when it failed).
  bool Js(std::string_view expr);
  bool Eval(std::string_view script);

  // Invalidates `w` (the page window when null) and paints what is due.
  void Repaint(CWnd* w = nullptr);
  // `w`'s client point or rectangle in page-window coordinates.
  CPoint OnPage(CWnd* w, POINT p) const;
  CRect OnPage(CWnd* w, const RECT& r) const;
  // Pixels of the page window's surface in page-window coordinates, read
  // after painting what is due; a read outside the surface fails the test
  // and gives CLR_INVALID (Pixel) or 0 (Pixels). Pixels are ARGB words,
  // row by row.
  COLORREF Pixel(int x, int y);
  std::vector<std::uint32_t> Pixels(const RECT& r);
  // The same after repainting `w`, in its client coordinates (Pixels: its
  // whole client area).
  COLORREF Pixel(CWnd* w, int x, int y);
  std::vector<std::uint32_t> Pixels(CWnd* w);
  static COLORREF Rgb(std::uint32_t argb) { return RGB((argb >> 16) & 255, (argb >> 8) & 255, argb & 255); }

  CLuWindow* win = nullptr;

 private:
  void ReplacePage(CLuWindow* page, SIZE size);
  UINT NextControlId(bool item);

  SIZE pageSize_;
  bool skinRootSet_ = false;
  UINT nextId_ = 1001;
  UINT nextItemId_ = kFirstItemId;
};

}  // namespace fettle::test
