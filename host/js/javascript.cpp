// The script host on SpiderMonkey: the context, its global, roots,
// evaluation and the watchdog that bounds a run's time and memory.
//
// Index:
//   Private slots
//   The engine's state
//   The watchdog
//   Callbacks and error reports
//   Creation and destruction
//   Objects, globals and roots
//   Evaluation
//   Limits and collection

#include "host/js/javascript.h"

#include <js/Array.h>
#include <js/CallAndConstruct.h>
#include <js/CharacterEncoding.h>
#include <js/CompilationAndEvaluation.h>
#include <js/Conversions.h>
#include <js/ErrorReport.h>
#include <js/Exception.h>
#include <js/GCAPI.h>
#include <js/Initialization.h>
#include <js/Interrupt.h>
#include <js/MemoryCallbacks.h>
#include <js/Object.h>
#include <js/PropertyAndElement.h>
#include <js/SavedFrameAPI.h>
#include <js/SourceText.h>
#include <js/Stack.h>
#include <js/TracingAPI.h>
#include <jsapi.h>
#include <jsfriendapi.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

#include "platform/base/cstring.h"

// ---- Private slots --------------------------------------------------------------------

namespace {

const JSClassOps kGlobalOps = JS::DefaultGlobalClassOps;
const JSClass kGlobalClass = {"global", JSCLASS_GLOBAL_FLAGS, &kGlobalOps, nullptr, nullptr, nullptr};

// Objects of the generic widget class carry a private slot like the widget
// classes, so a binding may treat any prototype-parent object alike.
const JSClass kWidgetClass = {"Widget", JSCLASS_HAS_RESERVED_SLOTS(1) | JSCLASS_FOREGROUND_FINALIZE, nullptr,
                              nullptr, nullptr, nullptr};

CJavaScript* g_instance = nullptr;

std::unordered_set<const JSClass*>& privateClasses() {
  static std::unordered_set<const JSClass*> set{&kWidgetClass};
  return set;
}

bool carriesPrivate(JSObject* obj) {
  if (!obj) return false;
  const JSClass* cls = JS::GetClass(obj);
  if (!cls || (cls->flags & JSCLASS_IS_GLOBAL) || JSCLASS_RESERVED_SLOTS(cls) < 1) return false;
  return privateClasses().count(cls) != 0;
}

using Clock = std::chrono::steady_clock;

std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

}  // namespace

const JSClass* const widget_class = &kWidgetClass;

namespace lumen {

std::uint32_t PrivateClassFlags(std::uint32_t extra) {
  return JSCLASS_HAS_RESERVED_SLOTS(1) | JSCLASS_FOREGROUND_FINALIZE | extra;
}

void RegisterPrivateClass(const JSClass* cls) {
  if (cls && JSCLASS_RESERVED_SLOTS(cls) >= 1 && !(cls->flags & JSCLASS_IS_GLOBAL)) privateClasses().insert(cls);
}

void* GetScriptPrivate(JSObject* obj) {
  if (!carriesPrivate(obj)) return nullptr;
  const JS::Value& v = JS::GetReservedSlot(obj, 0);
  // Only this file and SetScriptPrivate write slot 0: undefined or a private.
  return v.isUndefined() ? nullptr : v.toPrivate();
}

bool SetScriptPrivate(JSObject* obj, void* p) {
  if (!carriesPrivate(obj)) return false;
  // Private values are not GC things: no barrier is involved, so this is
  // also safe inside a finalizer.
  JS::SetReservedSlot(obj, 0, p ? JS::PrivateValue(p) : JS::UndefinedValue());
  return true;
}

}  // namespace lumen

void ClearScriptPrivate(JSObject* obj) {
  if (!g_instance) return;  // the engine is gone and with it every object
  lumen::SetScriptPrivate(obj, nullptr);
}

// ---- The engine's state ---------------------------------------------------------------

struct CJavaScript::Impl {
  explicit Impl(JSContext* cx) : global(cx) {}

  JS::PersistentRootedObject global;
  JS::Realm* oldRealm = nullptr;
  bool inRealm = false;
  // The prototype JS_InitClass made for each class, for NewObject.
  std::unordered_map<const JSClass*, std::unique_ptr<JS::PersistentRootedObject>> protos;
  // Embedder roots, by the address of the slot holding the object.
  std::unordered_map<JSObject**, int> roots;
  // Global functions defined by the host (DefineFunction), by name.
  std::unordered_map<std::string, std::function<void()>> hostFunctions;

