// The tags and script classes of the combo folder.
#include "widgets/combo/combobox.h"
#include "widgets/kit/registry.h"

namespace {

using fettle::Make;

constexpr fettle::WidgetKind kKinds[] = {
    {u"combobox", &Make<CLuCombobox>, "JSCombobox", &fettle::RegisterJSCombobox},
};

}  // namespace

FETTLE_WIDGET_FOLDER(combo) = {"combo", kKinds};
