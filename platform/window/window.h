// The window manager: classes, the window tree, messages and loops, timers,
// hooks, registered messages and the paint cycle, with Win32's names.
//
// Windows belong to the thread that creates them; each thread has one
// message queue. PostMessageW, PostThreadMessageW, SendMessageW and the
// invalidation calls may be used from any thread; everything else runs on the
// window's own thread.
#pragma once
#include <functional>

#include "platform/base/base.h"

// ---- Constants the window layer adds -------------------------------------------
inline constexpr int CW_USEDEFAULT = int(0x80000000);
inline constexpr int GCLP_MENUNAME = -8, GCLP_HICON = -14, GCLP_HMODULE = -16,
    GCL_CBWNDEXTRA = -18, GCL_CBCLSEXTRA = -20, GCLP_WNDPROC = -24, GCW_ATOM = -32,
    GCLP_HICONSM = -34;
inline constexpr UINT WM_NOTIFYFORMAT = 0x0055, WM_NCXBUTTONDOWN = 0x00AB,
    WM_QUERYENDSESSION = 0x0011, WM_ENDSESSION = 0x0016, WM_SYNCPAINT = 0x0088;
inline constexpr LRESULT NFR_ANSI = 1, NFR_UNICODE = 2;
inline constexpr LPARAM NF_QUERY = 3, NF_REQUERY = 4;
inline constexpr UINT SPI_GETWORKAREA = 0x0030, SPI_GETNONCLIENTMETRICS = 0x0029,
    SPI_GETWHEELSCROLLLINES = 0x0068, SPI_GETMOUSEHOVERTIME = 0x0066,
    SPI_GETMOUSEHOVERWIDTH = 0x0062, SPI_GETMOUSEHOVERHEIGHT = 0x0064;
inline constexpr UINT CWP_ALL = 0x0000, CWP_SKIPINVISIBLE = 0x0001, CWP_SKIPDISABLED = 0x0002,
    CWP_SKIPTRANSPARENT = 0x0004;
inline constexpr DWORD DCX_WINDOW = 0x00000001, DCX_CACHE = 0x00000002,
    DCX_NORESETATTRS = 0x00000004, DCX_CLIPCHILDREN = 0x00000008,
    DCX_CLIPSIBLINGS = 0x00000010, DCX_PARENTCLIP = 0x00000020, DCX_EXCLUDERGN = 0x00000040,
    DCX_INTERSECTRGN = 0x00000080, DCX_VALIDATE = 0x00200000;
inline constexpr UINT SWP_DRAWFRAME = 0x0020, SWP_NOREPOSITION = 0x0200;
inline constexpr LRESULT WVR_ALIGNTOP = 0x0010, WVR_VALIDRECTS = 0x0400;
inline constexpr UINT QS_ALLINPUT = 0x04FF;
inline constexpr WPARAM SIZE_MAXSHOW = 3, SIZE_MAXHIDE = 4;
inline constexpr LPARAM SW_PARENTCLOSING = 1, SW_PARENTOPENING = 3;
inline constexpr DWORD ISMEX_NOSEND = 0, ISMEX_SEND = 1, ISMEX_REPLIED = 8;
inline constexpr UINT PM_QS_PAINT = 0x00200000;
inline constexpr UINT USER_TIMER_MINIMUM = 0x0000000A;
inline constexpr UINT WM_REGISTERED_FIRST = 0xC000;

using WNDENUMPROC = BOOL (*)(HWND, LPARAM);

struct WNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
};
using WNDCLASS = WNDCLASSW;

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};
using LPPAINTSTRUCT = PAINTSTRUCT*;

// An atom given where a class or property name is expected.
inline LPCWSTR MAKEINTATOM(ATOM a) { return reinterpret_cast<LPCWSTR>(std::uintptr_t(a)); }

