// System colours, 3-D edges, focus rectangles and the frame-control
// pictures, in the classic scheme.
#include "platform/paint/internal.h"

namespace platform::paint {

namespace {

// Draws the classic Windows look straight into a device context: system colours, bevelled edges,
// dotted focus rectangles and the pictures on buttons, scroll bars, captions and menus. One colour
// table, indexed by the COLOR_ constants, feeds both the drawing code and the cached brushes.
// DrawFrameControl picks a picture by type and state, lets DrawEdge paint the bevel, and puts a
// text bitmap, triangle or line drawing on top. The public drawing calls take the GDI lock and
// call one another while holding it, so that lock has to allow nesting on one thread.
constexpr COLORREF kSysColors[] = {
    RGB(212, 208, 200),  // COLOR_SCROLLBAR
    RGB(58, 110, 165),   // COLOR_BACKGROUND
    RGB(10, 36, 106),    // COLOR_ACTIVECAPTION
    RGB(128, 128, 128),  // COLOR_INACTIVECAPTION
    RGB(212, 208, 200),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(212, 208, 200),  // COLOR_ACTIVEBORDER
    RGB(212, 208, 200),  // COLOR_INACTIVEBORDER
    RGB(128, 128, 128),  // COLOR_APPWORKSPACE
    RGB(10, 36, 106),    // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(212, 208, 200),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(212, 208, 200),  // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(64, 64, 64),     // COLOR_3DDKSHADOW
    RGB(212, 208, 200),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
    RGB(181, 181, 181),  // 25, unused
    RGB(0, 0, 128),      // COLOR_HOTLIGHT
    RGB(166, 202, 240),  // COLOR_GRADIENTACTIVECAPTION
    RGB(192, 192, 192),  // COLOR_GRADIENTINACTIVECAPTION
    RGB(10, 36, 106),    // COLOR_MENUHILIGHT
    RGB(212, 208, 200),  // COLOR_MENUBAR
};
// Taken from the table itself, so the range checks and the brush cache follow when entries are
// added. Position is meaning here: an entry inserted in the middle would shift each later COLOR_
// index.
constexpr int kSysCount = int(sizeof kSysColors / sizeof kSysColors[0]);

void Fill(HDC hdc, int l, int t, int r, int b, COLORREF c) { FillSolidRect(hdc, RECT{l, t, r, b}, c); }
// Fills a region without creating a brush handle, so there is nothing to delete afterwards. A bad
// DC or region handle makes it a silent no-op.
void FillRgnColor(HDC hdc, HRGN rgn, COLORREF c) {
  DCObj* dc = FindDC(hdc);
  RegionObj* r = GetRegion(rgn);
  if (!dc || !r) return;
  BrushObj brush;  // a temporary, never registered
  brush.color = c;
  Canvas cv(dc);
  FillArea(cv, r->rgn.get(), &brush, 0);
}
// Draws a one-pixel frame inside the half-open rectangle, so the last column painted is r - 1 and
// the last row b - 1. The corners are painted twice in the same colour, which does no harm.
void FrameColor(HDC hdc, int l, int t, int r, int b, COLORREF c) {
  Fill(hdc, l, t, r, t + 1, c);
  Fill(hdc, l, b - 1, r, b, c);
  Fill(hdc, l, t, l + 1, b, c);
  Fill(hdc, r - 1, t, r, b, c);
}
// No range check, unlike GetSysColor: pass only COLOR_ constants that lie inside the table.
COLORREF Sys(int i) { return kSysColors[i]; }

}  // namespace

int SysColorCount() { return kSysCount; }

}  // namespace platform::paint

using namespace platform;
using namespace platform::paint;

// An index out of range gives 0, which is also real black, so a caller cannot tell the two apart
// by the result.
DWORD GetSysColor(int index) {
  return index >= 0 && index < kSysCount ? kSysColors[index] : 0;
}

// Brushes are made on first use and kept for the life of the process. Callers asking for the same
// index share one handle, and the lock keeps two threads from filling the same slot at once.
HBRUSH GetSysColorBrush(int index) {
  FETTLE_GDI_LOCK;
  static std::array<HBRUSH, kSysCount> brushes{};
  if (index < 0 || index >= kSysCount) return nullptr;
  if (!brushes[size_t(index)]) {
    auto b = std::make_unique<BrushObj>();
    b->color = kSysColors[index];
    b->permanent = true;
    brushes[size_t(index)] = ToHandle<HBRUSH>(Handles::Add(HandleKind::Brush, std::move(b)));
  }
  return brushes[size_t(index)];
}

