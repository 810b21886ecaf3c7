// Placing a pop-up window widget next to the widget that opens it.
#pragma once

class CLuWidget;

namespace fettle {

// Places a pop-up window widget below `anchor` (above it when it would cross
// the bottom of the work area), on the work area, and shows it.
void PlacePopupWindow(CLuWidget* anchor, CLuWidget* popup);

}  // namespace fettle
