// Flicker-free widget painting: draw into a memory picture of the widget's
// size, starting from the parent's background at the widget's own position
// (or a fill), then copy it to the window at once.
#pragma once
#include "host/document/luwidget.h"
#include "platform/mfc/mfc.h"

namespace fettle {

// The parent's background picture, or null when it offers none, and where
// the widget's client area sits in it.
HDC ParentBackDC(const CLuWidget& w);
POINT ParentBackOffset(const CLuWidget& w);
// Copies `area` of the parent's picture under the widget into `dc`; false
// (nothing drawn) when the parent offers none.
bool CopyParentBackground(HDC dc, const CLuWidget& w, const RECT& area);
// The parent's picture when `useParent` and there is one, else `fill`.
void PaintBackground(HDC dc, const CLuWidget& w, const RECT& area, COLORREF fill, bool useParent = true);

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

// A container's finished client picture, kept after its paint so that
// transparent children copy their background from it (getBackDC): made
// anew at each paint, freed with the container.
class BackPicture {
 public:
  BackPicture() = default;
  BackPicture(const BackPicture&) = delete;
  BackPicture& operator=(const BackPicture&) = delete;
  ~BackPicture() { Release(); }

  // The picture to paint anew at the given size (kept while the size is
  // the same); the DC, or null when it cannot be made.
  HDC Begin(HDC compatible, int width, int height);
  void Release();
  // The picture as the container's getBackDC gives it; null before a paint.
  CDC* get() { return dc_.GetSafeHdc() ? &dc_ : nullptr; }
  HDC dc() const { return dc_.GetSafeHdc(); }

 private:
  CDC dc_;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  int width_ = 0, height_ = 0;
};

}  // namespace fettle
