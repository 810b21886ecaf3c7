// CWinApp (the thread object folded in): the application object of a
// program or of a loaded module.
//
// Every CWinApp registers itself on construction, so a program and each
// plug-in it loads may have one. AfxGetApp() gives the program's own object
// when there is one (platform::mfc::SetProgramApp, or the first object
// found to live in the main executable), else the first one registered.
//
// A plug-in has no library-run entry point: it runs its object's
// InitInstance itself, most simply with a ModuleEntry right after the
// application object in the same file (static objects of one file are
// constructed in order and destroyed in reverse):
//
//   CFettleApp theApp;
//   static platform::mfc::ModuleEntry theEntry(theApp);  // InitInstance now, ExitInstance at unload
#pragma once
#include <vector>

#include "platform/mfc/afxwnd.h"

class CWinApp {
 public:
  // A null name takes the module's file name without its extension.
  explicit CWinApp(LPCWSTR appName = nullptr);
  virtual ~CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  virtual BOOL InitInstance() { return TRUE; }
  // The exit code: the WM_QUIT code the loop ended with.
  virtual int ExitInstance() { return int(m_msgCur.wParam); }
  // The message loop: idle processing while the queue is empty, then
  // PumpMessage until WM_QUIT; returns ExitInstance().
  virtual int Run();
  virtual BOOL PumpMessage();
  // Application-level first: then the window tree from the target up to
  // the main window, then the main window itself for windows outside it.
  virtual BOOL PreTranslateMessage(MSG* msg);
  // count 0, 1, ...: return TRUE for more idle calls. From count 1 the
  // thread's temporary wrappers are freed.
  virtual BOOL OnIdle(LONG count);
  virtual BOOL IsIdleMessage(MSG* msg);
  CWnd* GetMainWnd() const { return m_pMainWnd; }

  CWnd* m_pMainWnd = nullptr;
  LPCWSTR m_pszAppName = nullptr;
  LPCWSTR m_pszExeName = nullptr;
  HINSTANCE m_hInstance = nullptr;
  MSG m_msgCur{};

 private:
  CString appName_, exeName_;
  POINT lastMouse_{-1, -1};
  UINT lastMouseMsg_ = 0;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
LPCWSTR AfxGetAppName();

namespace platform::mfc {

// Names the program's application object for AfxGetApp (null: none).
void SetProgramApp(CWinApp* app);
// Every live application object, in construction order.
std::vector<CWinApp*> Apps();

// Runs a module's InitInstance at construction and its ExitInstance at
// destruction (module unload), as the library's entry point would.
class ModuleEntry {
 public:
  explicit ModuleEntry(CWinApp& app) : app_(app) { initialised_ = app_.InitInstance() != FALSE; }
  ~ModuleEntry() { app_.ExitInstance(); }
  ModuleEntry(const ModuleEntry&) = delete;
  ModuleEntry& operator=(const ModuleEntry&) = delete;
  bool Initialised() const { return initialised_; }

 private:
  CWinApp& app_;
  bool initialised_ = false;
};

}  // namespace platform::mfc
