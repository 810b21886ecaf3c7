// GDI: device contexts, pens, brushes, fonts, bitmaps, regions and the
// drawing calls, with Win32 names, values and semantics.
//
// Pixels: every bitmap is a cairo ARGB32 image surface (see surface.h).
// Drawing is done by our own rasteriser on the surface's pixels, so results
// are exact integers as GDI gives them: right/bottom edges are exclusive,
// lines leave out their end point, raster operations act bitwise on RGB and
// every pixel GDI writes is opaque. Text goes through pango at a fixed 96 dpi
// with grey anti-aliasing, slight hinting and hinted (whole-pixel) metrics,
// set in code so pictures do not depend on the user's fontconfig settings
// beyond which font files exist.
//
// Work is bounded by what a surface can show, whatever the arguments:
// blits, lines and text touch only the visible part; coordinates are
// clamped at +-2^28, curved and polygonal shapes are scanned within
// +-65536 of the origin, pens draw at most 1024 pixels wide and fonts at
// most 2048 pixels high.
//
// Index:
//   Structures
//   Constants
//   Device contexts
//   Objects
//   Bitmaps
//   Regions
//   Drawing
//   Text
//   System colours and 3-D drawing
#pragma once
#include "platform/base/base.h"
#include "platform/paint/surface.h"

// ---- Structures ---------------------------------------------------------------
using LPINT = int*;
// The count includes the terminating null, so a face name has room for 31 characters.
inline constexpr int LF_FACESIZE = 32;

// The sign of lfHeight picks the measure: negative asks for the character height, positive for the
// whole cell with internal leading, and 0 for a default size. At 96 dpi a 9-point font is 9 * 96 /
// 72 = 12 pixels, passed as -12.
struct LOGFONTW {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  WCHAR lfFaceName[LF_FACESIZE];
};
using LOGFONT = LOGFONTW;
using LPLOGFONTW = LOGFONTW*;
using LPLOGFONT = LOGFONTW*;

// tmHeight is tmAscent plus tmDescent. Internal leading is already inside the ascent, while
// external leading is extra space that the caller adds between lines.
struct TEXTMETRICW {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  WCHAR tmFirstChar;
  WCHAR tmLastChar;
  WCHAR tmDefaultChar;
  WCHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};
using TEXTMETRIC = TEXTMETRICW;
using LPTEXTMETRICW = TEXTMETRICW*;

// lopnWidth is a POINT, but the pen width is its x; y carries nothing.
struct LOGPEN {
  UINT lopnStyle;
  POINT lopnWidth;
  COLORREF lopnColor;
};
// lbStyle decides how lbHatch is read: an HS_ value for BS_HATCHED, a bitmap handle for
// BS_PATTERN. That is why the field is pointer-sized.
struct LOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  ULONG_PTR lbHatch;
};
// Variable-length: elpStyleEntry is the first of elpNumEntries dash lengths. A pen with four
// entries needs three DWORDs beyond sizeof(EXTLOGPEN), so a buffer of just the struct's size is
// too small for it.
struct EXTLOGPEN {
  DWORD elpPenStyle;
  DWORD elpWidth;
  UINT elpBrushStyle;
  COLORREF elpColor;
  ULONG_PTR elpHatch;
  DWORD elpNumEntries;
  DWORD elpStyleEntry[1];
};

struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
};
using LPBITMAP = BITMAP*;

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
// Byte order is blue, green, red, the reverse of a COLORREF. On a little-endian machine pure red
// reads as 0x00FF0000 here but as 0x000000FF in a COLORREF, so convert the channels and don't
// cast.
struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};
using LPBITMAPINFO = BITMAPINFO*;
// dsBm comes first, so code that knows just BITMAP can read the start of this struct.
struct DIBSECTION {
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;
  DWORD dsBitfields[3];
  HANDLE dshSection;
  DWORD dsOffset;
};

// SourceConstantAlpha scales the whole source, and 255 leaves it unscaled. With AC_SRC_ALPHA in
// AlphaFormat the source pixels carry their own alpha and must have their colours premultiplied by
// it.
struct BLENDFUNCTION {
  BYTE BlendOp;
  BYTE BlendFlags;
  BYTE SourceConstantAlpha;
  BYTE AlphaFormat;
};
using COLOR16 = USHORT;
// Channels are 16 bits wide with the usual 8-bit value in the high byte: 0x80 is passed as 0x8000.
// Forgetting the shift gives a nearly black vertex.
struct TRIVERTEX {
  LONG x;
  LONG y;
  COLOR16 Red;
  COLOR16 Green;
  COLOR16 Blue;
  COLOR16 Alpha;
};
// Both fields are indices into the TRIVERTEX array given to GradientFill, not coordinates.
struct GRADIENT_RECT {
  ULONG UpperLeft;
  ULONG LowerRight;
};
struct GRADIENT_TRIANGLE {
  ULONG Vertex1;
  ULONG Vertex2;
  ULONG Vertex3;
};

