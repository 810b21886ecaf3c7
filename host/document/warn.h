// Warnings a page author can act on: "FILE:LINE: text" on standard error.
// They never stop the page.
#pragma once
#include <string>

#include "platform/base/cstring.h"

class CLuWidget;

namespace lumen {

// The page file that warnings name (Page::Load sets it).
void SetWarningFile(const std::string& file);
const std::string& WarningFile();
// "FILE:LINE: text" ("FILE: text" without a line).
void Warn(int line, const std::string& text);
// The widget's element line; a widget made by script has none.
void Warn(const CLuWidget* widget, const std::string& text);

// True for attributes naming an event handler: on... and KillFocus.
bool IsEventAttribute(const CString& name);

// Attributes every widget reads, and every attribute some widget the host
// knows of reads; both end with a null entry.
const char16_t* const* CommonAttributes();
const char16_t* const* AnyWidgetAttributes();

}  // namespace lumen
