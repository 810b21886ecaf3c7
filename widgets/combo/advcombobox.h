// CAdvComboBox: the combo box control the `combobox` widget stands on. A
// plain window of its own class ("AdvComboBoxCtrl222333") that keeps its
// items itself, paints its face and drop button from skin pictures and
// colours, hosts an edit field when editable and shows its items in a
// drop-down window (dropwnd.h). Towards its parent it answers a subset of
// the CB_ messages and sends CBN_ notifications as WM_COMMAND.
#pragma once
#include <memory>
#include <vector>

#include "platform/image/ximage.h"
#include "platform/mfc/mfc.h"
#include "widgets/text/readonlyedit.h"

class CAutoFont;
class CDropWnd;

// The combo box messages, notifications and styles (the original platform's values).
inline constexpr UINT CB_ADDSTRING = 0x0143, CB_DELETESTRING = 0x0144, CB_GETCOUNT = 0x0146, CB_GETCURSEL = 0x0147,
    CB_GETLBTEXT = 0x0148, CB_GETLBTEXTLEN = 0x0149, CB_INSERTSTRING = 0x014A, CB_RESETCONTENT = 0x014B,
    CB_SELECTSTRING = 0x014D, CB_SETCURSEL = 0x014E, CB_GETTOPINDEX = 0x015B, CB_SETTOPINDEX = 0x015C;
inline constexpr LRESULT CB_ERR = -1;
inline constexpr UINT CBN_SELCHANGE = 1, CBN_SETFOCUS = 3, CBN_KILLFOCUS = 4, CBN_EDITCHANGE = 5,
    CBN_EDITUPDATE = 6, CBN_DROPDOWN = 7, CBN_CLOSEUP = 8, CBN_SELENDOK = 9, CBN_SELENDCANCEL = 10;
inline constexpr DWORD CBS_SIMPLE = 0x0001, CBS_DROPDOWN = 0x0002, CBS_DROPDOWNLIST = 0x0003,
    CBS_AUTOHSCROLL = 0x0040, CBS_SORT = 0x0100;

// The engine's private messages: between the combo box and its drop-down.
inline constexpr UINT ACBM_SELECTITEM = WM_USER + 1, ACBM_CLOSEUP = WM_USER + 2, ACBM_TAKECAPTURE = WM_USER + 3,
    ACBM_RELEASECAPTURE = WM_USER + 4, ACBM_TOGGLEDROPDOWN = WM_USER + 101, ACBM_SELCHANGED = WM_USER + 102;

// Look flags.
inline constexpr DWORD ACBS_FLAT = 1, ACBS_3D = 2;
// The drop-down opens above when fewer rows fit below; it shows this many rows before it scrolls.
inline constexpr int kDropMinRowsBelow = 7, kDropMaxRows = 9;
// The edit field's control identifier.
inline constexpr UINT kComboEditId = 108;

// One entry of the list. `data` is the caller's (the engine never frees it).
struct ItemRecord {
  CString text;
  int disabled = 0;
  DWORD_PTR data = 0;
};

// The colours the drop-down list paints with.
struct DropListColors {
  COLORREF normalBack, selectedBack, text, selectedText, disabledText;
};

// The edit field: the skinnable edit, whose change and focus-loss
// notifications also reach the combo box.
class CComboEdit : public CReadOnlyEdit {
 public:
  static const platform::mfc::MessageMap& GetThisMessageMap();
  const platform::mfc::MessageMap& GetMessageMap() const override { return GetThisMessageMap(); }

 private:
  BOOL OnUpdateAlso();
  BOOL OnKillFocusAlso();
};

class CAdvComboBox : public CWnd {
 public:
  static constexpr const char16_t* kClassName = u"AdvComboBoxCtrl222333";
  // Button states.
  enum { kNormal = 1, kHot = 2, kPressed = 4, kDisabled = 8 };

  CAdvComboBox();
  ~CAdvComboBox() override;

  // Adds the three-dimensional look and creates the window (FALSE when the
  // class cannot be registered or the window not made).
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // ---- Items ----
  int AddString(const CString& text);
  // -1 or an index not below the count appends; other negative indexes are refused (CB_ERR).
  int InsertString(int index, const CString& text);
  // The number of items left, or CB_ERR for an index outside the list.
  int DeleteString(int index);
  void ResetContent();
  int SetItemData(int index, DWORD_PTR value);
  DWORD_PTR GetItemData(int index) const;  // DWORD_PTR(-1) outside the list
  int GetLBText(int index, LPWSTR buffer) const;
  CString GetLBText(int index) const;  // "" outside the list
  int GetLBTextLen(int index) const;
  int GetCount() const { return int(items_.size()); }
  const std::vector<ItemRecord>& Items() const { return items_; }
  void SetItemDisabled(int index, bool disabled);
  int FindStringExact(int start, const CString& text) const;

  // ---- Selection and text ----
  // An index in the list selects it and shows its text; anything else
  // clears the selection and the text. The index, or CB_ERR.
  int SetCurSel(int index);
  // The first item whose text is the shown text (not the stored selection).
  int GetCurSel() const;
  int StoredSelection() const { return curSel_; }
  void SetComboText(const CString& text);
  CString GetComboText() const;

