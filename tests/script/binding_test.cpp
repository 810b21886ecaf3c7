/*
 * Exercises the glue between script objects and widgets: an object carries a widget pointer in its
 * private slot, the widget points back through scriptObject, and ownedByScript tells whether the
 * script side deletes it. A global environment creates the script host once and registers three
 * classes; the tests then run short scripts through the Binding fixture and inspect the widgets
 * from the host side. The native methods look up their widget at the time of the call and leave
 * the result alone when there is none, which scripts see as undefined. Script globals outlive a
 * test, so several tests clear theirs and force a collection, with TestWidget::live showing what
 * was destroyed.
 */
#include "script/binding.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Returning an AssertionResult makes a failed EXPECT_TRUE print both the text and the part it
// lacks, where a bool would print neither.
testing::AssertionResult Has(const std::string& text, const std::string& part) {
  if (text.find(part) != std::string::npos) return testing::AssertionSuccess();
  return testing::AssertionFailure() << '"' << text << "\" lacks \"" << part << '"';
}

// Widgets put a window class first, so the CLuWidget base is not at the
// start of the object; the test widget does the same.
struct FirstBase {
  virtual ~FirstBase() = default;
  // With a vtable pointer and seven ints in front, the CLuWidget part has a nonzero offset. A
  // pointer stored as one type and read back as the other without adjustment would land in here.
  int pad[7] = {};
};

class TestWidget : public FirstBase, public CLuWidget {
 public:
  TestWidget() { ++live; }
  ~TestWidget() override { --live; }

  // Constructions less destructions. Tests compare it with a value taken beforehand, not with
  // zero, since widgets of earlier tests may still await collection.
  static inline int live = 0;
  static inline bool failAllocation = false;
  // The nothrow form below hides the global operator new for this class, so a plain `new
  // TestWidget` needs this one declared too.
  static void* operator new(std::size_t n) { return ::operator new(n); }
  // A nothrow new-expression that gets null skips the constructor, so a simulated failure leaves
  // live unchanged. Plain `new TestWidget` does not pass through here and ignores the switch.
  static void* operator new(std::size_t n, const std::nothrow_t& t) noexcept {
    return failAllocation ? nullptr : ::operator new(n, t);
  }
  static void operator delete(void* p) noexcept { ::operator delete(p); }

  bool flag = false;
  TestWidget* adopted = nullptr;
};

class OtherWidget : public CLuWidget {};

constinit const fettle::ScriptClass kJSX{"JSX"};
constinit const fettle::ScriptClass kJSY{"JSY"};
constinit const fettle::ScriptClass kJSCol{"JSCol"};

JSBool SetLabel(JSContext* cx, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value* rval) {
  auto* w = fettle::WidgetOf<TestWidget>(cx, obj, kJSX);
  CString text;
  // Returning true means the call itself succeeded. Without a widget or a usable string, rval is
  // not written and the script gets undefined rather than an exception.
  if (!w || !fettle::ArgString(cx, argc, argv, 0, text)) return true;
  w->Put(u"label", text);
  fettle::ResultBool(rval, true);
  return true;
}

JSBool Label(JSContext* cx, JSObject* obj, unsigned, JS::Value*, JS::Value* rval) {
  if (auto* w = fettle::WidgetOf<TestWidget>(cx, obj, kJSX)) fettle::ResultString(cx, rval, w->Get(u"label"));
  return true;
}

JSBool SetFlag(JSContext* cx, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value* rval) {
  auto* w = fettle::WidgetOf<TestWidget>(cx, obj, kJSX);
  if (!w) return true;
  w->flag = fettle::ArgBool(argc, argv, 0);
  fettle::ResultBool(rval, true);
  return true;
}

JSBool Adopt(JSContext* cx, JSObject* obj, unsigned argc, JS::Value* argv, JS::Value* rval) {
  auto* w = fettle::WidgetOf<TestWidget>(cx, obj, kJSX);
  if (!w) return true;
  // The result is stored even when it is null, so a rejected argument clears an earlier adopted
  // pointer. The pointer is only borrowed: the destructor does not delete it.
  w->adopted = fettle::ArgWidget<TestWidget>(cx, argc, argv, 0, kJSX);
  fettle::ResultBool(rval, w->adopted != nullptr);
  return true;
}

