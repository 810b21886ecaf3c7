// The tags and script classes of the containers folder.
#include "widgets/containers/group.h"
#include "widgets/containers/panel.h"
#include "widgets/containers/tabctrl.h"
#include "widgets/kit/registry.h"

namespace {

using fettle::Make;

// Each row ties a tag to its factory, its script class name and the function that registers that
// class. The name must match the ScriptClass text in the class's own source.
constexpr fettle::WidgetKind kKinds[] = {
    {u"panel", &Make<CLuPanel>, "JSPanel", &fettle::RegisterJSPanel},
    {u"group", &Make<CLuGroup>, "JSGroup", &fettle::RegisterJSGroup},
    {u"tabctrl", &Make<CLuTabCtrl>, "JSTabCtrl", &fettle::RegisterJSTabCtrl},
    {u"page", &Make<CLuTabItem>, "JSTabItem", &fettle::RegisterJSTabItem},
};

}  // namespace

FETTLE_WIDGET_FOLDER(containers) = {"containers", kKinds};
