// Language strings: the page's texts in the current language.
//
// A language table is the file <lang folder>/<code>.lang (g_Setting's
// getLangPath() and getLanguage()), UTF-8 with or without a byte-order mark,
// one "key=value" a line:
//  - blank lines and lines whose first visible character is '#' are skipped;
//  - the key is the text before the first '=', trimmed; the value is the rest,
//    trimmed;
//  - in values "\n" stands for a line break, "\t" for a tab and "\\" for a
//    backslash; any other backslash stays as written;
//  - a later line for the same key wins; a line without '=' or with an empty
//    key is ignored with a warning "FILE:LINE: ignored line: WHY" on standard
//    error.
// A key without a translation (or no table at all) stands for itself.
#pragma once
#include "platform/base/cstring.h"

// The text of key in the current language. The table is (re)read whenever
// the language or the language folder of g_Setting differs from the one last
// loaded, so switching language needs nothing more than g_Setting->setLanguage.
// emptyWhenMissing: give "" instead of the key when there is no translation.
CString LoadQuorString(const CString& key, bool emptyWhenMissing = false);
// The same as LoadQuorString(key, false).
CString LoadQuorStringW(const CString& key);

namespace lumen {
// Switch to code (g_Setting->setLanguage) and read its table now; false when
// the table cannot be read (every key then stands for itself).
bool LoadLanguage(const CString& code);
// Read the current table again, e.g. after the file changed.
bool ReloadLanguage();
}  // namespace lumen
