// CXListCtrl: the extended list engine under the `listctrl` widget. A
// report-view list (the platform's "SysListView32" through CListCtrl) whose
// rows carry one record per cell (CellData): text, check box, in-place edit,
// drop-down combo, progress bar or image, or a whole row as a group line.
//
// Two modes. Normal: rows and their records live in the engine; a row's
// records (CellRow) are the row's item data. Owner data (LVS_OWNERDATA):
// the engine holds no rows; texts, check toggles and cache hints go through
// the virtual operations to the derived widget.
//
// The engine knows nothing of script. It reports to the derived class
// through ten virtual operations and to its parent through registered
// messages (kMsgCheckboxClicked, kMsgComboSelection). It owns the header
// (LuHeaderCtrl) and, while a combo cell is open, its drop list
// (CXComboList). The painting members (colours, each kind's drawing, group
// lines, the empty and the disabled list) live in cellpaint.cpp.
//
// Index:
//   Drag data source
//   Column style records
//   Cell records
//   The engine: fields, virtual operations, rows and cells, state,
//   painting members, message handlers
#pragma once
#include <memory>
#include <vector>

#include "platform/image/ximage.h"
#include "platform/mfc/mfc.h"
#include "widgets/list/header.h"

class CXComboList;

// ---- Drag data source ------------------------------------------------------------------------

// What a list offers a drag out: the files, asked for only at the drop.
class IRarDataSource {
 public:
  virtual ~IRarDataSource() = default;
  // Fills `files` with paths; true on success.
  virtual bool GetDragFileList(std::vector<CString>& files) = 0;
  // Makes the dragged files exist; true on success.
  virtual bool PrepareDragedFile() = 0;
};

// ---- Column style records --------------------------------------------------------------------
// Built by the column widget, one per column; every cell of the column points
// at it. The engine and the painting only read them; the column owns them.

// A combo cell's choices; owned by the column, never freed by a cell.
using ComboItems = std::vector<CString>;

struct ColumnStyle {
  virtual ~ColumnStyle() = default;
};

// Check image: two equal halves side by side, unchecked left, checked right.
struct CheckColumnStyle : ColumnStyle {
  CxImage checkImage;
};

// Arrow image: four equal slices stacked; slice 1 idle, slice 2 while dropping.
struct ComboColumnStyle : ColumnStyle {
  ComboItems* items = nullptr;
  int rows = 10;
  int defaultIndex = 0;
  CxImage arrowImage;
};

struct ImageColumnStyle : ColumnStyle {
  // 2 puts the resolved image path into the cell text, 1 leaves the text, else it is emptied.
  int textMode = 0;
  CString defaultImage;
  CString missingImage;
  int imageWidth = 0, imageHeight = 0;  // the size the column's images are drawn at
};

// One fill as CLuTools::FillEffect takes it.
struct FillSpec {
  int method = 0;
  COLORREF color1 = 0, color2 = 0, color3 = 0;
  BYTE granularity = 0;
  BYTE colouring = 0;
};

struct ProgressColumnStyle : ColumnStyle {
  FillSpec background;
  FillSpec bar;
};

// ---- Cell records ----------------------------------------------------------------------------

// Cell kinds.
enum CellKind : int {
  kCellText = 1,
  kCellCheck = 2,
  kCellEdit = 3,
  kCellCombo = 4,
  kCellProgress = 5,
  kCellImage = 6,
  kCellGroupLine = 7,  // first record only: the row is a label with a separator
};

struct CellData {
  CellData();
  ~CellData();
  CellData(CellData&& other) noexcept;
  CellData& operator=(CellData&& other) noexcept;
  CellData(const CellData&) = delete;
  CellData& operator=(const CellData&) = delete;

