// The host's shared accelerator table. Its address also identifies the host
// module (the diagnostic log is named after that module's file).
#pragma once
#include "platform/base/wintypes.h"

extern "C" HACCEL g_Haccel;
