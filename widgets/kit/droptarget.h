// CMyDropTarget: the drop target lists and panels register on their
// windows to take files and text dropped from other programs. It decides
// what it can take, follows the drag with the shell's drag-image helper,
// and hands what is dropped to its owner: each path or text through
// `callback` (UTF-8, the ANSI code page here), or, when `newStyleHandler`
// names a page function, all paths at once as one array of strings.
//
// Use (the owner widget, once its window exists):
//   dropTarget_ = std::make_unique<CMyDropTarget>();
//   dropTarget_->callback = &MyDropCallback;   // bool (void* owner, const char* text)
//   dropTarget_->owner = this;
//   dropTarget_->newStyleHandler = Get(u"ondropfile_new");  // lists only; may be empty
//   dropTarget_->Register(this);
// The destructor revokes the registration. A callback returns whether the
// page took the piece (its handler ran); a drop nobody took reports
// DROPEFFECT_NONE to the drag's source.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/cstring.h"
#include "platform/mfc/afxole.h"

class CMyDropTarget : public COleDropTarget {
 public:
  // Receives one dropped path or one dropped text, terminated UTF-8.
  using DropCallback = bool (*)(void* owner, const char* text);

  enum : int { kDropFiles = 0, kDropAnsiText = 1, kDropUnicodeText = 2 };
  // Dropped text reaches the callback in a buffer of this many bytes, its
  // terminator included, cut at a character boundary.
  static constexpr std::size_t kTextBytes = 1024;

  CMyDropTarget();
  ~CMyDropTarget() override;

  DROPEFFECT OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point) override;
  DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point) override;
  void OnDragLeave(CWnd* wnd) override;
  BOOL OnDrop(CWnd* wnd, COleDataObject* data, DROPEFFECT dropEffect, CPoint point) override;

  // The private format marking drags that start in this program, which
  // every drop target of the program refuses; registered when the module
  // loads. A drag source of ours puts it on its data.
  static CLIPFORMAT PrivateFormat();
  static constexpr const char16_t* kPrivateFormatName = u"LUMEN_3BCFE9D1_6D61_4cb6_9D0B_3BB3F643CA82";

  // The effect for `data` now (DROPEFFECT_COPY or DROPEFFECT_NONE),
  // setting dropMode; `entering` is the first look at the data.
  DROPEFFECT Classify(COleDataObject* data, bool entering);

  DropCallback callback = nullptr;
  CString newStyleHandler;   // page function taking every path at once; empty for none
  void* owner = nullptr;     // handed to the callback unchanged
  std::unique_ptr<IDropTargetHelper> dragImage;
  bool dragImagesAvailable = false;
  int dropMode = kDropFiles;

 private:
  BOOL DropFiles(COleDataObject* data);
  BOOL DropAnsiText(COleDataObject* data);
  BOOL DropUnicodeText(COleDataObject* data);
  BOOL Deliver(const char* text);

  // Cleared by the destructor: a page handler may destroy the owner, and
  // the drop stops delivering then.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

namespace fettle {

// Calls the page's global function `name` with one argument, an array of
// `paths` as strings; false when there is no such function or it throws.
bool CallWithPathArray(const CString& name, const std::vector<CString>& paths);

// Text for the callback: the first `length` bytes of `utf8` (stopping at a
// terminator), cut at a character boundary to fit kTextBytes with its
// terminator.
std::string BoundedDropText(const char* utf8, std::size_t length);

}  // namespace fettle
