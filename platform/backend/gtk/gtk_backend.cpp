// The GTK 3 back end.
//
// Every top-level window of ours becomes one GtkWindow holding one
// GtkDrawingArea, and the drawing area shows the window's WHOLE surface,
// non-client area included, at 1:1: our window rectangle is exactly the
// GtkWindow's, and what the window layer draws as frame and caption is the
// frame the user sees. So no top-level is decorated by the window manager.
//  - Menus, drop-downs and tooltips (WS_POPUP without a caption that have an
//    owner or are tool, no-activate or topmost windows) are GTK_WINDOW_POPUP,
//    i.e. override-redirect: never focused, placed exactly.
//  - Every other top-level, dialogs (WS_POPUP | WS_CAPTION) and skinned
//    caption-less main windows included, is a managed but undecorated
//    GtkWindow, so it can take the keyboard. A left press where the
//    top-level's WM_NCHITTEST answers caption or border starts the window
//    manager's own move or size drag (the platform's SC_MOVE / SC_SIZE).
// Moves and sizes the window manager makes come back as InputTopLevelMoved,
// a close request as InputCloseRequest; the window layer decides.
// The desktop's keyboard focus on a managed window makes it the active one;
// typed text comes through GTK's input method (dead keys, compose, IMEs).
//
// GTK is single-threaded: only the thread that opened the display touches
// it. Window calls from another thread are ignored, and Wait there sleeps on
// a condition variable that Wake also signals.
//
// Drops from other programs (a file manager's URI list, an editor's text)
// become the window layer's outside drag (platform/window/dragdrop.h).
//
// Index:
//   Signal handlers
//   Key codes
//   The back end
#include "platform/backend/gtk/gtk_backend.h"

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/window/dragdrop.h"
#include "platform/window/input.h"
#include "platform/window/window.h"

