// Placing a pop-up window widget next to the widget that opens it.
#pragma once

class CLuWidget;

namespace fettle {

// A widget with a pop-up window of its own (WS_POPUP), other than the page
// window `anchor` lives in: menus and items, which borrow their parent's
// window, and child widgets are not.
bool IsPopupWindowWidget(CLuWidget* anchor, CLuWidget* popup);

// Places a pop-up window widget below `anchor` (above it when it would cross
// the bottom of the work area), on the work area, and shows it; anything
// else is left alone.
void PlacePopupWindow(CLuWidget* anchor, CLuWidget* popup);

}  // namespace fettle