// ---- Classes --------------------------------------------------------------------
ATOM RegisterClassExW(const WNDCLASSEXW* wc);
ATOM RegisterClassW(const WNDCLASSW* wc);
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, WNDCLASSEXW* wc);
BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR className, WNDCLASSW* wc);
ULONG_PTR GetClassLongPtrW(HWND hwnd, int index);
ULONG_PTR SetClassLongPtrW(HWND hwnd, int index, LONG_PTR value);
int GetClassNameW(HWND hwnd, LPWSTR buffer, int maxCount);
inline ATOM RegisterClassEx(const WNDCLASSEXW* wc) { return RegisterClassExW(wc); }
inline ATOM RegisterClass(const WNDCLASSW* wc) { return RegisterClassW(wc); }
inline BOOL UnregisterClass(LPCWSTR n, HINSTANCE i) { return UnregisterClassW(n, i); }
inline BOOL GetClassInfoEx(HINSTANCE i, LPCWSTR n, WNDCLASSEXW* wc) { return GetClassInfoExW(i, n, wc); }
inline BOOL GetClassInfo(HINSTANCE i, LPCWSTR n, WNDCLASSW* wc) { return GetClassInfoW(i, n, wc); }
inline ULONG_PTR GetClassLongPtr(HWND h, int i) { return GetClassLongPtrW(h, i); }
inline ULONG_PTR SetClassLongPtr(HWND h, int i, LONG_PTR v) { return SetClassLongPtrW(h, i, v); }
inline int GetClassName(HWND h, LPWSTR b, int n) { return GetClassNameW(h, b, n); }

// ---- Creation, destruction and the tree -----------------------------------------------
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
inline HWND CreateWindowEx(DWORD ex, LPCWSTR c, LPCWSTR n, DWORD s, int x, int y, int w, int h, HWND p,
                           HMENU m, HINSTANCE i, LPVOID a) {
  return CreateWindowExW(ex, c, n, s, x, y, w, h, p, m, i, a);
}
inline HWND CreateWindowW(LPCWSTR c, LPCWSTR n, DWORD s, int x, int y, int w, int h, HWND p, HMENU m,
                          HINSTANCE i, LPVOID a) {
  return CreateWindowExW(0, c, n, s, x, y, w, h, p, m, i, a);
}
inline HWND CreateWindow(LPCWSTR c, LPCWSTR n, DWORD s, int x, int y, int w, int h, HWND p, HMENU m,
                         HINSTANCE i, LPVOID a) {
  return CreateWindowExW(0, c, n, s, x, y, w, h, p, m, i, a);
}
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
HWND GetParent(HWND hwnd);  // the parent of a child, the owner of a top-level window
HWND SetParent(HWND child, HWND newParent);
HWND GetWindow(HWND hwnd, UINT cmd);
HWND GetAncestor(HWND hwnd, UINT flags);
HWND GetTopWindow(HWND hwnd);  // null: the top of the thread's top-level windows
HWND GetNextWindow(HWND hwnd, UINT cmd);
BOOL IsChild(HWND parent, HWND hwnd);
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lp);
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lp);
BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lp);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND hwnd);
HWND GetDesktopWindow();  // null: there is no desktop window here
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId);
DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index);
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value);
LONG GetWindowLongW(HWND hwnd, int index);
LONG SetWindowLongW(HWND hwnd, int index, LONG value);
inline LONG_PTR GetWindowLongPtr(HWND h, int i) { return GetWindowLongPtrW(h, i); }
inline LONG_PTR SetWindowLongPtr(HWND h, int i, LONG_PTR v) { return SetWindowLongPtrW(h, i, v); }
inline LONG GetWindowLong(HWND h, int i) { return GetWindowLongW(h, i); }
inline LONG SetWindowLong(HWND h, int i, LONG v) { return SetWindowLongW(h, i, v); }

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
inline LRESULT CallWindowProc(WNDPROC p, HWND h, UINT m, WPARAM w, LPARAM l) { return CallWindowProcW(p, h, m, w, l); }
inline LRESULT DefWindowProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int maxCount);
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text);
int GetWindowTextLengthW(HWND hwnd);
BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int maxCount);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT msg, WPARAM wp, LPARAM lp);
inline int GetWindowText(HWND h, LPWSTR b, int n) { return GetWindowTextW(h, b, n); }
inline BOOL SetWindowText(HWND h, LPCWSTR t) { return SetWindowTextW(h, t); }
inline int GetWindowTextLength(HWND h) { return GetWindowTextLengthW(h); }
inline BOOL SetDlgItemText(HWND d, int i, LPCWSTR t) { return SetDlgItemTextW(d, i, t); }
inline UINT GetDlgItemText(HWND d, int i, LPWSTR b, int n) { return GetDlgItemTextW(d, i, b, n); }
inline LRESULT SendDlgItemMessage(HWND d, int i, UINT m, WPARAM w, LPARAM l) { return SendDlgItemMessageW(d, i, m, w, l); }

