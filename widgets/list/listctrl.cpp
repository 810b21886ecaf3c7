// CLuListCtrl. Sections: host contract (attributes, creation, layout,
// skin, language); the engine's operations and events; cells by column
// type; row objects; the owner-data cache; sorting; input (right button,
// keys, item changes, Enter); drops.
#include "widgets/list/listctrl.h"

#include <algorithm>
#include <cstdio>
#include <clocale>
#include <cwchar>
#include <locale.h>
#include <string>
#include <unordered_map>

#include "host/skin/language.h"
#include "host/tools/autofont.h"
#include "host/tools/lutools.h"
#include "script/events.h"
#include "widgets/kit/attributes.h"
#include "widgets/kit/droptarget.h"
#include "widgets/kit/skinpicture.h"
#include "widgets/list/listcol.h"

namespace fettle {
// Runs a report-style list view whose columns come from `column` child tags and whose events go to
// page script. CreateControl builds the window and its columns; SetCellValue and GetCellValue then
// translate between page text and typed cells by the column's kind. In owner-data mode a cache
// hint makes the page fill rowCache for a range of rows, and GetOwnerDataText answers from it.
// Page script may close the list, so the click, key and item handlers copy m_hWnd before firing
// and test that copy with IsWindow before they go on.
ListScriptCalls g_listScriptCalls;
}  // namespace fettle

namespace {

constexpr const char16_t* kSortColumnProp = u"SORT_COLUMN";
constexpr const char16_t* kSortDirectionProp = u"SORT_DIRECTION";

// The number itself is stored in the handle slot, so there is no object behind the property to
// free.
void SetIntProp(HWND h, const char16_t* name, int v) {
  ::SetPropW(h, name, reinterpret_cast<HANDLE>(std::intptr_t(v)));
}

// The high bit of GetKeyState means the key is down; the low bit is the toggle state and is masked
// out.
bool KeyDown(int vk) { return (::GetKeyState(vk) & 0x8000) != 0; }
bool ShiftDown() { return KeyDown(VK_SHIFT) || KeyDown(VK_LSHIFT) || KeyDown(VK_RSHIFT); }
bool CtrlDown() { return KeyDown(VK_CONTROL) || KeyDown(VK_LCONTROL) || KeyDown(VK_RCONTROL); }

// A path the page gave whole: absolute ("/..."), or with a drive or scheme (":").
bool IsWholePath(const CString& text) { return text.Find(u':') >= 0 || (!text.IsEmpty() && text[0] == u'/'); }

// A picture file as a bitmap the header may own; null when it gives no image.
HBITMAP LoadBitmapFile(const CString& path) {
  // The CxImage is local, so the returned bitmap is all that remains of the picture, and the
  // caller must delete it or hand it on.
  CxImage image;
  if (!fettle::LoadSkinPicture(image, path) || !image.IsValid()) return nullptr;
  return image.MakeBitmap(nullptr);
}

// The collation key of a text in the process's locale.
std::wstring CollationKey(const CString& text) {
  std::wstring wide;
  wide.reserve(std::size_t(text.GetLength()));
  const std::u16string& s = text.str();
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    // A surrogate pair is joined into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) +
    // 0x200 = 0x1F600. A surrogate without its partner is passed through unchanged.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    }
    wide.push_back(wchar_t(c));
  }
  // The user's collation (LC_ALL, LC_COLLATE, LANG), without touching the process's locale.
  static const locale_t collation = [] {
    // Built once, on the first call, and kept for the life of the process. If the user's locale
    // cannot be loaded, the "C" collation takes its place.
    locale_t l = ::newlocale(LC_COLLATE_MASK, "", locale_t(0));
    return l ? l : ::newlocale(LC_COLLATE_MASK, "C", locale_t(0));
  }();
  if (!collation) return wide;
  // The first call only measures the key, without its terminator. The second is given n + 1,
  // because the terminating null lands in the slot std::wstring already keeps after its last
  // character. If the text cannot be transformed, the plain wide text serves as the key.
  const std::size_t n = ::wcsxfrm_l(nullptr, wide.c_str(), 0, collation);
  if (n == std::size_t(-1)) return wide;
  std::wstring key(n, L'\0');
  ::wcsxfrm_l(key.data(), wide.c_str(), n + 1, collation);
  return key;
}

// Lives on SortRowsByText's stack for the length of one SortItems call. Keys are worked out once
// per row beforehand, so a comparison is a plain string compare and not a fresh collation.
struct TextSortContext {
  std::unordered_map<LPARAM, std::wstring> keys;
  bool ascending;
};

// The arguments are the rows' item data, not their indexes. Descending order negates the sign, so
// equal texts still compare as 0 in both directions.
int CompareByKey(LPARAM a, LPARAM b, LPARAM context) {
  auto* ctx = reinterpret_cast<TextSortContext*>(context);
  const std::wstring& ka = ctx->keys[a];
  const std::wstring& kb = ctx->keys[b];
  const int c = ka.compare(kb);
  const int sign = c < 0 ? -1 : c > 0 ? 1 : 0;
  return ctx->ascending ? sign : -sign;
}

}  // namespace

// ---- Host contract -----------------------------------------------------------------------------

CLuListCtrl::CLuListCtrl() { styleClass = u"listctrl"; }

