// CLuGroup: the `group` tag, a panel that selects exactly one of the radios
// placed in it.
#pragma once
#include <optional>

#include "widgets/containers/panel.h"

class CLuGroup : public CLuPanel {
 public:
  CLuGroup();

  int preCreateControl() override;
  int DoLayout() override;
  int LoadSkin(bool reload, bool skinned) override;
  int CreateScriptObject() override;
  const char16_t* const* AttributesRead() const override;

  static const platform::mfc::MessageMap& GetThisMessageMap();
  const platform::mfc::MessageMap& GetMessageMap() const override { return GetThisMessageMap(); }

  // The script methods' operations: the first checked child, and checking
  // exactly the child at an index.
  std::optional<int> GetCheck();
  void SetCheck(int index);

  CString onchangeName;

 private:
  LRESULT OnRadioClicked(WPARAM controlId, LPARAM);
};

namespace fettle {
void RegisterJSGroup();
}  // namespace fettle
