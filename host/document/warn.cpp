/*
 * Writes warnings to standard error under one process-wide file name, which stays "page" until
 * SetWarningFile replaces it, and holds the tables of attribute names. The widget overload of Warn
 * only looks up a line and forwards to the other, so both share one format.
 */
#include "host/document/warn.h"

#include <cstdio>

#include "host/document/luwidget.h"

namespace lumen {
namespace {
std::string g_file = "page";
}

void SetWarningFile(const std::string& file) { g_file = file; }
const std::string& WarningFile() { return g_file; }

void Warn(int line, const std::string& text) {
  if (line > 0) std::fprintf(stderr, "%s:%d: %s\n", g_file.c_str(), line, text.c_str());
  else std::fprintf(stderr, "%s: %s\n", g_file.c_str(), text.c_str());
  std::fflush(stderr);
}

// A null widget is accepted and warns without a line.
void Warn(const CLuWidget* widget, const std::string& text) { Warn(widget ? widget->sourceLine : 0, text); }

// The match is case-sensitive and by prefix alone: "onclick" and an unknown "onfoo" pass,
// "OnClick" and a bare "on" do not.
bool IsEventAttribute(const CString& name) {
  const std::u16string& n = name.str();
  return (n.size() > 2 && n[0] == u'o' && n[1] == u'n') || n == u"KillFocus";
}

const char16_t* const* CommonAttributes() {
  static const char16_t* const names[] = {
      u"id",          u"left",        u"top",        u"width",           u"height",     u"visible",
      u"enabled",     u"font-family", u"font-size",  u"font-weight",     u"font-style", u"text-decoration",
      u"font-color",  nullptr,
  };
  return names;
}

// Leaves out the names CommonAttributes lists, such as "id" and "width", so a complete lookup
// needs both tables.
const char16_t* const* AnyWidgetAttributes() {
  // What the built widgets and the page window read (docs/widgets.md).
  static const char16_t* const names[] = {
      u"accelerate", u"background-color", u"background-image", u"border", u"border-color", u"checked",
      u"coloring", u"defbutton", u"disable-color", u"disabletext-color", u"drawmethod", u"enable",
      u"fillmode", u"forceopennotify", u"granularity", u"image", u"KillFocus", u"label", u"leftmargin", u"maxchar",
      u"maxheight", u"multiline", u"normalizefilename", u"number", u"onchange", u"onclick", u"ondbclick",
      u"ondoubleclick", u"onrightclick", u"passwordchar", u"readonly", u"rightmargin", u"selbar-color",
      u"seltext-color", u"shadow", u"shadow-color", u"shadow-offsetx", u"shadow-offsety",
      u"show-focus-rect", u"sizetocontent", u"sizetoimage", u"text", u"text-align", u"text-color",
      u"text-floodflag", u"textposx", u"textposy", u"tile-x", u"tile-y", u"title", u"tooltip-text",
      u"topmargin", u"translucence", u"transparent", u"type", u"warningcontent", u"warningtitle",
      nullptr,
  };
  return names;
}

}  // namespace lumen
