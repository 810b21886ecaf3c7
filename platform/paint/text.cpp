// Text through pango: fonts from LOGFONTW, metrics, TextOut/ExtTextOut and
// DrawText with its line breaking, ellipses and '&' prefixes.
//
// One pango context at 96 dpi with fixed font options (grey anti-aliasing,
// slight hinting, hinted metrics so advances are whole pixels). DrawText
// builds its list of lines once and both measures (DT_CALCRECT) and draws
// from that list, so the two always agree. Glyphs are rendered into an A8
// mask and blended into the DC's pixels in its text colour, opaque.
//
// Index:
//   Fonts
//   Layouts
//   Caches
//   TextOut / ExtTextOut
//   DrawText
//   Measuring
//
// Our headers first: glib defines TRUE and FALSE as macros.
#include "platform/paint/internal.h"

#include <pango/pangocairo.h>

#include <climits>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// ---- Fonts -----------------------------------------------------------------------------

namespace platform::paint {

FontObj::~FontObj() {
  if (desc) pango_font_description_free(desc);
}

namespace {

struct TextEngine {
  PangoFontMap* map = nullptr;
  PangoContext* ctx = nullptr;
  TextEngine() {
    map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    if (!map) map = pango_cairo_font_map_new();
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map), 96.0);
    ctx = pango_font_map_create_context(map);
    cairo_font_options_t* opts = cairo_font_options_create();
    cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_ON);
    cairo_font_options_set_subpixel_order(opts, CAIRO_SUBPIXEL_ORDER_DEFAULT);
    pango_cairo_context_set_font_options(ctx, opts);
    cairo_font_options_destroy(opts);
    pango_cairo_context_set_resolution(ctx, 96.0);
    pango_context_set_round_glyph_positions(ctx, TRUE);
    pango_context_set_language(ctx, pango_language_from_string("en"));
  }
};

TextEngine& Engine() {
  static auto* e = new TextEngine;  // kept for the process: fonts outlive exit handlers
  return *e;
}

// UTF-16 to UTF-8 with the byte offset of every UTF-16 index (size n + 1).
std::string ToUtf8(const std::u16string& s, std::vector<int>* offsets = nullptr) {
  std::string out;
  out.reserve(s.size());
  if (offsets) offsets->assign(s.size() + 1, 0);
  for (size_t i = 0; i < s.size(); ++i) {
    if (offsets) (*offsets)[i] = int(out.size());
    char32_t c = s[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
      if (offsets) (*offsets)[i] = int(out.size());
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    if (c == 0) c = ' ';
    if (c < 0x80) out += char(c);
    else if (c < 0x800) { out += char(0xC0 | (c >> 6)); out += char(0x80 | (c & 0x3F)); }
    else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12)); out += char(0x80 | ((c >> 6) & 0x3F)); out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18)); out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F)); out += char(0x80 | (c & 0x3F));
    }
  }
  if (offsets) (*offsets)[s.size()] = int(out.size());
  return out;
}

std::u16string FaceOf(const LOGFONTW& lf) {
  std::u16string s;
  for (int i = 0; i < LF_FACESIZE && lf.lfFaceName[i]; ++i) s += lf.lfFaceName[i];
  return s;
}

// Sizes beyond any use (and beyond what the font rasteriser takes) are clamped.
constexpr double kMaxEm = 2048.0;

PangoFontDescription* DescFor(FontObj* f, double emPx) {
  const LOGFONTW& lf = f->lf;
  std::string face = ToUtf8(FaceOf(lf));
  BYTE pitch = lf.lfPitchAndFamily;
  const char* fallback = "DejaVu Sans";
  if ((pitch & 3) == FIXED_PITCH || (pitch & 0xF0) == FF_MODERN) fallback = "DejaVu Sans Mono";
  else if ((pitch & 0xF0) == FF_ROMAN) fallback = "DejaVu Serif";
  // fontconfig substitutes a face it lacks; the family list keeps a sensible
  // default when the face is empty or unknown.
  std::string family = face.empty() ? std::string(fallback) : face + "," + fallback;
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, family.c_str());
  int weight = lf.lfWeight <= 0 ? 400 : std::clamp<int>(lf.lfWeight, 100, 1000);
  pango_font_description_set_weight(d, PangoWeight(weight));
  pango_font_description_set_style(d, lf.lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_font_description_set_absolute_size(d, std::clamp(emPx, 1.0, kMaxEm) * PANGO_SCALE);
  return d;
}

}  // namespace

