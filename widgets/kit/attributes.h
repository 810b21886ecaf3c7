// Named readers for a widget's attributes: the name says the presence rule.
//   Present      the attribute is there, even when empty
//   ...IfPresent read only when present; the target keeps its value otherwise
//   ...IfSet     read only when present and not empty
//   IsTrue       exactly "true"; IsNotFalse: anything but exactly "false"
// Colours go through CLuTools::ColorStrToRGB, integers through wtoi.
#pragma once
#include "host/document/luwidget.h"
#include "host/tools/lutools.h"
#include "platform/base/cstring.h"

namespace fettle::attr {

inline bool Present(const CLuWidget& w, const char16_t* name) { return w.find_Properties(name); }
inline CString Text(const CLuWidget& w, const char16_t* name) { return w.Get(name); }
inline bool IsTrue(const CLuWidget& w, const char16_t* name) { return w.Get(name) == u"true"; }
inline bool IsNotFalse(const CLuWidget& w, const char16_t* name) { return w.Get(name) != u"false"; }
inline int Int(const CLuWidget& w, const char16_t* name) { return platform::wtoi(w.Get(name)); }

inline bool TextIfPresent(const CLuWidget& w, const char16_t* name, CString& out) {
  if (!w.find_Properties(name)) return false;
  out = w.Get(name);
  return true;
}

inline bool IntIfPresent(const CLuWidget& w, const char16_t* name, int& out) {
  if (!w.find_Properties(name)) return false;
  out = platform::wtoi(w.Get(name));
  return true;
}

inline bool IntIfSet(const CLuWidget& w, const char16_t* name, int& out) {
  const CString v = w.Get(name);
  if (v.IsEmpty()) return false;
  out = platform::wtoi(v);
  return true;
}

inline bool ColorIfPresent(const CLuWidget& w, const char16_t* name, COLORREF& out) {
  if (!w.find_Properties(name)) return false;
  out = CLuTools::ColorStrToRGB(w.Get(name));
  return true;
}

inline bool ColorIfSet(const CLuWidget& w, const char16_t* name, COLORREF& out) {
  const CString v = w.Get(name);
  if (v.IsEmpty()) return false;
  out = CLuTools::ColorStrToRGB(v);
  return true;
}

}  // namespace fettle::attr
