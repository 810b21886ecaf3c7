/*
 * These tests drive one script host for the whole program: a global environment creates it before
 * the first test and destroys it after the last, and the fixture only fetches its pointers. Most
 * tests evaluate script text to set up globals, call into them from C++, then check results
 * through a second script or through the output captured from stderr. Nothing resets the global
 * object between tests, so names defined by one test can still be there in the next. Tests that
 * change the time or memory limit put the old value back.
 */
#include "host/js/javascript.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "host/js/jsold.h"

namespace {

// True when `text` contains `part` (the message says which).
testing::AssertionResult Has(const std::string& text, const std::string& part) {
  if (text.find(part) != std::string::npos) return testing::AssertionSuccess();
  return testing::AssertionFailure() << '"' << text << "\" lacks \"" << part << '"';
}

// The host is created here, and not in the fixture, because its creation must come before any
// fixture object is built: the fixture's member initialisers already use it.
class ScriptHostEnv : public testing::Environment {
 public:
  void SetUp() override { ASSERT_NE(CJavaScript::Create(), nullptr); }
  void TearDown() override { CJavaScript::Destroy(); }
};
// Google Test takes ownership of the environment, so it is never deleted here. The variable exists
// so that the registration runs during static initialisation, before the tests start.
const auto* g_env = testing::AddGlobalTestEnvironment(new ScriptHostEnv);

class ScriptHost : public testing::Test {
 protected:
  // Member order matters: cx is read through js, so js must be declared first.
  CJavaScript* js = GetJavaScript();
  JSContext* cx = js->GetJsContext();