// The drop target holds a raw pointer to this list, so it is released first. The window is
// destroyed here, while the members still exist, because OnDestroyList uses them.
CLuListCtrl::~CLuListCtrl() {
  dropTarget_.reset();
  ClearCache();
  if (m_hWnd) DestroyWindow();
}

// Messages without an entry here go on to the CXListCtrl map. A handler that takes a message over
// must call Default or the base method itself if the list view is still to see it.
const platform::mfc::MessageMap& CLuListCtrl::GetThisMessageMap() {
  using namespace platform::mfc;
  static const MessageMap map(&CXListCtrl::GetThisMessageMap, {
      On<WM_DESTROY>(&CLuListCtrl::OnDestroyList),
      On<WM_RBUTTONDOWN>(&CLuListCtrl::OnRButtonDown),
      On<WM_KEYDOWN>(&CLuListCtrl::OnListKeyDown),
      On<WM_WINDOWPOSCHANGED>(&CLuListCtrl::OnWindowPosChanged),
      NotifyReflect(LVN_ITEMCHANGED, &CLuListCtrl::OnItemChanged),
      Message(LVM_SORTITEMS, &CLuListCtrl::OnSortItems),
  });
  return map;
}

// The list ends in a null pointer, so a reader can walk it without a count. An attribute newly
// read by this class belongs here too, spelled exactly as in its Get call.
const char16_t* const* CLuListCtrl::AttributesRead() const {
  static const char16_t* const names[] = {
      u"itemHeight", u"itemWidth", u"headHeight", u"highlight", u"highlight-text", u"background-color",
      u"listctrl-font-color", u"disable-text-color", u"disable-background-color", u"odd-color", u"even-color",
      u"group-color", u"tile-x", u"tile-y", u"extendcolumn", u"defaultsort", u"CacheCount", u"ondropfile",
      u"ondropfile_new", u"v_GetItemText", u"v_SetItemText", u"v_CacheData", u"GetDragFileList",
      u"PrepareDragedFile", u"virtuallist", u"showheader", u"single-sel", u"showalways", u"border", u"gridline",
      u"listctrltooltip", u"drawmethod", u"color1", u"color2", u"color3", u"granularity", u"coloring",
      u"lockheader", u"font-family", u"header-topMargin", u"vcheckbox_image", u"sort-icon", u"image",
      u"emptyimage", u"refreshGroupLabel", u"onitemclick", u"onsubitemclick", u"oncolumnclick", u"ondoubleclick",
      u"onrightclick", u"itemchange", u"OnEnter", u"OnCtrlA", u"OnCtrlI", u"OnDelKeyDown", nullptr,
  };
  return names;
}

void CLuListCtrl::ReadColours() {
  using namespace fettle::attr;
  ColorIfSet(*this, u"highlight", selectionColor);
  ColorIfSet(*this, u"highlight-text", selectionTextColor);
  // Must come before odd-color and even-color: the background fills both row colours, and those
  // two attributes then override one or both. With only odd-color given, even rows keep the
  // background colour.
  if (ColorIfSet(*this, u"background-color", backColor)) oddRowColor = evenRowColor = backColor;
  ColorIfSet(*this, u"listctrl-font-color", textColor);
  ColorIfSet(*this, u"disable-text-color", disabledTextColor);
  ColorIfSet(*this, u"disable-background-color", disabledBackColor);
  ColorIfSet(*this, u"odd-color", oddRowColor);
  ColorIfSet(*this, u"even-color", evenRowColor);
  ColorIfSet(*this, u"group-color", groupLineColor);
}

int CLuListCtrl::preCreateControl() {
  using namespace fettle::attr;
  CLuWidget::preCreateControl();
  IntIfSet(*this, u"itemHeight", rowImageHeight);
  IntIfSet(*this, u"itemWidth", rowImageWidth);
  IntIfSet(*this, u"headHeight", headerFontSize);
  ReadColours();
  IntIfSet(*this, u"tile-x", emptyTileX);
  IntIfSet(*this, u"tile-y", emptyTileY);
  IntIfSet(*this, u"extendcolumn", extendColumn);
  defaultSort = IsTrue(*this, u"defaultsort");
  IntIfSet(*this, u"CacheCount", cacheCount);
  dropFileHandler = Get(u"ondropfile", true);
  newDropFileHandler = Get(u"ondropfile_new", true);
  getItemTextHandler = Get(u"v_GetItemText", true);
  setItemTextHandler = Get(u"v_SetItemText", true);
  cacheDataHandler = Get(u"v_CacheData", true);
  // Naming a GetDragFileList function is what switches dragging on; there is no separate attribute
  // for it.
  dragEnabled = Get(u"GetDragFileList", true).IsEmpty() ? 0 : 1;
  return 0;
}

