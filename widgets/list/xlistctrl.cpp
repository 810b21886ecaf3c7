// CXListCtrl. Sections: records; construction and the header; virtual
// operations; rows and cells; checks; combo and edit state; input;
// notifications; the message map.
#include "widgets/list/xlistctrl.h"

#include <cstdio>
#include <new>

#include "widgets/list/combolist.h"

namespace {

// Shared by every list: one user interaction at a time.
bool g_inCloseComboDrop = false;
// Set while EndCellEdit runs, because the commit repaints and sends messages that can lead back
// into it. Being shared, it also makes a call on a second list return at once while the first is
// still committing.
bool g_inEndCellEdit = false;

constexpr UINT kEditId = 1;
// The drop timer polls the cursor every 100 ms while a combo is down. The 50 ms delay serves
// commit, cancel and follow alike, so their work happens from the message queue and not inside the
// message that asked for it.
constexpr UINT kDropMs = 100, kCommitMs = 50;
constexpr UINT ES_AUTOHSCROLL_STYLE = 0x0080;
// The header-click sort state is kept as properties on the list's window. With neither property
// set both read as 0, which means column 0, ascending.
constexpr const char16_t* kSortColumnProp = u"SORT_COLUMN";
constexpr const char16_t* kSortDirectionProp = u"SORT_DIRECTION";

// Handed by address through SortItems to CompareRows. It can live on the caller's stack because
// the sort finishes before SortItems returns.
struct SortContext {
  int column;
  int direction;
};

// Returns a reference, so comparing copies no strings. A row without records, or a column the row
// has no cell for, counts as empty text and therefore sorts before any other text when ascending.
const CString& CellTextOf(LPARAM data, int column) {
  static const CString empty;
  const auto* row = reinterpret_cast<const CellRow*>(data);
  if (!row || column < 0 || column >= int(row->cells.size())) return empty;
  return row->cells[std::size_t(column)].text;
}

// Exact code-unit order; direction 0 ascending, anything else descending.
int CompareRows(LPARAM a, LPARAM b, LPARAM context) {
  const auto* ctx = reinterpret_cast<const SortContext*>(context);
  // Texts are compared, not numbers: "10" comes before "9". With direction 1, "a" against "b"
  // gives c < 0, sign -1 and a result of 1, so "b" is placed first.
  const int c = CellTextOf(a, ctx->column).Compare(CellTextOf(b, ctx->column));
  const int sign = c < 0 ? -1 : c > 0 ? 1 : 0;
  return ctx->direction == 0 ? sign : -sign;
}

// GetPropW gives null for a property that was not set, so a missing property and a stored 0 read
// the same.
int IntProp(HWND h, const char16_t* name) {
  return int(reinterpret_cast<std::intptr_t>(::GetPropW(h, name)));
}
void SetIntProp(HWND h, const char16_t* name, int v) {
  ::SetPropW(h, name, reinterpret_cast<HANDLE>(std::intptr_t(v)));
}

}  // namespace

// RegisterWindowMessageW returns the same number for the same string throughout a session, so a
// receiver can register the string itself and compare. The strings are therefore part of the
// contract with the parent and must not change on one side alone.
const UINT CXListCtrl::kMsgCheckboxClicked = RegisterWindowMessageW(u"WM_XLISTCTRL_CHECKBOX_CLICKED");
const UINT CXListCtrl::kMsgComboSelection = RegisterWindowMessageW(u"WM_XLISTCTRL_COMBO_SELECTION");
const UINT CXListCtrl::kMsgEditClicked = RegisterWindowMessageW(u"WM_XLISTCTRL_EDIT_CLICKED");
const UINT CXListCtrl::kMsgComboReturn = RegisterWindowMessageW(u"WM_XCOMBOLIST_VK_RETURN");
const UINT CXListCtrl::kMsgComboEscape = RegisterWindowMessageW(u"WM_XCOMBOLIST_VK_ESCAPE");
const UINT CXListCtrl::kMsgComboKeyDown = RegisterWindowMessageW(u"WM_XCOMBOLIST_KEYDOWN");
const UINT CXListCtrl::kMsgComboLButtonUp = RegisterWindowMessageW(u"WM_XCOMBOLIST_LBUTTONUP");

// ---- Records -------------------------------------------------------------------------------

CellData::CellData() : textColor(GetSysColor(COLOR_WINDOWTEXT)) {}

// A bitmap that was only lent to the cell stays with its lender; the handle is deleted just when
// ownership was passed in.
CellData::~CellData() {
  if (ownsBitmap && bitmap) ::DeleteObject(bitmap);
}

// The assignment tests ownsBitmap and bitmap on this object first, so both need their member
// defaults before it runs. A new field must be added to the assignment, or it is lost whenever a
// row's cells are moved.
CellData::CellData(CellData&& o) noexcept { *this = std::move(o); }

CellData& CellData::operator=(CellData&& o) noexcept {
  if (this == &o) return *this;
  // The old picture has to go before its handle is overwritten below, or nothing would be left to
  // delete it by.
  if (ownsBitmap && bitmap) ::DeleteObject(bitmap);
  kind = o.kind;
  controlShown = o.controlShown;
  bold = o.bold;
  underline = o.underline;
  text = std::move(o.text);
  imagePath = std::move(o.imagePath);
  bitmap = o.bitmap;
  dropped = o.dropped;
  // The pointer is shared, not the items: a cell does not own its combo list and does not free it.
  comboItems = o.comboItems;
  comboRows = o.comboRows;
  comboIndex = o.comboIndex;
  check = o.check;
  textColor = o.textColor;
  progress = o.progress;
  progressTextShown = o.progressTextShown;
  cellEditing = o.cellEditing;
  columnStyle = o.columnStyle;
  groupLabelKey = std::move(o.groupLabelKey);
  groupLabel = std::move(o.groupLabel);
  rowData = o.rowData;
  ownsBitmap = o.ownsBitmap;
  // The source gives up the handle. Otherwise its destructor would delete the bitmap this cell now
  // shows.
  o.bitmap = nullptr;
  o.ownsBitmap = false;
  return *this;
}

// ---- Construction and the header -----------------------------------------------------------

CXListCtrl::CXListCtrl()
    : selectionColor(GetSysColor(COLOR_HIGHLIGHT)),
      selectionTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT)),
      backColor(GetSysColor(COLOR_WINDOW)),
      textColor(GetSysColor(COLOR_WINDOWTEXT)),
      oddRowColor(GetSysColor(COLOR_WINDOW)),
      evenRowColor(GetSysColor(COLOR_WINDOW)),
      disabledTextColor(GetSysColor(COLOR_WINDOWTEXT)),
      disabledBackColor(RGB(236, 233, 216)) {
  ReadSystemColors();
}

// The combo list and the field are separate objects and are freed here. The row records are not:
// destroying the window brings WM_DESTROY, and OnDestroy frees them while the items can still be
// read.
CXListCtrl::~CXListCtrl() {
  DestroyComboList();
  if (m_hWnd) DestroyWindow();
  if (editWnd) {
    if (editWnd->m_hWnd) editWnd->DestroyWindow();
    delete editWnd;
    editWnd = nullptr;
  }
}

