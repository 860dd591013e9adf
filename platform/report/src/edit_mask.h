// Edit masks applied to texts for display, as the class library's
// FormatMaskText does: "mask;save;blank", where save '0' means the value
// holds only the characters typed (literals come from the mask) and blank is
// the character for a missing one. Placeholders: 0 9 # (digits), L l (letters),
// A a (letters or digits), C c (any); '\' takes the next character as a
// literal; '>' and '<' switch to upper and lower case, "<>" back; '!' is
// accepted and ignored. Used by the report's display formats; it belongs in
// rtl and moves there later.
#pragma once

#include <string>
#include <string_view>

namespace report::detail {

// Whether `format` is an edit mask (it has a placeholder or a ';' field).
bool LooksLikeEditMask(std::string_view format);
std::string FormatMaskText(std::string_view edit_mask, std::string_view value);

}  // namespace report::detail
