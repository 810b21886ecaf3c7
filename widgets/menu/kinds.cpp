// The tags and script classes of the menu folder.
#include "widgets/kit/registry.h"
#include "widgets/menu/menu.h"

namespace {

using fettle::Make;

constexpr fettle::WidgetKind kKinds[] = {
    {u"menu", &Make<CLuMenu>, "JSMenu", &fettle::RegisterJSMenu},
    {u"item", &Make<CLuMenuItem>, "JSMenuItem", &fettle::RegisterJSMenuItem},
};

}  // namespace

FETTLE_WIDGET_FOLDER(menu) = {"menu", kKinds};
