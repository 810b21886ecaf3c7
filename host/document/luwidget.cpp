#include "host/document/luwidget.h"

#include <algorithm>

#include "host/js/javascript.h"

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

int CLuWidget::preCreateControl() {
  id = Get(u"id");
  left = platform::wtoi(Get(u"left"));
  top = platform::wtoi(Get(u"top"));
  width = platform::wtoi(Get(u"width"));
  height = platform::wtoi(Get(u"height"));
  CString v = Get(u"visible");
  visible = v != u"false";
  CString e = Get(u"enabled");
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

CString CLuWidget::Get(const CString& name, bool) const {
  for (const auto& [k, v] : attributes_)
    if (k == name) return v;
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
