// The tags and script classes of the list folder.
#include "widgets/kit/registry.h"

// The list folder supplies no tag yet: its engine is built and tested as
// classes first.
FETTLE_WIDGET_FOLDER(list) = {"list", {}};
