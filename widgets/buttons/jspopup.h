// PopWindow, shared by the button and static script classes.
#pragma once
#include "script/binding.h"
#include "widgets/kit/popupwindow.h"

namespace fettle {

// Places the pop-up given as the first argument below `anchor`: a widget
// object whose widget has a window, not the anchor itself.
inline void PopWindowArg(CLuWidget* anchor, unsigned argc, const JS::Value* argv) {
  if (argc < 1) return;
  CLuWidget* w = WidgetOfValue(argv[0]);
  if (!w || w == anchor || !w->getwindow()) return;
  PlacePopupWindow(anchor, w);
}

}  // namespace fettle