int CLuListCtrl::CreateControl() {
  using namespace fettle::attr;
  CLuWidget::CreateControl();
  if (m_hWnd) return 0;
  CWnd* parentWnd = ParentWnd();
  if (!parentWnd) return 0;
  DWORD style = WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | LVS_EDITLABELS | LVS_REPORT;
  // LVS_OWNERDATA can only be chosen when a list view is created, so the mode is settled here for
  // the window's whole life.
  if (IsTrue(*this, u"virtuallist")) {
    style |= LVS_OWNERDATA;
    virtualRequested = true;
  }
  if (Get(u"showheader") == u"false") style |= LVS_NOCOLUMNHEADER;
  if (IsTrue(*this, u"single-sel")) style |= LVS_SINGLESEL;
  if (IsNotFalse(*this, u"showalways")) style |= LVS_SHOWSELALWAYS;
  const DWORD exStyle = IsTrue(*this, u"border") ? WS_EX_CLIENTEDGE : 0;
  if (!CreateEx(exStyle, style, WidgetRect(), parentWnd, controlId)) return 0;
  ShowWindow(visible ? SW_SHOW : SW_HIDE);
  EnableWindow(enabled);

  DWORD ex = LVS_EX_FULLROWSELECT;
  // An owner-data list goes without sub-item images and info tips. IsOwnerData decides from here
  // on which of the two row models applies.
  if (!IsOwnerData()) ex |= LVS_EX_SUBITEMIMAGES | LVS_EX_INFOTIP;
  if (IsNotFalse(*this, u"gridline")) ex |= LVS_EX_GRIDLINES;
  SetExtendedStyle(ex);

  CreateColumns();
  // In report view the small image list sets the row height, so this image list makes the rows
  // itemHeight tall even when no cell shows an icon from it.
  rowImages.Create(rowImageWidth, rowImageHeight, ILC_COLOR24, 0, 1);
  SetImageList(&rowImages, LVSIL_SMALL);
  if (IsOwnerData()) SetItemCount(0);
  ApplyHeaderSettings();
  if (!dropFileHandler.IsEmpty() || !newDropFileHandler.IsEmpty()) RegisterDropTarget();
  SetIntProp(m_hWnd, kSortColumnProp, 0);
  SetIntProp(m_hWnd, kSortDirectionProp, 1);
  return 0;
}

int CLuListCtrl::ColumnChildCount() const {
  int n = 0;
  for (int i = 0; i < GetChildCount(); ++i)
    if (dynamic_cast<CLuListCol*>(GetChild(i))) ++n;
  return n;
}

// Counts only the CLuListCol children, so other tags in between do not shift the index: with
// children text, A, B, Column(1) is B. Gives null for a negative index or one past the last
// column. Each call walks the children and the result stays owned by the tree.
CLuListCol* CLuListCtrl::Column(int index) const {
  if (index < 0) return nullptr;
  for (int i = 0; i < GetChildCount(); ++i) {
    auto* c = dynamic_cast<CLuListCol*>(GetChild(i));
    if (c && index-- == 0) return c;
  }
  return nullptr;
}

void CLuListCtrl::CreateColumns() {
  const int n = ColumnChildCount();
  for (int i = 0; i < n; ++i) {
    CLuListCol* c = Column(i);
    // Position among the column children becomes both sub-item and display order, which is what
    // lets Column(i) stand for list view column i elsewhere.
    c->column.cx = c->width > 0 ? c->width : 100;
    c->column.iSubItem = i;
    c->column.iOrder = i;
    InsertColumn(i, &c->column);
  }
  // Win32's list view treats the column inserted at index 0 as left-aligned, so the first record
  // is applied once more, with its format, after insertion.
  if (CLuListCol* first = Column(0)) SetColumn(0, &first->column);
}

void CLuListCtrl::ApplyHeaderSettings() {
  using namespace fettle::attr;
  IntIfSet(*this, u"drawmethod", header.fillMethod);
  ColorIfSet(*this, u"color1", header.color1);
  ColorIfSet(*this, u"color2", header.color2);
  ColorIfSet(*this, u"color3", header.color3);
  int n = 0;
  // The low byte alone reaches the header, so 256 becomes 0. When the attribute is not set, n is
  // ignored and the header keeps its value.
  if (IntIfSet(*this, u"granularity", n)) header.granularity = n & 0xFF;
  if (IntIfSet(*this, u"coloring", n)) header.colouring = n & 0xFF;
  header.locked = IsTrue(*this, u"lockheader");
  const CString face = Get(u"font-family");
  auto* font = face.IsEmpty() ? new CAutoFont() : new CAutoFont(face);
  InitFontObject(font);
  header.SetLabelFont(font);
  IntIfSet(*this, u"header-topMargin", header.labelTopMargin);
}

int CLuListCtrl::DoLayout() {
  if (!m_hWnd) return 0;
  PlaceWindow();
  if (parent && GetItemCount() > 0) {
    // Takes the list's rectangle out of the region its parent will repaint, so the parent does not
    // paint over rows already on screen. An empty list skips this and leaves the area to the
    // parent.
    if (CRgn* rgn = parent->getInvalidateRgn(); rgn && rgn->GetSafeHandle()) {
      CRgn mine;
      mine.CreateRectRgn(left, top, left + width, top + height);
      rgn->CombineRgn(rgn, &mine, RGN_DIFF);
    }
  }
  const int columns = GetColumnCount();
  if (extendColumn >= 0 && extendColumn < columns) {
    CRect client;
    GetClientRect(&client);
    int others = 0;
    for (int i = 0; i < columns; ++i)
      if (i != extendColumn) others += GetColumnWidth(i);
    CLuListCol* c = Column(extendColumn);
    // Starts from the mark-up width, not the current one, so a column stretched earlier can shrink
    // again. With own 100 and others 300, a client width of 500 gives 200, while 350 gives
    // max(100, 50) = 100.
    const int own = c ? (c->width > 0 ? c->width : 100) : GetColumnWidth(extendColumn);
    SetColumnWidth(extendColumn, std::max(own, client.Width() - others));
  }
  // The list view places its own header; a hidden header stays hidden.
  if (header.m_hWnd && !(GetStyle() & LVS_NOCOLUMNHEADER)) {
    CRect client;
    GetClientRect(&client);
    WINDOWPOS pos{};
    HDLAYOUT layout{&client, &pos};
    // Layout fills pos with the place the header should take inside the client rectangle; nothing
    // moves until SetWindowPos applies it.
    if (header.Layout(&layout))
      header.SetWindowPos(CWnd::FromHandle(pos.hwndInsertAfter), pos.x, pos.y, pos.cx, pos.cy,
                          pos.flags | SWP_SHOWWINDOW);
  }
  return 0;
}

