// Accelerator text for CLuTools::AddAccelarate.
#include <vector>

#include "host/document/accel.h"
#include "host/tools/lutools.h"

namespace {

bool Same(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (platform::AsciiLower(a[i]) != platform::AsciiLower(b[i])) return false;
  return true;
}

struct NamedKey {
  const char16_t* name;
  WORD vk;
};
constexpr NamedKey kKeys[] = {
    {u"del", VK_DELETE},   {u"delete", VK_DELETE}, {u"ins", VK_INSERT},     {u"insert", VK_INSERT},
    {u"home", VK_HOME},    {u"end", VK_END},       {u"pgup", VK_PRIOR},     {u"pageup", VK_PRIOR},
    {u"pgdn", VK_NEXT},    {u"pagedown", VK_NEXT}, {u"up", VK_UP},          {u"down", VK_DOWN},
    {u"left", VK_LEFT},    {u"right", VK_RIGHT},   {u"esc", VK_ESCAPE},     {u"escape", VK_ESCAPE},
    {u"enter", VK_RETURN}, {u"return", VK_RETURN}, {u"tab", VK_TAB},        {u"space", VK_SPACE},
    {u"backspace", VK_BACK},
};

// 0 when the name is not a key.
WORD KeyCode(std::u16string_view name) {
  if (name.size() == 1) {
    char16_t c = name[0];
    if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
    if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) return WORD(c);
    return 0;
  }
  if ((name[0] == u'f' || name[0] == u'F') && name.size() <= 3) {
    int n = 0;
    for (std::size_t i = 1; i < name.size(); ++i) {
      if (name[i] < u'0' || name[i] > u'9') return 0;
      n = n * 10 + (name[i] - u'0');
    }
    if (name[1] != u'0' && n >= 1 && n <= 24) return WORD(VK_F1 + n - 1);
    return 0;
  }
  for (const NamedKey& k : kKeys)
    if (Same(name, k.name)) return k.vk;
  return 0;
}

}  // namespace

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
      key = KeyCode(part);
      break;
    }
    BYTE m = Same(part, u"ctrl") || Same(part, u"control") ? FCONTROL
             : Same(part, u"shift")                         ? FSHIFT
             : Same(part, u"alt")                           ? FALT
                                                            : 0;
    if (m == 0 || (mods & m)) return false;
    mods |= m;
    s.remove_prefix(plus + 1);
  }
  if (key == 0) return false;
  const bool typing = (key >= u'A' && key <= u'Z') || (key >= u'0' && key <= u'9') || key == VK_SPACE;
  if (typing && !(mods & (FCONTROL | FALT))) return false;
  out.fVirt = BYTE(FVIRTKEY | mods);
  out.key = key;
  return true;
}

BOOL CLuTools::AddAccelarate(const CString& text, UINT command, ACCEL* record) {
  ACCEL a{};
  if (command == 0 || command > 0xFFFF || !ParseAccelerator(text, a)) return FALSE;
  a.cmd = WORD(command);
  std::vector<ACCEL> entries(std::size_t(CopyAcceleratorTableW(g_Haccel, nullptr, 0)));
  if (!entries.empty()) entries.resize(std::size_t(CopyAcceleratorTableW(g_Haccel, entries.data(), int(entries.size()))));
  std::erase_if(entries, [&](const ACCEL& e) {
    return e.cmd == a.cmd || ((e.fVirt & ~FNOINVERT) == a.fVirt && e.key == a.key);
  });
  entries.push_back(a);
  HACCEL table = CreateAcceleratorTableW(entries.data(), int(entries.size()));
  if (!table) return FALSE;
  if (g_Haccel) DestroyAcceleratorTable(g_Haccel);
  g_Haccel = table;
  if (record) *record = a;
  return TRUE;
}
