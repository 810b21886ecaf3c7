// The 28 tags the plug-in serves and the factory that makes their widgets.
#pragma once
#include <cstdint>

class CLuWidget;

namespace fettle {

inline constexpr int kTagCount = 28;

// Tags in table order followed by their count, as one static record.
struct TagTable {
  const char16_t* tags[kTagCount];
  std::int32_t count;
};
extern const TagTable g_TagTable;

std::int32_t TagCount();
const char16_t* TagName(std::int32_t index);  // index 0..27; not checked
CLuWidget* CreateWidget(const char16_t* tag);

// A widget class: allocates it and returns its CLuWidget base, or null when
// the allocation fails.
using WidgetMaker = CLuWidget* (*)();

// The maker for a table index, or null while that widget is not built yet.
WidgetMaker MakerFor(int index);
// Tags whose widgets are not built yet: createWidget gives null for them.
bool IsNotYetAvailable(const char16_t* tag);

// Tests stand a small widget class in for a tag (null restores the table's).
void OverrideMakerForTest(int index, WidgetMaker maker);

}  // namespace fettle
