// CNumericEdit: an integer entry box made of a digits-only edit, a skinned
// up-down, an optional pop-up slider button and an optional thin track,
// talking to its parent and its parts through registered messages.
#pragma once
#include <memory>

#include "platform/image/ximage.h"
#include "platform/mfc/mfc.h"
#include "widgets/text/readonlyedit.h"

// Window style bits of the control.
inline constexpr DWORD NES_SPIN = 0x1, NES_POPUPBUTTON = 0x2, NES_TRACKBAR = 0x4, NES_NOTIFYTRACKING = 0x8;

namespace fettle {

// The registered messages, registered once by name.
struct NumericEditMessages {
  UINT getPos, setPos, getRange, setRange, getReadOnly, setReadOnly, changed, showPopup, popupStateChange;
};
const NumericEditMessages& NumericMessages();

// The leading decimal integer of the text (an optional minus, then digits),
// held to the int range; false when there is none.
bool ParseDecimal(const CString& text, int& out);

}  // namespace fettle

class CNumericEdit;

// The text box: digits, '-' and backspace only; every change goes to the control.
class CMyEdit : public CReadOnlyEdit {
 public:
  static const platform::mfc::MessageMap& GetThisMessageMap();
  const platform::mfc::MessageMap& GetMessageMap() const override { return GetThisMessageMap(); }

 protected:
  void OnCharDigits(UINT ch, UINT repeat, UINT flags);
  void OnKeyDownArrows(UINT vk, UINT repeat, UINT flags);
  BOOL OnChangeText();
  void OnKillFocusText(CWnd* next);
  int OnCreateEdit(LPCREATESTRUCT cs);

 private:
  bool inChange_ = false;
};

// The pop-up slider button: never the default button.
class CMyButton : public CButton {
 public:
  static const platform::mfc::MessageMap& GetThisMessageMap();
  const platform::mfc::MessageMap& GetMessageMap() const override { return GetThisMessageMap(); }
  LRESULT WindowProc(UINT message, WPARAM wp, LPARAM lp) override;

 protected:
  void OnLButtonDownShow(UINT flags, CPoint pt);
};

// The up-down with four-slice skin images (normal, pressed, at its limit).
class CLBSpinButtonCtrl : public CSpinButtonCtrl {
 public:
  CxImage upImage, downImage;
  int limitState = 0;  // 1 at the maximum, 2 at the minimum, 3 both
  bool pressedFlag = false;
  CRect pressedRect;

  bool Skinned() const { return upImage.IsValid() && downImage.IsValid(); }
  void UpdateLimit();
  // Refuses a step that would not move the position.
  bool RefuseDelta(int delta);

  static const platform::mfc::MessageMap& GetThisMessageMap();
  const platform::mfc::MessageMap& GetMessageMap() const override { return GetThisMessageMap(); }
  LRESULT WindowProc(UINT message, WPARAM wp, LPARAM lp) override;

 protected:
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* dc);
  void OnLButtonDownSpin(UINT flags, CPoint pt);
  void OnLButtonUpSpin(UINT flags, CPoint pt);
};

// The pop-up slider: follows the pointer while the button is held, then goes.
class CMyTrackPopup : public CWnd {
 public:
  CMyTrackPopup(HWND owner, int minimum, int maximum, int value);
  // Shows it with its thumb under `cursor`'s x, `top` in screen coordinates.
  bool Open(POINT cursor, int top);
  double Scale() const { return scale_; }
  int Value() const { return value_; }

  static const platform::mfc::MessageMap& GetThisMessageMap();
  const platform::mfc::MessageMap& GetMessageMap() const override { return GetThisMessageMap(); }

 protected:
  void OnPaint();
  void OnMouseMoveSlider(UINT flags, CPoint pt);
  void OnLButtonUpSlider(UINT flags, CPoint pt);
  void OnCaptureChangedSlider(CWnd* w);
  void PostNcDestroy() override;

 private:
  void Close();
  int ThumbX() const;
  int minimum_, maximum_, value_;
  HWND owner_;
  double scale_ = 0;
  bool closing_ = false;
};

class CNumericEdit : public CWnd {
 public:
  static constexpr const WCHAR* kClassName = u"FettleNumericEdit";
  static constexpr UINT kButtonId = 1, kEditId = 2, kSpinId = 3;

  CNumericEdit();
  ~CNumericEdit() override;

  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  int GetPos() const { return value_; }
  void SetPos(int value);
  void GetRange(int& minimum, int& maximum) const {
    minimum = minimum_;
    maximum = maximum_;
  }
  void SetRange(int minimum, int maximum);
  int Step() const { return step_; }
  void SetStep(int step) { step_ = step; }
  bool Tracking() const { return tracking_; }
  CMyEdit& Edit() { return edit_; }
  CLBSpinButtonCtrl& Spin() { return spin_; }
  CMyButton& PopupButton() { return button_; }
  CMyTrackPopup* Popup() const { return popup_; }
  CRect TrackRect() const { return trackRect_; }
  double TrackScale() const { return trackScale_; }

  virtual void SetEditReadOnly(bool flag);
  // Takes or adjusts a proposed value; the base holds it to the range.
  virtual bool ValidatePos(int& value);

  // Called by the text box as it loses the focus.
  void OnEditKillFocus();
  // Up and Down from the text box.
  void StepByKey(int direction);

  static const platform::mfc::MessageMap& GetThisMessageMap();
  const platform::mfc::MessageMap& GetMessageMap() const override { return GetThisMessageMap(); }

 protected:
  int OnCreate(LPCREATESTRUCT cs);
  void OnSize(UINT type, int cx, int cy);
  void OnStyleChanged(int which, STYLESTRUCT* ss);
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* dc);
  void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  void OnLButtonDownTrack(UINT flags, CPoint pt);
  void OnMouseMoveTrack(UINT flags, CPoint pt);
  void OnLButtonUpTrack(UINT flags, CPoint pt);
  void OnSetFocusPass(CWnd* old);
  void OnEnableParts(BOOL on);
  void OnDeltaPos(NMUPDOWN* nm, LRESULT* result);
  LRESULT OnGetPosMsg(WPARAM, LPARAM);
  LRESULT OnSetPosMsg(WPARAM, LPARAM lp);
  LRESULT OnGetRangeMsg(WPARAM wp, LPARAM lp);
  LRESULT OnSetRangeMsg(WPARAM wp, LPARAM lp);
  LRESULT OnGetReadOnlyMsg(WPARAM, LPARAM);
  LRESULT OnSetReadOnlyMsg(WPARAM wp, LPARAM);
  LRESULT OnShowPopupMsg(WPARAM, LPARAM);
  LRESULT OnPopupStateMsg(WPARAM wp, LPARAM);
  void Layout();
  void NotifyChanged();
  int ValueAtTrackX(int x) const;

  CLBSpinButtonCtrl spin_;
  CMyEdit edit_;
  int minimum_ = 0, maximum_ = 100, value_ = 0;
  bool dragging_ = false;
  CRect trackRect_;
  double trackScale_ = 0;
  bool tracking_ = false;
  int step_ = 1;
  int lastSpinPos_ = 0;
  CMyButton button_;
  bool busy_ = false;
  CMyTrackPopup* popup_ = nullptr;  // while the slider is open

  friend class CMyTrackPopup;
};
