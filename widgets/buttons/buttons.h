// Buttons and display widgets: the skinned push button (CHoverButtonEx
// under CLuButton), the check box and radio (CColorCheck under
// CLuCheckBox) and the static text (CLuStatic), with their script classes.
#pragma once
#include "host/document/luwidget.h"
#include "host/tools/autofont.h"
#include "platform/controls/button/button.h"
#include "platform/controls/static/static.h"
#include "platform/controls/tooltip/tooltip.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/image/ximage.h"
#include "platform/mfc/mfc.h"

// ---- The hover-aware skinned button ---------------------------------------------------------
class CHoverButtonEx : public CButton {
 public:
  CHoverButtonEx();
  ~CHoverButtonEx() override;

  static const platform::mfc::MessageMap& GetThisMessageMap();
  const platform::mfc::MessageMap& GetMessageMap() const override { return GetThisMessageMap(); }
  BOOL PreTranslateMessage(MSG* msg) override;

  void UpdateTooltip(const CString& text, BOOL activate);
  // Draws the slice for the current state and the label.
  void DrawFace(CDC* dc, const CRect& item);
  int SliceIndex() const;

  bool buttonEnabled = true;
  CxImage stripImage;
  Gdiplus::Bitmap* stripBitmap = nullptr;
  int hover = 0;
  int faceWidth = 0, faceHeight = 0;
  int stripWidth = 0, stripHeight = 0;
  int trackingMouse = 0;
  COLORREF disabledColor;
  CAutoFont* font = nullptr;
  CString label;
  int textPosX = 0, textPosY = 0;
  int textPosSet = 0;
  CString textAlign = u"center";
  int fillMode = 0;
  int tileX = 10, tileY = 10;
  CString tooltipText;
  CToolTipCtrl* tooltip = nullptr;

 protected:
  void OnMouseMove(UINT flags, CPoint p);
  void OnMouseHover(UINT flags, CPoint p);
  void OnMouseLeave();
  void OnLButtonDown(UINT flags, CPoint p);
  void OnLButtonUp(UINT flags, CPoint p);
  BOOL OnEraseBkgnd(CDC* dc);
};

class CLuButton : public CHoverButtonEx, public CLuWidget {
 public:
  CLuButton();
  ~CLuButton() override;

  void* getwindow() override { return static_cast<CWnd*>(this); }
  int preCreateControl() override;
  int CreateControl() override;
  int DoLayout() override;
  int LoadSkin(bool reload, bool skinned) override;
  int RefreshLanguage() override;
  int CreateScriptObject() override;

  void DrawItem(LPDRAWITEMSTRUCT dis) override;
  static const platform::mfc::MessageMap& GetThisMessageMap();
  const platform::mfc::MessageMap& GetMessageMap() const override { return GetThisMessageMap(); }

  CString onclickName;
  bool showFocusRect = false;
  RECT lastRect{};

 private:
  void OnLButtonUpClick(UINT flags, CPoint p);
  void OnLButtonDblClk(UINT flags, CPoint p);
  void OnKeyUp(UINT key, UINT repeat, UINT flags);
  void FireClick();
};

// ---- The check box and radio -------------------------------------------------------------------
class CColorCheck : public CButton {
 public:
  CColorCheck();
  ~CColorCheck() override;

  virtual void SetCheck(int check);
  virtual BOOL GetCheck();
  void SetRadioMode(bool radio) { radioMode = radio; }
  // The drawing of the control onto `dc` for one owner-draw record.
  void DrawCheck(CDC* dc, const CRect& item, UINT action, UINT state);
  BOOL PreTranslateMessage(MSG* msg) override;

  COLORREF textColor = 0;
  CAutoFont* font = nullptr;
  CString text;
  int checkState = 0;
  UINT lastAction = 0;
  UINT lastState = 0;
  int focusSeen = 0;
  COLORREF boxColor = RGB(0, 0, 250);
  COLORREF markColor = RGB(255, 255, 255);
  COLORREF labelColor = 0;
  bool radioMode = false;
  CxImage boxImage;
  COLORREF grayColor = 0;
};

