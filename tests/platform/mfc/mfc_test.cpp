// The class-library stand-in: permanent and temporary window objects,
// message maps, reflection, the pre-translate walk, subclassing, the DC
// classes and GDI wrappers, and the application object.
#include <string>
#include <vector>

#include "platform/mfc/mfc.h"
#include "platform/mfc/internal.h"
#include "tests/platform/window/harness.h"

using namespace platform::mfc;

namespace {

std::vector<std::string>& Events() {
  static std::vector<std::string> v;
  return v;
}
void Note(const std::string& s) { Events().push_back(s); }

class MfcTest : public wtest::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Events().clear();
  }
  void TearDown() override {
    DeleteTempObjects();
    WindowTest::TearDown();
  }
  HWND Raw(HWND parent = nullptr, int id = 0) {
    if (parent) return Child(parent, {0, 0, 40, 20}, WS_CHILD | WS_VISIBLE, id);
    return Top();
  }
};

constexpr UINT WM_APP_PING = WM_USER + 10, WM_APP_ONLYBASE = WM_USER + 11;

// ---- A small class hierarchy with maps --------------------------------------------------

class CBaseWnd : public CWnd {
 public:
  static const MessageMap& GetThisMessageMap();
  const MessageMap& GetMessageMap() const override { return GetThisMessageMap(); }
  void OnLButtonDown(UINT, CPoint p) { Note("base:down " + std::to_string(p.x) + "," + std::to_string(p.y)); }
  void OnTimer(UINT_PTR id) { Note("base:timer " + std::to_string(id)); }
  LRESULT OnPing(WPARAM wp, LPARAM) { return LRESULT(wp) + 1000; }
  LRESULT OnOnlyBase(WPARAM, LPARAM) { return 7; }
  void PostNcDestroy() override { Note("base:postncdestroy"); }
};
const MessageMap& CBaseWnd::GetThisMessageMap() {
  static const MessageMap map(&CWnd::GetThisMessageMap, {
      On<WM_LBUTTONDOWN>(&CBaseWnd::OnLButtonDown),
      On<WM_TIMER>(&CBaseWnd::OnTimer),
      Message(WM_APP_PING, &CBaseWnd::OnPing),
      Message(WM_APP_ONLYBASE, &CBaseWnd::OnOnlyBase),
  });
  return map;
}

class CDerivedWnd : public CBaseWnd {
 public:
  static const MessageMap& GetThisMessageMap();
  const MessageMap& GetMessageMap() const override { return GetThisMessageMap(); }
  void OnLButtonDown(UINT f, CPoint p) {
    Note("derived:down");
    CBaseWnd::OnLButtonDown(f, p);
  }
  LRESULT OnPing(WPARAM wp, LPARAM) { return LRESULT(wp) + 2000; }
  // Runs the default procedure, so the text is really set.
  LRESULT OnSetText(WPARAM, LPARAM) {
    Note("derived:settext");
    return Default();
  }
  void OnPaint() {
    CPaintDC dc(this);
    Note(dc.m_ps.hdc ? "derived:paint" : "derived:paint without dc");
    CRect rc;
    GetClientRect(&rc);
    dc.FillSolidRect(&rc, RGB(0, 0, 255));
  }
};
const MessageMap& CDerivedWnd::GetThisMessageMap() {
  static const MessageMap map(&CBaseWnd::GetThisMessageMap, {
      On<WM_LBUTTONDOWN>(&CDerivedWnd::OnLButtonDown),
      On<WM_PAINT>(&CDerivedWnd::OnPaint),
      Message(WM_APP_PING, &CDerivedWnd::OnPing),
      Message(WM_SETTEXT, &CDerivedWnd::OnSetText),
  });
  return map;
}

}  // namespace