  // Watchdog. `depth` and `file` belong to the script thread; the atomics
  // are shared with the watchdog thread.
  int depth = 0;
  std::string file;
  bool interruptReported = false;
  std::atomic<bool> running{false};
  std::atomic<bool> timedOut{false};
  std::atomic<std::int64_t> startMs{0};
  std::atomic<std::int64_t> limitMs{10000};
  // Memory: the process's resident size when the outermost run started, and
  // the growth that stops the run.
  std::atomic<std::uint64_t> memoryLimit{std::uint64_t(1) << 30};
  std::atomic<std::uint64_t> startRss{0};
  std::atomic<bool> overMemory{false};
  bool memoryReported = false;
  std::mutex mutex;
  std::condition_variable wake;
  bool stop = false;
  std::thread watchdog;
};

// ---- The watchdog ---------------------------------------------------------------------

namespace {

CJavaScript::Impl* implOf(JSContext* cx) { return static_cast<CJavaScript::Impl*>(JS_GetContextPrivate(cx)); }

// The process's resident memory in bytes (0 when it cannot be read).
std::uint64_t residentBytes() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  unsigned long long size = 0, resident = 0;
  const bool ok = std::fscanf(f, "%llu %llu", &size, &resident) == 2;
  std::fclose(f);
  static const long page = ::sysconf(_SC_PAGESIZE);
  return ok ? resident * std::uint64_t(page > 0 ? page : 4096) : 0;
}

// Marks the outermost script run for the watchdog; nested runs (an event
// handler called from a native) count towards the outer one.
class ScriptRun {
 public:
  ScriptRun(CJavaScript::Impl& im, std::string file) : im_(im) {
    if (im_.depth++ == 0) {
      im_.file = std::move(file);
      im_.interruptReported = false;
      im_.memoryReported = false;
      im_.timedOut = false;
      im_.overMemory = false;
      im_.startRss = residentBytes();
      im_.startMs = nowMs();
      im_.running = true;
      im_.wake.notify_one();  // the watchdog ticks faster while a script runs
    }
  }
  ~ScriptRun() {
    if (--im_.depth == 0) {
      im_.running = false;
      im_.timedOut = false;
      im_.overMemory = false;
    }
  }
  ScriptRun(const ScriptRun&) = delete;
  ScriptRun& operator=(const ScriptRun&) = delete;

 private:
  CJavaScript::Impl& im_;
};

void watchdogLoop(JSContext* cx, CJavaScript::Impl* im) {
  std::unique_lock lock(im->mutex);
  while (!im->stop) {
    std::int64_t limit = im->limitMs;
    // Often while a script runs, so that memory is seen before it is gone.
    auto tick = std::chrono::milliseconds(im->running ? 5 : limit > 0 ? std::clamp<std::int64_t>(limit / 4, 5, 250) : 250);
    im->wake.wait_for(lock, tick);
    if (im->stop) break;
    limit = im->limitMs;
    if (im->running && !im->overMemory) {
      const std::uint64_t now = residentBytes(), start = im->startRss;
      if (now > start && now - start > im->memoryLimit) {
        im->overMemory = true;
        JS_RequestInterruptCallback(cx);
      }
    }
    // Read `running` before `startMs`: a run publishes its start first.
    if (limit > 0 && im->running && nowMs() - im->startMs > limit) {
      im->timedOut = true;
      // Asked again every tick, so a script that an inner stop did not end
      // (an interrupted event handler inside a native) is stopped as well.
      JS_RequestInterruptCallback(cx);
    }
  }
}

// "FILE:LINE" of the running script and " in NAME()" of its function.
std::string runningPlace(JSContext* cx, const std::string& fallbackFile) {
  std::string place = fallbackFile;
  JS::AutoFilename file;
  unsigned line = 0;
  if (JS::DescribeScriptedCaller(cx, &file, &line) && file.get())
    place = std::string(file.get()) + ":" + std::to_string(line);
  JS::RootedObject frame(cx);
  if (JS::CaptureCurrentStack(cx, &frame, JS::StackCapture(JS::MaxFrames(1))) && frame) {
    JS::RootedString name(cx);
    if (JS::GetSavedFrameFunctionDisplayName(cx, nullptr, frame, &name) == JS::SavedFrameResult::Ok && name)
      if (JS::UniqueChars utf8 = JS_EncodeStringToUTF8(cx, name)) place += std::string(": in ") + utf8.get() + "()";
  }
  JS_ClearPendingException(cx);
  return place;
}

