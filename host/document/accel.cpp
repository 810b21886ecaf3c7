/*
 * Keeps accelerator tables as objects behind handles and turns matching key messages into
 * commands. Creation copies the caller's entries and hands the new object to the handle table.
 * Copying out and translating both go through one lookup by handle and kind, and treat a null
 * result as no table.
 */
#include "host/document/accel.h"

#include <memory>
#include <vector>

#include "platform/base/handles.h"
#include "platform/window/input.h"
#include "platform/window/window.h"

// Nothing loads accelerator resources here; the table stays empty until the
// menus add theirs.
HACCEL g_Haccel = nullptr;

namespace {

struct AccelTable : platform::HandleObject {
  std::vector<ACCEL> entries;
};

AccelTable* Find(HACCEL h) { return platform::Handles::Get<AccelTable>(h, platform::HandleKind::Accel); }

bool Down(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

}  // namespace

HACCEL CreateAcceleratorTableW(const ACCEL* entries, int count) {
  if (!entries || count <= 0) return nullptr;
  auto t = std::make_unique<AccelTable>();
  t->entries.assign(entries, entries + count);
  return platform::ToHandle<HACCEL>(platform::Handles::Add(platform::HandleKind::Accel, std::move(t)));
}

BOOL DestroyAcceleratorTable(HACCEL table) {
  return platform::Handles::Remove(table, platform::HandleKind::Accel) != nullptr;
}

int CopyAcceleratorTableW(HACCEL table, ACCEL* out, int count) {
  const AccelTable* t = Find(table);
  if (!t) return 0;
  if (!out) return int(t->entries.size());
  int n = 0;
  for (; n < count && n < int(t->entries.size()); ++n) out[n] = t->entries[std::size_t(n)];
  return n;
}

int TranslateAcceleratorW(HWND hwnd, HACCEL table, MSG* msg) {
  const AccelTable* t = Find(table);
  if (!t || !msg || !hwnd) return 0;
  const bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
  const bool character = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
  if (!keyDown && !character) return 0;
  BYTE held = 0;
  if (Down(VK_CONTROL)) held |= FCONTROL;
  if (Down(VK_SHIFT)) held |= FSHIFT;
  // A system key-down counts as Alt whatever the key state says.
  if (Down(VK_MENU) || msg->message == WM_SYSKEYDOWN) held |= FALT;
  for (const ACCEL& a : t->entries) {
    const bool virt = (a.fVirt & FVIRTKEY) != 0;
    // Keeps the two code spaces apart: 0x70 is F1 as a virtual key but "p" as a character.
    if (virt != keyDown || WPARAM(a.key) != msg->wParam) continue;
    // Ctrl+Shift gives held 0x0C, so a plain FCONTROL entry (0x08) is passed over. The mask drops
    // FVIRTKEY and FNOINVERT, which are no modifiers.
    if (virt && (a.fVirt & (FCONTROL | FSHIFT | FALT)) != held) continue;
    // The command may close the window: copy what we need first.
    const WORD cmd = a.cmd;
    SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(cmd, 1), 0);
    return 1;
  }
  return 0;
}