struct RGNDATAHEADER {
  DWORD dwSize;
  DWORD iType;
  DWORD nCount;
  DWORD nRgnSize;
  RECT rcBound;
};
// Buffer is the start of rdh.nCount RECTs stored back to back. Three rectangles take 3 *
// sizeof(RECT) bytes after the header, so allocate by the size GetRegionData reports, not by
// sizeof(RGNDATA).
struct RGNDATA {
  RGNDATAHEADER rdh;
  char Buffer[1];
};

// The caller fills in cbSize before the call; uiLengthDrawn is an output, the number of characters
// processed.
struct DRAWTEXTPARAMS {
  UINT cbSize;
  int iTabLength;
  int iLeftMargin;
  int iRightMargin;
  UINT uiLengthDrawn;
};

// ---- Constants ------------------------------------------------------------------
// Object types.
inline constexpr DWORD OBJ_PEN = 1, OBJ_BRUSH = 2, OBJ_DC = 3, OBJ_METADC = 4, OBJ_PAL = 5,
    OBJ_FONT = 6, OBJ_BITMAP = 7, OBJ_REGION = 8, OBJ_METAFILE = 9, OBJ_MEMDC = 10,
    OBJ_EXTPEN = 11, OBJ_ENHMETADC = 12, OBJ_ENHMETAFILE = 13, OBJ_COLORSPACE = 14;

// Stock objects.
inline constexpr int WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, DKGRAY_BRUSH = 3,
    BLACK_BRUSH = 4, NULL_BRUSH = 5, HOLLOW_BRUSH = 5, WHITE_PEN = 6, BLACK_PEN = 7, NULL_PEN = 8,
    OEM_FIXED_FONT = 10, ANSI_FIXED_FONT = 11, ANSI_VAR_FONT = 12, SYSTEM_FONT = 13,
    DEVICE_DEFAULT_FONT = 14, DEFAULT_PALETTE = 15, SYSTEM_FIXED_FONT = 16,
    DEFAULT_GUI_FONT = 17, DC_BRUSH = 18, DC_PEN = 19;

// Pen styles.
inline constexpr int PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4,
    PS_NULL = 5, PS_INSIDEFRAME = 6, PS_USERSTYLE = 7, PS_ALTERNATE = 8, PS_STYLE_MASK = 0xF,
    PS_ENDCAP_ROUND = 0x0, PS_ENDCAP_SQUARE = 0x100, PS_ENDCAP_FLAT = 0x200,
    PS_ENDCAP_MASK = 0xF00, PS_JOIN_ROUND = 0x0, PS_JOIN_BEVEL = 0x1000, PS_JOIN_MITER = 0x2000,
    PS_JOIN_MASK = 0xF000, PS_COSMETIC = 0x0, PS_GEOMETRIC = 0x10000, PS_TYPE_MASK = 0xF0000;

// Brush styles and hatches.
inline constexpr UINT BS_SOLID = 0, BS_NULL = 1, BS_HOLLOW = 1, BS_HATCHED = 2, BS_PATTERN = 3,
    BS_INDEXED = 4, BS_DIBPATTERN = 5, BS_DIBPATTERNPT = 6, BS_PATTERN8X8 = 7,
    BS_DIBPATTERN8X8 = 8;
inline constexpr int HS_HORIZONTAL = 0, HS_VERTICAL = 1, HS_FDIAGONAL = 2, HS_BDIAGONAL = 3,
    HS_CROSS = 4, HS_DIAGCROSS = 5;

// Background modes, ROP2 codes, poly fill modes, stretch modes, mapping modes.
inline constexpr int TRANSPARENT = 1, OPAQUE = 2;
// Each code is one more than a four-bit truth table, and Rop2 in internal.h subtracts that one.
// R2_COPYPEN is 13, so the table is 12 = 1100, which keeps P&~D and P&D and yields P. R2_XORPEN is
// 7, so 6 = 0110 keeps ~P&D and P&~D, the exclusive or. Renumbering these would change what is
// drawn.
inline constexpr int R2_BLACK = 1, R2_NOTMERGEPEN = 2, R2_MASKNOTPEN = 3, R2_NOTCOPYPEN = 4,
    R2_MASKPENNOT = 5, R2_NOT = 6, R2_XORPEN = 7, R2_NOTMASKPEN = 8, R2_MASKPEN = 9,
    R2_NOTXORPEN = 10, R2_NOP = 11, R2_MERGENOTPEN = 12, R2_COPYPEN = 13, R2_MERGEPENNOT = 14,
    R2_MERGEPEN = 15, R2_WHITE = 16;