  bool run(const char* text, const char* file = "test.js", int line = 1) {
    return js->EvaluateScript(std::string_view(text), file, line);
  }
  // EXPECT is used because a fatal ASSERT needs a function returning void. After a failure the
  // caller still gets whatever is in out, so its own comparison runs too.
  std::string show(const char* text) {
    std::string out;
    EXPECT_TRUE(js->EvaluateToString(text, "show.js", 1, out)) << text;
    return out;
  }
};

TEST_F(ScriptHost, CallFunctionPassesFormattedValuesAndThis) {
  // The global has tag 'G' and the object below has tag 'T', so the first letter of a result tells
  // which this the call used. The trailing arguments.length tells a missing argument from one
  // passed as undefined.
  ASSERT_TRUE(run("var tag = 'G';"
                  "function f(a, b) { return this.tag + ':' + a + ':' + b + ':' + arguments.length; }"));
  JS::RootedValue holder(cx);
  ASSERT_TRUE(js->EvaluateScript(std::string_view("({tag: 'T'})"), "this.js", 1, holder.address()));
  JS::RootedObject self(cx, &holder.toObject());

  struct Case {
    const char* what;
    std::function<bool(JS::Value*)> call;
    const char* expected;  // null: the call must fail
  };
  // Each letter of the format describes one value: i for an int, s for text, which is UTF-16 for
  // CallFunctionW and UTF-8 for CallFunction. The format u"is" with 7 and u"x" on self gives
  // "T:7:x:2". Wrong letters, wrong counts and text of the wrong width must all make the call
  // return false.
  const Case cases[] = {
      {"int and string", [&](JS::Value* r) { return js->CallFunctionW(u"f", self, r, u"is", 7, u"x"); },
       "T:7:x:2"},
      {"no values", [&](JS::Value* r) { return js->CallFunctionW(u"f", self, r, u""); },
       "T:undefined:undefined:0"},
      {"null this is the global", [&](JS::Value* r) { return js->CallFunctionW(u"f", nullptr, r, u"i", -3); },
       "G:-3:undefined:1"},
      {"text outside the BMP", [&](JS::Value* r) { return js->CallFunctionW(u"f", self, r, u"s", u"\U0001F600"); },
       "T:\U0001F600:undefined:1"},
      {"narrow name and UTF-8 text",
       [&](JS::Value* r) { return js->CallFunction("f", self, r, "si", "h\xC3\xA9llo", 2); }, "T:h\xC3\xA9llo:2:2"},
      {"letter does not match the value", [&](JS::Value* r) { return js->CallFunctionW(u"f", self, r, u"ii", 1, u"x"); },
       nullptr},
      {"unknown letter", [&](JS::Value* r) { return js->CallFunctionW(u"f", self, r, u"iq", 1, 2); }, nullptr},
      {"more values than letters", [&](JS::Value* r) { return js->CallFunctionW(u"f", self, r, u"i", 1, 2); },
       nullptr},
      {"fewer values than letters", [&](JS::Value* r) { return js->CallFunctionW(u"f", self, r, u"ii", 1); },
       nullptr},
      {"narrow text given to the wide call", [&](JS::Value* r) { return js->CallFunctionW(u"f", self, r, u"s", "x"); },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    JS::RootedValue result(cx);
    // Only one stderr capture may be open at a time, so it is closed right after the call, before
    // any branch can leave the loop body. The refused calls must be as silent as the good ones.
    testing::internal::CaptureStderr();
    bool ok = c.call(result.address());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    if (!c.expected) {
      EXPECT_FALSE(ok);
      continue;
    }
    ASSERT_TRUE(ok);
    ASSERT_TRUE(result.isString());
    // The bytes are UTF-8, so the character outside the BMP, a surrogate pair inside the engine,
    // must come back as one four-byte sequence.
    EXPECT_EQ(JS_GetStringBytes(cx, result.toString()), c.expected);
  }
}

TEST_F(ScriptHost, MissingOrNonFunctionHandlerFailsSilently) {
  ASSERT_TRUE(run("var notAFunction = 3; var obj = {};"));
  // The four ways to miss: a name that is not defined, a number, an object that cannot be called,
  // and an empty name. Unlike an error thrown by a script, none of them may print anything.
  for (const char16_t* name : {u"noSuchFunction", u"notAFunction", u"obj", u""}) {
    testing::internal::CaptureStderr();
    JS::RootedValue result(cx);
    EXPECT_FALSE(js->CallFunctionW(name, nullptr, result.address(), u""));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
}

TEST_F(ScriptHost, ScriptErrorsAreReportedWithFileAndLineAndTheHostCarriesOn) {
  ASSERT_TRUE(run("function thrower() {\n  throw new Error('boom');\n}", "handlers.js", 10));
  struct Case {
    const char* what;
    std::function<bool()> act;
    const char* where;
    const char* message;
  };
  const Case cases[] = {
      {"syntax error", [&] { return run("var = ;", "bad.js", 1); }, "bad.js:1: ", "SyntaxError"},
      {"error on a later line", [&] { return run("var a = 1;\n\nnoSuchFunction();", "run.js", 1); }, "run.js:3: ",
       "noSuchFunction"},
      {"line offset of an inline script", [&] { return run("\nnull.x;", "page.xul", 20); }, "page.xul:21: ",
       "TypeError"},
      {"thrown value that is not an Error", [&] { return run("throw 'plain';", "plain.js", 1); }, "plain.js:1: ",
       "plain"},
      {"error inside a called handler",
       [&] {
         JS::RootedValue r(cx);
         return js->CallFunctionW(u"thrower", nullptr, r.address(), u"");
       },
       "handlers.js:11: ", "boom"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(c.act());
    std::string err = testing::internal::GetCapturedStderr();
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // test for a prefix.
    EXPECT_EQ(err.rfind(c.where, 0), 0u) << err;
    EXPECT_TRUE(Has(err, c.message));
    // An exception left pending would leak into the next engine call. The evaluation below shows
    // that the same context still works after each error.
    EXPECT_FALSE(JS_IsExceptionPending(cx));
    EXPECT_TRUE(js->EvaluateToBool("1 + 1 == 2", "after.js", 1));
  }
}

TEST_F(ScriptHost, WatchdogStopsARunawayScriptAndHandler) {
  auto saved = js->TimeLimit();
  // The limit is short so that the two endless loops end quickly. The saved value is put back at
  // the end because later tests share this host.
  js->SetTimeLimit(std::chrono::milliseconds(200));
  ASSERT_TRUE(run("function spin() { for (;;) {} }"));

  testing::internal::CaptureStderr();
  EXPECT_FALSE(run("while (true) {}", "loop.js"));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(Has(err, "loop.js:1: script interrupted"));

  testing::internal::CaptureStderr();
  JS::RootedValue r(cx);
  EXPECT_FALSE(js->CallFunctionW(u"spin", nullptr, r.address(), u""));
  // For a called handler the report names the function, where the evaluated script above is named
  // by file and line.
  EXPECT_TRUE(Has(testing::internal::GetCapturedStderr(), "in spin(): script interrupted"));

  // A script that ends in time is not touched by a stale request.
  EXPECT_TRUE(js->EvaluateToBool("var n = 0; for (var i = 0; i < 1000; ++i) n += i; n == 499500", "ok.js", 1));
  js->SetTimeLimit(saved);
}

TEST_F(ScriptHost, MemoryLimitStopsARunawayScript) {
  const auto saved = js->MemoryLimit();
  // 64 << 20 is 67108864 bytes, which the error message must give as "64 MB".
  js->SetMemoryLimit(std::uint64_t(64) << 20);
  // Each array in the first script holds 100000 doubles of 8 bytes, about 800 kB, so some 84
  // rounds reach the limit. The two scripts together check that both kinds of memory are counted.
  const char* hogs[] = {
      "var a = []; for (;;) a.push(new Array(100000).fill(1.5));",  // elements outside the engine's heap
      "var b = []; for (;;) b.push({n: b.length});",                 // objects in it
  };
  for (const char* hog : hogs) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(run(hog, "hog.js")) << hog;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Has(err, "hog.js:1") && Has(err, "64 MB")) << err;
    // The globals still hold what the script piled up, so they are dropped before the next round.
    // The chained assignment also creates b if no script has declared it yet. That this small
    // script runs shows the host recovers from the limit.
    EXPECT_TRUE(run("a = b = undefined; true"));
  }
  // Collecting first frees the dropped arrays and objects while the low limit still holds.
  js->ForceGC();
  js->SetMemoryLimit(saved);
  EXPECT_TRUE(js->EvaluateToBool("new Array(1000).fill(0).length === 1000", "after.js", 1));
}

TEST_F(ScriptHost, HostFunctionsAndGlobalsAreSeen) {
  int calls = 0;
  // The lambda refers to a local variable, so poke may be called only while this test runs,
  // although the name stays on the global.
  ASSERT_TRUE(js->DefineFunction("poke", [&calls] { ++calls; }));
  EXPECT_TRUE(js->EvaluateToBool("poke() === undefined && typeof poke === 'function'", "p.js", 1));
  EXPECT_EQ(calls, 1);
  ASSERT_TRUE(run("var plain = 3; function fn() {} var holder = { twice(n) { return n + n; } };"));
  EXPECT_TRUE(js->HasGlobal(u"print"));
  EXPECT_TRUE(js->HasGlobal(u"plain"));
  // HasGlobal accepts any value, HasFunction only something callable: the number plain passes the
  // first and fails the second.
  EXPECT_FALSE(js->HasFunction(u"plain"));
  EXPECT_TRUE(js->HasFunction(u"fn"));
  EXPECT_FALSE(js->HasGlobal(u"nowhere"));
  // A method of an object, with the object as this.
  ASSERT_TRUE(run("var seen = null; holder.note = function (s) { seen = [this === holder, s]; };"));
  JSObject* holder = nullptr;
  {
    JS::RootedValue v(cx);
    ASSERT_TRUE(js->EvaluateScript(std::string_view("holder"), "h.js", 1, v.address()));
    holder = &v.toObject();
    // This call hands back no script result, so the handler leaves what it saw in the global seen,
    // which is checked after the block.
    EXPECT_TRUE(js->CallMethodW(holder, u"note", u"s", u"hi"));
    EXPECT_FALSE(js->CallMethodW(holder, u"absent", u""));
  }
  EXPECT_TRUE(js->EvaluateToBool("seen[0] === true && seen[1] === 'hi'", "s.js", 1));
}

TEST_F(ScriptHost, PrintWritesItsArgumentsOnOneLine) {
  testing::internal::CaptureStdout();
  ASSERT_TRUE(run("print('a', 1, {}, null); print(); print('\\u00e9')"));
  // Arguments are joined by single spaces and each call ends its line, so print() alone gives an
  // empty line. The doubled backslash leaves the escape for the script parser to decode, and it
  // comes out as UTF-8.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "a 1 [object Object] null\n\n\xC3\xA9\n");
}

TEST_F(ScriptHost, ResultsAsTextAndAsExpectations) {
  EXPECT_EQ(show("1 + 2"), "3");
  EXPECT_EQ(show("undefined"), "undefined");
  EXPECT_EQ(show("({})"), "[object Object]");
  EXPECT_EQ(show("'\\u00e9t\\u00e9'"), "\xC3\xA9t\xC3\xA9");

  // Only the boolean true counts. The values 1 and 'true' are truthy in script but give false
  // here, which is why the other tests write full comparisons.
  const std::pair<const char*, bool> expectations[] = {
      {"true", true}, {"1 < 2", true}, {"1", false}, {"'true'", false}, {"false", false}, {"undefined", false}};
  for (const auto& [text, expected] : expectations) EXPECT_EQ(js->EvaluateToBool(text, "e.js", 1), expected) << text;

  // The old content shows that a failed evaluation clears the output instead of leaving it alone.
  std::string out = "stale";
  testing::internal::CaptureStderr();
  EXPECT_FALSE(js->EvaluateToString("(", "e.js", 1, out));
  // The text is thrown away; the call is needed to end the capture.
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "");
}

// A class whose finalizer records where and that it ran.
int g_finalized = 0;
// The engine can finalize some classes on a helper thread, so the thread is recorded as well as
// the count.
std::thread::id g_finalizeThread;
void countFinalize(JS::GCContext*, JSObject*) {
  ++g_finalized;
  g_finalizeThread = std::this_thread::get_id();
}
// The fields are positional: the finalizer is the seventh, and moving it would install it as
// another hook.
const JSClassOps kCountedOps = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, countFinalize,
                                nullptr, nullptr, nullptr};