namespace platform::backend {

namespace win = platform::window;

namespace {

struct Top {
  Gtk::Impl* impl = nullptr;
  HWND hwnd = nullptr;
  GtkWidget* window = nullptr;
  GtkWidget* area = nullptr;
  bool popup = false;
  bool shown = false;
  RECT rect{};
  // Where the window was and the rectangles we asked GTK for since, while
  // their configure-events are still coming back; those echoes are not the
  // user's doing.
  std::vector<RECT> requested;
  double wheelRemainder = 0;  // smooth scrolling, in notches
};

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

POINT RootPoint(double x, double y) { return POINT{LONG(std::floor(x)), LONG(std::floor(y))}; }

int Width(const RECT& r) { return std::max<LONG>(1, r.right - r.left); }
int Height(const RECT& r) { return std::max<LONG>(1, r.bottom - r.top); }

constexpr GdkEventMask kPointerEvents = GdkEventMask(
    GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK | GDK_SCROLL_MASK |
    GDK_SMOOTH_SCROLL_MASK | GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK);

bool HasWindowManager(GdkWindow* w);  // at the end: X11's headers come last

// ---- Signal handlers ------------------------------------------------------------

gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer data) {
  auto* t = static_cast<Top*>(data);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  if (cairo_surface_t* s = win::TopLevelSurface(t->hwnd)) {
    cairo_surface_flush(s);
    // The window is opaque: pixels its painting left open show black.
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_rectangle(cr, 0, 0, cairo_image_surface_get_width(s), cairo_image_surface_get_height(s));
    cairo_fill(cr);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_paint(cr);
  }
  return TRUE;
}

// A left press on a managed window's caption or sizing border is the window
// manager's to handle; true when it took it.
bool StartFrameDrag(Top* t, GdkEventButton* e, POINT pt) {
  if (t->popup || e->button != 1 || e->type != GDK_BUTTON_PRESS || GetCapture()) return false;
  if (WindowFromPoint(pt) != t->hwnd) return false;  // a child window is there
  LRESULT hit = SendMessageW(t->hwnd, WM_NCHITTEST, 0, MakePointLParam(pt.x, pt.y));
  auto* w = GTK_WINDOW(t->window);
  int x = int(e->x_root), y = int(e->y_root);
  GdkWindowEdge edge;
  switch (hit) {
    case HTCAPTION: gtk_window_begin_move_drag(w, 1, x, y, e->time); return true;
    case HTLEFT: edge = GDK_WINDOW_EDGE_WEST; break;
    case HTRIGHT: edge = GDK_WINDOW_EDGE_EAST; break;
    case HTTOP: edge = GDK_WINDOW_EDGE_NORTH; break;
    case HTBOTTOM: edge = GDK_WINDOW_EDGE_SOUTH; break;
    case HTTOPLEFT: edge = GDK_WINDOW_EDGE_NORTH_WEST; break;
    case HTTOPRIGHT: edge = GDK_WINDOW_EDGE_NORTH_EAST; break;
    case HTBOTTOMLEFT: edge = GDK_WINDOW_EDGE_SOUTH_WEST; break;
    case HTBOTTOMRIGHT: edge = GDK_WINDOW_EDGE_SOUTH_EAST; break;
    default: return false;
  }
  gtk_window_begin_resize_drag(w, edge, 1, x, y, e->time);
  return true;
}

gboolean OnButton(GtkWidget*, GdkEventButton* e, gpointer data) {
  // Double and triple clicks: the window layer times clicks itself.
  if (e->type != GDK_BUTTON_PRESS && e->type != GDK_BUTTON_RELEASE) return TRUE;
  POINT pt = RootPoint(e->x_root, e->y_root);
  if (StartFrameDrag(static_cast<Top*>(data), e, pt)) {
    // The window manager keeps the release; the window still sees its
    // non-client click, and a release so no button stays down for it.
    win::InputMouseButton(pt, win::Button::Left, true);
    win::InputMouseButton(pt, win::Button::Left, false);
    return TRUE;
  }
  win::Button b;
  switch (e->button) {
    case 1: b = win::Button::Left; break;
    case 2: b = win::Button::Middle; break;
    case 3: b = win::Button::Right; break;
    default: return FALSE;
  }
  win::InputMouseButton(pt, b, e->type == GDK_BUTTON_PRESS);
  return TRUE;
}

gboolean OnMotion(GtkWidget*, GdkEventMotion* e, gpointer) {
  win::InputMouseMove(RootPoint(e->x_root, e->y_root));
  return TRUE;
}

// Entering and leaving report the position too, so the window layer sees the
// pointer go over another window or off ours.
gboolean OnCrossing(GtkWidget*, GdkEventCrossing* e, gpointer) {
  win::InputMouseMove(RootPoint(e->x_root, e->y_root));
  return FALSE;
}

gboolean OnScroll(GtkWidget*, GdkEventScroll* e, gpointer data) {
  auto* t = static_cast<Top*>(data);
  POINT pt = RootPoint(e->x_root, e->y_root);
  int delta = 0;
  switch (e->direction) {
    // A wheel on a device that also reports smooth deltas sends both; the
    // discrete copy is marked emulated and the smooth one counts.
    case GDK_SCROLL_UP: delta = gdk_event_get_pointer_emulated(reinterpret_cast<GdkEvent*>(e)) ? 0 : WHEEL_DELTA; break;
    case GDK_SCROLL_DOWN: delta = gdk_event_get_pointer_emulated(reinterpret_cast<GdkEvent*>(e)) ? 0 : -WHEEL_DELTA; break;
    case GDK_SCROLL_SMOOTH: {
      // GDK's positive y scrolls down; ours is positive away from the user.
      t->wheelRemainder += -e->delta_y;
      double whole = std::trunc(t->wheelRemainder * WHEEL_DELTA);
      delta = int(whole);
      t->wheelRemainder -= whole / WHEEL_DELTA;
      break;
    }
    default: break;
  }
  if (delta != 0) win::InputWheel(pt, delta);
  return TRUE;
}

// The character a key press types, as the platform's WM_CHAR gives it.
char32_t CharFromKey(const GdkEventKey* e, unsigned unshifted) {
  if (e->state & GDK_MOD1_MASK) return 0;  // Alt+key is a system key, no character
  bool ctrl = (e->state & GDK_CONTROL_MASK) != 0;
  switch (e->keyval) {
    case GDK_KEY_BackSpace: return ctrl ? 0x7F : 0x08;
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab: return ctrl ? 0 : 0x09;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter: return ctrl ? 0x0A : 0x0D;
    case GDK_KEY_Escape: return 0x1B;
    default: break;
  }
  char32_t ch = gdk_keyval_to_unicode(e->keyval);
  if (ctrl) {
    unsigned base = unshifted ? unshifted : e->keyval;
    if (base >= 'a' && base <= 'z') return char32_t(base - 'a' + 1);
    if (base >= 'A' && base <= 'Z') return char32_t(base - 'A' + 1);
    if (base == '[') return 0x1B;
    if (base == '\\') return 0x1C;
    if (base == ']') return 0x1D;
    return 0;
  }
  if (ch < 0x20 || ch == 0x7F) return 0;
  return ch;
}

// Text comes from the input method: dead keys and compose sequences, and
// whatever a desktop input method makes of the keys. One context serves all
// our windows; it follows the window that has the keyboard.
GtkIMContext* g_im = nullptr;
GdkWindow* g_imWindow = nullptr;

void OnImCommit(GtkIMContext*, gchar* text, gpointer) {
  if (!text || !g_utf8_validate(text, -1, nullptr)) return;
  for (const gchar* p = text; *p; p = g_utf8_next_char(p)) win::InputChar(char32_t(g_utf8_get_char(p)));
}

// `focused`: the window has just taken the keyboard.
void ImFollow(GtkWidget* window, bool focused) {
  GdkWindow* w = gtk_widget_get_window(window);
  if (!g_im || !w) return;
  if (w != g_imWindow) {
    if (g_imWindow) gtk_im_context_focus_out(g_im);
    gtk_im_context_set_client_window(g_im, w);
    g_imWindow = w;
    focused = true;
  }
  if (focused) gtk_im_context_focus_in(g_im);
}

void ImForget(GtkWidget* window) {
  GdkWindow* w = gtk_widget_get_window(window);
  if (!g_im || !w || w != g_imWindow) return;
  gtk_im_context_focus_out(g_im);
  gtk_im_context_set_client_window(g_im, nullptr);
  g_imWindow = nullptr;
}

gboolean OnFocusIn(GtkWidget* window, GdkEventFocus*, gpointer data) {
  ImFollow(window, true);
  // The desktop gave this window the keyboard, which on the platform makes it
  // the active window (tooltips, for one, show only over an active window).
  // A disabled window stays as it is: a modal dialog above it keeps that.
  auto* t = static_cast<Top*>(data);
  if (!t->popup && GetActiveWindow() != t->hwnd && IsWindowVisible(t->hwnd) && IsWindowEnabled(t->hwnd))
    SetActiveWindow(t->hwnd);
  return FALSE;
}

// Keys held down in our windows. When the application loses the keyboard
// their releases go elsewhere, so they are released for the window layer;
// otherwise GetKeyState would report Alt still down after Alt+Tab.
std::vector<UINT>& HeldKeys() {
  static std::vector<UINT> keys;
  return keys;
}
guint g_focusCheck = 0;

// Once the focus has settled: when none of our windows kept the keyboard,
// another program has it, so held keys are released and our windows hear
// that the application is no longer active.
gboolean CheckApplicationFocus(gpointer) {
  g_focusCheck = 0;
  GList* all = gtk_window_list_toplevels();
  bool active = false;
  for (GList* l = all; l; l = l->next) active |= gtk_window_is_active(GTK_WINDOW(l->data)) != FALSE;
  g_list_free(all);
  if (!active) {
    std::vector<UINT> keys;
    keys.swap(HeldKeys());
    for (UINT vk : keys) win::InputKey(vk, false);
    win::InputAppDeactivated();
  }
  return G_SOURCE_REMOVE;
}

gboolean OnFocusOut(GtkWidget* window, GdkEventFocus*, gpointer) {
  if (g_im && gtk_widget_get_window(window) == g_imWindow) gtk_im_context_focus_out(g_im);
  // Decided once the focus has settled: it may just move to another of ours,
  // which a window manager may give it a moment later.
  if (!g_focusCheck) g_focusCheck = g_timeout_add(100, CheckApplicationFocus, nullptr);
  return FALSE;
}

gboolean OnKey(GtkWidget* widget, GdkEventKey* e, gpointer) {
  // The key's value without modifiers in the first layout, so Shift+1 is
  // still the '1' key and letters keep their key in other layouts.
  guint unshifted = 0;
  GdkKeymap* keymap = gdk_keymap_get_for_display(gtk_widget_get_display(widget));
  if (!gdk_keymap_translate_keyboard_state(keymap, e->hardware_keycode, GdkModifierType(0), 0,
                                           &unshifted, nullptr, nullptr, nullptr))
    unshifted = 0;
  bool down = e->type == GDK_KEY_PRESS;
  auto key = [down](UINT vk) {
    auto& held = HeldKeys();
    auto it = std::find(held.begin(), held.end(), vk);
    if (down && it == held.end()) held.push_back(vk);
    if (!down && it != held.end()) held.erase(it);
    win::InputKey(vk, down);
  };
  if (e->keyval == GDK_KEY_ISO_Level3_Shift) {
    // AltGr is Ctrl+Alt on the platform, so what it types stays a character
    // and does not become a system key.
    if (down) key(VK_CONTROL);
    key(VK_MENU);
    if (!down) key(VK_CONTROL);
  } else if (UINT vk = VirtualKeyFromKeyval(e->keyval, unshifted)) {
    key(vk);
  }
  // The key first, then what it types, as the platform orders them. Keys the
  // input method takes type through its commit, maybe later or not at all
  // (the first half of a dead-key pair).
  ImFollow(widget, false);
  if (g_im && gtk_im_context_filter_keypress(g_im, e)) return TRUE;
  if (down) {
    if (char32_t ch = CharFromKey(e, unshifted)) win::InputChar(ch);
  }
  return TRUE;
}

gboolean OnConfigure(GtkWidget*, GdkEventConfigure* e, gpointer data) {
  auto* t = static_cast<Top*>(data);
  RECT r{e->x, e->y, e->x + e->width, e->y + e->height};
  if (!t->requested.empty()) {
    // GTK moves and sizes in separate steps, so an echo of our own requests
    // may mix the position of one with the size of another.
    bool knownPos = false, knownSize = false;
    for (const RECT& q : t->requested) {
      knownPos |= q.left == r.left && q.top == r.top;
      knownSize |= q.right - q.left == r.right - r.left && q.bottom - q.top == r.bottom - r.top;
    }
    if (knownPos && knownSize) {
      if (SameRect(r, t->requested.back())) t->requested.clear();
      return FALSE;
    }
    t->requested.clear();
  }
  if (SameRect(r, t->rect)) return FALSE;
  t->rect = r;
  win::InputTopLevelMoved(t->hwnd, r);
  return FALSE;
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
  win::InputCloseRequest(static_cast<Top*>(data)->hwnd);
  return TRUE;  // the window layer destroys it, or not
}

// The window was destroyed from outside (xdotool windowclose, a crashed
// compositor): the page is asked to close as with the close box. Handled
// here, GTK leaves the widget to us, and the window layer destroys it.
gboolean OnDestroyEvent(GtkWidget*, GdkEvent*, gpointer data) {
  win::InputCloseRequest(static_cast<Top*>(data)->hwnd);
  return TRUE;
}

// Drops from other programs. The data of a drag is fetched once, at its
// first motion over one of our windows; until it arrives the source waits
// for our answer. GTK tells us the drag left just before it drops, so the
// data stays until the drop or the next drag.
struct OutsideDrag {
  GdkDragContext* context = nullptr;  // a reference is held
  std::shared_ptr<win::DataObject> data;
  bool requested = false, dropPending = false, entered = false;
  bool away = false;  // the pointer left our windows before the data came
  POINT pt{};
};
OutsideDrag g_drag;

void ForgetDrag() {
  if (g_drag.context) g_object_unref(g_drag.context);
  g_drag = OutsideDrag{};
}

void TakeDrag(GdkDragContext* c) {
  if (g_drag.context == c) return;
  ForgetDrag();
  g_drag.context = GDK_DRAG_CONTEXT(g_object_ref(c));
}

POINT DropPoint(GtkWidget* w, gint x, gint y) {
  gint ox = 0, oy = 0;
  if (GdkWindow* gw = gtk_widget_get_window(w)) gdk_window_get_origin(gw, &ox, &oy);
  return POINT{ox + x, oy + y};
}

DWORD AllowedOf(GdkDragContext* c) {
  const GdkDragAction a = gdk_drag_context_get_actions(c);
  return ((a & GDK_ACTION_COPY) ? DROPEFFECT_COPY : 0) | ((a & GDK_ACTION_MOVE) ? DROPEFFECT_MOVE : 0) |
         ((a & GDK_ACTION_LINK) ? DROPEFFECT_LINK : 0);
}

GdkDragAction ActionOf(DWORD effect) {
  if (effect & DROPEFFECT_COPY) return GDK_ACTION_COPY;
  if (effect & DROPEFFECT_MOVE) return GDK_ACTION_MOVE;
  if (effect & DROPEFFECT_LINK) return GDK_ACTION_LINK;
  return GdkDragAction(0);
}

// A file manager's URI list becomes a file list (local files only; a list
// without any is offered as its text); anything else is text.
std::shared_ptr<win::DataObject> DataOf(GtkSelectionData* sel) {
  auto d = std::make_shared<win::DataObject>();
  if (!sel || gtk_selection_data_get_length(sel) < 0) return d;
  if (gchar** uris = gtk_selection_data_get_uris(sel)) {
    std::vector<std::u16string> files;
    std::string joined;
    for (gchar** u = uris; *u; ++u) {
      joined += *u;
      joined += "\n";
      gchar* name = g_filename_from_uri(*u, nullptr, nullptr);
      if (!name) continue;
      gchar* utf8 = g_filename_to_utf8(name, -1, nullptr, nullptr, nullptr);
      files.push_back(CString::FromUtf8(utf8 ? utf8 : name).str());
      g_free(utf8);
      g_free(name);
    }
    g_strfreev(uris);
    if (!files.empty()) {
      d->SetFiles(files);
    } else if (!joined.empty()) {
      d->SetText(CString::FromUtf8(joined).str());
    }
    return d;
  }
  if (guchar* text = gtk_selection_data_get_text(sel)) {
    d->SetText(CString::FromUtf8(reinterpret_cast<const char*>(text)).str());
    g_free(text);
  }
  return d;
}

void AnswerMotion(GdkDragContext* c, guint time) {
  const DWORD allowed = AllowedOf(c);
  DWORD effect;
  if (g_drag.entered) {
    effect = win::InputDragOver(g_drag.pt, MK_LBUTTON, allowed);
  } else {
    g_drag.entered = true;
    effect = win::InputDragEnter(g_drag.data, g_drag.pt, MK_LBUTTON, allowed);
  }
  gdk_drag_status(c, ActionOf(effect), time);
}

void FinishDrop(GdkDragContext* c, guint time) {
  std::shared_ptr<win::DataObject> data = g_drag.data;
  const POINT pt = g_drag.pt;
  g_object_ref(c);  // the target's handler may run a nested loop
  ForgetDrag();
  const DWORD effect = win::InputDropAt(data, pt, MK_LBUTTON, AllowedOf(c));
  gtk_drag_finish(c, effect != DROPEFFECT_NONE, FALSE, time);
  g_object_unref(c);
}

bool RequestData(GtkWidget* w, GdkDragContext* c, guint time) {
  if (g_drag.requested) return true;
  const GdkAtom target = gtk_drag_dest_find_target(w, c, nullptr);
  if (target == GDK_NONE) return false;
  g_drag.requested = true;
  gtk_drag_get_data(w, c, target, time);
  return true;
}

gboolean OnDragMotion(GtkWidget* w, GdkDragContext* c, gint x, gint y, guint time, gpointer) {
  TakeDrag(c);
  g_drag.pt = DropPoint(w, x, y);
  g_drag.away = false;
  if (g_drag.data) {
    AnswerMotion(c, time);
  } else if (!RequestData(w, c, time)) {
    gdk_drag_status(c, GdkDragAction(0), time);
  }
  return TRUE;
}

void OnDragLeave(GtkWidget*, GdkDragContext* c, guint, gpointer) {
  if (g_drag.context != c) return;
  g_drag.away = true;
  if (!g_drag.entered) return;
  g_drag.entered = false;
  win::InputDragLeave();
}

gboolean OnDragDrop(GtkWidget* w, GdkDragContext* c, gint x, gint y, guint time, gpointer) {
  TakeDrag(c);
  g_drag.pt = DropPoint(w, x, y);
  if (g_drag.data) {
    FinishDrop(c, time);
    return TRUE;
  }
  g_drag.dropPending = true;
  if (!RequestData(w, c, time)) {
    ForgetDrag();
    gtk_drag_finish(c, FALSE, FALSE, time);
  }
  return TRUE;
}

void OnDragDataReceived(GtkWidget*, GdkDragContext* c, gint, gint, GtkSelectionData* sel, guint, guint time,
                        gpointer) {
  if (g_drag.context != c || g_drag.data) return;
  g_drag.data = DataOf(sel);
  if (g_drag.dropPending) {
    FinishDrop(c, time);
  } else if (!g_drag.away) {
    AnswerMotion(c, time);
  }
}

void AcceptDrops(Top* t) {
  gtk_drag_dest_set(t->window, GtkDestDefaults(0), nullptr, 0,
                    GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK));
  GtkTargetList* list = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add_uri_targets(list, 0);
  gtk_target_list_add_text_targets(list, 1);
  gtk_drag_dest_set_target_list(t->window, list);
  gtk_target_list_unref(list);
  g_signal_connect(t->window, "drag-motion", G_CALLBACK(OnDragMotion), t);
  g_signal_connect(t->window, "drag-leave", G_CALLBACK(OnDragLeave), t);
  g_signal_connect(t->window, "drag-drop", G_CALLBACK(OnDragDrop), t);
  g_signal_connect(t->window, "drag-data-received", G_CALLBACK(OnDragDataReceived), t);
}