void CXListCtrl::PreSubclassWindow() {
  CListCtrl::PreSubclassWindow();
  AttachHeader();
}

int CXListCtrl::OnCreate(LPCREATESTRUCT) {
  // The control makes its header while it handles WM_CREATE itself, so the header can be attached
  // only after Default. A result of -1 means creation failed and there is nothing to attach.
  const int r = int(Default());
  if (r != -1) AttachHeader();
  return r;
}

// Once per engine; a window still being created has no header yet and is
// attached from its WM_CREATE.
void CXListCtrl::AttachHeader() {
  if (headerAttached || !m_hWnd) return;
  HWND h = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
  // The flag stays unset on this way out, so a later call tries again once the header exists.
  if (!h) return;
  if (!header.m_hWnd && !header.SubclassWindow(h)) return;
  headerAttached = true;
  // The font is a member because the header keeps using the handle after SetFont. It is made only
  // when none has been set yet. CreatePointFont counts in tenths of a point, so 90 would be 9
  // points.
  if (!headerFont.GetSafeHandle()) headerFont.CreatePointFont(headerFontSize, u"MS Serif");
  header.SetFont(&headerFont, TRUE);
}

void CXListCtrl::OnSysColorChange() {
  // Refreshes just the 3D, button and gray colours. The selection, text and row colours are taken
  // from the system in the constructor and keep their present values here.
  ReadSystemColors();
  Default();
}

void CXListCtrl::ReadSystemColors() {
  face3d = GetSysColor(COLOR_3DFACE);
  highlight3d = GetSysColor(COLOR_3DHILIGHT);
  shadow3d = GetSysColor(COLOR_3DSHADOW);
  btnFace = GetSysColor(COLOR_BTNFACE);
  btnShadow = GetSysColor(COLOR_BTNSHADOW);
  btnText = GetSysColor(COLOR_BTNTEXT);
  grayText = GetSysColor(COLOR_GRAYTEXT);
}

void CXListCtrl::OnDestroy() {
  DestroyComboList();
  // The records hang on the items' data, so they are freed before the control's own handling of
  // the message takes the items away. Owner-data rows carry no records.
  if (!IsOwnerData()) DestroyAllRecords();
  Default();
}

// ---- Virtual operations --------------------------------------------------------------------

void CXListCtrl::OnRowClick(int, int) {}
void CXListCtrl::OnHeaderClick(int) {}
void CXListCtrl::OnCellClick(int, int) {}
// Stand-alone default that makes the cell's position visible: row 3, column 1 reads "text 3 1".
CString CXListCtrl::GetOwnerDataText(int row, int column) {
  CString t;
  t.Format(u"text %d %d", row, column);
  return t;
}
void CXListCtrl::SetOwnerDataText(int, int, const CString&) {}
void CXListCtrl::OnOwnerDataCacheHint(int, int) {}
CString CXListCtrl::GetColumnKind(int) { return CString(); }
ColumnStyle* CXListCtrl::GetColumnStyle(int) { return nullptr; }
// -1 means that no rows are cached. HandleLeftButtonDown then takes every press in an owner-data
// list as one outside the rows.
void CXListCtrl::GetOwnerDataRange(int& first, int& last) { first = last = -1; }
void CXListCtrl::OnRowDoubleClick(int, int) {}
bool CXListCtrl::GetDragFileList(std::vector<CString>&) { return false; }
bool CXListCtrl::PrepareDragedFile() { return false; }

// ---- Rows and cells ------------------------------------------------------------------------

bool CXListCtrl::IsOwnerData() const { return m_hWnd && (GetStyle() & LVS_OWNERDATA); }

// The way to a row's records. Null for owner-data lists, for rows out of range and for rows whose
// data was set to 0. The pointer belongs to the list and dies with the row, so don't keep it
// across a call that can delete rows, except as an identity for FindRow.
CellRow* CXListCtrl::GetRowRecords(int row) {
  if (!m_hWnd || IsOwnerData() || row < 0 || row >= GetItemCount()) return nullptr;
  return reinterpret_cast<CellRow*>(GetItemData(row));
}

CellData* CXListCtrl::GetCellData(int row, int column) {
  CellRow* r = GetRowRecords(row);
  // Both limits matter. A row gets its cells when it is inserted, so a column added later has no
  // cell in it, while a column removed later leaves a cell with no column.
  if (!r || column < 0 || column >= int(r->cells.size()) || column >= GetColumnCount()) return nullptr;
  return &r->cells[std::size_t(column)];
}

int CXListCtrl::GetRowRecordCount(int row) {
  CellRow* r = GetRowRecords(row);
  return r ? int(r->cells.size()) : 0;
}

// Sorting, inserting and deleting change row numbers, so a pending edit or combo remembers the
// records and asks here for the row they are on now. The pointer is compared and not followed, so
// one whose row has gone simply gives -1.
int CXListCtrl::FindRow(const CellRow* records) {
  if (!records || !m_hWnd || IsOwnerData()) return -1;
  const int n = GetItemCount();
  // The last known rows are tried first because they are usually still right; the scan over the
  // whole list is the fallback.
  for (int hint : {editRow, comboRow})
    if (hint >= 0 && hint < n && reinterpret_cast<const CellRow*>(GetItemData(hint)) == records) return hint;
  for (int i = 0; i < n; ++i)
    if (reinterpret_cast<const CellRow*>(GetItemData(i)) == records) return i;
  return -1;
}

// The attached header answers directly: no need to ask the list for it each time.
CHeaderCtrl* CXListCtrl::Header() {
  if (headerAttached && header.m_hWnd) return &header;
  return m_hWnd ? GetHeaderCtrl() : nullptr;
}

int CXListCtrl::GetColumnCount() {
  CHeaderCtrl* h = Header();
  return h ? h->GetItemCount() : 0;
}

// Returns the index the control chose, which may differ from the one asked for: row 10 in a list
// of three rows becomes row 3. Callers must use the result for the cells that follow.
int CXListCtrl::InsertRow(int row, const CString& text) {
  if (row < 0 || !m_hWnd) return -1;
  // An open edit is committed before the row numbers shift.
  EndCellEdit();
  CellRow* records = new (std::nothrow) CellRow;
  if (records) {
    try {
      // One cell for each column that exists now, so columns are best created before rows.
      records->cells.resize(std::size_t(GetColumnCount()));
    } catch (const std::bad_alloc&) {
      delete records;
      records = nullptr;
    }
  }
  // The records travel as the item's data, which ties them to the row through sorting. Until this
  // succeeds they belong to this method, hence the delete below on failure.
  const int index = InsertItem(LVIF_TEXT | LVIF_PARAM, row, text.GetString(), 0, 0, 0, LPARAM(records));
  if (index < 0) {
    delete records;
    return index;
  }
  if (!records) return -1;
  if (!records->cells.empty()) {
    records->cells[0].text = text;
    records->cells[0].textColor = textColor;
  }
  return index;
}