void CLuListCtrl::LoadHeaderBitmaps() {
  if (!header.m_hWnd) return;
  const int n = header.GetItemCount();
  for (int pos = 0; pos < n; ++pos) {
    const int item = header.OrderToIndex(pos);
    CLuListCol* c = Column(pos);
    if (!c || c->headImage.IsEmpty()) continue;
    HBITMAP bitmap = LoadBitmapFile(fettle::SkinFile(c->headImage));
    if (!bitmap) continue;
    HDITEMW old{};
    old.mask = HDI_BITMAP;
    header.GetItem(item, &old);
    HDITEMW hd{};
    hd.mask = HDI_BITMAP;
    hd.hbm = bitmap;
    // Ownership passes to the header only when SetItem succeeds. Then the bitmap it replaced is
    // deleted here; otherwise the new one is, so neither outcome leaks a bitmap.
    if (header.SetItem(item, &hd)) {
      if (old.hbm) ::DeleteObject(old.hbm);
    } else {
      ::DeleteObject(bitmap);
    }
  }
}

int CLuListCtrl::LoadSkin(bool reloadImages, bool skinnedLook) {
  using namespace fettle::attr;
  if (m_hWnd) {
    struct Picture {
      const char16_t* attribute;
      CxImage* target;
    };
    const Picture pictures[] = {
        {u"vcheckbox_image", &virtualCheckImage},
        {u"sort-icon", &header.sortIcon},
        {u"image", &header.backgroundImage},
        {u"emptyimage", &emptyImage},
    };
    for (const Picture& p : pictures) {
      // An absent attribute leaves the current picture alone. One that is present but empty still
      // goes through the load, yet raises no warning.
      if (!Present(*this, p.attribute)) continue;
      const CString file = fettle::SkinFile(Get(p.attribute));
      if (!fettle::LoadSkinPicture(*p.target, file) && !Get(p.attribute).IsEmpty())
        fettle::WarnUnreadablePicture(*this, file);
    }
    LoadHeaderBitmaps();
  }
  CLuWidget::LoadSkin(reloadImages, skinnedLook);
  if (m_hWnd) {
    SetBkColor(backColor);
    Invalidate();
    if (header.m_hWnd) header.Invalidate();
  }
  return 0;
}

int CLuListCtrl::RefreshLanguage() {
  CLuWidget::RefreshLanguage();
  if (!m_hWnd) return 0;
  const int n = GetColumnCount();
  for (int i = 0; i < n; ++i) {
    CLuListCol* c = Column(i);
    if (!c) continue;
    // Parents refresh before their children: the column reads its label now.
    c->RefreshLanguage();
    // Only the text is sent, so a width or order changed since creation is kept. The pointer must
    // be taken after the column's refresh, which may have moved the label's buffer.
    LVCOLUMNW text{};
    text.mask = LVCF_TEXT;
    text.pszText = c->column.pszText;
    SetColumn(i, &text);
  }
  if (fettle::attr::IsTrue(*this, u"refreshGroupLabel") && !IsOwnerData()) {
    const int rows = GetItemCount();
    for (int r = 0; r < rows; ++r) {
      // Group labels are looked up again from the key kept in the row's first cell. A cell without
      // a key keeps its label as it is.
      CellData* cell = GetCellData(r, 0);
      if (cell && !cell->groupLabelKey.IsEmpty()) cell->groupLabel = LoadQuorString(cell->groupLabelKey);
    }
  }
  Invalidate();
  return 0;
}

void CLuListCtrl::OnDestroyList() {
  // Runs while the window handle is still valid, before the base class does its own clean-up.
  // Resetting again in the destructor then finds nothing left to do.
  dropTarget_.reset();
  ClearCache();
  CXListCtrl::OnDestroy();
}

void CLuListCtrl::OnWindowPosChanged(WINDOWPOS*) {
  const HWND self = m_hWnd;
  // The list view handles the move first; left, top, width and height are then copied from the
  // real window, in parent coordinates, so the widget's fields follow moves that did not come from
  // DoLayout.
  Default();
  if (!::IsWindow(self)) return;
  CRect r;
  GetWindowRect(&r);
  if (CWnd* p = GetParent()) p->ScreenToClient(&r);
  left = r.left;
  top = r.top;
  width = r.Width();
  height = r.Height();
}

// ---- The engine's operations and events --------------------------------------------------------

void CLuListCtrl::OnRowClick(int row, int column) {
  fettle::FireEventA(this, nullptr, u"onitemclick", "ii", row, column);
}

void CLuListCtrl::OnCellClick(int row, int column) {
  fettle::FireEventA(this, nullptr, u"onsubitemclick", "ii", row, column);
}

