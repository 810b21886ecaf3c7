#include "widgets/list/header.h"

LuHeaderCtrl::LuHeaderCtrl()
    : color1(::GetSysColor(COLOR_BTNFACE)),
      color2(::GetSysColor(COLOR_BTNSHADOW)),
      color3(::GetSysColor(COLOR_BTNHIGHLIGHT)),
      highlightColor(::GetSysColor(COLOR_BTNHIGHLIGHT)),
      shadowColor(::GetSysColor(COLOR_BTNSHADOW)),
      faceColor(::GetSysColor(COLOR_BTNFACE)),
      buttonTextColor(::GetSysColor(COLOR_BTNTEXT)),
      labelFont(new CAutoFont) {}

LuHeaderCtrl::~LuHeaderCtrl() { delete labelFont; }

void LuHeaderCtrl::ShowColumn(int, bool) {}
LuHeaderCtrl::HiddenColumn LuHeaderCtrl::HiddenEntry(int column) const {
  auto it = hiddenColumns.find(column);
  return it == hiddenColumns.end() ? HiddenColumn{} : it->second;
}
void LuHeaderCtrl::DrawHeaderItem(CDC*, int, int, int, int, int) {}
void LuHeaderCtrl::SetLabelFont(CAutoFont* font) {
  if (font == labelFont) return;
  delete labelFont;
  labelFont = font ? font : new CAutoFont;
}
void LuHeaderCtrl::ReadSystemColors() {}
void LuHeaderCtrl::PaintHeader(CDC*) {}
void LuHeaderCtrl::OnPaint() { Default(); }
BOOL LuHeaderCtrl::OnEraseBkgnd(CDC*) { return TRUE; }
LRESULT LuHeaderCtrl::OnSetImageList(WPARAM, LPARAM) { return Default(); }
void LuHeaderCtrl::OnSysColorChange() {}
BOOL LuHeaderCtrl::OnSetCursor(CWnd*, UINT, UINT) { return BOOL(Default()); }
void LuHeaderCtrl::OnMouseMove(UINT, CPoint) { Default(); }
void LuHeaderCtrl::OnMouseLeave() { Default(); }
void LuHeaderCtrl::OnLButtonDblClk(UINT, CPoint) {}
BOOL LuHeaderCtrl::OnBeginTrack(NMHDR*, LRESULT*) { return FALSE; }
const CxImage* LuHeaderCtrl::Converted(HBITMAP, bool) { return nullptr; }
void LuHeaderCtrl::DropUnusedConversions() {}
bool LuHeaderCtrl::HitsOpenedHiddenDivider(CPoint) { return false; }

const platform::mfc::MessageMap& LuHeaderCtrl::GetThisMessageMap() {
  using namespace platform::mfc;
  static const MessageMap map(&CWnd::GetThisMessageMap, {});
  return map;
}
