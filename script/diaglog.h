// The diagnostic log: the only record of a badly called script method.
// Records go to <temp folder>/<host module file name>.1.log; past 8192 bytes
// the file moves to .2.log and the next record starts a new .1.log.
#pragma once
#include <source_location>
#include <string>

#include "platform/base/cstring.h"

namespace fettle {

// Appends `text` and a newline. Text longer than 1023 characters is cut.
// Always reports success: the log never fails visibly.
bool WriteDiagLogText(const CString& text);

template <class... A> bool WriteDiagLog(const char16_t* fmt, const A&... a) {
  CString s;
  s.Format(fmt, a...);
  return WriteDiagLogText(s);
}

// One record of a bad call: a header naming the source file and line of the
// failed check, the local time and the thread's last error, then an empty line.
void DiagLogBadCall(std::source_location where = std::source_location::current());

// The log file's path, or "" when none can be formed (exposed for tests).
std::string DiagLogPath(int generation);

}  // namespace fettle
