/*
 * Makes the radio children of a panel exclude one another. A clicked radio reports its control id
 * by kRadioClickedMessage; OnRadioClicked then rewrites the radios' check states and fires
 * `onchange` with the child's index. GetCheck and SetCheck give scripts the same indexes. No
 * selection is stored here: the children's check states are the only record of it.
 */
#include "widgets/containers/group.h"

#include <vector>

#include "host/document/luwindow.h"
#include "script/events.h"
#include "widgets/kit/attributes.h"
#include "widgets/kit/checkwidget.h"

namespace {
fettle::CheckWidget* AsCheck(CLuWidget* w) { return dynamic_cast<fettle::CheckWidget*>(w); }
}  // namespace

CLuGroup::CLuGroup() { styleClass = u"group"; }

const platform::mfc::MessageMap& CLuGroup::GetThisMessageMap() {
  using namespace platform::mfc;
  static const MessageMap map(&CLuPanel::GetThisMessageMap, {
      Message(kRadioClickedMessage, &CLuGroup::OnRadioClicked),
  });
  return map;
}

// The panel's attributes and the change handler.
const char16_t* const* CLuGroup::AttributesRead() const {
  // Built on the first call and then shared by every group; being static, it keeps the returned
  // pointer valid. The closing null ends the list for callers that walk it as the loop here does.
  static const std::vector<const char16_t*> names = [this] {
    std::vector<const char16_t*> v;
    for (const char16_t* const* n = CLuPanel::AttributesRead(); *n; ++n) v.push_back(*n);
    v.push_back(u"onchange");
    v.push_back(nullptr);
    return v;
  }();
  return names.data();
}

int CLuGroup::preCreateControl() {
  CLuPanel::preCreateControl();
  onchangeName = fettle::attr::Text(*this, u"onchange");
  return 0;
}

int CLuGroup::DoLayout() {
  if (!m_hWnd) return 0;
  MoveWindow(left, top, width, height, TRUE);
  LayoutChildren();
  return 0;
}

int CLuGroup::LoadSkin(bool reload, bool skinned) {
  CLuPanel::LoadSkin(reload, skinned);
  if (m_hWnd) Invalidate();
  return 0;
}

// Exactly the clicked radio among the group's radio children is checked;
// other children are left alone.
LRESULT CLuGroup::OnRadioClicked(WPARAM controlId, LPARAM) {
  // Stays -1 when no radio child has this id; the radios are then all cleared and `onchange` still
  // fires, with -1.
  int index = -1;
  for (int i = 0; i < GetChildCount(); ++i) {
    CLuWidget* child = GetChild(i);
    fettle::CheckWidget* check = AsCheck(child);
    if (!check || !check->IsRadio()) continue;
    const bool on = child->controlId == UINT(controlId);
    if (on) index = i;
    check->SetCheckState(on ? 1 : 0);
  }
  if (m_hWnd) Invalidate();
  fettle::FireEvent(this, u"onchange", u"i", index);
  return 1;
}

// The index counts all children, not just radios: with a label at 0 and the checked radio at 1 the
// result is 1.
std::optional<int> CLuGroup::GetCheck() {
  for (int i = 0; i < GetChildCount(); ++i)
    if (fettle::CheckWidget* c = AsCheck(GetChild(i)); c && c->CheckState() == 1) return i;
  return std::nullopt;
}

// An index past the children changes nothing; no change event.
void CLuGroup::SetCheck(int index) {
  if (index < 0 || index >= GetChildCount()) return;
  for (int i = 0; i < GetChildCount(); ++i)
    if (fettle::CheckWidget* c = AsCheck(GetChild(i))) c->SetCheckState(i == index ? 1 : 0);
  if (m_hWnd) Invalidate();
}
