#include "plugin/fettleapp.h"

#include "platform/gdiplus/gdiplus.h"

BOOL CFettleApp::InitInstance() {
  // A failure leaves the token 0; the module loads all the same.
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok) gdiplusToken = token;
  CWinApp::InitInstance();
  return TRUE;
}

int CFettleApp::ExitInstance() {
  if (gdiplusToken) Gdiplus::GdiplusShutdown(gdiplusToken);
  gdiplusToken = 0;
  return CWinApp::ExitInstance();
}

namespace {
// Constructed at load, in this order; destroyed at unload in reverse, so
// ExitInstance runs before the object goes.
CFettleApp theApp;
platform::mfc::ModuleEntry theEntry(theApp);
}  // namespace

CFettleApp& FettleApp() { return theApp; }
