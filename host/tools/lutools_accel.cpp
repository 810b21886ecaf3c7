// Accelerator text for CLuTools::AddAccelarate.
#include <vector>

#include "host/document/accel.h"
#include "host/document/keynames.h"
#include "host/tools/lutools.h"

// Takes the text apart from the left at each '+': a part followed by '+' must be a modifier, and
// the last part is the key. "Ctrl+Shift+F5" adds FCONTROL, then FSHIFT, then looks up F5. An empty
// part fails, so "", "Ctrl+" and "Ctrl++" are refused. out is written only on success.
bool CLuTools::ParseAccelerator(const CString& text, ACCEL& out) {
  std::u16string_view s = text.str();
  BYTE mods = 0;
  WORD key = 0;
  while (true) {
    const std::size_t plus = s.find(u'+');
    std::u16string_view part = s.substr(0, plus);
    while (!part.empty() && part.front() == u' ') part.remove_prefix(1);
    while (!part.empty() && part.back() == u' ') part.remove_suffix(1);
    if (part.empty()) return false;
    if (plus == std::u16string_view::npos) {
      key = WORD(lumen::VirtualKeyFromName(part));
      break;
    }
    const int mod = lumen::ModifierFromName(part);
    BYTE m = mod == lumen::kModCtrl ? FCONTROL : mod == lumen::kModShift ? FSHIFT : mod == lumen::kModAlt ? FALT : 0;
    if (m == 0 || (mods & m)) return false;
    mods |= m;
    s.remove_prefix(plus + 1);
  }
  if (key == 0) return false;
  const bool typing = (key >= u'A' && key <= u'Z') || (key >= u'0' && key <= u'9') || key == VK_SPACE;
  // Shift alone does not lift the ban: "Shift+A" is refused, while "Shift+F5" passes because F5 is
  // not a typing key.
  if (typing && !(mods & (FCONTROL | FALT))) return false;
  out.fVirt = BYTE(FVIRTKEY | mods);
  out.key = key;
  return true;
}

BOOL CLuTools::AddAccelarate(const CString& text, UINT command, ACCEL* record) {
  ACCEL a{};
  if (command == 0 || command > 0xFFFF || !ParseAccelerator(text, a)) return FALSE;
  a.cmd = WORD(command);
  // With a null destination the call returns the number of entries, which sizes the buffer for the
  // real copy.
  std::vector<ACCEL> entries(std::size_t(CopyAcceleratorTableW(g_Haccel, nullptr, 0)));
  if (!entries.empty()) entries.resize(std::size_t(CopyAcceleratorTableW(g_Haccel, entries.data(), int(entries.size()))));
  std::erase_if(entries, [&](const ACCEL& e) {
    return e.cmd == a.cmd || ((e.fVirt & ~FNOINVERT) == a.fVirt && e.key == a.key);
  });
  entries.push_back(a);
  HACCEL table = CreateAcceleratorTableW(entries.data(), int(entries.size()));
  if (!table) return FALSE;
  // Destroyed only after the new table exists, so a failed creation leaves the old one in force.
  if (g_Haccel) DestroyAcceleratorTable(g_Haccel);
  g_Haccel = table;
  if (record) *record = a;
  return TRUE;
}
