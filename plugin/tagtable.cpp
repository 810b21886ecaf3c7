/*
 * Turns a tag name into a new widget through a fixed table of names and the makers that the built
 * widget folders supply. CreateWidget finds the tag's index in the table, and MakerFor turns that
 * index into a maker, looking at the test overrides first. An index must therefore mean the same
 * tag in the table and in the overrides.
 */
#include "plugin/tagtable.h"

#include <string_view>

#include "host/document/luwidget.h"
#include "platform/base/cstring.h"

namespace fettle {

const TagTable g_TagTable = {
    {u"button", u"checkbox", u"edit", u"static", u"listctrl", u"imageview", u"tabctrl", u"combobox",
     u"group", u"progress", u"menu", u"menubar", u"status", u"panel", u"editspin", u"titlebar",
     u"webwnd", u"link", u"gif", u"radio", u"page", u"column", u"iconlistwnd", u"item",
     u"secureedit", u"standardedit", u"multibutton", u"splitter"},
    kTagCount,
};

namespace {

// The maker a built folder's row gives for the tag, or null.
WidgetMaker FolderMaker(std::u16string_view tag) {
  for (const WidgetFolder* const* f = BuiltWidgetFolders(); *f; ++f)
    for (const WidgetKind& k : (*f)->kinds)
      if (k.tag && k.make && tag == k.tag) return k.make;
  return nullptr;
}

WidgetMaker g_overrides[kTagCount] = {};

}  // namespace

std::int32_t TagCount() { return g_TagTable.count; }

const char16_t* TagName(std::int32_t index) { return g_TagTable.tags[index]; }

WidgetMaker MakerFor(int index) {
  if (index < 0 || index >= kTagCount) return nullptr;
  if (g_overrides[index]) return g_overrides[index];
  return FolderMaker(g_TagTable.tags[index]);
}

// Asks the folders directly, so an override set for a tag does not change the answer here.
bool IsNotYetAvailable(const char16_t* tag) { return !tag || !FolderMaker(tag); }

void OverrideMakerForTest(int index, WidgetMaker maker) {
  if (index >= 0 && index < kTagCount) g_overrides[index] = maker;
}

CLuWidget* CreateWidget(const char16_t* tag) {
  if (!tag) return nullptr;
  for (int i = 0; i < kTagCount; ++i) {
    // The comparison ignores case, so "BUTTON" finds index 0; the steps below use the table's own
    // spelling.
    if (platform::wcsicmp(tag, g_TagTable.tags[i]) != 0) continue;
    WidgetMaker make = MakerFor(i);
    if (!make) return nullptr;
    CLuWidget* w = make();
    if (!w) return nullptr;
    // The menu marker comes with the tag, whichever class makes it.
    const std::u16string_view name = g_TagTable.tags[i];
    if (name == u"menu") w->menuMarker = 1;
    else if (name == u"item") w->menuMarker = 0;
    return w;
  }
  return nullptr;
}

}  // namespace fettle
