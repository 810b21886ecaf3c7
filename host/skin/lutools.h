// CLuTools moved to host/tools/lutools.h; this path stays until the widgets
// include the new one.
#pragma once
#include "host/tools/lutools.h"
