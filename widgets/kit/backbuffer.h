// Flicker-free widget painting: draw into a memory picture of the widget's
// size, starting from the parent's background at the widget's own position
// (or a fill), then copy it to the window at once.
#pragma once
#include "host/document/luwidget.h"
#include "platform/mfc/mfc.h"

namespace fettle {

// The parent's background picture, or null when it offers none.
HDC ParentBackDC(const CLuWidget& w);

class BackBuffer {
 public:
  BackBuffer(HDC target, int width, int height);
  BackBuffer(const BackBuffer&) = delete;
  BackBuffer& operator=(const BackBuffer&) = delete;
  ~BackBuffer();

  HDC dc() const { return mem_; }
  CDC* cdc() const { return CDC::FromHandle(mem_); }

  // `area` of the parent's background at the widget's position; false (and
  // nothing drawn) when the parent offers none.
  bool CopyParent(const CLuWidget& w, const RECT& area);
  // The parent's background, else `area` filled with `fill`.
  void CopyParentOrFill(const CLuWidget& w, const RECT& area, COLORREF fill);
  // Copies the top-left width x height to the target's origin.
  void Present(int width, int height);

 private:
  HDC target_;
  HDC mem_;
  HBITMAP bmp_;
  HGDIOBJ old_;
};

}  // namespace fettle
