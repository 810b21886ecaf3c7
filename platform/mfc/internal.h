// Shared by the files of platform/mfc: the per-thread temporary wrappers.
#pragma once
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/mfc/afxwnd.h"

namespace platform::mfc {

struct TempMaps {
  std::unordered_map<HWND, std::unique_ptr<CWnd>> windows;
  std::unordered_map<HWND, std::unique_ptr<CScrollBar>> scrollBars;
  std::unordered_map<HDC, std::unique_ptr<CDC>> dcs;
  // Several wrappers may exist for one handle when asked for with different
  // classes (CGdiObject::FromHandle, then CPen::FromHandle).
  std::unordered_multimap<HGDIOBJ, std::unique_ptr<CGdiObject>> objects;
};
TempMaps& Temps();

}  // namespace platform::mfc