gboolean OnTimeout(gpointer fired) {
  *static_cast<bool*>(fired) = true;
  return G_SOURCE_REMOVE;
}

const char* CursorName(std::uintptr_t idc) {
  switch (idc) {
    case IDC_IBEAM_ID: return "text";
    case IDC_WAIT_ID: return "wait";
    case IDC_APPSTARTING_ID: return "progress";
    case IDC_CROSS_ID: return "crosshair";
    case IDC_HAND_ID: return "pointer";
    case IDC_SIZEWE_ID: return "ew-resize";
    case IDC_SIZENS_ID: return "ns-resize";
    case IDC_SIZENWSE_ID: return "nwse-resize";
    case IDC_SIZENESW_ID: return "nesw-resize";
    case IDC_SIZEALL_ID: return "move";
    case IDC_NO_ID: return "not-allowed";
    case IDC_HELP_ID: return "help";
    default: return "default";
  }
}

}  // namespace

// ---- Key codes -------------------------------------------------------------------

unsigned VirtualKeyFromKeyval(unsigned keyval, unsigned unshifted) {
  // Printable keys are named by what they type unshifted.
  unsigned k = keyval;
  if (unshifted >= 0x20 && unshifted <= 0x7E && keyval < 0xFF00) k = unshifted;
  if (k >= 'a' && k <= 'z') return k - 'a' + 'A';
  if ((k >= 'A' && k <= 'Z') || (k >= '0' && k <= '9')) return k;
  if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F12) return VK_F1 + (keyval - GDK_KEY_F1);
  if (keyval >= GDK_KEY_KP_0 && keyval <= GDK_KEY_KP_9) return VK_NUMPAD0 + (keyval - GDK_KEY_KP_0);
  switch (k) {
    case ' ': return VK_SPACE;
    case ';': return VK_OEM_1;
    case '=': return VK_OEM_PLUS;
    case ',': return VK_OEM_COMMA;
    case '-': return VK_OEM_MINUS;
    case '.': return VK_OEM_PERIOD;
    case '/': return VK_OEM_2;
    case '`': return VK_OEM_3;
    case '[': return 0xDB;  // VK_OEM_4
    case '\\': return 0xDC; // VK_OEM_5
    case ']': return 0xDD;  // VK_OEM_6
    case '\'': return 0xDE; // VK_OEM_7
    default: break;
  }
  switch (keyval) {
    case GDK_KEY_BackSpace: return VK_BACK;
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab:
    case GDK_KEY_KP_Tab: return VK_TAB;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter: return VK_RETURN;
    case GDK_KEY_Escape: return VK_ESCAPE;
    case GDK_KEY_KP_Space: return VK_SPACE;
    case GDK_KEY_Pause: return VK_PAUSE;
    case GDK_KEY_Caps_Lock: return VK_CAPITAL;
    case GDK_KEY_Num_Lock: return VK_NUMLOCK;
    case GDK_KEY_Scroll_Lock: return VK_SCROLL;
    case GDK_KEY_Print: return VK_SNAPSHOT;
    case GDK_KEY_Menu: return VK_APPS;
    case GDK_KEY_Super_L: return VK_LWIN;
    case GDK_KEY_Super_R: return VK_RWIN;
    case GDK_KEY_Shift_L:
    case GDK_KEY_Shift_R: return VK_SHIFT;
    case GDK_KEY_Control_L:
    case GDK_KEY_Control_R: return VK_CONTROL;
    case GDK_KEY_Alt_L:
    case GDK_KEY_Alt_R:
    case GDK_KEY_Meta_L:
    case GDK_KEY_Meta_R:
    case GDK_KEY_ISO_Level3_Shift: return VK_MENU;
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home: return VK_HOME;
    case GDK_KEY_End:
    case GDK_KEY_KP_End: return VK_END;
    case GDK_KEY_Page_Up:
    case GDK_KEY_KP_Page_Up: return VK_PRIOR;
    case GDK_KEY_Page_Down:
    case GDK_KEY_KP_Page_Down: return VK_NEXT;
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left: return VK_LEFT;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up: return VK_UP;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right: return VK_RIGHT;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down: return VK_DOWN;
    case GDK_KEY_Insert:
    case GDK_KEY_KP_Insert: return VK_INSERT;
    case GDK_KEY_Delete:
    case GDK_KEY_KP_Delete: return VK_DELETE;
    case GDK_KEY_KP_Begin: return VK_CLEAR;
    case GDK_KEY_KP_Multiply: return VK_MULTIPLY;
    case GDK_KEY_KP_Add: return VK_ADD;
    case GDK_KEY_KP_Separator: return VK_SEPARATOR;
    case GDK_KEY_KP_Subtract: return VK_SUBTRACT;
    case GDK_KEY_KP_Decimal: return VK_DECIMAL;
    case GDK_KEY_KP_Divide: return VK_DIVIDE;
    case GDK_KEY_Help: return VK_HELP;
    default: return 0;
  }
}

