// The tags and script classes of the containers folder.
#include "widgets/containers/group.h"
#include "widgets/containers/panel.h"
#include "widgets/kit/registry.h"

namespace {

using fettle::Make;

constexpr fettle::WidgetKind kKinds[] = {
    {u"panel", &Make<CLuPanel>, "JSPanel", &fettle::RegisterJSPanel},
    {u"group", &Make<CLuGroup>, "JSGroup", &fettle::RegisterJSGroup},
};

}  // namespace

FETTLE_WIDGET_FOLDER(containers) = {"containers", kKinds};
