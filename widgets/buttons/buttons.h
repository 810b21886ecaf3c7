// The buttons folder's widgets, for code that uses several of them.
#pragma once
#include "widgets/buttons/button.h"
#include "widgets/buttons/checkbox.h"
#include "widgets/buttons/static.h"
#include "widgets/kit/popupwindow.h"

using fettle::PlacePopupWindow;
