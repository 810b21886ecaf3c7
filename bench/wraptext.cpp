// Word-wrapped text as a multi-line label draws it: DrawText with
// DT_WORDBREAK | DT_EDITCONTROL of 10, 40 and 160 KB of words into a
// 300 x 200 memory DC, next to pango wrapping and drawing the same text in a
// layout of the same width. The "us/KB" counter stays flat when the wrapping
// is linear; "vs_pango" is our time over pango's.
// Our headers first: glib defines TRUE and FALSE as macros.
#include "platform/backend/backend.h"
#include "platform/backend/headless/headless.h"
#include "platform/paint/gdi.h"
#include "platform/window/window.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <chrono>
#include <map>
#include <string>

namespace {

constexpr int kWidth = 300, kHeight = 200;

// Words of 1 to 11 letters from a fixed sequence, one space between.
std::u16string Words(std::size_t units) {
  std::u16string s;
  unsigned seed = 12345;
  while (s.size() < units) {
    seed = seed * 1103515245u + 12345u;
    const int len = 1 + int((seed >> 16) % 11);
    for (int i = 0; i < len; ++i) s += char16_t(u'a' + (seed >> (i % 16)) % 26);
    s += u' ';
  }
  s.resize(units);
  return s;
}

std::string Utf8(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out += char(c);  // the words are ASCII
  return out;
}

std::map<long, double> g_pangoSecondsPerRun;

void BM_DrawTextWordBreak(benchmark::State& state) {
  const std::size_t kb = std::size_t(state.range(0));
  const std::u16string text = Words(kb * 1024);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, kWidth, kHeight);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bmp);
  SetBkMode(dc, TRANSPARENT);
  double seconds = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    RECT r{0, 0, kWidth, kHeight};
    DrawTextW(dc, text.data(), int(text.size()), &r, DT_WORDBREAK | DT_EDITCONTROL | DT_LEFT);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
  const double perRun = seconds / double(state.iterations());
  state.counters["us/KB"] = perRun * 1e6 / double(kb);
  if (auto it = g_pangoSecondsPerRun.find(long(kb)); it != g_pangoSecondsPerRun.end() && it->second > 0)
    state.counters["vs_pango"] = perRun / it->second;
}

// The peer: pango's own word wrap at the same width, drawn into a surface of
// the same size.
void BM_PangoWordWrap(benchmark::State& state) {
  const std::size_t kb = std::size_t(state.range(0));
  const std::string text = Utf8(Words(kb * 1024));
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr = cairo_create(s);
  PangoFontDescription* desc = pango_font_description_from_string("Sans 9");
  double seconds = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    PangoLayout* l = pango_cairo_create_layout(cr);
    pango_layout_set_font_description(l, desc);
    pango_layout_set_width(l, kWidth * PANGO_SCALE);
    pango_layout_set_wrap(l, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_text(l, text.data(), int(text.size()));
    cairo_move_to(cr, 0, 0);
    pango_cairo_show_layout(cr, l);
    g_object_unref(l);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  pango_font_description_free(desc);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  const double perRun = seconds / double(state.iterations());
  g_pangoSecondsPerRun[long(kb)] = perRun;
  state.counters["us/KB"] = perRun * 1e6 / double(kb);
}

// The peer runs first so that each of our runs can print its ratio.
BENCHMARK(BM_PangoWordWrap)->Arg(10)->Arg(40)->Arg(160)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawTextWordBreak)->Arg(10)->Arg(40)->Arg(160)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  platform::backend::InstallHeadless({800, 600});
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