void EnsureFontMeasured(FontObj* f) {
  if (f->measured) return;
  TextEngine& e = Engine();
  LONG h = f->lf.lfHeight;
  double em = std::clamp(h < 0 ? -double(h) : h == 0 ? 12.0 : double(h), 1.0, kMaxEm);
  PangoFontDescription* d = DescFor(f, em);
  auto measure = [&](PangoFontDescription* desc, int& asc, int& dsc, int& ave, std::u16string& fam) {
    PangoFont* font = pango_font_map_load_font(e.map, e.ctx, desc);
    if (!font) { asc = int(em * 0.8 + 0.5); dsc = int(em * 0.2 + 0.5); ave = int(em / 2); return; }
    PangoFontMetrics* m = pango_font_get_metrics(font, nullptr);
    asc = PANGO_PIXELS_CEIL(pango_font_metrics_get_ascent(m));
    dsc = PANGO_PIXELS_CEIL(pango_font_metrics_get_descent(m));
    ave = std::max(1, PANGO_PIXELS(pango_font_metrics_get_approximate_char_width(m)));
    pango_font_metrics_unref(m);
    PangoFontDescription* real = pango_font_describe(font);
    const char* fname = pango_font_description_get_family(real);
    fam.clear();
    if (fname) fam = Utf8ToUtf16(fname);
    pango_font_description_free(real);
    g_object_unref(font);
  };
  int asc, dsc, ave;
  measure(d, asc, dsc, ave, f->family);
  if (h > 0 && asc + dsc > 0 && asc + dsc != h) {
    // A positive height is the cell height: scale the em to fit it.
    em = std::clamp(em * h / double(asc + dsc), 1.0, kMaxEm);
    pango_font_description_free(d);
    d = DescFor(f, em);
    measure(d, asc, dsc, ave, f->family);
  }
  if (f->desc) pango_font_description_free(f->desc);
  f->desc = d;
  f->ascent = asc;
  f->descent = dsc;
  f->aveWidth = ave;
  f->internalLeading = std::max(0, asc + dsc - int(em + 0.5));
  f->maxWidth = ave * 2;
  // Fonts with the same description and decorations shape alike: one id.
  static auto* ids = new std::unordered_map<std::string, int>;
  char* text = pango_font_description_to_string(d);
  std::string name = std::string(text) + (f->lf.lfUnderline ? "|u" : "") + (f->lf.lfStrikeOut ? "|s" : "");
  g_free(text);
  f->cacheId = ids->emplace(name, int(ids->size()) + 1).first->second;
  f->measured = true;
}

// ---- Layouts ---------------------------------------------------------------------------

namespace {

FontObj* DCFont(DCObj* dc) {
  FontObj* f = GetFont(dc->st.font);
  if (!f) f = GetFont(Stock(SYSTEM_FONT));
  EnsureFontMeasured(f);
  return f;
}

// One line of text with a flag per UTF-16 unit: underline it ('&' prefix).
struct Run {
  std::u16string text;
  std::vector<char> ul;
  void push(char16_t c, bool u) { text += c; ul.push_back(u); }
  Run sub(size_t a, size_t b) const {
    Run r;
    r.text = text.substr(a, b - a);
    r.ul.assign(ul.begin() + std::ptrdiff_t(a), ul.begin() + std::ptrdiff_t(b));
    return r;
  }
  void append(const Run& o) {
    text += o.text;
    ul.insert(ul.end(), o.ul.begin(), o.ul.end());
  }
};

struct LayoutDeleter {
  void operator()(PangoLayout* l) const { g_object_unref(l); }
};
using Layout = std::unique_ptr<PangoLayout, LayoutDeleter>;

Layout MakeLayout(FontObj* f, const Run& run, int tabWidth, bool prefixOnly = false) {
  Layout l(pango_layout_new(Engine().ctx));
  std::vector<int> off;
  std::string utf8 = ToUtf8(run.text, &off);
  pango_layout_set_font_description(l.get(), f->desc);
  pango_layout_set_single_paragraph_mode(l.get(), TRUE);
  pango_layout_set_text(l.get(), utf8.data(), int(utf8.size()));
  PangoAttrList* attrs = pango_attr_list_new();
  if (f->lf.lfUnderline && !prefixOnly) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
  if (f->lf.lfStrikeOut && !prefixOnly) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
  for (size_t i = 0; i < run.ul.size(); ++i) {
    if (!run.ul[i]) continue;
    PangoAttribute* a = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
    a->start_index = guint(off[i]);
    a->end_index = guint(off[i + 1]);
    pango_attr_list_insert(attrs, a);
  }
  pango_layout_set_attributes(l.get(), attrs);
  pango_attr_list_unref(attrs);
  if (tabWidth > 0) {
    PangoTabArray* tabs = pango_tab_array_new(1, TRUE);
    pango_tab_array_set_tab(tabs, 0, PANGO_TAB_LEFT, tabWidth);
    pango_layout_set_tabs(l.get(), tabs);
    pango_tab_array_free(tabs);
  }
  return l;
}

int LayoutWidth(PangoLayout* l) {
  PangoRectangle logical;
  pango_layout_get_pixel_extents(l, nullptr, &logical);
  return logical.width;
}

// ---- Caches ----------------------------------------------------------------------
// Controls draw the same strings in the same fonts on every paint, so shaped
// lines (with their glyph masks) and DrawText's broken lines are kept, keyed
// by font, flags and text. Each cache has two generations: a hit in the older
// moves up, and the older is dropped when the newer fills, so the steady
// state allocates nothing and the memory stays bounded.

struct KeyHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
struct KeyEq {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return a == b; }
};