TEST_F(MfcTest, OnePermanentObjectPerWindow) {
  CDerivedWnd w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, u"w", WS_OVERLAPPEDWINDOW, 0, 0, 100, 80, nullptr, nullptr));
  HWND h = w.m_hWnd;
  EXPECT_EQ(CWnd::FromHandlePermanent(h), &w);
  EXPECT_EQ(CWnd::FromHandle(h), &w);
  // A second object cannot claim the window.
  CWnd other;
  EXPECT_FALSE(other.Attach(h));
  EXPECT_FALSE(other.SubclassWindow(h));
  EXPECT_EQ(CWnd::FromHandlePermanent(h), &w);
  // A window nobody wrapped gets one temporary object until idle time.
  HWND raw = Raw();
  EXPECT_EQ(CWnd::FromHandlePermanent(raw), nullptr);
  CWnd* t1 = CWnd::FromHandle(raw);
  ASSERT_NE(t1, nullptr);
  EXPECT_EQ(CWnd::FromHandle(raw), t1);
  EXPECT_EQ(t1->m_hWnd, raw);
  EXPECT_GT(TempObjectCount(), 0u);
  DeleteTempObjects();
  EXPECT_EQ(TempObjectCount(), 0u);
  EXPECT_TRUE(::IsWindow(raw));  // dropping the wrapper leaves the window alone
  EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);
  // Destroying detaches, then PostNcDestroy.
  EXPECT_TRUE(w.DestroyWindow());
  EXPECT_EQ(w.m_hWnd, nullptr);
  EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
  EXPECT_EQ(Events().back(), "base:postncdestroy");
  // Detach and Attach move the window between objects.
  CWnd a, b;
  ASSERT_TRUE(a.Attach(raw));
  EXPECT_EQ(a.Detach(), raw);
  EXPECT_TRUE(b.Attach(raw));
  EXPECT_EQ(CWnd::FromHandlePermanent(raw), &b);
  b.Detach();
  // Dead and forged handles are refused.
  EXPECT_FALSE(a.Attach(h));
  EXPECT_FALSE(a.Attach(reinterpret_cast<HWND>(std::uintptr_t(0xBADBEEF))));
}

TEST_F(MfcTest, MapsDispatchMostDerivedFirstThenBaseThenDefault) {
  CDerivedWnd w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, u"w", WS_OVERLAPPEDWINDOW, 0, 0, 100, 80, nullptr, nullptr));
  Events().clear();
  w.SendMessage(WM_LBUTTONDOWN, 0, MakePointLParam(3, -4));
  EXPECT_EQ(Events(), (std::vector<std::string>{"derived:down", "base:down 3,-4"}));
  Events().clear();
  w.SendMessage(WM_TIMER, 9, 0);  // only the base maps it
  EXPECT_EQ(Events(), (std::vector<std::string>{"base:timer 9"}));
  EXPECT_EQ(w.SendMessage(WM_APP_PING, 5), 2005);
  EXPECT_EQ(w.SendMessage(WM_APP_ONLYBASE), 7);
  // Default() reaches the window procedure.
  w.SetWindowText(u"hello");
  EXPECT_EQ(Events().back(), "derived:settext");
  EXPECT_EQ(w.GetWindowText(), CString(u"hello"));
  // Unmapped messages go to the default procedure too.
  EXPECT_EQ(w.SendMessage(WM_GETTEXTLENGTH), 5);
  // The base class alone answers with its own handlers.
  CBaseWnd b;
  ASSERT_TRUE(b.CreateEx(0, nullptr, u"b", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr));
  EXPECT_EQ(b.SendMessage(WM_APP_PING, 5), 1005);
  w.DestroyWindow();
  b.DestroyWindow();
}

namespace {

class CRefuses : public CWnd {
 public:
  static const MessageMap& GetThisMessageMap();
  const MessageMap& GetMessageMap() const override { return GetThisMessageMap(); }
  int OnCreate(LPCREATESTRUCT) { return -1; }
  void PostNcDestroy() override { ++cleanups; }
  int cleanups = 0;
};
const MessageMap& CRefuses::GetThisMessageMap() {
  static const MessageMap map(&CWnd::GetThisMessageMap, {On<WM_CREATE>(&CRefuses::OnCreate)});
  return map;
}

}  // namespace

