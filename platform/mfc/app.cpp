// CWinApp: the registry of application objects and the message loop.
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/mfc/internal.h"
#include "platform/mfc/mfc.h"

namespace {

// The registry does not own its pointers: each application adds itself when constructed and
// removes itself when destroyed. The list inMainExecutable is a subset of apps, and both keep
// construction order, so front() is the oldest survivor.
struct Registry {
  std::mutex lock;
  std::vector<CWinApp*> apps;
  CWinApp* program = nullptr;  // named by SetProgramApp
  std::vector<CWinApp*> inMainExecutable;
};
Registry& Reg() {
  static auto* r = new Registry;  // outlives every static application object
  return *r;
}

// Gives an empty string for a null or unresolvable path, which the callers read as "unknown".
std::string RealPath(const char* p) {
  char buf[PATH_MAX];
  return (p && realpath(p, buf)) ? std::string(buf) : std::string();
}

// The file holding `object` (a static object lives in its module's image).
std::string ModuleFileOf(const void* object) {
  Dl_info info{};
  if (dladdr(object, &info) && info.dli_fname && *info.dli_fname) return RealPath(info.dli_fname);
  return {};
}

CString BaseNameNoExt(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  // "libfettle.so" -> "libfettle"; "lumen" stays.
  auto dot = name.find('.');
  // Cuts at the first dot, so "libfettle.so.1.2" also becomes "libfettle". A leading dot is kept,
  // as cutting there would leave an empty name.
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return CString::FromUtf8(name);
}

}  // namespace

namespace platform::mfc {

void SetProgramApp(CWinApp* app) {
  std::lock_guard lock(Reg().lock);
  Reg().program = app;
}

// Returns a copy, so the caller can walk the list without holding the lock.
std::vector<CWinApp*> Apps() {
  std::lock_guard lock(Reg().lock);
  return Reg().apps;
}

namespace detail {
// The main window of an application went away: forget it, and end the
// program's loop when it was the program's main window.
void MainWindowDestroyed(CWnd* wnd) {
  CWinApp* program = nullptr;
  bool owned = false;
  {
    std::lock_guard lock(Reg().lock);
    auto& r = Reg();
    // The same choice as AfxGetApp, but without its last fallback to any registered application:
    // with no program application known, a closing window ends no loop. It is spelled out here
    // because AfxGetApp takes the same non-recursive lock.
    program = r.program ? r.program : (r.inMainExecutable.empty() ? nullptr : r.inMainExecutable.front());
    for (CWinApp* app : r.apps) {
      if (app->m_pMainWnd == wnd) {
        app->m_pMainWnd = nullptr;
        if (app == program) owned = true;
      }
    }
  }
  if (owned) PostQuitMessage(0);
}
}  // namespace detail

}  // namespace platform::mfc

CWinApp::CWinApp(LPCWSTR appName) {
  // Relies on the object's own address. An application that is not a static object lies in no
  // module's image, so file stays empty; it then takes the program's short name and is not counted
  // as part of the main executable.
  std::string file = ModuleFileOf(this);
  std::string exe = RealPath("/proc/self/exe");
  CString moduleName = file.empty() ? CString::FromUtf8(program_invocation_short_name) : BaseNameNoExt(file);
  appName_ = appName ? CString(appName) : moduleName;
  exeName_ = moduleName;
  m_pszAppName = appName_;
  m_pszExeName = exeName_;
  std::lock_guard lock(Reg().lock);
  Reg().apps.push_back(this);
  // Both paths went through realpath, so a symbolic link to the executable still compares equal.
  if (!file.empty() && file == exe) Reg().inMainExecutable.push_back(this);
}

CWinApp::~CWinApp() {
  std::lock_guard lock(Reg().lock);
  auto& r = Reg();
  r.apps.erase(std::remove(r.apps.begin(), r.apps.end(), this), r.apps.end());
  r.inMainExecutable.erase(std::remove(r.inMainExecutable.begin(), r.inMainExecutable.end(), this),
                           r.inMainExecutable.end());
  if (r.program == this) r.program = nullptr;
}

