// Whole-file reads for the text formats the host loads (style sheet,
// language tables, pages, scripts). All of them are UTF-8 on disk.
#pragma once
#include <string>
#include <string_view>

#include "platform/base/cstring.h"

namespace lumen {

// The file's bytes; false when it cannot be opened or read (a folder counts
// as unreadable).
bool ReadFileBytes(const CString& path, std::string& out);

// The text without a leading UTF-8 byte-order mark.
std::string_view StripUtf8Bom(std::string_view text);

// 1-based line of the byte at offset (offsets past the end give the last line).
// "\r\n" and a lone "\r" count as one line break each.
int LineAtOffset(std::string_view text, std::size_t offset);

}  // namespace lumen
