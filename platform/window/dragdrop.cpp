/*
 * Delivers drags that start outside the application to the drop target registered for the window
 * under the pointer. The back end feeds in Input* calls; they share one drag record, find a target
 * through the registration map and turn moves into DragEnter, DragOver, DragLeave or Drop. A drag
 * has to be entered before moves, leaves or drops have an effect. The rest builds and reads the
 * data carried: blocks kept by format, and file lists written by MakeDropFiles and read back by
 * the DragQuery functions.
 */
#include "platform/window/dragdrop.h"

#include <cstring>

#include "platform/window/window.h"

namespace {

using platform::window::DataObject;

std::map<HWND, IDropTarget*>& Targets() {
  static std::map<HWND, IDropTarget*> targets;
  return targets;
}

// Window handles are never reused, so an entry outliving its window is
// only dead weight; it goes at the next registration.
void ForgetDeadWindows() {
  // Erasing while walking relies on erase giving the next iterator; stepping an erased one would
  // be undefined.
  auto& t = Targets();
  for (auto it = t.begin(); it != t.end();) it = IsWindow(it->first) ? std::next(it) : t.erase(it);
}

// The names in a CF_HDROP block, read within the block's bounds, so a
// forged or cut block gives the names it holds whole and nothing more.
std::vector<std::u16string> NamesIn(HDROP drop) {
  std::vector<std::u16string> names;
  auto mem = reinterpret_cast<HGLOBAL>(drop);
  const auto* base = static_cast<const unsigned char*>(GlobalLock(mem));
  const std::size_t size = GlobalSize(mem);
  // The size check comes before the header is copied, so a block shorter than DROPFILES yields an
  // empty list.
  if (!base || size < sizeof(DROPFILES)) return names;
  DROPFILES head;
  std::memcpy(&head, base, sizeof head);
  // An offset inside the header would read header fields as names, and one at or past the end
  // leaves nothing to read.
  if (head.pFiles < sizeof(DROPFILES) || head.pFiles >= size) return names;
  std::size_t at = head.pFiles;
  if (head.fWide) {
    for (;;) {
      std::u16string name;
      bool ended = false;
      // Both bytes of a character must lie within the block: with 7 bytes and at = 6 the loop
      // stops. Characters are copied out with memcpy because pFiles may be odd.
      while (at + 1 < size) {
        char16_t c;
        std::memcpy(&c, base + at, 2);
        at += 2;
        if (!c) {
          ended = true;
          break;
        }
        name.push_back(c);
      }
      // An empty name ends the list. A name that runs into the end of the block without a
      // terminator is dropped, not returned cut short.
      if (!ended || name.empty()) break;
      names.push_back(std::move(name));
    }
  } else {
    for (;;) {
      const auto* start = reinterpret_cast<const char*>(base + at);
      // The search is limited to the bytes left, so a missing terminator gives null and ends the
      // list.
      const void* nul = std::memchr(start, 0, size - at);
      if (!nul || nul == start) break;
      const std::size_t n = std::size_t(static_cast<const char*>(nul) - start);
      names.push_back(platform::Utf8ToUtf16(std::string_view(start, n)));
      at += n + 1;
      if (at >= size) break;
    }
  }
  return names;
}

// Keeps no state and answers S_OK to each call, so a target can forward its drag calls here
// without a special case.
class DragImageHelper : public IDropTargetHelper {
 public:
  HRESULT DragEnter(HWND, IDataObject*, POINT*, DWORD) override { return S_OK; }
  HRESULT DragLeave() override { return S_OK; }
  HRESULT DragOver(POINT*, DWORD) override { return S_OK; }
  HRESULT Drop(IDataObject*, POINT*, DWORD) override { return S_OK; }
  HRESULT Show(BOOL) override { return S_OK; }
};
bool helperAvailable = true;

// The one outside drag in progress. The window is held as a handle, not a target pointer, and
// looked up again at each use, so a target revoked or a window destroyed in mid-drag is simply not
// found. lastEffect is what the target last answered, which InputDrop uses to choose between Drop
// and DragLeave.
struct DragState {
  std::shared_ptr<IDataObject> data;
  HWND over = nullptr;         // the target window the drag is in
  DWORD lastEffect = DROPEFFECT_NONE;
  POINT lastPt{};
  bool active = false;
};
DragState& Drag() {
  static DragState d;
  return d;
}

POINTL ToPointL(POINT p) { return POINTL{p.x, p.y}; }
// The scroll bit passes even though sources do not list it in allowed. A target answering
// COPY|SCROLL to a source that allows just MOVE gives SCROLL alone, so a test for refusal has to
// strip that bit first.
DWORD Masked(DWORD effect, DWORD allowed) { return (effect & allowed) | (effect & DROPEFFECT_SCROLL); }

}  // namespace

