// The list engine's own painting: the colour of each cell, the custom-draw
// answers, each cell kind's drawing (text, check box, edit, combo, progress,
// image), group-line rows, the bold row, the empty and the disabled list.
//
// Index:
//   Helpers: header formats, fonts, image sources and their cache
//   Colours
//   Custom-draw stages and the dispatch
//   Text, check box, progress, image, combo, edit
//   Group lines
//   The empty and the disabled list
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/tools/lutools.h"
#include "widgets/kit/skinpicture.h"
#include "widgets/kit/strip.h"
#include "widgets/kit/windowwidget.h"
#include "widgets/list/combolist.h"
#include "widgets/list/xlistctrl.h"

namespace {

// ---- Helpers -------------------------------------------------------------------------------

constexpr int kMaxDropRows = 256;
constexpr const char16_t* kEmptyListText = u"There are no items to show in this view.";

// A header item's format and width (HDF_LEFT and 0 when it cannot be read).
struct HeaderItem {
  int justify = HDF_LEFT;
  int width = 0;
  // Tells a column that really is 0 wide from a header that could not be read, which also leaves
  // the width at 0; DrawImage skips the first and draws in the second.
  bool ok = false;
};

HeaderItem HeaderItemOf(CListCtrl& list, int column) {
  HeaderItem h;
  CHeaderCtrl* header = list.GetHeaderCtrl();
  if (!header || !header->m_hWnd) return h;
  HDITEMW item{};
  item.mask = HDI_FORMAT | HDI_WIDTH;
  if (!header->GetItem(column, &item)) return h;
  h.justify = item.fmt & HDF_JUSTIFYMASK;
  h.width = item.cxy;
  h.ok = true;
  return h;
}

int ColumnJustify(CListCtrl& list, int column) {
  LVCOLUMNW c{};
  c.mask = LVCF_FMT;
  return list.GetColumn(column, &c) ? (c.fmt & LVCFMT_JUSTIFYMASK) : LVCFMT_LEFT;
}

// Text that names a file: a drive letter, a network share or, here, a
// root-based path; such text is shortened in its middle.
bool IsPathLike(const CString& t) {
  // Only the leading characters are tested: "C:\a", "\\srv" and "/home" match, and so does "a:b".
  // DrawImage relies on the same test to decide whether a name needs the skin folder in front.
  return t.GetAt(1) == u':' || (t.GetAt(0) == u'\\' && t.GetAt(1) == u'\\') || t.GetAt(0) == u'/';
}

// The font current in the DC, made bold and/or underlined, selected for
// the object's life.
class DerivedFont {
 public:
  DerivedFont(HDC dc, bool bold, bool underline) : dc_(dc) {
    if (!bold && !underline) return;
    // Starting from the current font keeps its face and size, and the flags only add to it. If the
    // font cannot be read or made, `font_` stays null, the DC keeps what it has and the destructor
    // has nothing to undo.
    LOGFONTW lf{};
    if (!::GetObjectW(::GetCurrentObject(dc, OBJ_FONT), sizeof lf, &lf)) return;
    if (bold) lf.lfWeight = FW_BOLD;
    if (underline) lf.lfUnderline = 1;
    font_ = ::CreateFontIndirectW(&lf);
    if (font_) old_ = ::SelectObject(dc, font_);
  }
  ~DerivedFont() {
    if (!font_) return;
    ::SelectObject(dc_, old_);
    ::DeleteObject(font_);
  }
  DerivedFont(const DerivedFont&) = delete;
  DerivedFont& operator=(const DerivedFont&) = delete;

 private:
  HDC dc_;
  HFONT font_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

// SaveDC/RestoreDC around a scope.
class SavedDC {
 public:
  explicit SavedDC(HDC dc) : dc_(dc), saved_(::SaveDC(dc)) {}
  ~SavedDC() {
    // Restoring to the saved level also undoes any later SaveDC left open inside the scope.
    if (saved_) ::RestoreDC(dc_, saved_);
  }
  SavedDC(const SavedDC&) = delete;
  SavedDC& operator=(const SavedDC&) = delete;

 private:
  HDC dc_;
  int saved_;
};

// LineTo leaves out the end point: a line from y 3 to y 6 covers rows 3, 4 and 5. Callers that
// need the last pixel pass one more.
void Line(HDC dc, int x1, int y1, int x2, int y2) {
  ::MoveToEx(dc, x1, y1, nullptr);
  ::LineTo(dc, x2, y2);
}

// A one-pixel pen of `colour`, selected for the object's life.
class PenScope {
 public:
  PenScope(HDC dc, COLORREF colour) : dc_(dc), pen_(::CreatePen(PS_SOLID, 1, colour)) {
    old_ = ::SelectObject(dc, pen_);
  }
  ~PenScope() {
    ::SelectObject(dc_, old_);
    ::DeleteObject(pen_);
  }
  PenScope(const PenScope&) = delete;
  PenScope& operator=(const PenScope&) = delete;

