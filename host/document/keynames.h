// Key names shared by accelerator texts and lumen's automation, so both
// accept the same spellings.
#pragma once
#include <string_view>

#include "platform/base/wintypes.h"

namespace lumen {

// The virtual key of `name`, letters of any case: a letter, a digit, F1-F24,
// Del/Delete, Ins/Insert, Home, End, PgUp/PageUp, PgDn/PageDown, Up, Down,
// Left, Right, Esc/Escape, Enter/Return, Tab, Space, Back/Backspace.
// 0 when it names no key.
UINT VirtualKeyFromName(std::u16string_view name);

// 1 Ctrl (or Control), 2 Shift, 4 Alt, letters of any case; 0 for anything else.
enum KeyModifier { kModCtrl = 1, kModShift = 2, kModAlt = 4 };
int ModifierFromName(std::u16string_view name);

}  // namespace lumen
