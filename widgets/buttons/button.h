// The skinned push button: CHoverButtonEx draws one slice of a four-slice
// skin strip (hover, normal, pressed, disabled) and its label, tracks hover
// and shows a tooltip; CLuButton is the `button` tag's widget.
#pragma once
#include <memory>

#include "host/tools/autofont.h"
#include "platform/controls/button/button.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/image/ximage.h"
#include "widgets/kit/windowwidget.h"

class CHoverButtonEx : public CButton {
 public:
  CHoverButtonEx();
  ~CHoverButtonEx() override;

  static const platform::mfc::MessageMap& GetThisMessageMap();
  const platform::mfc::MessageMap& GetMessageMap() const override { return GetThisMessageMap(); }
  BOOL PreTranslateMessage(MSG* msg) override;

  void UpdateTooltip(const CString& text, BOOL activate);
  void RemoveTooltip();
  // Draws the slice for the current state and the label.
  void DrawFace(CDC* dc, const CRect& item);
  int SliceIndex() const;

  bool buttonEnabled = true;
  CxImage stripImage;
  std::unique_ptr<Gdiplus::Bitmap> stripBitmap;
  int hover = 0;
  int faceWidth = 0, faceHeight = 0;
  int stripWidth = 0, stripHeight = 0;
  COLORREF disabledColor;
  std::unique_ptr<CAutoFont> font;
  CString label;
  int textPosX = 0, textPosY = 0;
  int textPosSet = 0;
  CString textAlign = u"center";
  int fillMode = 0;
  int tileX = 10, tileY = 10;
  CString tooltipText;

 protected:
  void OnMouseMove(UINT flags, CPoint p);
  void OnMouseHover(UINT flags, CPoint p);
  void OnMouseLeave();
  void OnLButtonDown(UINT flags, CPoint p);
  void OnLButtonUp(UINT flags, CPoint p);
  BOOL OnEraseBkgnd(CDC* dc);

 private:
  fettle::HoverTracking tracking_;
  fettle::OwnedTooltip tooltip_;
};

class CLuButton : public fettle::WindowWidget<CHoverButtonEx> {
 public:
  CLuButton();
  ~CLuButton() override;

  int preCreateControl() override;
  const char16_t* const* AttributesRead() const override;
  int CreateControl() override;
  int DoLayout() override;
  int LoadSkin(bool reload, bool skinned) override;
  int RefreshLanguage() override;
  int CreateScriptObject() override;

  void DrawItem(LPDRAWITEMSTRUCT dis) override;
  static const platform::mfc::MessageMap& GetThisMessageMap();
  const platform::mfc::MessageMap& GetMessageMap() const override { return GetThisMessageMap(); }

  // The script methods' operations; RefreshLanguage shares the label and tip.
  void SetLabel(const CString& text);
  void SetTipText(const CString& text);
  void SetImage(const CString& name);
  void SetClickEvent(const CString& name);
  void SetEnable(bool on);
  bool GetEnable() const { return enabled; }
  void ReSetFont();
  void SetIDOK();
  void SetIDCancel();
  // Gives a changed font to the window, for the platform's own look.
  void ApplyFont();

  CString onclickName;
  bool showFocusRect = false;

 private:
  void ApplyLabel();
  void ApplyTip();
  void SetOwnerDraw(bool on);
  UINT OnGetDlgCode();
  LRESULT OnSetStyle(WPARAM style, LPARAM redraw);
  HBRUSH CtlColor(CDC* dc, UINT ctlType);
  void OnLButtonUpClick(UINT flags, CPoint p);
  void OnLButtonDblClk(UINT flags, CPoint p);
  void OnKeyUp(UINT key, UINT repeat, UINT flags);
  void FireClick();

  // The push type (default or not) the window has whenever owner draw is off.
  DWORD pushType_ = BS_PUSHBUTTON;
};

namespace fettle {
void RegisterJSButton();
}  // namespace fettle
