// The script class JSListCtrl: rows and cells, selection, check boxes, group
// lines, sorting and the owner-data cache calls of a `listctrl`.
//
// Index:
//   Argument readers
//   Rows and cells
//   Selection
//   Looks, columns and sorting
//   Owner data
//   The method table, binding and registration
//
// "Direct" integers are only integral numbers; anything else counts as a
// missing argument. Rows a method cannot address change nothing.
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "host/skin/language.h"
#include "platform/base/handles.h"
#include "script/diaglog.h"
#include "script/methods.h"
#include "widgets/list/listctrl.h"

namespace fettle {
void RegisterJSListCtrlColumn();  // jslistcol.cpp
}

namespace {

using namespace fettle::arg;
using fettle::arg::DirectInt;
using fettle::AtLeast;
using fettle::Exactly;

constinit const fettle::ScriptClass kJSListCtrl{"JSListCtrl"};

using M = fettle::Methods<kJSListCtrl>;

CLuListCtrl* ListOf(JSObject* obj) { return fettle::WidgetOf<CLuListCtrl>(obj, kJSListCtrl); }

bool HasWindow(const CLuListCtrl& l) { return l.m_hWnd != nullptr; }

// ---- Argument readers -------------------------------------------------------------------------

// A direct integer, or `missing` when the argument is absent or not integral.
int DirectOr(unsigned argc, const JS::Value* argv, unsigned i, int missing) {
  int n = missing;
  return fettle::ArgDirectInt(argc, argv, i, n) ? n : missing;
}

bool IsArray(JSContext* cx, const JS::Value& v) { return v.isObject() && JS_IsArrayObject(cx, &v.toObject()); }

// Element i of an array (undefined past its end or when it cannot be read).
JS::Value ElementOf(JSContext* cx, JSObject* array, uint32_t length, uint32_t i) {
  JS::Value v = JS::UndefinedValue();
  if (array && i < length) JS_GetElement(cx, array, int(i), &v);
  return v;
}

bool StringOf(JSContext* cx, const JS::Value& v, CString& out) {
  return v.isString() && fettle::ArgString(cx, 1, &v, 0, out);
}

// Long walks over a script's array let the watchdog stop the script (false:
// it is being stopped).
bool Patient(JSContext* cx, uint32_t i) { return (i & 0xFFF) != 0 || JS_CheckForInterrupt(cx); }

CString DecimalText(int n) {
  CString s;
  s.Format(u"%d", n);
  return s;
}

// A new array of these integers in the result slot; nothing when the engine refuses.
void ResultIntArray(JSContext* cx, JS::Value* rval, const std::vector<int>& values) {
  JS::RootedObject arr(cx, JS::NewArrayObject(cx, values.size()));
  if (!arr) {
    JS_ClearPendingException(cx);
    return;
  }
  for (std::size_t i = 0; i < values.size(); ++i)
    if (!JS_SetElement(cx, arr, uint32_t(i), values[i])) {
      JS_ClearPendingException(cx);
      return;
    }
  *rval = JS::ObjectValue(*arr);
}

// ---- Rows and cells ---------------------------------------------------------------------------

bool IsImageColumn(CLuListCtrl& l, int column) { return l.GetColumnKind(column) == u"image"; }

// (row, values): inserts a row of strings at `row`, clamped into 0..count.
JSBool ListInsertItem(JSContext* cx, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value* rval) {
  CLuListCtrl* l = ListOf(obj);
  if (!l || argc == 0) return true;
  int row = 0;
  if (!fettle::ArgDirectInt(argc, argv, 0, row)) return true;
  JS::RootedObject array(cx);
  uint32_t length = 0;
  if (argc >= 2) {
    if (!IsArray(cx, argv[1])) return true;
    array = &argv[1].toObject();
    if (!JS_GetArrayLength(cx, array, &length)) return true;
  }
  const int count = l->GetItemCount();
  row = std::clamp(row, 0, count);
  const int columns = l->GetColumnCount();
  if (columns == 0) {
    fettle::ResultInt(rval, row);
    return true;
  }
  // Column 0 makes the row; without it the other values would land on
  // whatever row already has this index.
  CString text;
  JS::Value first = ElementOf(cx, array, length, 0);
  if (length > 0 && !StringOf(cx, first, text)) {
    fettle::ResultBool(rval, false);
    return true;
  }
  int result = l->SetCellValue(row, 0, text, true);
  if (result < 0) {
    fettle::ResultInt(rval, result);
    return true;
  }
  row = result;
  for (int i = 1; i < columns; ++i) {
    text.Empty();
    if (uint32_t(i) < length && !StringOf(cx, ElementOf(cx, array, length, uint32_t(i)), text)) continue;
    result = l->SetCellValue(row, i, text, false);
  }
  if (l->GetItemCount() == 1 && HasWindow(*l)) l->Invalidate();
  fettle::ResultInt(rval, result);
  return true;
}

// (row, values): sets every column of an existing row; integers become
// their decimal text, and on an image column the bitmap of that live
// handle (kept by its maker, never deleted by the list).
JSBool ListUpdateItem(JSContext* cx, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value*) {
  CLuListCtrl* l = ListOf(obj);
  if (!l || argc == 0) return true;
  int row = 0;
  if (!fettle::ArgDirectInt(argc, argv, 0, row) || row < 0 || row >= l->GetItemCount()) return true;
  JS::RootedObject array(cx);
  uint32_t length = 0;
  if (argc >= 2 && IsArray(cx, argv[1])) {
    array = &argv[1].toObject();
    if (!JS_GetArrayLength(cx, array, &length)) return true;
  }
  const int columns = l->GetColumnCount();
  for (int i = 0; i < columns; ++i) {
    if (uint32_t(i) >= length) {
      l->SetCellValue(row, i, CString(), false);
      continue;
    }
    JS::RootedValue v(cx, ElementOf(cx, array, length, uint32_t(i)));
    CString text;
    int handle = 0;
    if (StringOf(cx, v, text)) {
      l->SetCellValue(row, i, text, false);
    } else if (::DirectInt(v, handle)) {
      l->SetCellValue(row, i, DecimalText(handle), false);
      if (IsImageColumn(*l, i)) {
        auto bitmap = platform::ToHandle<HBITMAP>(std::uintptr_t(std::uint32_t(handle)));
        if (platform::Handles::Find(bitmap, platform::HandleKind::Bitmap)) {
          l->SetCellBitmap(row, i, bitmap, false);
          l->RedrawCell(row, i);
        }
      }
    }
  }
  return true;
}

// (row): the row's values as strings, or null.
JSBool ListGetItem(JSContext* cx, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value* rval) {
  CLuListCtrl* l = ListOf(obj);
  int row = 0;
  if (!l || argc != 1 || !fettle::ArgDirectInt(argc, argv, 0, row)) return true;
  if (row < 0 || row >= l->GetItemCount()) {
    *rval = JS::NullValue();
    return true;
  }
  const int columns = l->GetColumnCount();
  JS::RootedObject arr(cx, JS::NewArrayObject(cx, std::size_t(columns)));
  if (!arr) {
    JS_ClearPendingException(cx);
    return true;
  }
  for (int i = 0; i < columns; ++i) {
    JS::RootedValue v(cx);
    if (!fettle::ResultString(cx, v.address(), l->GetCellValue(row, i)) || !JS_SetElement(cx, arr, uint32_t(i), v)) {
      JS_ClearPendingException(cx);
      return true;
    }
  }
  *rval = JS::ObjectValue(*arr);
  return true;
}

// (row) or (the array GetCurSel gives: a count, then rows): every named
// row that exists goes once, whatever the order.
JSBool ListDeleteItem(JSContext* cx, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value*) {
  CLuListCtrl* l = ListOf(obj);
  if (!l || argc != 1) return true;
  l->EndCellEdit();
  int row = 0;
  if (fettle::ArgDirectInt(argc, argv, 0, row)) {
    if (row >= 0 && row < l->GetItemCount()) l->DeleteRow(row);
    return true;
  }
  if (!IsArray(cx, argv[0])) return true;
  JS::RootedObject array(cx, &argv[0].toObject());
  uint32_t length = 0;
  if (!JS_GetArrayLength(cx, array, &length)) return true;
  const int count = l->GetItemCount();
  std::vector<int> rows;
  for (uint32_t i = 1; i < length; ++i) {
    if (!Patient(cx, i)) return false;
    int r = 0;
    if (::DirectInt(ElementOf(cx, array, length, i), r) && r >= 0 && r < count) rows.push_back(r);
  }
  std::sort(rows.begin(), rows.end(), std::greater<int>());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  for (int r : rows) l->DeleteRow(r);
  return true;
}

void ClearItem(CLuListCtrl& l) {
  l.EndCellEdit();
  l.DeleteAllRows();
}

// (row, column), each 0 when missing.
JSBool ListGetValue(JSContext* cx, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value* rval) {
  if (CLuListCtrl* l = ListOf(obj))
    fettle::ResultString(cx, rval, l->GetCellValue(DirectOr(argc, argv, 0, 0), DirectOr(argc, argv, 1, 0)));
  return true;
}

JSBool ListGetText(JSContext* cx, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value* rval) {
  if (CLuListCtrl* l = ListOf(obj))
    fettle::ResultString(cx, rval, l->GetCellText(DirectOr(argc, argv, 0, 0), DirectOr(argc, argv, 1, 0)));
  return true;
}

void SetValue(CLuListCtrl& l, int row, int column, CString text) { l.SetCellValue(row, column, text, false); }
void SetText(CLuListCtrl& l, int row, int column, CString text) { l.SetCellText(row, column, text); }
int ItemCount(CLuListCtrl& l) { return l.GetItemCount(); }

// (row, object): the object is the row's data, kept from the collector
// until the row goes; any other value clears it.
JSBool ListSetItemData(JSContext*, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value*) {
  CLuListCtrl* l = ListOf(obj);
  int row = 0;
  if (!l || argc != 2 || !fettle::ArgDirectInt(argc, argv, 0, row)) return true;
  l->SetRowObject(row, argv[1].isObject() ? &argv[1].toObject() : nullptr);
  return true;
}

// (row, 0 when missing): the row's object or null.
JSBool ListGetItemData(JSContext*, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value* rval) {
  CLuListCtrl* l = ListOf(obj);
  if (!l) return true;
  JSObject* data = l->GetRowObject(DirectOr(argc, argv, 0, 0));
  *rval = data ? JS::ObjectValue(*data) : JS::NullValue();
  return true;
}

void SetCtrlVisible(CLuListCtrl& l, int row, int column, bool shown) { l.SetCellControlVisible(row, column, shown); }

// (height, width): the row-image size; a missing width equals the height.
JSBool ListSetItemHeight(JSContext*, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value*) {
  CLuListCtrl* l = ListOf(obj);
  if (!l) return true;
  const int height = std::clamp(DirectOr(argc, argv, 0, 0), 0, lumen::kMaxExtent);
  const int width = std::clamp(DirectOr(argc, argv, 1, height), 0, lumen::kMaxExtent);
  l->rowImageWidth = width;
  l->rowImageHeight = height;
  if (!HasWindow(*l)) return true;
  CImageList images;
  images.Create(width, height, ILC_COLOR24, 0, 1);
  l->SetImageList(&images, LVSIL_SMALL);
  l->rowImages.DeleteImageList();
  if (images.GetSafeHandle()) l->rowImages.Attach(images.Detach());
  l->EnsureVisible(0, TRUE);
  const int selected = l->GetFirstSelected();
  if (selected >= 0) l->EnsureVisible(selected, TRUE);
  l->Arrange(LVA_SNAPTOGRID);
  l->Invalidate();
  l->UpdateWindow();
  return true;
}

void SetColumnWidth(CLuListCtrl& l, int column, int width) { l.SetColumnWidth(column, width); }

// (from, to): the row with its records moves to `to`, selected and shown.
void MoveItem(CLuListCtrl& l, int from, int to) {
  to = std::max(to, 0);
  const int count = l.GetItemCount();
  if (from == to || from < 0 || from >= count || to >= count || l.IsOwnerData()) return;
  l.EndCellEdit();
  const int at = l.MoveRow(from, to);
  if (at < 0) return;
  l.SetItemState(at, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  l.EnsureVisible(at, FALSE);
}

// ---- Selection --------------------------------------------------------------------------------

constexpr UINT kSelFocus = LVIS_SELECTED | LVIS_FOCUSED;

bool IsSelected(CLuListCtrl& l, int row) {
  return row >= 0 && row < l.GetItemCount() && (l.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) != 0;
}

bool SetCurSel(CLuListCtrl& l, int row) {
  if (row < 0 || row >= l.GetItemCount()) return false;
  return l.SetItemState(row, kSelFocus, kSelFocus) != FALSE;
}

bool SetSelected(CLuListCtrl& l, int row, bool) {
  const bool before = IsSelected(l, row);
  if (row >= 0 && row < l.GetItemCount()) l.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  return before;
}

// [n, r1, ..., rn], ascending. The watchdog may stop a walk over a huge
// selection (false: the script is being stopped).
JSBool ListGetCurSel(JSContext* cx, JSObject* obj, unsigned, JS::Value*, JS::Value* rval) {
  CLuListCtrl* l = ListOf(obj);
  if (!l) return true;
  std::vector<int> values{0};
  if (HasWindow(*l))
    for (int r = l->GetNextItem(-1, LVNI_SELECTED); r >= 0; r = l->GetNextItem(r, LVNI_SELECTED)) {
      if (!Patient(cx, uint32_t(values.size()))) return false;
      values.push_back(r);
    }
  values[0] = int(values.size() - 1);
  ResultIntArray(cx, rval, values);
  return true;
}

void SelectAll(CLuListCtrl& l) {
  if (HasWindow(l)) l.SetItemState(-1, kSelFocus, kSelFocus);
}

// Selected rows lose selection and focus, the others gain both (the focus
// ends on the last of them, as row by row it would). Only the smaller side
// is changed row by row: an owner-data list may have millions of rows. The
// watchdog may stop the walk over a huge selection before anything changes.
JSBool ListInvertSelect(JSContext* cx, JSObject* obj, unsigned, JS::Value*, JS::Value*) {
  CLuListCtrl* lp = ListOf(obj);
  if (!lp) return true;
  CLuListCtrl& l = *lp;
  const int count = HasWindow(l) ? l.GetItemCount() : 0;
  if (count <= 0) return true;
  std::vector<int> selected;
  for (int r = l.GetNextItem(-1, LVNI_SELECTED); r >= 0; r = l.GetNextItem(r, LVNI_SELECTED)) {
    if (!Patient(cx, uint32_t(selected.size()))) return false;
    selected.push_back(r);
  }
  int focus = count - 1;
  for (auto it = selected.rbegin(); it != selected.rend() && *it == focus; ++it) --focus;
  if (selected.size() * 2 <= std::size_t(count)) {
    l.SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
    for (int r : selected) l.SetItemState(r, 0, kSelFocus);
  } else {
    l.SetItemState(-1, 0, LVIS_SELECTED);
    int next = 0;
    for (int r : selected) {
      for (; next < r; ++next) l.SetItemState(next, LVIS_SELECTED, LVIS_SELECTED);
      next = r + 1;
    }
    for (; next < count; ++next) l.SetItemState(next, LVIS_SELECTED, LVIS_SELECTED);
  }
  if (focus >= 0) l.SetItemState(focus, LVIS_FOCUSED, LVIS_FOCUSED);
  else l.SetItemState(-1, 0, LVIS_FOCUSED);
  return true;
}

void UnSelItem(CLuListCtrl& l, int row) {
  if (IsSelected(l, row)) l.SetItemState(row, 0, kSelFocus);
}

JSBool ListUnSelItemAll(JSContext*, JSObject* obj, unsigned, JS::Value*, JS::Value*) {
  CLuListCtrl* l = ListOf(obj);
  if (!l) {
    fettle::DiagLogBadCall();
    return true;
  }
  // One change for all rows, however many there are.
  if (HasWindow(*l)) l->SetItemState(-1, 0, LVIS_SELECTED);
  return true;
}

void EnsureRowVisible(CLuListCtrl& l, int row) {
  if (row < 0 || row >= l.GetItemCount()) return;
  l.EnsureVisible(row, FALSE);
  l.SetItemState(row, kSelFocus, kSelFocus);
}

void FocusOnItem(CLuListCtrl& l, int row) {
  if (row >= 0 && row < l.GetItemCount()) l.SetItemState(row, LVIS_FOCUSED, LVIS_FOCUSED);
}

// ---- Looks, columns and sorting ---------------------------------------------------------------

void SetColumnHide(CLuListCtrl& l, int column, bool show) {
  if (HasWindow(l)) l.header.ShowColumn(column, show);
}

// (row, column, bold): column -1 is every column of the row. Fewer than
// three arguments is an error that ends the calling script.
JSBool ListSetItemBold(JSContext* cx, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value*) {
  if (argc < 3) {
    JS_ReportErrorASCII(cx, "SetItemBold needs a row, a column and a boolean");
    return false;
  }
  CLuListCtrl* l = ListOf(obj);
  int row = 0, column = 0;
  if (!l || !fettle::ArgInt(cx, argc, argv, 0, row) || !fettle::ArgInt(cx, argc, argv, 1, column)) return true;
  if (row < 0 || row >= l->GetItemCount()) return true;
  const int bold = TruthOfValue(argv[2]) ? 1 : 0;
  if (column == -1) {
    for (int c = 0, n = l->GetColumnCount(); c < n; ++c) l->SetCellBold(row, c, bold);
  } else {
    l->SetCellBold(row, column, bold);
  }
  return true;
}

void SetHeadCheck(CLuListCtrl& l, int column, bool checked) { l.SetHeaderCheck(column, checked ? 2 : 1); }
bool GetHeadCheck(CLuListCtrl& l, int column) { return l.GetHeaderCheck(column) == 2; }

// One window at a time has its updates locked, as the platform's lock
// works; unlocking releases whichever window holds it.
HWND g_lockedWindow = nullptr;

void LockWindow(CLuListCtrl& l, bool lock) {
  if (lock) {
    if (!HasWindow(l) || (g_lockedWindow && ::IsWindow(g_lockedWindow))) return;
    g_lockedWindow = l.m_hWnd;
    ::SendMessage(g_lockedWindow, WM_SETREDRAW, FALSE, 0);
    return;
  }
  HWND locked = std::exchange(g_lockedWindow, nullptr);
  if (!locked || !::IsWindow(locked)) return;
  ::SendMessage(locked, WM_SETREDRAW, TRUE, 0);
  ::RedrawWindow(locked, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void SetColumnSortState(CLuListCtrl& l, int column, int direction) {
  l.header.sortColumn = column;
  l.header.sortDirection = direction;
  if (l.header.m_hWnd) l.header.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

JSBool ListGetColumnSortState(JSContext* cx, JSObject* obj, unsigned, JS::Value*, JS::Value* rval) {
  CLuListCtrl* l = ListOf(obj);
  ResultIntArray(cx, rval, l ? std::vector<int>{l->header.sortColumn, l->header.sortDirection} : std::vector<int>{-1, -1});
  return true;
}

void SetClickEnable(CLuListCtrl& l, bool enable) { l.clicksDisabled = !enable; }
void SetCheckEnable(CLuListCtrl& l, bool enable) { l.checksDisabled = !enable; }

// (row, key): an empty row at `row` that is a group line labelled by the key.
void InsertGroupLine(CLuListCtrl& l, int row, CString key) {
  const int at = l.SetCellValue(row, 0, CString(), true);
  if (CellData* first = at >= 0 ? l.GetCellData(at, 0) : nullptr) {
    first->kind = kCellGroupLine;
    first->groupLabelKey = key;
    first->groupLabel = LoadQuorString(key);
  }
  if (HasWindow(l)) l.Invalidate();
}

bool IsLine(CLuListCtrl& l, int row) {
  const CellData* first = l.GetCellData(row, 0);
  return first && first->kind == kCellGroupLine;
}

bool SetBoldLine(CLuListCtrl& l, int row) {
  l.SetBoldRow(row);
  return true;
}
int GetBoldLine(CLuListCtrl& l) { return l.GetBoldRow(); }

// (column, ascending = true): the widget's own sort as a header click on
// the column would run it, without the engine's sort. Always false.
JSBool ListSortColumn(JSContext* cx, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value* rval) {
  CLuListCtrl* l = ListOf(obj);
  int column = 0;
  if (!l || !fettle::ArgInt(cx, argc, argv, 0, column)) return true;
  l->SortByColumn(column, argc < 2 || TruthOfValue(argv[1]));
  fettle::ResultBool(rval, false);
  return true;
}

// ---- Owner data -------------------------------------------------------------------------------

void SetVirtualCount(CLuListCtrl& l, int count) {
  if (!HasWindow(l)) return;
  l.SetItemCount(std::max(count, 0));
  l.Invalidate();
}

void RedrawRows(CLuListCtrl& l, int first, int last) {
  if (HasWindow(l) && last >= first) l.RedrawItems(first, last);
}

// (row, text) caches a whole row of comma-separated values; (row, column,
// text) one value of a cached row, the column an integer (any other second
// argument is the row's text). (row, column) alone is too few.
JSBool ListSetCachedValue(JSContext* cx, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value*) {
  CLuListCtrl* l = ListOf(obj);
  int row = 0;
  if (!l || argc < 2 || !fettle::ArgInt(cx, argc, argv, 0, row)) return true;
  CString text;
  if (int column = 0; ::DirectInt(argv[1], column)) {
    if (argc < 3 || !fettle::ArgString(cx, argc, argv, 2, text)) return true;
    l->SetCachedField(row, column, text);
    return true;
  }
  if (fettle::ArgString(cx, argc, argv, 1, text)) l->SetCachedRow(row, text);
  return true;
}

void ClearCache(CLuListCtrl& l) { l.ClearCache(); }
void SetCachedColumn(CLuListCtrl& l, int column, CString text) { l.SetCachedColumn(column, text); }

int CacheStart(CLuListCtrl& l) { return l.CacheStart(); }
int CacheEnd(CLuListCtrl& l) { return l.CacheEnd(); }

// ---- Page calls with script values ------------------------------------------------------------
// The widget's calls that carry the list's object or read a result.

bool CallCacheData(CLuListCtrl* list, const CString& function, int first, int last) {
  CJavaScript* js = GetJavaScript();
  if (!js || !list || function.IsEmpty()) return false;
  return js->CallFunctionW(function, nullptr, nullptr, u"iio", first, last, list->getScriptObject());
}

bool CallGetItemText(CLuListCtrl* list, const CString& function, int row, int column, CString& text) {
  CJavaScript* js = GetJavaScript();
  if (!js || !list || function.IsEmpty()) return false;
  JSContext* cx = js->GetJsContext();
  JS::RootedValue result(cx);
  if (!js->CallFunctionW(function, nullptr, result.address(), u"iio", row, column, list->getScriptObject()))
    return false;
  return StringOf(cx, result, text);
}

// A string, or the strings of an array (other elements are left out).
bool CallDragFileList(CLuListCtrl* list, const CString& function, std::vector<CString>& paths) {
  CJavaScript* js = GetJavaScript();
  if (!js || !list || function.IsEmpty()) return false;
  JSContext* cx = js->GetJsContext();
  JS::RootedValue result(cx);
  if (!js->CallFunctionW(function, nullptr, result.address(), u"")) return false;
  CString path;
  if (StringOf(cx, result, path)) {
    paths.push_back(path);
    return true;
  }
  if (!IsArray(cx, result)) return false;
  JS::RootedObject array(cx, &result.toObject());
  uint32_t length = 0;
  if (!JS_GetArrayLength(cx, array, &length)) return false;
  for (uint32_t i = 0; i < length; ++i) {
    if (!Patient(cx, i)) return false;
    if (StringOf(cx, ElementOf(cx, array, length, i), path)) paths.push_back(path);
  }
  return true;
}

// ---- The method table, binding and registration -----------------------------------------------

const JSFunctionSpec kMethods[] = {
    fettle::Irregular<ListInsertItem>("InsertItem", 2),
    fettle::Irregular<ListUpdateItem>("UpdateItem", 2),
    fettle::Irregular<ListGetItem>("GetItem", 0),
    fettle::Irregular<ListDeleteItem>("DeleteItem", 0),
    M::Row<AtLeast<>, &ClearItem>("ClearItem", 0),
    fettle::Irregular<ListGetCurSel>("GetCurSel", 0),
    M::Row<Exactly<DirectInt>, &SetCurSel>("SetCurSel", 0),
    M::Row<Exactly<DirectInt>, &IsSelected>("IsSelected", 0),
    M::Row<Exactly<DirectInt, Truth>, &SetSelected>("SetSelected", 0),
    fettle::Irregular<ListGetValue>("GetValue", 0),
    M::Row<Exactly<DirectInt, DirectInt, Text>, &SetValue>("SetValue", 0),
    M::Row<Exactly<DirectInt, DirectInt, Text>, &SetText>("SetText", 0),
    fettle::Irregular<ListGetText>("GetText", 0),
    M::Row<AtLeast<>, &ItemCount>("GetItemCount", 0),
    fettle::Irregular<ListSetItemData>("SetItemData", 0),
    fettle::Irregular<ListGetItemData>("GetItemData", 0),
    M::Row<Exactly<DirectInt, DirectInt, Flag>, &SetCtrlVisible>("SetCtrlVisible", 0),
    fettle::Irregular<ListSetItemHeight>("SetItemHeight", 0),
    M::Row<Exactly<DirectInt, DirectInt>, &SetColumnWidth>("SetColumnWidth", 0),
    M::Row<Exactly<DirectInt, DirectInt>, &MoveItem>("MoveItem", 0),
    M::Row<AtLeast<>, &SelectAll>("SelectAll", 0),
    fettle::Irregular<ListInvertSelect>("InvertSelect", 0),
    M::Row<Exactly<DirectInt>, &UnSelItem>("UnSelItem", 0),
    fettle::Irregular<ListUnSelItemAll>("UnSelItemAll", 0),
    M::Row<Exactly<DirectInt>, &IsSelected>("IsSel", 0),
    M::Row<AtLeast<Int, Truth>, &SetColumnHide>("SetColumnHide", 0),
    fettle::Irregular<ListSetItemBold>("SetItemBold", 0),
    M::Row<AtLeast<Int, Truth>, &SetHeadCheck>("SetHeadCheck", 0),
    M::Row<AtLeast<Int>, &GetHeadCheck>("GetHeadCheck", 0),
    M::Row<AtLeast<Int>, &SetVirtualCount>("vSetItemCount", 0),
    M::Row<AtLeast<Int, Int>, &RedrawRows>("vRedrawItem", 0),
    fettle::Irregular<ListSetCachedValue>("vSetItemValue", 0),
    M::Row<AtLeast<>, &ClearCache>("vClearItem", 0),
    M::Row<AtLeast<Int, Text>, &SetCachedColumn>("vSetCacheColumnAValue", 0),
    M::Row<AtLeast<>, &CacheStart>("vGetCacheStartItem", 0),
    M::Row<AtLeast<>, &CacheEnd>("vGetCacheEndItem", 0),
    M::Row<AtLeast<Truth>, &LockWindow>("LockWindow", 0),
    M::Row<AtLeast<Int, Int>, &SetColumnSortState>("SetColumnSortState", 0),
    fettle::Irregular<ListGetColumnSortState>("GetColumnSortState", 0),
    M::Row<AtLeast<Int>, &EnsureRowVisible>("EnsureVisible", 0),
    M::Row<AtLeast<Truth>, &SetClickEnable>("SetClickEnable", 0),
    M::Row<AtLeast<Truth>, &SetCheckEnable>("SetCheckEnable", 0),
    M::Row<AtLeast<Int>, &FocusOnItem>("FocusOnItem", 0),
    M::Row<AtLeast<Int, Text>, &InsertGroupLine>("InsertGroupLine", 0),
    M::Row<AtLeast<Int>, &IsLine>("IsLine", 0),
    M::Row<Exactly<Int>, &SetBoldLine>("SetBoldLine", 0),
    M::Row<AtLeast<>, &GetBoldLine>("GetBoldLine", 0),
    fettle::Irregular<ListSortColumn>("SortColumn", 0),
    JS_FS_END,
};
static_assert(std::size(kMethods) == 48 + 1);

}  // namespace

// Without an id the list has no object (and so its columns none either).
int CLuListCtrl::CreateScriptObject() {
  fettle::CreateWidgetObject(this, kJSListCtrl, kMethods);
  return CLuWidget::CreateScriptObject();
}

void fettle::RegisterJSListCtrl() {
  g_listScriptCalls.cacheData = &CallCacheData;
  g_listScriptCalls.getItemText = &CallGetItemText;
  g_listScriptCalls.dragFileList = &CallDragFileList;
  RegisterJSListCtrlColumn();
  RegisterClass(kJSListCtrl, &Construct<CLuListCtrl, kJSListCtrl>, kMethods, true);
}
