// Drawing helpers of CLuTools: colour effects and nine-part pictures.
#include <algorithm>
#include <array>

#include "host/tools/lutools.h"
#include "platform/image/ximage.h"
#include "platform/mfc/mfc.h"

namespace {

// The first count entries of stops are the colours along the gradient, spaced evenly; a count of 1
// means a solid fill.
struct Effect {
  bool vertical = false;
  std::array<COLORREF, 3> stops{};
  int count = 1;
};

// Even methods from 2 to 8 run top to bottom, and each shares its colours with the odd method
// before it. Unused stops are padded so that the array holds no stray black.
Effect Describe(int method, COLORREF c1, COLORREF c2, COLORREF c3) {
  Effect e;
  e.vertical = method == 2 || method == 4 || method == 6 || method == 8;
  switch (method) {
    case 1: case 2: e.stops = {c1, c2, c2}; e.count = 2; break;
    case 3: case 4: e.stops = {c1, c2, c3}; e.count = 3; break;
    case 5: case 6: e.stops = {c3, c1, c2}; e.count = 3; break;
    case 7: case 8: e.stops = {c1, c2, c1}; e.count = 3; break;
    default: e.stops = {c1, c1, c1}; e.count = 1; break;
  }
  return e;
}

// a + (b - a) * num / den, rounded half away from zero.
BYTE Mix(BYTE a, BYTE b, long long num, long long den) {
  const long long d = (long long)(int(b) - int(a)) * num;
  // Integer division cuts towards zero, so the sign is taken off before half of den is added. From
  // 0 to 255 at 1/2 this gives (255 + 1) / 2 = 128; from 255 to 0 it gives 255 - 128 = 127.
  const long long q = d >= 0 ? (d + den / 2) / den : -((-d + den / 2) / den);
  return BYTE(a + q);
}

COLORREF MixColor(COLORREF a, COLORREF b, long long num, long long den) {
  if (den <= 0) return a;
  return RGB(Mix(GetRValue(a), GetRValue(b), num, den), Mix(GetGValue(a), GetGValue(b), num, den),
             Mix(GetBValue(a), GetBValue(b), num, den));
}

// Finds the segment that pos falls in and mixes its two end colours. With three stops, length 101
// and pos 75, span is 100 and scaled is 150, so seg is 1 with 50 left over: halfway between the
// second and third stops. A length of 1 or less gives the first stop, which also avoids a division
// by zero.
COLORREF At(const Effect& e, long long pos, long long length, BYTE granularity, BYTE colouring) {
  COLORREF c = e.stops[0];
  if (e.count > 1 && length > 1) {
    pos = std::clamp(pos, 0LL, length - 1);
    // Snaps pos back to the start of its band: with a granularity of 10, pos 37 is coloured as 30.
    // The last band therefore shows the colour of its first pixel, not necessarily the final stop.
    if (granularity > 1) pos -= pos % granularity;
    // pos over (length - 1) spread across count - 1 segments.
    const long long span = length - 1;
    const long long scaled = pos * (e.count - 1);
    int seg = int(scaled / span);
    // The last pixel gives scaled / span == count - 1, one past the last segment. Stepping back a
    // segment leaves a remainder equal to span, which mixes to exactly the final stop.
    if (seg >= e.count - 1) seg = e.count - 2;
    c = MixColor(e.stops[std::size_t(seg)], e.stops[std::size_t(seg + 1)], scaled - seg * span, span);
  }
  if (colouring) c = MixColor(c, RGB(255, 255, 255), colouring, 255);
  return c;
}

// Inverted rectangles count as empty too, so code past this check can rely on positive sizes.
bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Margins for one axis: source (picture) and destination sizes of the
// leading and trailing parts.
struct Axis {
  int srcLead, srcTrail, dstLead, dstTrail;
};

// Clamping each margin to half the picture keeps the two source parts from overlapping. If they do
// not fit the destination, only the destination sizes shrink: picture 30, lead 10, trail 20 and
// destination 12 give source parts 10 and 15, then 12 * 10 / 25 = 4 and 12 - 4 = 8.
Axis Split(int pictureSize, int destSize, int lead, int trail) {
  lead = std::clamp(lead, 0, pictureSize / 2);
  trail = std::clamp(trail, 0, pictureSize / 2);
  Axis a{lead, trail, lead, trail};
  if (lead + trail > destSize) {
    a.dstLead = int((long long)destSize * lead / (lead + trail));
    // Taken as the remainder rather than scaled separately, so rounding leaves no gap or overlap
    // between the two parts.
    a.dstTrail = destSize - a.dstLead;
  }
  return a;
}

bool NinePart(HDC dc, const CxImage& pic, const RECT& rect, int top, int left, int bottom, int right) {
  if (!dc || !pic.IsValid() || Empty(rect)) return false;
  if (bottom <= 0) bottom = top;
  if (right <= 0) right = left;
  const int pw = int(pic.GetWidth()), ph = int(pic.GetHeight());
  // 64-bit: a rectangle spanning the whole int range must not overflow.
  const long long rw = (long long)rect.right - rect.left, rh = (long long)rect.bottom - rect.top;
  // Past this limit on each side, the casts of rw and rh to int below cannot lose anything.
  if (rw > 1 << 20 || rh > 1 << 20) return false;
  const Axis h = Split(pw, int(rw), left, right);
  const Axis v = Split(ph, int(rh), top, bottom);
  // Without margins there is just one piece, so the picture is stretched in a single draw with no
  // cropping.
  if (h.srcLead == 0 && h.srcTrail == 0 && v.srcLead == 0 && v.srcTrail == 0)
    return pic.Draw(dc, rect, nullptr, true) != 0;
  // Four cut positions per axis bound three columns and three rows. Piece (row, col) of the
  // picture goes to piece (row, col) of the rectangle, and neighbours share a cut, so they meet
  // exactly.
  const int sx[4] = {0, h.srcLead, pw - h.srcTrail, pw};
  const int sy[4] = {0, v.srcLead, ph - v.srcTrail, ph};
  const int dx[4] = {rect.left, rect.left + h.dstLead, rect.right - h.dstTrail, rect.right};
  const int dy[4] = {rect.top, rect.top + v.dstLead, rect.bottom - v.dstTrail, rect.bottom};
  bool drew = false;
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      // A zero margin, or a destination with no room left between the margins, gives pieces
      // without area; they are skipped on either side.
      if (sx[col + 1] <= sx[col] || sy[row + 1] <= sy[row]) continue;
      if (dx[col + 1] <= dx[col] || dy[row + 1] <= dy[row]) continue;
      CxImage part;
      // A piece that cannot be cropped is passed over and the rest are still drawn; the result is
      // true once at least one piece was drawn.
      if (!const_cast<CxImage&>(pic).Crop(sx[col], sy[row], sx[col + 1], sy[row + 1], &part)) continue;
      RECT d{dx[col], dy[row], dx[col + 1], dy[row + 1]};
      drew |= part.Draw(dc, d, nullptr, true) != 0;
    }
  }
  return drew;
}

