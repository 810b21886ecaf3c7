// Skin pictures decoded once: a page of many widgets naming the same
// picture decodes it once, not once per widget. A file that changes on disk
// (its time or size) is read again.
#pragma once
#include "platform/base/cstring.h"

class CxImage;

namespace fettle {

// Loads `path` into `out` (a copy of the decoded picture); false, with
// `out` emptied, when it cannot be read.
bool LoadSkinPicture(CxImage& out, const CString& path);

}  // namespace fettle
