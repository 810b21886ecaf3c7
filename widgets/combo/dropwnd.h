// The combo box's drop-down: CDropWnd, a topmost pop-up that never takes
// the keyboard, holding an owner-drawn list (CDropListBox) and a skinned
// vertical scroll bar (CDropScrollBar). It sizes and places itself on the
// screen, hands the mouse between its children by explicit capture and
// tells its combo box what was chosen (ACBM_SELECTITEM, ACBM_CLOSEUP).
#pragma once
#include <memory>
#include <vector>

#include "platform/mfc/afxctrls.h"
#include "widgets/combo/advcombobox.h"

class CDropScrollBar;

class CDropListBox : public CListBox {
 public:
  CDropListBox(CAdvComboBox* owner, CDropScrollBar* bar, DWORD lookFlags);

  BOOL Create(const RECT& rect, CWnd* parent, UINT id);
  // One entry per record, each holding its own copy.
  void Fill(const std::vector<ItemRecord>& items);
  const ItemRecord* Entry(int index) const;
  int RowHeight() const;

  // Selects `index`, stepping over disabled entries in the direction of
  // travel; a disabled result is given back unselected. -1 for an index
  // outside the list.
  int SetCurSelSkipping(int index);
  // Sets the top row; with `moveThumb` the scroll bar follows.
  void SetTopIndexAndTrack(int row, bool moveThumb);

  DropListColors colors;

  void DrawItem(LPDRAWITEMSTRUCT dis) override;
  static const platform::mfc::MessageMap& GetThisMessageMap();
  const platform::mfc::MessageMap& GetMessageMap() const override { return GetThisMessageMap(); }

 private:
  int OnCreate(LPCREATESTRUCT cs);
  BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  void OnMouseMove(UINT flags, CPoint p);
  void OnLButtonDown(UINT flags, CPoint p);
  void OnLButtonUp(UINT flags, CPoint p);
  void OnDestroy();
  LRESULT OnTakeCapture(WPARAM, LPARAM);
  LRESULT OnReleaseCapture(WPARAM, LPARAM);
  // Gives the capture back to the drop window when `p` is off the list;
  // true when it did.
  bool HandBack(CPoint p);
  int RowAt(CPoint p) const;

  CAdvComboBox* owner_;
  CDropScrollBar* bar_;
  DWORD lookFlags_;
  int lastTop_ = 0;
  std::vector<std::unique_ptr<ItemRecord>> records_;
};

class CDropScrollBar : public CWnd {
 public:
  enum { kNormal = 1, kHot = 2, kPressed = 4, kDisabled = 8 };
  static constexpr UINT_PTR kRepeatTimer = 10;
  static constexpr UINT kRepeatMs = 100;

  BOOL Create(const RECT& rect, CWnd* parent, UINT id);
  // up, down, track, background; null or invalid pictures take the fallbacks.
  void SetImages(const CxImage* up, const CxImage* down, const CxImage* track, const CxImage* background);
  void LinkList(CDropListBox* list);
  void SetPage(int page);
  void SetPosition(int pos);
  void Layout();

  const SCROLLINFO& Info() const { return info_; }
  const CRect& UpRect() const { return up_; }
  const CRect& DownRect() const { return down_; }
  const CRect& ThumbRect() const { return thumb_; }
  int UpState() const { return upState_; }
  int PixelsPerStep() const { return pixelsPerStep_; }

  static const platform::mfc::MessageMap& GetThisMessageMap();
  const platform::mfc::MessageMap& GetMessageMap() const override { return GetThisMessageMap(); }

 private:
  void OnPaint();
  BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  void OnMouseMove(UINT flags, CPoint p);
  void OnLButtonDown(UINT flags, CPoint p);
  void OnLButtonDblClk(UINT flags, CPoint p) { OnLButtonDown(flags, p); }
  void OnLButtonUp(UINT flags, CPoint p);
  void OnTimer(UINT_PTR id);
  LRESULT OnTakeCapture(WPARAM, LPARAM);
  LRESULT OnReleaseCapture(WPARAM, LPARAM);
  void Scroll(int to);
  void HandBack();
  bool Disabled() const { return upState_ == kDisabled; }
  void DrawArrow(HDC dc, const CxImage* img, const CRect& r, int state, COLORREF fallback) const;

  CRect up_, down_, thumb_;
  CDropListBox* list_ = nullptr;
  bool dragging_ = false;
  CPoint last_;
  int pixelsPerStep_ = 0;
  const CxImage* images_[4] = {};
  int upState_ = kNormal, downState_ = kNormal, thumbState_ = kNormal;
  int repeat_ = 0;
  SCROLLINFO info_{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
};

class CDropWnd : public CWnd {
 public:
  static constexpr UINT kListId = 101, kBarId = 100;

  CDropWnd(CAdvComboBox* owner, const std::vector<ItemRecord>& items, DWORD lookFlags);
  ~CDropWnd() override;

  // Creates, sizes and places the pop-up from the starting rectangle
  // (screen coordinates: the combo box's width, from its bottom edge), fills
  // the list and takes the capture. Hidden until Show.
  BOOL Create(const RECT& start, const CRect& comboScreen, CWnd* ownerTop);
  void SetImages(const CxImage* up, const CxImage* down, const CxImage* track, const CxImage* background);
  void Show();

  CDropListBox* List() { return list_.get(); }
  CDropScrollBar* ScrollBar() { return bar_.get(); }
  bool ScrollBarVisible() const { return barVisible_; }

  static const platform::mfc::MessageMap& GetThisMessageMap();
  const platform::mfc::MessageMap& GetMessageMap() const override { return GetThisMessageMap(); }

 private:
  void OnPaint();
  BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  void OnMouseMove(UINT flags, CPoint p);
  void OnLButtonDown(UINT flags, CPoint p);
  void OnLButtonUp(UINT flags, CPoint p);
  void ForwardToChild(UINT msg, UINT flags, CPoint p);
  void OnActivateApp(BOOL active, DWORD thread);
  void OnSize(UINT type, int cx, int cy);
  void OnDestroy();
  LRESULT OnTakeCapture(WPARAM, LPARAM);
  LRESULT OnReleaseCapture(WPARAM, LPARAM);

  bool barVisible_ = true;
  std::unique_ptr<CDropListBox> list_;
  CRect listRect_;
  std::unique_ptr<CDropScrollBar> bar_;
  CRect barRect_;
  CAdvComboBox* owner_;
  std::vector<ItemRecord> items_;
  DWORD lookFlags_;
  const CxImage* images_[4] = {};
};
