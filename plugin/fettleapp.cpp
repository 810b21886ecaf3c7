#include "plugin/fettleapp.h"

#if __has_include("platform/gdiplus/gdiplus.h")
#include "platform/gdiplus/gdiplus.h"
#define FETTLE_HAVE_GDIPLUS 1
#endif

BOOL CFettleApp::InitInstance() {
#if FETTLE_HAVE_GDIPLUS
  // A failure leaves the token 0; the module loads all the same.
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok) gdiplusToken = token;
#endif
  CWinApp::InitInstance();
  return TRUE;
}

int CFettleApp::ExitInstance() {
#if FETTLE_HAVE_GDIPLUS
  if (gdiplusToken) Gdiplus::GdiplusShutdown(gdiplusToken);
#endif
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
