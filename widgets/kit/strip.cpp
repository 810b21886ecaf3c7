/*
 * Cuts one slice of a stacked picture into a temporary one and stretches that into the target.
 */
#include "widgets/kit/strip.h"

namespace fettle {

int StripSliceHeight(const CxImage& strip, int count) {
  if (count <= 0 || !strip.IsValid()) return 0;
  // The division drops leftover rows: 50 rows in 4 slices give 12 each, and the last 2 belong to
  // none.
  return int(strip.GetHeight()) / count;
}

bool DrawStripSlice(HDC dc, const CxImage& strip, int count, int index, const RECT& dst, int skipColumns) {
  const int h = StripSliceHeight(strip, count);
  if (!dc || h <= 0 || index < 0 || index >= count || skipColumns < 0 || skipColumns >= int(strip.GetWidth()) ||
      dst.right <= dst.left || dst.bottom <= dst.top)
    return false;
  CxImage slice;
  // Cutting into another picture leaves the strip as it is.
  if (!const_cast<CxImage&>(strip).Crop(skipColumns, index * h, long(strip.GetWidth()), (index + 1) * h, &slice))
    return false;
  return slice.Draw(dc, dst) != 0;
}

}  // namespace fettle
