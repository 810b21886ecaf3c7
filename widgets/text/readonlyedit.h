// CReadOnlyEdit: the skinnable edit control other text widgets build on.
#pragma once
#include <memory>

#include "platform/controls/edit/edit.h"
#include "platform/mfc/mfc.h"

// The edit control with colours, an owned font, a one-pixel frame, a
// read-only mode, capture while the left button is held, two notifications
// for derived classes and an optional balloon tip.
class CReadOnlyEdit : public CEdit {
 public:
  CReadOnlyEdit();
  ~CReadOnlyEdit() override;

  void SetForeColor(COLORREF color) { textColor_ = color; }
  void SetFillColor(COLORREF color);
  void SetBorderColor(COLORREF color) { frameColor_ = color; }
  // Takes `font` (which may be null) and applies it.
  void SetEditFont(std::unique_ptr<CFont> font);
  void ApplyFont();
  CFont* EditFont() const { return font_.get(); }

  void CreateBalloonTip(CWnd* parent, const CString& text, int icon, const CString& title);
  void SetBalloonTipTitle(int icon, const CString& title);
  void SetBalloonTipText(const CString& text);
  void ShowBalloonTip(bool show);
  HWND BalloonTip() const { return tip_; }

  COLORREF ForeColor() const { return textColor_; }
  COLORREF FillColor() const { return fillColor_; }
  COLORREF BorderColor() const { return frameColor_; }

  bool borderFlag = true;
  bool readOnlyFlag = false;
  bool transparentFlag = false;
  bool capturedFlag = false;
  bool tipEnabled = false;
  bool tipWhenEmpty = true;

  // Called after a left-button release was handled.
  virtual void OnClicked() {}
  // Called for every EN_UPDATE.
  virtual void OnTextChanged() {}

  static const platform::mfc::MessageMap& GetThisMessageMap();
  const platform::mfc::MessageMap& GetMessageMap() const override { return GetThisMessageMap(); }

 protected:
  HBRUSH CtlColor(CDC* dc, UINT ctlType);
  void OnChar(UINT ch, UINT repeat, UINT flags);
  void OnUpdate();
  void OnLButtonDown(UINT flags, CPoint pt);
  void OnLButtonUp(UINT flags, CPoint pt);
  void OnKillFocusReflect();
  void OnNcPaint();
  void OnTimer(UINT_PTR id);

 private:
  std::unique_ptr<CFont> font_;
  COLORREF textColor_ = 0x000000;
  COLORREF fillColor_ = 0xFFFFFF;
  COLORREF frameColor_ = 0x000000;
  HBRUSH brush_ = nullptr;
  HWND tip_ = nullptr;
};
