// Input: capture, focus, activation, the pointer, keys, hover tracking,
// cursors and the caret, with Win32's names.
//
// Input arrives from the back end (platform/backend/backend.h, the Input*
// calls) on the thread running the message loop; the window under the
// pointer is found by WM_NCHITTEST through the z-order, and the messages are
// posted to the target window's queue as the platform's input queue does.
#pragma once
#include "platform/base/base.h"

inline constexpr UINT MAPVK_VK_TO_VSC = 0, MAPVK_VSC_TO_VK = 1;

// ---- Capture, focus, activation ----------------------------------------------------------
HWND SetCapture(HWND hwnd);  // the previous capture window
BOOL ReleaseCapture();
HWND GetCapture();
HWND SetFocus(HWND hwnd);    // the previous focus window; null (and no change) on failure
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();

// ---- Pointer -------------------------------------------------------------------------------
BOOL GetCursorPos(POINT* pt);
BOOL SetCursorPos(int x, int y);  // moves the pointer as the user would
BOOL TrackMouseEvent(TRACKMOUSEEVENT* track);
inline BOOL _TrackMouseEvent(TRACKMOUSEEVENT* track) { return TrackMouseEvent(track); }
UINT GetDoubleClickTime();
BOOL SetDoubleClickTime(UINT ms);  // 0: the default (500 ms)

// ---- Keyboard ------------------------------------------------------------------------------
// GetKeyState and GetKeyboardState give the keys as of the input message the
// thread retrieved last (GetMessage, PeekMessage with PM_REMOVE), so a
// handler sees the keys of its own event even when more input is queued;
// GetAsyncKeyState gives them as they are now.
SHORT GetKeyState(int vk);       // high bit: down; low bit: toggled
SHORT GetAsyncKeyState(int vk);  // high bit: down
BOOL GetKeyboardState(BYTE* state256);
UINT MapVirtualKeyW(UINT code, UINT mapType);
inline UINT MapVirtualKey(UINT c, UINT t) { return MapVirtualKeyW(c, t); }

// ---- Sound ---------------------------------------------------------------------------------
inline constexpr UINT MB_OK = 0x00000000, MB_ICONHAND = 0x00000010, MB_ICONERROR = 0x00000010,
    MB_ICONQUESTION = 0x00000020, MB_ICONEXCLAMATION = 0x00000030, MB_ICONWARNING = 0x00000030,
    MB_ICONASTERISK = 0x00000040, MB_ICONINFORMATION = 0x00000040, MB_SIMPLEBEEP = 0xFFFFFFFF;
// The desktop's bell under GTK; silent headless (the back end counts it).
BOOL MessageBeep(UINT type);

// ---- Cursors -------------------------------------------------------------------------------
// Only the system cursors (instance null, IDC_*); they are shared handles.
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
inline HCURSOR LoadCursor(HINSTANCE i, LPCWSTR n) { return LoadCursorW(i, n); }
HCURSOR SetCursor(HCURSOR cursor);  // the previous one
HCURSOR GetCursor();
int ShowCursor(BOOL show);           // the display count; shown while >= 0
BOOL DestroyCursor(HCURSOR cursor);  // shared cursors stay

// ---- Caret (one per thread) ---------------------------------------------------------------------
// bitmap: null for a solid caret, (HBITMAP)1 for a grey one, or a bitmap
// whose size gives the caret's; width/height 0 take the system's sizes.
BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
BOOL ShowCaret(HWND hwnd);  // null: the caret's window
BOOL HideCaret(HWND hwnd);
BOOL SetCaretPos(int x, int y);  // client coordinates
BOOL GetCaretPos(POINT* pt);
BOOL SetCaretBlinkTime(UINT ms);
UINT GetCaretBlinkTime();  // 0xFFFFFFFF (INFINITE): no blinking

namespace platform::window {

// The shape id (IDC_*_ID) a cursor handle shows; 0 for none.
std::uintptr_t CursorShapeOf(HCURSOR cursor);

// The paint cycle takes the caret off a window while it paints: call
// CaretBeginPaint at the start of BeginPaint and CaretEndPaint at the end of
// EndPaint (both no-ops for windows without the caret).
void CaretBeginPaint(HWND hwnd);
void CaretEndPaint(HWND hwnd);
// Whether the caret is drawn on its window right now, and its rectangle
// (client coordinates).
bool CaretDrawn(RECT* rect = nullptr);

// Forgets pointer, button, key, click and hover state (capture, focus and
// activation stay), e.g. between tests.
void ResetInputState();

}  // namespace platform::window