// The engine reads the table up to JS_FS_END, which must stay last. The number is the declared
// argument count; a native still has to check argc.
const JSFunctionSpec kMethods[] = {
    JS_FN("SetLabel", Native<SetLabel>, 1, 0), JS_FN("Label", Native<Label>, 0, 0),
    JS_FN("SetFlag", Native<SetFlag>, 1, 0),   JS_FN("Adopt", Native<Adopt>, 1, 0),
    JS_FS_END,
};
const JSFunctionSpec kNoMethods[] = {JS_FS_END};

class BindingEnv : public testing::Environment {
 public:
  // The host comes first because the classes are registered in it.
  void SetUp() override {
    ASSERT_NE(CJavaScript::Create(), nullptr);
    ASSERT_NE(fettle::RegisterClass(kJSX, fettle::Construct<TestWidget, kJSX>, kMethods, true), nullptr);
    ASSERT_NE(fettle::RegisterClass(kJSY, fettle::Construct<OtherWidget, kJSY>, kNoMethods, false), nullptr);
    ASSERT_NE(fettle::RegisterClass(kJSCol, nullptr, kNoMethods, true), nullptr);
  }
  void TearDown() override { CJavaScript::Destroy(); }
};
// The initializer runs before main, so the environment is known before the tests start; gtest
// takes ownership of it.
const auto* g_env = testing::AddGlobalTestEnvironment(new BindingEnv);

class Binding : public testing::Test {
 protected:
  // Evaluated anew for each test, after the environment's SetUp has made the host. cx is read
  // through js, so js must stay declared before it.
  CJavaScript* js = GetJavaScript();
  JSContext* cx = js->GetJsContext();

  bool run(const std::string& text) { return js->EvaluateScript(std::string_view(text), "binding.js", 1); }
  bool check(const std::string& text) { return js->EvaluateToBool(text, "binding.js", 1); }
  // Evaluates the name as a script and gives null both when that fails and when the value is no
  // object. Rooting ends with v, so the result is good only while something else, such as the
  // script variable, keeps the object alive.
  JSObject* global(const char* name) {
    JS::RootedValue v(cx);
    if (!js->EvaluateScript(std::string_view(name), "binding.js", 1, v.address()) || !v.isObject()) return nullptr;
    return &v.toObject();
  }
  // A host-made widget bound as a global, as CreateScriptObject does it.
  TestWidget* hostWidget(const char16_t* id) {
    auto* w = new TestWidget;
    // The id has to be set before the object is made, because it is the global's name and a widget
    // without one gets no object.
    w->id = id;
    fettle::CreateWidgetObject(w, kJSX, kMethods);
    return w;
  }
};

TEST_F(Binding, ConstructorWithAndWithoutNewMakesAScriptOwnedWidget) {
  for (const char* form : {"new JSX()", "JSX()"}) {
    SCOPED_TRACE(form);
    int before = TestWidget::live;
    ASSERT_TRUE(run(std::string("var made = ") + form + ";"));
    EXPECT_EQ(TestWidget::live, before + 1);
    JSObject* obj = global("made");
    auto* w = fettle::WidgetOf<TestWidget>(obj, kJSX);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->ownedByScript);
    EXPECT_EQ(w->scriptObject, obj);
    EXPECT_EQ(w->getwindow(), nullptr);
    EXPECT_TRUE(check("made instanceof JSX && made.SetLabel('hi') === true && made.Label() == 'hi'"));
    EXPECT_EQ(w->Get(u"label"), u"hi");

    // This drops the last script reference, so the collection destroys the object and its widget
    // with it; obj and w must not be used afterwards.
    ASSERT_TRUE(run("made = null;"));
    js->ForceGC();
    EXPECT_EQ(TestWidget::live, before);
  }
}

