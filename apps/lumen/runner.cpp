#include "apps/lumen/runner.h"

#include <cairo.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "host/document/luwindow.h"
#include "host/document/page.h"
#include "host/js/javascript.h"
#include "platform/backend/backend.h"
#include "platform/backend/headless/headless.h"
#include "platform/window/dragdrop.h"
#include "platform/window/window.h"

namespace lumen {
namespace {

using platform::window::Button;

// The character a key gives when typed, 0 for none.
char32_t CharOf(const KeyChord& k) {
  if (k.alt) return 0;
  if (k.vk >= 'A' && k.vk <= 'Z') {
    if (k.ctrl) return char32_t(k.vk - 'A' + 1);
    return k.shift ? char32_t(k.vk) : char32_t(k.vk - 'A' + 'a');
  }
  if (k.ctrl) return 0;
  if (k.vk >= '0' && k.vk <= '9') return char32_t(k.vk);
  switch (k.vk) {
    case VK_RETURN: return U'\r';
    case VK_TAB: return U'\t';
    case VK_BACK: return U'\b';
    case VK_ESCAPE: return U'\x1b';
    case VK_SPACE: return U' ';
    default: return 0;
  }
}

std::u32string Utf8To32(const std::string& s) {
  std::u16string u = CString::FromUtf8(s).str();
  std::u32string out;
  for (std::size_t i = 0; i < u.size(); ++i) {
    char32_t c = u[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < u.size() && u[i + 1] >= 0xDC00 && u[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (u[i + 1] - 0xDC00);
      ++i;
    }
    out.push_back(c);
  }
  return out;
}

void RunLoop() {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (CWnd::WalkPreTranslateTree(nullptr, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// What RunLoop does with everything pending, without waiting; WM_QUIT ends it.
void PumpLikeLoop() {
  MSG msg;
  // The guard stops a window that keeps itself invalid from spinning forever.
  for (int guard = 0; guard < 100000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++guard) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(int(msg.wParam));
      return;
    }
    if (CWnd::WalkPreTranslateTree(nullptr, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

}  // namespace

bool Runner::PageClosed() const { return !page_.Window() || page_.Window()->Closed() || !IsWindow(page_.Hwnd()); }

POINT Runner::ToScreen(int x, int y) const {
  POINT p{x, y};
  ClientToScreen(page_.Hwnd(), &p);
  return p;
}

void Runner::Wait(int ms) {
  UINT_PTR id = 0;
  if (platform::backend::CurrentHeadless() || ms <= 0 || !(id = SetTimer(nullptr, 0, UINT(ms), nullptr))) {
    platform::backend::WaitVirtual(std::uint64_t(ms > 0 ? ms : 0));
    return;
  }
  // A real screen: the loop's own wait until our timer fires, real input
  // pre-translated as RunLoop does (accelerators, tooltip relays).
  MSG msg{};
  bool quit = true;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (!msg.hwnd && msg.message == WM_TIMER && msg.wParam == id) {
      quit = false;
      break;
    }
    if (CWnd::WalkPreTranslateTree(nullptr, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  KillTimer(nullptr, id);
  if (quit) PostQuitMessage(int(msg.wParam));  // for the loop that runs the actions
}

bool Runner::Shot(const std::string& file, bool screen) {
  platform::window::PumpPending();
  bool ok = false;
  if (auto* h = platform::backend::CurrentHeadless()) {
    ok = h->Screenshot(file, screen ? nullptr : page_.Hwnd(), nullptr);
  } else if (!screen) {
    // A real screen: the page window's own pixels are ours to write.
    cairo_surface_t* s = platform::window::TopLevelSurface(page_.Hwnd());
    ok = s && cairo_surface_write_to_png(s, file.c_str()) == CAIRO_STATUS_SUCCESS;
  } else {
    std::fprintf(stderr, "lumen: shot ... screen needs --headless\n");
  }
  if (!ok) std::fprintf(stderr, "lumen: %s: cannot write the screenshot\n", file.c_str());
  return ok;
}

void Runner::Drop(int x, int y, const std::vector<std::u16string>* files, const std::u16string* text) {
  auto data = std::make_shared<platform::window::DataObject>();
  if (files) data->SetFiles(*files);
  if (text) data->SetText(*text);
  for (const auto& name : dropFormats_) data->SetData(CLIPFORMAT(RegisterClipboardFormatW(name.c_str())), std::string(1, '\0'));
  dropFormats_.clear();
  // What a file manager offers.
  const DWORD allowed = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
  lastDropEffect_ = platform::window::InputDropAt(data, ToScreen(x, y), MK_LBUTTON, allowed);
  dropped_ = true;
}

bool Runner::Step(const Action& a) {
  using namespace platform::window;
  switch (a.kind) {
    case ActionKind::Move:
      InputMouseMove(ToScreen(a.x, a.y));
      break;
    case ActionKind::Down:
    case ActionKind::Up:
      InputMouseMove(ToScreen(a.x, a.y));
      InputMouseButton(ToScreen(a.x, a.y), a.right ? Button::Right : Button::Left, a.kind == ActionKind::Down);
      break;
    case ActionKind::Click:
      InputMouseMove(ToScreen(a.x, a.y));
      InputMouseButton(ToScreen(a.x, a.y), a.right ? Button::Right : Button::Left, true);
      InputMouseButton(ToScreen(a.x, a.y), a.right ? Button::Right : Button::Left, false);
      break;
    case ActionKind::DblClick:
      InputMouseMove(ToScreen(a.x, a.y));
      for (int i = 0; i < 2; ++i) {
        InputMouseButton(ToScreen(a.x, a.y), Button::Left, true);
        InputMouseButton(ToScreen(a.x, a.y), Button::Left, false);
      }
      break;
    case ActionKind::Wheel:
      InputMouseMove(ToScreen(a.x, a.y));
      InputWheel(ToScreen(a.x, a.y), a.delta);
      break;
    case ActionKind::Key:
    case ActionKind::KeyDown:
    case ActionKind::KeyUp: {
      bool down = a.kind != ActionKind::KeyUp, up = a.kind != ActionKind::KeyDown;
      if (down) {
        if (a.key.ctrl) InputKey(VK_CONTROL, true);
        if (a.key.shift) InputKey(VK_SHIFT, true);
        if (a.key.alt) InputKey(VK_MENU, true);
        InputKey(a.key.vk, true);
        if (char32_t c = CharOf(a.key)) InputChar(c);
      }
      if (up) {
        InputKey(a.key.vk, false);
        if (a.key.alt) InputKey(VK_MENU, false);
        if (a.key.shift) InputKey(VK_SHIFT, false);
        if (a.key.ctrl) InputKey(VK_CONTROL, false);
      }
      break;
    }
    case ActionKind::Type:
      for (char32_t c : Utf8To32(a.text)) InputChar(c);
      break;
    case ActionKind::Wait:
      Wait(a.ms);
      break;
    case ActionKind::Eval: {
      std::string out;
      GetJavaScript()->EvaluateToString(a.text, file_.c_str(), a.line, out);
      std::printf("%s\n", out.c_str());
      std::fflush(stdout);
      break;
    }
    case ActionKind::Expect:
      if (!GetJavaScript()->EvaluateToBool(a.text, file_.c_str(), a.line)) {
        std::fprintf(stderr, "%s:%d: expect failed: %s\n", file_.c_str(), a.line, a.text.c_str());
        status_ = kExitExpectFailed;
        return false;
      }
      break;
    case ActionKind::Shot:
      if (!Shot(a.text, a.screen)) {
        std::fprintf(stderr, "%s:%d: the screenshot was not written\n", file_.c_str(), a.line);
        status_ = kExitUnreadable;
        return false;
      }
      break;
    case ActionKind::Lang:
    case ActionKind::Skin: {
      std::string error;
      const bool ok = a.kind == ActionKind::Lang ? page_.SetLanguage(a.text, error) : page_.SetSkin(a.text, error);
      if (!ok) {
        std::fprintf(stderr, "%s:%d: %s\n", file_.c_str(), a.line, error.c_str());
        status_ = kExitUnreadable;
        return false;
      }
      break;
    }
    case ActionKind::Resize:
      SetWindowPos(page_.Hwnd(), nullptr, 0, 0, a.x, a.y, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      break;
    case ActionKind::Drop: {
      // Full paths, as a file manager gives them; the files need not exist.
      std::vector<std::u16string> files;
      for (const auto& p : a.paths) {
        std::error_code ec;
        std::filesystem::path full = std::filesystem::absolute(std::filesystem::path(p), ec);
        files.push_back(CString::FromUtf8(ec ? p : full.lexically_normal().string()).str());
      }
      Drop(a.x, a.y, &files, nullptr);
      break;
    }
    case ActionKind::DropText: {
      const std::u16string text = CString::FromUtf8(a.text).str();
      Drop(a.x, a.y, nullptr, &text);
      break;
    }
    case ActionKind::DropFormat:
      dropFormats_.push_back(CString::FromUtf8(a.text).str());
      break;
    case ActionKind::Dropped: {
      const bool want = a.text == "copy";
      const bool got = dropped_ && (lastDropEffect_ & DROPEFFECT_COPY);
      if (!dropped_ || want != got) {
        std::fprintf(stderr, "%s:%d: expect failed: %s (the last drop's effect was %s)\n", file_.c_str(), a.line,
                     a.source.c_str(), !dropped_ ? "nothing: no drop yet" : got ? "copy" : "none");
        status_ = kExitExpectFailed;
        return false;
      }
      break;
    }
  }
  return true;
}

int Runner::Run(const std::vector<Action>& actions, const std::string& actionsFile, const std::string& finalShot) {
  file_ = actionsFile == "-" ? "<stdin>" : actionsFile;
  std::size_t next = 0;
  bool stopped = false, finished = false;
  // Each action runs when the queue is empty, from whichever loop is
  // waiting: an action that opens a modal loop returns when it ends, and
  // the actions after it drive that loop. So the input of every action,
  // the last one's too, is handled by a loop as real input is (the page's
  // accelerators see its keys first).
  auto step = [&]() -> bool {
    if (finished) return false;
    if (PageClosed()) {
      // The page closed itself (or was closed): the other actions are skipped.
      if (status_ == kExitOk && !finalShot.empty()) {
        std::fprintf(stderr, "lumen: %s: the page closed before the screenshot\n", finalShot.c_str());
        status_ = kExitUnreadable;
      }
      finished = true;
      PostQuitMessage(status_);
      return true;
    }
    if (stopped || next >= actions.size()) {
      if (status_ == kExitOk && !finalShot.empty() && !Shot(finalShot, false)) status_ = kExitUnreadable;
      finished = true;
      PostQuitMessage(status_);
      return true;
    }
    if (!Step(actions[next++])) stopped = true;
    return true;
  };
  platform::window::PumpPending();
  if (actions.empty() && !PageClosed()) {
    if (!finalShot.empty() && !Shot(finalShot, false)) status_ = kExitUnreadable;
    return status_;
  }
  if (auto* h = platform::backend::CurrentHeadless(); h && !PageClosed()) {
    h->SetIdleHandler(step);
    RunLoop();
    h->SetIdleHandler(nullptr);
  } else {
    // A real screen: actions run one after another between rounds of the
    // loop (an action that opens a modal loop needs --headless to be driven).
    while (step()) PumpLikeLoop();
  }
  if (!finished) step();  // the loop ended as the page closed
  MSG msg;
  while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  return status_;
}

int Runner::Show(const std::string& finalShot) {
  platform::window::PumpPending();
  if (!finalShot.empty()) return Shot(finalShot, false) ? kExitOk : kExitUnreadable;
  if (headless_) return kExitOk;  // nothing could ever reach a virtual screen
  RunLoop();
  return status_;
}

}  // namespace lumen
