// The platform's base vocabulary in one include.
#pragma once
#include "cstring.h"
#include "geometry.h"
#include "handles.h"
#include "winconst.h"
#include "wintypes.h"
