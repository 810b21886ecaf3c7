// The script host: one SpiderMonkey context and one page global object.
// No engine header comes in through here; code that works with values
// includes host/js/jsold.h.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

struct JSContext;
class JSObject;
struct JSClass;
struct JSFunctionSpec;
struct JSPropertySpec;
namespace JS {
class Value;
}
using JSNative = bool (*)(JSContext* cx, unsigned argc, JS::Value* vp);

namespace lumen {

// One value handed to a page function by CallFunctionW / CallFunction.
// Letters: 'i' an int, 's' a text, 'o' an object (null allowed).
struct ScriptArg {
  enum Kind { kInt, kText16, kText8, kObject } kind = kInt;
  int i = 0;
  const char16_t* text16 = nullptr;
  const char* text8 = nullptr;
  JSObject* object = nullptr;
};

template <class T> ScriptArg MakeScriptArg(const T& v) {
  ScriptArg a;
  if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
    a.kind = ScriptArg::kInt;
    a.i = static_cast<int>(v);
  } else if constexpr (std::is_same_v<T, JSObject*>) {
    a.kind = ScriptArg::kObject;
    a.object = v;
  } else if constexpr (std::is_convertible_v<const T&, const char16_t*>) {
    a.kind = ScriptArg::kText16;
    a.text16 = static_cast<const char16_t*>(v);
  } else if constexpr (std::is_same_v<T, std::u16string>) {
    a.kind = ScriptArg::kText16;
    a.text16 = v.c_str();
  } else if constexpr (std::is_convertible_v<const T&, const char*>) {
    a.kind = ScriptArg::kText8;
    a.text8 = static_cast<const char*>(v);
  } else if constexpr (std::is_same_v<T, std::string>) {
    a.kind = ScriptArg::kText8;
    a.text8 = v.c_str();
  } else {
    static_assert(!sizeof(T), "a page function takes integers, strings and objects only");
  }
  return a;
}

// Class flags for script classes whose objects carry a private pointer:
// one reserved slot, finalized on the thread that runs the scripts.
std::uint32_t PrivateClassFlags(std::uint32_t extra = 0);

// The private pointer of an object of a class registered with the host
// (AddClass, NewObject, AddObjectW or RegisterPrivateClass); null for any
// other object, so a foreign object is never read as a widget.
void* GetScriptPrivate(JSObject* obj);
bool SetScriptPrivate(JSObject* obj, void* p);
// Marks `cls` as a class whose slot 0 holds a private pointer.
void RegisterPrivateClass(const JSClass* cls);

}  // namespace lumen

// Called by a host-owned widget's destructor while its script object lives:
// the object's private pointer is cleared so no later call reaches the widget.
void ClearScriptPrivate(JSObject* obj);

// The host's generic widget class: prototype parent of the widget classes.
extern const JSClass* const widget_class;

class CJavaScript {
 public:
  // Starts the engine (context, page global, print, watchdog). Once per
  // process at a time; a second Create returns the running instance.
  // Null when the engine cannot start (the reason goes to standard error).
  static CJavaScript* Create();
  static void Destroy();

  JSContext* GetJsContext() const { return cx_; }
  JSObject* GetGlobalObject() const;

  // JS_InitClass on `obj` (null: the global). Returns the prototype or null.
  JSObject* AddClass(JSObject* obj, JSObject* protoParent, const JSClass* cls, JSNative ctor, unsigned nargs,
                     const JSPropertySpec* props, const JSFunctionSpec* methods, const JSPropertySpec* staticProps,
                     const JSFunctionSpec* staticMethods);
  // A new object of `cls`; with proto null it takes the prototype AddClass made
  // for that class, so methods work on it. `parent` is accepted and unused.
  JSObject* NewObject(JSObject* parent, const JSClass* cls, JSObject* proto);
  // Defines a new object of `cls` as the enumerable property `name` of
  // `parent` (null: the global) with `methods` on it. Null on failure.
  JSObject* AddObjectW(JSObject* parent, const char16_t* name, const JSClass* cls, JSObject* proto,
                       unsigned attrs, const JSFunctionSpec* methods, const JSPropertySpec* props);

  void* GetPrivate(JSObject* obj) const { return lumen::GetScriptPrivate(obj); }
  bool SetPrivate(JSObject* obj, void* p) const { return lumen::SetScriptPrivate(obj, p); }

