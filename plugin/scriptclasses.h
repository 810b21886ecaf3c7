// Registration of the plug-in's script classes with the script host.
#pragma once

namespace fettle {

// One registration step per class in the fixed order (the list column and
// the list share one step); steps of widgets not built yet are skipped.
void RegisterScriptClasses();

// The fixed registration order, every step's name.
const char* const* ScriptClassOrder(int* count);

// The names registered so far, in order.
const char* const* RegisteredClassNames(int* count);

}  // namespace fettle
