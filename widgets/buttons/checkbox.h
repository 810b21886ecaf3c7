// The owner-drawn check box and radio: CColorCheck draws the box (from a
// three-slice skin picture or in its built-in look); CLuCheckBox is the
// `checkbox` and `radio` tags' widget.
#pragma once
#include <memory>

#include "host/tools/autofont.h"
#include "platform/controls/button/button.h"
#include "platform/image/ximage.h"
#include "widgets/kit/checkwidget.h"
#include "widgets/kit/windowwidget.h"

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
  std::unique_ptr<CAutoFont> font;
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

class CLuCheckBox : public fettle::WindowWidget<CColorCheck>, public fettle::CheckWidget {
 public:
  CLuCheckBox();
  ~CLuCheckBox() override;

  int preCreateControl() override;
  const char16_t* const* AttributesRead() const override;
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

  // What a group asks of its radios.
  bool IsRadio() const override { return radioMode; }
  int CheckState() override { return GetCheck() ? 1 : 0; }
  void SetCheckState(int state) override { SetCheck(state); }

  // The script methods' operations.
  bool ScriptGetCheck() { return GetCheck() != FALSE; }
  void ScriptSetCheck(bool on) { SetCheck(on ? 1 : 0); }
  void SetLabel(const CString& s);

  bool initialChecked = false;
  CString onclickName;
  bool sizeToContent = false;

 private:
  SIZE LabelExtent();
  void OnLButtonDown(UINT flags, CPoint p);
  void OnKeyUp(UINT key, UINT repeat, UINT flags);
  LRESULT OnGetCheck(WPARAM, LPARAM);
  LRESULT OnSetCheck(WPARAM state, LPARAM);
};

// The message a radio sends its parent window when clicked (wParam: its controlId).
inline constexpr UINT WM_LURADIO_CLICKED = WM_USER + 102;

namespace fettle {
void RegisterJSCheckBox();
}  // namespace fettle
