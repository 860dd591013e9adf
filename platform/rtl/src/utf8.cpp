// UTF-8 decoding and character-counted cuts used by every text routine.
#include "rtl/utf8.h"

namespace rtl {
namespace {

// Length in bytes of the well-formed sequence starting at text[i], or 0 when
// the bytes there are not a well-formed sequence.
std::size_t SequenceLength(std::string_view text, std::size_t i) {
  const auto b0 = static_cast<unsigned char>(text[i]);
  std::size_t len = 0;
  if (b0 < 0x80) return 1;
  if (b0 >= 0xC2 && b0 <= 0xDF)
    len = 2;
  else if (b0 >= 0xE0 && b0 <= 0xEF)
    len = 3;
  else if (b0 >= 0xF0 && b0 <= 0xF4)
    len = 4;
  else
    return 0;
  if (i + len > text.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
  }
  return len;
}

// Advances past one character (a malformed byte is one character).
std::size_t Step(std::string_view text, std::size_t i) {
  std::size_t len = SequenceLength(text, i);
  return i + (len == 0 ? 1 : len);
}

}  // namespace

std::size_t Utf8Length(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); i = Step(text, i)) ++count;
  return count;
}

std::size_t Utf8Offset(std::string_view text, std::size_t index) {
  std::size_t i = 0;
  while (index > 0 && i < text.size()) {
    i = Step(text, i);
    --index;
  }
  return i;
}

std::string Utf8Substr(std::string_view text, std::size_t start, std::size_t count) {
  std::size_t from = Utf8Offset(text, start);
  std::string_view rest = text.substr(from);
  std::size_t to = count == std::string_view::npos ? rest.size() : Utf8Offset(rest, count);
  return std::string(rest.substr(0, to));
}

std::vector<char32_t> Utf8Decode(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t len = SequenceLength(text, i);
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (len == 0) {
      out.push_back(b0);
      ++i;
      continue;
    }
    char32_t cp = 0;
    if (len == 1)
      cp = b0;
    else if (len == 2)
      cp = b0 & 0x1F;
    else if (len == 3)
      cp = b0 & 0x0F;
    else
      cp = b0 & 0x07;
    for (std::size_t k = 1; k < len; ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    out.push_back(cp);
    i += len;
  }
  return out;
}

void Utf8Append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string Utf8Encode(const std::u32string& code_points) {
  std::string out;
  out.reserve(code_points.size());
  for (char32_t cp : code_points) Utf8Append(out, cp);
  return out;
}

}  // namespace rtl