HRESULT RegisterDragDrop(HWND hwnd, IDropTarget* target) {
  if (!IsWindow(hwnd)) return DRAGDROP_E_INVALIDHWND;
  if (!target) return E_INVALIDARG;
  ForgetDeadWindows();
  // emplace leaves an existing entry alone, so a second registration fails without replacing the
  // first target.
  if (!Targets().emplace(hwnd, target).second) return DRAGDROP_E_ALREADYREGISTERED;
  return S_OK;
}

HRESULT RevokeDragDrop(HWND hwnd) {
  auto& t = Targets();
  auto it = t.find(hwnd);
  if (it == t.end()) return DRAGDROP_E_NOTREGISTERED;
  t.erase(it);
  DragState& d = Drag();
  if (d.over == hwnd) d.over = nullptr;  // a drag over it now reaches nobody
  return S_OK;
}

UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR buffer, UINT size) {
  const std::vector<std::u16string> names = NamesIn(drop);
  // The count request must be tested first, since 0xFFFFFFFF would otherwise be rejected as an
  // index out of range.
  if (index == 0xFFFFFFFFu) return UINT(names.size());
  if (index >= names.size()) return 0;
  const std::u16string& n = names[index];
  if (!buffer) return UINT(n.size());
  // With size 0 there is no room for a terminator, and size - 1 below would wrap round. A
  // 10-character name in a buffer of 5 gives 4 characters, a terminator and the result 4.
  if (size == 0) return 0;
  const std::size_t k = std::min<std::size_t>(n.size(), size - 1);
  std::memcpy(buffer, n.data(), k * sizeof(char16_t));
  buffer[k] = 0;
  return UINT(k);
}

UINT DragQueryFileA(HDROP drop, UINT index, LPSTR buffer, UINT size) {
  const std::vector<std::u16string> names = NamesIn(drop);
  if (index == 0xFFFFFFFFu) return UINT(names.size());
  if (index >= names.size()) return 0;
  const std::string n = platform::Utf16ToUtf8(names[index]);
  if (!buffer) return UINT(n.size());
  if (size == 0) return 0;
  // Lengths here are UTF-8 bytes, not characters, so a name can need a larger buffer than in the
  // wide call.
  const std::size_t k = platform::Utf8PrefixFitting(n.data(), n.size(), size - 1);
  std::memcpy(buffer, n.data(), k);
  buffer[k] = 0;
  return UINT(k);
}

BOOL DragQueryPoint(HDROP drop, POINT* pt) {
  auto mem = reinterpret_cast<HGLOBAL>(drop);
  const void* base = GlobalLock(mem);
  if (!base || GlobalSize(mem) < sizeof(DROPFILES) || !pt) return FALSE;
  DROPFILES head;
  std::memcpy(&head, base, sizeof head);
  *pt = head.pt;
  // The point is filled in either way; the result is FALSE when fNC marks it as outside the client
  // area.
  return !head.fNC;
}

void DragFinish(HDROP drop) { GlobalFree(reinterpret_cast<HGLOBAL>(drop)); }