// ---- The back end ------------------------------------------------------------------

struct Gtk::Impl {
  std::thread::id thread = std::this_thread::get_id();
  gint64 start = g_get_monotonic_time();
  std::unordered_map<HWND, std::unique_ptr<Top>> tops;

  std::uintptr_t cursorId = IDC_ARROW_ID;
  std::unordered_map<std::uintptr_t, GdkCursor*> cursors;

  HWND grabTop = nullptr;   // holds the seat grab
  HWND wantGrab = nullptr;  // capture's top-level, grabbed once it is viewable

  // Waits of threads other than GTK's.
  std::mutex wakeMutex;
  std::condition_variable wakeCv;
  std::uint64_t wakeCount = 0;

  bool OnGtkThread() const { return std::this_thread::get_id() == thread; }

  Top* Find(HWND hwnd) {
    auto it = tops.find(hwnd);
    return it == tops.end() ? nullptr : it->second.get();
  }

  GdkCursor* Cursor(std::uintptr_t idc) {
    auto it = cursors.find(idc);
    if (it != cursors.end()) return it->second;
    GdkDisplay* d = gdk_display_get_default();
    GdkCursor* c = gdk_cursor_new_from_name(d, CursorName(idc));
    if (!c) c = gdk_cursor_new_from_name(d, "default");
    cursors[idc] = c;
    return c;
  }