template <class V> class Cache {
 public:
  explicit Cache(size_t limit) : limit_(limit) {}
  // Valid until the next Add or Find.
  V* Find(std::string_view key) {
    if (auto it = cur_.find(key); it != cur_.end()) return it->second.get();
    auto it = old_.find(key);
    if (it == old_.end()) return nullptr;
    auto node = old_.extract(it);
    V* v = node.mapped().get();
    Room();
    cur_.insert(std::move(node));
    return v;
  }
  V* Add(std::string_view key, std::unique_ptr<V> v) {
    Room();
    V* raw = v.get();
    cur_.emplace(std::string(key), std::move(v));
    return raw;
  }

 private:
  void Room() {
    if (cur_.size() < limit_) return;
    old_ = std::move(cur_);
    cur_.clear();
  }
  using Map = std::unordered_map<std::string, std::unique_ptr<V>, KeyHash, KeyEq>;
  size_t limit_;
  Map cur_, old_;
};

// Longer text is shaped afresh each time: a cache of it would hold too much.
constexpr size_t kMaxCachedText = 512;
// Glyph masks up to this size are kept with their line.
constexpr int kMaxMaskW = 4096, kMaxMaskH = 1024;

void AppendInt(std::string& k, long long v) { k.append(reinterpret_cast<const char*>(&v), sizeof v); }
void AppendText(std::string& k, const char16_t* s, size_t n) {
  k.append(reinterpret_cast<const char*>(s), n * sizeof(char16_t));
}

// A shaped line: width, ink box and baseline in pixels, and its glyph mask
// (A8, the ink box grown by a pixel on every side) once it has been drawn.
struct ShapedRun {
  Layout layout;
  int width = 0;
  PangoRectangle ink{};
  int baseline = 0;
  cairo_surface_t* mask = nullptr;
  ~ShapedRun() {
    if (mask) cairo_surface_destroy(mask);
  }
};

std::unique_ptr<ShapedRun> Shape(FontObj* f, const Run& run, int tabs) {
  auto e = std::make_unique<ShapedRun>();
  e->layout = MakeLayout(f, run, tabs);
  PangoRectangle logical;
  pango_layout_get_pixel_extents(e->layout.get(), &e->ink, &logical);
  e->width = logical.width;
  e->baseline = PANGO_PIXELS(pango_layout_get_baseline(e->layout.get()));
  return e;
}

// The shaped line, from the cache when it can be; `own` holds one that is not
// cached. Valid until the next call.
ShapedRun* Shaped(FontObj* f, const Run& run, int tabs, std::unique_ptr<ShapedRun>& own) {
  if (run.text.size() > kMaxCachedText) {
    own = Shape(f, run, tabs);
    return own.get();
  }
  static auto* cache = new Cache<ShapedRun>(8192);
  thread_local std::string key;
  key.clear();
  AppendInt(key, f->cacheId);
  AppendInt(key, tabs);
  AppendText(key, run.text.data(), run.text.size());
  key.append(run.ul.data(), run.ul.size());
  if (ShapedRun* e = cache->Find(key)) return e;
  return cache->Add(key, Shape(f, run, tabs));
}

int RunWidth(FontObj* f, const Run& r, int tabs) {
  if (r.text.empty()) return 0;
  std::unique_ptr<ShapedRun> own;
  return Shaped(f, r, tabs, own)->width;
}

// x of every UTF-16 boundary 0..n (pixels) along one unbroken line.
std::vector<int> Positions(FontObj* f, const std::u16string& s, int tabs) {
  Run r;
  r.text = s;
  r.ul.assign(s.size(), 0);
  Layout l = MakeLayout(f, r, tabs);
  std::vector<int> off;
  ToUtf8(s, &off);
  std::vector<int> xs(s.size() + 1, 0);
  PangoLayoutLine* line = pango_layout_get_line_readonly(l.get(), 0);
  int width = LayoutWidth(l.get());
  for (size_t i = 1; i <= s.size(); ++i) {
    if (i == s.size() || !line) { xs[i] = width; continue; }
    int x = 0;
    pango_layout_line_index_to_x(line, off[i], FALSE, &x);
    xs[i] = std::max(xs[i - 1], PANGO_PIXELS(x));
  }
  return xs;
}