// ALTERNATE fills points with an odd number of edge crossings, WINDING those with a nonzero
// winding count. A square traced twice in the same direction is empty under ALTERNATE (two
// crossings) and filled under WINDING (count 2).
inline constexpr int ALTERNATE = 1, WINDING = 2;
inline constexpr int BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4,
    STRETCH_ANDSCANS = 1, STRETCH_ORSCANS = 2, STRETCH_DELETESCANS = 3, STRETCH_HALFTONE = 4;
// One logical unit is one pixel with y growing downwards, so mapping a point needs just an offset
// and no scaling.
inline constexpr int MM_TEXT = 1;

// Text alignment.
inline constexpr UINT TA_NOUPDATECP = 0, TA_UPDATECP = 1, TA_LEFT = 0, TA_RIGHT = 2,
    TA_CENTER = 6, TA_TOP = 0, TA_BOTTOM = 8, TA_BASELINE = 24, TA_RTLREADING = 256;
// Failure can't be 0 here, because 0 is a valid alignment: TA_LEFT | TA_TOP.
inline constexpr UINT GDI_ERROR = 0xFFFFFFFF;

// Raster operations.
inline constexpr DWORD SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6,
    SRCINVERT = 0x00660046, SRCERASE = 0x00440328, NOTSRCCOPY = 0x00330008,
    NOTSRCERASE = 0x001100A6, MERGECOPY = 0x00C000CA, MERGEPAINT = 0x00BB0226,
    PATCOPY = 0x00F00021, PATPAINT = 0x00FB0A09, PATINVERT = 0x005A0049,
    DSTINVERT = 0x00550009, BLACKNESS = 0x00000042, WHITENESS = 0x00FF0062,
    NOMIRRORBITMAP = 0x80000000, CAPTUREBLT = 0x40000000;

// AlphaBlend and GradientFill.
inline constexpr BYTE AC_SRC_OVER = 0x00, AC_SRC_ALPHA = 0x01;
// The mode also tells GradientFill how to read its untyped mesh: as GRADIENT_RECT for the two
// rectangle modes, as GRADIENT_TRIANGLE for the third.
inline constexpr ULONG GRADIENT_FILL_RECT_H = 0, GRADIENT_FILL_RECT_V = 1,
    GRADIENT_FILL_TRIANGLE = 2;

// Regions.
inline constexpr int ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3,
    RGN_ERROR = 0;
inline constexpr int RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5;
inline constexpr DWORD RDH_RECTANGLES = 1;

// Bitmaps.
inline constexpr DWORD BI_RGB = 0, BI_BITFIELDS = 3;
inline constexpr UINT DIB_RGB_COLORS = 0, DIB_PAL_COLORS = 1;

// Fonts.
inline constexpr LONG FW_DONTCARE = 0, FW_THIN = 100, FW_EXTRALIGHT = 200, FW_LIGHT = 300,
    FW_NORMAL = 400, FW_REGULAR = 400, FW_MEDIUM = 500, FW_SEMIBOLD = 600, FW_DEMIBOLD = 600,
    FW_BOLD = 700, FW_EXTRABOLD = 800, FW_HEAVY = 900, FW_BLACK = 900;
inline constexpr BYTE ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, SYMBOL_CHARSET = 2,
    OEM_CHARSET = 255;
inline constexpr BYTE OUT_DEFAULT_PRECIS = 0, OUT_TT_PRECIS = 4, CLIP_DEFAULT_PRECIS = 0,
    DEFAULT_QUALITY = 0, DRAFT_QUALITY = 1, PROOF_QUALITY = 2, NONANTIALIASED_QUALITY = 3,
    ANTIALIASED_QUALITY = 4, CLEARTYPE_QUALITY = 5;
// TMPF_FIXED_PITCH reads backwards: set in tmPitchAndFamily, it means the font has variable pitch.
// FIXED_PITCH has the same value 1 but is a request in LOGFONT and means what it says. The FF_
// families sit in the high four bits, so mask before comparing.
inline constexpr BYTE DEFAULT_PITCH = 0, FIXED_PITCH = 1, VARIABLE_PITCH = 2, FF_DONTCARE = 0,
    FF_ROMAN = 16, FF_SWISS = 32, FF_MODERN = 48, FF_SCRIPT = 64, FF_DECORATIVE = 80,
    TMPF_FIXED_PITCH = 1, TMPF_VECTOR = 2, TMPF_TRUETYPE = 4;

