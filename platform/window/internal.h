// The window manager's records, shared by the files of platform/window.
// Not a public header: widgets use window.h.
//
// All window records are touched only on the thread that owns the window,
// except the fields marked "any thread" (guarded by WindowLock()).
#pragma once
#include <cairo.h>

#include <array>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/base/base.h"

namespace platform::window {

struct WindowClass {
  CString name;           // compared without regard to ASCII case
  ATOM atom = 0;
  UINT style = 0;         // CS_*
  WNDPROC proc = nullptr;
  int cbClsExtra = 0;
  int cbWndExtra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HICON iconSmall = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;  // a brush handle or (HBRUSH)(COLOR_x + 1)
  CString menuName;
  std::vector<BYTE> extra;      // cbClsExtra bytes
  int windows = 0;              // live windows of this class
};

struct Prop {
  CString name;   // empty when named by atom
  ATOM atom = 0;  // non-zero when named by atom
  HANDLE data = nullptr;
};

struct Record;

// Where a window's children lie: a grid of cells over their rectangles, each
// listing the children that touch it, so clipping and invalidation visit only
// the children an area reaches. Built when a window with many children is
// first asked, then kept up to date child by child (paintcycle.cpp).
struct ChildIndex {
  bool built = false;
  int x0 = 0, y0 = 0, cell = 1, cols = 0, rows = 0;
  std::size_t builtFor = 0;                // children when built
  std::vector<std::vector<Record*>> cells;
  std::vector<Record*> wide;               // children covering too many cells to list
  unsigned query = 0;
};

struct Record : HandleObject {
  HWND hwnd = nullptr;
  std::shared_ptr<WindowClass> cls;
  WNDPROC wndproc = nullptr;

  HWND parent = nullptr;            // null for top-level windows
  HWND owner = nullptr;             // top-level windows only
  std::vector<HWND> children;       // z-order: front is the top (GW_CHILD)
  // The records of `children`, index for index, for the paint loops that
  // visit every sibling. A child leaves both lists before its handle dies.
  std::vector<Record*> childRecords;
  unsigned childrenVersion = 0;     // changes whenever `children` does
  ChildIndex childIndex;            // see ChildIndex; used for many children
  bool zLinked = false;             // in its parent's (or the top-level) z-order list
  // As a child: the order among its siblings (lower is nearer the top), and
  // its place in the parent's index.
  long long zKey = 0;
  int cellC0 = 0, cellC1 = -1, cellR0 = 0, cellR1 = -1;
  bool inIndex = false, wideInIndex = false;
  unsigned seenQuery = 0;
  // The children owed a paint or holding one that is (a superset: a child
  // leaves when a search finds nothing owed under it), and whether this
  // window is on its parent's list.
  std::vector<Record*> owingKids;
  bool inOwingKids = false;

  DWORD style = 0;
  DWORD exstyle = 0;
  // The whole window, in the parent's client coordinates (screen
  // coordinates for top-level windows).
  RECT rect{};
  // The client area in window coordinates (0,0 = the window's top-left).
  RECT client{};

  CString text;
  UINT_PTR id = 0;                  // control id (children) or menu handle value
  HINSTANCE instance = nullptr;
  LONG_PTR userData = 0;            // GWLP_USERDATA
  std::vector<BYTE> extra;          // cbWndExtra bytes
  std::vector<Prop> props;
  HFONT font = nullptr;             // not interpreted by the window layer
  RECT restoreRect{};               // the rect before SW_MAXIMIZE

  // Paint state, all in window coordinates (non-client area included).
  cairo_region_t* update = nullptr; // null = nothing invalid
  bool erasePending = false;        // WM_ERASEBKGND owed with the next BeginPaint
  bool framePending = false;        // WM_NCPAINT owed
  bool internalPaint = false;       // WM_PAINT owed even without an update region
  bool inPaint = false;             // between BeginPaint and EndPaint
  unsigned paintCount = 0;          // BeginPaint calls so far
  HRGN windowRgn = nullptr;         // SetWindowRgn; owned by the window (window coordinates)

  bool enabled = true;              // mirrors !(style & WS_DISABLED)
  bool visible = false;             // mirrors style & WS_VISIBLE

  std::thread::id thread;           // the owning thread (any thread reads it)
  bool destroying = false;          // DestroyWindow has begun
  bool destroyed = false;           // WM_NCDESTROY sent; handle dead for callers
  int dispatchDepth = 0;            // nesting of calls into wndproc
  bool created = false;             // WM_NCCREATE returned TRUE

  // Top-level windows: the surface holding the whole window (ARGB32).
  cairo_surface_t* surface = nullptr;

  ~Record() override;
};

// The live window record, or null for null, forged, stale or destroyed
// handles. Safe from any thread as a check, but the record itself may only
// be used on its owning thread.
Record* Find(HWND hwnd);

// Keep the parent's index of its children (and the child's order key) up to
// date: after a child joins the z-order list of `parent` (at `at`), before
// it leaves it, and after its rectangle changes.
void IndexChildLinked(Record* parent, Record* child, std::size_t at);
void IndexChildUnlinked(Record* parent, Record* child);
void ChildGeometryChanged(Record* child);
inline bool Owed(const Record* k) { return k->framePending || k->internalPaint || k->update; }
// A window is owed a paint (update, frame or internal paint): it and its
// ancestors go on their parents' lists of children to visit.
void MarkOwing(Record* r);
// p's children, top first, leaving out only children whose rectangles miss
// `box` (p's client coordinates); destroyed ones may be among them.
void ChildrenMeeting(Record* p, const RECT& box, std::vector<Record*>& out);

// The thread that owns `hwnd`, or a default id when it is not a window.
std::thread::id ThreadOf(HWND hwnd);

// Guards cross-thread state of the window layer (queues, the thread map).
std::recursive_mutex& WindowLock();

// Calls the window procedure (through hooks and destroy-safety bookkeeping).
LRESULT CallProc(Record* r, UINT msg, WPARAM wp, LPARAM lp);

// Where `hwnd`'s window rectangle lies on its top-level window's surface
// (window coordinates of the top-level), and that top-level.
POINT WindowOriginOnTop(HWND hwnd, HWND* top = nullptr);
// The top-level ancestor (the window itself for top-levels).
HWND TopOf(HWND hwnd);

// Defined by the input layer (input.cpp): forget capture, focus, hover and
// tracking state that names `hwnd`. Called while the window is destroyed,
// before its record goes away.
void InputForgetWindow(HWND hwnd);

// The keyboard state by virtual key: 0x80 down, 0x01 toggled.
using KeyStates = std::array<BYTE, 256>;

// Posts an input message that carries the key state and pointer position
// (screen coordinates, for GetMessagePos) as of its event (message.cpp). GetKeyState reports that state from the moment the message
// is retrieved, so a handler sees the keys as they were when its input came,
// however much input is queued behind it. A null hwnd queues the state alone
// (an event no window receives); it is taken over once everything queued
// before it has been retrieved.
BOOL PostInputMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, const KeyStates& keys, POINT pt);

// Defined by the input layer: the state GetKeyState reports from now on.
void InputApplyKeys(const KeyStates& keys);

}  // namespace platform::window