TEST_F(Binding, CollectedObjectOfAHostWidgetLeavesTheWidgetAlive) {
  TestWidget* w = hostWidget(u"bound");
  ASSERT_NE(w->scriptObject, nullptr);
  EXPECT_FALSE(w->ownedByScript);
  EXPECT_TRUE(check("bound.SetLabel('x') === true"));
  EXPECT_EQ(w->Get(u"label"), u"x");

  int before = TestWidget::live;
  // Only the object goes here. The collection has to clear w->scriptObject, or the widget would
  // keep a dangling pointer.
  ASSERT_TRUE(run("delete bound;"));
  js->ForceGC();
  EXPECT_EQ(TestWidget::live, before);
  EXPECT_EQ(w->scriptObject, nullptr);
  delete w;  // the host's own delete must not reach the collected object
}

TEST_F(Binding, MethodsOnAnObjectWhoseWidgetIsGoneDoNothing) {
  TestWidget* w = hostWidget(u"gone");
  // The second variable keeps the object reachable after its widget is deleted, so obj can still
  // be examined below.
  ASSERT_TRUE(run("var kept = gone;"));
  JSObject* obj = w->scriptObject;
  delete w;
  EXPECT_EQ(js->GetPrivate(obj), nullptr);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(check("kept.SetLabel('y') === undefined && kept.Label() === undefined && kept.SetFlag(true) === "
                    "undefined"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  js->ForceGC();
}

TEST_F(Binding, WidgetArgumentMustBeALiveWidgetOfTheExpectedClass) {
  TestWidget* gone = hostWidget(u"goneArg");
  ASSERT_TRUE(run("var x = new JSX(); var other = new JSX(); var dead = goneArg;"));
  delete gone;
  auto* x = fettle::WidgetOf<TestWidget>(global("x"), kJSX);
  ASSERT_NE(x, nullptr);
  auto* other = fettle::WidgetOf<TestWidget>(global("other"), kJSX);

  // The null cases cover another class, plain values, the prototype, an object that merely
  // inherits from a real one, and an object whose widget was deleted.
  const std::pair<const char*, TestWidget*> cases[] = {
      {"other", other},          {"x", x},          {"new JSY()", nullptr}, {"({})", nullptr},
      {"5", nullptr},            {"'s'", nullptr},  {"undefined", nullptr}, {"JSX.prototype", nullptr},
      {"Object.create(other)", nullptr},            {"dead", nullptr},
  };
  for (const auto& [arg, expected] : cases) {
    SCOPED_TRACE(arg);
    // Preset to a pointer that matches neither null nor a real widget, so an Adopt call that
    // stored nothing fails in each case.
    x->adopted = reinterpret_cast<TestWidget*>(&x->pad);
    EXPECT_TRUE(check(std::string("x.Adopt(") + arg + ") === " + (expected ? "true" : "false")));
    EXPECT_EQ(x->adopted, expected);
  }
  // A method whose `this` is of another class does not act either.
  EXPECT_TRUE(check("JSX.prototype.SetLabel.call(new JSY(), 'z') === undefined"));
  ASSERT_TRUE(run("x = other = dead = null;"));
  js->ForceGC();
}

TEST_F(Binding, BooleanArgumentsUseTheClassicReading) {
  ASSERT_TRUE(run("var f = new JSX();"));
  auto* w = fettle::WidgetOf<TestWidget>(global("f"), kJSX);
  ASSERT_NE(w, nullptr);
  // This is not the script's own truthiness: 1 reads as false while 4 and 'no' read as true. The
  // last case is a call without an argument.
  const std::pair<const char*, bool> cases[] = {{"true", true}, {"4", true},  {"'no'", true},  {"false", false},
                                                {"0", false},   {"1", false}, {"null", false}, {"", false}};
  for (const auto& [arg, expected] : cases) {
    // Starting from the opposite value shows that the call really wrote the flag.
    w->flag = !expected;
    EXPECT_TRUE(check(std::string("f.SetFlag(") + arg + ") === true")) << arg;
    EXPECT_EQ(w->flag, expected) << arg;
  }
  ASSERT_TRUE(run("f = null;"));
  js->ForceGC();
}

TEST_F(Binding, ConstructorThatCannotAllocateFailsCleanly) {
  int before = TestWidget::live;
  TestWidget::failAllocation = true;
  for (const char* form : {"new JSX()", "JSX()"}) {
    testing::internal::CaptureStderr();
    // Checks in this loop are non-fatal so that the reset below is reached; the static switch
    // would otherwise stay on for later tests.
    EXPECT_FALSE(run(form)) << form;
    EXPECT_TRUE(Has(testing::internal::GetCapturedStderr(), "out of memory")) << form;
    EXPECT_EQ(TestWidget::live, before);
  }
  TestWidget::failAllocation = false;
  js->ForceGC();  // the objects made before the failure carry no widget
  EXPECT_TRUE(check("new JSX() instanceof JSX"));
  js->ForceGC();
}

TEST_F(Binding, ClassWithoutConstructorMakesNoWidgets) {
  int before = TestWidget::live;
  testing::internal::CaptureStderr();
  // The results are ignored, so the call may fail or not; what counts is that no TestWidget
  // appears and the host still evaluates scripts afterwards.
  run("new JSCol()");
  run("JSCol()");
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(TestWidget::live, before);
  EXPECT_TRUE(check("1 == 1"));
}

TEST_F(Binding, EventsCallTheHandlerNamedByTheAttributeNow) {
  TestWidget* w = hostWidget(u"firer");
  // The slots of fired are: this is the widget's object, first argument, second argument, this is
  // the global object.
  ASSERT_TRUE(run("var fired = null;"
                  "function onFire(n, s) { fired = [this === firer, n, s, this === globalThis]; }"));
  struct Case {
    const char* what;
    const char16_t* handler;
    bool called;
  };
  const Case cases[] = {
      {"named handler", u"onFire", true},
      {"no handler", u"", false},
      {"handler that does not exist", u"noSuchHandler", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(run("fired = null;"));
    // The attribute changes between firings on the same widget, so a handler remembered from an
    // earlier round would be caught.
    w->Put(u"onfire", c.handler);
    testing::internal::CaptureStderr();
    EXPECT_EQ(fettle::FireEvent(w, u"onfire", u"is", 5, CString(u"five")), c.called);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(check("fired !== null && fired[0] && fired[1] === 5 && fired[2] === 'five'"), c.called);
  }
  w->Put(u"onfire", u"onFire");
  // A null object makes the global object `this`, and the empty format passes no arguments, hence
  // the undefined in fired[1].
  EXPECT_TRUE(fettle::FireEventWithThis(w, nullptr, u"onfire", u""));
  EXPECT_TRUE(check("fired[3] && fired[1] === undefined"));
  // The narrow variant takes UTF-8: the bytes C3 A9 reach the script as the single character
  // U+00E9.
  EXPECT_TRUE(fettle::FireEventA(w, w->scriptObject, u"onfire", "s", "h\xC3\xA9"));
  EXPECT_TRUE(check("fired[0] && fired[1] === 'h\\u00e9'"));
  delete w;
}

TEST_F(Binding, RootedWidgetObjectSurvivesCollection) {
  auto* w = new TestWidget;
  w->id = u"rooted";
  ASSERT_NE(fettle::CreateWidgetObject(w, kJSX, kMethods, true), nullptr);
  // With the global gone, the root requested by the last argument above is what keeps the object
  // alive.
  ASSERT_TRUE(run("delete rooted;"));
  js->ForceGC();
  ASSERT_NE(w->scriptObject, nullptr);
  // The slot holds the CLuWidget address, which differs from the TestWidget address, so the cast
  // matters in this comparison.
  EXPECT_EQ(js->GetPrivate(w->scriptObject), static_cast<CLuWidget*>(w));
  fettle::UnrootScriptObject(w);
  EXPECT_FALSE(js->IsRooted(&w->scriptObject));
  js->ForceGC();
  EXPECT_EQ(w->scriptObject, nullptr);
  delete w;
}

TEST_F(Binding, WidgetWithoutIdGetsNoObject) {
  // A stack widget works here because no script object is made for it.
  TestWidget w;
  EXPECT_EQ(fettle::CreateWidgetObject(&w, kJSX, kMethods), nullptr);
  EXPECT_EQ(w.scriptObject, nullptr);
}

}  // namespace
