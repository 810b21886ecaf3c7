/*
 * Paints a header control itself and keeps hidden columns from being dragged open. WM_PAINT and
 * WM_PRINTCLIENT lead to PaintInto, which draws through a kept memory bitmap or directly;
 * PaintHeader fills the background and then has DrawHeaderItem draw the items in display order.
 * Bitmaps are converted once and cached, and conversions that a paint did not use are dropped at
 * its end. ShowColumn keeps a column's width in hiddenColumns before setting it to 0, and the
 * mouse and tracking handlers consult that table to refuse a resize.
 */
#include "widgets/list/header.h"

#include <algorithm>

#include "host/tools/lutools.h"
#include "platform/controls/imagelist/imagelist.h"

namespace {

// Limits instead of wrapping: 300 becomes 255, where a plain cast would give 44.
BYTE Byte(int v) { return BYTE(std::clamp(v, 0, 255)); }

// One item as the painting reads it.
struct ItemView {
  int width = 0;
  int format = 0;
  int image = 0;
  HBITMAP bitmap = nullptr;
  WCHAR text[LuHeaderCtrl::kMaxLabel + 1] = {};
};

bool ReadItem(const CHeaderCtrl& h, int item, ItemView* out) {
  HDITEMW it{};
  it.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT | HDI_BITMAP | HDI_IMAGE;
  it.pszText = out->text;
  it.cchTextMax = LuHeaderCtrl::kMaxLabel + 1;  // labels are cut to 79 characters
  if (!h.GetItem(item, &it)) return false;
  out->width = it.cxy;
  out->format = it.fmt;
  out->image = it.iImage;
  out->bitmap = it.hbm;
  return true;
}

}  // namespace

LuHeaderCtrl::LuHeaderCtrl()
    : color1(::GetSysColor(COLOR_BTNFACE)),
      color2(::GetSysColor(COLOR_BTNSHADOW)),
      color3(::GetSysColor(COLOR_BTNHIGHLIGHT)),
      highlightColor(::GetSysColor(COLOR_BTNHIGHLIGHT)),
      shadowColor(::GetSysColor(COLOR_BTNSHADOW)),
      faceColor(::GetSysColor(COLOR_BTNFACE)),
      buttonTextColor(::GetSysColor(COLOR_BTNTEXT)),
      labelFont(new CAutoFont) {}

LuHeaderCtrl::~LuHeaderCtrl() {
  // The old bitmap is selected back first, because one still selected into a DC cannot be deleted.
  if (memDC_) {
    ::SelectObject(memDC_, memOld_);
    ::DeleteDC(memDC_);
  }
  if (memBitmap_) ::DeleteObject(memBitmap_);
  delete labelFont;
}

// ---- Columns ---------------------------------------------------------------------------

LuHeaderCtrl::HiddenColumn LuHeaderCtrl::HiddenEntry(int column) const {
  // Uses find, so asking about a column that was never hidden adds no entry.
  auto it = hiddenColumns.find(column);
  return it == hiddenColumns.end() ? HiddenColumn{} : it->second;
}

// Hiding a column of width 120 stores {1, 120} and sets the width to 0; showing it sets 120 again.
// A column of -1 means all of them. Showing leaves the entry in place with its hidden flag set, so
// that flag alone does not prove a column is hidden now: the width or the hit-test result must be
// checked too.
void LuHeaderCtrl::ShowColumn(int column, bool show) {
  if (!m_hWnd) return;
  auto one = [this, show](int c) {
    HDITEMW it{};
    it.mask = HDI_WIDTH;
    if (!show) {
      if (!GetItem(c, &it)) return;
      // Hidden already: its width of 0 must not replace the one kept.
      const HiddenColumn e = HiddenEntry(c);
      if (e.hidden && it.cxy == 0 && e.savedWidth > 0) return;
      hiddenColumns[c] = HiddenColumn{1, it.cxy};
      it.cxy = 0;
      SetItem(c, &it);
      return;
    }
    const HiddenColumn e = HiddenEntry(c);
    // -1 stands for no kept width, so there is nothing to restore.
    if (e.savedWidth == -1) return;
    it.cxy = e.savedWidth;
    SetItem(c, &it);
  };
  if (column != -1) {
    if (column >= 0 && column < GetItemCount()) one(column);
    return;
  }
  // Painting is held back while the widths change one by one; Invalidate then asks for the single
  // repaint that shows them all.
  SetRedraw(FALSE);
  for (int c = 0, n = GetItemCount(); c < n; ++c) one(c);
  SetRedraw(TRUE);
  Invalidate();
}