// Blends an A8 mask whose pixel (0, 0) lies on target pixel (mx, my) into
// the box [l, r) x [t, b) of target pixels, within the clip.
void BlendMask(Canvas& cv, cairo_surface_t* mask, long long mx, long long my, long long l, long long t, long long r,
               long long b, std::uint32_t color) {
  cairo_surface_flush(mask);
  const unsigned char* m = cairo_image_surface_get_data(mask);
  int mstride = cairo_image_surface_get_stride(mask);
  const std::uint32_t crb = color & 0x00FF00FFu, cg = (color >> 8) & 0xFF;
  bool mono = cv.mono();
  cv.Rects(l, t, r, b, [&](int x0, int y0, int x1, int y1) {
    for (int ty = y0; ty < y1; ++ty) {
      std::uint32_t* row = cv.row(ty);
      const unsigned char* mrow = m + std::ptrdiff_t(ty - my) * mstride - mx;
      if (mono) {
        for (int tx = x0; tx < x1; ++tx)
          if (mrow[tx] >= 128) row[tx] = MonoPixel(color);
        continue;
      }
      // Red and blue share one word, each in its own 16 bits:
      // (s·a + d·(255 − a) + 127) / 255 per channel, the division done as
      // (t + 1 + (t >> 8)) >> 8, exact for every t up to 65534. A select
      // rather than a branch: coverage follows the glyphs' edges.
      auto blend = [&](int tx) {
        std::uint32_t al = mrow[tx], d = row[tx], na = 255 - al;
        std::uint32_t rb = crb * al + (d & 0x00FF00FFu) * na + 0x007F007Fu;
        rb = ((rb + 0x00010001u + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
        std::uint32_t g = cg * al + ((d >> 8) & 0xFF) * na + 127;
        g = (g + 1 + (g >> 8)) >> 8;
        std::uint32_t v = 0xFF000000u | rb | (g << 8);
        row[tx] = al ? v : d;
      };
      // Eight pixels at a time; a run of eight uncovered ones is passed over.
      int tx = x0;
      for (; tx + 8 <= x1; tx += 8) {
        std::uint64_t eight;
        std::memcpy(&eight, mrow + tx, 8);
        if (!eight) continue;
        for (int k = 0; k < 8; ++k) blend(tx + k);
      }
      for (; tx < x1; ++tx) blend(tx);
    }
  });
}

// The layout drawn into a new A8 mask of w x h whose pixel (0, 0) is layout
// position (-dx, -dy); null when the surface cannot be made.
cairo_surface_t* RenderMask(PangoLayout* l, int w, int h, double dx, double dy) {
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
  if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(mask);
    return nullptr;
  }
  cairo_t* cr = cairo_create(mask);
  cairo_translate(cr, dx, dy);
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
  pango_cairo_show_layout(cr, l);
  cairo_destroy(cr);
  return mask;
}

// Draws one line with its top-left at logical (x, top); the glyphs are
// clipped to `extra` (logical) when given.
void DrawRun(Canvas& cv, FontObj* f, const Run& run, int x, int top, std::uint32_t color, int tabs,
             const RECT* extra) {
  if (!cv.ok() || run.text.empty()) return;
  std::unique_ptr<ShapedRun> own;
  ShapedRun* e = Shaped(f, run, tabs, own);
  const PangoRectangle& ink = e->ink;
  if (ink.width <= 0 || ink.height <= 0) return;
  long long originY = (long long)top + (f->ascent - e->baseline);  // puts the layout's baseline on ours
  // The glyphs' box grown by a pixel, cut to what may be drawn.
  long long bl = (long long)x + ink.x - 1, bt = originY + ink.y - 1;
  int bw = ink.width + 2, bh = ink.height + 2;
  long long l = ClampCoord(bl), t = ClampCoord(bt), r = ClampCoord(bl + bw), b = ClampCoord(bt + bh);
  if (extra) {
    l = std::max<long long>(l, extra->left);
    t = std::max<long long>(t, extra->top);
    r = std::min<long long>(r, extra->right);
    b = std::min<long long>(b, extra->bottom);
  }
  const long long ox = cv.TX(0), oy = cv.TY(0);
  l += ox; r += ox; t += oy; b += oy;
  // The part of that box inside the clip.
  long long el = LLONG_MAX, et = LLONG_MAX, er = LLONG_MIN, eb = LLONG_MIN;
  cv.Rects(l, t, r, b, [&](int x0, int y0, int x1, int y1) {
    el = std::min<long long>(el, x0); et = std::min<long long>(et, y0);
    er = std::max<long long>(er, x1); eb = std::max<long long>(eb, y1);
  });
  if (el >= er || et >= eb) return;
  if (bw <= kMaxMaskW && bh <= kMaxMaskH) {
    // The whole line's mask, drawn once and kept with the shaped line.
    if (!e->mask) e->mask = RenderMask(e->layout.get(), bw, bh, 1 - ink.x, 1 - ink.y);
    if (!e->mask) return;
    BlendMask(cv, e->mask, bl + ox, bt + oy, el, et, er, eb, color);
    return;
  }
  // A line too long to keep: a mask of its visible part only, so the mask
  // never exceeds the surface however long the text is.
  cairo_surface_t* mask = RenderMask(e->layout.get(), int(er - el), int(eb - et), double(x + ox - el),
                                     double(originY + oy - et));
  if (!mask) return;
  BlendMask(cv, mask, el, et, el, et, er, eb, color);
  cairo_surface_destroy(mask);
}

void FillColor(Canvas& cv, long long l, long long t, long long r, long long b, COLORREF c, const RECT* extra) {
  if (extra) {
    l = std::max<long long>(l, extra->left);
    t = std::max<long long>(t, extra->top);
    r = std::min<long long>(r, extra->right);
    b = std::min<long long>(b, extra->bottom);
  }
  BrushObj brush;
  brush.color = c;
  FillBox(cv, l, t, r, b, &brush, 0);
}

size_t Len16(LPCWSTR s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

Run Plain(const std::u16string& s) {
  Run r;
  r.text = s;
  r.ul.assign(s.size(), 0);
  return r;
}

}  // namespace

}  // namespace platform::paint