  void ApplyCursor(Top* t) {
    if (GdkWindow* w = gtk_widget_get_window(t->window)) gdk_window_set_cursor(w, Cursor(cursorId));
  }

  GdkSeat* Seat() { return gdk_display_get_default_seat(gdk_display_get_default()); }

  // Grabs are flushed at once: input injected right after must already see
  // the new state.
  void Ungrab() {
    if (grabTop) {
      gdk_seat_ungrab(Seat());
      gdk_display_flush(gdk_display_get_default());
    }
    grabTop = nullptr;
  }

  void TryGrab() {
    Top* t = Find(wantGrab);
    if (!t || !t->shown || grabTop == wantGrab) return;
    GdkWindow* w = gtk_widget_get_window(t->window);
    if (!w || !gdk_window_is_viewable(w)) return;  // retried on map-event
    Ungrab();
    // Owner events: our other windows still get their own events; only
    // input outside the application comes to the grabbing window.
    if (gdk_seat_grab(Seat(), w, GDK_SEAT_CAPABILITY_ALL_POINTING, TRUE, nullptr, nullptr, nullptr,
                      nullptr) == GDK_GRAB_SUCCESS)
      grabTop = wantGrab;
    gdk_display_flush(gdk_display_get_default());
  }

  static gboolean OnMap(GtkWidget* widget, GdkEvent*, gpointer data) {
    auto* t = static_cast<Top*>(data);
    if (t->impl->wantGrab == t->hwnd) t->impl->TryGrab();
    // A window manager gives the keyboard to the window it maps; without
    // one, X sends keys to whatever lies under the pointer, so the window
    // takes the keyboard itself, unless another of ours is active.
    GdkWindow* w = gtk_widget_get_window(widget);
    HWND active = GetActiveWindow();
    const bool noActivate = (GetWindowLongW(t->hwnd, GWL_EXSTYLE) & WS_EX_NOACTIVATE) != 0;
    if (!t->popup && !noActivate && w && (!active || active == t->hwnd) && !HasWindowManager(w))
      gdk_window_focus(w, GDK_CURRENT_TIME);
    return FALSE;
  }

