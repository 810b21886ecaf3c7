// The class library's drop target and data object over platform/window's
// drag and drop. A COleDropTarget registered on a window is told of drags
// over it with points in the window's client coordinates; the default
// answers refuse everything, so a derived class overrides what it takes.
#pragma once
#include "platform/mfc/afxwnd.h"
#include "platform/window/dragdrop.h"

// The data of a drag, as a target sees it while the drag lasts.
class COleDataObject {
 public:
  COleDataObject() = default;
  COleDataObject(const COleDataObject&) = delete;
  COleDataObject& operator=(const COleDataObject&) = delete;
  ~COleDataObject() { Release(); }

  // The object stays the caller's: there is no reference count to take.
  void Attach(IDataObject* data, BOOL autoRelease = TRUE);
  IDataObject* Detach();
  void Release();

  BOOL IsDataAvailable(CLIPFORMAT format) const;
  // A new block with the data in `format`, which the caller frees; null
  // when the data is not offered in it.
  HGLOBAL GetGlobalData(CLIPFORMAT format) const;

  IDataObject* m_lpDataObject = nullptr;
};

class COleDropTarget : private IDropTarget {
 public:
  COleDropTarget() = default;
  COleDropTarget(const COleDropTarget&) = delete;
  COleDropTarget& operator=(const COleDropTarget&) = delete;
  virtual ~COleDropTarget();  // revokes a registration still in place

  // Registers on the window; FALSE when the window is gone or already has
  // a target, or this one is registered elsewhere.
  BOOL Register(CWnd* wnd);
  virtual void Revoke();
  HWND RegisteredWindow() const { return m_hWnd; }

  // Points are in `wnd`'s client coordinates. Defaults: DROPEFFECT_NONE,
  // nothing, FALSE, and (DROPEFFECT)-1 from OnDropEx meaning "use OnDrop".
  virtual DROPEFFECT OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point);
  virtual DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point);
  virtual void OnDragLeave(CWnd* wnd);
  virtual BOOL OnDrop(CWnd* wnd, COleDataObject* data, DROPEFFECT dropEffect, CPoint point);
  virtual DROPEFFECT OnDropEx(CWnd* wnd, COleDataObject* data, DROPEFFECT dropDefault, DROPEFFECT dropList,
                              CPoint point);

 protected:
  HWND m_hWnd = nullptr;

 private:
  HRESULT DragEnter(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) override;
  HRESULT DragOver(DWORD keyState, POINTL pt, DWORD* effect) override;
  HRESULT DragLeave() override;
  HRESULT Drop(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) override;
  CPoint ClientPoint(POINTL pt) const;

  IDataObject* data_ = nullptr;  // the drag's data between enter and leave or drop
};
