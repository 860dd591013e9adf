// Cairo, pango and glib reached on first use. The report layer's text
// layout, PDF and page drawing and the text printers' HP pages call the
// cairo, pango and glib functions as their headers declare them; this file
// defines those they call, each handing its arguments to the function of the
// same name in its library, which is loaded (dlopen by its soname, every
// function of its table resolved once) at the first of them: a process that
// never lays out, draws or prints a report never maps cairo, pango, glib,
// pixman, fontconfig, freetype or harfbuzz. Every definition here is hidden,
// so each module binds its own calls to them and the libraries' calls of one
// another stay among them.
//
// A library that cannot be loaded raises rtl::ESharedLibrary at that first
// call. Once loaded, the libraries stay loaded until the process ends:
// pango's font maps and fontconfig's configuration live as long as the
// process, and glib's type system cannot be unloaded.
#include <cairo-pdf.h>
#include <cairo.h>
#include <glib-object.h>
#include <glib.h>
#include <pango/pangocairo.h>

#include "rtl/shared_library.h"

namespace {

#define OST_CAIRO_FUNCTIONS(X)                                          \
  X(arc, cairo_arc)                                                     \
  X(clip, cairo_clip)                                                   \
  X(close_path, cairo_close_path)                                       \
  X(create, cairo_create)                                               \
  X(destroy, cairo_destroy)                                             \
  X(fill, cairo_fill)                                                   \
  X(font_options_create, cairo_font_options_create)                     \
  X(font_options_destroy, cairo_font_options_destroy)                   \
  X(font_options_set_hint_metrics, cairo_font_options_set_hint_metrics) \
  X(font_options_set_hint_style, cairo_font_options_set_hint_style)     \
  X(get_matrix, cairo_get_matrix)                                       \
  X(get_target, cairo_get_target)                                       \
  X(image_surface_create, cairo_image_surface_create)                   \
  X(image_surface_create_for_data, cairo_image_surface_create_for_data) \
  X(image_surface_get_data, cairo_image_surface_get_data)               \
  X(image_surface_get_stride, cairo_image_surface_get_stride)           \
  X(line_to, cairo_line_to)                                             \
  X(move_to, cairo_move_to)                                             \
  X(new_sub_path, cairo_new_sub_path)                                   \
  X(paint, cairo_paint)                                                 \
  X(pdf_surface_create_for_stream, cairo_pdf_surface_create_for_stream) \
  X(pdf_surface_set_size, cairo_pdf_surface_set_size)                   \
  X(rectangle, cairo_rectangle)                                         \
  X(restore, cairo_restore)                                             \
  X(save, cairo_save)                                                   \
  X(scale, cairo_scale)                                                 \
  X(set_dash, cairo_set_dash)                                           \
  X(set_line_width, cairo_set_line_width)                               \
  X(set_source_rgb, cairo_set_source_rgb)                               \
  X(set_source_surface, cairo_set_source_surface)                       \
  X(show_page, cairo_show_page)                                         \
  X(status, cairo_status)                                               \
  X(status_to_string, cairo_status_to_string)                           \
  X(stroke, cairo_stroke)                                               \
  X(surface_destroy, cairo_surface_destroy)                             \
  X(surface_finish, cairo_surface_finish)                               \
  X(surface_flush, cairo_surface_flush)                                 \
  X(surface_get_type, cairo_surface_get_type)                           \
  X(surface_status, cairo_surface_status)                               \
  X(surface_write_to_png_stream, cairo_surface_write_to_png_stream)     \
  X(translate, cairo_translate)

#define OST_PANGO_FUNCTIONS(X)                                                    \
  X(attr_list_insert, pango_attr_list_insert)                                     \
  X(attr_list_new, pango_attr_list_new)                                           \
  X(attr_list_unref, pango_attr_list_unref)                                       \
  X(attr_underline_new, pango_attr_underline_new)                                 \
  X(context_get_metrics, pango_context_get_metrics)                               \
  X(font_describe, pango_font_describe)                                           \
  X(font_description_free, pango_font_description_free)                           \
  X(font_description_get_family, pango_font_description_get_family)               \
  X(font_description_new, pango_font_description_new)                             \
  X(font_description_set_absolute_size, pango_font_description_set_absolute_size) \
  X(font_description_set_family, pango_font_description_set_family)               \
  X(font_description_set_style, pango_font_description_set_style)                 \
  X(font_description_set_weight, pango_font_description_set_weight)               \
  X(font_map_create_context, pango_font_map_create_context)                       \
  X(font_map_load_font, pango_font_map_load_font)                                 \
  X(font_metrics_get_ascent, pango_font_metrics_get_ascent)                       \
  X(font_metrics_get_descent, pango_font_metrics_get_descent)                     \
  X(font_metrics_unref, pango_font_metrics_unref)                                 \
  X(layout_context_changed, pango_layout_context_changed)                         \
  X(layout_get_baseline, pango_layout_get_baseline)                               \
  X(layout_get_context, pango_layout_get_context)                                 \
  X(layout_get_extents, pango_layout_get_extents)                                 \
  X(layout_get_line_count, pango_layout_get_line_count)                           \
  X(layout_get_line_readonly, pango_layout_get_line_readonly)                     \
  X(layout_new, pango_layout_new)                                                 \
  X(layout_set_attributes, pango_layout_set_attributes)                           \
  X(layout_set_font_description, pango_layout_set_font_description)               \
  X(layout_set_text, pango_layout_set_text)                                       \
  X(layout_set_width, pango_layout_set_width)                                     \
  X(layout_set_wrap, pango_layout_set_wrap)

#define OST_PANGOCAIRO_FUNCTIONS(X)                                 \
  X(context_set_font_options, pango_cairo_context_set_font_options) \
  X(create_layout, pango_cairo_create_layout)                       \
  X(font_map_get_default, pango_cairo_font_map_get_default)         \
  X(show_layout, pango_cairo_show_layout)                           \
  X(update_context, pango_cairo_update_context)

#define OST_GOBJECT_FUNCTIONS(X) X(object_unref, g_object_unref)

#define OST_GLIB_FUNCTIONS(X)             \
  X(ascii_strcasecmp, g_ascii_strcasecmp) \
  X(error_free, g_error_free)

OST_SHARED_FUNCTIONS_KEPT(CairoFunctions, CairoLib, OST_CAIRO_SONAME, "a report's drawing",
                          OST_CAIRO_FUNCTIONS)
OST_SHARED_FUNCTIONS_KEPT(PangoFunctions, PangoLib, OST_PANGO_SONAME, "a report's text layout",
                          OST_PANGO_FUNCTIONS)
OST_SHARED_FUNCTIONS_KEPT(PangoCairoFunctions, PangoCairoLib, OST_PANGOCAIRO_SONAME,
                          "a report's text layout", OST_PANGOCAIRO_FUNCTIONS)
OST_SHARED_FUNCTIONS_KEPT(GObjectFunctions, GObjectLib, OST_GOBJECT_SONAME,
                          "a report's text layout", OST_GOBJECT_FUNCTIONS)
OST_SHARED_FUNCTIONS_KEPT(GLibFunctions, GLibLib, OST_GLIB_SONAME, "a report's text layout",
                          OST_GLIB_FUNCTIONS)

}  // namespace

