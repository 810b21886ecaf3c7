// LuHeaderCtrl: the list's column header, painted completely by itself
// (a skin picture or a gradient behind the items, a check box, a bitmap and
// a label per item, the sort mark, dividers), able to hide and restore
// columns and to be locked against resizing. The engine attaches it to the
// list view's own header window (SubclassWindow on the list's header).
//
// An item's image index is its check-box state: 0 none, 1 unchecked,
// 2 checked. Its bitmap is the column's head picture; with a check box it
// holds both check pictures side by side, unchecked left, checked right.
#pragma once
#include <map>
#include <memory>
#include <unordered_map>

#include "host/tools/autofont.h"
#include "platform/image/ximage.h"
#include "platform/mfc/afxctrls.h"

class LuHeaderCtrl : public CHeaderCtrl {
 public:
  // A hidden column's record; an absent entry reads as {0, -1}.
  struct HiddenColumn {
    int hidden = 0;
    int savedWidth = -1;
  };

  LuHeaderCtrl();
  ~LuHeaderCtrl() override;
  LuHeaderCtrl(const LuHeaderCtrl&) = delete;
  LuHeaderCtrl& operator=(const LuHeaderCtrl&) = delete;

  // Hides (width 0, the width kept) or restores a column; -1 means every
  // column, with redraw off while they change. Restoring a column that was
  // never hidden changes nothing.
  void ShowColumn(int column, bool show);
  // The column's record ({0, -1} when it has none).
  HiddenColumn HiddenEntry(int column) const;

  // Paints one item inside the rectangle (already narrowed by the item
  // margin): check box, bitmap, label, left to right.
  virtual void DrawHeaderItem(CDC* dc, int left, int top, int right, int bottom, int item);

  // Takes ownership of `font` (null: a default one) and deletes the font
  // held before; the caller must not delete the old one itself.
  void SetLabelFont(CAutoFont* font);
  // Reads the four system colours again.
  void ReadSystemColors();
  // The whole header into `dc` (client coordinates), as a paint does.
  void PaintHeader(CDC* dc);

  // ---- Fields ----
  CxImage backgroundImage;      // behind every item when valid
  COLORREF color1, color2, color3;  // gradient colours for FillEffect
  int colouring = 0;             // 0..255
  int granularity = 0;           // 0..255
  int fillMethod = 6;            // FillEffect method; with a picture, 100 tiles and any other stretches
  bool doubleBuffered = true;
  int itemMargin = 6;            // free at both ends of an item and between its parts
  int imageWidth = 0, imageHeight = 0;  // the last image measured
  COLORREF highlightColor, shadowColor, faceColor, buttonTextColor;
  CAutoFont* labelFont;          // owned; see SetLabelFont
  bool overHiddenDivider = false;
  std::map<int, HiddenColumn> hiddenColumns;
  CxImage sortIcon;              // two halves: left for direction 0, right for 1
  int sortColumn = -1;           // order position showing the sort icon; -1 none
  int sortDirection = 0;         // 0 or 1
  bool mouseTracked = false;
  int labelTopMargin = 5;
  bool locked = false;

  static constexpr int kMaxLabel = 79;

  static const platform::mfc::MessageMap& GetThisMessageMap();
  const platform::mfc::MessageMap& GetMessageMap() const override { return GetThisMessageMap(); }

 protected:
  void OnPaint();
  LRESULT OnPaintMessage(WPARAM wp, LPARAM lp);
  BOOL OnEraseBkgnd(CDC* dc);
  LRESULT OnSetImageList(WPARAM wp, LPARAM lp);
  void OnSysColorChange();
  BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
  void OnMouseMove(UINT flags, CPoint point);
  void OnMouseLeave();
  void OnLButtonDblClk(UINT flags, CPoint point);
  BOOL OnBeginTrack(NMHDR* hdr, LRESULT* result);
  LRESULT OnSetRedraw(WPARAM wp, LPARAM lp);

 private:
  // A bitmap as an image, converted once while the bitmap lives.
  struct ConvertedBitmap {
    CxImage image;
    bool used = false;
  };
  // `bitmap` as a picture (the check box: on a canvas of its top-left
  // pixel's colour); null when it is not a live bitmap.
  const CxImage* Converted(HBITMAP bitmap, bool onCanvas);
  void DropUnusedConversions();
  bool HitsOpenedHiddenDivider(CPoint point);
  // Paints into `target`, through the kept memory picture when double buffered.
  void PaintInto(HDC target);

  std::unordered_map<HBITMAP, ConvertedBitmap> plain_, canvas_;
  HDC memDC_ = nullptr;
  HBITMAP memBitmap_ = nullptr;
  HGDIOBJ memOld_ = nullptr;
  SIZE memSize_{0, 0};
  bool redraw_ = true;  // WM_SETREDRAW
};
