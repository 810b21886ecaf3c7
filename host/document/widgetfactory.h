// What makes the widgets of a page: the plug-in (PluginLibrary) or any
// other maker of CLuWidget objects.
#pragma once
#include "platform/base/cstring.h"

class CLuWidget;

namespace lumen {

class WidgetFactory {
 public:
  virtual ~WidgetFactory() = default;
  // True when the factory makes widgets for `tag`.
  virtual bool Serves(const CString& tag) const = 0;
  // A new widget the caller owns, or null when the tag has none (yet).
  virtual CLuWidget* Create(const CString& tag) const = 0;
};

}  // namespace lumen
