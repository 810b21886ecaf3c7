// CLuEdit: the `edit` tag's widget, on the skinnable edit control.
#pragma once
#include "platform/image/ximage.h"
#include "widgets/kit/windowwidget.h"
#include "widgets/text/readonlyedit.h"

// The `edit` tag.
class CLuEdit : public fettle::WindowWidget<CReadOnlyEdit> {
 public:
  CLuEdit();
  ~CLuEdit() override;

  int preCreateControl() override;
  const char16_t* const* AttributesRead() const override;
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

  // The script methods' operations.
  void ScriptSetSel(int start, int end);
  void ScriptSetTextColor(const CString& colour);
  void ScriptSetBackColor(const CString& colour);
  void SetData(const CString& v) { data = v; }
  CString GetData() const { return data; }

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