// ExtTextOut.
inline constexpr UINT ETO_OPAQUE = 0x0002, ETO_CLIPPED = 0x0004, ETO_GLYPH_INDEX = 0x0010,
    ETO_RTLREADING = 0x0080, ETO_IGNORELANGUAGE = 0x1000;

// DrawText.
inline constexpr UINT DT_TOP = 0x0, DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2,
    DT_VCENTER = 0x4, DT_BOTTOM = 0x8, DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20,
    DT_EXPANDTABS = 0x40, DT_TABSTOP = 0x80, DT_NOCLIP = 0x100, DT_EXTERNALLEADING = 0x200,
    DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800, DT_INTERNAL = 0x1000, DT_EDITCONTROL = 0x2000,
    DT_PATH_ELLIPSIS = 0x4000, DT_END_ELLIPSIS = 0x8000, DT_MODIFYSTRING = 0x10000,
    DT_RTLREADING = 0x20000, DT_WORD_ELLIPSIS = 0x40000, DT_NOFULLWIDTHCHARBREAK = 0x80000,
    DT_HIDEPREFIX = 0x100000, DT_PREFIXONLY = 0x200000;

// GetDeviceCaps.
inline constexpr int DRIVERVERSION = 0, TECHNOLOGY = 2, HORZSIZE = 4, VERTSIZE = 6,
    HORZRES = 8, VERTRES = 10, BITSPIXEL = 12, PLANES = 14, NUMBRUSHES = 16, NUMPENS = 18,
    NUMFONTS = 22, NUMCOLORS = 24, ASPECTX = 40, ASPECTY = 42, ASPECTXY = 44, RASTERCAPS = 38,
    LOGPIXELSX = 88, LOGPIXELSY = 90, SIZEPALETTE = 104, NUMRESERVED = 106, COLORRES = 108,
    PHYSICALWIDTH = 110, PHYSICALHEIGHT = 111, VREFRESH = 116, DESKTOPVERTRES = 117,
    DESKTOPHORZRES = 118, SHADEBLENDCAPS = 120;
// A value reported for TECHNOLOGY, not a DrawText flag, although it shares the DT_ prefix and the
// value of DT_CENTER.
inline constexpr int DT_RASDISPLAY = 1;
inline constexpr int RC_BITBLT = 1, RC_BITMAP64 = 8, RC_DI_BITMAP = 0x80, RC_DIBTODEV = 0x200,
    RC_STRETCHBLT = 0x800, RC_STRETCHDIB = 0x2000;
inline constexpr int SB_CONST_ALPHA = 1, SB_PIXEL_ALPHA = 2, SB_GRAD_RECT = 0x10;

// DrawEdge.
inline constexpr UINT BDR_RAISEDOUTER = 0x1, BDR_SUNKENOUTER = 0x2, BDR_RAISEDINNER = 0x4,
    BDR_SUNKENINNER = 0x8, BDR_OUTER = 0x3, BDR_INNER = 0xC, BDR_RAISED = 0x5, BDR_SUNKEN = 0xA,
    EDGE_RAISED = 0x5, EDGE_SUNKEN = 0xA, EDGE_ETCHED = 0x6, EDGE_BUMP = 0x9;
// The side bits combine by OR: BF_RECT is 1 + 2 + 4 + 8 = 0xF. The larger values change how the
// edge is drawn or, with BF_ADJUST, what happens to the caller's rectangle.
inline constexpr UINT BF_LEFT = 0x1, BF_TOP = 0x2, BF_RIGHT = 0x4, BF_BOTTOM = 0x8,
    BF_TOPLEFT = 0x3, BF_TOPRIGHT = 0x6, BF_BOTTOMLEFT = 0x9, BF_BOTTOMRIGHT = 0xC, BF_RECT = 0xF,
    BF_DIAGONAL = 0x10, BF_MIDDLE = 0x800, BF_SOFT = 0x1000, BF_ADJUST = 0x2000,
    BF_FLAT = 0x4000, BF_MONO = 0x8000;

// DrawFrameControl.
inline constexpr UINT DFC_CAPTION = 1, DFC_MENU = 2, DFC_SCROLL = 3, DFC_BUTTON = 4,
    DFC_POPUPMENU = 5;