  int kind = kCellText;
  int controlShown = 1;  // 0 paints the cell as plain text whatever its kind
  int bold = 0;
  int underline = 0;
  CString text;  // also kept in the list view's own item text
  CString imagePath;
  HBITMAP bitmap = nullptr;  // shown in preference to the file; deleted with the record when owned
  int dropped = 0;           // combo: open the drop list at the next paint of this cell
  ComboItems* comboItems = nullptr;
  int comboRows = 10;
  int comboIndex = 0;
  int check = -1;  // -1 no box, 0 unchecked, 1 checked; set it through SetCellCheck
  COLORREF textColor;
  int progress = 0;  // 0..100
  int progressTextShown = 1;
  int cellEditing = 0;  // the edit window stands over this cell
  ColumnStyle* columnStyle = nullptr;  // the column's; never freed by the cell
  CString groupLabelKey;  // first record
  CString groupLabel;     // first record
  DWORD_PTR rowData = 0;  // first record; pointer-sized (script keeps objects there)
  bool ownsBitmap = false;  // the record made or was given `bitmap` and deletes it
};

// A row's records: as many as the header had columns when the row was
// inserted. Access is checked against this count, never the header's.
struct CellRow {
  std::vector<CellData> cells;
  // What the widget keeps with the row (a page's object); released with the
  // records however the row goes.
  std::shared_ptr<void> attachment;
};

// ---- The engine ------------------------------------------------------------------------------

class CXListCtrl : public CListCtrl, public IRarDataSource {
 public:
  CXListCtrl();
  ~CXListCtrl() override;

  // Registered messages. Sent to the parent (wParam row, lParam column):
  static const UINT kMsgCheckboxClicked;  // "WM_XLISTCTRL_CHECKBOX_CLICKED"
  static const UINT kMsgComboSelection;   // "WM_XLISTCTRL_COMBO_SELECTION"
  static const UINT kMsgEditClicked;      // "WM_XLISTCTRL_EDIT_CLICKED", answered 0
  // From the drop list:
  static const UINT kMsgComboReturn;   // "WM_XCOMBOLIST_VK_RETURN"
  static const UINT kMsgComboEscape;   // "WM_XCOMBOLIST_VK_ESCAPE"
  static const UINT kMsgComboKeyDown;  // "WM_XCOMBOLIST_KEYDOWN"
  static const UINT kMsgComboLButtonUp;  // "WM_XCOMBOLIST_LBUTTONUP"

  // Timers.
  static constexpr UINT_PTR kTimerComboDrop = 1, kTimerComboCancel = 2, kTimerComboCommit = 3,
                            kTimerComboFollow = 4;

  // ---- Fields ----
  LuHeaderCtrl header;          // attached to the list view's own header window
  CImageList rowImages;         // 24-bit, row-image size; its height sets the row height
  int rowImageWidth = 40, rowImageHeight = 40;
  bool headerAttached = false;
  // System button colours, read again on every system colour change.
  COLORREF face3d, highlight3d, shadow3d, btnFace, btnShadow, btnText, grayText;
  COLORREF selectionColor, selectionTextColor;
  COLORREF backColor;  // list background, empty-list fill
  COLORREF textColor;  // new rows, group labels, the empty-list text
  COLORREF oddRowColor, evenRowColor;  // row 0 is even
  COLORREF disabledTextColor, disabledBackColor;
  int comboDropping = 0;
  int comboRow = 0, comboColumn = 0;
  CRect dropArea;  // timer 1 ends the dropping state once the cursor leaves it
  bool dropAreaSet = false;
  CXComboList* comboList = nullptr;  // the open drop list (engine-owned), or null
  CFont comboFont;
  int comboFontMade = 0;
  CString savedComboText;  // put back on Escape
  CEdit* editWnd = nullptr;  // made on first use, reused; engine-owned
  int editRow = -1, editColumn = -1, editing = 0;
  int boldRow = -1;
  CFont headerFont;  // "MS Serif" at headerFontSize, given to the header window
  int headerFontSize = 120;  // tenths of a point
  CxImage emptyImage;
  bool virtualRequested = false;  // the widget's `virtuallist`
  CxImage virtualCheckImage;
  bool clicksDisabled = false;
  bool checksDisabled = false;
  bool dragInProgress = false;
  int emptyTileX = 10, emptyTileY = 10;
  int dragEnabled = 0;
  COLORREF groupLineColor = RGB(216, 213, 216);

