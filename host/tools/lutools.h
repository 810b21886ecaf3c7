// CLuTools: the host's small helpers for widgets (colour text, file names,
// pop-up placement, fills and nine-part pictures, accelerators). All static;
// none touches a window.
#pragma once
#include <string>
#include <string_view>

#include "platform/base/cstring.h"
#include "platform/base/geometry.h"
#include "platform/base/wintypes.h"

class CDC;
class CxImage;
struct ACCEL;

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

  // Fills rect with a colour effect (drawing helpers; a null DC or an empty
  // rectangle draws nothing). Methods:
  //   0  solid colour1
  //   1  left to right colour1 -> colour2      2  top to bottom colour1 -> colour2
  //   3  left to right colour1 -> colour2 -> colour3
  //   4  top to bottom colour1 -> colour2 -> colour3
  //   5  left to right colour3 -> colour1 -> colour2 (raised: light, face, shadow)
  //   6  top to bottom colour3 -> colour1 -> colour2
  //   7  left to right colour1 -> colour2 -> colour1 (pipe)
  //   8  top to bottom colour1 -> colour2 -> colour1
  //   anything else: solid colour1.
  // granularity: the gradient runs in bands of that many pixels (0, 1 smooth).
  // colouring: lightens the whole fill towards white by colouring/255.
  static void FillEffect(HDC dc, int method, const RECT& rect, COLORREF colour1, COLORREF colour2,
                         COLORREF colour3, BYTE granularity, BYTE colouring);
  static void FillEffect(CDC* dc, int method, const RECT& rect, COLORREF colour1, COLORREF colour2,
                         COLORREF colour3, BYTE granularity, BYTE colouring);
  // The colour FillEffect paints at offset `pos` of `length` pixels along its
  // direction (for the solid methods any pos gives colour1).
  static COLORREF EffectColor(int method, int pos, int length, COLORREF colour1, COLORREF colour2,
                              COLORREF colour3, BYTE granularity, BYTE colouring);

  // Nine-part drawing: the picture's corners (marginX wide, marginY high)
  // keep their size, its edges stretch along the rectangle's sides and its
  // middle fills the rest. Margins larger than half the picture are cut to
  // half; when the rectangle is too small for both margins they shrink in
  // proportion. Margins of 0 stretch the whole picture. False when nothing
  // could be drawn (no DC, invalid picture or bitmap, empty rectangle).
  static bool FillExtRect(HDC dc, const RECT& rect, HBITMAP bitmap, int marginY, int marginX);
  static bool FillExtRect(CDC* dc, const RECT& rect, HBITMAP bitmap, int marginY, int marginX);
  // The same with the picture's alpha channel, and four margins; a bottom or
  // right margin of 0 (or less) repeats the top or left one.
  static bool DrawPictureByGDIPlus(HDC dc, const CxImage& picture, const RECT& rect, int marginTop,
                                   int marginLeft, int marginBottom = 0, int marginRight = 0);
  static bool DrawPictureByGDIPlus(CDC* dc, const CxImage& picture, const RECT& rect, int marginTop,
                                   int marginLeft, int marginBottom = 0, int marginRight = 0);
  // A picture file (any format the image library reads).
  static bool DrawPictureByGDIPlus(HDC dc, const CString& file, const RECT& rect, int marginTop = 0,
                                   int marginLeft = 0, int marginBottom = 0, int marginRight = 0);

  // Parses accelerator text ("Ctrl+S", "Ctrl+Shift+F5", "Alt+X", "Del";
  // modifiers Ctrl/Control, Shift, Alt in any order and case, then one key:
  // a letter, a digit, F1-F24, Del/Delete, Ins/Insert, Home, End,
  // PgUp/PageUp, PgDn/PageDown, Up, Down, Left, Right, Esc/Escape,
  // Enter/Return, Tab, Space, Backspace). A letter, digit or Space needs Ctrl
  // or Alt, so that typing is never taken. On success the record is filled
  // and the key is put into g_Haccel for that command, replacing any entry
  // for the same key or the same command; FALSE (nothing changed) for
  // anything else, for command 0 or one above 65535.
  static BOOL AddAccelarate(const CString& text, UINT command, ACCEL* record);
  // The parsing alone.
  static bool ParseAccelerator(const CString& text, ACCEL& out);
};