HDC Hdc(CDC* dc) { return dc ? dc->GetSafeHdc() : nullptr; }

}  // namespace

COLORREF CLuTools::EffectColor(int method, int pos, int length, COLORREF colour1, COLORREF colour2,
                               COLORREF colour3, BYTE granularity, BYTE colouring) {
  return At(Describe(method, colour1, colour2, colour3), pos, length, granularity, colouring);
}

void CLuTools::FillEffect(HDC dc, int method, const RECT& rect, COLORREF colour1, COLORREF colour2,
                          COLORREF colour3, BYTE granularity, BYTE colouring) {
  if (!dc || Empty(rect)) return;
  // Only the part that can show is painted, so a huge rectangle costs no
  // more than the DC is large; colours still follow the whole rectangle.
  RECT visible = rect;
  RECT clip{};
  // If GetClipBox fails (0), visible stays the whole rectangle. Otherwise it is cut to the clip
  // box, and an empty intersection means there is nothing to paint.
  if (::GetClipBox(dc, &clip) != 0 && !::IntersectRect(&visible, &rect, &clip)) return;
  const Effect e = Describe(method, colour1, colour2, colour3);
  auto fill = [&](const RECT& r, COLORREF c) {
    HBRUSH b = ::CreateSolidBrush(c);
    ::FillRect(dc, &r, b);
    ::DeleteObject(b);
  };
  const long long length = e.vertical ? (long long)rect.bottom - rect.top : (long long)rect.right - rect.left;
  if (e.count == 1 || length <= 1) {
    // Passing length 1 makes At return the first stop without mixing, while colouring is still
    // applied.
    fill(visible, At(e, 0, 1, granularity, colouring));
    return;
  }
  const long long origin = e.vertical ? rect.top : rect.left;
  // Offsets count from the rectangle's own edge, not the visible one: with rect.left at -100 and
  // clipping from 0, first is 100, so the colours do not shift when part of the rectangle is
  // hidden.
  const long long first = (e.vertical ? visible.top : visible.left) - origin;
  const long long last = (e.vertical ? visible.bottom : visible.right) - origin;  // exclusive
  // Runs of equal colour are filled at once: one brush per band, not per line.
  long long start = first;
  COLORREF run = At(e, first, length, granularity, colouring);
  // Goes one step past the last pixel. There c is ~run, which differs from run by definition, so
  // the final band is painted by the same code as the others.
  for (long long i = first + 1; i <= last; ++i) {
    const COLORREF c = i < last ? At(e, i, length, granularity, colouring) : ~run;
    if (c == run) continue;
    // Starts from visible so that the band keeps its full extent across the gradient; only the two
    // edges along it are replaced.
    RECT r = visible;
    if (e.vertical) {
      r.top = int(origin + start);
      r.bottom = int(origin + i);
    } else {
      r.left = int(origin + start);
      r.right = int(origin + i);
    }
    fill(r, run);
    start = i;
    run = c;
  }
}