// The low values are reused between control types: 0x1 is minimise for DFC_CAPTION, a check mark
// for DFC_MENU and the down arrow for DFC_SCROLL. They mean something only together with the type
// argument. The bits from 0x100 up are modifiers that can be added to them.
inline constexpr UINT DFCS_CAPTIONCLOSE = 0x0, DFCS_CAPTIONMIN = 0x1, DFCS_CAPTIONMAX = 0x2,
    DFCS_CAPTIONRESTORE = 0x3, DFCS_CAPTIONHELP = 0x4, DFCS_MENUARROW = 0x0,
    DFCS_MENUCHECK = 0x1, DFCS_MENUBULLET = 0x2, DFCS_MENUARROWRIGHT = 0x4,
    DFCS_SCROLLUP = 0x0, DFCS_SCROLLDOWN = 0x1, DFCS_SCROLLLEFT = 0x2, DFCS_SCROLLRIGHT = 0x3,
    DFCS_SCROLLCOMBOBOX = 0x5, DFCS_SCROLLSIZEGRIP = 0x8, DFCS_SCROLLSIZEGRIPRIGHT = 0x10,
    DFCS_BUTTONCHECK = 0x0, DFCS_BUTTONRADIOIMAGE = 0x1, DFCS_BUTTONRADIOMASK = 0x2,
    DFCS_BUTTONRADIO = 0x4, DFCS_BUTTON3STATE = 0x8, DFCS_BUTTONPUSH = 0x10,
    DFCS_INACTIVE = 0x100, DFCS_PUSHED = 0x200, DFCS_CHECKED = 0x400, DFCS_TRANSPARENT = 0x800,
    DFCS_HOT = 0x1000, DFCS_ADJUSTRECT = 0x2000, DFCS_FLAT = 0x4000, DFCS_MONO = 0x8000;

// ---- Device contexts --------------------------------------------------------------
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
// Pushes a copy of the DC's state, clip region included, and returns its level, 1 for the first
// save. 0 means failure.
int SaveDC(HDC hdc);
// A positive savedDC names a level from SaveDC, a negative one counts back from the top. After
// three saves, -1 undoes the last, while 1 returns to the first and discards the two above it as
// well.
BOOL RestoreDC(HDC hdc, int savedDC);
// Returns the object that was selected before. Keep it and select it back before deleting yours.
// For a region the result is a region type instead of a handle.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj);
HGDIOBJ GetCurrentObject(HDC hdc, UINT type);
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
// The mode governs the gaps of a hatch brush as well as text cells: under TRANSPARENT they keep
// what was there, under OPAQUE they take the background colour.
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
// The colour lives in the DC, not in the brush, so it shows just while the stock DC_BRUSH is in
// use, and SaveDC and RestoreDC carry it along.
COLORREF SetDCBrushColor(HDC hdc, COLORREF color);
COLORREF SetDCPenColor(HDC hdc, COLORREF color);
int SetROP2(HDC hdc, int rop2);
int GetROP2(HDC hdc);
// Replaces the whole flag word. The values overlap: TA_CENTER (6) contains TA_RIGHT's bit and
// TA_BASELINE (24) contains TA_BOTTOM's, so mask the group and compare rather than test one bit.
UINT SetTextAlign(HDC hdc, UINT align);
UINT GetTextAlign(HDC hdc);
int SetPolyFillMode(HDC hdc, int mode);
int GetPolyFillMode(HDC hdc);
int SetStretchBltMode(HDC hdc, int mode);
int GetStretchBltMode(HDC hdc);
int SetMapMode(HDC hdc, int mode);  // MM_TEXT only
int GetMapMode(HDC hdc);
// Device position is logical plus viewport origin minus window origin. With viewport (10, 20) and
// window origin (3, 5), logical (0, 0) lands on device (7, 15).
BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old);
BOOL GetViewportOrgEx(HDC hdc, LPPOINT org);
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT old);
// This origin is subtracted, so raising x moves the drawing left, the opposite of the viewport
// origin. Scrolling code can use either, but mixing up the sign scrolls the wrong way.
BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT old);
BOOL GetWindowOrgEx(HDC hdc, LPPOINT org);
BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, LPPOINT old);
BOOL LPtoDP(HDC hdc, LPPOINT pts, int count);
BOOL DPtoLP(HDC hdc, LPPOINT pts, int count);
// Hatches and patterns are tiled from this origin rather than from the corner of the shape, so
// neighbouring fills join without a seam.
BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT old);
BOOL GetBrushOrgEx(HDC hdc, LPPOINT org);
BOOL GetCurrentPositionEx(HDC hdc, LPPOINT pt);
HWND WindowFromDC(HDC hdc);
int GetDeviceCaps(HDC hdc, int index);

