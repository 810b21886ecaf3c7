// CLuEditSpin: the `editspin` tag, an integer box with a spin whose every
// value change the page's `onchange` may veto or replace.
#pragma once
#include "widgets/kit/windowwidget.h"
#include "widgets/text/numericedit.h"

class CLuEditSpin : public fettle::WindowWidget<CNumericEdit> {
 public:
  CLuEditSpin();
  ~CLuEditSpin() override;

  int preCreateControl() override;
  const char16_t* const* AttributesRead() const override;
  int CreateControl() override;
  int DoLayout() override;
  int CalculateLayout() override;
  using CLuWidget::LoadSkin;
  int LoadSkin(bool reloadImages, bool skinnedLook) override;
  int RefreshLanguage() override { return 0; }
  int CreateScriptObject() override;

  bool ValidatePos(int& value) override;
  virtual void ApplyReadOnly(bool flag);

  // The script methods' operations.
  void ScriptSetValue(int v);
  int ScriptGetValue() const { return GetPos(); }
  void ScriptSetMax(int v) { SetRange(minimum_, v); }
  void ScriptSetMin(int v) { SetRange(v, maximum_); }
  int ScriptGetMin() const { return minimum_; }
  int ScriptGetMax() const { return maximum_; }
  // Shows the balloon; with `temporary`, with this text and title until the
  // restore timer puts the attributes' back (the thread never waits).
  void ShowToolTip(bool temporary, const CString* text, const CString* title);
  bool TipRestorePending() const { return restorePending_; }

  CString m_strOnChange;

  static constexpr UINT_PTR kRestoreTimer = 17;
  static constexpr UINT kRestoreMs = 2000;

  static const platform::mfc::MessageMap& GetThisMessageMap();
  const platform::mfc::MessageMap& GetMessageMap() const override { return GetThisMessageMap(); }

 protected:
  void OnTimerRestore(UINT_PTR id);

 private:
  void RestoreTip();
  bool dying_ = false;
  bool inValidate_ = false;
  bool restorePending_ = false;
};

namespace fettle {
void RegisterJSEditSpin();
// Calls the page function `name` with [4, null, proposed, current]; true
// with `out` set when it returned an integer.
bool CallEditSpinChange(const CString& name, int proposed, int current, int& out);
}  // namespace fettle