// Paints up to two one-pixel rings from the outside in, shrinking a local copy of the rectangle as
// it goes. With EDGE_RAISED and BF_RECT, a 20 by 10 rectangle at 0,0 shrinks to 1,1,19,9 and then
// to 2,2,18,8. The caller's rectangle changes only when BF_ADJUST is given.
BOOL DrawEdge(HDC hdc, LPRECT rc, UINT edge, UINT flags) {
  FETTLE_GDI_LOCK;
  if (!FindDC(hdc) || !rc) return FALSE;
  RECT r = *rc;
  // Outer and inner rings: colours of the top/left and bottom/right sides.
  struct Ring { bool on; COLORREF tl, br; };
  Ring outer{false, 0, 0}, inner{false, 0, 0};
  // Mono is tested before flat and so wins when both are set. In these two modes the edge bits
  // only choose which rings exist; raised and sunken look the same.
  if (flags & BF_MONO) {
    outer = {(edge & BDR_OUTER) != 0, Sys(COLOR_WINDOWFRAME), Sys(COLOR_WINDOWFRAME)};
    inner = {(edge & BDR_INNER) != 0, Sys(COLOR_WINDOW), Sys(COLOR_WINDOW)};
  } else if (flags & BF_FLAT) {
    outer = {(edge & BDR_OUTER) != 0, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNSHADOW)};
    inner = {(edge & BDR_INNER) != 0, Sys(COLOR_BTNFACE), Sys(COLOR_BTNFACE)};
  } else {
    // If both the raised and the sunken bit of a ring are set, raised wins.
    if (edge & BDR_RAISEDOUTER) outer = {true, Sys(COLOR_3DLIGHT), Sys(COLOR_3DDKSHADOW)};
    else if (edge & BDR_SUNKENOUTER) outer = {true, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNHIGHLIGHT)};
    if (edge & BDR_RAISEDINNER) inner = {true, Sys(COLOR_BTNHIGHLIGHT), Sys(COLOR_BTNSHADOW)};
    else if (edge & BDR_SUNKENINNER) inner = {true, Sys(COLOR_3DDKSHADOW), Sys(COLOR_3DLIGHT)};
    // Only the top/left colour of raised rings changes; sunken rings and the bottom/right sides
    // keep theirs.
    if (flags & BF_SOFT) {
      // Soft edges swap which ring carries the strongest colours.
      if (edge & BDR_RAISEDOUTER) outer.tl = Sys(COLOR_BTNHIGHLIGHT);
      if (edge & BDR_RAISEDINNER) inner.tl = Sys(COLOR_3DLIGHT);
    }
  }
  for (const Ring* ring : {&outer, &inner}) {
    // A ring that is off takes no space, so an inner ring on its own is drawn at the very edge of
    // the rectangle.
    if (!ring->on) continue;
    // Small rectangles can be used up by the outer ring; stopping here keeps the inner one from
    // being drawn inside out.
    if (r.right <= r.left || r.bottom <= r.top) break;
    // Top/left first; bottom/right overwrite the two shared corners.
    if (flags & BF_LEFT) Fill(hdc, r.left, r.top, r.left + 1, r.bottom - 1, ring->tl);
    if (flags & BF_TOP) Fill(hdc, r.left, r.top, r.right - 1, r.top + 1, ring->tl);
    if (flags & BF_RIGHT) Fill(hdc, r.right - 1, r.top, r.right, r.bottom, ring->br);
    if (flags & BF_BOTTOM) Fill(hdc, r.left, r.bottom - 1, r.right, r.bottom, ring->br);
    // Only sides that were drawn move inwards, so with BF_BOTTOM alone the other three edges stay
    // where they were.
    if (flags & BF_LEFT) ++r.left;
    if (flags & BF_TOP) ++r.top;
    if (flags & BF_RIGHT) --r.right;
    if (flags & BF_BOTTOM) --r.bottom;
  }
  // Fills just what the rings left over, so it cannot paint over them.
  if ((flags & BF_MIDDLE) && r.right > r.left && r.bottom > r.top)
    Fill(hdc, r.left, r.top, r.right, r.bottom, (flags & BF_MONO) ? Sys(COLOR_WINDOW) : Sys(COLOR_BTNFACE));
  if (flags & BF_ADJUST) *rc = r;
  return TRUE;
}

