// UTF-8 primitives. All text is UTF-8 inside the system; lengths, cuts and
// column positions count characters (code points), never bytes. Malformed
// bytes count as one character each, so no input can make these fail.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rtl {

// Number of characters in `text`.
std::size_t Utf8Length(std::string_view text);

// Byte offset of character `index` (0-based); text.size() when past the end.
std::size_t Utf8Offset(std::string_view text, std::size_t index);

// `count` characters from character `start` (0-based); clipped to the text.
std::string Utf8Substr(std::string_view text, std::size_t start,
                       std::size_t count = std::string_view::npos);

// The code points of `text`; a malformed byte decodes as itself (U+0080..U+00FF).
std::vector<char32_t> Utf8Decode(std::string_view text);

// Appends the UTF-8 form of `code_point` to `out`.
void Utf8Append(std::string& out, char32_t code_point);

std::string Utf8Encode(const std::u32string& code_points);

}  // namespace rtl
