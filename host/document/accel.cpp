#include "host/document/accel.h"

// Nothing loads accelerator resources here; the table stays empty until the
// menus add theirs.
HACCEL g_Haccel = nullptr;
