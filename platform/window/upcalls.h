// Calls the window layer makes into the layers built on it. The window
// manager sits below the standard controls and cannot name them, so each
// upper layer installs its function when the library loads; until one does
// (or in a build without that layer) the default runs.
#pragma once

namespace platform::window::upcalls {

// WM_CANCELMODE's default handling: ends the open pop-up menu
// (platform/controls/menu installs it). Default: nothing.
using CancelModeFn = void (*)();
void SetCancelMode(CancelModeFn fn);  // null restores the default
void CancelMode();

}  // namespace platform::window::upcalls