// Keeps the number of checked cells per column by differences, so the header check needs no scan.
// Only state 1 counts: 0 to 1 adds one, 1 to -1 takes one away, 0 to -1 changes nothing. Every
// write to a cell's check must come through here with the old and the new state.
void CXListCtrl::CountCheck(int column, int before, int after) {
  if (column < 0 || (before == 1) == (after == 1)) return;
  if (std::size_t(column) >= checkedCount_.size()) checkedCount_.resize(std::size_t(column) + 1, 0);
  checkedCount_[std::size_t(column)] += after == 1 ? 1 : -1;
}

// Records about to go: their checks leave the counts, and a pending edit or
// combo commit that belonged to them is dropped.
void CXListCtrl::ForgetRecords(const CellRow* records) {
  if (!records) return;
  for (std::size_t c = 0; c < records->cells.size(); ++c) CountCheck(int(c), records->cells[c].check, -1);
  if (records == editRecords_) {
    // The field stood over this row: its value has nowhere to go.
    HideEditField();
    editing = 0;
    editRecords_ = nullptr;
  }
  if (records == comboRecords_) comboRecords_ = nullptr;
}

int CXListCtrl::DeleteRow(int row) {
  CellRow* records = GetRowRecords(row);
  if (!records) return 0;
  // Has to come before the delete, since it reads the cells' checks and compares the pointer with
  // the pending edit and combo.
  ForgetRecords(records);
  // Cleared before the memory is freed, so a message handled during the deletion finds a row
  // without records and not a dangling pointer.
  SetItemData(row, 0);
  delete records;
  return DeleteItem(row);
}

// Frees the records but leaves the rows standing with data 0. Callers must keep it away from
// owner-data lists, as it doesn't test for them itself.
void CXListCtrl::DestroyAllRecords() {
  if (!m_hWnd) return;
  const int n = GetItemCount();
  for (int i = 0; i < n; ++i) {
    auto* records = reinterpret_cast<CellRow*>(GetItemData(i));
    if (!records) continue;
    SetItemData(i, 0);
    delete records;
  }
  // With every record gone the counts can be dropped as a whole, without passing each cell through
  // CountCheck.
  checkedCount_.clear();
  editRecords_ = comboRecords_ = nullptr;
}

void CXListCtrl::DeleteAllRows() {
  if (!m_hWnd || IsOwnerData()) {
    if (m_hWnd) DeleteAllItems();
    return;
  }
  // The open edit is thrown away, not committed: its row is about to go.
  if (editing) HideEditField();
  editing = 0;
  DestroyAllRecords();
  DeleteAllItems();
}

// Moves the records themselves to a new item, so pictures, checks and row data survive and the
// check counts stay right. The target is the row's final index: moving row 0 of A B C D to 2 gives
// B C A D.
int CXListCtrl::MoveRow(int from, int to) {
  CellRow* records = GetRowRecords(from);
  const int n = m_hWnd ? GetItemCount() : 0;
  if (!records || to < 0 || to >= n) return -1;
  if (from == to) return to;
  const int columns = GetColumnCount();
  std::vector<CString> texts;
  texts.reserve(std::size_t(columns));
  // The control's own texts and the selection state are not in the records and would be lost with
  // the old item, so they are saved first.
  for (int c = 0; c < columns; ++c) texts.push_back(GetItemText(from, c));
  const UINT state = GetItemState(from, LVIS_SELECTED | LVIS_FOCUSED);
  // Takes the records off the old item, so that they have a single owner while the row is deleted
  // and inserted again.
  SetItemData(from, 0);
  DeleteItem(from);
  const int at = InsertItem(LVIF_TEXT | LVIF_PARAM, to, columns > 0 ? texts[0].GetString() : u"", 0, 0, 0,
                            LPARAM(records));
  if (at < 0) {
    // Nowhere to put it: the records go with the row.
    ForgetRecords(records);
    delete records;
    return -1;
  }
  for (int c = 1; c < columns; ++c) SetItemText(at, c, texts[std::size_t(c)].GetString());
  if (state) SetItemState(at, state, LVIS_SELECTED | LVIS_FOCUSED);
  // An edit or a dropped combo goes on over the moved row; only its remembered number needs to
  // follow.
  if (records == editRecords_) editRow = at;
  if (records == comboRecords_) comboRow = at;
  return at;
}

// Asks the widget in an owner-data list and the records otherwise. The control's own text is used
// just for a row that has no records. A column newer than the row reads as empty.
CString CXListCtrl::GetCellText(int row, int column) {
  if (!m_hWnd || row < 0 || row >= GetItemCount() || column < 0 || column >= GetColumnCount()) return CString();
  if (IsOwnerData()) return GetOwnerDataText(row, column);
  if (CellRow* r = GetRowRecords(row)) {
    if (column >= int(r->cells.size())) return CString();
    return r->cells[std::size_t(column)].text;
  }
  return GetItemText(row, column);
}

int CXListCtrl::SetCellText(int row, int column, const CString& text) {
  CellData* cell = GetCellData(row, column);
  if (!cell) return 0;
  // The text is held twice: in the record, which sorting and GetCellText read, and in the control,
  // which MoveRow reads. Changing one without the other would let them drift apart.
  cell->text = text;
  const int r = SetItemText(row, column, text.GetString());
  RepaintCell(row, column);
  return r;
}

CString CXListCtrl::GetCellImagePath(int row, int column) {
  CellData* cell = GetCellData(row, column);
  return cell ? cell->imagePath : CString();
}

int CXListCtrl::SetCellImagePath(int row, int column, const CString& path) {
  CellData* cell = GetCellData(row, column);
  if (!cell) return 0;
  cell->imagePath = path;
  RepaintCell(row, column);
  return 1;
}

// Null clears the picture. On a result of 0 nothing was taken over, so a bitmap offered with
// `owned` is still the caller's to delete.
int CXListCtrl::SetCellBitmap(int row, int column, HBITMAP bitmap, bool owned) {
  CellData* cell = GetCellData(row, column);
  if (!cell) return 0;
  if (bitmap && ::GetObjectType(bitmap) != OBJ_BITMAP) return 0;
  // Setting the same handle again must not delete it. It can only add ownership: once the cell
  // owns the bitmap, a later call without `owned` doesn't take that back.
  if (cell->bitmap == bitmap) {
    cell->ownsBitmap = cell->ownsBitmap || owned;
  } else {
    if (cell->ownsBitmap && cell->bitmap) ::DeleteObject(cell->bitmap);
    cell->bitmap = bitmap;
    cell->ownsBitmap = bitmap && owned;
  }
  RepaintCell(row, column);
  return 1;
}

int CXListCtrl::ShowCellProgress(int row, int column, int shown) {
  CellData* cell = GetCellData(row, column);
  if (!cell) return 0;
  // Turning the progress display on or off also sets the percentage back to 0, so set the value
  // after this call.
  cell->progressTextShown = shown;
  cell->progress = 0;
  RepaintCell(row, column);
  return 1;
}