TEST_F(MfcTest, FailedCreationCleansUpOnce) {
  CRefuses r;
  EXPECT_FALSE(r.CreateEx(0, nullptr, u"r", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr));
  EXPECT_EQ(r.m_hWnd, nullptr);
  EXPECT_EQ(r.cleanups, 1);
  CRefuses unknown;
  EXPECT_FALSE(unknown.CreateEx(0, u"NoSuchClass", u"u", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr));
  EXPECT_EQ(unknown.cleanups, 1);
  EXPECT_EQ(unknown.m_hWnd, nullptr);
  // A created object cannot be created again.
  CDerivedWnd w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, u"w", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr));
  EXPECT_FALSE(w.CreateEx(0, nullptr, u"w", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr));
  w.DestroyWindow();
}

namespace {

class CKid : public CWnd {
 public:
  static const MessageMap& GetThisMessageMap();
  const MessageMap& GetMessageMap() const override { return GetThisMessageMap(); }
  HBRUSH brush = nullptr;  // what CtlColor answers
  void OnClickedReflect() { Note("kid:command"); }
  void OnNotifyClick(NMHDR*, LRESULT* r) {
    Note("kid:notify");
    *r = 42;
  }
  BOOL OnNotifyDblClk(NMHDR*, LRESULT*) {
    Note("kid:notify-ex");
    return FALSE;  // let the parent see it too
  }
  HBRUSH CtlColor(CDC* dc, UINT type) {
    Note("kid:ctlcolor " + std::to_string(type) + (dc && dc->m_hDC ? " dc" : " nodc"));
    return brush;
  }
  void DrawItem(LPDRAWITEMSTRUCT dis) { Note("kid:drawitem " + std::to_string(dis->CtlID)); }
  void MeasureItem(LPMEASUREITEMSTRUCT mis) { mis->itemHeight = 33; }
};
const MessageMap& CKid::GetThisMessageMap() {
  static const MessageMap map(&CWnd::GetThisMessageMap, {
      ControlReflect(7, &CKid::OnClickedReflect),
      NotifyReflect(NM_CLICK, &CKid::OnNotifyClick),
      NotifyReflectEx(NM_DBLCLK, &CKid::OnNotifyDblClk),
      Reflect<WM_CTLCOLOR>(&CKid::CtlColor),
      Reflect<WM_DRAWITEM>(&CKid::DrawItem),
      Reflect<WM_MEASUREITEM>(&CKid::MeasureItem),
  });
  return map;
}

class CParent : public CWnd {
 public:
  static const MessageMap& GetThisMessageMap();
  const MessageMap& GetMessageMap() const override { return GetThisMessageMap(); }
  void OnCode7() { Note("parent:code7"); }
  void OnCode8() { Note("parent:code8"); }
  void OnMenu() { Note("parent:menu"); }
  void OnDblClk(NMHDR*, LRESULT* r) {
    Note("parent:dblclk");
    *r = 5;
  }
  void OnClick(NMHDR*, LRESULT*) { Note("parent:click"); }
};
const MessageMap& CParent::GetThisMessageMap() {
  static const MessageMap map(&CWnd::GetThisMessageMap, {
      Control(7, 100, &CParent::OnCode7),
      Control(8, 100, &CParent::OnCode8),
      Command(300, &CParent::OnMenu),
      Notify(NM_DBLCLK, 100, &CParent::OnDblClk),
      Notify(NM_CLICK, 100, &CParent::OnClick),
  });
  return map;
}

}  // namespace