OST_FORWARDER void cairo_arc(cairo_t* cr, double xc, double yc, double radius, double angle1,
                             double angle2) {
  CairoLib().arc(cr, xc, yc, radius, angle1, angle2);
}
OST_FORWARDER void cairo_clip(cairo_t* cr) { CairoLib().clip(cr); }
OST_FORWARDER void cairo_close_path(cairo_t* cr) { CairoLib().close_path(cr); }
OST_FORWARDER cairo_t* cairo_create(cairo_surface_t* target) { return CairoLib().create(target); }
OST_FORWARDER void cairo_destroy(cairo_t* cr) { CairoLib().destroy(cr); }
OST_FORWARDER void cairo_fill(cairo_t* cr) { CairoLib().fill(cr); }
OST_FORWARDER cairo_font_options_t* cairo_font_options_create(void) {
  return CairoLib().font_options_create();
}
OST_FORWARDER void cairo_font_options_destroy(cairo_font_options_t* options) {
  CairoLib().font_options_destroy(options);
}
OST_FORWARDER void cairo_font_options_set_hint_metrics(cairo_font_options_t* options,
                                                       cairo_hint_metrics_t hint_metrics) {
  CairoLib().font_options_set_hint_metrics(options, hint_metrics);
}
OST_FORWARDER void cairo_font_options_set_hint_style(cairo_font_options_t* options,
                                                     cairo_hint_style_t hint_style) {
  CairoLib().font_options_set_hint_style(options, hint_style);
}
OST_FORWARDER void cairo_get_matrix(cairo_t* cr, cairo_matrix_t* matrix) {
  CairoLib().get_matrix(cr, matrix);
}
OST_FORWARDER cairo_surface_t* cairo_get_target(cairo_t* cr) { return CairoLib().get_target(cr); }
OST_FORWARDER cairo_surface_t* cairo_image_surface_create(cairo_format_t format, int width,
                                                          int height) {
  return CairoLib().image_surface_create(format, width, height);
}
OST_FORWARDER cairo_surface_t* cairo_image_surface_create_for_data(unsigned char* data,
                                                                   cairo_format_t format, int width,
                                                                   int height, int stride) {
  return CairoLib().image_surface_create_for_data(data, format, width, height, stride);
}
OST_FORWARDER unsigned char* cairo_image_surface_get_data(cairo_surface_t* surface) {
  return CairoLib().image_surface_get_data(surface);
}
OST_FORWARDER int cairo_image_surface_get_stride(cairo_surface_t* surface) {
  return CairoLib().image_surface_get_stride(surface);
}
OST_FORWARDER void cairo_line_to(cairo_t* cr, double x, double y) { CairoLib().line_to(cr, x, y); }
OST_FORWARDER void cairo_move_to(cairo_t* cr, double x, double y) { CairoLib().move_to(cr, x, y); }
OST_FORWARDER void cairo_new_sub_path(cairo_t* cr) { CairoLib().new_sub_path(cr); }
OST_FORWARDER void cairo_paint(cairo_t* cr) { CairoLib().paint(cr); }
OST_FORWARDER cairo_surface_t* cairo_pdf_surface_create_for_stream(cairo_write_func_t write_func,
                                                                   void* closure,
                                                                   double width_in_points,
                                                                   double height_in_points) {
  return CairoLib().pdf_surface_create_for_stream(write_func, closure, width_in_points,
                                                  height_in_points);
}
OST_FORWARDER void cairo_pdf_surface_set_size(cairo_surface_t* surface, double width_in_points,
                                              double height_in_points) {
  CairoLib().pdf_surface_set_size(surface, width_in_points, height_in_points);
}
OST_FORWARDER void cairo_rectangle(cairo_t* cr, double x, double y, double width, double height) {
  CairoLib().rectangle(cr, x, y, width, height);
}
OST_FORWARDER void cairo_restore(cairo_t* cr) { CairoLib().restore(cr); }
OST_FORWARDER void cairo_save(cairo_t* cr) { CairoLib().save(cr); }
OST_FORWARDER void cairo_scale(cairo_t* cr, double sx, double sy) { CairoLib().scale(cr, sx, sy); }
OST_FORWARDER void cairo_set_dash(cairo_t* cr, const double* dashes, int num_dashes,
                                  double offset) {
  CairoLib().set_dash(cr, dashes, num_dashes, offset);
}
OST_FORWARDER void cairo_set_line_width(cairo_t* cr, double width) {
  CairoLib().set_line_width(cr, width);
}
OST_FORWARDER void cairo_set_source_rgb(cairo_t* cr, double red, double green, double blue) {
  CairoLib().set_source_rgb(cr, red, green, blue);
}
OST_FORWARDER void cairo_set_source_surface(cairo_t* cr, cairo_surface_t* surface, double x,
                                            double y) {
  CairoLib().set_source_surface(cr, surface, x, y);
}
OST_FORWARDER void cairo_show_page(cairo_t* cr) { CairoLib().show_page(cr); }
OST_FORWARDER cairo_status_t cairo_status(cairo_t* cr) { return CairoLib().status(cr); }
OST_FORWARDER const char* cairo_status_to_string(cairo_status_t status) {
  return CairoLib().status_to_string(status);
}
OST_FORWARDER void cairo_stroke(cairo_t* cr) { CairoLib().stroke(cr); }
OST_FORWARDER void cairo_surface_destroy(cairo_surface_t* surface) {
  CairoLib().surface_destroy(surface);
}
OST_FORWARDER void cairo_surface_finish(cairo_surface_t* surface) {
  CairoLib().surface_finish(surface);
}
OST_FORWARDER void cairo_surface_flush(cairo_surface_t* surface) {
  CairoLib().surface_flush(surface);
}
OST_FORWARDER cairo_surface_type_t cairo_surface_get_type(cairo_surface_t* surface) {
  return CairoLib().surface_get_type(surface);
}
OST_FORWARDER cairo_status_t cairo_surface_status(cairo_surface_t* surface) {
  return CairoLib().surface_status(surface);
}
OST_FORWARDER cairo_status_t cairo_surface_write_to_png_stream(cairo_surface_t* surface,
                                                               cairo_write_func_t write_func,
                                                               void* closure) {
  return CairoLib().surface_write_to_png_stream(surface, write_func, closure);
}
OST_FORWARDER void cairo_translate(cairo_t* cr, double tx, double ty) {
  CairoLib().translate(cr, tx, ty);
}