// Takes ownership of the font: the previous one is deleted here and the current one in the
// destructor. Passing the current font again must do nothing, or it would be deleted while still
// in use. Null brings a fresh default font.
void LuHeaderCtrl::SetLabelFont(CAutoFont* font) {
  if (font == labelFont) return;
  delete labelFont;
  labelFont = font ? font : new CAutoFont;
}

// color1 to color3 are not read again, so a fill background keeps its colours when the system
// colours change.
void LuHeaderCtrl::ReadSystemColors() {
  highlightColor = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  shadowColor = ::GetSysColor(COLOR_BTNSHADOW);
  faceColor = ::GetSysColor(COLOR_BTNFACE);
  buttonTextColor = ::GetSysColor(COLOR_BTNTEXT);
}

// ---- Painting --------------------------------------------------------------------------

const CxImage* LuHeaderCtrl::Converted(HBITMAP bitmap, bool onCanvas) {
  if (!bitmap || ::GetObjectType(bitmap) != OBJ_BITMAP) return nullptr;
  auto& cache = onCanvas ? canvas_ : plain_;
  // A failed conversion keeps its entry as well, so it is not tried again while the bitmap stays
  // in use; callers get null for it. The result points into the cache and must not be held past
  // DropUnusedConversions.
  auto [it, fresh] = cache.try_emplace(bitmap);
  it->second.used = true;
  CxImage& img = it->second.image;
  if (fresh && img.CreateFromHBITMAP(bitmap) && onCanvas) {
    RGBQUAD canvas = img.GetPixelColor(0, 0, false);
    canvas.rgbReserved = 0;
    img.Thumbnail(long(img.GetWidth()), long(img.GetHeight()), canvas);
  }
  return img.IsValid() ? &img : nullptr;
}

// Entries not marked since the last call go, then the marks are cleared for the next paint. A
// bitmap drawn in every paint is thus converted just once.
void LuHeaderCtrl::DropUnusedConversions() {
  for (auto* cache : {&plain_, &canvas_}) {
    std::erase_if(*cache, [](const auto& e) { return !e.second.used; });
    for (auto& e : *cache) e.second.used = false;
  }
}

