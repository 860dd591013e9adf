// Conversion between the system's UTF-8 text and the 8-bit ANSI code page
// (Windows-1252) and UTF-16 that outside libraries take. A character the code
// page lacks becomes '?'; a conversion may be cut at a number of characters.
// The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) map to the control characters of the same number, both ways, so
// every byte string reads back as it was written.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rtl {

// The Windows-1252 bytes of `text`, at most `max_chars` characters of it.
std::string Utf8ToWindows1252(std::string_view text,
                              std::size_t max_chars = std::string_view::npos);
// The UTF-8 text of Windows-1252 bytes.
std::string Windows1252ToUtf8(std::string_view bytes);

// UTF-16 of `text` (characters beyond U+FFFF as surrogate pairs).
std::u16string Utf8ToUtf16(std::string_view text);
// UTF-8 of UTF-16 text; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace rtl
