// What a widget can pop up as a menu, so that other folders' widgets (a
// button's PopUpMenu) reach a menu without knowing its class.
#pragma once
#include "platform/base/base.h"

namespace fettle {

class PopupMenuWidget {
 public:
  // Shows the menu at a screen point (the cursor when null); returns when it closes.
  virtual void Popup(const POINT* at) = 0;

 protected:
  ~PopupMenuWidget() = default;
};

}  // namespace fettle