class CLuCheckBox : public CColorCheck, public CLuWidget {
 public:
  CLuCheckBox();
  ~CLuCheckBox() override;

  void* getwindow() override { return static_cast<CWnd*>(this); }
  int preCreateControl() override;
  int CreateControl() override;
  int DoLayout() override;
  int CalculateLayout() override;
  int LoadSkin(bool reload, bool skinned) override;
  int RefreshLanguage() override;
  int CreateScriptObject() override;

  void DrawItem(LPDRAWITEMSTRUCT dis) override;
  static const platform::mfc::MessageMap& GetThisMessageMap();
  const platform::mfc::MessageMap& GetMessageMap() const override { return GetThisMessageMap(); }

  // The click and space-bar action: the radio message, or a toggle with the event.
  void Activate(bool positionTest, int x);

  bool initialChecked = false;
  CString onclickName;
  bool sizeToContent = false;

 private:
  void OnLButtonDown(UINT flags, CPoint p);
  void OnKeyUp(UINT key, UINT repeat, UINT flags);
};

// The message a radio sends its parent window when clicked (wParam: its controlId).
inline constexpr UINT WM_LURADIO_CLICKED = WM_USER + 102;

// ---- The static text ------------------------------------------------------------------------------
class CLuStatic : public CStatic, public CLuWidget {
 public:
  CLuStatic();
  ~CLuStatic() override;

  void* getwindow() override { return static_cast<CWnd*>(this); }
  int preCreateControl() override;
  int CreateControl() override;
  int DoLayout() override;
  int CalculateLayout() override;
  int LoadSkin(bool reload, bool skinned) override;
  int RefreshLanguage() override;
  int CreateScriptObject() override;

  static const platform::mfc::MessageMap& GetThisMessageMap();
  const platform::mfc::MessageMap& GetMessageMap() const override { return GetThisMessageMap(); }

  void SetPictureFile(const CString& path);
  // Only a live bitmap handle is taken; anything else leaves the picture as it is.
  bool SetPictureBitmap(HBITMAP bmp);
  bool TakesMouse() const;

  bool transparent = false;
  int translucence = -1;
  COLORREF backColor = RGB(255, 255, 255);
  CxImage picture;
  bool border = false;
  CAutoFont* font = nullptr;
  int pictureFixed = 0;
  COLORREF fontColor = 0;
  RECT lastRect{};
  bool sizeToContent = false, sizeToImage = false;
  CString text;
  CString textAlign = u"center";
  bool multiLine = false;
  COLORREF effectColor1, effectColor2, effectColor3;
  UINT coloring = 0, granularity = 0;
  int drawMethod = -1;
  CString fontFamily;
  COLORREF shadowColor = RGB(255, 255, 255);
  bool shadow = false;
  int shadowOffsetX = 0, shadowOffsetY = 1;
  int textFlood = 0;
  bool forceOpenNotify = false;
  CString ondoubleclickName, onclickName, onrightclickName;
  int trackingMouse = 0;

 private:
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* dc);
  LRESULT OnNcHitTest(CPoint p);
  void OnMouseMove(UINT flags, CPoint p);
  void OnMouseHover(UINT flags, CPoint p);
  void OnMouseLeave();
  BOOL OnSetCursor(CWnd* wnd, UINT hit, UINT msg);
  void OnLButtonUp(UINT flags, CPoint p);
  void OnRButtonUp(UINT flags, CPoint p);
  void Fire(const CString& name, const char16_t* attribute);
};

// Places a pop-up window widget below `anchor` (above it when it would cross
// the bottom of the work area), on the work area, and shows it.
void PlacePopupWindow(CLuWidget* anchor, CLuWidget* popup);

namespace fettle {
void RegisterJSButton();
void RegisterJSStatic();
void RegisterJSCheckBox();
}  // namespace fettle