int CXListCtrl::GetCellProgress(int row, int column) {
  CellData* cell = GetCellData(row, column);
  return cell ? cell->progress : -1;
}

int CXListCtrl::SetCellProgress(int row, int column, int percent) {
  CellData* cell = GetCellData(row, column);
  if (!cell) return 0;
  cell->progress = percent < 0 ? 0 : percent > 100 ? 100 : percent;
  RepaintCell(row, column);
  return 1;
}

int CXListCtrl::SetCellBold(int row, int column, int bold) {
  CellData* cell = GetCellData(row, column);
  if (!cell) return 0;
  cell->bold = bold;
  RepaintCell(row, column);
  return 1;
}

// The cell keeps the pointer to the items, so the vector must outlive it. An index out of range
// becomes 0: index 5 of three items selects the first. With an empty vector the cell's text is
// left alone, and with `enable` 0 the call only repaints.
int CXListCtrl::SetCellCombo(int row, int column, int enable, ComboItems* items, int rows, int index) {
  CellData* cell = GetCellData(row, column);
  if (!cell || !items) return 0;
  if (index < 0 || index >= int(items->size())) index = 0;
  if (enable) {
    cell->comboItems = items;
    cell->comboRows = rows;
    cell->comboIndex = index;
    if (index < int(items->size())) SetCellText(row, column, (*items)[std::size_t(index)]);
  }
  RepaintCell(row, column);
  return 1;
}

int CXListCtrl::SetCellEditable(int row, int column) {
  if (!GetCellData(row, column)) return 0;
  RepaintCell(row, column);
  return 1;
}

int CXListCtrl::SetCellControlVisible(int row, int column, int shown) {
  CellData* cell = GetCellData(row, column);
  if (!cell) return 0;
  cell->controlShown = shown;
  RepaintCell(row, column);
  return 1;
}

DWORD_PTR CXListCtrl::GetRowData(int row) {
  // The row's value is stored in its first cell, so a row inserted while the list had no columns
  // has nowhere to keep one: reading gives 0 and setting fails.
  CellRow* r = GetRowRecords(row);
  return r && !r->cells.empty() ? r->cells[0].rowData : 0;
}

int CXListCtrl::SetRowData(int row, DWORD_PTR value) {
  CellRow* r = GetRowRecords(row);
  if (!r || r->cells.empty()) return 0;
  r->cells[0].rowData = value;
  return 1;
}

BOOL CXListCtrl::GetCellRect(int row, int column, int code, CRect& rect) {
  if (!m_hWnd) return FALSE;
  const BOOL ok = GetSubItemRect(row, column, code, rect);
  // For column 0 the control reports the bounds of the whole row, so its right end is cut back to
  // where column 1 begins. With columns of 100 and 200 pixels the right end goes from 300 to 100.
  // Without this ColumnAt would answer 0 for a point in any column.
  if (ok && column == 0 && GetColumnCount() >= 2) {
    CRect next;
    if (GetSubItemRect(row, 1, code, next)) rect.right = next.left;
  }
  return ok;
}

void CXListCtrl::RepaintCell(int row, int column) {
  if (!m_hWnd) return;
  CRect r;
  if (!GetCellRect(row, column, LVIR_BOUNDS, r)) return;
  CRect client;
  GetClientRect(&client);
  // A cell off the screen has nothing to show: no paint is due for it.
  if (!CRect().IntersectRect(&r, &client)) return;
  InvalidateRect(&r, TRUE);
  // Paints at once instead of waiting for the queue. Drawing code therefore runs inside this call,
  // which is why callers that go on using the list test Alive afterwards.
  UpdateWindow();
}

void CXListCtrl::RedrawCell(int row, int column) { RepaintCell(row, column); }

int CXListCtrl::GetFirstSelected() { return m_hWnd ? GetNextItem(-1, LVNI_SELECTED) : -1; }

void CXListCtrl::SetBoldRow(int row) {
  boldRow = row;
  // Both the row that was bold and the new one change, so the whole list is redrawn.
  if (m_hWnd) Invalidate();
}

// ---- Checks --------------------------------------------------------------------------------

int CXListCtrl::GetCellCheck(int row, int column) {
  CellData* cell = GetCellData(row, column);
  return cell ? cell->check : -1;
}

void CXListCtrl::FollowHeaderCheck(int column) {
  // In the header 0 means no check box, 1 an unchecked one and 2 a checked one. Of three rows, two
  // checked cells leave the header at 1 and the third turns it to 2.
  if (GetHeaderCheck(column) == 0) return;
  SetHeaderCheck(column, CountCheckedCells(column) == GetItemCount() ? 2 : 1);
}

// A cell with 0 or 1 has a check box; -1 means none. Unlike ToggleCheckCell this tells the parent
// nothing, so code can set checks without causing click events.
int CXListCtrl::SetCellCheck(int row, int column, int state) {
  CellData* cell = GetCellData(row, column);
  if (!cell) return 0;
  CountCheck(column, cell->check, state);
  cell->check = state;
  RepaintCell(row, column);
  FollowHeaderCheck(column);
  return 1;
}

int CXListCtrl::GetHeaderCheck(int column) {
  // Also covers a list without a header: it has no columns, so Header() is not null past this
  // line.
  if (column < 0 || column >= GetColumnCount()) return -1;
  HDITEMW item{};
  item.mask = HDI_IMAGE;
  if (!Header()->GetItem(column, &item)) return -1;
  // The header item's image index doubles as its check state.
  return item.iImage;
}

int CXListCtrl::SetHeaderCheck(int column, int state) {
  if (column < 0 || column >= GetColumnCount()) return 0;
  HDITEMW item{};
  item.mask = HDI_IMAGE;
  // Writing a state that is already there would only make the header redraw.
  if (Header()->GetItem(column, &item) && item.iImage == state) return 1;
  item.iImage = state;
  return Header()->SetItem(column, &item) ? 1 : 0;
}

int CXListCtrl::CountCheckedCells(int column) {
  if (column < 0 || column >= GetColumnCount() || IsOwnerData()) return 0;
  // Counts grow when a cell is first checked in a column, so a column beyond the end has no
  // checked cells.
  return std::size_t(column) < checkedCount_.size() ? checkedCount_[std::size_t(column)] : 0;
}

// Builds the counts anew from the records. They are otherwise kept by differences per column
// index, so they stop matching if the columns themselves shift.
void CXListCtrl::RecountChecks() {
  checkedCount_.assign(std::size_t(GetColumnCount()), 0);
  if (IsOwnerData()) return;
  const int n = GetItemCount();
  for (int i = 0; i < n; ++i) {
    CellRow* r = GetRowRecords(i);
    if (!r) continue;
    for (std::size_t c = 0; c < r->cells.size() && c < checkedCount_.size(); ++c)
      if (r->cells[c].check == 1) ++checkedCount_[c];
  }
}