// Inverts pixels rather than painting a colour, so the usual way to erase the rectangle is to call
// this again with the same coordinates. An empty rectangle counts as success and draws nothing.
BOOL DrawFocusRect(HDC hdc, const RECT* rc) {
  FETTLE_GDI_LOCK;
  DCObj* dc = FindDC(hdc);
  if (!dc || !rc) return FALSE;
  if (rc->right <= rc->left || rc->bottom <= rc->top) return TRUE;
  Canvas cv(dc);
  if (!cv.ok()) return FALSE;
  // Every other pixel of the one-pixel frame is inverted, on a checkerboard
  // fixed to the device so a second call restores the pixels exactly.
  Region frame = MakeRegion(rc->left, rc->top, rc->right, rc->bottom);
  // Taking the rectangle inset by one pixel out of the full one leaves just the one-pixel border.
  Region in = MakeRegion(rc->left + 1, rc->top + 1, rc->right - 1, rc->bottom - 1);
  cairo_region_subtract(frame.get(), in.get());
  Region area = cv.ToTarget(frame.get());
  // Parity is counted from the DC origin and not from the rectangle's corner, so a given pixel is
  // either always or never part of the pattern, whichever rectangle is drawn. XOR flips the three
  // colour bytes and the OR keeps the top byte at FF: FF102030 becomes FFEFDFCF, and a second pass
  // brings back FF102030.
  int ox = dc->origin.x, oy = dc->origin.y;
  cv.Spans(area.get(), [&](int y, int x0, int x1) {
    std::uint32_t* row = cv.row(y);
    for (int x = x0; x < x1; ++x)
      if (((x - ox + y - oy) & 1) == 0) row[x] = (row[x] ^ 0x00FFFFFFu) | 0xFF000000u;
  });
  return TRUE;
}

namespace {

// A small picture drawn as rows of text: '#' pixels take the colour.
void Glyph(HDC hdc, int x, int y, const char* const* rows, int n, COLORREF c) {
  for (int j = 0; j < n; ++j)
    for (int i = 0; rows[j][i]; ++i)
      if (rows[j][i] == '#') Fill(hdc, x + i, y + j, x + i + 1, y + j + 1, c);
}

// Seven by seven; callers pass 7 as the row count and use it for centring, so a change of size
// must be made there too.
const char* const kCheck[] = {
    "      #", "     ##", "#   ###", "## ### ", "#####  ", " ###   ", "  #    ",
};
// Four by four, with the 4 (and its half, 2) written out in the callers' centring.
const char* const kBullet[] = {" ## ", "####", "####", " ## "};

// Builds a triangle from size + 1 strips, each two pixels narrower than the one before, centred in
// r and shifted by off both ways. In a 16 by 16 rectangle, size is (16 - 4) / 3 = 4, giving strips
// of 9, 7, 5, 3 and 1 pixels. A direction not listed draws nothing.
void Arrow(HDC hdc, const RECT& r, UINT dir, COLORREF c, int off) {
  int w = r.right - r.left, h = r.bottom - r.top;
  int size = std::max(1, (std::min(w, h) - 4) / 3);  // height of the triangle
  int cx = r.left + w / 2 + off, cy = r.top + h / 2 + off;
  for (int i = 0; i < size + 1; ++i) {
    int half = size - i;
    switch (dir) {
      case DFCS_SCROLLUP: Fill(hdc, cx - half, cy - size / 2 + i - 1 + 1, cx + half + 1, cy - size / 2 + i + 1, c); break;
      case DFCS_SCROLLDOWN: case DFCS_SCROLLCOMBOBOX:
        Fill(hdc, cx - half, cy - size / 2 + i, cx + half + 1, cy - size / 2 + i + 1, c); break;
      case DFCS_SCROLLLEFT: Fill(hdc, cx - size / 2 + size - i, cy - half, cx - size / 2 + size - i + 1, cy + half + 1, c); break;
      case DFCS_SCROLLRIGHT: Fill(hdc, cx - size / 2 + i, cy - half, cx - size / 2 + i + 1, cy + half + 1, c); break;
    }
  }
}

void UpArrowRows(HDC hdc, const RECT& r, COLORREF c, int off) {
  // Up is the downward triangle mirrored: draw rows from the tip.
  int w = r.right - r.left, h = r.bottom - r.top;
  // Same size and centre as in Arrow, so the up arrow matches the others; change both together.
  int size = std::max(1, (std::min(w, h) - 4) / 3);
  int cx = r.left + w / 2 + off, cy = r.top + h / 2 + off;
  for (int i = 0; i <= size; ++i) Fill(hdc, cx - i, cy - size / 2 + i, cx + i + 1, cy - size / 2 + i + 1, c);
}

// Frame and face of a push button; checked looks the same as pushed. With DFCS_ADJUSTRECT the
// caller gets the area inside the edge: a raised 75 by 23 button leaves 71 by 19, while a flat
// pushed one has a single ring and leaves 73 by 21.
BOOL ButtonFrame(HDC hdc, LPRECT rc, UINT state) {
  RECT r = *rc;
  if (state & (DFCS_PUSHED | DFCS_CHECKED)) {
    if (state & DFCS_FLAT) DrawEdge(hdc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST | BF_MIDDLE);
    else {
      // Pressed: a black outer frame around a shadow frame, as buttons show.
      DrawEdge(hdc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST | BF_MIDDLE);
    }
  } else {
    DrawEdge(hdc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST | BF_MIDDLE | ((state & DFCS_FLAT) ? BF_FLAT : 0) |
                                       ((state & DFCS_MONO) ? BF_MONO : 0));
  }
  if (state & DFCS_ADJUSTRECT) *rc = r;
  return TRUE;
}

}  // namespace

