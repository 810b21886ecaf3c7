// The static text: a label over "Static" painting its own background
// (transparent, blended, a colour, a picture or a fill effect) and its
// text, optionally with a soft shadow; the `static` tag's widget.
#pragma once
#include <memory>

#include "host/tools/autofont.h"
#include "platform/controls/static/static.h"
#include "platform/image/ximage.h"
#include "widgets/kit/windowwidget.h"

class CLuStatic : public fettle::WindowWidget<CStatic> {
 public:
  CLuStatic();
  ~CLuStatic() override;

  int preCreateControl() override;
  const char16_t* const* AttributesRead() const override;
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

  // The script methods' operations.
  void SetLabel(const CString& text);
  void SetImage(const CString& path);
  void SetHBitmap(const CString& digits);
  void SetBKColor(const CString& colour);
  void SetMultiLine(bool on);
  void ReSetFont();
  void SetFontColor(const CString& colour);

  bool transparent = false;
  int translucence = -1;
  COLORREF backColor = RGB(255, 255, 255);
  CxImage picture;
  bool border = false;
  std::unique_ptr<CAutoFont> font;
  int pictureFixed = 0;
  COLORREF fontColor = 0;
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

 private:
  void Repaint();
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

  fettle::HoverTracking tracking_;
};

namespace fettle {
void RegisterJSStatic();
}  // namespace fettle
