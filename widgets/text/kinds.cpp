// The tags and script classes of the text folder.
#include "widgets/kit/registry.h"
#include "widgets/text/edit.h"
#include "widgets/text/editspin.h"

namespace {

using fettle::Make;

constexpr fettle::WidgetKind kKinds[] = {
    {u"edit", &Make<CLuEdit>, "JSEdit", &fettle::RegisterJSEdit},
    {u"editspin", &Make<CLuEditSpin>, "JSEditSpin", &fettle::RegisterJSEditSpin},
};

}  // namespace

FETTLE_WIDGET_FOLDER(text) = {"text", kKinds};
