// The plug-in's application object: starts the graphics library when the
// module loads and stops it when the module goes.
#pragma once
#include <cstdint>

#include "platform/mfc/mfc.h"

class CFettleApp : public CWinApp {
 public:
  CFettleApp() : CWinApp(nullptr) {}
  BOOL InitInstance() override;
  int ExitInstance() override;

  std::uintptr_t gdiplusToken = 0;
};

// The module's one application object.
CFettleApp& FettleApp();