// Acts on the first check box found from the left in the focused row and leaves any others in that
// row alone. The result tells whether there was one to toggle.
bool CXListCtrl::ToggleFocusedCheck() {
  if (!m_hWnd || checksDisabled) return false;
  const int row = GetNextItem(-1, LVNI_FOCUSED);
  if (row < 0) return false;
  const int columns = GetColumnCount();
  if (IsOwnerData()) {
    for (int c = 0; c < columns; ++c) {
      if (GetColumnKind(c) != u"checkbox") continue;
      const CString t = GetCellText(row, c);
      // In owner-data lists a check is the text "true"; anything else, an empty text included,
      // counts as unchecked and becomes "true".
      SetOwnerDataText(row, c, t == u"true" ? CString(u"false") : CString(u"true"));
      return true;
    }
    return false;
  }
  CellRow* r = GetRowRecords(row);
  if (!r) return false;
  for (int c = 0; c < columns && c < int(r->cells.size()); ++c) {
    CellData& cell = r->cells[std::size_t(c)];
    if (cell.check != 0 && cell.check != 1) continue;
    ToggleCheckCell(row, c);
    return true;
  }
  return false;
}

// A user's toggle: the cell, the parent and the header check.
void CXListCtrl::ToggleCheckCell(int row, int column) {
  CellData* cell = GetCellData(row, column);
  if (!cell) return;
  const int before = cell->check;
  // Relies on the callers letting through only 0 and 1; a cell without a check box (-1) would turn
  // into 2.
  cell->check = 1 - before;
  CountCheck(column, before, cell->check);
  const HWND self = m_hWnd;
  RepaintCell(row, column);
  // Painting and the parent's handler can both run code that destroys the list, so each is
  // followed by a test before members are touched again.
  if (!Alive(self)) return;
  SendToParent(kMsgCheckboxClicked, WPARAM(row), LPARAM(column));
  if (!Alive(self)) return;
  if (GetHeaderCheck(column) != 0)
    SetHeaderCheck(column, CountCheckedCells(column) == GetItemCount() ? 2 : 1);
}

// ---- Combo and edit state ------------------------------------------------------------------

bool CXListCtrl::Alive(HWND self) const {
  // Takes the handle saved before the risky call. The object may be gone by now, so no member is
  // read and `this` is only compared. The look-up in the handle map is needed because Windows can
  // give an old handle to a new window.
  return self && ::IsWindow(self) && CWnd::FromHandlePermanent(self) == this;
}

void CXListCtrl::DestroyComboList() {
  CXComboList* list = comboList;
  if (!list) return;
  // Cleared before the window is destroyed, so that a message arriving meanwhile sees no list and
  // cannot destroy it a second time.
  comboList = nullptr;
  if (list->m_hWnd) list->DestroyWindow();
  delete list;
}

void CXListCtrl::CloseComboDrop() {
  if (g_inCloseComboDrop) return;
  g_inCloseComboDrop = true;
  // Only lifts the cell's dropped mark. The list object and comboRecords_ stay, so a commit or
  // cancel already waiting on its timer still finds its cell; EndComboState does the full
  // clean-up.
  if (comboDropping) {
    const int row = FindRow(comboRecords_);
    if (CellData* cell = row >= 0 ? GetCellData(row, comboColumn) : nullptr) {
      cell->dropped = 0;
      comboRow = row;
      RepaintCell(row, comboColumn);
    }
  }
  comboDropping = 0;
  g_inCloseComboDrop = false;
}

void CXListCtrl::CancelComboList() {
  if (!m_hWnd) return;
  KillTimer(kTimerComboDrop);
  // The list is not destroyed here, as the request may come from one of its own messages. The
  // timer does it through EndComboState after that message has returned.
  SetTimer(kTimerComboCancel, kCommitMs);
  const int row = FindRow(comboRecords_);
  if (row >= 0 && GetCellData(row, comboColumn)) {
    comboRow = row;
    // Follow updates may already have written other choices into the cell, so the saved text is
    // put back.
    SetCellText(row, comboColumn, savedComboText);
  }
}

// The commit or cancel is over: the cell goes back to idle.
void CXListCtrl::EndComboState() {
  DestroyComboList();
  const int row = FindRow(comboRecords_);
  if (CellData* cell = row >= 0 ? GetCellData(row, comboColumn) : nullptr) {
    if (cell->dropped) {
      cell->dropped = 0;
      RepaintCell(row, comboColumn);
    }
  }
  comboDropping = 0;
  // From here on FindRow answers -1 for the combo, so a timer that still fires finds no cell to
  // write to.
  comboRecords_ = nullptr;
}

CString CXListCtrl::ComboSelectionText() const {
  if (!comboList || !comboList->listBox.m_hWnd) return CString();
  const int sel = comboList->listBox.GetCurSel();
  if (sel < 0) return CString();
  CString t;
  comboList->listBox.GetText(sel, t);
  return t;
}

// Where timer 1 lets the cursor be while dropping: the combo cell and the
// drop list under it.
CRect CXListCtrl::DropAreaNow() {
  CRect area;
  const int row = FindRow(comboRecords_);
  if (row >= 0) GetCellRect(row, comboColumn, LVIR_BOUNDS, area);
  if (comboList && comboList->m_hWnd) {
    CRect list;
    comboList->GetWindowRect(&list);
    ScreenToClient(&list);
    // UnionRect ignores an empty rectangle, so this also works when the row has gone. With neither
    // cell nor list the area stays empty and contains no point.
    area.UnionRect(&area, &list);
  }
  return area;
}

void CXListCtrl::HideEditField() {
  if (!editWnd || !editWnd->m_hWnd) return;
  // Read before hiding, because afterwards it can no longer be told whether the field had the
  // keyboard.
  const bool focused = ::GetFocus() == editWnd->m_hWnd;
  // Empties the field, so a caller that wants its text must read it first, as EndCellEdit does.
  editWnd->SetWindowText(u"");
  editWnd->ShowWindow(SW_HIDE);
  editWnd->SendMessage(WM_KILLFOCUS);
  // A hidden field keeps no keyboard: it goes back to the list.
  if (focused && m_hWnd) SetFocus();
}

// Commits the open edit, if there is one. It is called before whatever would shift or leave the
// cell, such as inserting a row, scrolling or a press elsewhere. When the edited row no longer
// exists the text is dropped and the field only hidden.
void CXListCtrl::EndCellEdit() {
  if (!m_hWnd || IsOwnerData() || g_inEndCellEdit) return;
  g_inEndCellEdit = true;
  if (editing) {
    const int row = FindRow(editRecords_);
    CellData* cell = row >= 0 ? GetCellData(row, editColumn) : nullptr;
    if (cell) {
      editRow = row;
      cell->cellEditing = 0;
      if (editWnd && editWnd->m_hWnd) {
        // Taken before HideEditField, which clears the field.
        const CString text = editWnd->GetWindowText();
        SetCellText(row, editColumn, text);
        HideEditField();
      }
      RepaintCell(row, editColumn);
    } else {
      HideEditField();
    }
  }
  editing = 0;
  editRecords_ = nullptr;
  g_inEndCellEdit = false;
}

