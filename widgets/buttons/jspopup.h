// PopWindow, shared by the button and static script classes.
#pragma once
#include "script/binding.h"
#include "widgets/kit/popupwindow.h"

namespace fettle {

// Places the pop-up given as the first argument below `anchor`; anything
// but a pop-up window widget does nothing.
inline void PopWindowArg(CLuWidget* anchor, unsigned argc, const JS::Value* argv) {
  if (argc < 1) return;
  PlacePopupWindow(anchor, WidgetOfValue(argv[0]));
}

}  // namespace fettle
