// The 28 tags the plug-in serves and the factory that makes their widgets.
#pragma once
#include <cstdint>

#include "widgets/kit/registry.h"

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

// The maker for a table index, or null when no built folder supplies it.
WidgetMaker MakerFor(int index);
// Tags no built widget folder supplies: createWidget gives null for them.
bool IsNotYetAvailable(const char16_t* tag);

// Tests stand a small widget class in for a tag (null restores the table's).
void OverrideMakerForTest(int index, WidgetMaker maker);

}  // namespace fettle
