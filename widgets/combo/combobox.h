// CLuCombobox: the `combobox` tag's widget, on the combo engine. It fills
// the engine from mark-up (texts translated, one data string an item),
// applies the skin, re-translates its items when the language changes and
// reports selection and edit changes to the page script.
#pragma once
#include "widgets/combo/advcombobox.h"
#include "widgets/kit/windowwidget.h"

class CLuCombobox : public fettle::WindowWidget<CAdvComboBox> {
 public:
  // What each engine item's data points at.
  struct ItemSource {
    CString source;  // the text before translation
    CString data;
  };

  CLuCombobox();
  ~CLuCombobox() override;

  int preCreateControl() override;
  const char16_t* const* AttributesRead() const override;
  int CreateControl() override;
  int DoLayout() override;
  int CalculateLayout() override;
  using CLuWidget::LoadSkin;
  int LoadSkin(bool reloadImages, bool skinnedLook) override;
  int RefreshLanguage() override;
  int CreateScriptObject() override;

  void OnSelChanged(int index) override;
  void OnEditChanged() override;

  // ---- The script methods' operations ----
  // -1, or an index not below the count, appends; other negatives are refused (-1).
  int AddItem(const CString& source);
  int InsertItem(int index, const CString& source);
  void DeleteItem(int index);
  void ClearItems();
  void SetShownText(const CString& text);
  CString ItemText(int index) const;  // the shown text for -1
  void Select(int index) { SetCurSel(index); }
  int Selected() const { return GetCurSel(); }
  void SetData(int index, const CString& data);
  CString GetData(int index) const;
  void SelectByData(const CString& data);
  int ItemCount() const { return GetCount(); }

  bool IsEditable() const { return editable_; }
  const ItemSource* Source(int index) const;

  static const platform::mfc::MessageMap& GetThisMessageMap();
  const platform::mfc::MessageMap& GetMessageMap() const override { return GetThisMessageMap(); }

 private:
  void OnPaintWidget();
  // Every colour key `value` gives a non-empty text for.
  template <class F> void ApplyColours(F value);
  void FreeSource(int index);

  CString styleText_, itemText_, dataText_;
  bool editable_ = false;
  bool dying_ = false;
};

namespace fettle {
void RegisterJSCombobox();
}  // namespace fettle