TEST_F(MfcTest, ParentMessagesAreReflectedToTheChildFirst) {
  CParent parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, u"p", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
  CKid kid;
  ASSERT_TRUE(kid.Create(nullptr, u"k", WS_VISIBLE, CRect(5, 5, 50, 30), &parent, 100));
  HWND k = kid.m_hWnd;

  // WM_COMMAND: the child's reflected handler takes code 7, the parent gets 8.
  parent.SendMessage(WM_COMMAND, MAKEWPARAM(100, 7), LPARAM(k));
  parent.SendMessage(WM_COMMAND, MAKEWPARAM(100, 8), LPARAM(k));
  parent.SendMessage(WM_COMMAND, MAKEWPARAM(300, 0), 0);  // a menu command
  EXPECT_EQ(Events(), (std::vector<std::string>{"kid:command", "parent:code8", "parent:menu"}));

  // WM_NOTIFY: NotifyReflect consumes; NotifyReflectEx returning FALSE passes on.
  Events().clear();
  NMHDR click{k, 100, UINT(NM_CLICK)};
  EXPECT_EQ(parent.SendMessage(WM_NOTIFY, 100, LPARAM(&click)), 42);
  NMHDR dbl{k, 100, UINT(NM_DBLCLK)};
  EXPECT_EQ(parent.SendMessage(WM_NOTIFY, 100, LPARAM(&dbl)), 5);
  EXPECT_EQ(Events(), (std::vector<std::string>{"kid:notify", "kid:notify-ex", "parent:dblclk"}));

  // WM_DRAWITEM and WM_MEASUREITEM reach the control's own handlers.
  Events().clear();
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_BUTTON;
  dis.CtlID = 100;
  dis.hwndItem = k;
  EXPECT_EQ(parent.SendMessage(WM_DRAWITEM, 100, LPARAM(&dis)), TRUE);
  EXPECT_EQ(Events(), (std::vector<std::string>{"kid:drawitem 100"}));
  MEASUREITEMSTRUCT mis{};
  mis.CtlType = ODT_BUTTON;
  mis.CtlID = 100;
  EXPECT_EQ(parent.SendMessage(WM_MEASUREITEM, 100, LPARAM(&mis)), TRUE);
  EXPECT_EQ(mis.itemHeight, 33u);

  // WM_CTLCOLOR*: the control's brush is the answer.
  Events().clear();
  HDC dc = ::GetDC(k);
  HBRUSH mine = CreateSolidBrush(RGB(1, 2, 3));
  kid.brush = mine;
  EXPECT_EQ(parent.SendMessage(WM_CTLCOLORBTN, WPARAM(dc), LPARAM(k)), LRESULT(mine));
  EXPECT_EQ(parent.SendMessage(WM_CTLCOLORSTATIC, WPARAM(dc), LPARAM(k)), LRESULT(mine));
  EXPECT_EQ(Events(), (std::vector<std::string>{"kid:ctlcolor 3 dc", "kid:ctlcolor 6 dc"}));
  // A null answer leaves the colours to the parent.
  kid.brush = nullptr;
  LRESULT byParent = parent.SendMessage(WM_CTLCOLORBTN, WPARAM(dc), LPARAM(k));
  EXPECT_EQ(byParent, DefWindowProcW(parent.m_hWnd, WM_CTLCOLORBTN, WPARAM(dc), LPARAM(k)));
  ::ReleaseDC(k, dc);
  DeleteObject(mine);

  // A child without a permanent object is not reflected to, and nothing breaks.
  Events().clear();
  HWND rawKid = Raw(parent.m_hWnd, 100);
  parent.SendMessage(WM_COMMAND, MAKEWPARAM(100, 7), LPARAM(rawKid));
  NMHDR rawClick{rawKid, 100, UINT(NM_CLICK)};
  parent.SendMessage(WM_NOTIFY, 100, LPARAM(&rawClick));
  EXPECT_EQ(Events(), (std::vector<std::string>{"parent:code7", "parent:click"}));
  // Forged pointers in the notification are not followed to a window.
  NMHDR forged{reinterpret_cast<HWND>(std::uintptr_t(0x7777)), 100, UINT(NM_CLICK)};
  parent.SendMessage(WM_NOTIFY, 100, LPARAM(&forged));
  parent.DestroyWindow();
}

namespace {

class CFilter : public CWnd {
 public:
  std::string name;
  bool consume = false;
  BOOL PreTranslateMessage(MSG* msg) override {
    Note(name + ":" + std::to_string(msg->message));
    return consume;
  }
};

}  // namespace

