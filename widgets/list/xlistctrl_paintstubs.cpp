// Temporary bodies of the list engine's painting members, so the engine
// links and runs before its cell painting is in; the list view paints its
// own rows meanwhile. Goes away with cellpaint.cpp.
#include "widgets/list/xlistctrl.h"

void CXListCtrl::GetCellColors(int, int, COLORREF&, COLORREF&) {}
LRESULT CXListCtrl::OnPrePaintStage(NMLVCUSTOMDRAW*) { return CDRF_DODEFAULT; }
LRESULT CXListCtrl::OnItemPrePaintStage(NMLVCUSTOMDRAW*) { return CDRF_DODEFAULT; }
LRESULT CXListCtrl::OnSubItemPrePaintStage(NMLVCUSTOMDRAW*) { return CDRF_DODEFAULT; }
void CXListCtrl::DrawCell(CDC*, int, int) {}
void CXListCtrl::DrawGroupLine(CDC*, int) {}
void CXListCtrl::DrawCellText(CDC*, int, int, CRect) {}
void CXListCtrl::DrawCheckBox(CDC*, int, int, CRect) {}
void CXListCtrl::DrawCheckMark(CDC*, const CRect&) {}
void CXListCtrl::DrawProgress(CDC*, int, int, CRect) {}
void CXListCtrl::DrawImage(CDC*, int, int, CRect) {}
void CXListCtrl::DrawCombo(CDC*, int, int, CRect) {}
void CXListCtrl::PlaceEditField(int, int, const CRect&) {}
void CXListCtrl::OpenComboList(CDC*, int, int, const CRect&) {}
void CXListCtrl::DrawEmptyList(CDC*) {}
CString CXListCtrl::FormatProgressText(const CString& format, int) { return format; }
void CXListCtrl::OnPaint() { Default(); }
BOOL CXListCtrl::OnEraseBkgnd(CDC*) { return BOOL(Default()); }
