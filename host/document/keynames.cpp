/*
 * Turns key and modifier spellings into virtual keys and modifier bits, trying single characters
 * first, then function keys, then a table of names.
 */
#include "host/document/keynames.h"

#include "platform/base/cstring.h"
#include "platform/base/winconst.h"

namespace lumen {
namespace {

bool Same(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (platform::AsciiLower(a[i]) != platform::AsciiLower(b[i])) return false;
  return true;
}

struct NamedKey {
  const char16_t* name;
  UINT vk;
};
constexpr NamedKey kKeys[] = {
    {u"del", VK_DELETE},   {u"delete", VK_DELETE},   {u"ins", VK_INSERT},    {u"insert", VK_INSERT},
    {u"home", VK_HOME},    {u"end", VK_END},         {u"pgup", VK_PRIOR},    {u"pageup", VK_PRIOR},
    {u"pgdn", VK_NEXT},    {u"pagedown", VK_NEXT},   {u"up", VK_UP},         {u"down", VK_DOWN},
    {u"left", VK_LEFT},    {u"right", VK_RIGHT},     {u"esc", VK_ESCAPE},    {u"escape", VK_ESCAPE},
    {u"enter", VK_RETURN}, {u"return", VK_RETURN},   {u"tab", VK_TAB},       {u"space", VK_SPACE},
    {u"back", VK_BACK},    {u"backspace", VK_BACK},
};

}  // namespace

UINT VirtualKeyFromName(std::u16string_view name) {
  if (name.empty()) return 0;
  if (name.size() == 1) {
    char16_t c = name[0];
    if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
    if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) return UINT(c);
    return 0;
  }
  // Single characters have already returned, so name[1] exists. "F12" gives n = 12 and VK_F1 + 11;
  // "f25" gives 0. "f05" skips this branch and finds nothing in the table.
  if ((name[0] == u'f' || name[0] == u'F') && name.size() <= 3 && name[1] != u'0') {
    int n = 0;
    for (std::size_t i = 1; i < name.size(); ++i) {
      if (name[i] < u'0' || name[i] > u'9') return 0;
      n = n * 10 + (name[i] - u'0');
    }
    return n >= 1 && n <= 24 ? UINT(VK_F1 + n - 1) : 0;
  }
  for (const NamedKey& k : kKeys)
    if (Same(name, k.name)) return k.vk;
  return 0;
}

// Matches one modifier per call, so a combination has to be split first and its bits joined. They
// are not the accelerator entry flags: kModAlt is 4, which is FSHIFT there.
int ModifierFromName(std::u16string_view name) {
  if (Same(name, u"ctrl") || Same(name, u"control")) return kModCtrl;
  if (Same(name, u"shift")) return kModShift;
  if (Same(name, u"alt")) return kModAlt;
  return 0;
}

}  // namespace lumen