TEST_F(MfcTest, PreTranslateWalksFromTheTargetUpThroughItsAncestors) {
  CFilter top, mid, leaf;
  top.name = "top";
  mid.name = "mid";
  leaf.name = "leaf";
  ASSERT_TRUE(top.CreateEx(0, nullptr, u"t", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 150, nullptr, nullptr));
  ASSERT_TRUE(mid.Create(nullptr, u"m", WS_VISIBLE, CRect(0, 0, 100, 100), &top, 1));
  HWND plain = Raw(mid.m_hWnd, 2);  // no object: skipped
  CWnd* plainObj = CWnd::FromHandle(plain);
  ASSERT_TRUE(leaf.Create(nullptr, u"l", WS_VISIBLE, CRect(0, 0, 10, 10), plainObj, 3));

  MSG msg{leaf.m_hWnd, WM_KEYDOWN, 0, 0, 0, {}};
  EXPECT_FALSE(CWnd::WalkPreTranslateTree(top.m_hWnd, &msg));
  std::string k = std::to_string(WM_KEYDOWN);
  EXPECT_EQ(Events(), (std::vector<std::string>{"leaf:" + k, "mid:" + k, "top:" + k}));
  // Any of them may consume; those above it then never see the message.
  Events().clear();
  mid.consume = true;
  EXPECT_TRUE(CWnd::WalkPreTranslateTree(top.m_hWnd, &msg));
  EXPECT_EQ(Events(), (std::vector<std::string>{"leaf:" + k, "mid:" + k}));
  // The walk stops at `stop`.
  Events().clear();
  mid.consume = false;
  CWnd::WalkPreTranslateTree(mid.m_hWnd, &msg);
  EXPECT_EQ(Events(), (std::vector<std::string>{"leaf:" + k, "mid:" + k}));
  EXPECT_FALSE(CWnd::WalkPreTranslateTree(top.m_hWnd, nullptr));
  // A top-level window goes on to its owner.
  CFilter popup;
  popup.name = "popup";
  ASSERT_TRUE(popup.CreateEx(0, nullptr, u"p", WS_POPUP | WS_VISIBLE, 0, 0, 30, 30, top.m_hWnd, nullptr));
  Events().clear();
  MSG pm{popup.m_hWnd, WM_KEYDOWN, 0, 0, 0, {}};
  CWnd::WalkPreTranslateTree(top.m_hWnd, &pm);
  EXPECT_EQ(Events(), (std::vector<std::string>{"popup:" + k, "top:" + k}));
  popup.DestroyWindow();

  // Through the application's loop: a consumed message is not dispatched.
  CWinApp app(u"walk");
  app.m_pMainWnd = &top;
  leaf.consume = true;
  platform::window::PumpPending();
  Events().clear();
  PostMessageW(leaf.m_hWnd, WM_KEYDOWN, 0, 0);
  PostQuitMessage(4);
  EXPECT_EQ(app.Run(), 4);
  std::vector<std::string> keys;
  for (auto& e : Events())
    if (e.size() > k.size() && e.substr(e.size() - k.size() - 1) == ":" + k) keys.push_back(e);
  EXPECT_EQ(keys, (std::vector<std::string>{"leaf:" + k}));
  app.m_pMainWnd = nullptr;
  top.DestroyWindow();
}

namespace {

class CSub : public CWnd {
 public:
  static const MessageMap& GetThisMessageMap();
  const MessageMap& GetMessageMap() const override { return GetThisMessageMap(); }
  void OnLButtonDown(UINT, CPoint) { Note("sub:down"); }
  void PreSubclassWindow() override { Note("sub:presubclass"); }
};
const MessageMap& CSub::GetThisMessageMap() {
  static const MessageMap map(&CWnd::GetThisMessageMap, {
      On<WM_LBUTTONDOWN>(&CSub::OnLButtonDown),
  });
  return map;
}

bool OriginalSaw(HWND h, UINT m) {
  for (auto& s : wtest::Log())
    if (s.hwnd == h && s.msg == m) return true;
  return false;
}

}  // namespace