const JSClass kCounted = {"Counted", lumen::PrivateClassFlags(), &kCountedOps, nullptr, nullptr, nullptr};

TEST_F(ScriptHost, RootKeepsObjectAliveUntilRemoved) {
  int marker = 42;
  // This is a bare pointer that the collector knows nothing about until JS_AddRoot below, so no
  // collection may happen in between.
  JSObject* slot = js->NewObject(nullptr, &kCounted, nullptr);
  ASSERT_NE(slot, nullptr);
  ASSERT_TRUE(js->SetPrivate(slot, &marker));
  g_finalized = 0;
  // The root is the address of the variable, not the object, so the collector can write a new
  // address into slot. JS_RemoveRoot must be given the same address.
  ASSERT_TRUE(JS_AddRoot(cx, &slot));
  js->ForceGC();
  // The second collection shows that the root stays registered and is not used up by the first.
  js->ForceGC();
  EXPECT_EQ(g_finalized, 0);
  EXPECT_EQ(js->GetPrivate(slot), &marker);

  JS_RemoveRoot(cx, &slot);
  EXPECT_FALSE(js->IsRooted(&slot));
  js->ForceGC();
  // From here slot points to a dead object and must not be read again.
  EXPECT_EQ(g_finalized, 1);
  EXPECT_EQ(g_finalizeThread, std::this_thread::get_id());
}