  void RequestGeometry(Top* t, const RECT& r) {
    if (t->requested.empty()) t->requested.push_back(t->rect);  // where the echoes start from
    if (t->requested.size() >= 16) t->requested.erase(t->requested.begin());
    t->requested.push_back(r);
    t->rect = r;
    auto* w = GTK_WINDOW(t->window);
    gtk_window_move(w, r.left, r.top);
    gtk_window_resize(w, Width(r), Height(r));
  }
};

Gtk::Gtk() : impl_(std::make_unique<Impl>()) {
  if (!g_im) {
    g_im = gtk_im_multicontext_new();
    g_signal_connect(g_im, "commit", G_CALLBACK(OnImCommit), nullptr);
  }
}

Gtk::~Gtk() {
  if (!impl_->OnGtkThread()) return;  // GTK objects can only go on their own thread
  impl_->Ungrab();
  ForgetDrag();
  for (auto& [hwnd, t] : impl_->tops) {
    ImForget(t->window);
    g_signal_handlers_disconnect_matched(t->window, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, t.get());
    g_signal_handlers_disconnect_matched(t->area, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, t.get());
    gtk_widget_destroy(t->window);
  }
  impl_->tops.clear();
  for (auto& [id, c] : impl_->cursors)
    if (c) g_object_unref(c);
  if (g_im) {
    gtk_im_context_set_client_window(g_im, nullptr);
    g_object_unref(g_im);
    g_im = nullptr;
    g_imWindow = nullptr;
  }
  if (g_focusCheck) g_source_remove(g_focusCheck);
  g_focusCheck = 0;
  HeldKeys().clear();
}

SIZE Gtk::ScreenSize() const {
  GdkDisplay* d = gdk_display_get_default();
  GdkMonitor* m = d ? gdk_display_get_primary_monitor(d) : nullptr;
  if (!m && d && gdk_display_get_n_monitors(d) > 0) m = gdk_display_get_monitor(d, 0);
  if (!m) return SIZE{1024, 768};
  GdkRectangle g;
  gdk_monitor_get_geometry(m, &g);
  return SIZE{g.width, g.height};
}

RECT Gtk::WorkArea() const {
  GdkDisplay* d = gdk_display_get_default();
  GdkMonitor* m = d ? gdk_display_get_primary_monitor(d) : nullptr;
  if (!m && d && gdk_display_get_n_monitors(d) > 0) m = gdk_display_get_monitor(d, 0);
  if (!m) return RECT{0, 0, 1024, 768};
  GdkRectangle g;
  gdk_monitor_get_workarea(m, &g);
  return RECT{g.x, g.y, g.x + g.width, g.y + g.height};
}

