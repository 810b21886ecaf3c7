// The tags and script classes of the list folder.
#include "widgets/kit/registry.h"
#include "widgets/list/listcol.h"
#include "widgets/list/listctrl.h"

namespace {

using fettle::Make;

constexpr fettle::WidgetKind kKinds[] = {
    {u"listctrl", &Make<CLuListCtrl>, "JSListCtrlColumn JSListCtrl", &fettle::RegisterJSListCtrl},
    {u"column", &Make<CLuListCol>, nullptr, nullptr},
};

}  // namespace

FETTLE_WIDGET_FOLDER(list) = {"list", kKinds};