// A plain object starts in the nursery, which root tracers do not see: the
// root must follow it when a collection moves it out, and let it go after.
TEST_F(ScriptHost, RootFollowsAYoungObject) {
  JSObject* slot = nullptr;
  {
    // The inner block roots the object while the string and the property are made, since both can
    // trigger a collection. When the block ends, the root on slot is the only thing holding it.
    JS::RootedObject o(cx, JS_NewPlainObject(cx));
    ASSERT_NE(o, nullptr);
    JS::RootedString s(cx, JS_NewStringCopyZ(cx, "young"));
    JS::RootedValue v(cx, JS::StringValue(s));
    ASSERT_TRUE(JS_SetProperty(cx, o, "tag", v));
    slot = o;
    ASSERT_TRUE(JS_AddRoot(cx, &slot));
  }
  js->ForceGC();
  js->ForceGC();
  // The object is read through slot only now, after the collections, when slot must hold the new
  // address. The tag "young" proves that it is the same object with its properties intact.
  JS::RootedObject held(cx, slot);
  JS::RootedValue tag(cx);
  ASSERT_TRUE(JS_GetProperty(cx, held, "tag", &tag));
  ASSERT_TRUE(tag.isString());
  EXPECT_EQ(JS_GetStringChars(cx, tag.toString()), u"young");
  // This rooted copy would keep the object alive, so it is cleared before the last collection,
  // which has to run with the root gone.
  held = nullptr;
  JS_RemoveRoot(cx, &slot);
  slot = nullptr;
  js->ForceGC();
}