namespace platform::window {

// S_FALSE passes SUCCEEDED, so callers have to compare with S_OK.
HRESULT DataObject::QueryGetData(CLIPFORMAT format) const { return blocks_.count(format) ? S_OK : S_FALSE; }

HGLOBAL DataObject::GetData(CLIPFORMAT format) const {
  auto it = blocks_.find(format);
  if (it == blocks_.end()) return nullptr;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, it->second.size());
  if (void* p = h ? GlobalLock(h) : nullptr) {
    std::memcpy(p, it->second.data(), it->second.size());
    GlobalUnlock(h);
  }
  return h;
}

// The order is that of the format numbers, not of preference: after SetText it is 1, 7, 13.
std::vector<CLIPFORMAT> DataObject::Formats() const {
  std::vector<CLIPFORMAT> out;
  for (const auto& [f, bytes] : blocks_) out.push_back(f);
  return out;
}

void DataObject::SetData(CLIPFORMAT format, std::string bytes) { blocks_[format] = std::move(bytes); }

void DataObject::SetFiles(const std::vector<std::u16string>& paths) {
  // The bytes are copied out and the temporary block freed; if it cannot be made, an earlier file
  // list stays.
  HGLOBAL h = MakeDropFiles(paths);
  if (!h) return;
  const auto* p = static_cast<const char*>(GlobalLock(h));
  blocks_[CF_HDROP] = std::string(p, GlobalSize(h));
  GlobalFree(h);
}

void DataObject::SetText(const std::u16string& text) {
  // The extra character takes in the terminator that c_str supplies: "ab" is stored as 6 bytes
  // wide and 3 bytes narrow.
  std::string wide(reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * sizeof(char16_t));
  blocks_[CF_UNICODETEXT] = std::move(wide);
  std::string narrow = platform::Utf16ToUtf8(text);
  narrow.push_back('\0');
  blocks_[CF_TEXT] = narrow;
  blocks_[CF_OEMTEXT] = std::move(narrow);
}

HGLOBAL MakeDropFiles(const std::vector<std::u16string>& paths) {
  // For the single path "ab" this counts 1 + 3 characters, 8 bytes. The loop below advances 6 of
  // them and the last 2 stay zero as the closing empty name.
  std::size_t chars = 1;  // the empty name that ends the list
  for (const auto& p : paths) chars += p.size() + 1;
  HGLOBAL h = GlobalAlloc(GHND, sizeof(DROPFILES) + chars * sizeof(char16_t));
  auto* base = static_cast<unsigned char*>(h ? GlobalLock(h) : nullptr);
  if (!base) return nullptr;
  DROPFILES head{DWORD(sizeof(DROPFILES)), POINT{0, 0}, FALSE, TRUE};
  std::memcpy(base, &head, sizeof head);
  std::size_t at = sizeof(DROPFILES);
  for (const auto& p : paths) {
    std::memcpy(base + at, p.data(), p.size() * sizeof(char16_t));
    at += (p.size() + 1) * sizeof(char16_t);  // the block is zero-filled: terminators are there
  }
  GlobalUnlock(h);
  return h;
}

std::unique_ptr<IDropTargetHelper> CreateDropTargetHelper() {
  if (!helperAvailable) return nullptr;
  return std::make_unique<DragImageHelper>();
}

void SetDropTargetHelperAvailable(bool available) { helperAvailable = available; }

IDropTarget* DropTargetOf(HWND hwnd) {
  if (!hwnd || !IsWindow(hwnd)) return nullptr;
  auto it = Targets().find(hwnd);
  return it == Targets().end() ? nullptr : it->second;
}

HWND DropTargetWindowAt(POINT screen) {
  for (HWND h = WindowFromPoint(screen); h; h = GetAncestor(h, GA_PARENT)) {
    if (DropTargetOf(h)) return h;
    if (!(GetWindowLongW(h, GWL_STYLE) & WS_CHILD)) break;  // a top-level window's owner is not under it
  }
  return nullptr;
}

bool DragInProgress() { return Drag().active; }