// The low byte of state names the picture within the type and the higher bits are modifiers such
// as pushed or inactive. The rectangle is written back only for push buttons; the other branches
// work on copies.
BOOL DrawFrameControl(HDC hdc, LPRECT rc, UINT type, UINT state) {
  FETTLE_GDI_LOCK;
  if (!FindDC(hdc) || !rc) return FALSE;
  RECT r = *rc;
  int w = r.right - r.left, h = r.bottom - r.top;
  bool inactive = state & DFCS_INACTIVE;
  bool pushed = state & DFCS_PUSHED;
  COLORREF text = inactive ? Sys(COLOR_GRAYTEXT) : Sys(COLOR_BTNTEXT);
  switch (type) {
    case DFC_BUTTON: {
      UINT kind = state & 0xFF;
      // DFCS_BUTTONCHECK is zero and cannot be tested as a bit, so push and radio are ruled out
      // first and the check box is what remains.
      if (kind & DFCS_BUTTONPUSH) return ButtonFrame(hdc, rc, state);
      int size = std::min({w, h, 13});
      // The box sits at the left edge, centred vertically, and is at most 13 pixels: in a 40 by 21
      // rectangle it starts 4 pixels down.
      RECT box{r.left, r.top + (h - size) / 2, r.left + size, r.top + (h - size) / 2 + size};
      if (kind & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE | DFCS_BUTTONRADIOMASK)) {
        size = std::min({w, h, 12});
        box = RECT{r.left, r.top + (h - size) / 2, r.left + size, r.top + (h - size) / 2 + size};
        HRGN outer = CreateEllipticRgn(box.left, box.top, box.right, box.bottom);
        // The mask is only the solid disc. This path returns early, so it deletes the one region
        // made so far; the stock brush is not ours to delete.
        if (kind & DFCS_BUTTONRADIOMASK) {
          HBRUSH black = HBRUSH(GetStockObject(BLACK_BRUSH));
          FillRgn(hdc, outer, black);
          DeleteObject(outer);
          return TRUE;
        }
        // Top-left half in shadow tones, bottom-right in light tones.
        HRGN inner = CreateEllipticRgn(box.left + 1, box.top + 1, box.right - 1, box.bottom - 1);
        HRGN face = CreateEllipticRgn(box.left + 2, box.top + 2, box.right - 2, box.bottom - 2);
        // A triangle over the upper left half of the box splits each ring along the diagonal.
        POINT tri[3] = {{box.left, box.bottom}, {box.left, box.top}, {box.right, box.top}};
        HRGN tl = CreatePolygonRgn(tri, 3, ALTERNATE);
        // CombineRgn needs an existing region as its destination, so these two start empty and are
        // reused for both rings.
        HRGN ring = CreateRectRgn(0, 0, 0, 0);
        HRGN part = CreateRectRgn(0, 0, 0, 0);
        struct { HRGN a, b; COLORREF tlc, brc; } rings[] = {
            {outer, inner, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNHIGHLIGHT)},
            {inner, face, Sys(COLOR_3DDKSHADOW), Sys(COLOR_3DLIGHT)},
        };
        for (auto& rg : rings) {
          // Subtracting the smaller ellipse leaves a ring; the part inside the triangle gets the
          // dark tone and the rest the light one.
          CombineRgn(ring, rg.a, rg.b, RGN_DIFF);
          CombineRgn(part, ring, tl, RGN_AND);
          FillRgnColor(hdc, part, rg.tlc);
          CombineRgn(part, ring, tl, RGN_DIFF);
          FillRgnColor(hdc, part, rg.brc);
        }
        FillRgn(hdc, face, GetSysColorBrush((pushed || inactive) ? COLOR_BTNFACE : COLOR_WINDOW));
        if (state & DFCS_CHECKED) {
          // With a 12-pixel button the bullet covers columns 4 to 7, leaving 4 on each side.
          int cx = box.left + size / 2, cy = box.top + size / 2;
          Glyph(hdc, cx - 2, cy - 2, kBullet, 4, text);
        }
        for (HRGN g : {outer, inner, face, tl, ring, part}) DeleteObject(g);
        return TRUE;
      }
      // Check box (3-state boxes show a grey check).
      if (state & DFCS_FLAT) {
        FrameRect(hdc, &box, GetSysColorBrush(COLOR_BTNSHADOW));
        RECT in{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
        FillRect(hdc, &in, GetSysColorBrush((pushed || inactive) ? COLOR_BTNFACE : COLOR_WINDOW));
      } else {
        RECT b2 = box;
        // BF_ADJUST shrinks b2 by both rings, so the fill below covers only the 9 by 9 interior of
        // a 13-pixel box.
        DrawEdge(hdc, &b2, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
        FillRect(hdc, &b2, GetSysColorBrush((pushed || inactive) ? COLOR_BTNFACE : COLOR_WINDOW));
      }
      if (state & DFCS_CHECKED) {
        // The 3-state grey takes precedence over the text colour, whether or not the control is
        // inactive.
        COLORREF c = (kind & DFCS_BUTTON3STATE) ? Sys(COLOR_BTNSHADOW) : text;
        // In a 13-pixel box the offset is (13 - 7) / 2 = 3, so the check covers columns 3 to 9 and
        // clears the two-pixel edge.
        Glyph(hdc, box.left + (size - 7) / 2, box.top + (size - 7) / 2, kCheck, 7, c);
      }
      return TRUE;
    }
    case DFC_SCROLL: {
      UINT kind = state & 0xFF;
      if (kind == DFCS_SCROLLSIZEGRIP || kind == DFCS_SCROLLSIZEGRIPRIGHT) {
        FillRect(hdc, &r, GetSysColorBrush(COLOR_BTNFACE));
        for (int i = 0; i < 3; ++i) {
          // Three ridges at distances 3, 7 and 11 from the corner, each a highlight line with a
          // shadow line one pixel further in. LineTo leaves out its end point, which lies just
          // past the right edge.
          int d = 4 * i + 3;
          for (int k = 0; k < 2; ++k) {
            POINT a{r.right - d - k, r.bottom - 1}, b{r.right, r.bottom - d - k - 1};
            HPEN pen = CreatePen(PS_SOLID, 1, k == 0 ? Sys(COLOR_BTNHIGHLIGHT) : Sys(COLOR_BTNSHADOW));
            HGDIOBJ old = SelectObject(hdc, pen);
            MoveToEx(hdc, a.x, a.y, nullptr);
            LineTo(hdc, b.x, b.y);
            // The old pen goes back first, because a pen must not be deleted while it is selected
            // into a DC.
            SelectObject(hdc, old);
            DeleteObject(pen);
          }
        }
        return TRUE;
      }
      RECT f = r;
      // Pushed scroll buttons get a flat frame instead of a sunken bevel; the arrow moving one
      // pixel down and right shows the press.
      if (pushed && (state & DFCS_FLAT)) DrawEdge(hdc, &f, BDR_SUNKENOUTER, BF_RECT | BF_FLAT | BF_MIDDLE | BF_ADJUST);
      else if (pushed) DrawEdge(hdc, &f, EDGE_RAISED, BF_RECT | BF_FLAT | BF_MIDDLE | BF_ADJUST);
      else DrawEdge(hdc, &f, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST | ((state & DFCS_FLAT) ? BF_FLAT : 0));
      int off = pushed ? 1 : 0;
      // A disabled arrow looks engraved: a highlight copy goes down first, one pixel lower and to
      // the right, and the grey arrow then covers most of it. The other order would put the
      // highlight on top.
      if (inactive) {
        if (kind == DFCS_SCROLLUP) UpArrowRows(hdc, r, Sys(COLOR_BTNHIGHLIGHT), 1);
        else Arrow(hdc, RECT{r.left + 1, r.top + 1, r.right + 1, r.bottom + 1}, kind, Sys(COLOR_BTNHIGHLIGHT), 0);
      }
      if (kind == DFCS_SCROLLUP) UpArrowRows(hdc, r, text, off);
      else Arrow(hdc, r, kind, text, off);
      return TRUE;
    }
    case DFC_CAPTION: {
      RECT f = r;
      DrawEdge(hdc, &f, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
      int off = pushed ? 1 : 0;
      // The symbol takes about half the shorter side: a 16 by 14 button gives s = 14 / 2 - 1 = 6,
      // with its corner 5 pixels in and 4 down.
      int s = std::max(2, std::min(w, h) / 2 - 1);
      int cx = r.left + w / 2 + off, cy = r.top + h / 2 + off;
      int l = cx - s / 2, t = cy - s / 2;
      HPEN pen = CreatePen(PS_SOLID, std::max(1, s / 4), text);
      HGDIOBJ old = SelectObject(hdc, pen);
      switch (state & 0xFF) {
        case DFCS_CAPTIONCLOSE:
          MoveToEx(hdc, l, t, nullptr); LineTo(hdc, l + s, t + s);
          // Starts at l + s - 1 and aims at l - 1 because LineTo omits the last pixel; with a
          // one-pixel pen both strokes then span the same s columns.
          MoveToEx(hdc, l + s - 1, t, nullptr); LineTo(hdc, l - 1, t + s);
          break;
        case DFCS_CAPTIONMIN: Fill(hdc, l, t + s - 2, l + s, t + s, text); break;
        case DFCS_CAPTIONMAX:
          // A two-pixel bar stands for the title bar and the thin frame for the window.
          Fill(hdc, l, t, l + s + 1, t + 2, text);
          FrameColor(hdc, l, t, l + s + 1, t + s + 1, text);
          break;
        case DFCS_CAPTIONRESTORE:
          // The rear window is shifted two pixels right; the front one, drawn after it, starts
          // three pixels lower.
          Fill(hdc, l + 2, t, l + s + 1, t + 2, text);
          FrameColor(hdc, l + 2, t, l + s + 1, t + s - 1, text);
          Fill(hdc, l, t + 3, l + s - 1, t + 5, text);
          FrameColor(hdc, l, t + 3, l + s - 1, t + s + 1, text);
          break;
        default: break;
      }
      SelectObject(hdc, old);
      DeleteObject(pen);
      return TRUE;
    }
    case DFC_MENU: case DFC_POPUPMENU: {
      // Menu pictures are masks: black on white.
      Fill(hdc, r.left, r.top, r.right, r.bottom, RGB(255, 255, 255));
      COLORREF black = RGB(0, 0, 0);
      switch (state & 0xFF) {
        // Centred on the 7-pixel bitmap: a width of 15 gives an offset of 4. Black is used even
        // for inactive items, since a mask carries shape and not colour.
        case DFCS_MENUCHECK: Glyph(hdc, r.left + (w - 7) / 2, r.top + (h - 7) / 2, kCheck, 7, black); break;
        case DFCS_MENUBULLET: Glyph(hdc, r.left + (w - 4) / 2, r.top + (h - 4) / 2, kBullet, 4, black); break;
        // Menu arrows reuse the scroll bar triangles: the plain one points right, and
        // DFCS_MENUARROWRIGHT points left.
        case DFCS_MENUARROW: Arrow(hdc, r, DFCS_SCROLLRIGHT, black, 0); break;
        case DFCS_MENUARROWRIGHT: Arrow(hdc, r, DFCS_SCROLLLEFT, black, 0); break;
        default: break;
      }
      return TRUE;
    }
    // An unknown type fails without drawing, whereas an unknown picture in a caption or menu still
    // gets its background and returns TRUE.
    default: return FALSE;
  }
}
