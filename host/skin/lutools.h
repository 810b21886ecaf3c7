// CLuTools: the host's small helpers for widgets (colour text, file names,
// pop-up placement). All static; none touches a window.
#pragma once
#include <string>
#include <string_view>

#include "platform/base/cstring.h"
#include "platform/base/geometry.h"
#include "platform/base/wintypes.h"

class CLuTools {
 public:
  // Colour text to a COLORREF. White space around the text is ignored and
  // letters may be of either case. Accepted forms:
  //   "#rrggbb", "#rgb"           hexadecimal; each "#rgb" digit is doubled
  //   "rgb(r, g, b)", "r, g, b"    decimal components, clamped to 0..255
  //   "12345"                      a decimal COLORREF value (0x00bbggrr), up to 4294967295
  //   black white red green lime blue yellow cyan aqua magenta fuchsia gray
  //   grey silver maroon navy olive purple teal orange   (the web colours)
  // Anything else gives 0 (black).
  static COLORREF ColorStrToRGB(const char16_t* text);
  static COLORREF ColorStrToRGB(const std::u16string& text) { return ColorStrToRGB(std::u16string_view(text)); }
  static COLORREF ColorStrToRGB(const CString& text) { return ColorStrToRGB(std::u16string_view(text.str())); }
  static COLORREF ColorStrToRGB(std::u16string_view text);
  // The same, telling whether the text was a colour at all.
  static bool ParseColor(std::u16string_view text, COLORREF& out);

  // Each of red, green and blue replaced by 255 minus itself.
  static COLORREF InvertColor(COLORREF c) { return ~c & 0x00FFFFFF; }

  // True when path names an existing file or folder.
  static bool FileExist(const CString& path);
  // Removes from a file name what a file name cannot hold on either platform
  // the pages come from: \ / : * ? " < > | and control characters. True when
  // something was removed (name is then the corrected text).
  static bool NormalFileName(CString& name);
  // The folder part of a path, without the trailing separator ("a/b/c.png"
  // gives "a/b"; "c.png" gives ""; "/c.png" gives "/"). '/' and '\' both
  // separate.
  static CString GetFilePath(const CString& path);
  // The name part without its extension ("a/b/c.tar.png" gives "c.tar"; a
  // name that only starts with a dot, ".cfg", keeps it).
  static CString GetFileNameNoExt(const CString& path);
  // A lower-case copy.
  static CString LowCase(const CString& text);

  // Pop-up placement on the work area (the screen minus panels; the host sets
  // it, 0,0,1920,1080 until then).
  static void SetWorkArea(const RECT& area);
  static RECT GetWorkArea();
  // Which edge of the work area the rectangle crosses: 0 none, 4 the bottom
  // (checked first, so a caller can place the pop-up above its anchor
  // instead), else 1 the left, 3 the right, 2 the top. Null gives 0.
  static int NeedAdjustPos(const CRect* rect);
  // Moves the rectangle, keeping its size, so that it lies on the work area;
  // one larger than the work area is aligned with its left or top edge.
  // Returns what NeedAdjustPos gave for the rectangle as passed.
  static int AdjustPos(CRect* rect);
};
