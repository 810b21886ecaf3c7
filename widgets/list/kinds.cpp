// The tags and script classes of the list folder.
#include "widgets/kit/registry.h"
#include "widgets/list/listcol.h"
#include "widgets/list/listctrl.h"

namespace {

using fettle::Make;

// The script classes' step joins once jslistctrl.cpp supplies it.
constexpr fettle::WidgetKind kKinds[] = {
    {u"listctrl", &Make<CLuListCtrl>, nullptr, nullptr},
    {u"column", &Make<CLuListCol>, nullptr, nullptr},
};

}  // namespace

FETTLE_WIDGET_FOLDER(list) = {"list", kKinds};