bool onInterrupt(JSContext* cx) {
  CJavaScript::Impl* im = implOf(cx);
  if (!im) return true;
  if (im->overMemory) {
    if (!im->memoryReported) {
      im->memoryReported = true;
      std::fprintf(stderr, "%s: script stopped: it took more than %llu MB of memory\n",
                   runningPlace(cx, im->file).c_str(), (unsigned long long)(im->memoryLimit >> 20));
      std::fflush(stderr);
    }
    return false;
  }
  if (!im->timedOut) return true;  // the engine's own interrupts
  if (!im->interruptReported) {
    im->interruptReported = true;
    std::fprintf(stderr, "%s: script interrupted: ran longer than %g s\n", runningPlace(cx, im->file).c_str(),
                 double(im->limitMs.load()) / 1000.0);
    std::fflush(stderr);
  }
  return false;
}

// The engine's own heap is full: the run ends with an out-of-memory error,
// reported here with the limit.
void onOutOfMemory(JSContext* cx, void* data) {
  auto* im = static_cast<CJavaScript::Impl*>(data);
  if (im->memoryReported) return;
  im->memoryReported = true;
  std::fprintf(stderr, "%s: script stopped: out of memory\n", im->file.empty() ? "script" : im->file.c_str());
  std::fflush(stderr);
  (void)cx;
}

// Near its own heap limit the engine collects again and again rather than
// fail, so that limit lies past the watchdog's, which stops the script first.
void SetEngineHeapLimit(JSContext* cx, std::uint64_t scriptLimit) {
  JS_SetGCParameter(cx, JSGC_MAX_BYTES, std::uint32_t(std::min<std::uint64_t>(2 * scriptLimit, 0xFFFFFFFFu)));
}

// ---- Callbacks and error reports ------------------------------------------------------

bool hostFunction(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  // The callee shares its slot with the result: read it first.
  JSFunction* fn = JS_GetObjectFunction(&args.callee());
  JS::RootedString name(cx, fn ? JS_GetFunctionId(fn) : nullptr);
  args.rval().setUndefined();
  CJavaScript::Impl* im = implOf(cx);
  if (!im || !name) return true;
  JS::UniqueChars utf8 = JS_EncodeStringToUTF8(cx, name);
  if (!utf8) return false;
  auto it = im->hostFunctions.find(utf8.get());
  if (it != im->hostFunctions.end()) {
    auto call = it->second;  // a copy: the function may define functions
    call();
  }
  return true;
}

void traceRoots(JSTracer* trc, void* data) {
  auto* im = static_cast<CJavaScript::Impl*>(data);
  for (auto& [slot, count] : im->roots) JS::TraceRoot(trc, slot, "lumen root");
}

// Reports the pending exception as "FILE:LINE: message". Without one the
// script was stopped (interrupt, or a native that returned false) and there
// is nothing more to say.
// The pending exception as "FILE:LINE: Kind: message", cleared.
std::string takePending(JSContext* cx, const std::string& fallbackFile) {
  if (!JS_IsExceptionPending(cx)) return fallbackFile + ": script error";
  JS::ExceptionStack stack(cx);
  if (!JS::StealPendingExceptionStack(cx, &stack)) {
    JS_ClearPendingException(cx);
    return fallbackFile + ": script error";
  }
  JS::ErrorReportBuilder builder(cx);
  if (!builder.init(cx, stack, JS::ErrorReportBuilder::NoSideEffects) || !builder.report()) {
    JS_ClearPendingException(cx);
    return fallbackFile + ": script error";
  }
  JSErrorReport* r = builder.report();
  const char* file = r->filename ? r->filename : fallbackFile.c_str();
  const char* msg = r->message() ? r->message().c_str() : nullptr;
  if (!msg && builder.toStringResult()) msg = builder.toStringResult().c_str();
  // The error's kind, read from its class (no script runs for it): the
  // engine's error classes are named like their constructors.
  std::string kind;
  if (stack.exception().isObject()) {
    std::string_view name = JS::GetClass(&stack.exception().toObject())->name;
    if (name.size() >= 5 && name.substr(name.size() - 5) == "Error") kind = std::string(name) + ": ";
  }
  std::string out = std::string(file) + ":" + std::to_string(r->lineno) + ": " + kind + (msg ? msg : "uncaught exception");
  JS_ClearPendingException(cx);
  return out;
}