TEST_F(ScriptHost, PrivatePointerOnlyOnRegisteredClasses) {
  int marker = 1;
  // With no parent given, the object becomes a property of the global. The key check below shows
  // that the name is enumerable and that its non-ASCII letter survives.
  JS::RootedObject obj(cx, js->AddObjectW(nullptr, u"bound\u00e9", &kCounted, nullptr, 0, nullptr, nullptr));
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(js->GetPrivate(obj), nullptr);
  ASSERT_TRUE(js->SetPrivate(obj, &marker));
  EXPECT_EQ(js->GetPrivate(obj), &marker);
  EXPECT_TRUE(js->EvaluateToBool("Object.keys(this).indexOf('bound\\u00e9') >= 0", "k.js", 1));
  ClearScriptPrivate(obj);
  EXPECT_EQ(js->GetPrivate(obj), nullptr);

  // Objects the engine made (with slots of their own) are never read.
  for (const char* text : {"this", "[1, 2]", "new Map()", "(function () {})", "({})"}) {
    JS::RootedValue v(cx);
    ASSERT_TRUE(js->EvaluateScript(std::string_view(text), "p.js", 1, v.address()));
    EXPECT_EQ(js->GetPrivate(&v.toObject()), nullptr) << text;
    // Setting must be refused as well as reading, because a write could overwrite a slot the
    // engine uses for itself.
    EXPECT_FALSE(js->SetPrivate(&v.toObject(), &marker)) << text;
  }
  EXPECT_EQ(js->GetPrivate(nullptr), nullptr);
}

TEST_F(ScriptHost, NewObjectTakesThePrototypeOfItsClass) {
  // The method table and the class are static because the engine keeps pointers to them for as
  // long as objects of the class exist.
  static const JSFunctionSpec methods[] = {JS_FN("answer",
                                                 [](JSContext*, unsigned, JS::Value* vp) {
                                                   // Only the return value is touched, so an argument
                                                   // count of 0 is enough here.
                                                   JS::CallArgsFromVp(0, vp).rval().setInt32(42);
                                                   return true;
                                                 },
                                                 0, 0),
                                           JS_FS_END};
  static const JSClass cls = {"WithProto", lumen::PrivateClassFlags(), nullptr, nullptr, nullptr, nullptr};
  ASSERT_NE(js->AddClass(nullptr, nullptr, &cls, nullptr, 0, nullptr, methods, nullptr, nullptr), nullptr);
  // No prototype is passed, so it has to be found from the class that AddClass registered. The
  // call to answer succeeds only if that one was used.
  JS::RootedObject obj(cx, js->NewObject(nullptr, &cls, nullptr));
  ASSERT_NE(obj, nullptr);
  JS::RootedValue r(cx);
  EXPECT_TRUE(JS_CallFunctionName(cx, obj, "answer", 0, nullptr, r.address()));
  EXPECT_EQ(r.toInt32(), 42);
}

