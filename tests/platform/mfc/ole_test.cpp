// COleDropTarget over the window layer's drags: points in the window's
// client coordinates, the default answers refusing everything, OnDropEx
// before OnDrop, and the registration going with the object.
#include <string>
#include <vector>

#include "platform/mfc/afxole.h"
#include "platform/mfc/internal.h"
#include "tests/platform/window/harness.h"

namespace pw = platform::window;

namespace {

// The effects the source allows in each drag here. The targets answer copy or none, so the move
// bit is offered without being chosen.
constexpr DWORD kAll = DROPEFFECT_COPY | DROPEFFECT_MOVE;

// Accepts text and refuses other data, and records what it was asked. A test steers the outcome
// through ex and accept and then reads log and seen.
struct Taker : COleDropTarget {
  DROPEFFECT OnDragEnter(CWnd* wnd, COleDataObject* d, DWORD, CPoint p) override {
    log.push_back("enter " + std::to_string(p.x) + "," + std::to_string(p.y));
    seen = wnd;
    return d->IsDataAvailable(CF_TEXT) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  }
  DROPEFFECT OnDragOver(CWnd*, COleDataObject* d, DWORD, CPoint) override {
    return d->IsDataAvailable(CF_TEXT) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  }
  // The default -1 means "not handled here", which makes the caller go on to OnDrop. Another value
  // is the drop's final answer, and OnDrop is then skipped.
  DROPEFFECT OnDropEx(CWnd*, COleDataObject*, DROPEFFECT, DROPEFFECT, CPoint) override { return ex; }
  // The handle from GetGlobalData belongs to the caller, so it is freed here once its text has
  // been copied into the log.
  BOOL OnDrop(CWnd*, COleDataObject* d, DROPEFFECT effect, CPoint p) override {
    HGLOBAL h = d->GetGlobalData(CF_TEXT);
    log.push_back(std::string("drop ") + static_cast<const char*>(GlobalLock(h)) + " " + std::to_string(p.x) +
                  " effect " + std::to_string(effect));
    GlobalFree(h);
    return accept;
  }
  std::vector<std::string> log;
  CWnd* seen = nullptr;
  DROPEFFECT ex = DROPEFFECT(-1);
  BOOL accept = TRUE;
};

class Ole : public wtest::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // The popup has no frame, so its client origin is the screen point (50, 60). A drop at screen
    // (60, 70) therefore arrives as client (10, 10).
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, u"w", WS_POPUP | WS_VISIBLE, 50, 60, 200, 100, nullptr, nullptr));
    text = std::make_shared<pw::DataObject>();
    text->SetText(u"words");
  }
  void TearDown() override {
    // Ends a drag that a failed test may have left over the window, while the window still exists.
    pw::InputDragLeave();
    wnd.DestroyWindow();
    platform::mfc::DeleteTempObjects();
    WindowTest::TearDown();
  }
  CWnd wnd;
  std::shared_ptr<pw::DataObject> text;
};

TEST_F(Ole, TheTargetSeesClientPointsAndDecides) {
  Taker t;
  ASSERT_TRUE(t.Register(&wnd));
  EXPECT_FALSE(t.Register(&wnd));  // once
  Taker other;
  EXPECT_FALSE(other.Register(&wnd));  // the window has one
  EXPECT_EQ(pw::InputDropAt(text, POINT{60, 70}, MK_LBUTTON, kAll), DROPEFFECT_COPY);
  // 60 - 50 and 70 - 60 give 10,10, and effect 1 is DROPEFFECT_COPY. The text was set as UTF-16
  // and is read back here as CF_TEXT.
  EXPECT_EQ(t.log, (std::vector<std::string>{"enter 10,10", "drop words 10 effect 1"}));
  // Handles are compared rather than CWnd pointers, so the check holds whichever wrapper object
  // the target was given.
  EXPECT_EQ(t.seen->GetSafeHwnd(), wnd.GetSafeHwnd());
  // OnDrop's FALSE is a refusal; OnDropEx's own answer replaces OnDrop.
  t.accept = FALSE;
  EXPECT_EQ(pw::InputDropAt(text, POINT{60, 70}, MK_LBUTTON, kAll), DROPEFFECT_NONE);
  t.ex = DROPEFFECT_NONE;
  t.log.clear();
  EXPECT_EQ(pw::InputDropAt(text, POINT{60, 70}, MK_LBUTTON, kAll), DROPEFFECT_NONE);
  // OnDropEx logs nothing and answered none, so a "drop" entry here would mean OnDrop had still
  // been called.
  EXPECT_EQ(t.log, (std::vector<std::string>{"enter 10,10"}));
  // Data it does not take: never dropped.
  t.ex = DROPEFFECT(-1);
  t.log.clear();
  auto files = std::make_shared<pw::DataObject>();
  files->SetFiles({u"/a"});
  EXPECT_EQ(pw::InputDropAt(files, POINT{60, 70}, MK_LBUTTON, kAll), DROPEFFECT_NONE);
  EXPECT_EQ(t.log, (std::vector<std::string>{"enter 10,10"}));
}

TEST_F(Ole, TheBaseClassRefusesAndTheRegistrationGoesWithTheObject) {
  {
    COleDropTarget plain;
    ASSERT_TRUE(plain.Register(&wnd));
    EXPECT_EQ(plain.RegisteredWindow(), wnd.GetSafeHwnd());
    EXPECT_EQ(pw::InputDropAt(text, POINT{60, 70}, MK_LBUTTON, kAll), DROPEFFECT_NONE);
  }
  // The inner scope has ended, so the target's destructor must have taken the registration off the
  // window, which is still alive.
  EXPECT_EQ(pw::DropTargetOf(wnd.GetSafeHwnd()), nullptr);
  Taker t;
  ASSERT_TRUE(t.Register(&wnd));
  t.Revoke();
  EXPECT_EQ(pw::DropTargetOf(wnd.GetSafeHwnd()), nullptr);
  EXPECT_TRUE(t.Register(&wnd));  // again after revoking
}

}  // namespace
