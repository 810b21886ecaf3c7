// CLuPanel: the `panel` tag, the general container of a page. It paints a
// background (a colour, the parent's picture, a skin image stretched or
// nine-sliced, or a drop shadow with a rounded body), may draw a caption,
// clips itself to a rounded rectangle, keeps its finished picture for its
// transparent children (getBackDC) and turns input into script calls.
#pragma once
#include <map>
#include <memory>

#include "platform/gdiplus/gdiplus.h"
#include "platform/image/ximage.h"
#include "widgets/containers/xpgroupbox.h"
#include "widgets/kit/backbuffer.h"
#include "widgets/kit/windowwidget.h"

class CMyDropTarget;

class CLuPanel : public fettle::WindowWidget<CXPGroupBox> {
 public:
  CLuPanel();
  ~CLuPanel() override;

  int preCreateControl() override;
  int CreateControl() override;
  int DoLayout() override;
  int CalculateLayout() override;
  int LoadSkin(bool reload, bool skinned) override;
  int RefreshLanguage() override;
  int CreateScriptObject() override;
  CDC* getBackDC() override { return back_.get(); }
  const char16_t* const* AttributesRead() const override;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnCommand(WPARAM wp, LPARAM lp) override;
  static const platform::mfc::MessageMap& GetThisMessageMap();
  const platform::mfc::MessageMap& GetMessageMap() const override { return GetThisMessageMap(); }

  // The script method's operation.
  void SetBackgroundColor(const CString& colour);

  CxImage backImage;
  COLORREF titleColor = RGB(201, 201, 151);
  COLORREF clientColor = RGB(255, 255, 204);
  COLORREF fontColor = RGB(0, 0, 0);
  bool transparent = true;
  bool border = false;
  CString styleName;
  int roundX = 0, roundY = 0;
  bool rounded = false;
  int fillMode = 0;
  int tileX = 10, tileY = 10;
  bool shadow = false;
  int shadowSize = 10;
  std::unique_ptr<Gdiplus::Bitmap> shadowImage;
  bool relayoutOnSize = false;
  CString ondoubleclickName;
  CString ondropfileName;
  // Takes files and text dropped from other programs while `ondropfile` is set.
  std::unique_ptr<CMyDropTarget> dropTarget;

 protected:
  // Moves every child below the caption and lays it out.
  void LayoutChildren();
  void ApplyRegion();

 private:
  void PaintPicture(HDC dc, const RECT& client);
  void PaintShadow(HDC dc, const RECT& client);
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* dc);
  LRESULT OnNcHitTest(CPoint p);
  void OnSize(UINT type, int cx, int cy);
  void OnEnable(BOOL on);
  void OnRButtonDown(UINT flags, CPoint p);
  void OnLButtonDown(UINT flags, CPoint p);
  void OnLButtonUp(UINT flags, CPoint p);
  void OnLButtonDblClk(UINT flags, CPoint p);

  fettle::BackPicture back_;
  CString shadowPath_;
  // The caption offset each child's top holds now, so that laying out
  // again never moves a child further down.
  std::map<CLuWidget*, int> childOffset_;
};

namespace fettle {
void RegisterJSPanel();
}  // namespace fettle