void LuHeaderCtrl::DrawHeaderItem(CDC* dc, int left, int top, int right, int bottom, int item) {
  ItemView v;
  if (!dc || !ReadItem(*this, item, &v)) return;
  HDC hdc = dc->GetSafeHdc();
  CRect rc(left, top, right, bottom);
  // Each part drawn takes its width plus the margin off the left side, and the next part gets what
  // remains. With a margin of 4, a 16 pixel check box moves the label 20 pixels to the right.
  auto advance = [&](int width) {
    if (width != 0) rc.left += width + itemMargin;
  };

  // The check box: one half of the bitmap, on the colour of its corner.
  if ((v.image == 1 || v.image == 2) && v.bitmap && !rc.IsRectEmpty()) {
    if (const CxImage* img = Converted(v.bitmap, true)) {
      const int w = int(img->GetWidth()), h = int(img->GetHeight());
      imageWidth = w, imageHeight = h;
      int x = rc.left;
      switch (v.format & HDF_JUSTIFYMASK) {
        case HDF_RIGHT: x = rc.right - w / 2; break;
        // Only half the bitmap shows, so centring it takes a quarter of the full width: for w = 32
        // the box is 16 wide and starts 8 left of the centre.
        case HDF_CENTER: x = rc.CenterPoint().x - w / 4; break;
        default: break;
      }
      const int y = rc.top + (rc.Height() - h) / 2;
      CRect clip(x, y, x + std::min(w / 2, rc.Width()), y + std::min(h, rc.Height()));
      // The whole bitmap is drawn and the clip picks the half. With w = 32, image 1 shows pixels 0
      // to 15; image 2 is shifted 16 to the left, so pixels 16 to 31 fall into the clip.
      img->Draw(hdc, x - (v.image == 2 ? w / 2 : 0), y, w, h, &clip);
      advance(w / 2);
    }
  }

  // The column's bitmap, when it has no check box.
  if (v.image == 0 && v.bitmap) {
    if (const CxImage* img = Converted(v.bitmap, false)) {
      const int w = int(img->GetWidth()), h = int(img->GetHeight());
      imageWidth = w, imageHeight = h;
      // A bitmap too wide for the column is left out but still takes its room, so with a margin of
      // 0 or more no width remains and the label is skipped too.
      if (rc.Width() >= w) {
        const int x = (v.format & HDF_JUSTIFYMASK) == HDF_CENTER ? rc.left + (rc.Width() - w) / 2 : rc.left;
        const int y = rc.top + (rc.Height() - h) / 2;
        CRect clip(x, std::max(y, int(rc.top)), x + w, std::min(y + h, int(rc.bottom)));
        img->Draw(hdc, x, y, w, h, &clip);
      }
      advance(w);
    }
  }

  // The label, from the label top margin down to the header's bottom.
  if (rc.Width() > 0 && v.text[0] && (v.format & HDF_STRING)) {
    CRect client;
    GetClientRect(&client);
    HGDIOBJ oldFont = nullptr;
    // Without a font handle the label uses the font and text colour PaintHeader selected. The
    // colour set here is not put back for each item; PaintHeader restores it at the end.
    if (labelFont && labelFont->GetSafeHandle()) {
      oldFont = ::SelectObject(hdc, labelFont->GetSafeHandle());
      ::SetTextColor(hdc, labelFont->GetFontColor());
    }
    UINT align = DT_LEFT;
    if ((v.format & HDF_JUSTIFYMASK) == HDF_CENTER) align = DT_CENTER;
    else if ((v.format & HDF_JUSTIFYMASK) == HDF_RIGHT) align = DT_RIGHT;
    CRect label(rc.left, client.top + labelTopMargin, rc.right, client.bottom);
    const int n = int(std::char_traits<char16_t>::length(v.text));
    ::DrawTextW(hdc, v.text, n, &label, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | align);
    SIZE ext{};
    ::GetTextExtentPoint32W(hdc, v.text, n, &ext);
    advance(std::max(0, std::min(int(ext.cx), rc.Width())));
    if (oldFont) ::SelectObject(hdc, oldFont);
  }
}

void LuHeaderCtrl::PaintHeader(CDC* dc) {
  if (!dc || !m_hWnd) return;
  HDC hdc = dc->GetSafeHdc();
  CRect client;
  GetClientRect(&client);
  if (backgroundImage.IsValid()) {
    // 100 repeats the image as tiles; any other value draws it once into the whole client
    // rectangle.
    if (fillMethod == 100) backgroundImage.Tile(hdc, &client);
    else backgroundImage.Draw(hdc, client);
  } else {
    CLuTools::FillEffect(hdc, fillMethod, client, color1, color2, color3, Byte(granularity), Byte(colouring));
  }
  // Mode, font and colour are saved and restored because the DC may belong to a caller or be the
  // memory DC kept for the next paint.
  const int oldMode = ::SetBkMode(hdc, TRANSPARENT);
  HGDIOBJ oldFont = ::SelectObject(hdc, ::GetStockObject(DEFAULT_GUI_FONT));
  const COLORREF oldColor = ::SetTextColor(hdc, buttonTextColor);

  for (int i = 0, n = GetItemCount(); i < n; ++i) {
    // Items are walked by display position, so columns the user has reordered are still painted
    // from left to right.
    const int item = OrderToIndex(i);
    CRect r;
    if (item < 0 || !GetItemRect(item, &r)) continue;
    DrawHeaderItem(dc, r.left + itemMargin, r.top, r.right - itemMargin, r.bottom, item);
    // The divider is a dark and a light line side by side, 2 pixels short at both ends: an item 20
    // high gets lines of 16. The light one falls on the next item's first pixel column.
    const int lineHeight = std::max(0, int(r.bottom - 2) - int(r.top + 2));
    dc->FillSolidRect(r.right - 1, r.top + 2, 1, lineHeight, shadowColor);
    dc->FillSolidRect(r.right, r.top + 2, 1, lineHeight, highlightColor);
    if (i == sortColumn && sortIcon.IsValid()) {
      // The icon holds two pictures side by side. With w = 16, half is 8 and x is 14 left of the
      // item's right edge, leaving a gap of 6; a non-zero direction shifts the drawing by 8 so
      // that the right picture shows.
      const int w = int(sortIcon.GetWidth()), h = int(sortIcon.GetHeight()), half = w / 2;
      const int x = r.right - half - 6;
      const int y = r.top + (r.Height() - h) / 2;
      CRect clip(x, y, x + half, y + h);
      sortIcon.Draw(hdc, x - (sortDirection != 0 ? half : 0), y, w, h, &clip);
    }
  }

  ::SetTextColor(hdc, oldColor);
  ::SelectObject(hdc, oldFont);
  ::SetBkMode(hdc, oldMode);
  // Has to follow the loop: run earlier, it would drop conversions that later items still need.
  DropUnusedConversions();
}