void CLuListCtrl::OnRowDoubleClick(int row, int second) {
  fettle::FireEventWithThis(this, nullptr, u"ondoubleclick", u"ii", row, second);
}

// Direction 1 is ascending and 0 descending. A first click on column 2 gives 1, a second click
// flips it to 0, and a click on column 3 starts at 1 again. Without defaultSort no rows move here,
// and the page gets the column with the direction unchanged.
void CLuListCtrl::OnHeaderClick(int column) {
  if (column == -1) return;
  if (defaultSort) {
    if (column == sortColumn) {
      sortDirection = 1 - sortDirection;
    } else {
      sortDirection = 1;
      sortColumn = column;
    }
    header.sortColumn = sortColumn;
    header.sortDirection = sortDirection;
    if (header.m_hWnd) {
      header.Invalidate();
      // Paints the header at once, so the new sort mark shows before a sort that may take a while.
      header.UpdateWindow();
    }
    const HWND self = m_hWnd;
    SortRowsByText(sortColumn, sortDirection == 1);
    if (!::IsWindow(self)) return;
  }
  fettle::FireEventA(this, scriptObject, u"oncolumnclick", "ii", column, sortDirection);
}

CString CLuListCtrl::GetColumnKind(int column) {
  CLuListCol* c = Column(column);
  return c ? c->type : CString();
}

ColumnStyle* CLuListCtrl::GetColumnStyle(int column) {
  CLuListCol* c = Column(column);
  return c ? c->StyleRecord() : nullptr;
}

void CLuListCtrl::GetOwnerDataRange(int& first, int& last) {
  first = cacheFirst_;
  last = cacheLast_;
}

CString CLuListCtrl::GetOwnerDataText(int row, int column) {
  // The cache is asked first, then the page function. Columns count from 0 and parser fields from
  // 1, so column 2 reads field 3. A row with too few fields falls through to the page function,
  // and the fixed text is used when that gives nothing either.
  auto it = rowCache.find(row);
  if (it != rowCache.end() && it->second && column >= 0 && it->second->GetCount() > column)
    return it->second->GetField(column + 1);
  if (!getItemTextHandler.IsEmpty() && fettle::g_listScriptCalls.getItemText) {
    CString text;
    if (fettle::g_listScriptCalls.getItemText(this, getItemTextHandler, row, column, text)) return text;
  }
  return u"Empty";
}

void CLuListCtrl::SetOwnerDataText(int row, int column, const CString& text) {
  // The edit goes to the page alone: rowCache is not touched, so the page must update the cached
  // field itself for the new text to show.
  if (setItemTextHandler.IsEmpty()) return;
  const lumen::ScriptArg values[] = {lumen::MakeScriptArg(row), lumen::MakeScriptArg(column),
                                     lumen::MakeScriptArg(text.GetString())};
  fettle::CallPageFunction(setItemTextHandler, nullptr, "iis", values, 3, true);
}

bool CLuListCtrl::GetDragFileList(std::vector<CString>& paths) {
  const CString name = Get(u"GetDragFileList", true);
  if (name.IsEmpty()) return false;
  // True means that a function is named, not that it gave any files. The fallback call has no way
  // to return paths, so the vector is then left as it came.
  if (fettle::g_listScriptCalls.dragFileList) fettle::g_listScriptCalls.dragFileList(this, name, paths);
  else fettle::CallPageFunction(name, nullptr);
  return true;
}

bool CLuListCtrl::PrepareDragedFile() {
  const CString name = Get(u"PrepareDragedFile", true);
  if (name.IsEmpty()) return false;
  fettle::CallPageFunction(name, nullptr);
  return true;
}

// ---- Cells by column type ------------------------------------------------------------------------

