// The tags and script classes of the buttons folder.
#include "widgets/buttons/button.h"
#include "widgets/buttons/checkbox.h"
#include "widgets/buttons/static.h"
#include "widgets/kit/registry.h"

namespace {

using fettle::Make;

// `radio` is a check box switched to radio mode.
CLuWidget* MakeRadio() {
  CLuWidget* w = Make<CLuCheckBox>();
  if (w) static_cast<CLuCheckBox*>(w)->SetRadioMode(true);
  return w;
}

constexpr fettle::WidgetKind kKinds[] = {
    {u"button", &Make<CLuButton>, "JSButton", &fettle::RegisterJSButton},
    {u"checkbox", &Make<CLuCheckBox>, "JSCheckBox", &fettle::RegisterJSCheckBox},
    {u"radio", &MakeRadio, nullptr, nullptr},
    {u"static", &Make<CLuStatic>, "JSStatic", &fettle::RegisterJSStatic},
};

}  // namespace

FETTLE_WIDGET_FOLDER(buttons) = {"buttons", kKinds};
