// Text measured and drawn with pango: one font description and one set of
// font options serve the layout engine (line breaks, line heights) and the
// devices (drawing), so a memo breaks on paper where the engine broke it.
// Figures are in points.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "report/page_model.h"

namespace report::detail {

// Height of one line of `font` (ascent plus descent).
double LineHeight(const TFont& font);
double TextWidth(const std::string& text, const TFont& font);
// `text` broken at word boundaries (inside words only where a word alone is
// wider) into lines no wider than `width`; line breaks in the text are kept.
std::vector<std::string> WrapText(const std::string& text, const TFont& font, double width);
// Draws one line at (left, top), aligned in `width` and clipped to the box
// when the box has a width.
void DrawText(cairo_t* cr, const std::string& text, const TFont& font, TAlignment alignment,
              double left, double top, double width, double height);

}  // namespace report::detail