void Gtk::TopLevelCreated(HWND hwnd, const RECT& screenRect, bool popup) {
  if (!impl_->OnGtkThread() || !hwnd || impl_->Find(hwnd)) return;
  auto top = std::make_unique<Top>();
  Top* t = top.get();
  t->impl = impl_.get();
  t->hwnd = hwnd;
  DWORD style = DWORD(GetWindowLongW(hwnd, GWL_STYLE)), ex = DWORD(GetWindowLongW(hwnd, GWL_EXSTYLE));
  HWND owner = GetWindow(hwnd, GW_OWNER);
  t->popup = popup && (style & WS_CAPTION) != WS_CAPTION &&
             (owner || (ex & (WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST)));
  popup = t->popup;
  t->window = gtk_window_new(popup ? GTK_WINDOW_POPUP : GTK_WINDOW_TOPLEVEL);
  auto* w = GTK_WINDOW(t->window);
  gtk_window_set_gravity(w, GDK_GRAVITY_STATIC);
  if (popup) {
    gtk_window_set_type_hint(w, GDK_WINDOW_TYPE_HINT_POPUP_MENU);
    gtk_window_set_accept_focus(w, FALSE);
    gtk_window_set_focus_on_map(w, FALSE);
  } else {
    gtk_window_set_decorated(w, FALSE);
    gtk_window_set_resizable(w, TRUE);
    if (ex & WS_EX_TOOLWINDOW) gtk_window_set_skip_taskbar_hint(w, TRUE);
    // Owned windows stay above their owner, as on the platform.
    if (Top* o = impl_->Find(owner)) {
      gtk_window_set_transient_for(w, GTK_WINDOW(o->window));
      gtk_window_set_type_hint(w, GDK_WINDOW_TYPE_HINT_DIALOG);
    }
  }
  t->area = gtk_drawing_area_new();
  gtk_widget_add_events(t->area, kPointerEvents);
  gtk_widget_add_events(t->window, kPointerEvents | GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK |
                                       GDK_STRUCTURE_MASK | GDK_FOCUS_CHANGE_MASK);
  gtk_container_add(GTK_CONTAINER(t->window), t->area);

  g_signal_connect(t->area, "draw", G_CALLBACK(OnDraw), t);
  // Input is handled on the GtkWindow: events on the drawing area bubble up
  // to it, and while we hold a grab, events outside land on it directly.
  g_signal_connect(t->window, "button-press-event", G_CALLBACK(OnButton), t);
  g_signal_connect(t->window, "button-release-event", G_CALLBACK(OnButton), t);
  g_signal_connect(t->window, "motion-notify-event", G_CALLBACK(OnMotion), t);
  g_signal_connect(t->window, "enter-notify-event", G_CALLBACK(OnCrossing), t);
  g_signal_connect(t->window, "leave-notify-event", G_CALLBACK(OnCrossing), t);
  g_signal_connect(t->window, "scroll-event", G_CALLBACK(OnScroll), t);
  g_signal_connect(t->window, "key-press-event", G_CALLBACK(OnKey), t);
  g_signal_connect(t->window, "key-release-event", G_CALLBACK(OnKey), t);
  g_signal_connect(t->window, "focus-in-event", G_CALLBACK(OnFocusIn), t);
  g_signal_connect(t->window, "focus-out-event", G_CALLBACK(OnFocusOut), t);
  g_signal_connect(t->window, "configure-event", G_CALLBACK(OnConfigure), t);
  g_signal_connect(t->window, "delete-event", G_CALLBACK(OnDelete), t);
  g_signal_connect(t->window, "destroy-event", G_CALLBACK(OnDestroyEvent), t);
  g_signal_connect(t->window, "map-event", G_CALLBACK(Impl::OnMap), t);
  if (!popup) AcceptDrops(t);

  t->rect = screenRect;
  gtk_window_move(w, screenRect.left, screenRect.top);
  gtk_window_set_default_size(w, Width(screenRect), Height(screenRect));
  gtk_window_resize(w, Width(screenRect), Height(screenRect));
  impl_->tops.emplace(hwnd, std::move(top));
}

void Gtk::TopLevelDestroyed(HWND hwnd) {
  if (!impl_->OnGtkThread()) return;
  auto it = impl_->tops.find(hwnd);
  if (it == impl_->tops.end()) return;
  Top* t = it->second.get();
  if (impl_->grabTop == hwnd) impl_->Ungrab();
  if (impl_->wantGrab == hwnd) impl_->wantGrab = nullptr;
  // No handler may run for a window our layer has already forgotten.
  ImForget(t->window);
  g_signal_handlers_disconnect_matched(t->window, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, t);
  g_signal_handlers_disconnect_matched(t->area, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, t);
  gtk_widget_destroy(t->window);
  impl_->tops.erase(it);
}

void Gtk::TopLevelMoved(HWND hwnd, const RECT& screenRect) {
  if (!impl_->OnGtkThread()) return;
  Top* t = impl_->Find(hwnd);
  if (!t || SameRect(t->rect, screenRect)) return;
  impl_->RequestGeometry(t, screenRect);
}

void Gtk::TopLevelShown(HWND hwnd, bool shown) {
  if (!impl_->OnGtkThread()) return;
  Top* t = impl_->Find(hwnd);
  if (!t || t->shown == shown) return;
  t->shown = shown;
  if (shown) {
    // A window manager may forget the position of a hidden window.
    gtk_window_move(GTK_WINDOW(t->window), t->rect.left, t->rect.top);
    gtk_widget_show_all(t->window);
    impl_->ApplyCursor(t);
    if (impl_->wantGrab == hwnd) impl_->TryGrab();
  } else {
    if (impl_->grabTop == hwnd) impl_->Ungrab();
    gtk_widget_hide(t->window);
  }
}