TEST_F(MfcTest, SubclassingAnExistingWindowKeepsItsProcedureForTheRest) {
  HWND raw = Raw();
  CSub sub;
  ASSERT_TRUE(sub.SubclassWindow(raw));
  EXPECT_EQ(Events(), (std::vector<std::string>{"sub:presubclass"}));
  EXPECT_EQ(CWnd::FromHandlePermanent(raw), &sub);
  wtest::Log().clear();
  SendMessageW(raw, WM_LBUTTONDOWN, 0, 0);
  EXPECT_EQ(Events().back(), "sub:down");
  EXPECT_FALSE(OriginalSaw(raw, WM_LBUTTONDOWN));
  SendMessageW(raw, WM_USER + 77, 0, 0);  // unmapped: the original procedure
  EXPECT_TRUE(OriginalSaw(raw, WM_USER + 77));
  // A second subclasser is refused while the first holds the window.
  CSub again;
  EXPECT_FALSE(again.SubclassWindow(raw));
  EXPECT_EQ(sub.UnsubclassWindow(), raw);
  EXPECT_EQ(CWnd::FromHandlePermanent(raw), nullptr);
  Events().clear();
  wtest::Log().clear();
  SendMessageW(raw, WM_LBUTTONDOWN, 0, 0);
  EXPECT_TRUE(Events().empty());
  EXPECT_TRUE(OriginalSaw(raw, WM_LBUTTONDOWN));
  // Subclassing a dead window fails; by id through a parent works.
  DestroyWindow(raw);
  EXPECT_FALSE(again.SubclassWindow(raw));
  HWND top = Raw();
  HWND item = Raw(top, 55);
  CWnd* parent = CWnd::FromHandle(top);
  EXPECT_TRUE(again.SubclassDlgItem(55, parent));
  EXPECT_EQ(again.m_hWnd, item);
  EXPECT_FALSE(CSub().SubclassDlgItem(56, parent));
  again.UnsubclassWindow();
  // A subclassed window destroyed while subclassed detaches its object.
  CSub last;
  ASSERT_TRUE(last.SubclassWindow(item));
  DestroyWindow(item);
  EXPECT_EQ(last.m_hWnd, nullptr);
}

TEST_F(MfcTest, DeviceContextClasses) {
  CDerivedWnd w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, u"w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 120, 90, nullptr, nullptr));
  platform::window::PumpPending();
  // CPaintDC in OnPaint: BeginPaint/EndPaint, the update region validated.
  Events().clear();
  w.Invalidate();
  w.UpdateWindow();
  EXPECT_EQ(Events(), (std::vector<std::string>{"derived:paint"}));
  RECT upd{};
  EXPECT_FALSE(w.GetUpdateRect(&upd));
  HDC released = nullptr;
  {
    CClientDC dc(&w);
    ASSERT_NE(dc.m_hDC, nullptr);
    EXPECT_EQ(dc.GetPixel(3, 3), RGB(0, 0, 255));
    dc.SetPixel(0, 0, RGB(255, 0, 0));
    released = dc.m_hDC;
    EXPECT_EQ(dc.GetWindow(), &w);
  }
  EXPECT_FALSE(platform::paint::IsDC(released));
  // The window DC starts at the window's corner, the client DC at the client's.
  POINT client{0, 0};
  ::ClientToScreen(w.m_hWnd, &client);
  RECT wr{};
  w.GetWindowRect(&wr);
  {
    CWindowDC wdc(&w);
    ASSERT_NE(wdc.m_hDC, nullptr);
    EXPECT_EQ(wdc.GetPixel(client.x - wr.left, client.y - wr.top), RGB(255, 0, 0));
  }
  // No window: no DC, and nothing breaks.
  CClientDC none(nullptr);
  CPaintDC nonePaint(nullptr);
  EXPECT_EQ(nonePaint.m_hDC, nullptr);
  w.DestroyWindow();
}

