// The widget kinds a widget folder supplies: one row per tag or script
// class, listed in the folder's kinds.cpp. The plug-in matches the rows
// against its fixed tag order and class registration order by name.
#pragma once
#include <new>
#include <span>

class CLuWidget;

namespace fettle {

// A widget class: allocates it and returns its CLuWidget base, or null when
// the allocation fails.
using WidgetMaker = CLuWidget* (*)();
using ClassRegistrar = void (*)();

struct WidgetKind {
  const char16_t* tag;         // the mark-up tag; null for a class without a tag of its own
  WidgetMaker make;            // null together with tag
  const char* scriptClass;     // the registration step's name; null when the tag shares another's class
  ClassRegistrar registerClass;
};

struct WidgetFolder {
  const char* name;
  std::span<const WidgetKind> kinds;
};

template <class W> CLuWidget* Make() {
  W* w = new (std::nothrow) W;
  return w ? static_cast<CLuWidget*>(w) : nullptr;
}

// The built folders, in build order, ending with null.
const WidgetFolder* const* BuiltWidgetFolders();

}  // namespace fettle

// What a folder's kinds.cpp defines:
//   FETTLE_WIDGET_FOLDER(buttons) = {"buttons", kKinds};
#define FETTLE_WIDGET_FOLDER(name) \
  extern const ::fettle::WidgetFolder kWidgetFolder_##name; \
  const ::fettle::WidgetFolder kWidgetFolder_##name
