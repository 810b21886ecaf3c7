// The list of built widget folders, from the build's folder list.
#include "widgets/kit/registry.h"

#define FETTLE_BUILT_FOLDER(name) extern const ::fettle::WidgetFolder kWidgetFolder_##name;
#include "widget_folders.inc"
#undef FETTLE_BUILT_FOLDER

namespace fettle {

const WidgetFolder* const* BuiltWidgetFolders() {
  static const WidgetFolder* const kFolders[] = {
#define FETTLE_BUILT_FOLDER(name) &kWidgetFolder_##name,
#include "widget_folders.inc"
#undef FETTLE_BUILT_FOLDER
      nullptr,
  };
  return kFolders;
}

}  // namespace fettle