void LuHeaderCtrl::PaintInto(HDC target) {
  CRect client;
  GetClientRect(&client);
  if (!doubleBuffered || client.IsRectEmpty()) {
    PaintHeader(CDC::FromHandle(target));
    return;
  }
  // The memory picture is kept while the size stays the same.
  if (!memDC_ || memSize_.cx != client.Width() || memSize_.cy != client.Height()) {
    if (memDC_) {
      ::SelectObject(memDC_, memOld_);
      ::DeleteDC(memDC_);
      memDC_ = nullptr;
    }
    if (memBitmap_) ::DeleteObject(memBitmap_);
    // Made from the target, because a bitmap compatible with a fresh memory DC would be
    // monochrome.
    memBitmap_ = ::CreateCompatibleBitmap(target, client.Width(), client.Height());
    memDC_ = memBitmap_ ? ::CreateCompatibleDC(target) : nullptr;
    // Without a buffer the header is painted directly, and memDC_ stays null so that the next
    // paint tries again.
    if (!memDC_) {
      if (memBitmap_) ::DeleteObject(memBitmap_);
      memBitmap_ = nullptr;
      PaintHeader(CDC::FromHandle(target));
      return;
    }
    memOld_ = ::SelectObject(memDC_, memBitmap_);
    memSize_ = SIZE{client.Width(), client.Height()};
  }
  // The picture is drawn anew each time; only the bitmap is reused. The target receives the
  // finished result in one copy, which avoids flicker.
  PaintHeader(CDC::FromHandle(memDC_));
  ::BitBlt(target, 0, 0, client.Width(), client.Height(), memDC_, 0, 0, SRCCOPY);
}

void LuHeaderCtrl::OnPaint() {
  // Constructed even while redraw is off, because this validates the update region; otherwise
  // Windows would keep sending WM_PAINT.
  CPaintDC dc(this);
  if (redraw_) PaintInto(dc.GetSafeHdc());
}

LRESULT LuHeaderCtrl::OnSetRedraw(WPARAM wp, LPARAM) {
  // Noted here as well as passed on, since OnPaint does the drawing itself and has to know.
  redraw_ = wp != 0;
  return Default();
}

LRESULT LuHeaderCtrl::OnPaintMessage(WPARAM wp, LPARAM) {
  if (!wp) {
    OnPaint();
    return 0;
  }
  PaintInto(reinterpret_cast<HDC>(wp));  // a caller's DC, as WM_PRINTCLIENT gives
  return 0;
}

// Claims the background is erased, as PaintHeader covers the whole client area; erasing first
// would flicker.
BOOL LuHeaderCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

// ---- Messages --------------------------------------------------------------------------

LRESULT LuHeaderCtrl::OnSetImageList(WPARAM, LPARAM lp) {
  if (auto images = reinterpret_cast<HIMAGELIST>(lp)) {
    IMAGEINFO info{};
    // Fails when the list has no first image, and the sizes then stay as they were.
    if (ImageList_GetImageInfo(images, 0, &info)) {
      imageWidth = info.rcImage.right - info.rcImage.left;
      imageHeight = info.rcImage.bottom - info.rcImage.top;
    }
  }
  return Default();
}

void LuHeaderCtrl::OnSysColorChange() {
  ReadSystemColors();
  Default();
}

BOOL LuHeaderCtrl::OnSetCursor(CWnd*, UINT, UINT) {
  // A locked header sets the same flag as a hidden divider; the next OnMouseMove works it out
  // afresh.
  if (locked) overHiddenDivider = true;
  if (overHiddenDivider) return TRUE;  // no resize cursor
  return BOOL(Default());
}