// Alternates between idle work while the queue is empty and pumping until it is empty again. With
// the base OnIdle, an idle spell calls OnIdle(0), which asks for more, then OnIdle(1), which ends
// it; PumpMessage then blocks until something arrives.
int CWinApp::Run() {
  bool idle = true;
  LONG count = 0;
  MSG peek;
  for (;;) {
    while (idle && !PeekMessageW(&peek, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!OnIdle(count++)) idle = false;
    }
    do {
      if (!PumpMessage()) return ExitInstance();
      if (IsIdleMessage(&m_msgCur)) {
        idle = true;
        count = 0;
      }
    } while (PeekMessageW(&peek, nullptr, 0, 0, PM_NOREMOVE));
  }
}

BOOL CWinApp::PumpMessage() {
  BOOL got = GetMessageW(&m_msgCur, nullptr, 0, 0);
  if (got <= 0) return FALSE;  // WM_QUIT (its code is in m_msgCur.wParam) or an error
  if (!PreTranslateMessage(&m_msgCur)) {
    TranslateMessage(&m_msgCur);
    DispatchMessageW(&m_msgCur);
  }
  return TRUE;
}

// A TRUE result makes PumpMessage skip translation and dispatch. When the tree walk leaves the
// message alone and its window sits under another top-level window, the main window still gets a
// look at it.
BOOL CWinApp::PreTranslateMessage(MSG* msg) {
  if (!msg) return FALSE;
  CWnd* main = m_pMainWnd;
  if (CWnd::WalkPreTranslateTree(main ? main->m_hWnd : nullptr, msg)) return TRUE;
  if (main && msg->hwnd) {
    CWnd* target = CWnd::FromHandle(msg->hwnd);
    if (target && target->GetTopLevelParent() != main) return main->PreTranslateMessage(msg);
  }
  return FALSE;
}

BOOL CWinApp::OnIdle(LONG count) {
  // Temporary wrappers die here, on the second idle call, so a pointer from FromHandle must not be
  // kept across a return to the message loop.
  if (count >= 1) platform::mfc::DeleteTempObjects();
  return count < 1;
}

// Decides whether a message restarts idle work. A mouse move counts only if its position or kind
// changed: a second WM_MOUSEMOVE at (5, 5) gives FALSE, while one at (5, 6) is remembered and
// gives TRUE.
BOOL CWinApp::IsIdleMessage(MSG* msg) {
  if (!msg) return FALSE;
  if (msg->message == WM_MOUSEMOVE || msg->message == WM_NCMOUSEMOVE) {
    if (msg->message == lastMouseMsg_ && msg->pt.x == lastMouse_.x && msg->pt.y == lastMouse_.y) return FALSE;
    lastMouse_ = msg->pt;
    lastMouseMsg_ = msg->message;
    return TRUE;
  }
  return msg->message != WM_PAINT && msg->message != 0x0118;  // 0x0118: the caret's system timer
}

CWinApp* AfxGetApp() {
  std::lock_guard lock(Reg().lock);
  auto& r = Reg();
  if (r.program) return r.program;
  if (!r.inMainExecutable.empty()) return r.inMainExecutable.front();
  return r.apps.empty() ? nullptr : r.apps.front();
}

CWnd* AfxGetMainWnd() {
  CWinApp* app = AfxGetApp();
  return app ? app->m_pMainWnd : nullptr;
}

HINSTANCE AfxGetInstanceHandle() {
  CWinApp* app = AfxGetApp();
  return app ? app->m_hInstance : nullptr;
}

HINSTANCE AfxGetResourceHandle() { return AfxGetInstanceHandle(); }

LPCWSTR AfxGetAppName() {
  CWinApp* app = AfxGetApp();
  return app ? app->m_pszAppName : u"";
}