DWORD InputDragEnter(std::shared_ptr<IDataObject> data, POINT screen, DWORD keyState, DWORD allowed) {
  // A drag still open is left first, so its target gets a DragLeave before the new drag begins,
  // even when the new one has no data.
  if (Drag().active) InputDragLeave();
  if (!data) return DROPEFFECT_NONE;
  DragState& d = Drag();
  d.data = std::move(data);
  d.active = true;
  // With no current window, the InputDragOver call below sees a change of window and sends
  // DragEnter.
  d.over = nullptr;
  d.lastEffect = DROPEFFECT_NONE;
  return InputDragOver(screen, keyState, allowed);
}

DWORD InputDragOver(POINT screen, DWORD keyState, DWORD allowed) {
  DragState& d = Drag();
  if (!d.active) return DROPEFFECT_NONE;
  std::shared_ptr<IDataObject> data = d.data;  // kept while the targets run
  d.lastPt = screen;
  const HWND h = DropTargetWindowAt(screen);
  if (h != d.over) {
    if (IDropTarget* old = DropTargetOf(d.over)) old->DragLeave();
    d.over = nullptr;
    d.lastEffect = DROPEFFECT_NONE;
    // Looked up after the old target's DragLeave, because that call may have revoked this one.
    IDropTarget* t = DropTargetOf(h);
    if (!t) return DROPEFFECT_NONE;
    DWORD effect = allowed;
    // Set before the call, so that a target revoking itself inside DragEnter has this cleared by
    // RevokeDragDrop. A failed DragEnter leaves it set, and later moves over the window arrive as
    // DragOver.
    d.over = h;
    if (FAILED(t->DragEnter(data.get(), keyState, ToPointL(screen), &effect))) effect = DROPEFFECT_NONE;
    return d.lastEffect = Masked(effect, allowed);
  }
  IDropTarget* t = DropTargetOf(h);
  if (!t) return d.lastEffect = DROPEFFECT_NONE;
  DWORD effect = allowed;
  if (FAILED(t->DragOver(keyState, ToPointL(screen), &effect))) effect = DROPEFFECT_NONE;
  return d.lastEffect = Masked(effect, allowed);
}

void InputDragLeave() {
  DragState& d = Drag();
  if (!d.active) return;
  std::shared_ptr<IDataObject> data = std::move(d.data);
  IDropTarget* t = DropTargetOf(d.over);
  // The record is reset before the target is called, so the drag already counts as over inside
  // DragLeave, while the local pointer keeps the data alive.
  d = DragState{};
  if (t) t->DragLeave();
}

DWORD InputDrop(POINT screen, DWORD keyState, DWORD allowed) {
  DragState& d = Drag();
  if (!d.active) return DROPEFFECT_NONE;
  // A drop where the last move was needs no move of its own.
  if (screen.x != d.lastPt.x || screen.y != d.lastPt.y) InputDragOver(screen, keyState, allowed);
  // The extra move calls targets, which may have ended the drag.
  if (!d.active) return DROPEFFECT_NONE;
  std::shared_ptr<IDataObject> data = std::move(d.data);
  IDropTarget* t = DropTargetOf(d.over);
  const DWORD last = d.lastEffect & ~DROPEFFECT_SCROLL;
  d = DragState{};
  if (!t) return DROPEFFECT_NONE;
  // A target that refused the data where it is dropped is told the drag
  // left, as the platform does, and takes nothing.
  if (last == DROPEFFECT_NONE) {
    t->DragLeave();
    return DROPEFFECT_NONE;
  }
  // The target is offered the effect it last agreed to, not the whole of allowed.
  DWORD effect = last;
  if (FAILED(t->Drop(data.get(), keyState, ToPointL(screen), &effect))) return DROPEFFECT_NONE;
  return Masked(effect, allowed) & ~DROPEFFECT_SCROLL;
}

DWORD InputDropAt(std::shared_ptr<IDataObject> data, POINT screen, DWORD keyState, DWORD allowed) {
  // The drop is at the point just entered, so the target sees DragEnter and then Drop, with no
  // DragOver between. Null data starts no drag and the result is DROPEFFECT_NONE.
  InputDragEnter(std::move(data), screen, keyState, allowed);
  return InputDrop(screen, keyState, allowed);
}

}  // namespace platform::window