OST_FORWARDER void pango_attr_list_insert(PangoAttrList* list, PangoAttribute* attr) {
  PangoLib().attr_list_insert(list, attr);
}
OST_FORWARDER PangoAttrList* pango_attr_list_new(void) { return PangoLib().attr_list_new(); }
OST_FORWARDER void pango_attr_list_unref(PangoAttrList* list) { PangoLib().attr_list_unref(list); }
OST_FORWARDER PangoAttribute* pango_attr_underline_new(PangoUnderline underline) {
  return PangoLib().attr_underline_new(underline);
}
OST_FORWARDER PangoFontMetrics* pango_context_get_metrics(PangoContext* context,
                                                          const PangoFontDescription* desc,
                                                          PangoLanguage* language) {
  return PangoLib().context_get_metrics(context, desc, language);
}
OST_FORWARDER PangoFontDescription* pango_font_describe(PangoFont* font) {
  return PangoLib().font_describe(font);
}
OST_FORWARDER void pango_font_description_free(PangoFontDescription* desc) {
  PangoLib().font_description_free(desc);
}
OST_FORWARDER const char* pango_font_description_get_family(const PangoFontDescription* desc) {
  return PangoLib().font_description_get_family(desc);
}
OST_FORWARDER PangoFontDescription* pango_font_description_new(void) {
  return PangoLib().font_description_new();
}
OST_FORWARDER void pango_font_description_set_absolute_size(PangoFontDescription* desc,
                                                            double size) {
  PangoLib().font_description_set_absolute_size(desc, size);
}
OST_FORWARDER void pango_font_description_set_family(PangoFontDescription* desc,
                                                     const char* family) {
  PangoLib().font_description_set_family(desc, family);
}
OST_FORWARDER void pango_font_description_set_style(PangoFontDescription* desc, PangoStyle style) {
  PangoLib().font_description_set_style(desc, style);
}
OST_FORWARDER void pango_font_description_set_weight(PangoFontDescription* desc,
                                                     PangoWeight weight) {
  PangoLib().font_description_set_weight(desc, weight);
}
OST_FORWARDER PangoContext* pango_font_map_create_context(PangoFontMap* fontmap) {
  return PangoLib().font_map_create_context(fontmap);
}
OST_FORWARDER PangoFont* pango_font_map_load_font(PangoFontMap* fontmap, PangoContext* context,
                                                  const PangoFontDescription* desc) {
  return PangoLib().font_map_load_font(fontmap, context, desc);
}
OST_FORWARDER int pango_font_metrics_get_ascent(PangoFontMetrics* metrics) {
  return PangoLib().font_metrics_get_ascent(metrics);
}
OST_FORWARDER int pango_font_metrics_get_descent(PangoFontMetrics* metrics) {
  return PangoLib().font_metrics_get_descent(metrics);
}
OST_FORWARDER void pango_font_metrics_unref(PangoFontMetrics* metrics) {
  PangoLib().font_metrics_unref(metrics);
}
OST_FORWARDER void pango_layout_context_changed(PangoLayout* layout) {
  PangoLib().layout_context_changed(layout);
}
OST_FORWARDER int pango_layout_get_baseline(PangoLayout* layout) {
  return PangoLib().layout_get_baseline(layout);
}
OST_FORWARDER PangoContext* pango_layout_get_context(PangoLayout* layout) {
  return PangoLib().layout_get_context(layout);
}
OST_FORWARDER void pango_layout_get_extents(PangoLayout* layout, PangoRectangle* ink_rect,
                                            PangoRectangle* logical_rect) {
  PangoLib().layout_get_extents(layout, ink_rect, logical_rect);
}
OST_FORWARDER int pango_layout_get_line_count(PangoLayout* layout) {
  return PangoLib().layout_get_line_count(layout);
}
OST_FORWARDER PangoLayoutLine* pango_layout_get_line_readonly(PangoLayout* layout, int line) {
  return PangoLib().layout_get_line_readonly(layout, line);
}
OST_FORWARDER PangoLayout* pango_layout_new(PangoContext* context) {
  return PangoLib().layout_new(context);
}
OST_FORWARDER void pango_layout_set_attributes(PangoLayout* layout, PangoAttrList* attrs) {
  PangoLib().layout_set_attributes(layout, attrs);
}
OST_FORWARDER void pango_layout_set_font_description(PangoLayout* layout,
                                                     const PangoFontDescription* desc) {
  PangoLib().layout_set_font_description(layout, desc);
}
OST_FORWARDER void pango_layout_set_text(PangoLayout* layout, const char* text, int length) {
  PangoLib().layout_set_text(layout, text, length);
}
OST_FORWARDER void pango_layout_set_width(PangoLayout* layout, int width) {
  PangoLib().layout_set_width(layout, width);
}
OST_FORWARDER void pango_layout_set_wrap(PangoLayout* layout, PangoWrapMode wrap) {
  PangoLib().layout_set_wrap(layout, wrap);
}

OST_FORWARDER void pango_cairo_context_set_font_options(PangoContext* context,
                                                        const cairo_font_options_t* options) {
  PangoCairoLib().context_set_font_options(context, options);
}
OST_FORWARDER PangoLayout* pango_cairo_create_layout(cairo_t* cr) {
  return PangoCairoLib().create_layout(cr);
}
OST_FORWARDER PangoFontMap* pango_cairo_font_map_get_default(void) {
  return PangoCairoLib().font_map_get_default();
}
OST_FORWARDER void pango_cairo_show_layout(cairo_t* cr, PangoLayout* layout) {
  PangoCairoLib().show_layout(cr, layout);
}
OST_FORWARDER void pango_cairo_update_context(cairo_t* cr, PangoContext* context) {
  PangoCairoLib().update_context(cr, context);
}

OST_FORWARDER void g_object_unref(gpointer object) { GObjectLib().object_unref(object); }

OST_FORWARDER gint g_ascii_strcasecmp(const gchar* s1, const gchar* s2) {
  return GLibLib().ascii_strcasecmp(s1, s2);
}
OST_FORWARDER void g_error_free(GError* error) { GLibLib().error_free(error); }
