// The reference every paint figure is measured against: one plain cairo
// copy of a width x height ARGB surface onto another, per iteration.
#pragma once
#include <benchmark/benchmark.h>
#include <cairo.h>

namespace bench {

inline void PlainBlit(benchmark::State& state, int width, int height) {
  cairo_surface_t* src = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_surface_t* dst = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  // A fresh surface is known to be clear and cairo would skip the copy.
  cairo_t* fill = cairo_create(src);
  cairo_set_source_rgb(fill, 0.3, 0.5, 0.7);
  cairo_paint(fill);
  cairo_destroy(fill);
  cairo_t* cr = cairo_create(dst);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  for (auto _ : state) {
    cairo_set_source_surface(cr, src, 0, 0);
    cairo_paint(cr);
    cairo_surface_flush(dst);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(dst));
  }
  cairo_destroy(cr);
  cairo_surface_destroy(dst);
  cairo_surface_destroy(src);
}

}  // namespace bench