// Escape in the field: the cell keeps the text it had.
void CXListCtrl::CancelCellEdit() {
  if (!m_hWnd || !editing) return;
  const int row = FindRow(editRecords_);
  if (CellData* cell = row >= 0 ? GetCellData(row, editColumn) : nullptr) cell->cellEditing = 0;
  // The field's text is not written to the cell while typing, only on commit, so cancelling needs
  // nothing restored.
  HideEditField();
  editing = 0;
  editRecords_ = nullptr;
  if (row >= 0) RepaintCell(row, editColumn);
}

void CXListCtrl::OpenEditField(int row, int column) {
  CellData* cell = GetCellData(row, column);
  if (!cell) return;
  if (!editWnd) editWnd = new CEdit;
  if (!editWnd->m_hWnd) {
    // On failure the method leaves before any editing state is set, so the cell is not marked as
    // being edited. The field is created once and used again for later cells.
    if (!editWnd->Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL_STYLE, CRect(0, 0, 0, 0), this, kEditId)) return;
    editWnd->SetFont(GetFont(), FALSE);
    editWnd->SetMargins(2, 2);
  }
  cell->cellEditing = 1;
  editing = 1;
  editRow = row;
  editColumn = column;
  // The records identify the cell's row for the commit; editRow alone would be wrong after a sort.
  editRecords_ = GetRowRecords(row);
  editWnd->SetWindowText(cell->text.GetString());
  RepaintCell(row, column);
}

// Runs the combo's life after the press: the drop timer repeats, while cancel, commit and follow
// kill themselves first, since a Windows timer otherwise fires again and again.
void CXListCtrl::OnTimer(UINT_PTR id) {
  const HWND self = m_hWnd;
  switch (id) {
    case kTimerComboDrop: {
      CPoint p;
      ::GetCursorPos(&p);
      ScreenToClient(&p);
      dropArea = DropAreaNow();
      dropAreaSet = true;
      // Leaving the cell and its list closes the drop. On the next tick comboDropping is 0, so the
      // timer goes on only if a list exists and otherwise stops itself.
      if (comboDropping && !dropArea.PtInRect(p)) {
        CloseComboDrop();
      } else if (comboList) {
        comboList->ShowDropList(0);
      } else {
        KillTimer(kTimerComboDrop);
      }
      return;
    }
    case kTimerComboCancel:
      KillTimer(kTimerComboCancel);
      EndComboState();
      return;
    case kTimerComboCommit: {
      KillTimer(kTimerComboCommit);
      if (comboList) {
        // Read first, while the list box still exists: EndComboState below destroys it.
        const CString text = ComboSelectionText();
        // The row the list was opened for, wherever it is now; none when it went.
        const int row = FindRow(comboRecords_);
        if (row >= 0 && GetCellData(row, comboColumn)) {
          comboRow = row;
          SetCellText(row, comboColumn, text);
          if (!Alive(self)) return;
          SendToParent(kMsgComboSelection, WPARAM(row), LPARAM(comboColumn));
          if (!Alive(self)) return;
        }
      }
      // Reached also when the row or the list has gone, so the combo state is cleared in every
      // case but that of a destroyed list control.
      EndComboState();
      return;
    }
    case kTimerComboFollow: {
      KillTimer(kTimerComboFollow);
      const int row = FindRow(comboRecords_);
      if (comboList && row >= 0 && GetCellData(row, comboColumn)) {
        comboRow = row;
        // Shows the choice in the cell while the user moves through the list with the keys. The
        // parent hears only of the commit, and Escape puts the saved text back.
        SetCellText(row, comboColumn, ComboSelectionText());
      }
      return;
    }
    default:
      Default();
  }
}

LRESULT CXListCtrl::OnComboReturn(WPARAM, LPARAM) {
  // Stops the cursor check, so that moving off the list in the last 50 ms doesn't close the drop
  // before the choice is stored. A mouse release in the list comes through here as well as Return.
  KillTimer(kTimerComboDrop);
  SetTimer(kTimerComboCommit, kCommitMs);
  return 0;
}

LRESULT CXListCtrl::OnComboEscape(WPARAM, LPARAM) {
  CancelComboList();
  return 0;
}

LRESULT CXListCtrl::OnComboKeyDown(WPARAM, LPARAM) {
  // The delay lets the list box act on the key first, so the new selection is read. Setting a
  // running timer starts it afresh: several quick keys give one update, 50 ms after the last.
  SetTimer(kTimerComboFollow, kCommitMs);
  return 0;
}

LRESULT CXListCtrl::OnEditClicked(WPARAM, LPARAM) { return 0; }

// ---- Input ---------------------------------------------------------------------------------

// The first column whose cell contains the point, or -1.
int CXListCtrl::ColumnAt(int row, CPoint point) {
  const int columns = GetColumnCount();
  for (int c = 0; c < columns; ++c) {
    CRect r;
    // Depends on GetCellRect trimming column 0; the control's own rectangle for it would contain
    // every point of the row.
    if (GetCellRect(row, c, LVIR_BOUNDS, r) && r.PtInRect(point)) return c;
  }
  return -1;
}

// The row whose rectangle contains the point, or -1.
int CXListCtrl::RowAt(CPoint point) {
  const int n = GetItemCount();
  if (n <= 0) return -1;
  LVHITTESTINFO ht{point, 0, -1, 0, 0};
  int row = HitTest(&ht);
  if (row < 0) {
    // Past the columns' right end the row still spans the point.
    const int top = GetTopIndex();
    CRect r;
    if (!GetItemRect(top, &r, LVIR_BOUNDS) || r.Height() <= 0 || point.y < r.top) return -1;
    // Assumes rows of equal height. With top row 5 starting at y 20 and rows 16 high, y 60 gives 5
    // + 40 / 16 = 7. The estimate may lie below the last row, so it is checked against the row
    // count and the row's real rectangle.
    row = top + (point.y - r.top) / r.Height();
  }
  CRect r;
  if (row < 0 || row >= n || !GetItemRect(row, &r, LVIR_BOUNDS)) return -1;
  return point.y >= r.top && point.y < r.bottom && point.x >= r.left && point.x < r.right ? row : -1;
}

void CXListCtrl::DefaultLeftPress(UINT flags, CPoint point) {
  // Sends the press on with the flags and point given, not through Default(), which would use the
  // message being handled at the moment.
  DefWindowProc(WM_LBUTTONDOWN, WPARAM(flags), MAKELPARAM(WORD(point.x), WORD(point.y)));
}

