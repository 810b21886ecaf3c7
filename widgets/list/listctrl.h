// CLuListCtrl: the `listctrl` tag, a report-view list on the list engine
// whose columns are its `column` children (CLuListCol). It reads the list's
// attributes, creates the window, gives the engine its colours, sizes and
// pictures, builds the columns, turns the engine's operations into page
// events, sorts on header clicks, handles a few keys, keeps the
// script-filled row cache of owner-data lists and takes dropped files.
//
// Owner-data cache: the page owns the rows. Before the list view paints
// rows first..last the widget makes sure they are cached; on a miss it
// clears the cache, picks a range around the hint (the whole hint, and
// `CacheCount` rows about it) and calls the page's `v_CacheData` function
// with (start, end, the list's object), which fills rows through the
// script class (SetCachedRow and the rest). Each list keeps its own cache
// and range.
//
// Page calls that carry values other than integers and strings (an object
// argument, a result) are made by the script class, which installs
// ListScriptCalls when it registers; without it the widget falls back to
// what events.h can do.
//
// The script class files (jslistctrl.cpp, jslistcol.cpp) define both
// classes' CreateScriptObject and fettle::RegisterJSListCtrl; until they
// exist, listctrl_jsstubs.cpp holds temporary bodies, and the commit that
// adds them deletes that file.
#pragma once
#include <map>
#include <memory>
#include <vector>

#include "host/skin/qstringparser.h"
#include "widgets/kit/windowwidget.h"
#include "widgets/list/xlistctrl.h"

class CLuListCol;
class CMyDropTarget;

class CLuListCtrl : public fettle::WindowWidget<CXListCtrl> {
 public:
  CLuListCtrl();
  ~CLuListCtrl() override;

  // ---- Host contract ----
  int preCreateControl() override;
  const char16_t* const* AttributesRead() const override;
  int CreateControl() override;
  int DoLayout() override;
  using CLuWidget::LoadSkin;
  int LoadSkin(bool reloadImages, bool skinnedLook) override;
  int RefreshLanguage() override;
  // Defined by the script class (jslistctrl.cpp): the list's object under
  // its id (none for an empty id), then the columns' objects on it.
  int CreateScriptObject() override;

  // ---- The engine's operations ----
  void OnRowClick(int row, int column) override;
  void OnHeaderClick(int column) override;
  void OnCellClick(int row, int column) override;
  CString GetOwnerDataText(int row, int column) override;
  void SetOwnerDataText(int row, int column, const CString& text) override;
  void OnOwnerDataCacheHint(int first, int last) override;
  CString GetColumnKind(int column) override;
  ColumnStyle* GetColumnStyle(int column) override;
  void GetOwnerDataRange(int& first, int& last) override;
  void OnRowDoubleClick(int row, int second) override;
  // Drag out (the page's GetDragFileList and PrepareDragedFile functions).
  bool GetDragFileList(std::vector<CString>& paths) override;
  bool PrepareDragedFile() override;

  // ---- Columns ----
  // The column child at `index` (null when there is none or it is no column).
  CLuListCol* Column(int index) const;
  int ColumnChildCount() const;

  // ---- Cells, as the script class sets and reads them ----
  // Sets a cell by its column's type; with `insert` on column 0 the row is
  // inserted first. The row (or the new index); -1 for a bad cell.
  int SetCellValue(int row, int column, const CString& text, bool insert);
  CString GetCellValue(int row, int column);

  // ---- Row objects (SetItemData): kept from the collector while the row lives ----
  // Null clears. False without a row at `row`.
  bool SetRowObject(int row, JSObject* obj);
  JSObject* GetRowObject(int row) const;
  // A row's object lives in its records, so it goes whenever the row goes.

  // ---- Owner-data cache ----
  void SetCachedRow(int row, const CString& values);
  void SetCachedField(int row, int column, const CString& text);
  void SetCachedColumn(int column, const CString& text);
  void ClearCache();
  int CacheStart() const { return cacheFirst_; }
  int CacheEnd() const { return cacheLast_; }
  int CachedRowCount() const { return int(rowCache.size()); }

  // ---- Sorting ----
  // The header-click behaviour for `column` without the engine's sort
  // (SortColumn of the script class): sets the widget's sort state first.
  void SortByColumn(int column, bool ascending);
  // Sorts the rows by the texts of `column` (locale order), ascending when
  // `ascending`.
  void SortRowsByText(int column, bool ascending);

  // ---- Fields ----
  int extendColumn = -1;
  CString dropFileHandler;        // ondropfile
  CString getItemTextHandler;     // v_GetItemText
  CString setItemTextHandler;     // v_SetItemText
  CString cacheDataHandler;       // v_CacheData
  std::map<int, std::unique_ptr<CQStringParser>> rowCache;
  int cacheCount = 60;
  bool shiftHeld = false;
  CString newDropFileHandler;     // ondropfile_new
  int sortDirection = 0;          // 1 ascending, 0 descending
  int sortColumn = 0;
  bool defaultSort = false;

  // The counter is per process, as column names are; the anchor is per list.
  int AnchorRow() const { return anchorRow_; }

  static const platform::mfc::MessageMap& GetThisMessageMap();
  const platform::mfc::MessageMap& GetMessageMap() const override { return GetThisMessageMap(); }
  BOOL PreTranslateMessage(MSG* msg) override;

 private:
  bool IsListColumn(int column);
  void ReadColours();
  void CreateColumns();
  void ApplyHeaderSettings();
  void LoadHeaderBitmaps();
  void RegisterDropTarget();
  void FireOnEnter();
  static bool DropCallback(void* owner, const char* text);

  void OnRButtonDown(UINT flags, CPoint point);
  void OnListKeyDown(UINT key, UINT repeat, UINT flags);
  LRESULT OnSortItems(WPARAM wp, LPARAM lp);
  void OnWindowPosChanged(WINDOWPOS* pos);
  void OnItemChanged(NMHDR* nm, LRESULT* result);
  void OnDestroyList();

  std::unique_ptr<CMyDropTarget> dropTarget_;
  int cacheFirst_ = -1, cacheLast_ = -1;
  int anchorRow_ = -1;
  bool ownerData_ = false;
  bool inSort_ = false;
};

namespace fettle {

// The page calls made with script values (supplied by the script class).
struct ListScriptCalls {
  // v_CacheData(first, last, the list's object).
  bool (*cacheData)(CLuListCtrl* list, const CString& function, int first, int last) = nullptr;
  // v_GetItemText(row, column, the list's object): true with a string result.
  bool (*getItemText)(CLuListCtrl* list, const CString& function, int row, int column, CString& text) = nullptr;
  // GetDragFileList(): a string, or the strings of an array.
  bool (*dragFileList)(CLuListCtrl* list, const CString& function, std::vector<CString>& paths) = nullptr;
};
extern ListScriptCalls g_listScriptCalls;

void RegisterJSListCtrl();

}  // namespace fettle