  // ---- Virtual operations (the widget overrides them) ----
  virtual void OnRowClick(int row, int column);
  virtual void OnHeaderClick(int column);
  virtual void OnCellClick(int row, int column);
  virtual CString GetOwnerDataText(int row, int column);  // "text %d %d"
  virtual void SetOwnerDataText(int row, int column, const CString& text);
  virtual void OnOwnerDataCacheHint(int first, int last);
  virtual CString GetColumnKind(int column);  // "checkbox", "image", ... ; ""
  virtual ColumnStyle* GetColumnStyle(int column);
  virtual void GetOwnerDataRange(int& first, int& last);  // -1, -1
  virtual void OnRowDoubleClick(int row, int second);

  // IRarDataSource: nothing here; the widget implements both.
  bool GetDragFileList(std::vector<CString>& files) override;
  bool PrepareDragedFile() override;

  // ---- Rows and cells ----
  // Each checks the row, the column against the row's own record count, and
  // that the row has records; a failure returns the value named and changes
  // nothing. "Repaints" means the cell is invalidated and the window updated.
  bool IsOwnerData() const;
  int InsertRow(int row, const CString& text);  // index, or -1
  int DeleteRow(int row);                        // 0 on failure
  void DeleteAllRows();
  // Moves a row with its records (selection and state too); pending edits and
  // combo commits follow it. The new index, or -1.
  int MoveRow(int from, int to);
  CString GetCellText(int row, int column);
  int SetCellText(int row, int column, const CString& text);
  CString GetCellImagePath(int row, int column);  // "" on failure
  int SetCellImagePath(int row, int column, const CString& path);
  // A bitmap to show in preference to the path: `owned` makes the record
  // delete it. Only a live bitmap handle is taken (null clears).
  int SetCellBitmap(int row, int column, HBITMAP bitmap, bool owned);
  int ShowCellProgress(int row, int column, int shown);
  int GetCellProgress(int row, int column);  // -1 on failure
  int SetCellProgress(int row, int column, int percent);  // kept in 0..100
  int GetCellCheck(int row, int column);  // -1 also on failure
  int SetCellCheck(int row, int column, int state);
  int SetCellBold(int row, int column, int bold);
  int SetCellCombo(int row, int column, int enable, ComboItems* items, int rows, int index);
  int SetCellEditable(int row, int column);
  int SetCellControlVisible(int row, int column, int shown);
  DWORD_PTR GetRowData(int row);
  int SetRowData(int row, DWORD_PTR value);
  int GetHeaderCheck(int column);  // 0 none, 1 unchecked, 2 checked; -1 bad column
  int SetHeaderCheck(int column, int state);
  int CountCheckedCells(int column);
  int GetColumnCount();
  BOOL GetCellRect(int row, int column, int code, CRect& rect);
  void RedrawCell(int row, int column);
  int GetFirstSelected();
  void SetBoldRow(int row);
  int GetBoldRow() const { return boldRow; }
  // The row's records (null: no row, no records, or owner data); the cell's
  // (null also for a column past the row's records). Writing `check`
  // directly bypasses the column counts: use SetCellCheck.
  CellRow* GetRowRecords(int row);
  CellData* GetCellData(int row, int column);
  int GetRowRecordCount(int row);  // 0 without records
  // The row holding these records now, or -1 when it is gone.
  int FindRow(const CellRow* records);
  // The row whose rectangle contains the point; the first column whose cell
  // rectangle (GetCellRect) contains it; -1 for none.
  int RowAt(CPoint point);
  int ColumnAt(int row, CPoint point);
  // Counts every column's checked cells again, after `check` was written directly.
  void RecountChecks();

  // ---- State ----
  void CloseComboDrop();
  void CancelComboList();
  void EndCellEdit();
  void HandleLeftButtonDown(UINT flags, CPoint point);
  // Toggles the first check cell of the focused row, as a click on it would.
  bool ToggleFocusedCheck();
  // The user's toggle of a check cell: the cell, the parent told, the header check following.
  void ToggleCheckCell(int row, int column);
  // Escape in the in-place field: it closes and the cell keeps its text.
  void CancelCellEdit();
  // The seven button colours, read again.
  void ReadSystemColors();

