/*
 * Accepts files and text dragged onto a window and hands them on as text. Every enter, move and
 * drop goes through Classify, which picks dropMode from the formats on offer, and OnDrop then
 * calls the reader for that mode. Files go as one array to newStyleHandler if it is set, otherwise
 * one by one to callback; text always goes to callback, cut to a bounded length. The drag image
 * helper, when there is one, is told of each step.
 */
#include "widgets/kit/droptarget.h"

#include <cstring>

namespace {

// Registered when the module loads, so every target knows the marker
// before the first drag.
const CLIPFORMAT registeredAtLoad = CMyDropTarget::PrivateFormat();

// Reads a global block as bytes (the block is the caller's to free).
struct Block {
  // Owns the handle and frees it on destruction, so copying is forbidden. The size is that of the
  // block, which can be larger than the text in it.
  explicit Block(HGLOBAL h) : h(h), p(static_cast<const char*>(h ? GlobalLock(h) : nullptr)), size(GlobalSize(h)) {}
  ~Block() {
    if (h) GlobalFree(h);
  }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  HGLOBAL h;
  const char* p;
  std::size_t size;
};

}  // namespace

CMyDropTarget::CMyDropTarget() {
  (void)registeredAtLoad;
  dragImage = platform::window::CreateDropTargetHelper();
  dragImagesAvailable = dragImage != nullptr;
}

// The flag is cleared first: a DropFiles call still running holds its own share of it and stops
// its loop.
CMyDropTarget::~CMyDropTarget() {
  *alive_ = false;
  dragImage.reset();
  Revoke();
}

CLIPFORMAT CMyDropTarget::PrivateFormat() {
  static const CLIPFORMAT format = CLIPFORMAT(RegisterClipboardFormatW(kPrivateFormatName));
  return format;
}

DROPEFFECT CMyDropTarget::Classify(COleDataObject* data, bool entering) {
  (void)entering;  // OEM text counts while moving as well as entering
  if (!data) return DROPEFFECT_NONE;
  // Data carrying the private marker is refused. If the format could not be registered it is 0 and
  // the test is skipped.
  if (PrivateFormat() && data->IsDataAvailable(PrivateFormat())) return DROPEFFECT_NONE;
  // The order sets the priority: files, then CF_TEXT or OEM text, then Unicode. On refusal
  // dropMode keeps its old value, so callers must check the effect first.
  if (data->IsDataAvailable(CF_HDROP)) {
    dropMode = kDropFiles;
  } else if (data->IsDataAvailable(CF_TEXT) || data->IsDataAvailable(CF_OEMTEXT)) {
    dropMode = kDropAnsiText;
  } else if (data->IsDataAvailable(CF_UNICODETEXT)) {
    dropMode = kDropUnicodeText;
  } else {
    return DROPEFFECT_NONE;
  }
  return DROPEFFECT_COPY;
}

DROPEFFECT CMyDropTarget::OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD, CPoint point) {
  const DROPEFFECT effect = Classify(data, true);
  if (dragImagesAvailable && dragImage) {
    POINT p = point;
    // The helper expects screen coordinates; the conversion works on a copy of the point.
    if (wnd) ClientToScreen(wnd->GetSafeHwnd(), &p);
    dragImage->DragEnter(wnd ? wnd->GetSafeHwnd() : nullptr, data ? data->m_lpDataObject : nullptr, &p, effect);
  }
  return effect;
}

DROPEFFECT CMyDropTarget::OnDragOver(CWnd* wnd, COleDataObject* data, DWORD, CPoint point) {
  const DROPEFFECT effect = Classify(data, false);
  if (dragImagesAvailable && dragImage) {
    POINT p = point;
    if (wnd) ClientToScreen(wnd->GetSafeHwnd(), &p);
    dragImage->DragOver(&p, effect);
  }
  return effect;
}

void CMyDropTarget::OnDragLeave(CWnd*) {
  if (dragImagesAvailable && dragImage) dragImage->DragLeave();
}