void CLuTools::FillEffect(CDC* dc, int method, const RECT& rect, COLORREF colour1, COLORREF colour2,
                          COLORREF colour3, BYTE granularity, BYTE colouring) {
  FillEffect(Hdc(dc), method, rect, colour1, colour2, colour3, granularity, colouring);
}

bool CLuTools::FillExtRect(HDC dc, const RECT& rect, HBITMAP bitmap, int marginY, int marginX) {
  if (!dc || !bitmap || Empty(rect)) return false;
  CxImage pic;
  if (!pic.CreateFromHBITMAP(bitmap)) return false;
  return NinePart(dc, pic, rect, marginY, marginX, marginY, marginX);
}

bool CLuTools::FillExtRect(CDC* dc, const RECT& rect, HBITMAP bitmap, int marginY, int marginX) {
  return FillExtRect(Hdc(dc), rect, bitmap, marginY, marginX);
}

bool CLuTools::DrawPictureByGDIPlus(HDC dc, const CxImage& picture, const RECT& rect, int marginTop,
                                    int marginLeft, int marginBottom, int marginRight) {
  return NinePart(dc, picture, rect, marginTop, marginLeft, marginBottom, marginRight);
}

bool CLuTools::DrawPictureByGDIPlus(CDC* dc, const CxImage& picture, const RECT& rect, int marginTop,
                                    int marginLeft, int marginBottom, int marginRight) {
  return NinePart(Hdc(dc), picture, rect, marginTop, marginLeft, marginBottom, marginRight);
}

bool CLuTools::DrawPictureByGDIPlus(HDC dc, const CString& file, const RECT& rect, int marginTop,
                                    int marginLeft, int marginBottom, int marginRight) {
  // Tested before loading, so no file is read when nothing could be drawn. The file is loaded anew
  // on each call; a caller that repaints often can keep a CxImage and use the overload that takes
  // one.
  if (!dc || file.IsEmpty() || Empty(rect)) return false;
  CxImage pic;
  if (!pic.Load(file.GetString())) return false;
  return NinePart(dc, pic, rect, marginTop, marginLeft, marginBottom, marginRight);
}
