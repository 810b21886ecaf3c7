#include "plugin/tagtable.h"

#include <new>
#include <string_view>

#include "host/document/luwidget.h"
#include "platform/base/cstring.h"

// Each widget folder that is built brings its classes (see widgets/CMakeLists.txt).
#if FETTLE_WIDGETS_MENU
#include "widgets/menu/menu.h"
#endif
#if FETTLE_WIDGETS_TEXT
#include "widgets/text/text.h"
#endif
#if FETTLE_WIDGETS_BUTTONS
#include "widgets/buttons/buttons.h"
#endif

namespace fettle {

const TagTable g_TagTable = {
    {u"button", u"checkbox", u"edit", u"static", u"listctrl", u"imageview", u"tabctrl", u"combobox",
     u"group", u"progress", u"menu", u"menubar", u"status", u"panel", u"editspin", u"titlebar",
     u"webwnd", u"link", u"gif", u"radio", u"page", u"column", u"iconlistwnd", u"item",
     u"secureedit", u"standardedit", u"multibutton", u"splitter"},
    kTagCount,
};

namespace {

// The widgets not built yet. Each widget that lands takes its tags out of
// this table and gives its maker in BuiltMaker.
constexpr std::u16string_view kNotYetAvailable[] = {
#if !FETTLE_WIDGETS_BUTTONS
    u"button", u"checkbox", u"static", u"radio",
#endif
#if !FETTLE_WIDGETS_TEXT
    u"edit",
#endif
#if !FETTLE_WIDGETS_MENU
    u"menu", u"item",
#endif
    u"listctrl", u"imageview", u"tabctrl", u"combobox", u"group", u"progress", u"menubar", u"status", u"panel",
    u"editspin", u"titlebar", u"webwnd", u"link", u"gif", u"page", u"column", u"iconlistwnd", u"secureedit",
    u"standardedit", u"multibutton", u"splitter",
};

template <class W> CLuWidget* Make() {
  W* w = new (std::nothrow) W;
  return w ? static_cast<CLuWidget*>(w) : nullptr;
}

enum Index {
  kButton = 0, kCheckbox = 1, kEdit = 2, kStatic = 3, kMenu = 10, kRadio = 19, kItem = 23,
};

// The maker of a built widget by table index; null where none is built.
WidgetMaker BuiltMaker(int index) {
  switch (index) {
#if FETTLE_WIDGETS_MENU
    case kMenu: return &Make<CLuMenu>;
    case kItem: return &Make<CLuMenuItem>;
#endif
#if FETTLE_WIDGETS_TEXT
    case kEdit: return &Make<CLuEdit>;
#endif
#if FETTLE_WIDGETS_BUTTONS
    case kButton: return &Make<CLuButton>;
    case kCheckbox: return &Make<CLuCheckBox>;
    case kRadio: return &Make<CLuCheckBox>;
    case kStatic: return &Make<CLuStatic>;
#endif
    default: return nullptr;
  }
}

WidgetMaker g_overrides[kTagCount] = {};

// `radio` makes a check box switched to radio mode; the switch comes with
// the check box widget.
void RadioModeStep(CLuWidget* w) {
#if FETTLE_WIDGETS_BUTTONS
  if (auto* c = dynamic_cast<CLuCheckBox*>(w)) c->SetRadioMode(true);
#else
  (void)w;
#endif
}

}  // namespace

std::int32_t TagCount() { return g_TagTable.count; }

const char16_t* TagName(std::int32_t index) { return g_TagTable.tags[index]; }

WidgetMaker MakerFor(int index) {
  if (index < 0 || index >= kTagCount) return nullptr;
  if (g_overrides[index]) return g_overrides[index];
  if (IsNotYetAvailable(g_TagTable.tags[index])) return nullptr;
  return BuiltMaker(index);
}

bool IsNotYetAvailable(const char16_t* tag) {
  for (std::u16string_view t : kNotYetAvailable)
    if (t == tag) return true;
  return false;
}

void OverrideMakerForTest(int index, WidgetMaker maker) {
  if (index >= 0 && index < kTagCount) g_overrides[index] = maker;
}

CLuWidget* CreateWidget(const char16_t* tag) {
  if (!tag) return nullptr;
  for (int i = 0; i < kTagCount; ++i) {
    if (platform::wcsicmp(tag, g_TagTable.tags[i]) != 0) continue;
    WidgetMaker make = MakerFor(i);
    if (!make) return nullptr;
    CLuWidget* w = make();
    if (!w) return nullptr;
    switch (i) {
      case kRadio: RadioModeStep(w); break;
      case kMenu: w->menuMarker = 1; break;
      case kItem: w->menuMarker = 0; break;
      default: break;
    }
    return w;
  }
  return nullptr;
}

}  // namespace fettle