struct ValueCase {
  const char* text;
  bool truth;
};

TEST_F(ScriptHost, TruthOfValueFollowsTheClassicTaggedReading) {
  // The integers 0 to 3, null and false read as false; every other case, even undefined, NaN and
  // '', reads as true. In the classic engine an integer n was the word 2n + 1, so 3 is 7 and 4 is
  // 9, and the cut falls between them. A result such as 6 / 2 must read like the plain integer 3.
  const ValueCase cases[] = {
      {"true", true},   {"4", true},     {"''", true},    {"({})", true},      {"1.5", true},
      {"undefined", true}, {"-1", true}, {"8 / 2", true}, {"1073741824", true}, {"-0", true},
      {"NaN", true},    {"false", false}, {"null", false}, {"0", false},        {"1", false},
      {"2", false},     {"3", false},    {"6 / 2", false}, {"3.0", false},
  };
  for (const ValueCase& c : cases) {
    JS::RootedValue v(cx);
    ASSERT_TRUE(js->EvaluateScript(std::string_view(c.text), "t.js", 1, v.address()));
    EXPECT_EQ(TruthOfValue(v), c.truth) << c.text;
  }
}

TEST_F(ScriptHost, IntegerReadings) {
  struct Case {
    const char* text;
    bool direct;
    int directValue;
    bool converted;
    int convertedValue;
  };
  // The direct reading accepts only integers. The converting one also takes text and null, rounds
  // 7.5 to 8, and refuses NaN and 1e10 instead of wrapping them.
  const Case cases[] = {
      {"7", true, 7, true, 7},          {"-7", true, -7, true, -7},     {"7.5", false, 0, true, 8},
      {"'12'", false, 0, true, 12},     {"NaN", false, 0, false, 0},    {"1e10", false, 0, false, 0},
      {"null", false, 0, true, 0},      {"'x'", false, 0, false, 0},    {"2147483647", true, 2147483647, true, 2147483647},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    JS::RootedValue v(cx);
    ASSERT_TRUE(js->EvaluateScript(std::string_view(c.text), "i.js", 1, v.address()));
    int direct = -99;
    EXPECT_EQ(DirectInt(v, direct), c.direct);
    // On failure DirectInt leaves its output alone, so -99 survives, while JS_ValueToInt32 writes
    // 0.
    EXPECT_EQ(direct, c.direct ? c.directValue : -99);
    int32_t converted = -99;
    EXPECT_EQ(JS_ValueToInt32(cx, v, &converted), c.converted);
    EXPECT_EQ(converted, c.convertedValue);
    EXPECT_FALSE(JS_IsExceptionPending(cx));
  }
}

