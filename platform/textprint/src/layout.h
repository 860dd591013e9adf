// Private helpers shared by the renderings of a page: its extent in lines
// and in grid columns, and the placed texts in the order a printer meets them.
#pragma once

#include <vector>

#include "textprint/rdprint.h"

namespace textprint::detail {

// C0 and C1 control characters and DEL: never sent or shown as they are.
inline bool IsControl(char32_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0); }

// The last line a placed text uses, or the page's line count when that is further.
int PageLineCount(const Page& page);

// The pre-printed forms a page takes: the printer feeds a text below the
// form's last line across the perforation onto the next form, so a page
// whose texts reach line L of an N-line form takes ceil(L / N) forms.
int PageFormCount(const Page& page);

// The placed texts (refused ones left out), by line, then by column, texts
// at the same place in the order they were placed.
std::vector<const PlacedText*> PlacedInPrintOrder(const Page& page);

}  // namespace textprint::detail