TEST_F(MfcTest, GdiWrappersSelectRestoreAndOwnTheirHandles) {
  CDC mem;
  ASSERT_TRUE(mem.CreateCompatibleDC(nullptr));
  CBitmap bmp;
  ASSERT_TRUE(bmp.CreateCompatibleBitmap(nullptr, 20, 10));
  BITMAP bm{};
  bmp.GetBitmap(&bm);
  EXPECT_EQ(bm.bmWidth, 20);
  EXPECT_EQ(bm.bmHeight, 10);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  CBitmap* oldBmp = mem.SelectObject(&bmp);
  ASSERT_NE(oldBmp, nullptr);
  EXPECT_NE(oldBmp->m_hObject, bmp.m_hObject);
  EXPECT_EQ(mem.GetCurrentBitmap(), &bmp);

  CPen red(PS_SOLID, 1, RGB(255, 0, 0));
  CBrush green(RGB(0, 255, 0));
  CPen* oldPen = mem.SelectObject(&red);
  CBrush* oldBrush = mem.SelectObject(&green);
  EXPECT_EQ(oldPen->m_hObject, GetStockObject(BLACK_PEN));
  EXPECT_EQ(mem.GetCurrentPen(), &red);  // the permanent wrapper comes back
  mem.FillSolidRect(0, 0, 20, 10, RGB(255, 255, 255));
  mem.Rectangle(2, 2, 8, 8);
  EXPECT_EQ(mem.GetPixel(2, 2), RGB(255, 0, 0));
  EXPECT_EQ(mem.GetPixel(4, 4), RGB(0, 255, 0));
  // An object in use is not deleted; selecting the old ones back frees it.
  EXPECT_FALSE(red.DeleteObject());
  EXPECT_NE(red.m_hObject, nullptr);  // refused: the wrapper keeps its handle
  EXPECT_EQ(mem.SelectObject(oldPen), &red);
  EXPECT_EQ(mem.SelectObject(oldBrush), &green);
  // The temporary wrapper of a stock object never deletes it.
  EXPECT_FALSE(oldPen->DeleteObject());
  EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), DWORD(OBJ_PEN));

  // Re-creating frees the old handle; the destructor frees the last one.
  HGDIOBJ first = nullptr;
  {
    CBrush b;
    ASSERT_TRUE(b.CreateSolidBrush(RGB(1, 1, 1)));
    first = b.m_hObject;
    ASSERT_TRUE(b.CreateSolidBrush(RGB(2, 2, 2)));
    EXPECT_EQ(GetObjectType(first), 0u);
    first = b.m_hObject;
  }
  EXPECT_EQ(GetObjectType(first), 0u);
  // A handle deleted behind the wrapper's back does not block re-creating.
  {
    CBrush b(RGB(1, 1, 1));
    ::DeleteObject(b.m_hObject);
    EXPECT_FALSE(b.DeleteObject());
    EXPECT_TRUE(b.CreateSolidBrush(RGB(3, 3, 3)));
    EXPECT_EQ(GetObjectType(b.m_hObject), DWORD(OBJ_BRUSH));
  }
  // Dead and forged handles are not attached.
  CPen forged;
  EXPECT_FALSE(forged.Attach(reinterpret_cast<HGDIOBJ>(std::uintptr_t(0xABCDEF))));
  EXPECT_FALSE(forged.Attach(first));
  CDC deadDC;
  HDC gone = CreateCompatibleDC(nullptr);
  DeleteDC(gone);
  EXPECT_FALSE(deadDC.Attach(gone));

  // CDC::Draw3dRect: the same frame as the drawing layer's.
  mem.FillSolidRect(0, 0, 20, 10, RGB(255, 255, 255));
  mem.Draw3dRect(1, 1, 10, 8, RGB(255, 0, 0), RGB(0, 0, 255));
  EXPECT_EQ(mem.GetPixel(1, 1), RGB(255, 0, 0));
  EXPECT_EQ(mem.GetPixel(9, 1), RGB(255, 0, 0));
  EXPECT_EQ(mem.GetPixel(10, 1), RGB(0, 0, 255));
  EXPECT_EQ(mem.GetPixel(1, 8), RGB(0, 0, 255));
  EXPECT_EQ(mem.GetPixel(10, 8), RGB(0, 0, 255));
  EXPECT_EQ(mem.GetPixel(11, 9), RGB(255, 255, 255));
  EXPECT_EQ(mem.GetPixel(5, 5), RGB(255, 255, 255));

  // CRgn: combining, testing and clipping a DC.
  CRgn a, b, both;
  a.CreateRectRgn(0, 0, 10, 10);
  b.CreateEllipticRgn(5, 0, 20, 10);
  both.CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(both.CombineRgn(&a, &b, RGN_AND), COMPLEXREGION);
  EXPECT_TRUE(both.PtInRegion(8, 5));
  EXPECT_FALSE(both.PtInRegion(2, 5));
  CRgn copy;
  copy.CreateRectRgn(0, 0, 0, 0);
  copy.CopyRgn(&both);
  EXPECT_TRUE(copy.EqualRgn(&both));
  mem.FillSolidRect(0, 0, 20, 10, RGB(255, 255, 255));
  EXPECT_EQ(mem.SelectObject(&a), SIMPLEREGION);
  mem.FillSolidRect(0, 0, 20, 10, RGB(0, 0, 0));
  mem.SelectClipRgn(nullptr);
  EXPECT_EQ(mem.GetPixel(9, 9), RGB(0, 0, 0));
  EXPECT_EQ(mem.GetPixel(10, 5), RGB(255, 255, 255));
  EXPECT_EQ(CRgn().CombineRgn(&a, &b, RGN_OR), ERROR);  // no handle of its own

  // FromHandle: the permanent wrapper of a known handle, else a temporary one.
  EXPECT_EQ(CGdiObject::FromHandle(a.m_hObject), &a);
  EXPECT_EQ(CRgn::FromHandle(static_cast<HRGN>(a.m_hObject)), &a);
  EXPECT_EQ(CPen::FromHandle(nullptr), nullptr);
  mem.SelectObject(oldBmp);
  EXPECT_TRUE(mem.DeleteDC());
  EXPECT_FALSE(mem.DeleteDC());
}

