// The class-library stand-in: windows with message maps (CWnd), the
// application object (CWinApp) and the drawing classes (CDC family, GDI
// object wrappers). Built on platform/window and platform/paint.
#pragma once
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxgdi.h"
#include "platform/mfc/afxlist.h"
#include "platform/mfc/afxmenu.h"
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/afxwnd.h"