void CXListCtrl::HandleLeftButtonDown(UINT flags, CPoint point) {
  // With clicks disabled the press is swallowed: the control doesn't get it either, so the
  // selection stays as it is.
  if (clicksDisabled || !m_hWnd) return;
  const HWND self = m_hWnd;
  if (IsOwnerData()) {
    int first = -1, last = -1;
    GetOwnerDataRange(first, last);
    const int row = RowAt(point);
    // Only rows in the cached range, both ends included, are treated as hit. A press elsewhere is
    // reported as row -1, column -1.
    if (row >= 0 && first >= 0 && row >= first && row <= last) {
      const int c = ColumnAt(row, point);
      if (c >= 0 && !checksDisabled && GetColumnKind(c) == u"checkbox") {
        const CString t = GetCellText(row, c);
        SetOwnerDataText(row, c, t == u"true" ? CString(u"false") : CString(u"true"));
        if (!Alive(self)) return;
      }
      // An owner-data press ends here; OnCellClick is called for record lists only.
      DefaultLeftPress(flags, point);
      return;
    }
    OnRowClick(-1, -1);
    if (!Alive(self)) return;
    DefaultLeftPress(flags, point);
    return;
  }

  const int row = RowAt(point);
  const int column = row >= 0 ? ColumnAt(row, point) : -1;
  // The order of the cases matters: no cell first, then check boxes, whatever the cell's kind,
  // then combos, then an open combo list to cancel, and last a plain cell, which may open the edit
  // field.
  if (row < 0 || column < 0) {
    if (row >= 0 && !GetRowRecords(row)) return;
    if (comboList) CancelComboList();
    EndCellEdit();
  } else if (!GetRowRecords(row)) {
    return;
  } else if (CellData* cell = GetCellData(row, column); !cell) {
    // A column added after the row: the row has no record for it.
    if (comboList) CancelComboList();
    EndCellEdit();
  } else if (cell->check == 0 || cell->check == 1) {
    if (!checksDisabled) ToggleCheckCell(row, column);
  } else if (cell->kind == kCellCombo) {
    EndCellEdit();
    DestroyComboList();
    CRect r;
    GetCellRect(row, column, LVIR_BOUNDS, r);
    // The drop button is a square at the right end, as wide as the row is high: in a cell from 100
    // to 200 with height 18 it starts at 182. A press left of it ends earlier edits but drops
    // nothing.
    if (point.x >= r.right - r.Height()) {
      // Looked up again, because ending the edit repaints and may have run code that removed the
      // row.
      if ((cell = GetCellData(row, column))) {
        cell->dropped = 1;
        comboDropping = 1;
        comboRow = row;
        comboColumn = column;
        comboRecords_ = GetRowRecords(row);
        RepaintCell(row, column);
        if (Alive(self)) SetTimer(kTimerComboDrop, kDropMs);
      }
    }
  } else if (comboList) {
    CancelComboList();
  } else {
    EndCellEdit();
    CRect r;
    // Fetched anew after the commit, for the same reason as in the combo case. Only a cell of the
    // edit kind opens the field.
    if ((cell = GetCellData(row, column)) && cell->kind == kCellEdit && GetCellRect(row, column, LVIR_BOUNDS, r) &&
        point.x >= r.left && point.x <= r.right)
      OpenEditField(row, column);
  }
  if (!Alive(self)) return;
  DefaultLeftPress(flags, point);
  // The control's own handling of a press sends notifications, OnClick among them, and their
  // handlers may destroy the list.
  if (!Alive(self)) return;
  LVHITTESTINFO ht{point, 0, -1, 0, 0};
  SubItemHitTest(&ht);
  // The row and column come from a fresh hit test, since handlers may have changed the rows. Both
  // can be -1 for a press outside the cells.
  OnCellClick(ht.iItem, ht.iSubItem);
}

void CXListCtrl::OnLButtonDown(UINT flags, CPoint point) { HandleLeftButtonDown(flags, point); }

void CXListCtrl::OnLButtonUp(UINT, CPoint) {
  dragInProgress = false;
  Default();
}

void CXListCtrl::OnLButtonDblClk(UINT, CPoint point) {
  const HWND self = m_hWnd;
  // The row is -1 for a double click outside the rows. The handler may close the window, hence the
  // test before Default.
  OnRowDoubleClick(HitTest(point), 0);
  if (Alive(self)) Default();
}

BOOL CXListCtrl::OnMouseWheel(UINT, short, CPoint) {
  // The field stands over one cell and would be left over another once the rows move, so the edit
  // is committed before scrolling.
  EndCellEdit();
  return BOOL(Default());
}

void CXListCtrl::OnVScroll(UINT, UINT, CScrollBar*) {
  EndCellEdit();
  Default();
}

void CXListCtrl::OnKeyDown(UINT key, UINT, UINT) {
  const HWND self = m_hWnd;
  if (key == VK_SPACE) {
    ToggleFocusedCheck();
    if (!Alive(self)) return;
  }
  // Space still goes to the control after toggling, so its own handling of the key is kept.
  Default();
}

// Return in the in-place field commits it (and goes on, so the page sees
// it as any Return in the list); Escape cancels it and is used up.
BOOL CXListCtrl::PreTranslateMessage(MSG* msg) {
  if (msg && msg->message == WM_KEYDOWN && editing && editWnd && editWnd->m_hWnd && msg->hwnd == editWnd->m_hWnd) {
    if (msg->wParam == VK_RETURN) {
      EndCellEdit();
      return FALSE;
    }
    if (msg->wParam == VK_ESCAPE) {
      CancelCellEdit();
      return TRUE;
    }
  }
  return CListCtrl::PreTranslateMessage(msg);
}

// ---- Notifications -------------------------------------------------------------------------

void CXListCtrl::SendToParent(UINT message, WPARAM wp, LPARAM lp) {
  HWND parent = ::GetParent(m_hWnd);
  HWND target = parent;
  // When the parent is not a window with a permanent object, the owner window is preferred;
  // without an owner the message still goes to the parent. It is sent, not posted, so the handler
  // has finished, and may have destroyed the list, on return.
  if (!CWnd::FromHandlePermanent(parent)) {
    HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    if (owner) target = owner;
  }
  if (target && ::IsWindow(target)) ::SendMessageW(target, message, wp, lp);
}

BOOL CXListCtrl::OnNotify(WPARAM wp, LPARAM lp, LRESULT* result) {
  auto* hdr = reinterpret_cast<NMHDR*>(lp);
  // A notification whose sender no longer exists is reported and marked as handled, so the base
  // class doesn't go on to work with a dead handle.
  if (hdr && !::IsWindow(hdr->hwndFrom)) {
    std::fputs("ListCtrl Notify Error\n", stdout);
    std::fflush(stdout);
    if (result) *result = TRUE;
    return TRUE;
  }
  return CListCtrl::OnNotify(wp, lp, result);
}

void CXListCtrl::OnClick(NMHDR*, LRESULT* result) {
  *result = 0;
  if (IsOwnerData()) return;
  const HWND self = m_hWnd;
  CloseComboDrop();
  if (!Alive(self)) return;
  // Reports the first selected row, not the one under the cursor. The column is looked up within
  // that row, so it is -1 when the cursor is over a different one.
  const int row = GetFirstSelected();
  int column = -1;
  if (row >= 0) {
    CPoint p;
    ::GetCursorPos(&p);
    ScreenToClient(&p);
    column = ColumnAt(row, p);
  }
  OnRowClick(row, column);
}

