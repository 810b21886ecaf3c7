// CXPGroupBox: the caption and frame a panel can draw, in a group-box
// style (a rounded frame broken by the caption) or a window style (a
// caption bar over the body).
#pragma once
#include <memory>

#include "host/tools/autofont.h"
#include "platform/mfc/mfc.h"

class CXPGroupBox : public CWnd {
 public:
  CXPGroupBox();
  ~CXPGroupBox() override;

  // Each setter redraws the box and its area of the parent.
  virtual CXPGroupBox& SetFrameColor(COLORREF color);
  virtual CXPGroupBox& SetCaptionTextColor(COLORREF color);
  virtual CXPGroupBox& SetCaptionAndBodyColors(COLORREF caption, COLORREF body);
  virtual CXPGroupBox& SetBodyColor(COLORREF color);
  virtual CXPGroupBox& SetFrameStyle(int style);
  // Nothing before the window exists; the caption gets a space on each side.
  virtual CXPGroupBox& SetCaption(const CString& text);
  // 1 centre, 2 right; anything else left.
  virtual CXPGroupBox& SetCaptionAlign(int align);
  virtual void MouseMoved(UINT flags, CPoint p) { (void)flags, (void)p; }

  // The caption and frame over `dc`, in the styles above.
  void DrawFrame(HDC dc);
  void RedrawWithParent();

  CString caption;
  COLORREF frameColor;
  COLORREF captionBackColor;
  COLORREF bodyColor;
  COLORREF captionTextColor;
  int frameStyle = 0;    // 0 group-box frame, 1 window caption
  int captionAlign = 0;  // 0 left, 1 centre, 2 right
  std::unique_ptr<CAutoFont> captionFont;
  int cornerWidth = 0, cornerHeight = 0;
  int captionHeight = 20;  // added to every child's top by containers
};