void reportPending(JSContext* cx, const std::string& fallbackFile) {
  if (!JS_IsExceptionPending(cx)) return;
  std::string text = takePending(cx, fallbackFile);
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
}

bool print(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  std::string out;
  for (unsigned i = 0; i < args.length(); ++i) {
    JS::RootedString s(cx, JS::ToString(cx, args[i]));
    if (!s) return false;
    JS::UniqueChars utf8 = JS_EncodeStringToUTF8(cx, s);
    if (!utf8) return false;
    if (i) out += ' ';
    out += utf8.get();
  }
  out += '\n';
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
  args.rval().setUndefined();
  return true;
}

std::string displayOf(JSContext* cx, JS::HandleValue v, const std::string& file) {
  JS::RootedString s(cx, JS::ToString(cx, v));
  if (!s) {
    reportPending(cx, file);
    return {};
  }
  JS::UniqueChars utf8 = JS_EncodeStringToUTF8(cx, s);
  return utf8 ? std::string(utf8.get()) : std::string();
}

}  // namespace

// ---- Creation and destruction ---------------------------------------------------------

CJavaScript* GetJavaScript() { return g_instance; }

CJavaScript* CJavaScript::Create() {
  if (g_instance) return g_instance;
  // JS_Init once per process: the engine cannot be started again after
  // JS_ShutDown, so that waits for the process's end.
  static const bool engineUp = [] {
    if (!JS_Init()) return false;
    // The engine's helper threads must be stopped before its own statics go.
    std::atexit([] {
      if (!g_instance) JS_ShutDown();
    });
    return true;
  }();
  if (!engineUp) {
    std::fprintf(stderr, "script host: the JavaScript engine did not start\n");
    return nullptr;
  }
  JSContext* cx = JS_NewContext(JS::DefaultHeapMaxBytes);
  if (!cx) {
    std::fprintf(stderr, "script host: cannot create a JavaScript context\n");
    return nullptr;
  }
  if (!JS::InitSelfHostedCode(cx)) {
    std::fprintf(stderr, "script host: cannot initialise the engine's built-ins\n");
    JS_DestroyContext(cx);
    return nullptr;
  }
  auto* js = new CJavaScript;
  js->cx_ = cx;
  js->impl_ = new Impl(cx);
  Impl& im = *js->impl_;
  JS_SetContextPrivate(cx, &im);

  JS::RealmOptions options;
  JSObject* global = JS_NewGlobalObject(cx, &kGlobalClass, nullptr, JS::FireOnNewGlobalHook, options);
  if (!global) {
    std::fprintf(stderr, "script host: cannot create the page's global object\n");
    delete js;
    return nullptr;
  }
  im.global = global;
  im.oldRealm = JS::EnterRealm(cx, global);
  im.inRealm = true;
  if (!JS::InitRealmStandardClasses(cx) || !JS_DefineFunction(cx, im.global, "print", print, 0, 0)) {
    std::fprintf(stderr, "script host: cannot set up the page's global object\n");
    delete js;
    return nullptr;
  }
  JS_AddExtraGCRootsTracer(cx, traceRoots, &im);
  JS_AddInterruptCallback(cx, onInterrupt);
  JS::SetOutOfMemoryCallback(cx, onOutOfMemory, &im);
  SetEngineHeapLimit(cx, im.memoryLimit);
  im.watchdog = std::thread(watchdogLoop, cx, &im);
  g_instance = js;
  return js;
}

void CJavaScript::Destroy() {
  delete g_instance;  // g_instance stays set while the last finalizers run
  g_instance = nullptr;
}

