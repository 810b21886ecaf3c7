#include "host/document/luwidget.h"

#include <algorithm>

#include "host/document/warn.h"
#include "host/js/javascript.h"
#include "host/skin/language.h"
#include "host/tools/lutools.h"
#include "host/skin/skincss.h"
#include "host/tools/autofont.h"

CLuWidget::CLuWidget() = default;

CLuWidget::~CLuWidget() {
  // A script object may outlive a host-owned widget: clear its pointer so a
  // later method call or finalize never reaches this memory. A script-owned
  // widget is being deleted by its own finalize hook, which clears it.
  if (scriptObject && !ownedByScript) ClearScriptPrivate(scriptObject);
  for (CLuWidget* child : children_) {
    child->parent = nullptr;
    if (!child->ownedByScript) delete child;
  }
  if (parent) parent->RemoveChild(this);
}

void* CLuWidget::getwindow() { return parent ? parent->getwindow() : nullptr; }

CLuWindow* CLuWidget::getContainWindow() { return parent ? parent->getContainWindow() : nullptr; }

CLuWidget* CLuWidget::getRootWindow() {
  CLuWidget* w = this;
  while (w->parent) w = w->parent;
  return w;
}

namespace {

// The attribute as a number within [low, high]; a value beyond them gives
// the nearest limit and a warning.
int Bounded(const CLuWidget& w, const char16_t* name, int low, int high) {
  const CString text = w.Get(name, true);
  // Read as atoi does, but wide enough to see values past int.
  const std::u16string& s = text.str();
  std::size_t i = 0;
  while (i < s.size() && (s[i] == u' ' || s[i] == u'\t' || s[i] == u'\n' || s[i] == u'\r')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
  long long v = 0;
  for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) v = std::min<long long>(v * 10 + (s[i] - u'0'), 1LL << 40);
  if (negative) v = -v;
  if (v >= low && v <= high) return int(v);
  const int used = v < low ? low : high;
  lumen::Warn(&w, platform::Utf16ToUtf8(name) + "=\"" + text.ToUtf8() + "\" is beyond " + std::to_string(low) + ".." +
                      std::to_string(high) + "; " + std::to_string(used) + " is used");
  return used;
}

}  // namespace

int CLuWidget::preCreateControl() {
  id = Get(u"id", true);
  left = Bounded(*this, u"left", lumen::kMinCoordinate, lumen::kMaxCoordinate);
  top = Bounded(*this, u"top", lumen::kMinCoordinate, lumen::kMaxCoordinate);
  width = Bounded(*this, u"width", 0, lumen::kMaxExtent);
  height = Bounded(*this, u"height", 0, lumen::kMaxExtent);
  CString v = Get(u"visible", true);
  visible = v != u"false";
  CString e = Get(u"enabled", true);
  enabled = e != u"false";
  return 0;
}

int CLuWidget::CreateControl() { return 0; }

// The host calls CreateControl then CreateChildControl on the page window;
// each widget's children are created the same way, parents first, so a
// child's window always has its parent's window to live in.
int CLuWidget::CreateChildControl() {
  for (CLuWidget* child : children_) {
    child->CreateControl();
    child->CreateChildControl();
  }
  return 0;
}

int CLuWidget::DoLayout() { return 0; }

int CLuWidget::CalculateLayout() {
  if (layoutWidth == 0) layoutWidth = width;
  if (layoutHeight == 0) layoutHeight = height;
  return 0;
}

int CLuWidget::LoadScript() { return 0; }
int CLuWidget::LoadSkin() { return LoadSkin(true, true); }
int CLuWidget::LoadSkin(bool, bool) { return 0; }
int CLuWidget::RefreshLanguage() { return 0; }

int CLuWidget::CreateScriptObject() {
  // Parents define their object first; children then define theirs on it.
  for (CLuWidget* child : children_) child->CreateScriptObject();
  return 0;
}

void CLuWidget::setScriptObject(JSObject* obj) { scriptObject = obj; }
JSObject* CLuWidget::getScriptObject() { return scriptObject; }
CRgn* CLuWidget::getInvalidateRgn() { return invalidRgn; }
CDC* CLuWidget::getBackDC() { return nullptr; }
const char16_t* const* CLuWidget::AttributesRead() const { return nullptr; }

namespace {

// Attributes whose values are never language keys.
bool Structural(const CString& name) {
  if (lumen::IsEventAttribute(name)) return true;
  const std::u16string& n = name.str();
  return n == u"id" || n == u"left" || n == u"top" || n == u"width" || n == u"height" || n == u"visible" ||
         n == u"enabled";
}

}  // namespace

CString CLuWidget::Get(const CString& name, bool raw) const {
  for (const auto& [k, v] : attributes_)
    if (k == name) return raw || v.IsEmpty() || Structural(name) ? v : LoadQuorString(v);
  return CString();
}

bool CLuWidget::find_Properties(const CString& name) const {
  return std::any_of(attributes_.begin(), attributes_.end(), [&](const auto& kv) { return kv.first == name; });
}

void CLuWidget::Put(const CString& name, const CString& value) {
  for (auto& [k, v] : attributes_)
    if (k == name) {
      v = value;
      return;
    }
  attributes_.emplace_back(name, value);
}

CLuWidget* CLuWidget::GetChild(int index) const {
  if (index < 0 || index >= int(children_.size())) return nullptr;
  return children_[std::size_t(index)];
}

void CLuWidget::AddChild(CLuWidget* child) {
  if (!child || child == this) return;
  if (child->parent) child->parent->RemoveChild(child);
  child->parent = this;
  children_.push_back(child);
}

void CLuWidget::RemoveChild(CLuWidget* child) {
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end()) return;
  children_.erase(it);
  child->parent = nullptr;
}

// The widget's attribute, else the key of its skin rule.
static CString FontSetting(const CLuWidget& w, const char16_t* key) {
  CString v = w.Get(key);
  if (v.IsEmpty() && g_SkinCss)
    if (const UStyleHints* h = g_SkinCss->getStyleHints(w.styleClass)) v = h->getStyle(key);
  return v.Trim();
}

void CLuWidget::InitFontObject(CAutoFont* font) {
  if (!font) return;
  // The widget made the font from its own font-family; the skin's applies
  // only when the mark-up gives none.
  if (Get(u"font-family").IsEmpty()) font->SetFaceName(FontSetting(*this, u"font-family"));
  const CString sizeText = FontSetting(*this, u"font-size");
  const int size = platform::wtoi(sizeText);
  if (size > 0 && size <= 1000) font->SetHeight(-size);
  else if (!sizeText.IsEmpty())
    lumen::Warn(this, "font-size \"" + sizeText.ToUtf8() + "\" is beyond 1..1000; the default size is kept");
  const CString weight = FontSetting(*this, u"font-weight");
  if (platform::wcsicmp(weight, u"bold") == 0) font->SetBold(true);
  else if (platform::wcsicmp(weight, u"normal") == 0) font->SetBold(false);
  else if (const int n = platform::wtoi(weight); n >= 1 && n <= 1000) font->SetWeight(n);
  const CString style = FontSetting(*this, u"font-style");
  if (!style.IsEmpty()) font->SetItalic(platform::wcsicmp(style, u"italic") == 0);
  const CString decoration = FontSetting(*this, u"text-decoration");
  if (!decoration.IsEmpty()) font->SetUnderline(platform::wcsicmp(decoration, u"underline") == 0);
  COLORREF color = 0;
  if (CLuTools::ParseColor(FontSetting(*this, u"font-color").str(), color)) font->SetFontColor(color);
}