void CXListCtrl::OnColumnClick(NMHDR* hdr, LRESULT* result) {
  *result = 0;
  const HWND self = m_hWnd;
  const int column = reinterpret_cast<NMLISTVIEW*>(hdr)->iSubItem;
  const int c0 = IntProp(m_hWnd, kSortColumnProp);
  int direction = IntProp(m_hWnd, kSortDirectionProp);
  // Only a second click on the same column turns the order round. On a new list the first click on
  // column 0 already matches the default and sorts descending; a click on column 2 then keeps
  // descending, and another one there makes it ascending.
  if (column == c0) {
    direction = (direction + 1) % 2;
    SetIntProp(m_hWnd, kSortDirectionProp, direction);
  }
  SetIntProp(m_hWnd, kSortColumnProp, column);
  SortContext ctx{column, direction};
  // Rows change their numbers here while their records stay attached. Row numbers taken earlier
  // are stale afterwards, and an open edit or combo finds its row through FindRow.
  SortItems(&CompareRows, DWORD_PTR(&ctx));
  if (!Alive(self)) return;

  const int h = GetHeaderCheck(column);
  if (h != 0 && h != -1) {
    // This way out also skips OnHeaderClick, though the rows have been sorted.
    if (checksDisabled || GetItemCount() == 0) return;
    SetHeaderCheck(column, h == 1 ? 2 : 1);
    header.Invalidate();
    header.UpdateWindow();
    if (!IsOwnerData()) {
      // Uses the state from before the click: an unchecked header (1) becomes 2 and checks the
      // rows, a checked one (2) becomes 1 and clears them.
      const int state = h == 1 ? 1 : 0;
      const int n = GetItemCount();
      for (int i = 0; i < n; ++i) {
        CellData* cell = GetCellData(i, column);
        // Cells without a check box stay without one.
        if (!cell || cell->check == -1) continue;
        CountCheck(column, cell->check, state);
        cell->check = state;
        RepaintCell(i, column);
        if (!Alive(self)) return;
      }
    }
  }
  OnHeaderClick(column);
}

void CXListCtrl::OnGetDispInfo(NMHDR* hdr, LRESULT* result) {
  *result = 0;
  if (!IsOwnerData()) return;
  auto* info = reinterpret_cast<NMLVDISPINFOW*>(hdr);
  LVITEMW& item = info->item;
  if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
    CString text = GetOwnerDataText(item.iItem, item.iSubItem);
    // A check box column always answers with one of two words, so an empty or unknown text is
    // given as "false".
    if (GetColumnKind(item.iSubItem) == u"checkbox" && text != u"true") text = u"false";
    // Cut to the buffer, keeping room for the terminator.
    const std::size_t n = std::min<std::size_t>(std::size_t(text.GetLength()), std::size_t(item.cchTextMax - 1));
    std::copy_n(text.GetString(), n, item.pszText);
    item.pszText[n] = u'\0';
  }
  *result = 1;
}

void CXListCtrl::OnOdCacheHint(NMHDR* hdr, LRESULT* result) {
  const auto* hint = reinterpret_cast<NMLVCACHEHINT*>(hdr);
  // Both ends of the hint are included. It comes before the control asks for the texts, which
  // gives the widget the chance to fetch the rows in one go.
  OnOwnerDataCacheHint(hint->iFrom, hint->iTo);
  *result = 1;
}

void CXListCtrl::OnEndScroll(NMHDR*, LRESULT* result) { *result = 0; }

// Dragging rows out is the widget's (drag enabled); nothing starts here yet.
void CXListCtrl::OnBeginDrag(NMHDR*, LRESULT* result) { *result = 0; }

void CXListCtrl::OnCustomDraw(NMHDR* hdr, LRESULT* result) {
  auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(hdr);
  // The control sends the item and subitem stages only when the answer to the stage before asks
  // for them, so these results decide how far the drawing by cell goes.
  switch (cd->nmcd.dwDrawStage) {
    case CDDS_PREPAINT: *result = OnPrePaintStage(cd); return;
    case CDDS_ITEMPREPAINT: *result = OnItemPrePaintStage(cd); return;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: *result = OnSubItemPrePaintStage(cd); return;
    default: *result = CDRF_DODEFAULT;
  }
}

// ---- The message map -----------------------------------------------------------------------

const platform::mfc::MessageMap& CXListCtrl::GetThisMessageMap() {
  using namespace platform::mfc;
  // Built once, on first use, and chained to the base class's map, which handles what is not
  // listed here. The reflected entries are notifications the list sends to its parent and gets
  // back to handle itself.
  static const MessageMap map(&CListCtrl::GetThisMessageMap, {
      On<WM_CREATE>(&CXListCtrl::OnCreate),
      On<WM_DESTROY>(&CXListCtrl::OnDestroy),
      On<WM_PAINT>(&CXListCtrl::OnPaint),
      On<WM_ERASEBKGND>(&CXListCtrl::OnEraseBkgnd),
      On<WM_SYSCOLORCHANGE>(&CXListCtrl::OnSysColorChange),
      On<WM_TIMER>(&CXListCtrl::OnTimer),
      On<WM_LBUTTONDOWN>(&CXListCtrl::OnLButtonDown),
      On<WM_LBUTTONUP>(&CXListCtrl::OnLButtonUp),
      On<WM_LBUTTONDBLCLK>(&CXListCtrl::OnLButtonDblClk),
      On<WM_MOUSEWHEEL>(&CXListCtrl::OnMouseWheel),
      On<WM_VSCROLL>(&CXListCtrl::OnVScroll),
      On<WM_KEYDOWN>(&CXListCtrl::OnKeyDown),
      NotifyReflect(NM_CLICK, &CXListCtrl::OnClick),
      NotifyReflect(LVN_COLUMNCLICK, &CXListCtrl::OnColumnClick),
      NotifyReflect(LVN_GETDISPINFOW, &CXListCtrl::OnGetDispInfo),
      NotifyReflect(LVN_ODCACHEHINT, &CXListCtrl::OnOdCacheHint),
      NotifyReflect(LVN_ENDSCROLL, &CXListCtrl::OnEndScroll),
      NotifyReflect(LVN_BEGINDRAG, &CXListCtrl::OnBeginDrag),
      NotifyReflect(NM_CUSTOMDRAW, &CXListCtrl::OnCustomDraw),
      RegisteredMessage(kMsgEditClicked, &CXListCtrl::OnEditClicked),
      RegisteredMessage(XComboListVkReturnMessage(), &CXListCtrl::OnComboReturn),
      RegisteredMessage(XComboListLButtonUpMessage(), &CXListCtrl::OnComboReturn),
      RegisteredMessage(XComboListVkEscapeMessage(), &CXListCtrl::OnComboEscape),
      RegisteredMessage(XComboListKeyDownMessage(), &CXListCtrl::OnComboKeyDown),
  });
  return map;
}