CJavaScript::~CJavaScript() {
  if (!impl_) return;
  if (impl_->watchdog.joinable()) {
    {
      std::lock_guard lock(impl_->mutex);
      impl_->stop = true;
    }
    impl_->wake.notify_all();
    impl_->watchdog.join();
  }
  if (cx_) {
    JS_RemoveExtraGCRootsTracer(cx_, traceRoots, impl_);
    impl_->roots.clear();
    impl_->protos.clear();
    impl_->hostFunctions.clear();
    impl_->global.reset();
    if (impl_->inRealm) JS::LeaveRealm(cx_, impl_->oldRealm);
    JS_DestroyContext(cx_);  // the last GC finalizes every object
  }
  delete impl_;
}

// ---- Objects, globals and roots -------------------------------------------------------

JSObject* CJavaScript::GetGlobalObject() const { return impl_->global; }

JSObject* CJavaScript::AddClass(JSObject* obj, JSObject* protoParent, const JSClass* cls, JSNative ctor,
                                unsigned nargs, const JSPropertySpec* props, const JSFunctionSpec* methods,
                                const JSPropertySpec* staticProps, const JSFunctionSpec* staticMethods) {
  if (!cls || !cls->name) return nullptr;
  JS::RootedObject target(cx_, obj ? obj : impl_->global.get());
  JS::RootedObject parent(cx_, protoParent);
  JS::RootedObject proto(cx_, JS_InitClass(cx_, target, parent, cls, ctor, nargs, props, methods, staticProps,
                                           staticMethods));
  if (!proto) {
    reportPending(cx_, cls->name);
    return nullptr;
  }
  lumen::RegisterPrivateClass(cls);
  impl_->protos[cls] = std::make_unique<JS::PersistentRootedObject>(cx_, proto);
  return proto;
}

JSObject* CJavaScript::NewObject(JSObject*, const JSClass* cls, JSObject* proto) {
  if (!cls) return nullptr;
  lumen::RegisterPrivateClass(cls);
  JS::RootedObject p(cx_, proto);
  if (!p) {
    auto it = impl_->protos.find(cls);
    if (it != impl_->protos.end()) p = it->second->get();
  }
  JSObject* obj = p ? JS_NewObjectWithGivenProto(cx_, cls, p) : JS_NewObject(cx_, cls);
  if (!obj) reportPending(cx_, cls->name ? cls->name : "script host");
  return obj;
}

JSObject* CJavaScript::AddObjectW(JSObject* parent, const char16_t* name, const JSClass* cls, JSObject* proto,
                                  unsigned, const JSFunctionSpec* methods, const JSPropertySpec* props) {
  if (!name || !*name || !cls) return nullptr;
  JS::RootedObject target(cx_, parent ? parent : impl_->global.get());
  JS::RootedObject obj(cx_, NewObject(nullptr, cls, proto));
  if (!obj) return nullptr;
  if ((methods && !JS_DefineFunctions(cx_, obj, methods)) || (props && !JS_DefineProperties(cx_, obj, props)) ||
      !JS_DefineUCProperty(cx_, target, name, platform::u16len(name), obj, JSPROP_ENUMERATE)) {
    reportPending(cx_, cls->name ? cls->name : "script host");
    return nullptr;
  }
  return obj;
}

std::string CJavaScript::FormatLetters(const char16_t* format) {
  std::string out;
  for (const char16_t* p = format; p && *p; ++p) out += *p < 0x80 ? char(*p) : '?';
  return out;
}

std::u16string CJavaScript::Utf8Name(const char* name) { return name ? platform::Utf8ToUtf16(name) : u""; }

bool CJavaScript::CallFunctionArgs(const std::u16string& name, JSObject* thisObj, JS::Value* result,
                                   const std::string& format, const lumen::ScriptArg* args, std::size_t count,
                                   bool wide) {
  return CallArgsOn(nullptr, name, thisObj, result, format, args, count, wide);
}