  // Calls the global function `name` with `thisObj` (null: the global) and
  // values given by format letters: 'i' an int, 'o' an object, 's' a string (UTF-16 here,
  // UTF-8 for CallFunction). False without a word when there is no such
  // function or the letters do not match the values; false after a report
  // on standard error when the function throws.
  template <class... A>
  bool CallFunctionW(const char16_t* name, JSObject* thisObj, JS::Value* result, const char16_t* format,
                     const A&... a) {
    lumen::ScriptArg args[] = {lumen::MakeScriptArg(a)..., lumen::ScriptArg{}};
    return CallFunctionArgs(name ? std::u16string(name) : std::u16string(), thisObj, result,
                            FormatLetters(format), args, sizeof...(A), true);
  }
  // The same for the method `name` of `obj` (its own or inherited), with
  // `obj` as this.
  template <class... A>
  bool CallMethodW(JSObject* obj, const char16_t* name, const char16_t* format, const A&... a) {
    lumen::ScriptArg args[] = {lumen::MakeScriptArg(a)..., lumen::ScriptArg{}};
    return CallArgsOn(obj, name ? std::u16string(name) : std::u16string(), obj, nullptr, FormatLetters(format), args,
                      sizeof...(A), true);
  }
  template <class... A>
  bool CallFunction(const char* name, JSObject* thisObj, JS::Value* result, const char* format, const A&... a) {
    lumen::ScriptArg args[] = {lumen::MakeScriptArg(a)..., lumen::ScriptArg{}};
    return CallFunctionArgs(Utf8Name(name), thisObj, result, format ? std::string(format) : std::string(), args,
                            sizeof...(A), false);
  }

  // True when the global object has a property `name` (of any kind), or a
  // callable one.
  bool HasGlobal(const char16_t* name) const;
  // A global holding a widget's object (one an earlier page left behind).
  bool HasWidgetGlobal(const char16_t* name) const;
  bool HasFunction(const char16_t* name) const;
  // Defines (or replaces) the global function `name`: calling it runs `fn`
  // and gives undefined. The engine keeps `fn` until Destroy.
  bool DefineFunction(const char* name, std::function<void()> fn);

  // Garbage-collection roots: the object in *slot stays alive (and *slot is
  // kept up to date if the object moves) until RemoveRoot(slot). Set *slot
  // before rooting and leave it to the collector until RemoveRoot.
  bool AddRoot(JSObject** slot);
  void RemoveRoot(JSObject** slot);
  bool IsRooted(JSObject** slot) const;

  // Scripts. Errors are reported on standard error as "FILE:LINE: message";
  // the result is false then and the host carries on.
  bool EvaluateFile(const std::string& path);
  bool EvaluateScript(std::string_view utf8, const char* filename, int line, JS::Value* result = nullptr);
  bool EvaluateScript(std::u16string_view text, const char* filename, int line, JS::Value* result = nullptr);
  // Compiles without running: false with "FILE:LINE: message" on a syntax error.
  bool CheckSyntax(std::string_view utf8, const char* filename, int line, std::string& error);
  // Runs and gives the result as text ("undefined", "3", "[object Object]").
  bool EvaluateToString(std::string_view utf8, const char* filename, int line, std::string& out);
  // True only when the script runs and its result is the boolean true.
  bool EvaluateToBool(std::string_view utf8, const char* filename, int line);

  // A running script is stopped once it has run this long (0: never); the
  // message names the function and line it was in.
  void SetTimeLimit(std::chrono::milliseconds limit);
  std::chrono::milliseconds TimeLimit() const;
  // A running script is stopped, with a message, once the process's memory
  // has grown by more than this many bytes since the script started
  // (1 GiB unless set).
  void SetMemoryLimit(std::uint64_t bytes);
  std::uint64_t MemoryLimit() const;

  void ForceGC();

  // Internal: shared by both CallFunction spellings.
  bool CallFunctionArgs(const std::u16string& name, JSObject* thisObj, JS::Value* result, const std::string& format,
                        const lumen::ScriptArg* args, std::size_t count, bool wide);
  // The function is looked up on `holder` (null: the global).
  bool CallArgsOn(JSObject* holder, const std::u16string& name, JSObject* thisObj, JS::Value* result,
                  const std::string& format, const lumen::ScriptArg* args, std::size_t count, bool wide);

  struct Impl;

 private:
  CJavaScript() = default;
  ~CJavaScript();
  static std::string FormatLetters(const char16_t* format);
  static std::u16string Utf8Name(const char* name);

  JSContext* cx_ = nullptr;
  Impl* impl_ = nullptr;
};

// The running script host, or null before Create / after Destroy.
CJavaScript* GetJavaScript();