using namespace platform;
using namespace platform::paint;

// ---- TextOut / ExtTextOut --------------------------------------------------------------

BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR str, UINT count, const INT* dx) {
  FETTLE_GDI_LOCK;
  DCObj* dc = FindDC(hdc);
  if (!dc || (count > 0 && !str)) return FALSE;
  FontObj* f = DCFont(dc);
  Canvas cv(dc);
  if (!cv.ok()) return FALSE;
  const RECT* clipRect = rect && (options & ETO_CLIPPED) ? rect : nullptr;
  if (rect && (options & ETO_OPAQUE)) FillColor(cv, rect->left, rect->top, rect->right, rect->bottom, dc->st.bk, nullptr);
  if (count == 0) return TRUE;
  std::u16string s(str, count);
  int height = f->ascent + f->descent;
  std::vector<int> xs;
  int width;
  if (dx) {
    xs.assign(s.size() + 1, 0);
    for (size_t i = 0; i < s.size(); ++i) xs[i + 1] = xs[i] + dx[i];
    width = xs.back();
  } else {
    width = RunWidth(f, Plain(s), 0);
  }
  UINT align = dc->st.textAlign;
  if (align & TA_UPDATECP) { x = dc->st.pos.x; y = dc->st.pos.y; }
  int left = x;
  if ((align & TA_CENTER) == TA_CENTER) left = x - width / 2;
  else if (align & TA_RIGHT) left = x - width;
  int top = y;
  if ((align & TA_BASELINE) == TA_BASELINE) top = y - f->ascent;
  else if (align & TA_BOTTOM) top = y - height;
  if (dc->st.bkMode == OPAQUE && !(rect && (options & ETO_OPAQUE)))
    FillColor(cv, left, top, left + width, top + height, dc->st.bk, clipRect);
  std::uint32_t color = ToPixel(dc->st.text);
  if (dx) {
    for (size_t i = 0; i < s.size(); ++i) DrawRun(cv, f, Plain(s.substr(i, 1)), left + xs[i], top, color, 0, clipRect);
  } else {
    DrawRun(cv, f, Plain(s), left, top, color, 0, clipRect);
  }
  if (align & TA_UPDATECP) {
    if ((align & TA_CENTER) == TA_CENTER) {}
    else if (align & TA_RIGHT) dc->st.pos.x = x - width;
    else dc->st.pos.x = x + width;
  }
  return TRUE;
}

BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR str, int count) {
  if (count < 0) return FALSE;
  return ExtTextOutW(hdc, x, y, 0, nullptr, str, UINT(count), nullptr);
}

// ---- DrawText ---------------------------------------------------------------------------

namespace {

// The lines DrawText shows: built once, used for both measuring and drawing.
struct TextBlock {
  std::vector<Run> lines;
  std::vector<int> widths;
  int lineHeight = 0;
  bool modified = false;  // an ellipsis changed the text
};

Run ProcessPrefix(const std::u16string& s, UINT fmt) {
  Run r;
  if (fmt & DT_NOPREFIX) return Plain(s);
  bool show = !(fmt & DT_HIDEPREFIX);
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == u'&') {
      if (i + 1 < s.size() && s[i + 1] == u'&') { r.push(u'&', false); ++i; continue; }
      if (i + 1 < s.size()) { r.push(s[i + 1], show); ++i; }
      continue;
    }
    r.push(s[i], false);
  }
  return r;
}

const std::u16string kDots = u"...";

Run WithDots(const Run& head, const Run* tail = nullptr) {
  Run r = head;
  r.append(Plain(kDots));
  if (tail) r.append(*tail);
  return r;
}

// The candidate for the longest of `cuts` (ascending prefix lengths) that
// fits, found by halving: a longer prefix is never narrower, so a long line
// costs a few layouts instead of one per character. False when none fits.
template <class Make>
bool LongestFitting(FontObj* f, const std::vector<size_t>& cuts, int limit, int tabs, Make make, Run& out) {
  size_t lo = 0, hi = cuts.size();  // cuts before lo fit, from hi on they do not
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (RunWidth(f, make(cuts[mid]), tabs) <= limit) lo = mid + 1;
    else hi = mid;
  }
  if (lo == 0) return false;
  out = make(cuts[lo - 1]);
  return true;
}