int CLuListCtrl::SetCellValue(int row, int column, const CString& text, bool insert) {
  if (!m_hWnd) return -1;
  int result = row;
  if (column == 0 && insert) {
    // InsertRow may place the row somewhere other than asked, so the index it returns is used from
    // here on and is what the caller gets back.
    result = InsertRow(row, text);
    row = result;
  }
  CLuListCol* col = Column(column);
  CellData* cell = GetCellData(row, column);
  // Reached after a possible insert, so -1 does not prove that the list is unchanged.
  if (!col || !cell) return -1;
  cell->columnStyle = col->StyleRecord();
  cell->bold = col->bold ? 1 : 0;
  cell->underline = col->underline ? 1 : 0;
  using K = CLuListCol::Kind;
  switch (col->GetKind()) {
    case K::kText:
      SetCellText(row, column, text);
      cell = GetCellData(row, column);
      if (cell) cell->kind = kCellText;
      break;
    case K::kEdit:
      cell->kind = kCellEdit;
      SetCellEditable(row, column);
      SetCellText(row, column, text);
      break;
    case K::kCheckBox:
      cell->kind = kCellCheck;
      SetCellText(row, column, CString());
      // Only the exact text "true" checks the box; "1" or "TRUE" leaves it clear. The cell's text
      // is emptied, and GetCellValue rebuilds "true" or "false" from the check state.
      SetCellCheck(row, column, text == u"true" ? 1 : 0);
      break;
    case K::kCombo: {
      cell->kind = kCellCombo;
      ComboColumnStyle* combo = col->ComboStyle();
      // The text is read as a choice's index, so "2" selects the third entry. Empty text selects
      // the column's defindex.
      const int index = !text.IsEmpty() ? platform::wtoi(text) : (combo ? combo->defaultIndex : 0);
      if (combo) SetCellCombo(row, column, 1, combo->items, combo->rows, index);
      SetCellText(row, column, text);
      break;
    }
    case K::kImage: {
      cell->kind = kCellImage;
      const ImageColumnStyle* image = col->ImageStyle();
      CString path;
      // A whole path is used as given and anything else is looked up in the skin folder, with
      // empty text standing for defimage. If the resulting file does not exist, nullimage takes
      // its place.
      if (IsWholePath(text)) path = text;
      else path = fettle::SkinFile(text.IsEmpty() && image ? image->defaultImage : text);
      if (!CLuTools::FileExist(path) && image) path = fettle::SkinFile(image->missingImage);
      SetCellImagePath(row, column, path);
      if (!text.IsEmpty() && text.Find(u'.') < 0) {
        // A bitmap handle written as a decimal number: only a live one, and the caller keeps it.
        const auto handle = reinterpret_cast<HBITMAP>(std::intptr_t(platform::wtoi(text)));
        if (::GetObjectType(handle) == OBJ_BITMAP) SetCellBitmap(row, column, handle, false);
      }
      // Mode 2 shows the path as the cell's text, mode 1 leaves the text alone, and any other
      // value, including the default for a missing style, clears it.
      const int mode = image ? image->textMode : 0;
      if (mode == 2) SetCellText(row, column, path);
      else if (mode != 1) SetCellText(row, column, CString());
      break;
    }
    case K::kProgress:
      cell->kind = kCellProgress;
      ShowCellProgress(row, column, 1);
      SetCellProgress(row, column, platform::wtoi(text));
      break;
    // Only the style pointer, bold, underline and text colour are set for such a cell; the text
    // passed in is dropped, and GetCellValue returns an empty string.
    case K::kOther:
      break;
  }
  if (col->hasTextColor) {
    if (CellData* c = GetCellData(row, column)) c->textColor = col->textColor;
  }
  return result;
}

CString CLuListCtrl::GetCellValue(int row, int column) {
  CLuListCol* col = Column(column);
  // A negative column is caught by Column returning null, so just the upper bound needs its own
  // test.
  if (!m_hWnd || !col || row < 0 || row >= GetItemCount() || column >= GetColumnCount()) return CString();
  using K = CLuListCol::Kind;
  switch (col->GetKind()) {
    case K::kText:
    case K::kEdit:
    case K::kCombo:
      return GetCellText(row, column);
    case K::kCheckBox:
      return GetCellCheck(row, column) != 0 ? CString(u"true") : CString(u"false");
    case K::kImage:
      return GetCellImagePath(row, column);
    case K::kProgress: {
      CString s;
      s.Format(u"%d", GetCellProgress(row, column));
      return s;
    }
    case K::kOther:
      break;
  }
  return CString();
}

// ---- Row objects ---------------------------------------------------------------------------------

bool CLuListCtrl::SetRowObject(int row, JSObject* obj) {
  CellRow* records = GetRowRecords(row);
  if (!records) return false;
  // The earlier object is let go before anything else, so a null obj simply clears the row, and a
  // failed rooting leaves it with none.
  records->attachment.reset();
  if (!obj) return true;
  // The collector is given the slot's address, so the slot sits on the heap, where it stays put
  // while row records move. The deleter unroots before freeing it, and runs when the last holder
  // of the attachment goes away, for instance with its row.
  auto* slot = new JSObject*(obj);
  if (!fettle::RootObject(slot)) {
    delete slot;
    return false;
  }
  records->attachment = std::shared_ptr<void>(slot, [](void* p) {
    auto* rooted = static_cast<JSObject**>(p);
    fettle::UnrootObject(rooted);
    delete rooted;
  });
  return true;
}

// The returned object is kept alive by the row's root. A caller that holds it past the row's
// removal or the next SetRowObject needs a root of its own.
JSObject* CLuListCtrl::GetRowObject(int row) const {
  auto* self = const_cast<CLuListCtrl*>(this);
  CellRow* records = self->GetRowRecords(row);
  if (!records || !records->attachment) return nullptr;
  return *static_cast<JSObject**>(records->attachment.get());
}

// ---- The owner-data cache ------------------------------------------------------------------------

void CLuListCtrl::OnOwnerDataCacheHint(int first, int last) {
  if (cacheDataHandler.IsEmpty()) return;
  // A hint that lies inside the cached range costs nothing. cacheFirst_ is -1 while the cache is
  // empty, so the last test keeps an empty cache from counting as a match.
  if (first >= cacheFirst_ && last <= cacheLast_ && cacheFirst_ >= 0) return;
  ClearCache();
  // In 64 bits, so a CacheCount near the integer limit cannot wrap; a
  // negative one fetches no spare rows.
  const long long count = GetItemCount(), spare = std::max(cacheCount, 0);
  // With CacheCount 50, a hint of 100 to 120 in 1000 rows caches 75 to 125. A hint of 100 to 160
  // is taller than that, so the end becomes 160 + 25 = 185.
  long long start = first - spare / 2;
  long long end = start + spare;
  // The whole hint is cached, however tall the list, with rows to spare below.
  if (end < last) end = last + spare / 2;
  // At the end of the list the spare rows go above instead: with 110 rows and a hint of 100 to
  // 109, the end drops to 109 and the start moves from 75 to 25.
  if (end >= count) {
    end = count - 1;
    start -= spare;
  }
  if (start < 0) start = 0;
  // The range is stored before the page is called, so the page function can already rely on it
  // while it fills the rows.
  cacheFirst_ = int(start);
  cacheLast_ = int(end);
  if (fettle::g_listScriptCalls.cacheData) {
    fettle::g_listScriptCalls.cacheData(this, cacheDataHandler, cacheFirst_, cacheLast_);
  } else {
    const lumen::ScriptArg values[] = {lumen::MakeScriptArg(cacheFirst_), lumen::MakeScriptArg(cacheLast_)};
    fettle::CallPageFunction(cacheDataHandler, nullptr, "ii", values, 2, true);
  }
}