// Properties are named by a string or by an atom (MAKEINTATOM).
BOOL SetPropW(HWND hwnd, LPCWSTR name, HANDLE data);
HANDLE GetPropW(HWND hwnd, LPCWSTR name);
HANDLE RemovePropW(HWND hwnd, LPCWSTR name);
inline BOOL SetProp(HWND h, LPCWSTR n, HANDLE d) { return SetPropW(h, n, d); }
inline HANDLE GetProp(HWND h, LPCWSTR n) { return GetPropW(h, n); }
inline HANDLE RemoveProp(HWND h, LPCWSTR n) { return RemovePropW(h, n); }

// The global atom table (strings 0xC000..0xFFFF; "#123" names integer atoms).
ATOM GlobalAddAtomW(LPCWSTR name);
ATOM GlobalFindAtomW(LPCWSTR name);
ATOM GlobalDeleteAtom(ATOM atom);
UINT GlobalGetAtomNameW(ATOM atom, LPWSTR buffer, int size);
inline ATOM GlobalAddAtom(LPCWSTR n) { return GlobalAddAtomW(n); }
inline ATOM GlobalFindAtom(LPCWSTR n) { return GlobalFindAtomW(n); }
inline UINT GlobalGetAtomName(ATOM a, LPWSTR b, int n) { return GlobalGetAtomNameW(a, b, n); }

// ---- Geometry, visibility, state --------------------------------------------------------
BOOL GetWindowRect(HWND hwnd, RECT* rect);  // screen coordinates
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL ClientToScreen(HWND hwnd, POINT* pt);
BOOL ScreenToClient(HWND hwnd, POINT* pt);
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL ShowWindow(HWND hwnd, int cmd);  // whether the window was visible before
BOOL IsWindowVisible(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);  // whether it was disabled before
BOOL IsWindowEnabled(HWND hwnd);
BOOL BringWindowToTop(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu);
int GetSystemMetrics(int index);
BOOL SystemParametersInfoW(UINT action, UINT uiParam, void* pvParam, UINT winIni);
inline BOOL SystemParametersInfo(UINT a, UINT u, void* p, UINT w) { return SystemParametersInfoW(a, u, p, w); }
// Plain geometry: the deepest visible, enabled-or-not window under a screen
// point (no WM_NCHITTEST), and the child of `parent` containing a client point.
HWND WindowFromPoint(POINT screen);
HWND ChildWindowFromPoint(HWND parent, POINT client);
HWND ChildWindowFromPointEx(HWND parent, POINT client, UINT flags);
HWND RealChildWindowFromPoint(HWND parent, POINT client);

// ---- Messages ----------------------------------------------------------------------------
LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
BOOL PostThreadMessageW(DWORD threadId, UINT msg, WPARAM wp, LPARAM lp);
BOOL SendNotifyMessageW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
void PostQuitMessage(int exitCode);
// WM_QUIT ends the loop: GetMessageW returns 0 and consumes it; -1 for a bad window filter.
BOOL GetMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
// Characters come from the input layer already (it queues WM_CHAR itself),
// so this only reports whether `msg` is a key message.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageW(const MSG* msg);
BOOL WaitMessage();
BOOL InSendMessage();
DWORD InSendMessageEx(void* reserved);
BOOL ReplyMessage(LRESULT result);
LONG GetMessageTime();
DWORD GetMessagePos();
DWORD GetTickCount();
ULONGLONG GetTickCount64();
inline LRESULT SendMessage(HWND h, UINT m, WPARAM w, LPARAM l) { return SendMessageW(h, m, w, l); }
inline BOOL PostMessage(HWND h, UINT m, WPARAM w, LPARAM l) { return PostMessageW(h, m, w, l); }
inline BOOL PostThreadMessage(DWORD t, UINT m, WPARAM w, LPARAM l) { return PostThreadMessageW(t, m, w, l); }
inline BOOL SendNotifyMessage(HWND h, UINT m, WPARAM w, LPARAM l) { return SendNotifyMessageW(h, m, w, l); }
inline BOOL GetMessage(MSG* m, HWND h, UINT a, UINT b) { return GetMessageW(m, h, a, b); }
inline BOOL PeekMessage(MSG* m, HWND h, UINT a, UINT b, UINT f) { return PeekMessageW(m, h, a, b, f); }
inline LRESULT DispatchMessage(const MSG* m) { return DispatchMessageW(m); }

