// What the host and a widget plug-in pass between them: the operations
// table returned by the plug-in's only export, getdevops.
#pragma once
#include <cstdint>

class CLuWidget;

// Nine pointer-sized words, in this order; the host never frees it.
struct DevOpsTable {
  std::uintptr_t leadWord;   // 0
  std::uintptr_t levelWord;  // 2
  bool (*init)();
  bool (*term)();
  void* spare1;
  void* spare2;
  std::int32_t (*tagCount)();
  const char16_t* (*tagName)(std::int32_t index);
  // A new widget's CLuWidget base, or null for a tag the plug-in does not serve.
  CLuWidget* (*createWidget)(const char16_t* tag);
};
static_assert(sizeof(DevOpsTable) == 9 * sizeof(void*));

using GetDevOpsFn = const DevOpsTable* (*)();
inline constexpr const char* kGetDevOpsName = "getdevops";
