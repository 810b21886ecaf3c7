// The class-library stand-in: windows with message maps (CWnd), the
// application object (CWinApp), the drawing classes (CDC family, GDI
// object wrappers), CMenu and the standard controls' wrappers. Built on
// platform/window, platform/paint and platform/controls.
#pragma once
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxctrls.h"
#include "platform/mfc/afxgdi.h"
#include "platform/mfc/afxmenu.h"
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/afxwnd.h"
