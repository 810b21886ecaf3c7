// The text folder's widgets, for code that uses several of them.
#pragma once
#include "widgets/text/edit.h"
#include "widgets/text/readonlyedit.h"
#include "widgets/text/editspin.h"
