// The host's shared accelerator table. Its address also identifies the host
// module (the diagnostic log is named after that module's file).
//
// The platform layer has no accelerator tables, so the host keeps its own:
// the Win32 record and calls, with tables living in the handle table (a
// stale or forged HACCEL is refused like any other handle).
#pragma once
#include "platform/base/winconst.h"
#include "platform/base/wintypes.h"

struct ACCEL {
  BYTE fVirt;  // FVIRTKEY | FSHIFT | FCONTROL | FALT
  WORD key;    // virtual key with FVIRTKEY, else a character code
  WORD cmd;    // WM_COMMAND identifier
};
using LPACCEL = ACCEL*;
inline constexpr BYTE FVIRTKEY = 0x01, FNOINVERT = 0x02, FSHIFT = 0x04, FCONTROL = 0x08, FALT = 0x10;

// A new table holding a copy of the entries; null for count <= 0 or no entries.
HACCEL CreateAcceleratorTableW(const ACCEL* entries, int count);
inline HACCEL CreateAcceleratorTable(const ACCEL* entries, int count) { return CreateAcceleratorTableW(entries, count); }
BOOL DestroyAcceleratorTable(HACCEL table);
// With out null: the number of entries. Otherwise copies up to count entries
// and returns how many it copied. 0 for a dead table.
int CopyAcceleratorTableW(HACCEL table, ACCEL* out, int count);
inline int CopyAcceleratorTable(HACCEL table, ACCEL* out, int count) { return CopyAcceleratorTableW(table, out, count); }
// A key-down (FVIRTKEY entries, with exactly the entry's Ctrl, Shift and Alt
// held) or a character (other entries) matching an entry is sent to hwnd as
// WM_COMMAND (MAKEWPARAM(cmd, 1), 0). Nonzero when it was.
int TranslateAcceleratorW(HWND hwnd, HACCEL table, MSG* msg);
inline int TranslateAccelerator(HWND hwnd, HACCEL table, MSG* msg) { return TranslateAcceleratorW(hwnd, table, msg); }

extern "C" HACCEL g_Haccel;
