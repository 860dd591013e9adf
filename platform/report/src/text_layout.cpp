#include "text_layout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>

namespace report::detail {
namespace {

template <typename T, void (*F)(T*)>
struct Deleter {
  void operator()(T* p) const { F(p); }
};
using FontDescription = std::unique_ptr<PangoFontDescription,
                                        Deleter<PangoFontDescription, pango_font_description_free>>;
using FontOptions = std::unique_ptr<cairo_font_options_t,
                                    Deleter<cairo_font_options_t, cairo_font_options_destroy>>;

void Unref(void* object) { g_object_unref(object); }
using GObject = std::unique_ptr<void, decltype(&Unref)>;

FontDescription Describe(const TFont& font) {
  FontDescription desc(pango_font_description_new());
  pango_font_description_set_family(desc.get(), font.name.c_str());
  pango_font_description_set_absolute_size(desc.get(), font.size * PANGO_SCALE);
  pango_font_description_set_weight(desc.get(),
                                    font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(desc.get(),
                                   font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return desc;
}

// Unhinted metrics, so that measures do not depend on the device's scale.
const cairo_font_options_t* Options() {
  static FontOptions options = [] {
    FontOptions o(cairo_font_options_create());
    cairo_font_options_set_hint_metrics(o.get(), CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(o.get(), CAIRO_HINT_STYLE_NONE);
    return o;
  }();
  return options.get();
}

// Function statics, not thread_local: a thread_local object with a
// destructor keeps its shared module loaded until the thread ends, so a
// plug-in library that laid out a report could not be unloaded, and its
// unit finalizations would run at process exit on statics already gone.
// Reports are laid out on the user-interface thread only.
PangoContext* MeasureContext() {
  static GObject context = [] {
    PangoContext* c = pango_font_map_create_context(pango_cairo_font_map_get_default());
    pango_cairo_context_set_font_options(c, Options());
    return GObject(c, Unref);
  }();
  return static_cast<PangoContext*>(context.get());
}

PangoLayout* NewLayout(PangoContext* context, const std::string& text, const TFont& font) {
  PangoLayout* layout = pango_layout_new(context);
  FontDescription desc = Describe(font);
  pango_layout_set_font_description(layout, desc.get());
  pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  if (font.underline) {
    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
  }
  return layout;
}

using FontKey = std::tuple<std::string, double, bool, bool>;

}  // namespace

double LineHeight(const TFont& font) {
  static std::map<FontKey, double> cache;
  FontKey key{font.name, font.size, font.bold, font.italic};
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  FontDescription desc = Describe(font);
  PangoFontMetrics* metrics = pango_context_get_metrics(MeasureContext(), desc.get(), nullptr);
  double height =
      double(pango_font_metrics_get_ascent(metrics) + pango_font_metrics_get_descent(metrics)) /
      PANGO_SCALE;
  pango_font_metrics_unref(metrics);
  cache.emplace(key, height);
  return height;
}

double TextWidth(const std::string& text, const TFont& font) {
  GObject layout(NewLayout(MeasureContext(), text, font), Unref);
  PangoRectangle logical;
  pango_layout_get_extents(static_cast<PangoLayout*>(layout.get()), nullptr, &logical);
  return double(logical.width) / PANGO_SCALE;
}

std::vector<std::string> WrapText(const std::string& text, const TFont& font, double width) {
  std::vector<std::string> lines;
  if (text.empty()) return lines;
  GObject holder(NewLayout(MeasureContext(), text, font), Unref);
  auto* layout = static_cast<PangoLayout*>(holder.get());
  pango_layout_set_width(layout, std::max(1, int(width * PANGO_SCALE)));
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  int count = pango_layout_get_line_count(layout);
  for (int i = 0; i < count; ++i) {
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, i);
    std::string part = text.substr(line->start_index, line->length);
    while (!part.empty() && (part.back() == '\n' || part.back() == '\r' || part.back() == ' ')) {
      part.pop_back();
    }
    lines.push_back(std::move(part));
  }
  // A closing line break ends the last line; it does not open another.
  if (!lines.empty() && lines.back().empty() && text.back() == '\n') lines.pop_back();
  return lines;
}

namespace {

// The layouts drawn, kept per font and text on one context that follows the
// drawing context (pango_cairo_update_context): a text drawn again in the
// same font is shaped once. A change of the context (another scale) makes
// pango shape the kept layouts anew when they are next drawn. The kept
// layouts are dropped once there are kShapedTexts of them.
constexpr std::size_t kShapedTexts = 4096;
using ShapedKey = std::tuple<std::string, double, bool, bool, bool, std::string>;

PangoContext* DrawContext() {
  static GObject context = [] {
    PangoContext* c = pango_font_map_create_context(pango_cairo_font_map_get_default());
    pango_cairo_context_set_font_options(c, Options());
    return GObject(c, Unref);
  }();
  return static_cast<PangoContext*>(context.get());
}

PangoLayout* ShapedLayout(cairo_t* cr, const std::string& text, const TFont& font) {
  static std::map<ShapedKey, GObject> shaped;
  static cairo_matrix_t last_matrix;
  static int last_kind = -1;  // the cairo_surface_type_t drawn on last
  PangoContext* context = DrawContext();
  // pango_cairo_update_context marks the context changed (every layout to
  // be shaped again) on each call; it is called when the drawing's scale or
  // its kind of surface (whose font options it takes) changed. A
  // translation does not change the shapes.
  cairo_matrix_t matrix;
  cairo_get_matrix(cr, &matrix);
  matrix.x0 = matrix.y0 = 0;
  const int kind = cairo_surface_get_type(cairo_get_target(cr));
  if (kind != last_kind || std::memcmp(&matrix, &last_matrix, sizeof matrix) != 0) {
    pango_cairo_update_context(cr, context);
    last_matrix = matrix;
    last_kind = kind;
  }
  ShapedKey key{font.name, font.size, font.bold, font.italic, font.underline, text};
  if (auto it = shaped.find(key); it != shaped.end()) {
    return static_cast<PangoLayout*>(it->second.get());
  }
  if (shaped.size() >= kShapedTexts) shaped.clear();
  GObject layout(NewLayout(context, text, font), Unref);
  auto* result = static_cast<PangoLayout*>(layout.get());
  shaped.emplace(std::move(key), std::move(layout));
  return result;
}

}  // namespace

void DrawText(cairo_t* cr, const std::string& text, const TFont& font, TAlignment alignment,
              double left, double top, double width, double height) {
  if (text.empty()) return;
  cairo_save(cr);
  PangoLayout* layout = ShapedLayout(cr, text, font);
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  double text_width = double(logical.width) / PANGO_SCALE;
  double x = left;
  if (width > 0) {
    if (alignment == TAlignment::Center) x = left + (width - text_width) / 2;
    if (alignment == TAlignment::Right) x = left + width - text_width;
    cairo_rectangle(cr, left, top, width, std::max(height, LineHeight(font)));
    cairo_clip(cr);
  }
  cairo_set_source_rgb(cr, ((font.color >> 16) & 0xFF) / 255.0, ((font.color >> 8) & 0xFF) / 255.0,
                       (font.color & 0xFF) / 255.0);
  cairo_move_to(cr, x, top);
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
}

}  // namespace report::detail