BOOL CMyDropTarget::OnDrop(CWnd* wnd, COleDataObject* data, DROPEFFECT dropEffect, CPoint point) {
  if (dragImagesAvailable && dragImage) {
    POINT p = point;
    if (wnd) ClientToScreen(wnd->GetSafeHwnd(), &p);
    dragImage->Drop(data ? data->m_lpDataObject : nullptr, &p, dropEffect);
  }
  // Looked at again: the data decides, whatever the last move said.
  if (Classify(data, false) == DROPEFFECT_NONE) return FALSE;
  switch (dropMode) {
    case kDropFiles: return DropFiles(data);
    case kDropAnsiText: return DropAnsiText(data);
    case kDropUnicodeText: return DropUnicodeText(data);
    default: return FALSE;
  }
}

// Without a callback the drop counts as not taken. The callers pass the buffer of a temporary
// string, so the text is valid only during the call.
BOOL CMyDropTarget::Deliver(const char* text) { return callback && callback(owner, text); }

BOOL CMyDropTarget::DropFiles(COleDataObject* data) {
  HGLOBAL h = data->GetGlobalData(CF_HDROP);
  if (!h) return FALSE;
  auto drop = reinterpret_cast<HDROP>(h);
  // This index asks for the number of files instead of a path.
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0);
  // Paths are read whole, however long: a path cut to a fixed buffer would
  // name another file.
  std::vector<CString> paths;
  std::vector<bool> fetched;
  for (UINT i = 0; i < count; ++i) {
    const UINT length = DragQueryFileW(drop, i, nullptr, 0);
    std::u16string path(length, u'\0');
    // The length excludes the terminator: a path of 12 passes a size of 13 and must return 12, the
    // terminator landing in the string's own end slot.
    const bool ok = length > 0 && DragQueryFileW(drop, i, path.data(), length + 1) == length;
    // A failed path keeps its place as an empty string, so paths and fetched share indexes.
    paths.emplace_back(ok ? CString(path) : CString());
    fetched.push_back(ok);
  }
  // The paths are copied by now, so the handle is freed before any script runs.
  DragFinish(drop);
  if (!newStyleHandler.IsEmpty()) return fettle::CallWithPathArray(newStyleHandler, paths);
  BOOL taken = FALSE;
  // The callback may destroy this target, so the loop tests a local share of the flag before
  // touching a member again.
  const std::shared_ptr<bool> alive = alive_;
  for (std::size_t i = 0; i < paths.size() && *alive; ++i) {
    if (!fetched[i]) continue;
    if (Deliver(paths[i].ToUtf8().c_str())) taken = TRUE;
  }
  return taken;
}

BOOL CMyDropTarget::DropAnsiText(COleDataObject* data) {
  const CLIPFORMAT format = data->IsDataAvailable(CF_TEXT) ? CF_TEXT : CF_OEMTEXT;
  Block b(data->GetGlobalData(format));
  if (!b.p) return FALSE;
  return Deliver(fettle::BoundedDropText(b.p, b.size).c_str());
}

BOOL CMyDropTarget::DropUnicodeText(COleDataObject* data) {
  Block b(data->GetGlobalData(CF_UNICODETEXT));
  if (!b.p) return FALSE;
  std::u16string wide(b.size / sizeof(char16_t), u'\0');
  std::memcpy(wide.data(), b.p, wide.size() * sizeof(char16_t));
  // The block may run past the text: 10 bytes holding "abc" give 5 units, cut to 3 at the
  // terminator.
  if (auto nul = wide.find(u'\0'); nul != std::u16string::npos) wide.resize(nul);
  const std::string narrow = platform::Utf16ToUtf8(wide);
  return Deliver(fettle::BoundedDropText(narrow.data(), narrow.size()).c_str());
}

namespace fettle {

std::string BoundedDropText(const char* utf8, std::size_t length) {
  if (!utf8) return {};
  // The search stays within length, so the input needs no terminator.
  if (const void* nul = std::memchr(utf8, 0, length)) length = std::size_t(static_cast<const char*>(nul) - utf8);
  return std::string(utf8, platform::Utf8PrefixFitting(utf8, length, CMyDropTarget::kTextBytes - 1));
}

}  // namespace fettle