 private:
  HDC dc_;
  HPEN pen_;
  HGDIOBJ old_;
};

// Draws the part `src` of `picture` at `dst` (the same size), through a clip
// instead of a cut copy.
void DrawPart(HDC dc, const CxImage& picture, const RECT& src, POINT dst) {
  // For `src` from x 16 to 32 drawn at x 100, the whole picture is placed at x 84 and the clip
  // from 100 to 116 lets just its right half through.
  const RECT clip{dst.x, dst.y, dst.x + (src.right - src.left), dst.y + (src.bottom - src.top)};
  if (clip.right <= clip.left || clip.bottom <= clip.top) return;
  picture.Draw(dc, dst.x - src.left, dst.y - src.top, long(picture.GetWidth()), long(picture.GetHeight()), &clip);
}

// A path with a ".." part could name a file outside the skin folder.
bool ClimbsOut(const CString& path) {
  // Each part between slashes of either kind is compared whole: "a/../b" and "a/.." climb out,
  // while "a..b" and "..." do not.
  const std::u16string& s = path.str();
  std::size_t start = 0;
  while (start <= s.size()) {
    std::size_t end = s.find_first_of(u"/\\", start);
    if (end == std::u16string::npos) end = s.size();
    if (end - start == 2 && s[start] == u'.' && s[start + 1] == u'.') return true;
    start = end + 1;
  }
  return false;
}

// Each refused path is reported once.
void WarnRefusedPath(const CString& path) {
  static std::set<std::u16string> warned;
  // Keeps the set bounded; after it is emptied, a path already reported can be reported once more.
  if (warned.size() > 1024) warned.clear();
  if (!warned.insert(path.str()).second) return;
  std::fprintf(stderr, "listctrl: image path \"%s\" leaves the skin folder through \"..\"; it is not shown\n",
               path.ToUtf8().c_str());
}

// Image cells' pictures: each file decoded once (again when it changes on
// disk), each bitmap converted once while it lives, and each reduced size
// made once; painting only draws.
struct PictureSource {
  CxImage picture;
  // Entries with false are kept as well, so a picture that cannot be decoded is not tried again at
  // every paint.
  bool ok = false;
  struct timespec mtime {};
  off_t size = 0;
  // Keyed by width and height; a size that could not be made is held as an invalid picture.
  std::map<std::pair<long, long>, CxImage> reduced;
};

constexpr std::size_t kMaxSources = 256, kMaxSizesPerSource = 8;

// Shared by the lists of the process, so two lists naming one file share its decoded picture and
// its reduced sizes.
std::unordered_map<std::u16string, PictureSource>& FileSources() {
  static std::unordered_map<std::u16string, PictureSource> files;
  return files;
}
std::unordered_map<std::uintptr_t, PictureSource>& BitmapSources() {
  static std::unordered_map<std::uintptr_t, PictureSource> bitmaps;
  return bitmaps;
}

// The pointer returned leads into the map. It survives the adding of entries but not an erase or a
// clear, which a later lookup may do, so use it before asking for another source.
PictureSource* FileSource(const CString& path) {
  struct stat st {};
  auto& files = FileSources();
  if (::stat(path.ToUtf8().c_str(), &st) != 0) {
    // A file that is gone loses its pixels at once, and is decoded afresh if it comes back.
    files.erase(path.str());
    return nullptr;
  }
  auto it = files.find(path.str());
  if (it != files.end() && it->second.size == st.st_size && it->second.mtime.tv_sec == st.st_mtim.tv_sec &&
      it->second.mtime.tv_nsec == st.st_mtim.tv_nsec)
    return it->second.ok ? &it->second : nullptr;
  if (files.size() >= kMaxSources) files.clear();
  PictureSource& s = files[path.str()];
  // Resetting the whole entry also drops the reduced copies made from the old pixels.
  s = PictureSource{};
  s.mtime = st.st_mtim;
  s.size = st.st_size;
  s.ok = fettle::LoadSkinPicture(s.picture, path);
  return s.ok ? &s : nullptr;
}

// Only a live bitmap of the handle table is read; anything else is no picture.
PictureSource* BitmapSource(HBITMAP bitmap) {
  auto& bitmaps = BitmapSources();
  const auto key = platform::HandleValue(bitmap);
  // Tested before the cache is searched, so a bitmap deleted since the last paint loses its entry
  // instead of showing its old picture. While the handle lives the first conversion stays in use:
  // later drawing into the bitmap does not reach it.
  if (!bitmap || ::GetObjectType(bitmap) != OBJ_BITMAP) {
    bitmaps.erase(key);
    return nullptr;
  }
  auto it = bitmaps.find(key);
  if (it != bitmaps.end()) return it->second.ok ? &it->second : nullptr;
  if (bitmaps.size() >= kMaxSources) {
    // Handles are never reused: entries of deleted bitmaps can only go.
    for (auto i = bitmaps.begin(); i != bitmaps.end();)
      i = ::GetObjectType(platform::ToHandle<HBITMAP>(i->first)) == OBJ_BITMAP ? std::next(i) : bitmaps.erase(i);
    // When all the cached bitmaps are still alive the sweep above frees nothing, so the cache is
    // emptied whole to keep its bound.
    if (bitmaps.size() >= kMaxSources) bitmaps.clear();
  }
  PictureSource& s = bitmaps[key];
  s.ok = s.picture.CreateFromHBITMAP(bitmap);
  return s.ok ? &s : nullptr;
}

// The picture reduced to w × h as image cells show it: black transparent,
// a white canvas around it.
const CxImage* Reduced(PictureSource& s, long w, long h) {
  auto it = s.reduced.find({w, h});
  if (it != s.reduced.end()) return it->second.IsValid() ? &it->second : nullptr;
  // Without a size from the column style, the reduced size follows the cell, so dragging a column
  // can ask for a new one at each step. The ninth size empties the set; a pointer returned earlier
  // for this source is then gone.
  if (s.reduced.size() >= kMaxSizesPerSource) s.reduced.clear();
  CxImage& out = s.reduced[{w, h}];
  // The transparency settings go on a copy, since the decoded picture also serves the other sizes.
  CxImage work(s.picture);
  work.SetTransIndex(0);
  work.SetTransColor(RGBQUAD{0, 0, 0, 0});
  if (!work.Thumbnail(w, h, RGBQUAD{255, 255, 255, 0}, &out)) out.Destroy();
  return out.IsValid() ? &out : nullptr;
}

}  // namespace

// ---- Colours -------------------------------------------------------------------------------

void CXListCtrl::GetCellColors(int row, int column, COLORREF& text, COLORREF& back) {
  // `text` and `back` come in holding defaults, and a branch changes just what it needs: an
  // unselected cell keeps its own text colour. A selected cell in an unfocused list without
  // LVS_SHOWSELALWAYS leaves both as they came.
  if (!m_hWnd) return;
  if (!IsWindowEnabled()) {
    text = disabledTextColor;
    back = disabledBackColor;
    return;
  }
  const COLORREF stripe = row % 2 == 0 ? evenRowColor : oddRowColor;
  const bool selected = (GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) != 0;
  const bool fullRow = (GetExtendedStyle() & LVS_EX_FULLROWSELECT) != 0;
  // Without full-row selection just column 0 shows the selection; the other cells of a selected
  // row keep their stripe.
  if (!selected || (!fullRow && column != 0)) {
    back = stripe;
    return;
  }
  if (::GetFocus() == m_hWnd) {
    text = selectionTextColor;
    back = selectionColor;
  } else if (GetStyle() & LVS_SHOWSELALWAYS) {
    text = textColor;
    back = fullRow ? RGB(236, 233, 216) : btnFace;
  }
}

namespace {

struct Colours {
  COLORREF text, back;
};

// Chooses the cell's colours, starting from the cell's own text colour (the
// engine's for owner data and cells without records) and the engine's
// background, and fills the cell with the background.
Colours BeginCell(CXListCtrl& list, CDC* dc, int row, int column, const CRect& rect) {
  Colours c{list.textColor, list.backColor};
  if (const CellData* cell = list.GetCellData(row, column)) c.text = cell->textColor;
  list.GetCellColors(row, column, c.text, c.back);
  // The drawing methods call this before their early returns, so a cell with nothing to show still
  // loses its old contents.
  dc->FillSolidRect(&rect, c.back);
  return c;
}

}  // namespace

// ---- Custom-draw stages and the dispatch ---------------------------------------------------

LRESULT CXListCtrl::OnPrePaintStage(NMLVCUSTOMDRAW*) { return CDRF_NOTIFYITEMDRAW; }

LRESULT CXListCtrl::OnItemPrePaintStage(NMLVCUSTOMDRAW* cd) {
  if ((GetStyle() & LVS_TYPEMASK) != LVS_REPORT) return CDRF_DODEFAULT;
  // Must come before the record lookup: owner-data rows are drawn from the column kind and the
  // cell text, and a missing record would otherwise skip the row.
  if (IsOwnerData()) return CDRF_NOTIFYSUBITEMDRAW;
  const int row = int(cd->nmcd.dwItemSpec);
  CellRow* records = GetRowRecords(row);
  if (!records) return CDRF_SKIPDEFAULT;
  // Cell 0 alone marks a group line. It is drawn across the row here, and skipping the default
  // also keeps the sub-item stage from running for this row.
  if (!records->cells.empty() && records->cells[0].kind == kCellGroupLine) {
    CDC* dc = CDC::FromHandle(cd->nmcd.hdc);
    if (dc) DrawGroupLine(dc, row);
    return CDRF_SKIPDEFAULT;
  }
  return CDRF_NOTIFYSUBITEMDRAW;
}

LRESULT CXListCtrl::OnSubItemPrePaintStage(NMLVCUSTOMDRAW* cd) {
  const int row = int(cd->nmcd.dwItemSpec);
  if (!IsOwnerData() && !GetRowRecords(row)) return CDRF_DODEFAULT;
  if (CDC* dc = CDC::FromHandle(cd->nmcd.hdc)) DrawCell(dc, row, cd->iSubItem);
  return CDRF_SKIPDEFAULT;
}

void CXListCtrl::DrawCell(CDC* dc, int row, int column) {
  if (!dc || !dc->m_hDC || !m_hWnd) return;
  CRect rect;
  if (!GetCellRect(row, column, LVIR_BOUNDS, rect)) return;
  SavedDC saved(dc->m_hDC);
  // Nothing a cell draws reaches its neighbours.
  dc->IntersectClipRect(&rect);
  // Owner data takes its drawing from the column's kind, so all rows of a column look alike; with
  // records, each cell has a kind of its own.
  if (IsOwnerData()) {
    const CString kind = GetColumnKind(column);
    if (kind == u"checkbox") DrawCheckBox(dc, row, column, rect);
    else if (kind == u"image") DrawImage(dc, row, column, rect);
    else DrawCellText(dc, row, column, rect);
    return;
  }
  const CellData* cell = GetCellData(row, column);
  // A cell whose control is not shown is drawn as plain text, whatever its kind.
  const int kind = cell ? (cell->controlShown ? cell->kind : int(kCellText)) : int(kCellText);
  const bool selected = (GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) != 0;
  switch (kind) {
    case kCellCheck: DrawCheckBox(dc, row, column, rect); break;
    case kCellEdit:
      // The one edit window is moved to the selected row's cell while painting; the text is drawn
      // as well, for when the field is not placed.
      if (selected) PlaceEditField(row, column, rect);
      DrawCellText(dc, row, column, rect);
      break;
    case kCellCombo:
      // The combo frame and arrow appear on selected rows; elsewhere the cell shows just its text.
      if (selected) DrawCombo(dc, row, column, rect);
      else DrawCellText(dc, row, column, rect);
      break;
    case kCellProgress: DrawProgress(dc, row, column, rect); break;
    case kCellImage: DrawImage(dc, row, column, rect); break;
    default: DrawCellText(dc, row, column, rect);
  }
}


// ---- Text, check box, progress, image, combo, edit -----------------------------------------

void CXListCtrl::DrawCellText(CDC* dc, int row, int column, CRect rect) {
  const Colours c = BeginCell(*this, dc, row, column, rect);
  const CString text = GetCellText(row, column);
  if (text.IsEmpty()) return;
  // Cell text is data, never a mnemonic: "&" shows as itself.
  UINT flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | (IsPathLike(text) ? DT_PATH_ELLIPSIS : DT_END_ELLIPSIS);
  // The header item's alignment decides, not the list column's. Left and right text keeps 5 pixels
  // from the edge; `rect` is a copy, so the caller's rectangle stays as it was.
  switch (HeaderItemOf(*this, column).justify) {
    case HDF_CENTER: flags |= DT_CENTER; break;
    case HDF_RIGHT:
      flags |= DT_RIGHT;
      rect.right -= 5;
      break;
    default: rect.left += 5;
  }
  bool bold = false, underline = false;
  if (!IsOwnerData()) {
    // A cell with a style of its own overrides the bold row: one that is merely underlined is not
    // bold there.
    if (const CellData* cell = GetCellData(row, column); cell && (cell->bold || cell->underline)) {
      bold = cell->bold != 0;
      underline = cell->underline != 0;
    } else {
      bold = row == boldRow;
    }
  }
  // Must outlive the DrawText below, since its destructor puts the old font back.
  DerivedFont font(dc->m_hDC, bold, underline);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(c.text);
  dc->SetBkColor(c.back);
  dc->DrawText(text, &rect, flags);
}

void CXListCtrl::DrawCheckMark(CDC* dc, const CRect& box) {
  PenScope pen(dc->m_hDC, RGB(0, 0, 0));
  const int l = box.left, t = box.top;
  // Seven upright strokes of three pixels each, as offsets from the box's corner. From right to
  // left their tops fall from 3 to 7 and rise again to 5, so the stroke at x 5, covering rows 7 to
  // 9, is the tip of the mark.
  static constexpr int kStrokes[7][2] = {{9, 3}, {8, 4}, {7, 5}, {6, 6}, {5, 7}, {4, 6}, {3, 5}};
  for (const auto& s : kStrokes) Line(dc->m_hDC, l + s[0], t + s[1], l + s[0], t + s[1] + 3);
}

void CXListCtrl::DrawCheckBox(CDC* dc, int row, int column, CRect rect) {
  const Colours c = BeginCell(*this, dc, row, column, rect);
  const int centre = (rect.top + rect.bottom) / 2;
  // A 16 by 16 box centred on the row: in a row from 0 to 20 the centre is 10 and the box spans 2
  // to 18.
  CRect box(rect.left + 5, centre - 8, rect.left + 5 + 16, centre + 8);
  if (IsOwnerData()) {
    const CString text = GetCellText(row, column);
    if (virtualCheckImage.IsValid()) {
      const int half = int(virtualCheckImage.GetWidth()) / 2, h = int(virtualCheckImage.GetHeight());
      // The picture holds two states side by side: the text "false" takes the left half, other
      // text the right one.
      const int sx = text == u"false" ? 0 : half;
      DrawPart(dc->m_hDC, virtualCheckImage, RECT{sx, 0, sx + half, h}, POINT{box.left, box.top});
    } else {
      dc->DrawEdge(&box, EDGE_SUNKEN, BF_RECT);
      if (text == u"true") DrawCheckMark(dc, box);
    }
    return;
  }
  const CellData* cell = GetCellData(row, column);
  const CString text = cell ? cell->text : CString();
  const int check = cell ? cell->check : -1;
  if (text.IsEmpty() && HeaderItemOf(*this, column).justify == HDF_CENTER) {
    // Together with the shift by 1 below this centres the box: in a cell 100 wide it starts at 41,
    // moves to 42 and ends at 58, around the middle at 50.
    box.MoveToX(rect.left + rect.Width() / 2 - 9);
  }
  box.OffsetRect(1, 0);
  // The cast gives null for a missing style and for one of another column kind; both fall back to
  // the drawn box.
  const auto* style = cell ? dynamic_cast<const CheckColumnStyle*>(cell->columnStyle) : nullptr;
  if (style && style->checkImage.IsValid()) {
    const CxImage& image = style->checkImage;
    const int w = int(image.GetWidth()), h = int(image.GetHeight());
    int x = rect.left;
    // `w` covers both states, so one state is w / 2 wide. For a picture 32 wide, right alignment
    // starts 16 before the edge and centring starts 8 before the middle.
    switch (ColumnJustify(*this, column)) {
      case LVCFMT_RIGHT: x = rect.right - w / 2; break;
      case LVCFMT_CENTER: x = (rect.left + rect.right) / 2 - w / 4; break;
      default: break;
    }
    const int sx = check != 0 ? w / 2 : 0;
    DrawPart(dc->m_hDC, image, RECT{sx, 0, sx + w / 2, h}, POINT{x, box.top});
  } else {
    dc->DrawEdge(&box, EDGE_SUNKEN, BF_RECT);
    if (check == 1) DrawCheckMark(dc, box);
  }
  if (!text.IsEmpty()) {
    CRect tr(box.right + 4, rect.top, rect.right, rect.bottom);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(c.text);
    dc->SetBkColor(c.back);
    dc->DrawText(text, &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
}

CString CXListCtrl::FormatProgressText(const CString& format, int percent) {
  // The default turns 42 into "42%". It is not empty itself, so this calls back just once.
  if (format.IsEmpty()) return FormatProgressText(u"%d%%", percent);
  // The page's text is never a printf format: one "%d" takes the percent,
  // "%%" is a percent sign, everything else shows as written.
  const std::u16string& f = format.str();
  std::u16string out;
  out.reserve(f.size() + 4);
  bool placed = false;
  for (std::size_t i = 0; i < f.size(); ++i) {
    // With 42, "%d of 100%%" becomes "42 of 100%". A second "%d", a "%" before another character
    // and a "%" at the very end are copied as they stand.
    if (f[i] == u'%' && i + 1 < f.size()) {
      if (f[i + 1] == u'%') {
        out += u'%';
        ++i;
        continue;
      }
      if (f[i + 1] == u'd' && !placed) {
        for (char ch : std::to_string(percent)) out += char16_t(ch);
        placed = true;
        ++i;
        continue;
      }
    }
    out += f[i];
  }
  return CString(std::move(out));
}

void CXListCtrl::DrawProgress(CDC* dc, int row, int column, CRect rect) {
  const Colours c = BeginCell(*this, dc, row, column, rect);
  const CellData* cell = GetCellData(row, column);
  const HDC h = dc->m_hDC;
  const int centre = (rect.top + rect.bottom) / 2;
  const int left = rect.left + 1, right = rect.right - 2, top = centre - 8, bottom = centre + 8;
  {
    PenScope pen(h, btnShadow);
    // The bottom line runs to right + 1, because the lines above it stop short of the lower right
    // corner pixel.
    Line(h, left, bottom, right + 1, bottom);
    Line(h, left, top, right, top);
    Line(h, left, top, left, bottom);
    Line(h, right, top, right, bottom);
  }
  const auto* style = cell ? dynamic_cast<const ProgressColumnStyle*>(cell->columnStyle) : nullptr;
  // The right and bottom of a rectangle are exclusive, so the fill stops just inside the frame
  // lines drawn at those coordinates.
  const CRect inside(left + 1, top + 1, right, bottom);
  if (style) {
    const FillSpec& f = style->background;
    CLuTools::FillEffect(h, f.method, inside, f.color1, f.color2, f.color3, f.granularity, f.colouring);
  } else {
    dc->FillSolidRect(&inside, RGB(224, 224, 224));
  }
  {
    PenScope pen(h, RGB(0, 0, 0));
    Line(h, inside.left, inside.top, inside.right, inside.top);
    Line(h, inside.left, inside.top, inside.left, inside.bottom);
  }
  // A percent outside 0..100 (a record written directly) never paints past the bar.
  const int progress = cell ? std::clamp(cell->progress, 0, 100) : 0;
  // At 0 percent neither a bar nor the text is drawn. It also covers a missing record, so `cell`
  // is not null below.
  if (progress <= 0) return;
  // In a cell from 0 to 105, left is 1 and right is 103, which leaves 100 pixels from x 3 on; 40
  // percent fills 3 to 43.
  const CRect filled(left + 2, top + 2, left + 2 + (right - (left + 2)) * progress / 100, bottom);
  if (style) {
    const FillSpec& f = style->bar;
    CLuTools::FillEffect(h, f.method, filled, f.color1, f.color2, f.color3, f.granularity, f.colouring);
  } else {
    dc->FillSolidRect(&filled, selectionColor);
  }
  if (!cell->progressTextShown) return;
  const CString text = FormatProgressText(cell->text, progress);
  // The text is drawn twice in this same rectangle under opposite clips: inverted over the filled
  // part, in the cell's colour over the rest. A letter across the bar's edge changes colour in its
  // middle, so both passes need equal flags and text.
  CRect tr(left + 1, top + 2, right - 1, bottom - 1);
  const UINT flags = DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX;
  dc->SetBkMode(TRANSPARENT);
  {
    SavedDC clip(h);
    dc->IntersectClipRect(&filled);
    dc->SetTextColor(CLuTools::InvertColor(c.back));
    dc->DrawText(text, &tr, flags);
  }
  {
    SavedDC clip(h);
    dc->IntersectClipRect(left, top, right + 1, bottom + 1);
    dc->ExcludeClipRect(&filled);
    dc->SetTextColor(c.text);
    dc->DrawText(text, &tr, flags);
  }
}

void CXListCtrl::DrawImage(CDC* dc, int row, int column, CRect rect) {
  BeginCell(*this, dc, row, column, rect);
  const int margin = header.itemMargin;
  const int left = rect.left + margin;
  if (rect.Width() < margin) return;
  PictureSource* source = nullptr;
  CString path;
  if (IsOwnerData()) {
    const CString text = GetCellText(row, column);
    if (text.IsEmpty()) return;
    // Owner data may give a bare name, which is looked up in the skin folder; a record's
    // `imagePath` is used as it stands.
    path = IsPathLike(text) ? text : fettle::getSkinFolder() + u"/" + text;
  } else {
    const CellData* cell = GetCellData(row, column);
    if (!cell) return;
    // A bitmap wins over a path: if its handle is no longer live, the cell stays empty and the
    // path is not tried.
    if (cell->bitmap) {
      // Only a live bitmap is shown; a stale or forged handle is no picture.
      source = BitmapSource(cell->bitmap);
      if (!source) return;
    } else {
      path = cell->imagePath;
    }
  }
  if (!source) {
    if (path.IsEmpty()) return;
    if (ClimbsOut(path)) {
      WarnRefusedPath(path);
      return;
    }
    source = FileSource(path);
    if (!source) return;
  }
  const long iw = long(source->picture.GetWidth()), ih = long(source->picture.GetHeight());
  if (iw <= 0 || ih <= 0) return;
  long w = 0, h = 0;
  // Both sizes must be positive for the style to count; with just one set, the picture's own size
  // is used.
  if (const auto* style = dynamic_cast<const ImageColumnStyle*>(GetColumnStyle(column));
      style && style->imageWidth > 0 && style->imageHeight > 0) {
    w = style->imageWidth;
    h = style->imageHeight;
  } else {
    // The picture shrinks to the row but is not enlarged: 64 by 32 in a row 16 high becomes 32 by
    // 16. The width is capped afterwards with the height kept, so a cell 20 wide squeezes it to 20
    // by 16.
    h = std::min<long>(rect.Height(), ih);
    w = std::min<long>(long(static_cast<long long>(iw) * h / ih), rect.Width());
  }
  if (w <= 0 || h <= 0) return;
  const HeaderItem hi = HeaderItemOf(*this, column);
  // A column closed to width 0 shows nothing, even when the style gives a fixed picture size.
  if (hi.ok && hi.width == 0) return;
  long x = left;
  switch (hi.justify) {
    case HDF_CENTER: x = left + (rect.right - left - w) / 2; break;
    case HDF_RIGHT: x = rect.right - w; break;
    default: break;
  }
  const long y = rect.top + (rect.Height() - h) / 2;
  if (const CxImage* picture = Reduced(*source, w, h)) picture->Draw(dc->m_hDC, x, y);
}

void CXListCtrl::PlaceEditField(int row, int column, const CRect& rect) {
  const CellData* cell = GetCellData(row, column);
  if (!cell || !cell->cellEditing || !editWnd || !editWnd->m_hWnd) return;
  // A field 16 high around the middle of the cell, two pixels in from either side.
  const CRect place(rect.left + 2, rect.CenterPoint().y - 8, rect.right - 2, rect.CenterPoint().y + 8);
  CRect now;
  editWnd->GetWindowRect(&now);
  ScreenToClient(&now);
  // Placing it again where it stands would only repaint it.
  if (now != place) editWnd->MoveWindow(place.left, place.top, place.Width(), place.Height(), TRUE);
  // This runs from painting, so showing and focusing, like the move above, are done only when the
  // field is not already in that state.
  if (!editWnd->IsWindowVisible()) editWnd->ShowWindow(SW_SHOW);
  if (::GetFocus() != editWnd->m_hWnd) editWnd->SetFocus();
}

void CXListCtrl::DrawCombo(CDC* dc, int row, int column, CRect rect) {
  BeginCell(*this, dc, row, column, rect);
  const HDC h = dc->m_hDC;
  const int centre = (rect.top + rect.bottom) / 2;
  const CRect box(rect.left + 1, centre - 10, rect.right - 2, centre + 10);
  {
    PenScope pen(h, btnShadow);
    Line(h, box.left, box.top, box.right, box.top);
    Line(h, box.left, box.bottom - 2, box.right, box.bottom - 2);
    Line(h, box.left, box.top, box.left, box.bottom - 2);
    Line(h, box.right, box.top, box.right, box.bottom - 1);
  }
  CRect inner = box;
  inner.DeflateRect(2, 2);
  dc->FillSolidRect(&inner, RGB(255, 255, 255));
  const CRect arrow(rect.right - 19, centre - 8, rect.right - 3, centre + 8);
  CellData* cell = GetCellData(row, column);
  if (!cell) return;
  CString text = GetCellText(row, column);
  // A cell without text takes the item at its index; the range test also covers an index of -1 and
  // a list that has since become shorter.
  if (text.IsEmpty() && cell->comboItems && cell->comboIndex >= 0 &&
      cell->comboIndex < int(cell->comboItems->size())) {
    text = (*cell->comboItems)[std::size_t(cell->comboIndex)];
    // Stored without a repaint of its own: this paint shows it.
    cell->text = text;
    SetItemText(row, column, text.GetString());
    // Looked up again, in case SetItemText led to the record being replaced or removed.
    if (!(cell = GetCellData(row, column))) return;
  }
  if (!text.IsEmpty()) {
    CRect tr(box.left + 2, box.top - 1, arrow.left - 1, box.bottom);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(textColor);
    dc->SetBkColor(backColor);
    dc->DrawText(text, &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  if (const auto* style = dynamic_cast<const ComboColumnStyle*>(cell->columnStyle)) {
    // Slice 1 of 4 is the arrow of an open combo, slice 0 that of a closed one.
    fettle::DrawStripSlice(h, style->arrowImage, 4, cell->dropped ? 1 : 0, arrow);
  }
  // The pop-up opens from painting: whoever sets `dropped` gets it at the cell's next paint, and a
  // list already open blocks a second one. It comes last because handlers may run while it opens,
  // and `cell` is not used here afterwards.
  if (cell->dropped && !comboList) OpenComboList(dc, row, column, box);
}

void CXListCtrl::OpenComboList(CDC* dc, int row, int column, const CRect& box) {
  CellData* cell = GetCellData(row, column);
  if (!cell || comboList) return;
  auto* list = new CXComboList(this);
  // Rows from a page are bounded: a pop-up of a sane height, no overflow.
  list->visibleRows = std::clamp(cell->comboRows, 1, kMaxDropRows);
  // The cell is noted before the window is created, so that code running during creation can
  // already find it.
  comboRow = row;
  comboColumn = column;
  comboRecords_ = GetRowRecords(row);
  // The pop-up overlaps the box by one pixel: with the box ending at 30 and 8 rows of 18, it spans
  // 29 to 173.
  CRect r(box.left, box.bottom - 1, box.right - 1, box.bottom - 1 + list->visibleRows * list->GetDropRowHeight());
  ClientToScreen(&r);
  // The pop-up is the engine's from here on: destroying the list deletes it.
  comboList = list;
  // Held in a local, since the control may be destroyed while the pop-up is being created.
  const HWND self = m_hWnd;
  if (!list->CreatePopup(r, this)) {
    // Unless a handler destroyed it meanwhile.
    if (comboList == list) {
      comboList = nullptr;
      delete list;
    }
    return;
  }
  // Alive comes first because the other two tests read members. Past this line the control, this
  // pop-up and the cell are known to exist, and `cell` is fresh.
  if (!Alive(self) || comboList != list || !(cell = GetCellData(row, column))) return;
  savedComboText.Empty();
  // The font is copied from the painting DC once and kept for later pop-ups; if that fails, the
  // flag stays clear and the next opening tries again.
  if (!comboFontMade) {
    LOGFONTW lf{};
    if (dc && ::GetObjectW(::GetCurrentObject(dc->m_hDC, OBJ_FONT), sizeof lf, &lf) && comboFont.CreateFontIndirect(&lf))
      comboFontMade = 1;
  }
  if (comboFontMade) list->SetDropFont(&comboFont);
  // The items as the list box holds them (empty ones left out).
  std::vector<CString> shown;
  if (const ComboItems* items = cell->comboItems)
    for (const CString& item : *items)
      if (!item.IsEmpty()) shown.push_back(item);
  // Positions in `shown` serve as list-box indices below: with the items "", "A" and "B", the text
  // "B" selects 1, not 2.
  for (const CString& item : shown) list->listBox.AddString(item.GetString());
  int selected = 0;
  // An empty cell takes the first item as its text, in the record and in the control alike.
  if (cell->text.IsEmpty()) {
    if (!shown.empty()) {
      cell->text = shown[0];
      SetItemText(row, column, shown[0].GetString());
    }
  } else {
    const auto it = std::find(shown.begin(), shown.end(), cell->text);
    // A text that no item equals highlights the first row, while the cell keeps its text.
    selected = it != shown.end() ? int(it - shown.begin()) : 0;
  }
  if (!shown.empty()) list->listBox.SetCurSel(selected);
  // What Escape puts back: the selected item, or a text no item equals as it was.
  savedComboText = cell->text;
  if (Alive(self) && comboList == list) list->ShowDropList(0);
}

// ---- Group lines ---------------------------------------------------------------------------

void CXListCtrl::DrawGroupLine(CDC* dc, int row) {
  CellRow* records = GetRowRecords(row);
  if (!dc || !records || records->cells.empty()) return;
  CRect rect;
  // Column 0's bounds: the whole row.
  if (!GetSubItemRect(row, 0, LVIR_BOUNDS, rect)) return;
  const CString label = records->cells[0].groupLabel;
  SavedDC saved(dc->m_hDC);
  dc->IntersectClipRect(&rect);
  // Measured with the font the label is drawn in below, so the line starts 4 pixels after the last
  // letter.
  const int w = label.IsEmpty() ? 0 : dc->GetTextExtent(label).cx;
  const int centre = (rect.top + rect.bottom) / 2;
  const CRect band(rect.left + w + 4, centre, rect.right, centre + 2);
  // A label that fills the row leaves no room, and no line is drawn. With a label 60 wide in a row
  // starting at 0, the line begins at 64.
  if (band.right > band.left) dc->FillSolidRect(&band, groupLineColor);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(RGB(0, 0, 0));
  dc->DrawText(label, &rect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

// ---- The empty and the disabled list -------------------------------------------------------

void CXListCtrl::DrawEmptyList(CDC* dc) {
  if (!dc || !dc->m_hDC || !m_hWnd) return;
  CRect area;
  // The window's rectangle in client coordinates also covers its borders, so left and top can be
  // negative.
  GetWindowRect(&area);
  ScreenToClient(&area);
  CHeaderCtrl* head = GetHeaderCtrl();
  if (head && head->m_hWnd && head->IsWindowVisible() && head->GetItemCount() > 0) {
    CRect item;
    if (head->GetItemRect(0, &item)) {
      head->ClientToScreen(&item);
      ScreenToClient(&item);
      // The area starts under the header when one is visible and has columns, so the text or
      // picture does not cover it.
      area.top = item.bottom;
    }
  }
  if (area.IsRectEmpty()) return;
  if (emptyImage.IsValid()) {
    // Only a picture larger than the area both ways is drawn once from the corner; one that is
    // larger in a single direction is still tiled.
    if (long(emptyImage.GetHeight()) > area.Height() && long(emptyImage.GetWidth()) > area.Width()) {
      emptyImage.Draw(dc->m_hDC, area.left, area.top);
    } else if (HBITMAP bmp = emptyImage.MakeBitmap(dc->m_hDC)) {
      CLuTools::FillExtRect(dc->m_hDC, area, bmp, emptyTileY, emptyTileX);
      ::DeleteObject(bmp);
    }
    return;
  }
  dc->FillSolidRect(&area, backColor);
  CRect tr = area;
  tr.top += 10;
  // Puts the DC's own font and colours back at the end; the stock font selected next must not be
  // deleted.
  SavedDC saved(dc->m_hDC);
  dc->SelectObject(::GetStockObject(ANSI_VAR_FONT));
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(textColor);
  dc->SetBkColor(backColor);
  dc->DrawText(kEmptyListText, -1, &tr, DT_CENTER | DT_WORDBREAK | DT_NOCLIP | DT_NOPREFIX);
}

void CXListCtrl::OnPaint() {
  const HWND self = m_hWnd;
  Default();
  // Default may run handlers that destroy the window, so Alive is asked before any member is used.
  // It has also validated the window, which is why the empty list is drawn through a client DC: a
  // paint DC would have nothing left to update.
  if (!Alive(self) || GetItemCount() > 0) return;
  CClientDC dc(this);
  DrawEmptyList(&dc);
}

BOOL CXListCtrl::OnEraseBkgnd(CDC* dc) {
  // Tested first, so a disabled list gets its colour whether or not it has rows.
  if (!IsWindowEnabled()) {
    CRect client;
    GetClientRect(&client);
    if (dc) dc->FillSolidRect(&client, disabledBackColor);
    return TRUE;
  }
  if (GetItemCount() > 0) return BOOL(Default());
  return TRUE;  // the empty list's paint covers the whole area
}
