// Private: drawing of a planned HP page on a cairo context, shared by the PDF
// output and the tests that look at the pixels.
#pragma once

#include <cairo.h>

#include "textprint/output.h"

namespace textprint::detail {

// Raises ETextPrintError unless fontconfig resolves kHpFontFamily to itself.
void RequireHpFont();

// Draws the runs of `page` in black on the context's current page (units: points).
void DrawHpPage(cairo_t* cr, const HpPage& page);

}  // namespace textprint::detail
