// Text entry: CReadOnlyEdit, the skinnable edit control other text widgets
// build on, and CLuEdit, the `edit` tag's widget, with its script class.
#pragma once
#include <memory>

#include "host/document/luwidget.h"
#include "platform/controls/edit/edit.h"
#include "platform/image/ximage.h"
#include "platform/mfc/mfc.h"

class CAutoFont;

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
  // Takes ownership of `font` (which may be null) and applies it.
  void SetEditFont(CFont* font);
  void ApplyFont();
  CFont* EditFont() const { return font_; }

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
  CFont* font_ = nullptr;
  COLORREF textColor_ = 0x000000;
  COLORREF fillColor_ = 0xFFFFFF;
  COLORREF frameColor_ = 0x000000;
  HBRUSH brush_ = nullptr;
  HWND tip_ = nullptr;
};

// The `edit` tag.
class CLuEdit : public CReadOnlyEdit, public CLuWidget {
 public:
  CLuEdit();
  ~CLuEdit() override;

  void* getwindow() override { return static_cast<CWnd*>(this); }
  int preCreateControl() override;
  int CreateControl() override;
  int DoLayout() override;
  int CalculateLayout() override;
  using CLuWidget::LoadSkin;
  int LoadSkin(bool reloadImages, bool skinnedLook) override;
  int RefreshLanguage() override { return 0; }
  int CreateScriptObject() override;

  void OnTextChanged() override;
  void OnClicked() override;

  // The text: the window's once it exists, the `text` attribute before.
  CString Text() const;
  // Sets the text; gives the whole previous text.
  CString SetText(const CString& text);

  bool HasImage() const { return image_.IsValid(); }
  int LeftMargin() const { return leftMargin_; }
  int RightMargin() const { return rightMargin_; }
  int TopMargin() const { return topMargin_; }
  const CString& Alignment() const { return align_; }
  bool Normalises() const { return normalise_; }

  CString data;
  int caretFlag = 0;

  static const platform::mfc::MessageMap& GetThisMessageMap();
  const platform::mfc::MessageMap& GetMessageMap() const override { return GetThisMessageMap(); }

 protected:
  HBRUSH CtlColorEdit(CDC* dc, UINT ctlType);
  BOOL OnEraseBkgnd(CDC* dc);
  void OnPaint();
  void OnMouseMove(UINT flags, CPoint pt);
  void OnMouseLeave();
  void OnLButtonDownEdit(UINT flags, CPoint pt);
  void OnLButtonUpEdit(UINT flags, CPoint pt);
  void OnRButtonDown(UINT flags, CPoint pt);
  void OnLButtonDblClk(UINT flags, CPoint pt);
  void OnSetFocusReflect();
  void OnKillFocusEdit();

 private:
  // The node the page's document gives for our id, or null.
  CLuWidget* Node();
  void PaintImage();

  CxImage image_;
  int leftMargin_ = 0, rightMargin_ = 0, topMargin_ = 2;
  bool leaveRequested_ = false;
  CString align_ = u"left";
  CString warningTitle_, warningContent_;
  bool normalise_ = false;
  bool inTextChange_ = false;
  bool dying_ = false;  // events stay off while the window goes
};

namespace fettle {
void RegisterJSEdit();
}  // namespace fettle