// 0xC000..0xFFFF; the same name (ASCII case folded) gives the same number.
UINT RegisterWindowMessageW(LPCWSTR name);
// Clipboard formats share the registered-message table, as on the platform.
UINT RegisterClipboardFormatW(LPCWSTR name);
int GetClipboardFormatNameW(UINT format, LPWSTR buffer, int maxCount);
inline UINT RegisterWindowMessage(LPCWSTR n) { return RegisterWindowMessageW(n); }
inline UINT RegisterClipboardFormat(LPCWSTR n) { return RegisterClipboardFormatW(n); }
inline int GetClipboardFormatName(UINT f, LPWSTR b, int n) { return GetClipboardFormatNameW(f, b, n); }

// ---- Timers ------------------------------------------------------------------------------
// Due timers become WM_TIMER when the queue holds nothing else (after paints).
// With a window, `id` names the timer and is returned; without one a new id is made.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// ---- Hooks -------------------------------------------------------------------------------
// WH_MSGFILTER only, per thread (threadId 0: the calling thread); newest first.
HHOOK SetWindowsHookExW(int idHook, HOOKPROC proc, HINSTANCE module, DWORD threadId);
BOOL UnhookWindowsHookEx(HHOOK hook);
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wp, LPARAM lp);
BOOL CallMsgFilterW(MSG* msg, int code);
inline HHOOK SetWindowsHookEx(int i, HOOKPROC p, HINSTANCE m, DWORD t) { return SetWindowsHookExW(i, p, m, t); }
inline BOOL CallMsgFilter(MSG* m, int c) { return CallMsgFilterW(m, c); }

// ---- Painting ----------------------------------------------------------------------------
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);  // null hwnd: every window of the thread
BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL ValidateRgn(HWND hwnd, HRGN rgn);
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase);
int GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL erase);
BOOL UpdateWindow(HWND hwnd);
BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN rgn, UINT flags);
// GetDC(NULL) is a DC on a screen-sized surface that is never shown.
HDC GetDC(HWND hwnd);
HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags);
HDC GetWindowDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip);
int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update,
                   RECT* updateRect, UINT flags);
// The window owns `rgn` afterwards (window coordinates); null removes it.
int SetWindowRgn(HWND hwnd, HRGN rgn, BOOL redraw);
int GetWindowRgn(HWND hwnd, HRGN rgn);  // copies into rgn; 0 (ERROR) when there is none

// ---- Window-layer helpers that are not Win32 ------------------------------------------------
namespace platform::window {

// GetMessage/TranslateMessage/DispatchMessage until WM_QUIT; `preTranslate`
// sees each message first and returning true swallows it. A nested loop
// that meets WM_QUIT posts it again, so every enclosing loop ends too.
// Returns the quit code.
int RunLoop(const std::function<bool(MSG&)>& preTranslate = {});
// Dispatches every pending sent and posted message, due paint and due timer
// of the calling thread without waiting; returns how many it handled.
// A WM_QUIT met here stays queued for the next loop.
int PumpPending();
// Runs the calling thread's WH_MSGFILTER chain (CallMsgFilterW).
bool CallMsgFilter(MSG* msg, int code);
// The number of message loops running on this thread (nesting depth).
int LoopDepth();

}  // namespace platform::window