bool CJavaScript::CallArgsOn(JSObject* holder, const std::u16string& name, JSObject* thisObj, JS::Value* result,
                             const std::string& format, const lumen::ScriptArg* args, std::size_t count,
                             bool wide) {
  if (name.empty() || format.size() != count) return false;
  const auto textKind = wide ? lumen::ScriptArg::kText16 : lumen::ScriptArg::kText8;
  for (std::size_t i = 0; i < count; ++i) {
    bool ok = (format[i] == 'i' && args[i].kind == lumen::ScriptArg::kInt) ||
              (format[i] == 's' && args[i].kind == textKind) ||
              (format[i] == 'o' && args[i].kind == lumen::ScriptArg::kObject);
    if (!ok) return false;
  }
  JS::RootedObject global(cx_, impl_->global);
  JS::RootedObject from(cx_, holder ? holder : global.get());
  JS::RootedValue fval(cx_);
  if (!JS_GetUCProperty(cx_, from, name.data(), name.size(), &fval)) {
    JS_ClearPendingException(cx_);
    return false;
  }
  if (!fval.isObject() || !JS::IsCallable(&fval.toObject())) return false;

  JS::RootedValueVector argv(cx_);
  for (std::size_t i = 0; i < count; ++i) {
    JS::RootedValue v(cx_);
    if (args[i].kind == lumen::ScriptArg::kInt) {
      v.setInt32(args[i].i);
    } else if (args[i].kind == lumen::ScriptArg::kObject) {
      v.setObjectOrNull(args[i].object);
    } else {
      JSString* s = nullptr;
      if (wide) {
        s = JS_NewUCStringCopyZ(cx_, args[i].text16 ? args[i].text16 : u"");
      } else {
        const char* t = args[i].text8 ? args[i].text8 : "";
        s = JS_NewStringCopyUTF8Z(cx_, JS::ConstUTF8CharsZ(t, std::strlen(t)));
      }
      if (!s) {
        JS_ClearPendingException(cx_);
        return false;
      }
      v.setString(s);
    }
    if (!argv.append(v)) {
      JS_ClearPendingException(cx_);
      return false;
    }
  }
  std::string name8 = platform::Utf16ToUtf8(name);
  JS::RootedObject self(cx_, thisObj ? thisObj : global.get());
  JS::RootedValue rval(cx_);
  ScriptRun run(*impl_, name8);
  if (!JS_CallFunctionValue(cx_, self, fval, argv, &rval)) {
    reportPending(cx_, name8);
    return false;
  }
  if (result) *result = rval;
  return true;
}

bool CJavaScript::HasGlobal(const char16_t* name) const {
  if (!name || !*name) return false;
  JS::RootedObject global(cx_, impl_->global);
  bool found = false;
  if (!JS_HasUCProperty(cx_, global, name, platform::u16len(name), &found)) {
    JS_ClearPendingException(cx_);
    return false;
  }
  return found;
}

bool CJavaScript::HasWidgetGlobal(const char16_t* name) const {
  if (!HasGlobal(name)) return false;
  JS::RootedObject global(cx_, impl_->global);
  JS::RootedValue v(cx_);
  if (!JS_GetUCProperty(cx_, global, name, platform::u16len(name), &v)) {
    JS_ClearPendingException(cx_);
    return false;
  }
  return v.isObject() && carriesPrivate(&v.toObject());
}

bool CJavaScript::HasFunction(const char16_t* name) const {
  if (!HasGlobal(name)) return false;
  JS::RootedObject global(cx_, impl_->global);
  JS::RootedValue v(cx_);
  if (!JS_GetUCProperty(cx_, global, name, platform::u16len(name), &v)) {
    JS_ClearPendingException(cx_);
    return false;
  }
  return v.isObject() && JS::IsCallable(&v.toObject());
}

bool CJavaScript::DefineFunction(const char* name, std::function<void()> fn) {
  if (!name || !*name || !fn) return false;
  impl_->hostFunctions[name] = std::move(fn);
  JS::RootedObject global(cx_, impl_->global);
  if (!JS_DefineFunction(cx_, global, name, hostFunction, 0, 0)) {
    JS_ClearPendingException(cx_);
    return false;
  }
  return true;
}

// Root tracers are not run by nursery collections, which find pointers into
// the nursery through the store buffer instead: a rooted slot holding a
// young object is entered there (as JS::Heap's post barrier does), so the
// slot follows the object when it is tenured, and taken out again before
// the slot can go away.
bool CJavaScript::AddRoot(JSObject** slot) {
  if (!slot) return false;
  if (impl_->roots[slot]++ == 0) JS::HeapObjectPostWriteBarrier(slot, nullptr, *slot);
  return true;
}