namespace {

class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp(u"TestApp") {}
  bool inited = false;
  bool quitWhenIdle = false;
  int idles = 0;
  BOOL InitInstance() override {
    inited = true;
    return TRUE;
  }
  BOOL OnIdle(LONG count) override {
    ++idles;
    BOOL more = CWinApp::OnIdle(count);
    if (!more && quitWhenIdle) PostQuitMessage(9);
    return more;
  }
};

}  // namespace

TEST_F(MfcTest, ApplicationStartsRunsAndEndsWithItsMainWindow) {
  CTestApp app;
  {
    ModuleEntry entry(app);
    EXPECT_TRUE(entry.Initialised());
    EXPECT_TRUE(app.inited);
  }
  EXPECT_EQ(std::u16string(app.m_pszAppName), u"TestApp");
  SetProgramApp(&app);
  EXPECT_EQ(AfxGetApp(), &app);
  // Idle time frees the temporary wrappers.
  HWND raw = Raw();
  CWnd::FromHandle(raw);
  ASSERT_GT(TempObjectCount(), 0u);
  platform::window::PumpPending();
  app.quitWhenIdle = true;
  EXPECT_EQ(app.Run(), 9);
  app.quitWhenIdle = false;
  EXPECT_GT(app.idles, 0);
  EXPECT_EQ(TempObjectCount(), 0u);
  // Destroying the program's main window ends its loop.
  CWnd* main = new CWnd;
  ASSERT_TRUE(main->CreateEx(0, nullptr, u"main", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr));
  app.m_pMainWnd = main;
  EXPECT_EQ(AfxGetMainWnd(), main);
  PostMessageW(main->m_hWnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(app.Run(), 0);
  EXPECT_EQ(app.m_pMainWnd, nullptr);
  delete main;
  SetProgramApp(nullptr);
}