// Clipping. Clip regions are in device units; rectangles in logical units.
int SelectClipRgn(HDC hdc, HRGN rgn);
// mode is one of the RGN_ codes. The DC keeps its own region, so the caller still owns rgn. A null
// rgn with RGN_COPY removes the clip.
int ExtSelectClipRgn(HDC hdc, HRGN rgn, int mode);
// Can just narrow the clip, so bracket it with SaveDC and RestoreDC to widen it again. The result
// is a region type: NULLREGION is a success that leaves nothing to draw on, and 0 is the error.
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
int OffsetClipRgn(HDC hdc, int dx, int dy);
// Gives the bounding box in logical units. For a COMPLEXREGION it also covers pixels that drawing
// can't reach.
int GetClipBox(HDC hdc, LPRECT rect);
// Unlike its neighbours this returns no region type: 1 when a clip was copied into rgn, 0 when the
// DC has none, -1 on error. rgn must already exist.
int GetClipRgn(HDC hdc, HRGN rgn);
BOOL PtVisible(HDC hdc, int x, int y);
BOOL RectVisible(HDC hdc, const RECT* rect);

// ---- Objects ------------------------------------------------------------------------
HGDIOBJ GetStockObject(int index);
BOOL DeleteObject(HGDIOBJ obj);  // fails for an object selected into a live DC
DWORD GetObjectType(HGDIOBJ obj);
// The type of object decides what is written to out: LOGFONTW for a font, BITMAP or, given enough
// room, DIBSECTION for a DIB section. The result is the number of bytes, 0 on failure.
int GetObjectW(HGDIOBJ obj, int size, LPVOID out);
// The names without W are inline functions, not macros, so a class member with the same name is
// left untouched by the preprocessor.
inline int GetObject(HGDIOBJ obj, int size, LPVOID out) { return GetObjectW(obj, size, out); }

HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* lp);
// style packs line style, end cap, join and type into one word. PS_GEOMETRIC | PS_ENDCAP_FLAT |
// PS_DASH is 0x10201, and masking with PS_STYLE_MASK gives back 1, PS_DASH. The styles array
// belongs to PS_USERSTYLE.
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* lb, DWORD styleCount, const DWORD* styles);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
// The brush holds a private copy of the pixels, so bmp may be changed or deleted afterwards
// without affecting it.
HBRUSH CreatePatternBrush(HBITMAP bmp);
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb);
// The font is resolved on first use, and fontconfig picks the family. A face that isn't installed
// therefore doesn't show up as an error here; GetTextFaceW tells what was chosen.
HFONT CreateFontIndirectW(const LOGFONTW* lf);
inline HFONT CreateFontIndirect(const LOGFONTW* lf) { return CreateFontIndirectW(lf); }
HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCWSTR face);
inline HFONT CreateFont(int height, int width, int escapement, int orientation, int weight,
                        DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                        DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                        DWORD pitchAndFamily, LPCWSTR face) {
  return CreateFontW(height, width, escapement, orientation, weight, italic, underline, strikeOut,
                     charSet, outPrecision, clipPrecision, quality, pitchAndFamily, face);
}

// ---- Bitmaps ---------------------------------------------------------------------------
// Bitmaps are 32-bit colour or 1-bit monochrome (kept as black/white ARGB32).
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
// Rows in bits are padded to 16 bits: a monochrome row 17 pixels wide takes 4 bytes, not 3. DIB
// rows are padded to 32 bits instead.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
HBITMAP CreateBitmapIndirect(const BITMAP* bm);
// 32-bit BI_RGB only. For a top-down DIB (negative biHeight) *bits points at the
// cairo surface's own pixels (rows width*4 bytes apart); for a bottom-up DIB it
// points at a buffer in Windows row order that GDI calls on the bitmap read
// before and write back after they run.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* bmi, UINT usage, void** bits, HANDLE section,
                         DWORD offset);
int GetDIBits(HDC hdc, HBITMAP bmp, UINT start, UINT lines, LPVOID bits, BITMAPINFO* bmi, UINT usage);
int SetDIBits(HDC hdc, HBITMAP bmp, UINT start, UINT lines, const void* bits, const BITMAPINFO* bmi,
              UINT usage);
LONG GetBitmapBits(HBITMAP bmp, LONG size, LPVOID bits);
LONG SetBitmapBits(HBITMAP bmp, DWORD size, const void* bits);
BOOL GetBitmapDimensionEx(HBITMAP bmp, SIZE* size);
BOOL GdiFlush();

