// Drawing pages with cairo: one routine for every device. The cairo user unit
// is the point; page-model figures are scaled from the report's units.
#include <cairo-pdf.h>
#include <cairo.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>

#include "report/devices.h"
#include "report/errors.h"
#include "rtl/exceptions.h"
#include "rtl/files.h"
#include "text_layout.h"

namespace report {
namespace {

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

void SetColor(cairo_t* cr, std::uint32_t rgb) {
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                       (rgb & 0xFF) / 255.0);
}

void PathShape(cairo_t* cr, const TPageShape& s, double k) {
  double x = s.left * k, y = s.top * k, w = s.width * k, h = s.height * k;
  switch (s.kind) {
    case TShapeKind::Rectangle:
      cairo_rectangle(cr, x, y, w, h);
      break;
    case TShapeKind::RoundRect: {
      double r = std::min(w, h) / 8;
      cairo_new_sub_path(cr);
      cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
      cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
      cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
      cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
      cairo_close_path(cr);
      break;
    }
    case TShapeKind::Ellipse:
      if (w <= 0 || h <= 0) return;
      cairo_save(cr);
      cairo_translate(cr, x + w / 2, y + h / 2);
      cairo_scale(cr, w / 2, h / 2);
      cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
      cairo_restore(cr);
      break;
  }
}

void DrawImage(cairo_t* cr, const TPageImage& image, double k) {
  const TBitmap& b = *image.bitmap;
  if (b.width == 0 || b.height == 0 || image.width <= 0 || image.height <= 0) return;
  // cairo only reads the pixels of a source surface.
  Surface surface(cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(b.pixels.data())),
      CAIRO_FORMAT_ARGB32, b.width, b.height, b.width * 4));
  cairo_save(cr);
  cairo_translate(cr, image.left * k, image.top * k);
  cairo_scale(cr, image.width * k / b.width, image.height * k / b.height);
  cairo_set_source_surface(cr, surface.get(), 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
}

// Draws one page; the context's unit is the point.
void DrawPage(cairo_t* cr, const TPage& page, TUnits units) {
  const double k = PointsPerUnit(units);
  for (const TPageItem& item : page.items) {
    if (auto* t = std::get_if<TPageText>(&item)) {
      detail::DrawText(cr, t->text, t->font, t->alignment, t->left * k, t->top * k, t->width * k,
                       t->height * k);
    } else if (auto* l = std::get_if<TPageLine>(&item)) {
      SetColor(cr, l->color);
      cairo_set_line_width(cr, l->weight);
      cairo_move_to(cr, l->x1 * k, l->y1 * k);
      cairo_line_to(cr, l->x2 * k, l->y2 * k);
      cairo_stroke(cr);
    } else if (auto* s = std::get_if<TPageShape>(&item)) {
      if (s->filled) {
        PathShape(cr, *s, k);
        SetColor(cr, s->brush_color);
        cairo_fill(cr);
      }
      if (s->pen_width > 0) {
        PathShape(cr, *s, k);
        SetColor(cr, s->pen_color);
        cairo_set_line_width(cr, s->pen_width);
        cairo_stroke(cr);
      }
    } else if (auto* i = std::get_if<TPageImage>(&item)) {
      if (i->bitmap) DrawImage(cr, *i, k);
    }
  }
}

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

void CheckStatus(cairo_status_t status, const char* what) {
  if (status != CAIRO_STATUS_SUCCESS) {
    throw rtl::Exception(text::CannotDraw(what, cairo_status_to_string(status)));
  }
}

// Writes `bytes` whole at `path` or not at all (rtl/files.h).
void WriteFile(const std::string& path, const std::string& bytes) {
  try {
    rtl::WriteFileWhole(path, bytes);
  } catch (const rtl::EWriteError& e) {
    throw rtl::Exception(text::CannotWriteFile(e.Path(), e.Cause()));
  }
}

}  // namespace

std::string RenderPdf(const TPageSet& pages) {
  const double k = PointsPerUnit(pages.units);
  std::string pdf;
  double w = pages.pages.empty() ? 595 : pages.pages.front().width * k;
  double h = pages.pages.empty() ? 842 : pages.pages.front().height * k;
  {
    Surface surface(cairo_pdf_surface_create_for_stream(Append, &pdf, w, h));
    Context cr(cairo_create(surface.get()));
    for (const TPage& page : pages.pages) {
      cairo_pdf_surface_set_size(surface.get(), page.width * k, page.height * k);
      DrawPage(cr.get(), page, pages.units);
      cairo_show_page(cr.get());
    }
    CheckStatus(cairo_status(cr.get()), "PDF pages");
    cr.reset();
    cairo_surface_finish(surface.get());
    CheckStatus(cairo_surface_status(surface.get()), "PDF document");
  }
  return pdf;
}

void WritePdfFile(const TPageSet& pages, const std::string& path) {
  WriteFile(path, RenderPdf(pages));
}

std::string RenderPng(const TPage& page, TUnits units, double dpi) {
  const double scale = dpi / 72.0;
  const double k = PointsPerUnit(units);
  int w = std::max(1, static_cast<int>(std::lround(page.width * k * scale)));
  int h = std::max(1, static_cast<int>(std::lround(page.height * k * scale)));
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h));
  CheckStatus(cairo_surface_status(surface.get()), "PNG page");
  {
    Context cr(cairo_create(surface.get()));
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());
    cairo_scale(cr.get(), scale, scale);
    DrawPage(cr.get(), page, units);
    CheckStatus(cairo_status(cr.get()), "PNG page");
  }
  std::string png;
  CheckStatus(cairo_surface_write_to_png_stream(surface.get(), Append, &png), "PNG page");
  return png;
}

void WritePngFile(const TPage& page, TUnits units, const std::string& path, double dpi) {
  WriteFile(path, RenderPng(page, units, dpi));
}

}  // namespace report