  // ---- Painting members (cellpaint.cpp) ----
  // Colour choice for a cell; `text` and `back` come in as the cell's own
  // and go out as the ones to paint with.
  void GetCellColors(int row, int column, COLORREF& text, COLORREF& back);
  // The custom-draw stages: what each answers.
  LRESULT OnPrePaintStage(NMLVCUSTOMDRAW* cd);
  LRESULT OnItemPrePaintStage(NMLVCUSTOMDRAW* cd);
  LRESULT OnSubItemPrePaintStage(NMLVCUSTOMDRAW* cd);
  // One cell by its effective kind (records) or its column's kind (owner data).
  void DrawCell(CDC* dc, int row, int column);
  void DrawGroupLine(CDC* dc, int row);
  void DrawCellText(CDC* dc, int row, int column, CRect rect);
  void DrawCheckBox(CDC* dc, int row, int column, CRect rect);
  void DrawCheckMark(CDC* dc, const CRect& box);
  void DrawProgress(CDC* dc, int row, int column, CRect rect);
  void DrawImage(CDC* dc, int row, int column, CRect rect);
  void DrawCombo(CDC* dc, int row, int column, CRect rect);
  void PlaceEditField(int row, int column, const CRect& rect);
  // Opens the drop list of a dropped combo cell under `box` (list coordinates).
  void OpenComboList(CDC* dc, int row, int column, const CRect& box);
  void DrawEmptyList(CDC* dc);
  // The progress text: one integer placeholder and "%%" of `format` filled
  // with `percent`; "%d%%" when `format` is empty.
  static CString FormatProgressText(const CString& format, int percent);

  static const platform::mfc::MessageMap& GetThisMessageMap();
  const platform::mfc::MessageMap& GetMessageMap() const override { return GetThisMessageMap(); }

 protected:
  void PreSubclassWindow() override;
  BOOL OnNotify(WPARAM wp, LPARAM lp, LRESULT* result) override;
  BOOL PreTranslateMessage(MSG* msg) override;

  int OnCreate(LPCREATESTRUCT cs);
  void OnDestroy();
  void OnPaint();                // cellpaint.cpp
  BOOL OnEraseBkgnd(CDC* dc);    // cellpaint.cpp
  void OnCustomDraw(NMHDR* hdr, LRESULT* result);
  void OnSysColorChange();
  void OnTimer(UINT_PTR id);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnLButtonDblClk(UINT flags, CPoint point);
  BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  void OnClick(NMHDR* hdr, LRESULT* result);
  void OnColumnClick(NMHDR* hdr, LRESULT* result);
  void OnGetDispInfo(NMHDR* hdr, LRESULT* result);
  void OnOdCacheHint(NMHDR* hdr, LRESULT* result);
  void OnEndScroll(NMHDR* hdr, LRESULT* result);
  void OnBeginDrag(NMHDR* hdr, LRESULT* result);
  LRESULT OnEditClicked(WPARAM, LPARAM);
  LRESULT OnComboReturn(WPARAM, LPARAM);
  LRESULT OnComboEscape(WPARAM, LPARAM);
  LRESULT OnComboKeyDown(WPARAM, LPARAM);

  // Invalidates the cell with erase and updates the window.
  void RepaintCell(int row, int column);
  // Sends a registered message to the parent's object, else the owner, else the parent.
  void SendToParent(UINT message, WPARAM wp, LPARAM lp);
  void AttachHeader();
  CHeaderCtrl* Header();
  void DestroyComboList();
  void DestroyAllRecords();
  // The checked count of a column, kept as checks change.
  void CountCheck(int column, int before, int after);
  void FollowHeaderCheck(int column);
  void ForgetRecords(const CellRow* records);
  // The window is still this object's (a handler may have destroyed it).
  bool Alive(HWND self) const;
  // Commit or cancel done: list gone, cell idle.
  void EndComboState();
  CString ComboSelectionText() const;
  CRect DropAreaNow();
  void HideEditField();
  void OpenEditField(int row, int column);
  // The list view's own press handling (selection), also for a press the
  // left button does not hold.
  void DefaultLeftPress(UINT flags, CPoint point);

 private:
  // Row identity of the pending edit and combo commits, so a row moved or
  // deleted in between gets its own value or none.
  const CellRow* editRecords_ = nullptr;
  const CellRow* comboRecords_ = nullptr;
  std::vector<int> checkedCount_;  // per column, rows with check 1
};