Run Ellipsize(FontObj* f, const Run& line, int limit, UINT fmt, int tabs) {
  if (RunWidth(f, line, tabs) <= limit) return line;
  const std::u16string& s = line.text;
  Run fit;
  std::vector<size_t> cuts;
  if (fmt & DT_PATH_ELLIPSIS) {
    size_t sep = s.find_last_of(u"\\/");
    if (sep != std::u16string::npos && sep > 0) {
      Run tail = line.sub(sep, s.size());
      auto make = [&](size_t k) { return WithDots(line.sub(0, k), &tail); };
      for (size_t k = 0; k < sep; ++k) cuts.push_back(k);
      return LongestFitting(f, cuts, limit, tabs, make, fit) ? fit : make(0);
    }
  }
  auto plain = [&](size_t k) { return WithDots(line.sub(0, k)); };
  if (fmt & DT_WORD_ELLIPSIS) {
    // At word ends, the spaces before the cut left out.
    cuts.clear();
    for (size_t k = 1; k < s.size(); ++k) {
      if (s[k] != u' ' && s[k - 1] != u' ') continue;
      size_t end = k;
      while (end > 0 && s[end - 1] == u' ') --end;
      if (cuts.empty() || cuts.back() != end) cuts.push_back(end);
    }
    if (LongestFitting(f, cuts, limit, tabs, plain, fit)) return fit;
  }
  cuts.clear();
  for (size_t k = 0; k < s.size(); ++k)
    if (k == 0 || s[k] < 0xDC00 || s[k] >= 0xE000) cuts.push_back(k);  // never split a surrogate pair
  return LongestFitting(f, cuts, limit, tabs, plain, fit) ? fit : plain(0);
}

// x of every boundary of a paragraph for wrapping, measured in pieces that
// end after a space (or, inside a long word, at the piece size): the text
// layer finds each x by walking its line from the start, so one measure of a
// whole long paragraph would cost the square of its length.
std::vector<int> WrapPositions(FontObj* f, const std::u16string& s, int tabs) {
  constexpr size_t kPiece = 64;
  std::vector<int> xs(s.size() + 1, 0);
  for (size_t from = 0; from < s.size();) {
    size_t to = std::min(s.size(), from + kPiece);
    if (to < s.size()) {
      size_t cut = to;
      while (cut > from && s[cut - 1] != u' ') --cut;
      if (cut > from) to = cut;
      else if (s[to] >= 0xDC00 && s[to] < 0xE000) --to;  // never between the halves of a pair
    }
    const std::vector<int> piece = Positions(f, s.substr(from, to - from), tabs);
    for (size_t i = 1; i < piece.size(); ++i) xs[from + i] = xs[from] + piece[i];
    from = to;
  }
  return xs;
}

// Greedy word wrapping; a word wider than the line is broken between
// characters.
void Wrap(FontObj* f, const Run& para, int limit, int tabs, std::vector<Run>& out) {
  const std::u16string& s = para.text;
  if (s.empty()) { out.push_back(para); return; }
  std::vector<int> xs = WrapPositions(f, s, tabs);
  size_t start = 0;
  while (start < s.size()) {
    size_t best = 0, bestEnd = 0;
    for (size_t e = start + 1; e <= s.size(); ++e) {
      bool boundary = e == s.size() || (s[e] != u' ' && s[e - 1] == u' ');
      if (!boundary) continue;
      size_t end = e;
      while (end > start && s[end - 1] == u' ') --end;
      if (xs[end] - xs[start] <= limit) { best = e; bestEnd = end; }
      else break;
    }
    if (best == 0) {
      // The first word alone is too wide.
      size_t e = start + 1;
      while (e < s.size() && s[e] != u' ' && xs[e + 1] - xs[start] <= limit) ++e;
      if (e < s.size() && s[e] >= 0xDC00 && s[e] < 0xE000) ++e;
      best = e;
      bestEnd = e;
      while (best < s.size() && s[best] == u' ') ++best;
    }
    out.push_back(para.sub(start, bestEnd));
    start = best;
  }
}

TextBlock BuildBlock(FontObj* f, const std::u16string& text, const RECT& rc, UINT fmt, int tabs) {
  TextBlock b;
  b.lineHeight = f->ascent + f->descent;
  int limit = rc.right - rc.left;
  std::vector<std::u16string> paras;
  if (fmt & DT_SINGLELINE) {
    std::u16string s;
    for (char16_t c : text)
      if (c != u'\r' && c != u'\n') s += c;
    paras.push_back(s);
  } else {
    std::u16string cur;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == u'\r' || text[i] == u'\n') {
        paras.push_back(cur);
        cur.clear();
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      } else {
        cur += text[i];
      }
    }
    paras.push_back(cur);
  }
  bool ellipsis = fmt & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS);
  for (auto& p : paras) {
    Run run = ProcessPrefix(p, fmt);
    if ((fmt & DT_WORDBREAK) && !(fmt & DT_SINGLELINE)) Wrap(f, run, limit, tabs, b.lines);
    else b.lines.push_back(run);
  }
  if (ellipsis)
    for (auto& line : b.lines) {
      Run e = Ellipsize(f, line, limit, fmt, tabs);
      if (e.text != line.text) { line = e; b.modified = true; }
    }
  for (auto& line : b.lines) b.widths.push_back(RunWidth(f, line, tabs));
  return b;
}