void CLuListCtrl::SetCachedRow(int row, const CString& values) {
  // Replaces the whole row. Values are split at commas, so "a,b,c" fills columns 0 to 2.
  rowCache[row] = std::make_unique<CQStringParser>(values, u',');
}

// Only the list's own columns: a field past them is never shown, and
// filling every field up to a made-up column could exhaust memory.
bool CLuListCtrl::IsListColumn(int column) { return m_hWnd && column >= 0 && column < GetColumnCount(); }

void CLuListCtrl::SetCachedField(int row, int column, const CString& text) {
  auto it = rowCache.find(row);
  // Rows outside the cache are ignored, not created; the page supplies them when a later hint
  // asks. Nothing is redrawn here, unlike in SetCachedColumn.
  if (it == rowCache.end() || !it->second || !IsListColumn(column)) return;
  it->second->SetField(column + 1, text);
}

void CLuListCtrl::SetCachedColumn(int column, const CString& text) {
  if (!IsListColumn(column)) return;
  for (auto& [row, parser] : rowCache)
    if (parser) parser->SetField(column + 1, text);
  if (m_hWnd && cacheFirst_ >= 0 && cacheLast_ >= cacheFirst_) RedrawItems(cacheFirst_, cacheLast_);
}

void CLuListCtrl::ClearCache() {
  rowCache.clear();
  // The range must be reset together with the rows, or the next hint inside the old range would be
  // taken as already cached.
  cacheFirst_ = cacheLast_ = -1;
}

// ---- Sorting -------------------------------------------------------------------------------------

LRESULT CLuListCtrl::OnSortItems(WPARAM, LPARAM) {
  // With the widget's own sorting the engine's sort would only be undone.
  if (defaultSort && !inSort_) return TRUE;
  return Default();
}

void CLuListCtrl::SortRowsByText(int column, bool ascending) {
  if (!m_hWnd || IsOwnerData()) return;
  TextSortContext ctx;
  ctx.ascending = ascending;
  const int n = GetItemCount();
  ctx.keys.reserve(std::size_t(n));
  for (int i = 0; i < n; ++i) {
    const LPARAM data = LPARAM(GetItemData(i));
    // The item data is the address of the row's record, which makes it a unique map key and gives
    // the text without a query per cell. A row with too few cells sorts as empty text.
    const CellRow* records = reinterpret_cast<const CellRow*>(data);
    const CString text = records && column >= 0 && column < int(records->cells.size())
                             ? records->cells[std::size_t(column)].text
                             : CString();
    ctx.keys.emplace(data, CollationKey(text));
  }
  inSort_ = true;
  SortItems(&CompareByKey, DWORD_PTR(&ctx));
  inSort_ = false;
}

void CLuListCtrl::SortByColumn(int column, bool ascending) {
  sortColumn = column;
  // With defaultSort on, OnHeaderClick sees the same column and flips the direction, so the
  // opposite is stored first: ascending stores 0, which flips to 1.
  sortDirection = ascending ? 0 : 1;
  OnHeaderClick(column);
}

// ---- Input ---------------------------------------------------------------------------------------

void CLuListCtrl::OnRButtonDown(UINT flags, CPoint point) {
  const HWND self = m_hWnd;
  // The right button goes through the left-button handling first, so the selection is up to date
  // before the selected rows are counted for the event.
  HandleLeftButtonDown(flags, point);
  if (!::IsWindow(self)) return;
  if (Get(u"onrightclick", true).IsEmpty()) return;
  const int row = HitTest(point);
  // A click below the rows reports -1 for both row and column.
  int column = -1;
  if (row >= 0 && GetColumnCount() > 0) column = ColumnAt(row, point);
  const int selected = int(GetSelectedCount());
  fettle::FireEventA(this, scriptObject, u"onrightclick", "iiiiii", int(point.x), int(point.y), int(flags),
                     selected, row, column);
}