// ---- Regions ---------------------------------------------------------------------------
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
// w and h are the full width and height of the corner ellipse, so a corner radius of 4 is passed
// as 8.
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int w, int h);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
HRGN CreateEllipticRgnIndirect(const RECT* rect);
HRGN CreatePolygonRgn(const POINT* pts, int count, int fillMode);
// pts holds the polygons one after another and counts splits them: {4, 3} reads seven points.
// Under ALTERNATE a polygon inside another cuts a hole.
HRGN CreatePolyPolygonRgn(const POINT* pts, const INT* counts, int polyCount, int fillMode);
// dest must be an existing region and may be one of the sources. RGN_DIFF is src1 minus src2, so
// order matters there; RGN_COPY ignores src2.
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
int OffsetRgn(HRGN rgn, int dx, int dy);
BOOL PtInRegion(HRGN rgn, int x, int y);
BOOL RectInRegion(HRGN rgn, const RECT* rect);
int GetRgnBox(HRGN rgn, LPRECT rect);
BOOL EqualRgn(HRGN a, HRGN b);
BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);
// Called with null data it returns the size needed, so callers ask once, allocate, and call again.
DWORD GetRegionData(HRGN rgn, DWORD size, RGNDATA* data);
BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH brush);
// The border lies inside the region: w is the thickness of its vertical sides, h of its horizontal
// ones. A 10 x 10 region with w = 2 and h = 1 keeps a 6 x 8 interior unpainted.
BOOL FrameRgn(HDC hdc, HRGN rgn, HBRUSH brush, int w, int h);
BOOL PaintRgn(HDC hdc, HRGN rgn);
BOOL InvertRgn(HDC hdc, HRGN rgn);

// ---- Drawing ------------------------------------------------------------------------------
// FillRect also takes (HBRUSH)(COLOR_x + 1), a system colour.
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
// Draws a border one pixel thick with the brush; the DC's pen plays no part.
int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush);
BOOL InvertRect(HDC hdc, const RECT* rect);
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int w, int h);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
// The two radial points give directions from the centre, not end points on the curve. The slice
// runs counter-clockwise from the first to the second.
BOOL Pie(HDC hdc, int left, int top, int right, int bottom, int xr1, int yr1, int xr2, int yr2);
BOOL Arc(HDC hdc, int left, int top, int right, int bottom, int xr1, int yr1, int xr2, int yr2);
BOOL Polygon(HDC hdc, const POINT* pts, int count);
BOOL Polyline(HDC hdc, const POINT* pts, int count);
BOOL PolyPolygon(HDC hdc, const POINT* pts, const INT* counts, int polyCount);
BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old);
// The end point is left unpainted but becomes the current position. From (0, 0), LineTo(5, 0)
// paints x = 0 to 4 and the next LineTo starts at x = 5, so a shared corner is painted once, which
// matters under R2_XORPEN.
BOOL LineTo(HDC hdc, int x, int y);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC hdc, int x, int y);
// Bits 16 to 23 of rop are a truth table indexed by pattern (4), source (2) and destination (1),
// as in Rop3. SRCCOPY has 0xCC, whose set bits 2, 3, 6 and 7 are those with the source bit, so the
// result is S. SRCAND has 0x88, bits 3 and 7, giving S & D.
BOOL BitBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int x1, int y1, DWORD rop);
BOOL StretchBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int x1, int y1, int cx1, int cy1,
                DWORD rop);
// There is no source, so rop must not depend on one. PATCOPY and PATINVERT combine just the
// current brush and the destination.
BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop);
BOOL AlphaBlend(HDC dst, int x, int y, int cx, int cy, HDC src, int x1, int y1, int cx1, int cy1,
                BLENDFUNCTION blend);
BOOL TransparentBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int x1, int y1, int cx1, int cy1,
                    UINT transparent);
BOOL GradientFill(HDC hdc, const TRIVERTEX* vertices, ULONG nVertices, void* mesh, ULONG nMesh,
                  ULONG mode);

// ---- Text ------------------------------------------------------------------------------------
BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR str, int count);
inline BOOL TextOut(HDC hdc, int x, int y, LPCWSTR str, int count) { return TextOutW(hdc, x, y, str, count); }
// dx replaces the font's own advances and needs one entry per character. With ETO_OPAQUE and a
// count of 0 the call simply fills rect with the background colour.
BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR str, UINT count,
                 const INT* dx);
