/*
 * Checks the plugin from two sides. Some tests load the built module with dlopen and look at its
 * entry table, its exported symbols and the application object that lives as long as the module.
 * The others call the tag table, the widget makers and the script class registration directly.
 * Maker overrides are shared between tests, so the Factory fixture clears them after each one. The
 * registration test needs a back end and a script engine in place before it starts.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "host/document/luwidget.h"
#include "host/plugin_api.h"
#include "host/js/javascript.h"
#include "platform/backend/headless/headless.h"
#include "platform/mfc/mfc.h"
#include "plugin/scriptclasses.h"
#include "plugin/tagtable.h"

namespace {

// The position counts as well as the name: the table is compared index by index, so a tag inserted
// in the middle shifts the ones after it and fails.
const char16_t* const kExpectedTags[28] = {
    u"button", u"checkbox", u"edit", u"static", u"listctrl", u"imageview", u"tabctrl", u"combobox",
    u"group", u"progress", u"menu", u"menubar", u"status", u"panel", u"editspin", u"titlebar",
    u"webwnd", u"link", u"gif", u"radio", u"page", u"column", u"iconlistwnd", u"item",
    u"secureedit", u"standardedit", u"multibutton", u"splitter"};

class LoadedPlugin : public ::testing::Test {
 protected:
  void SetUp() override {
    // RTLD_NOW resolves the functions at load time, so an unresolved one fails here with a dlerror
    // text and not in the middle of a test. RTLD_LOCAL keeps the module's symbols from serving
    // later loads.
    handle_ = dlopen(FETTLE_PLUGIN_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
    entry_ = reinterpret_cast<GetDevOpsFn>(dlsym(handle_, "getdevops"));
    ASSERT_NE(entry_, nullptr);
  }
  void TearDown() override {
    // TearDown also runs when an assertion in SetUp failed, so the handle may still be null.
    if (handle_) dlclose(handle_);
  }
  void* handle_ = nullptr;
  GetDevOpsFn entry_ = nullptr;
};

TEST_F(LoadedPlugin, TableWordsAndTags) {
  const DevOpsTable* t = entry_();
  EXPECT_EQ(t, entry_()) << "the same table on every call";
  EXPECT_EQ(t->leadWord, 0u);
  EXPECT_EQ(t->levelWord, 2u);
  EXPECT_EQ(t->spare1, nullptr);
  EXPECT_EQ(t->spare2, nullptr);
  ASSERT_EQ(t->tagCount(), 28);
  for (int i = 0; i < 28; ++i) EXPECT_EQ(std::u16string(t->tagName(i)), kExpectedTags[i]) << i;
  // Tags have to match in full. The empty string, an unknown name, a trailing space and a null
  // pointer all give null.
  EXPECT_EQ(t->createWidget(u""), nullptr);
  EXPECT_EQ(t->createWidget(u"nosuchtag"), nullptr);
  EXPECT_EQ(t->createWidget(u"button "), nullptr);
  EXPECT_EQ(t->createWidget(nullptr), nullptr);
}

// Only the entry is exported: everything else of ours stays local.
TEST_F(LoadedPlugin, ExportsOnlyTheEntry) {
  // Asks nm for the dynamic symbols that the module itself defines, one per line with address,
  // kind and name.
  std::string cmd = std::string("nm -D --defined-only ") + FETTLE_PLUGIN_FILE;
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char line[512];
  std::set<std::string> names;
  while (fgets(line, sizeof line, p)) {
    std::string s(line);
    auto sp = s.rfind(' ');
    // The name is what follows the last space. The line break that fgets keeps is trimmed off
    // next.
    std::string name = s.substr(sp + 1);
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    // A 64-bit address takes 16 hex digits and a space, which puts the kind letter at index 17. A
    // line too short for that gets '?'.
    char kind = s.size() > 17 ? s[17] : '?';
    // Sections and linker symbols are not ours.
    if (kind == 'A' || name.rfind("_", 0) == 0) continue;
    names.insert(name);
  }
  pclose(p);
  EXPECT_EQ(names, std::set<std::string>{"getdevops"});
}

// A minimal widget of a type known only to this file, so a dynamic_cast can tell whether the
// overridden maker was used.
struct TestWidget : CLuWidget {
  static inline int made = 0;
  TestWidget() { ++made; }
};
CLuWidget* MakeTest() { return new TestWidget; }

class Factory : public ::testing::Test {
 protected:
  // Overrides outlive the call that sets them, so each one is cleared here. Otherwise the
  // agreement test could see a test maker in place of the real table.
  void TearDown() override {
    for (int i = 0; i < fettle::kTagCount; ++i) fettle::OverrideMakerForTest(i, nullptr);
  }
};

TEST_F(Factory, CaseFoldingAndPostSteps) {
  // Each tag gets the test maker, so creation works even for tags whose widget has not been built,
  // and only lookup and the later steps are tested.
  for (int i = 0; i < fettle::kTagCount; ++i) fettle::OverrideMakerForTest(i, &MakeTest);
  struct Case {
    const char16_t* tag;
    int marker;  // menuMarker after creation
  } cases[] = {{u"BUTTON", -1}, {u"Radio", -1}, {u"menu", 1}, {u"MENU", 1}, {u"item", 0},
               {u"Item", 0},    {u"menubar", -1}, {u"column", -1}};
  for (const Case& c : cases) {
    CLuWidget* w = fettle::CreateWidget(c.tag);
    ASSERT_NE(w, nullptr);
    EXPECT_NE(dynamic_cast<TestWidget*>(w), nullptr);
    // After the maker has run, the marker is 1 for menu and 0 for item, in whatever case the tag
    // was written. The other tags here keep -1.
    EXPECT_EQ(w->menuMarker, c.marker);
    delete w;
  }
  // One letter too many and one too few: neither a longer name nor a prefix may match "button".
  EXPECT_EQ(fettle::CreateWidget(u"buttonx"), nullptr);
  EXPECT_EQ(fettle::CreateWidget(u"butto"), nullptr);
}

TEST_F(Factory, FailedAllocationGivesNull) {
  // Index 0 is the button. A maker that returns null must make CreateWidget return null as well,
  // without setting anything on the widget.
  fettle::OverrideMakerForTest(0, [] { return static_cast<CLuWidget*>(nullptr); });
  EXPECT_EQ(fettle::CreateWidget(u"button"), nullptr);
}

// A tag without a built widget yields null, and the two tables agree.
TEST_F(Factory, NotYetAvailableTableAgreesWithMakers) {
  for (int i = 0; i < fettle::kTagCount; ++i) {
    const char16_t* tag = fettle::TagName(i);
    bool missing = fettle::IsNotYetAvailable(tag);
    // The two sources must agree in both directions: a tag is listed as unavailable exactly when
    // it has no maker.
    EXPECT_EQ(missing, fettle::MakerFor(i) == nullptr) << i;
    if (missing) {
      EXPECT_EQ(fettle::CreateWidget(tag), nullptr) << i;
    }
  }
}

}  // namespace

namespace {

// The module's application object comes with the load and goes with the
// unload; its name defaults to the module's.
TEST(PluginApp, LivesWhileTheModuleIsLoaded) {
  // Has to be checked before the load. With an application object already present, the one found
  // later would not prove anything about the module.
  ASSERT_EQ(AfxGetApp(), nullptr) << "the test program has no application object of its own";
  void* h = dlopen(FETTLE_PLUGIN_FILE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(h, nullptr) << dlerror();
  CWinApp* app = AfxGetApp();
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(std::u16string(app->m_pszAppName), u"libfettle");
  // Closing the handle unloads the module, and its application object must disappear with it.
  dlclose(h);
  EXPECT_EQ(AfxGetApp(), nullptr);
}

}  // namespace

namespace {

// init registers the built classes in the host's fixed order, each once,
// and the classes exist on the page's global afterwards.
TEST(PluginInit, RegistersTheBuiltClassesInOrder) {
  // The back end and the script engine must be up first, since registration puts the classes on
  // the engine's global.
  platform::backend::InstallHeadless({640, 480});
  ASSERT_NE(CJavaScript::Create(), nullptr);
  fettle::RegisterScriptClasses();
  int count = 0;
  const char* const* names = fettle::RegisteredClassNames(&count);
  std::vector<std::string> got(names, names + count);
  // Without this check, an empty registration would equal the empty filtered list below and pass.
  EXPECT_FALSE(got.empty());
  // The host's fixed order, every step; the built ones must come in it.
  const std::vector<std::string> order = {
      "JSButton", "JSEdit", "JSListCtrlColumn JSListCtrl", "JSMenu", "JSMenuItem", "JSMenuBar",
      "JSStatic", "JSProgress", "JSCombobox", "JSTabCtrl", "JSTabItem", "JSPanel", "JSTitleBar",
      "JSStatusBarCtrl", "JSCheckBox", "JSGroup", "JSWebWnd", "JSEditSpin", "JSHyperLink",
      "JSListCtrl_ImageView", "JSGif", "JSIconListWnd", "JSSecureEdit", "JSStandardEdit",
      "JSMultiButton", "JSSplitterCtrl"};
  // Picks from the fixed order those steps that were registered. Comparing the result with got
  // catches an unknown name, a wrong order and a duplicate in one go.
  std::vector<std::string> built;
  for (const std::string& n : order)
    if (std::find(got.begin(), got.end(), n) != got.end()) built.push_back(n);
  EXPECT_EQ(got, built) << "only known classes, in the fixed order";
  for (const std::string& step : got)
    for (std::size_t at = 0, end = 0; at < step.size(); at = end + 1) {
      // A step may register several classes, separated by spaces: "JSListCtrlColumn JSListCtrl" is
      // checked as two names. The last name has no space after it and ends with the string.
      end = step.find(' ', at);
      if (end == std::string::npos) end = step.size();
      const std::string n = step.substr(at, end - at);
      EXPECT_TRUE(GetJavaScript()->EvaluateToBool("typeof " + n + " === 'function'", "init.js", 1)) << n;
    }
  CJavaScript::Destroy();
}

}  // namespace

namespace {

// A folder's row that names a tag or class outside the fixed orders would
// never be made or registered; two folders supplying one tag would shadow
// each other.
TEST(WidgetFolders, RowsMatchTheFixedOrders) {
  int steps = 0;
  const char* const* order = fettle::ScriptClassOrder(&steps);
  std::set<std::u16string> tags;
  std::set<std::string> classes;
  // The folder list is closed by a null pointer, not by a count.
  for (const fettle::WidgetFolder* const* f = fettle::BuiltWidgetFolders(); *f; ++f) {
    for (const fettle::WidgetKind& k : (*f)->kinds) {
      SCOPED_TRACE((*f)->name);
      // A row may supply a tag, a script class or both, but each name must come with its function.
      // One without the other fails here.
      EXPECT_EQ(k.tag == nullptr, k.make == nullptr);
      EXPECT_EQ(k.scriptClass == nullptr, k.registerClass == nullptr);
      if (k.tag) {
        bool known = false;
        // Compares the text, not the pointers, because the folder and the table may hold separate
        // copies of the same tag.
        for (int i = 0; i < fettle::TagCount(); ++i) known = known || std::u16string(fettle::TagName(i)) == k.tag;
        EXPECT_TRUE(known) << "a tag outside the tag table";
        // insert reports false in second when the tag is already in the set, which is how a second
        // supplier is found, even in another folder.
        EXPECT_TRUE(tags.insert(k.tag).second) << "a tag supplied twice";
      }
      if (k.scriptClass) {
        // The class text must equal a whole step, so a step naming two classes has to be written
        // here exactly as in the order.
        EXPECT_NE(std::find_if(order, order + steps, [&](const char* s) { return std::string(s) == k.scriptClass; }),
                  order + steps)
            << k.scriptClass << " is not a registration step";
        EXPECT_TRUE(classes.insert(k.scriptClass).second) << "a class registered twice";
      }
    }
  }
}

}  // namespace