// DrawText's lines, from the cache when it can be; `own` holds a block that
// is not cached. Valid until the next call.
const TextBlock* Block(FontObj* f, const char16_t* str, size_t len, const RECT& rc, UINT fmt, int tabs,
                       std::unique_ptr<TextBlock>& own) {
  if (len > kMaxCachedText) {
    own = std::make_unique<TextBlock>(BuildBlock(f, std::u16string(str, len), rc, fmt, tabs));
    return own.get();
  }
  static auto* cache = new Cache<TextBlock>(8192);
  // The width matters only to wrapping and ellipses.
  bool fits = (fmt & DT_WORDBREAK) || (fmt & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS));
  thread_local std::string key;
  key.clear();
  AppendInt(key, f->cacheId);
  AppendInt(key, fmt);
  AppendInt(key, tabs);
  AppendInt(key, fits ? (long long)rc.right - rc.left : 0);
  AppendText(key, str, len);
  if (TextBlock* b = cache->Find(key)) return b;
  return cache->Add(key, std::make_unique<TextBlock>(BuildBlock(f, std::u16string(str, len), rc, fmt, tabs)));
}

int DrawTextCore(HDC hdc, LPCWSTR str, int count, LPRECT rc, UINT fmt, int tabLength, LPWSTR writable) {
  DCObj* dc = FindDC(hdc);
  if (!dc || !rc || !str) return 0;
  FontObj* f = DCFont(dc);
  const size_t len = count < 0 ? Len16(str) : size_t(count);
  int tabs = (fmt & DT_EXPANDTABS) ? f->aveWidth * (tabLength > 0 ? tabLength : 8) : 0;
  std::unique_ptr<TextBlock> own;
  const TextBlock& b = *Block(f, str, len, *rc, fmt, tabs, own);
  int lh = b.lineHeight;
  int total = int(b.lines.size()) * lh;
  if ((fmt & DT_MODIFYSTRING) && writable && b.modified && b.lines.size() == 1) {
    const std::u16string& out = b.lines[0].text;
    size_t cap = len + 3;
    size_t n = std::min(out.size(), cap);
    std::memcpy(writable, out.data(), n * sizeof(char16_t));
    writable[n] = 0;
  }
  if (fmt & DT_CALCRECT) {
    int w = 0;
    for (int x : b.widths) w = std::max(w, x);
    rc->right = rc->left + w;
    rc->bottom = rc->top + total;
    return total;
  }
  int top = rc->top;
  bool single = fmt & DT_SINGLELINE;
  if (single && (fmt & DT_VCENTER)) top = rc->top + (rc->bottom - rc->top - lh) / 2;
  else if (single && (fmt & DT_BOTTOM)) top = rc->bottom - lh;
  Canvas cv(dc);
  if (!cv.ok()) return total;
  const RECT clipBox = *rc;
  const RECT* clip = (fmt & DT_NOCLIP) ? nullptr : &clipBox;
  std::uint32_t color = ToPixel(dc->st.text);
  for (size_t i = 0; i < b.lines.size(); ++i) {
    int y = top + int(i) * lh;
    if ((fmt & DT_EDITCONTROL) && i > 0 && y + lh > rc->bottom) break;  // no partial last line
    int w = b.widths[i];
    int x = rc->left;
    if (fmt & DT_CENTER) x = rc->left + (rc->right - rc->left - w) / 2;
    else if (fmt & DT_RIGHT) x = rc->right - w;
    if (dc->st.bkMode == OPAQUE) FillColor(cv, x, y, x + w, y + lh, dc->st.bk, clip);
    DrawRun(cv, f, b.lines[i], x, y, color, tabs, clip);
  }
  if (single && (fmt & (DT_VCENTER | DT_BOTTOM))) return top - rc->top + lh;
  return total;
}

}  // namespace

int DrawTextW(HDC hdc, LPCWSTR str, int count, LPRECT rc, UINT fmt) {
  FETTLE_GDI_LOCK;
  int tab = 0;
  if (fmt & DT_TABSTOP) {
    // The tab length rides in bits 8-15, in place of the flags found there.
    tab = int((fmt >> 8) & 0xFF);
    fmt &= ~UINT(0xFF00) & ~DT_TABSTOP;
  }
  return DrawTextCore(hdc, str, count, rc, fmt, tab, const_cast<LPWSTR>(str));
}