inline BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR str, UINT count,
                       const INT* dx) {
  return ExtTextOutW(hdc, x, y, options, rect, str, count, dx);
}
// DT_MODIFYSTRING writes the shortened text back; the buffer needs room for
// four more characters, as on the original platform.
int DrawTextW(HDC hdc, LPCWSTR str, int count, LPRECT rect, UINT format);
// A count of -1 means str is null-terminated. With DT_CALCRECT nothing is drawn and rect is
// resized to fit the text, so pass a copy if the original is still needed.
inline int DrawText(HDC hdc, LPCWSTR str, int count, LPRECT rect, UINT format) {
  return DrawTextW(hdc, str, count, rect, format);
}
int DrawTextExW(HDC hdc, LPWSTR str, int count, LPRECT rect, UINT format, DRAWTEXTPARAMS* params);
inline int DrawTextEx(HDC hdc, LPWSTR str, int count, LPRECT rect, UINT format, DRAWTEXTPARAMS* params) {
  return DrawTextExW(hdc, str, count, rect, format, params);
}
BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR str, int count, SIZE* size);
inline BOOL GetTextExtentPoint32(HDC hdc, LPCWSTR str, int count, SIZE* size) {
  return GetTextExtentPoint32W(hdc, str, count, size);
}
inline BOOL GetTextExtentPointW(HDC hdc, LPCWSTR str, int count, SIZE* size) {
  return GetTextExtentPoint32W(hdc, str, count, size);
}
inline BOOL GetTextExtentPoint(HDC hdc, LPCWSTR str, int count, SIZE* size) {
  return GetTextExtentPoint32W(hdc, str, count, size);
}
// dx receives running totals, not single widths, and needs count entries. Advances of 7, 5 and 8
// give 7, 12, 20; with maxExtent 15, fit is 2, while size still measures the whole string.
BOOL GetTextExtentExPointW(HDC hdc, LPCWSTR str, int count, int maxExtent, LPINT fit, LPINT dx, SIZE* size);
inline BOOL GetTextExtentExPoint(HDC hdc, LPCWSTR str, int count, int maxExtent, LPINT fit, LPINT dx,
                                 SIZE* size) {
  return GetTextExtentExPointW(hdc, str, count, maxExtent, fit, dx, size);
}
BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* tm);
inline BOOL GetTextMetrics(HDC hdc, TEXTMETRICW* tm) { return GetTextMetricsW(hdc, tm); }
int GetTextFaceW(HDC hdc, int count, LPWSTR face);
inline int GetTextFace(HDC hdc, int count, LPWSTR face) { return GetTextFaceW(hdc, count, face); }
// last is inclusive, so widths needs last - first + 1 entries: 'A' to 'C' writes three.
BOOL GetCharWidth32W(HDC hdc, UINT first, UINT last, LPINT widths);
inline BOOL GetCharWidth32(HDC hdc, UINT first, UINT last, LPINT widths) {
  return GetCharWidth32W(hdc, first, last, widths);
}
inline BOOL GetCharWidthW(HDC hdc, UINT first, UINT last, LPINT widths) {
  return GetCharWidth32W(hdc, first, last, widths);
}
inline BOOL GetCharWidth(HDC hdc, UINT first, UINT last, LPINT widths) {
  return GetCharWidth32W(hdc, first, last, widths);
}

// ---- System colours and 3-D drawing ------------------------------------------------------------
// One fixed classic colour scheme.
DWORD GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);  // permanent brushes
// An edge is an outer and an inner line, one BDR_ bit for each. EDGE_ETCHED (0x6) is a sunken
// outer plus a raised inner line. With BF_ADJUST rect is shrunk to the space left inside.
BOOL DrawEdge(HDC hdc, LPRECT rect, UINT edge, UINT flags);
BOOL DrawFocusRect(HDC hdc, const RECT* rect);  // XOR: a second call removes it
BOOL DrawFrameControl(HDC hdc, LPRECT rect, UINT type, UINT state);

namespace platform::paint {

// CDC::Draw3dRect and CDC::FillSolidRect, without touching the DC's colours.
void FillSolidRect(HDC hdc, const RECT& rect, COLORREF color);
// Paints a one-pixel border, topLeft on the left and top sides and bottomRight on the other two,
// and leaves the interior alone.
void Draw3dRect(HDC hdc, const RECT& rect, COLORREF topLeft, COLORREF bottomRight);
// The screen size GetDeviceCaps reports (HORZRES/VERTRES); the window layer sets it.
void SetScreenSize(SIZE size);
// True when hdc is a live DC handle.
bool IsDC(HDC hdc);

}  // namespace platform::paint
