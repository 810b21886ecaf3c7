// Drag and drop onto our windows, as a drop target sees it: the formats,
// effects, the data object, a registered target per window, the file list
// (HDROP) and the shell's drag-image helper.
//
// A drag comes from the desktop (the GTK back end turns a file manager's
// or an editor's drag into the Input* calls below) or from lumen's
// automation; it reaches the deepest window under the pointer that has a
// registered target. Targets are called on the thread that runs the
// message loop, as the platform calls them from inside its loop. The
// interfaces keep the platform's names but drop COM's reference counting:
// whoever registers a target keeps it alive until it revokes it.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/base.h"
#include "platform/base/globalmem.h"

using HRESULT = LONG;
using CLIPFORMAT = WORD;
using DROPEFFECT = DWORD;

inline constexpr HRESULT S_OK = 0, S_FALSE = 1, E_FAIL = HRESULT(0x80004005u), E_INVALIDARG = HRESULT(0x80070057u),
                         E_OUTOFMEMORY = HRESULT(0x8007000Eu), E_UNEXPECTED = HRESULT(0x8000FFFFu),
                         DV_E_FORMATETC = HRESULT(0x80040064u), DRAGDROP_E_NOTREGISTERED = HRESULT(0x80040100u),
                         DRAGDROP_E_ALREADYREGISTERED = HRESULT(0x80040101u),
                         DRAGDROP_E_INVALIDHWND = HRESULT(0x80040102u);
inline constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// Standard clipboard formats (their real numbers).
inline constexpr CLIPFORMAT CF_TEXT = 1, CF_OEMTEXT = 7, CF_UNICODETEXT = 13, CF_HDROP = 15;

inline constexpr DROPEFFECT DROPEFFECT_NONE = 0, DROPEFFECT_COPY = 1, DROPEFFECT_MOVE = 2, DROPEFFECT_LINK = 4,
                            DROPEFFECT_SCROLL = 0x80000000u;

struct POINTL {
  LONG x = 0, y = 0;
};

// CF_HDROP's block: this header, then the names (UTF-16 when fWide), each
// terminated, the list ended by an empty name.
struct DROPFILES {
  DWORD pFiles;  // offset of the first name from the start of the block
  POINT pt;
  BOOL fNC;
  BOOL fWide;
};
struct HDROP__;
using HDROP = HDROP__*;  // the HGLOBAL holding a DROPFILES block

// With index 0xFFFFFFFF: the number of files. With a null buffer: the
// length of that name without its terminator. Otherwise copies at most
// size - 1 characters and a terminator, giving the number copied; 0 for a
// bad handle, block or index.
UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR buffer, UINT size);
UINT DragQueryFileA(HDROP drop, UINT index, LPSTR buffer, UINT size);  // the ANSI (UTF-8) names
inline UINT DragQueryFile(HDROP d, UINT i, LPWSTR b, UINT n) { return DragQueryFileW(d, i, b, n); }
BOOL DragQueryPoint(HDROP drop, POINT* pt);
void DragFinish(HDROP drop);  // frees the block

// The data carried by a drag.
class IDataObject {
 public:
  virtual ~IDataObject() = default;
  // S_OK when the data is offered in `format`, S_FALSE otherwise.
  virtual HRESULT QueryGetData(CLIPFORMAT format) const = 0;
  // A new block with the data in `format`, which the caller frees
  // (GlobalFree), or null when the format is not offered.
  virtual HGLOBAL GetData(CLIPFORMAT format) const = 0;
  virtual std::vector<CLIPFORMAT> Formats() const = 0;
};

// What a window registers. `pt` is in screen coordinates; `effect` comes
// in as the effects the source allows and goes out as the one the target
// would perform (DROPEFFECT_NONE: refused).
class IDropTarget {
 public:
  virtual HRESULT DragEnter(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) = 0;
  virtual HRESULT DragOver(DWORD keyState, POINTL pt, DWORD* effect) = 0;
  virtual HRESULT DragLeave() = 0;
  virtual HRESULT Drop(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) = 0;

 protected:
  ~IDropTarget() = default;
};

// DRAGDROP_E_INVALIDHWND for a window that is not ours,
// DRAGDROP_E_ALREADYREGISTERED when it has a target, E_INVALIDARG without one.
HRESULT RegisterDragDrop(HWND hwnd, IDropTarget* target);
HRESULT RevokeDragDrop(HWND hwnd);  // DRAGDROP_E_NOTREGISTERED when it has none
inline HRESULT OleInitialize(void*) { return S_OK; }
inline void OleUninitialize() {}

// The shell's drag-image helper. The desktop's drag source draws the image
// under GTK, so this one only follows the calls.
class IDropTargetHelper {
 public:
  virtual ~IDropTargetHelper() = default;
  virtual HRESULT DragEnter(HWND target, IDataObject* data, POINT* pt, DWORD effect) = 0;
  virtual HRESULT DragLeave() = 0;
  virtual HRESULT DragOver(POINT* pt, DWORD effect) = 0;
  virtual HRESULT Drop(IDataObject* data, POINT* pt, DWORD effect) = 0;
  virtual HRESULT Show(BOOL show) = 0;
};

namespace platform::window {

// A data object held in memory: blocks by format.
class DataObject : public IDataObject {
 public:
  HRESULT QueryGetData(CLIPFORMAT format) const override;
  HGLOBAL GetData(CLIPFORMAT format) const override;
  std::vector<CLIPFORMAT> Formats() const override;

  void SetData(CLIPFORMAT format, std::string bytes);
  // CF_HDROP from full paths (UTF-16).
  void SetFiles(const std::vector<std::u16string>& paths);
  // CF_UNICODETEXT, CF_TEXT and CF_OEMTEXT, each terminated, as an editor
  // offers text.
  void SetText(const std::u16string& text);

 private:
  std::map<CLIPFORMAT, std::string> blocks_;
};

// A new CF_HDROP block (DROPFILES with wide names); null when it cannot be made.
HGLOBAL MakeDropFiles(const std::vector<std::u16string>& paths);

// Makes the shell's drag-image helper; null while it is unavailable.
std::unique_ptr<IDropTargetHelper> CreateDropTargetHelper();
// Tests: whether CreateDropTargetHelper succeeds (it does unless told).
void SetDropTargetHelperAvailable(bool available);

// The window a drag at `screen` reaches: the deepest window under the point
// (as WindowFromPoint finds it) or its nearest ancestor with a registered
// target; null when none has one.
HWND DropTargetWindowAt(POINT screen);
IDropTarget* DropTargetOf(HWND hwnd);

// A drag from outside the application over our windows, in screen
// coordinates (the back ends call these). `allowed` is what the source
// offers; each gives the effect of the target under the pointer, masked by
// `allowed` (DROPEFFECT_NONE where no target takes the data). Moving from
// one target's window to another's leaves the first and enters the second.
DWORD InputDragEnter(std::shared_ptr<IDataObject> data, POINT screen, DWORD keyState, DWORD allowed);
DWORD InputDragOver(POINT screen, DWORD keyState, DWORD allowed);
void InputDragLeave();
// Ends the drag: the effect the target performed (DROPEFFECT_NONE when
// nothing took the data).
DWORD InputDrop(POINT screen, DWORD keyState, DWORD allowed);
// A whole drag that starts and ends at one point: enter, then drop.
DWORD InputDropAt(std::shared_ptr<IDataObject> data, POINT screen, DWORD keyState, DWORD allowed);
// Whether an outside drag is over our windows now.
bool DragInProgress();

}  // namespace platform::window
