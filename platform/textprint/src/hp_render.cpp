// The HP model's output: each page drawn with cairo and pango in Liberation
// Mono, whose advance (1229/2048 em) is that of Courier New, so a font size of
// width / advance gives every pitch its exact character width.
#include "hp_render.h"

#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "layout.h"
#include "rtl/utf8.h"

namespace textprint {
namespace {

constexpr double kA4Width = 595.2756;  // points
constexpr double kA4Height = 841.8898;
constexpr double kMargin = 18;  // a quarter inch
constexpr double kAdvanceEm = 1229.0 / 2048.0;
constexpr double kBaseline = 0.8;  // of the line height, from the line's top

template <typename T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
void UnrefObject(void* p) { g_object_unref(p); }
using Layout = std::unique_ptr<PangoLayout, Deleter<void, UnrefObject>>;
using FontOptions = std::unique_ptr<cairo_font_options_t,
                                    Deleter<cairo_font_options_t, cairo_font_options_destroy>>;
using FontDescription = std::unique_ptr<PangoFontDescription,
                                        Deleter<PangoFontDescription, pango_font_description_free>>;
using Surface = std::unique_ptr<cairo_surface_t, Deleter<cairo_surface_t, cairo_surface_destroy>>;
using Context = std::unique_ptr<cairo_t, Deleter<cairo_t, cairo_destroy>>;

// Points of a width in 1/120 inch.
constexpr double Points(int width) { return width * 72.0 / 120.0; }

// The sheets of one report page: one per form it takes, all at the scale
// that fits the form's grid (and the widest text) on A4.
void PlanPage(const Page& page, std::vector<HpPage>& sheets) {
  const double column = Points(ColumnWidth(page.settings.pitch));
  const double line_height = 72.0 / LinesPerInchValue(page.settings.lines_per_inch);
  const int form_lines = page.settings.lines;
  const std::vector<const PlacedText*> texts = detail::PlacedInPrintOrder(page);
  double grid_width = page.settings.columns * column;
  for (const PlacedText* t : texts) {
    const double length = static_cast<double>(rtl::Utf8Length(t->text));
    grid_width = std::max(
        grid_width, (t->column - 1) * column + length * Points(DecodeFontSet(t->font).char_width));
  }
  const double grid_height = form_lines * line_height;
  const double scale = std::min(
      {1.0, (kA4Width - 2 * kMargin) / grid_width, (kA4Height - 2 * kMargin) / grid_height});
  const std::size_t first = sheets.size();
  for (int f = 0; f < detail::PageFormCount(page); ++f) {
    sheets.push_back(HpPage{kA4Width, kA4Height, page.number, f > 0, f > 0 ? kMargin / 2 : 0, {}});
  }
  for (const PlacedText* t : texts) {
    const FontSet set = DecodeFontSet(t->font);
    const int form = (t->line - 1) / form_lines;
    const int line = t->line - form * form_lines;
    HpRun run;
    run.x = kMargin + (t->column - 1) * column * scale;
    run.baseline = kMargin + ((line - 1) + kBaseline) * line_height * scale;
    const double width = Points(set.char_width);  // doubled for double width
    run.size = (set.double_width ? width / 2 : width) / kAdvanceEm;
    run.scale = scale;
    run.bold = set.bold;
    run.italic = set.italic;
    run.underline = set.underline;
    run.double_width = set.double_width;
    run.text = ToPrinterAscii(t->text);
    run.length = static_cast<int>(run.text.size());
    run.advance = width * scale;
    sheets[first + static_cast<std::size_t>(form)].runs.push_back(std::move(run));
  }
}

FontDescription Describe(const HpRun* run) {
  FontDescription desc(pango_font_description_new());
  pango_font_description_set_family(desc.get(), kHpFontFamily);
  pango_font_description_set_absolute_size(desc.get(), (run ? run->size : 12) * PANGO_SCALE);
  if (run && run->bold) pango_font_description_set_weight(desc.get(), PANGO_WEIGHT_BOLD);
  if (run && run->italic) pango_font_description_set_style(desc.get(), PANGO_STYLE_ITALIC);
  return desc;
}

cairo_status_t AppendToString(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// Draws `text` in the run's font with its left edge at `x` on the run's baseline.
void DrawText(cairo_t* cr, const HpRun& run, const cairo_font_options_t* options, double x,
              std::string_view text) {
  cairo_save(cr);
  cairo_translate(cr, x, run.baseline);
  cairo_scale(cr, run.scale * (run.double_width ? 2 : 1), run.scale);
  Layout layout(pango_cairo_create_layout(cr));
  pango_cairo_context_set_font_options(pango_layout_get_context(layout.get()), options);
  pango_layout_context_changed(layout.get());
  FontDescription desc = Describe(&run);
  pango_layout_set_font_description(layout.get(), desc.get());
  if (run.underline) {
    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    pango_layout_set_attributes(layout.get(), attrs);
    pango_attr_list_unref(attrs);
  }
  pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
  cairo_move_to(cr, 0, -pango_layout_get_baseline(layout.get()) / double(PANGO_SCALE));
  pango_cairo_show_layout(cr, layout.get());
  cairo_restore(cr);
}

}  // namespace

namespace detail {

void RequireHpFont() {
  PangoFontMap* map = pango_cairo_font_map_get_default();
  std::unique_ptr<PangoContext, Deleter<void, UnrefObject>> context(
      pango_font_map_create_context(map));
  FontDescription want = Describe(nullptr);
  std::unique_ptr<PangoFont, Deleter<void, UnrefObject>> font(
      pango_font_map_load_font(map, context.get(), want.get()));
  std::string family;
  if (font) {
    FontDescription got(pango_font_describe(font.get()));
    if (const char* f = pango_font_description_get_family(got.get())) family = f;
  }
  if (g_ascii_strcasecmp(family.c_str(), kHpFontFamily) != 0) {
    throw ETextPrintError(std::string("The font \"") + kHpFontFamily +
                          "\" is not installed (Debian package fonts-liberation)");
  }
}

void DrawHpPage(cairo_t* cr, const HpPage& page) {
  FontOptions options(cairo_font_options_create());
  // Unhinted metrics keep every character at its exact advance.
  cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
  cairo_set_source_rgb(cr, 0, 0, 0);
  if (page.continued) {
    // The perforation the text was fed across: a dashed rule over the sheet.
    cairo_save(cr);
    const double dash = 4;
    cairo_set_dash(cr, &dash, 1, 0);
    cairo_set_line_width(cr, 0.5);
    cairo_move_to(cr, kMargin, page.edge);
    cairo_line_to(cr, page.width - kMargin, page.edge);
    cairo_stroke(cr);
    cairo_restore(cr);
  }
  for (const HpRun& run : page.runs) {
    // A double-width character is drawn on its own, stretched over its own
    // doubled cell: a stretched layout of the whole text would keep pango's
    // single advance and put the characters over each other.
    if (run.double_width) {
      for (int i = 0; i < run.length; ++i) {
        DrawText(cr, run, options.get(), run.x + i * run.advance,
                 std::string_view(run.text).substr(static_cast<std::size_t>(i), 1));
      }
    } else {
      DrawText(cr, run, options.get(), run.x, run.text);
    }
  }
}

}  // namespace detail

std::vector<HpPage> PlanHpPages(const PageStore& store) {
  std::vector<HpPage> pages;
  for (const Page& page : store.pages) PlanPage(page, pages);
  return pages;
}

std::string HpPdf(const PageStore& store) {
  detail::RequireHpFont();
  std::string pdf;
  Surface surface(cairo_pdf_surface_create_for_stream(AppendToString, &pdf, kA4Width, kA4Height));
  {
    Context cr(cairo_create(surface.get()));
    for (const HpPage& page : PlanHpPages(store)) {
      cairo_pdf_surface_set_size(surface.get(), page.width, page.height);
      detail::DrawHpPage(cr.get(), page);
      cairo_show_page(cr.get());
    }
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
      throw ETextPrintError(std::string("HP rendering failed: ") +
                            cairo_status_to_string(cairo_status(cr.get())));
    }
  }
  cairo_surface_finish(surface.get());
  return pdf;
}

}  // namespace textprint
