// The page mark-up loader: a page file (XML, UTF-8 with or without a
// byte-order mark) read into a plain tree. It knows nothing of the plug-in's
// tags; it only insists on one root element named "window" (any letter
// case). The standard entities and character references are decoded;
// comments, processing instructions and the document type are ignored.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/cstring.h"

namespace lumen {

struct MarkupElement {
  std::string tag;                                     // as written
  std::vector<std::pair<CString, CString>> attributes;  // in document order
  CString text;       // the element's own text and CDATA, joined (script bodies)
  int line = 0;       // line of the start tag
  int textLine = 0;   // line where text starts; 0 when there is none
  std::vector<MarkupElement> children;

  // The value of the attribute, "" when absent.
  CString attribute(const CString& name) const;
  bool hasAttribute(const CString& name) const;
};

// Elements nested deeper than this are refused (a bound on recursion).
constexpr int kMaxMarkupDepth = 256;

// Read a page. On failure root is left empty and error reads
// "FILE:LINE: message" ("FILE: message" when the file cannot be read).
bool LoadMarkupFile(const CString& path, MarkupElement& root, std::string& error);
// The same for text already in memory; name stands for FILE in errors.
bool LoadMarkupText(std::string_view utf8, const std::string& name, MarkupElement& root, std::string& error);

}  // namespace lumen