TEST_F(ScriptHost, StringsAndArraysTheClassicWay) {
  JS::RootedValue v(cx);
  ASSERT_TRUE(js->EvaluateScript(std::string_view("[10, 'b\\u00e9', {}]"), "a.js", 1, v.address()));
  JSObject* arr = nullptr;
  ASSERT_TRUE(JS_ValueToObject(cx, v, &arr));
  ASSERT_TRUE(JS_IsArrayObject(cx, arr));
  uint32_t length = 0;
  ASSERT_TRUE(JS_GetArrayLength(cx, arr, &length));
  EXPECT_EQ(length, 3u);
  JS::RootedValue element(cx);
  ASSERT_TRUE(JS_GetElement(cx, arr, 1, element.address()));
  EXPECT_EQ(JS_GetStringChars(cx, JS_ValueToString(cx, element)), u"b\u00e9");
  EXPECT_EQ(JS_GetStringBytes(cx, JS_ValueToString(cx, element)), "b\xC3\xA9");

  JS::RootedObject made(cx, JS_NewArrayObject(cx, 0));
  ASSERT_NE(made, nullptr);
  JS::RootedValue text(cx, STRING_TO_JSVAL(JS_NewUCStringCopyZ(cx, u"x")));
  // Setting index 2 of an empty array grows it to length 3 and leaves the first two places as
  // holes.
  ASSERT_TRUE(JS_SetElement(cx, made, 2, text.address()));
  ASSERT_TRUE(JS_GetArrayLength(cx, made, &length));
  EXPECT_EQ(length, 3u);
  EXPECT_FALSE(JS_IsArrayObject(cx, js->GetGlobalObject()));

  // A toString that throws: reported, cleared, null.
  ASSERT_TRUE(js->EvaluateScript(std::string_view("({toString() { throw new Error('no'); }})"), "s.js", 1,
                                 v.address()));
  testing::internal::CaptureStderr();
  EXPECT_EQ(JS_ValueToString(cx, v), nullptr);
  EXPECT_TRUE(Has(testing::internal::GetCapturedStderr(), "no"));
  EXPECT_FALSE(JS_IsExceptionPending(cx));
}

}  // namespace

namespace {

struct ProbeSeen {
  bool constructing = false;
  JSObject* self = nullptr;
  unsigned argc = 0;
};
// The native is a plain function with no place for test data, so it reports through this global.
// The stored object pointer is only compared, never followed.
ProbeSeen g_probe;

JSBool Probe(JSContext* cx, JSObject* thisObj, unsigned argc, JS::Value* argv, JS::Value* rval) {
  g_probe = {JS_IsConstructing(cx), thisObj, argc};
  // A constructor call must hand back an object, so new gets a fresh one whatever the arguments
  // are.
  if (JS_IsConstructing(cx)) {
    *rval = OBJECT_TO_JSVAL(JS_NewPlainObject(cx));
    return true;
  }
  // Classic natives wrote their result into rval; a string here checks that
  // the slot keeps what it is given.
  *rval = argc ? argv[0] : STRING_TO_JSVAL(JS_NewUCStringCopyZ(cx, u"none"));
  return true;
}

TEST_F(ScriptHost, ClassicNativesSeeThisArgumentsAndNew) {
  JS::RootedObject global(cx, js->GetGlobalObject());
  // Native<Probe> adapts the five-parameter form to what the engine calls. Without the constructor
  // flag, new probe() would throw.
  ASSERT_NE(JS_DefineFunction(cx, global, "probe", Native<Probe>, 0, JSFUN_CONSTRUCTOR), nullptr);

  EXPECT_TRUE(js->EvaluateToBool("probe() === 'none'", "n.js", 1));
  EXPECT_FALSE(g_probe.constructing);
  // A call with no object before the dot must still show the native the global as its this.
  EXPECT_EQ(g_probe.self, global.get());

  EXPECT_TRUE(js->EvaluateToBool("var o = {probe: probe}; o.probe(5, 6) === 5", "n.js", 1));
  EXPECT_EQ(g_probe.argc, 2u);
  JS::RootedValue o(cx);
  ASSERT_TRUE(js->EvaluateScript(std::string_view("o"), "n.js", 1, o.address()));
  EXPECT_EQ(g_probe.self, &o.toObject());

  EXPECT_TRUE(js->EvaluateToBool("typeof new probe() === 'object'", "n.js", 1));
  EXPECT_TRUE(g_probe.constructing);
  EXPECT_FALSE(JS_IsConstructing(cx));  // only while the native runs
}

}  // namespace