// The control reports HHT_ONDIVOPEN over the divider of a zero-width item, where a drag would open
// it. That also rules out columns shown again whose entry still says hidden.
bool LuHeaderCtrl::HitsOpenedHiddenDivider(CPoint point) {
  HDHITTESTINFO ht{};
  ht.pt = point;
  HitTest(&ht);
  // Column 0 counts too: a hidden first column must not be pulled open either.
  return ht.iItem >= 0 && ht.iItem < GetItemCount() && HiddenEntry(ht.iItem).hidden &&
         (ht.flags & HHT_ONDIVOPEN);
}

void LuHeaderCtrl::OnMouseMove(UINT, CPoint point) {
  overHiddenDivider = HitsOpenedHiddenDivider(point);
  // Tracking ends with the leave message, so OnMouseLeave clears the flag and the next move asks
  // again. A failed request is also repeated on the next move.
  if (!mouseTracked) {
    TRACKMOUSEEVENT t{sizeof t, TME_HOVER | TME_LEAVE, m_hWnd, 1};
    mouseTracked = ::TrackMouseEvent(&t) != FALSE;
  }
  Default();
}

void LuHeaderCtrl::OnMouseLeave() {
  mouseTracked = false;
  ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
  Default();  // the control's own leave state
}

void LuHeaderCtrl::OnLButtonDblClk(UINT, CPoint) {}  // no auto-sizing on a divider

BOOL LuHeaderCtrl::OnBeginTrack(NMHDR* hdr, LRESULT* result) {
  // The item a drag starts on is a zero-width one exactly when the press is
  // on its opened divider; that holds without a move before the press.
  const auto* nm = reinterpret_cast<const NMHEADERW*>(hdr);
  if (nm && nm->iItem >= 0 && nm->iItem < GetItemCount()) {
    // -1 means unknown and cannot pass for a hidden column's 0. The width comes from the
    // notification if it carries one, otherwise from the control.
    int width = -1;
    if (nm->pitem && (nm->pitem->mask & HDI_WIDTH)) {
      width = nm->pitem->cxy;
    } else {
      HDITEMW it{};
      it.mask = HDI_WIDTH;
      if (GetItem(nm->iItem, &it)) width = it.cxy;
    }
    overHiddenDivider = width == 0 && HiddenEntry(nm->iItem).hidden;
  }
  if (overHiddenDivider || locked) {
    if (result) *result = TRUE;  // refused
    // TRUE also keeps the notification from the parent, while FALSE below lets the parent decide
    // about the drag.
    return TRUE;
  }
  return FALSE;
}

const platform::mfc::MessageMap& LuHeaderCtrl::GetThisMessageMap() {
  using namespace platform::mfc;
  // Both begin-track notifications can share one handler, because the fields it reads lie at the
  // same place in the ANSI and the wide structures.
  static const MessageMap map(&CHeaderCtrl::GetThisMessageMap, {
      Message(WM_PAINT, &LuHeaderCtrl::OnPaintMessage),
      Message(WM_PRINTCLIENT, &LuHeaderCtrl::OnPaintMessage),
      Message(WM_SETREDRAW, &LuHeaderCtrl::OnSetRedraw),
      On<WM_ERASEBKGND>(&LuHeaderCtrl::OnEraseBkgnd),
      Message(HDM_SETIMAGELIST, &LuHeaderCtrl::OnSetImageList),
      On<WM_SYSCOLORCHANGE>(&LuHeaderCtrl::OnSysColorChange),
      On<WM_SETCURSOR>(&LuHeaderCtrl::OnSetCursor),
      On<WM_MOUSEMOVE>(&LuHeaderCtrl::OnMouseMove),
      On<WM_MOUSELEAVE>(&LuHeaderCtrl::OnMouseLeave),
      On<WM_LBUTTONDBLCLK>(&LuHeaderCtrl::OnLButtonDblClk),
      NotifyReflectEx(HDN_BEGINTRACKW, &LuHeaderCtrl::OnBeginTrack),
      NotifyReflectEx(HDN_BEGINTRACKA, &LuHeaderCtrl::OnBeginTrack),
  });
  return map;
}