void CJavaScript::RemoveRoot(JSObject** slot) {
  auto it = impl_->roots.find(slot);
  if (it == impl_->roots.end()) return;
  if (--it->second <= 0) {
    JS::HeapObjectPostWriteBarrier(slot, *slot, nullptr);
    impl_->roots.erase(it);
  }
}

bool CJavaScript::IsRooted(JSObject** slot) const { return impl_->roots.count(slot) != 0; }

// ---- Evaluation -----------------------------------------------------------------------

bool CJavaScript::EvaluateFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot read the script\n", path.c_str());
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return EvaluateScript(std::string_view(text.str()), path.c_str(), 1);
}

namespace {

// Compiles and runs UTF-8 (Unit = Utf8Unit) or UTF-16 text; errors are reported.
template <class Unit, class Char>
bool EvaluateSource(JSContext* cx, std::basic_string_view<Char> text, const char* file, int line, JS::Value* result) {
  JS::CompileOptions options(cx);
  options.setFileAndLine(file, unsigned(line > 0 ? line : 1));
  JS::SourceText<Unit> source;
  static constexpr Char kEmpty[1] = {};
  if (!source.init(cx, text.empty() ? kEmpty : text.data(), text.size(), JS::SourceOwnership::Borrowed)) {
    reportPending(cx, file);
    return false;
  }
  JS::RootedValue rval(cx);
  if (!JS::Evaluate(cx, options, source, &rval)) {
    reportPending(cx, file);
    return false;
  }
  if (result) *result = rval;
  return true;
}

}  // namespace

bool CJavaScript::EvaluateScript(std::string_view utf8, const char* filename, int line, JS::Value* result) {
  const char* file = filename ? filename : "script";
  ScriptRun run(*impl_, file);
  return EvaluateSource<mozilla::Utf8Unit>(cx_, utf8, file, line, result);
}

bool CJavaScript::EvaluateScript(std::u16string_view text, const char* filename, int line, JS::Value* result) {
  const char* file = filename ? filename : "script";
  ScriptRun run(*impl_, file);
  return EvaluateSource<char16_t>(cx_, text, file, line, result);
}

bool CJavaScript::CheckSyntax(std::string_view utf8, const char* filename, int line, std::string& error) {
  const char* file = filename ? filename : "script";
  JS::CompileOptions options(cx_);
  options.setFileAndLine(file, unsigned(line > 0 ? line : 1));
  JS::SourceText<mozilla::Utf8Unit> source;
  if (!source.init(cx_, utf8.empty() ? "" : utf8.data(), utf8.size(), JS::SourceOwnership::Borrowed)) {
    error = takePending(cx_, file);
    return false;
  }
  JS::RootedScript script(cx_, JS::Compile(cx_, options, source));
  if (!script) {
    error = takePending(cx_, file);
    return false;
  }
  return true;
}

bool CJavaScript::EvaluateToString(std::string_view utf8, const char* filename, int line, std::string& out) {
  out.clear();
  JS::RootedValue v(cx_);
  if (!EvaluateScript(utf8, filename, line, v.address())) return false;
  out = displayOf(cx_, v, filename ? filename : "script");
  return true;
}

bool CJavaScript::EvaluateToBool(std::string_view utf8, const char* filename, int line) {
  JS::RootedValue v(cx_);
  if (!EvaluateScript(utf8, filename, line, v.address())) return false;
  return v.isBoolean() && v.toBoolean();
}

// ---- Limits and collection ------------------------------------------------------------

void CJavaScript::SetTimeLimit(std::chrono::milliseconds limit) {
  impl_->limitMs = limit.count() > 0 ? limit.count() : 0;
  impl_->wake.notify_all();
}

std::chrono::milliseconds CJavaScript::TimeLimit() const { return std::chrono::milliseconds(impl_->limitMs.load()); }

void CJavaScript::SetMemoryLimit(std::uint64_t bytes) {
  if (bytes == 0) bytes = std::uint64_t(1) << 30;
  impl_->memoryLimit = bytes;
  SetEngineHeapLimit(cx_, bytes);
}

std::uint64_t CJavaScript::MemoryLimit() const { return impl_->memoryLimit; }

void CJavaScript::ForceGC() { JS_GC(cx_); }
