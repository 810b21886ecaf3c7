/*
 * Parses page text with pugixml and copies the element tree into MarkupElement values, so callers
 * hold nothing that belongs to pugixml. LoadMarkupFile reads the bytes and passes them to
 * LoadMarkupText, which strips the byte-order mark, parses, checks for a single root named window
 * and lets Converter copy it recursively. Offsets and line numbers refer to the stripped text. A
 * failure empties the root, so a half-built tree does not reach the caller.
 */
#include "host/skin/markup.h"

#include <pugixml.hpp>

#include <algorithm>
#include <vector>

#include "host/skin/textfile.h"

namespace lumen {

// When a name occurs twice the first one wins. An empty value and a missing attribute look alike
// here; hasAttribute tells them apart.
CString MarkupElement::attribute(const CString& name) const {
  for (const auto& [key, value] : attributes)
    if (key == name) return value;
  return CString();
}

bool MarkupElement::hasAttribute(const CString& name) const {
  for (const auto& kv : attributes)
    if (kv.first == name) return true;
  return false;
}

namespace {

bool IsWindowTag(std::string_view tag) {
  // Settles the length first, so the loop below cannot index past the tag.
  if (tag.size() != 6) return false;
  for (std::size_t i = 0; i < 6; ++i) {
    char c = tag[i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != "window"[i]) return false;
  }
  return true;
}

class Converter {
 public:
  Converter(std::string_view text, const std::string& name) : name_(name) {
    // Line starts once, so each element's line is a binary search rather
    // than a count from the top (which made large pages quadratic).
    lineStarts_.push_back(0);
    // Line ends as LineAtOffset counts them: \n, \r\n, or a lone \r.
    for (std::size_t i = 0; i < text.size(); ++i)
      if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
        lineStarts_.push_back(i + 1);
  }

  std::string error;

  int Line(const pugi::xml_node& n) const {
    const std::ptrdiff_t off = n.offset_debug();
    if (off < 0) return 0;
    // Counts the line starts at or before the offset: with starts 0, 5 and 9, offset 5 yields 2
    // and offset 4 yields 1.
    auto it = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), std::size_t(off));
    return int(it - lineStarts_.begin());
  }

  // Recursion is bounded by kMaxMarkupDepth.
  bool Convert(const pugi::xml_node& node, MarkupElement& out, int depth) {
    if (depth > kMaxMarkupDepth) {
      error = name_ + ":" + std::to_string(Line(node)) + ": elements nested deeper than " +
              std::to_string(kMaxMarkupDepth);
      return false;
    }
    out.tag = node.name();
    out.line = Line(node);
    for (const pugi::xml_attribute& a : node.attributes())
      out.attributes.emplace_back(CString::FromUtf8(a.name()), CString::FromUtf8(a.value()));
    std::string text;
    for (const pugi::xml_node& child : node.children()) {
      switch (child.type()) {
        case pugi::node_pcdata:
        case pugi::node_cdata:
          if (out.textLine == 0) out.textLine = Line(child);
          // Pieces are joined with nothing between them: "a", a child element and "c" give "ac".
          text += child.value();
          break;
        case pugi::node_element:
          out.children.emplace_back();
          // The reference to back() stays valid during the call, since the recursion grows only
          // the child's own vector.
          if (!Convert(child, out.children.back(), depth + 1)) return false;
          break;
        default:
          break;
      }
    }
    out.text = CString::FromUtf8(text);
    return true;
  }

 private:
  // Not a copy: the caller's string must outlive the converter.
  const std::string& name_;
  std::vector<std::size_t> lineStarts_;
};

}  // namespace

bool LoadMarkupText(std::string_view utf8, const std::string& name, MarkupElement& root, std::string& error) {
  root = MarkupElement();
  error.clear();
  const std::string_view text = StripUtf8Bom(utf8);
  auto fail = [&](int line, const std::string& message) {
    root = MarkupElement();
    error = name + ":" + std::to_string(line) + ": " + message;
    return false;
  };

  pugi::xml_document doc;
  // Naming the encoding turns off pugixml's own detection.
  const pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!r) {
    if (r.status == pugi::status_no_document_element) return fail(LineAtOffset(text, text.size()), "no root element");
    return fail(LineAtOffset(text, r.offset < 0 ? 0 : std::size_t(r.offset)), r.description());
  }

  Converter c(text, name);
  pugi::xml_node top;
  for (const pugi::xml_node& n : doc.children()) {
    if (n.type() != pugi::node_element) continue;
    // pugixml accepts several top-level elements, so the single root is enforced here.
    if (top) return fail(c.Line(n), std::string("a second root element <") + n.name() + ">");
    top = n;
  }
  if (!top) return fail(LineAtOffset(text, text.size()), "no root element");
  if (!IsWindowTag(top.name()))
    return fail(c.Line(top), std::string("the root element is <") + top.name() + ">, not <window>");
  // The root counts as level 1, so 256 nested levels pass and the 257th fails.
  if (!c.Convert(top, root, 1)) {
    const std::string e = c.error;
    root = MarkupElement();
    error = e;
    return false;
  }
  return true;
}

bool LoadMarkupFile(const CString& path, MarkupElement& root, std::string& error) {
  std::string bytes;
  if (!ReadFileBytes(path, bytes)) {
    root = MarkupElement();
    error = path.ToUtf8() + ": cannot read the file";
    return false;
  }
  return LoadMarkupText(bytes, path.ToUtf8(), root, error);
}

}  // namespace lumen