int DrawTextExW(HDC hdc, LPWSTR str, int count, LPRECT rc, UINT fmt, DRAWTEXTPARAMS* p) {
  FETTLE_GDI_LOCK;
  if (!rc) return 0;
  RECT r = *rc;
  int tab = 0;
  if (p) {
    r.left += p->iLeftMargin;
    r.right -= p->iRightMargin;
    if (fmt & DT_TABSTOP) tab = p->iTabLength;
  }
  int h = DrawTextCore(hdc, str, count, &r, fmt & ~DT_TABSTOP, tab, str);
  if (fmt & DT_CALCRECT) {
    rc->right = r.right + (p ? p->iRightMargin : 0);
    rc->bottom = r.bottom;
  }
  if (p && str) p->uiLengthDrawn = UINT(count < 0 ? Len16(str) : size_t(count));
  return h;
}

// ---- Measuring --------------------------------------------------------------------------------

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR str, int count, SIZE* size) {
  FETTLE_GDI_LOCK;
  DCObj* dc = FindDC(hdc);
  if (!dc || !size || count < 0 || (count > 0 && !str)) return FALSE;
  FontObj* f = DCFont(dc);
  size->cx = count ? RunWidth(f, Plain(std::u16string(str, size_t(count))), 0) : 0;
  size->cy = f->ascent + f->descent;
  return TRUE;
}

BOOL GetTextExtentExPointW(HDC hdc, LPCWSTR str, int count, int maxExtent, LPINT fit, LPINT dx, SIZE* size) {
  FETTLE_GDI_LOCK;
  DCObj* dc = FindDC(hdc);
  if (!dc || count < 0 || (count > 0 && !str)) return FALSE;
  FontObj* f = DCFont(dc);
  std::u16string s(str ? str : u"", size_t(count));
  std::vector<int> xs = Positions(f, s, 0);
  int n = 0;
  for (int i = 1; i <= count; ++i) {
    if (dx) dx[i - 1] = xs[size_t(i)];
    if (xs[size_t(i)] <= maxExtent) n = i;
  }
  if (fit) *fit = n;
  if (size) *size = SIZE{xs.back(), f->ascent + f->descent};
  return TRUE;
}

BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* tm) {
  FETTLE_GDI_LOCK;
  DCObj* dc = FindDC(hdc);
  if (!dc || !tm) return FALSE;
  FontObj* f = DCFont(dc);
  *tm = TEXTMETRICW{};
  tm->tmAscent = f->ascent;
  tm->tmDescent = f->descent;
  tm->tmHeight = f->ascent + f->descent;
  tm->tmInternalLeading = f->internalLeading;
  tm->tmExternalLeading = 0;
  tm->tmAveCharWidth = f->aveWidth;
  SIZE w{};
  GetTextExtentPoint32W(hdc, u"W", 1, &w);
  tm->tmMaxCharWidth = std::max<LONG>(w.cx, f->aveWidth);
  tm->tmWeight = f->lf.lfWeight ? f->lf.lfWeight : FW_NORMAL;
  tm->tmDigitizedAspectX = 96;
  tm->tmDigitizedAspectY = 96;
  tm->tmFirstChar = 0x20;
  tm->tmLastChar = 0xFFFC;
  tm->tmDefaultChar = 0x1F;
  tm->tmBreakChar = 0x20;
  tm->tmItalic = f->lf.lfItalic;
  tm->tmUnderlined = f->lf.lfUnderline;
  tm->tmStruckOut = f->lf.lfStrikeOut;
  // The low bit set means variable pitch, as the original (inverted) has it.
  bool fixed = (f->lf.lfPitchAndFamily & 3) == FIXED_PITCH || (f->lf.lfPitchAndFamily & 0xF0) == FF_MODERN;
  tm->tmPitchAndFamily = BYTE((fixed ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE |
                              (f->lf.lfPitchAndFamily & 0xF0));
  tm->tmCharSet = f->lf.lfCharSet;
  return TRUE;
}

int GetTextFaceW(HDC hdc, int count, LPWSTR face) {
  FETTLE_GDI_LOCK;
  DCObj* dc = FindDC(hdc);
  if (!dc) return 0;
  FontObj* f = DCFont(dc);
  const std::u16string& name = f->family;
  if (!face) return int(name.size()) + 1;
  if (count <= 0) return 0;
  size_t n = std::min(name.size(), size_t(count - 1));
  std::memcpy(face, name.data(), n * sizeof(char16_t));
  face[n] = 0;
  return int(n);
}

BOOL GetCharWidth32W(HDC hdc, UINT first, UINT last, LPINT widths) {
  FETTLE_GDI_LOCK;
  DCObj* dc = FindDC(hdc);
  if (!dc || !widths || last < first || last > 0xFFFF) return FALSE;
  FontObj* f = DCFont(dc);
  for (UINT c = first; c <= last; ++c)
    widths[c - first] = RunWidth(f, Plain(std::u16string(1, char16_t(c))), 0);
  return TRUE;
}