void CLuListCtrl::OnListKeyDown(UINT key, UINT repeat, UINT flags) {
  const HWND self = m_hWnd;
  const bool ctrl = CtrlDown();
  const bool owner = IsOwnerData();
  if (ctrl && key == 'A') {
    if (owner) {
      fettle::FireEventWithThis(this, nullptr, u"OnCtrlA", u"");
      if (!::IsWindow(self)) return;
      for (int r = cacheFirst_; ::IsWindow(self) && r <= cacheLast_; ++r)
        SetItemState(r, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    } else {
      // Index -1 addresses every item in one call, so no loop over the rows is needed.
      SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
      std::puts("Ctrl+A is pressed");
      std::fflush(stdout);
    }
    // Each selection change ran page script, which may have closed the list.
    if (!::IsWindow(self)) return;
    CXListCtrl::OnKeyDown(key, repeat, flags);
    return;
  }
  if (ctrl && key == 'I') {
    if (owner) {
      fettle::FireEventWithThis(this, nullptr, u"OnCtrlI", u"");
      if (!::IsWindow(self)) return;
      for (int r = cacheFirst_; ::IsWindow(self) && r <= cacheLast_; ++r) {
        if (GetItemState(r, LVIS_SELECTED) & LVIS_SELECTED) SetItemState(r, 0, LVIS_SELECTED);
        else SetItemState(r, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      }
    } else {
      // The window and the row count are tested on every pass, because each state change can run
      // page script that closes the list or removes rows.
      for (int r = 0; ::IsWindow(self) && r < GetItemCount(); ++r) {
        const bool selected = (GetItemState(r, LVIS_SELECTED) & LVIS_SELECTED) != 0;
        SetItemState(r, selected ? 0 : LVIS_SELECTED, LVIS_SELECTED);
      }
      std::puts("Ctrl+I is pressed");
      std::fflush(stdout);
    }
    if (!::IsWindow(self)) return;
    CXListCtrl::OnKeyDown(key, repeat, flags);
    return;
  }
  if (key == VK_DELETE) {
    fettle::FireEventWithThis(this, nullptr, u"OnDelKeyDown", u"");
    if (!::IsWindow(self)) return;
    if (!owner) {
      std::puts("Delete is pressed");
      std::fflush(stdout);
    }
    CXListCtrl::OnKeyDown(key, repeat, flags);
    return;
  }
  // With Shift held, other keys stop here and do not reach the engine's key handler.
  if (ShiftDown()) return;
  CXListCtrl::OnKeyDown(key, repeat, flags);
}

void CLuListCtrl::OnItemChanged(NMHDR* nm, LRESULT* result) {
  if (result) *result = 0;
  const auto* lv = reinterpret_cast<const NMLISTVIEW*>(nm);
  const bool shift = ShiftDown();
  shiftHeld = shift;
  const UINT now = lv->uNewState, before = lv->uOldState;
  // The anchor follows the focus only while Shift is up, so during a Shift selection it still
  // names the row where the range began.
  if (!shift && (now & LVIS_FOCUSED) && !(before & LVIS_FOCUSED)) anchorRow_ = lv->iItem;
  int selected = -1;  // "none"
  if ((now & LVIS_SELECTED) && !(before & LVIS_SELECTED)) selected = 1;
  else if (!(now & LVIS_SELECTED) && (before & LVIS_SELECTED)) selected = 0;
  // Focus moving on its own is not reported, even with Shift down. The anchor has already been
  // updated by then, so the order of these steps matters.
  if ((now == LVIS_FOCUSED && before == 0) || (now == 0 && before == LVIS_FOCUSED)) return;
  int shiftValue = 0;
  // With Shift down, any change that gets this far is reported as selected = 1 with the shift flag
  // set. Without Shift, a change that neither selects nor deselects is dropped.
  if (shift) {
    selected = 1;
    shiftValue = 1;
  } else if (selected == -1) {
    return;
  }
  const HWND self = m_hWnd;
  fettle::FireEventWithThis(this, nullptr, u"itemchange", u"iiii", lv->iItem, selected, shiftValue, anchorRow_);
  // A selection also counts as a row click, with column -1 because no cell was involved. This
  // covers rows selected from the keyboard as well.
  if (selected == 1 && ::IsWindow(self)) OnRowClick(lv->iItem, -1);
}

void CLuListCtrl::FireOnEnter() { fettle::FireEventWithThis(this, nullptr, u"OnEnter", u""); }

// Enter aimed at the list or anything in it is the page's, never the list view's.
BOOL CLuListCtrl::PreTranslateMessage(MSG* msg) {
  if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && m_hWnd &&
      (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd))) {
    // A cell edit in progress commits first, as the engine does for Return.
    if (editing) EndCellEdit();
    FireOnEnter();
    // TRUE marks the message as handled, so the key is not dispatched to the list or its child
    // windows.
    return TRUE;
  }
  return CXListCtrl::PreTranslateMessage(msg);
}

// ---- Drops ---------------------------------------------------------------------------------------

bool CLuListCtrl::DropCallback(void* owner, const char* text) {
  auto* self = static_cast<CLuListCtrl*>(owner);
  // The target is also registered when only ondropfile_new is set; a drop that arrives here is
  // then declined.
  if (!self || self->dropFileHandler.IsEmpty()) return false;
  return fettle::FireEventA(self, nullptr, u"ondropfile", "s", text ? text : "");
}

void CLuListCtrl::RegisterDropTarget() {
  if (!m_hWnd || dropTarget_) return;
  auto target = std::make_unique<CMyDropTarget>();
  target->callback = &CLuListCtrl::DropCallback;
  // A raw pointer back to the list, valid because the destructor and OnDestroyList both release
  // the target before the list is gone.
  target->owner = this;
  target->newStyleHandler = newDropFileHandler;
  // Kept only if registration succeeds; otherwise the target is freed on return and dropTarget_
  // stays empty, so a later call may try again.
  if (target->Register(this)) dropTarget_ = std::move(target);
}
