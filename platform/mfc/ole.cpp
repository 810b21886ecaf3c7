/*
 * Lends a raw IDataObject to drag handlers and turns the drag callbacks of a registered window
 * into virtual calls that a derived target overrides. Registering stores the window handle, and
 * the callbacks test it with IsWindow before they reach a handler. DragEnter keeps the data
 * pointer so that DragOver, which is not given one, can wrap it again; leaving, dropping and
 * revoking clear it. On enter and over, the handler's answer is masked with the effects on offer.
 */
#include "platform/mfc/afxole.h"

void COleDataObject::Attach(IDataObject* data, BOOL autoRelease) {
  (void)autoRelease;
  // The pointer is borrowed: no reference is taken here and none is given up in Release, so the
  // data object must outlive the wrapper's use of it.
  m_lpDataObject = data;
}

IDataObject* COleDataObject::Detach() {
  IDataObject* d = m_lpDataObject;
  m_lpDataObject = nullptr;
  return d;
}

void COleDataObject::Release() { m_lpDataObject = nullptr; }

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT format) const {
  return m_lpDataObject && m_lpDataObject->QueryGetData(format) == S_OK;
}

HGLOBAL COleDataObject::GetGlobalData(CLIPFORMAT format) const {
  return m_lpDataObject ? m_lpDataObject->GetData(format) : nullptr;
}

COleDropTarget::~COleDropTarget() {
  if (m_hWnd) RevokeDragDrop(m_hWnd);
}

BOOL COleDropTarget::Register(CWnd* wnd) {
  // One target serves one window at a time; a second call fails until Revoke clears the handle.
  if (!wnd || m_hWnd) return FALSE;
  const HWND h = wnd->GetSafeHwnd();
  if (FAILED(RegisterDragDrop(h, this))) return FALSE;
  m_hWnd = h;
  return TRUE;
}

void COleDropTarget::Revoke() {
  if (!m_hWnd) return;
  RevokeDragDrop(m_hWnd);
  m_hWnd = nullptr;
  data_ = nullptr;
}

DROPEFFECT COleDropTarget::OnDragEnter(CWnd*, COleDataObject*, DWORD, CPoint) { return DROPEFFECT_NONE; }
DROPEFFECT COleDropTarget::OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint) { return DROPEFFECT_NONE; }
void COleDropTarget::OnDragLeave(CWnd*) {}
BOOL COleDropTarget::OnDrop(CWnd*, COleDataObject*, DROPEFFECT, CPoint) { return FALSE; }
DROPEFFECT COleDropTarget::OnDropEx(CWnd*, COleDataObject*, DROPEFFECT, DROPEFFECT, CPoint) {
  return DROPEFFECT(-1);
}

CPoint COleDropTarget::ClientPoint(POINTL pt) const {
  POINT p{pt.x, pt.y};
  ScreenToClient(m_hWnd, &p);
  return CPoint(p.x, p.y);
}

HRESULT COleDropTarget::DragEnter(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) {
  if (!effect) return E_INVALIDARG;
  if (!m_hWnd || !IsWindow(m_hWnd)) {
    *effect = DROPEFFECT_NONE;
    return S_OK;
  }
  data_ = data;
  COleDataObject d;
  d.Attach(data);
  *effect &= OnDragEnter(CWnd::FromHandle(m_hWnd), &d, keyState, ClientPoint(pt));
  return S_OK;
}

HRESULT COleDropTarget::DragOver(DWORD keyState, POINTL pt, DWORD* effect) {
  if (!effect) return E_INVALIDARG;
  if (!m_hWnd || !IsWindow(m_hWnd) || !data_) {
    *effect = DROPEFFECT_NONE;
    return S_OK;
  }
  COleDataObject d;
  d.Attach(data_);
  *effect &= OnDragOver(CWnd::FromHandle(m_hWnd), &d, keyState, ClientPoint(pt));
  return S_OK;
}

HRESULT COleDropTarget::DragLeave() {
  data_ = nullptr;
  if (m_hWnd && IsWindow(m_hWnd)) OnDragLeave(CWnd::FromHandle(m_hWnd));
  return S_OK;
}

HRESULT COleDropTarget::Drop(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) {
  (void)keyState;
  if (!effect) return E_INVALIDARG;
  data_ = nullptr;
  const DROPEFFECT offered = *effect;
  *effect = DROPEFFECT_NONE;
  if (!m_hWnd || !IsWindow(m_hWnd)) return S_OK;
  COleDataObject d;
  d.Attach(data);
  CWnd* wnd = CWnd::FromHandle(m_hWnd);
  const CPoint p = ClientPoint(pt);
  DROPEFFECT done = OnDropEx(wnd, &d, offered, offered, p);
  // The -1 of the base OnDropEx means "not handled", so OnDrop decides instead; a handler that
  // returns a real effect keeps OnDrop from running.
  if (done == DROPEFFECT(-1)) done = OnDrop(wnd, &d, offered, p) ? offered : DROPEFFECT_NONE;
  *effect = done;
  return S_OK;
}
