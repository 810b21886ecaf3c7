// Skin strips: a picture of equal slices stacked from the top, one slice a
// state (hover, normal, pressed, disabled …), as buttons, arrows and thumbs
// are drawn from.
#pragma once
#include "platform/image/ximage.h"

namespace fettle {

// The height of one of `count` slices; 0 for an invalid picture or count.
int StripSliceHeight(const CxImage& strip, int count);

// Draws slice `index` of `count`, stretched into `dst` (with the picture's
// transparency), leaving out its first `skipColumns` columns. False, with
// nothing drawn, when the picture has no such slice or `dst` is empty.
bool DrawStripSlice(HDC dc, const CxImage& strip, int count, int index, const RECT& dst, int skipColumns = 0);

}  // namespace fettle