void Gtk::TopLevelTitle(HWND hwnd, const CString& title) {
  if (!impl_->OnGtkThread()) return;
  if (Top* t = impl_->Find(hwnd)) gtk_window_set_title(GTK_WINDOW(t->window), title.ToUtf8().c_str());
}

void Gtk::Present(HWND hwnd, const RECT& dirty) {
  if (!impl_->OnGtkThread()) return;
  Top* t = impl_->Find(hwnd);
  if (!t || !t->shown || dirty.right <= dirty.left || dirty.bottom <= dirty.top) return;
  gtk_widget_queue_draw_area(t->area, dirty.left, dirty.top, dirty.right - dirty.left,
                             dirty.bottom - dirty.top);
}

std::uint64_t Gtk::Now() const {
  return std::uint64_t(std::max<gint64>(0, g_get_monotonic_time() - impl_->start) / 1000);
}

void Gtk::Wait(std::uint64_t deadline) {
  if (!impl_->OnGtkThread()) {
    thread_local std::uint64_t seen = 0;
    std::unique_lock lock(impl_->wakeMutex);
    auto woken = [&] { return impl_->wakeCount != seen; };
    if (deadline == kNoDeadline) {
      impl_->wakeCv.wait(lock, woken);
    } else {
      std::uint64_t now = Now();
      if (deadline > now)
        impl_->wakeCv.wait_for(lock, std::chrono::milliseconds(deadline - now), woken);
    }
    seen = impl_->wakeCount;
    return;
  }
  std::uint64_t now = Now();
  if (deadline > now) {
    bool fired = false;
    guint source = 0;
    if (deadline != kNoDeadline)
      source = g_timeout_add_full(G_PRIORITY_DEFAULT, guint(std::min<std::uint64_t>(deadline - now, G_MAXUINT)),
                                  OnTimeout, &fired, nullptr);
    g_main_context_iteration(nullptr, TRUE);
    if (source && !fired) g_source_remove(source);
  }
  // Hand over what else is already there in one go; bounded so a flood of
  // redraws cannot keep the message loop waiting.
  for (int i = 0; i < 64 && g_main_context_pending(nullptr); ++i) g_main_context_iteration(nullptr, FALSE);
}

void Gtk::Wake() {
  {
    std::lock_guard lock(impl_->wakeMutex);
    ++impl_->wakeCount;
  }
  impl_->wakeCv.notify_all();
  g_main_context_wakeup(nullptr);
}

void Gtk::SetCursorShape(std::uintptr_t idc) {
  if (!impl_->OnGtkThread() || idc == impl_->cursorId) return;
  impl_->cursorId = idc;
  for (auto& [hwnd, t] : impl_->tops) impl_->ApplyCursor(t.get());
}

// Any capture grabs the pointer, not only a popup's: on the platform a
// window holding the capture gets the mouse outside the application too.
void Gtk::CaptureChanged(HWND hwndOrNull) {
  if (!impl_->OnGtkThread()) return;
  HWND top = hwndOrNull ? GetAncestor(hwndOrNull, GA_ROOT) : nullptr;
  if (top && !impl_->Find(top)) top = nullptr;
  impl_->wantGrab = top;
  if (!top) {
    impl_->Ungrab();
    return;
  }
  impl_->TryGrab();
}

// Lines end in CR LF in our text and in LF on this desktop's clipboard.
bool Gtk::SetClipboardText(const CString& text) {
  if (!impl_->OnGtkThread()) return false;
  GtkClipboard* cb = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  if (!cb) return false;
  std::string utf8 = text.ToUtf8(), lf;
  lf.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i)
    if (!(utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n')) lf += utf8[i];
  gtk_clipboard_set_text(cb, lf.data(), gint(lf.size()));
  return true;
}

bool Gtk::GetClipboardText(CString& text) {
  if (!impl_->OnGtkThread()) return false;
  GtkClipboard* cb = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  gchar* s = cb ? gtk_clipboard_wait_for_text(cb) : nullptr;
  if (!s) return false;
  std::string crlf;
  for (const char* c = s; *c; ++c) {
    if (*c == '\n' && (c == s || c[-1] != '\r')) crlf += '\r';
    crlf += *c;
  }
  g_free(s);
  text = CString::FromUtf8(crlf);
  return true;
}

void Gtk::Beep(UINT) {
  if (!impl_->OnGtkThread()) return;
  if (GdkDisplay* d = gdk_display_get_default()) gdk_display_beep(d);
}

bool InstallGtkIfDisplay() {
  static bool installed = false;
  if (installed) return true;
  // GTK would switch the C locale to the user's, which changes how every
  // number in our pages and scripts is read; keep "C".
  gtk_disable_setlocale();
  if (!gtk_init_check(nullptr, nullptr)) return false;
  Install(std::make_unique<Gtk>());
  installed = true;
  return true;
}

}  // namespace platform::backend

// Xlib's macros (None, Bool, Status ...) stay out of everything above.
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace platform::backend {
namespace {

bool HasWindowManager(GdkWindow* w) {
#ifdef GDK_WINDOWING_X11
  GdkScreen* screen = gdk_window_get_screen(w);
  if (GDK_IS_X11_SCREEN(screen))
    return gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string("_NET_ACTIVE_WINDOW")) != FALSE;
#endif
  (void)w;
  return true;  // elsewhere the compositor is the window manager
}

}  // namespace
}  // namespace platform::backend