  // ---- Look ----
  void SetComboFlags(DWORD remove, DWORD add);
  DWORD ComboFlags() const { return lookFlags_; }
  bool SetButtonImage(const CString& path);
  bool SetFaceImage(const CString& path);
  bool SetScrollImages(const CString& up, const CString& down, const CString& track, const CString& background);
  void DestroyImages();
  bool HasButtonImage() const { return buttonImage_.IsValid(); }
  void SetTextOffsets(int left, int top) { textLeft_ = left, textTop_ = top; }
  // Takes the font (null: the default one is made at creation).
  void SetComboFont(std::unique_ptr<CAutoFont> font);

  COLORREF disabledFaceColor, disabledBorderColor, disabledTextColor, textColor, faceColor, borderColor;
  DropListColors listColors;
  bool outlineFlag = true;

  // ---- The drop-down ----
  bool IsDropped() const { return dropped_; }
  CDropWnd* DropWindow() const { return drop_.get(); }
  const CRect& ButtonRect() const { return buttonRect_; }
  int ButtonState() const { return buttonState_; }
  CComboEdit* Edit() const { return edit_.get(); }
  bool Editable() const { return m_hWnd && (GetStyle() & 3) == CBS_DROPDOWN; }
  // The images the drop-down's scroll bar paints with: up, down, track, background.
  const CxImage* ScrollImage(int i) const { return &scrollImages_[i]; }
  void OpenDropDown();
  void CloseDropDown();

  // ---- For derived classes ----
  virtual CFont* GetComboFont();
  virtual void OnSelChanged(int index) { (void)index; }
  virtual void OnEditChanged() {}

  BOOL PreTranslateMessage(MSG* msg) override;
  static const platform::mfc::MessageMap& GetThisMessageMap();
  const platform::mfc::MessageMap& GetMessageMap() const override { return GetThisMessageMap(); }

 protected:
  // Paints the face, button and text into `dc` (client coordinates).
  void PaintFace(HDC dc);
  // The key handling seen before dispatch; true when the key was consumed.
  bool HandleKey(const MSG& msg);
  void HandleWheel(short delta);

  int OnCreate(LPCREATESTRUCT cs);
  void OnPaint();
  BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  void OnLButtonDown(UINT flags, CPoint p);
  void OnMouseMove(UINT flags, CPoint p);
  void OnTimer(UINT_PTR id);
  BOOL OnMouseWheel(UINT flags, short delta, CPoint p);
  void OnSetFocus(CWnd* old);
  void OnKillFocus(CWnd* next);
  void OnEnable(BOOL on);
  void OnDestroy();
  void OnEditSetFocus();
  void OnEditKillFocus();
  void OnEditChange();
  void OnEditUpdate();

 private:
  LRESULT OnCbAddString(WPARAM, LPARAM);
  LRESULT OnCbDeleteString(WPARAM, LPARAM);
  LRESULT OnCbInsertString(WPARAM, LPARAM);
  LRESULT OnCbSetCurSel(WPARAM, LPARAM);
  LRESULT OnCbGetCurSel(WPARAM, LPARAM);
  LRESULT OnCbSelectString(WPARAM, LPARAM);
  LRESULT OnCbGetCount(WPARAM, LPARAM);
  LRESULT OnCbResetContent(WPARAM, LPARAM);
  LRESULT OnCbGetLBText(WPARAM, LPARAM);
  LRESULT OnCbGetLBTextLen(WPARAM, LPARAM);
  LRESULT OnCbGetTopIndex(WPARAM, LPARAM);
  LRESULT OnCbSetTopIndex(WPARAM, LPARAM);
  LRESULT OnSelectItem(WPARAM, LPARAM);
  LRESULT OnCloseUp(WPARAM, LPARAM);
  LRESULT OnToggleDropDown(WPARAM, LPARAM);
  LRESULT OnSelChangedMsg(WPARAM, LPARAM);

  void Notify(UINT code);
  void SelectPrevious();
  void SelectNext();
  // Moves to item `index`, shows its text (in the edit field too) and
  // reports the change; `from` is the selection before.
  void MoveSelection(int index, int from);
  bool InButton(CPoint p) const;
  int ButtonWidth() const;

  std::vector<ItemRecord> items_;
  CxImage faceImage_, buttonImage_;
  CxImage scrollImages_[4];
  int buttonState_ = kNormal;
  int curSel_ = -1;
  std::unique_ptr<CComboEdit> edit_;
  CString shownText_;
  std::unique_ptr<CAutoFont> font_;
  DWORD lookFlags_ = ACBS_3D;
  std::unique_ptr<CDropWnd> drop_;
  CRect buttonRect_;
  bool dropped_ = false;
  int wheelSum_ = 0;
  bool focused_ = false;
  bool editFocusReported_ = false;
  bool suppressCancel_ = false;
  bool firstPaint_ = true;
  bool buttonHot_ = false;
  bool hoverTimer_ = false;
  int textLeft_ = 0, textTop_ = 0;
};
