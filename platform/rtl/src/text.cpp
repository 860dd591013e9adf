// Character-counted cuts, trimming and Latin case mapping. Case mapping works
// on the two-byte UTF-8 sequences of U+0080..U+07FF and maps every letter to
// a letter of the same encoded length, so a mapped text keeps its byte
// offsets; StringReplace relies on that to search case-insensitively.
#include "rtl/text.h"

#include "rtl/utf8.h"

namespace rtl {

char32_t UpperChar(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c < 0xE0) return c;
  if (c <= 0xFE) return c == 0xF7 ? c : c - 32;
  if (c == 0xFF) return 0x178;
  if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) {
    return c & ~char32_t{1};
  }
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) {
    return (c & 1) == 0 ? c - 1 : c;
  }
  return c;
}

char32_t LowerChar(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c < 0xC0) return c;
  if (c <= 0xDE) return c == 0xD7 ? c : c + 32;
  if (c == 0x178) return 0xFF;
  if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) {
    return c | 1;
  }
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) {
    return (c & 1) == 1 ? c + 1 : c;
  }
  return c;
}

namespace {

template <typename Map>
std::string MapCase(std::string_view text, Map map) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    auto b0 = static_cast<unsigned char>(out[i]);
    if (b0 < 0x80) {
      out[i] = static_cast<char>(map(b0));
      continue;
    }
    if (b0 < 0xC2 || b0 > 0xDF || i + 1 >= out.size()) continue;
    auto b1 = static_cast<unsigned char>(out[i + 1]);
    if ((b1 & 0xC0) != 0x80) continue;
    char32_t mapped = map((char32_t{b0 & 0x1Fu} << 6) | (b1 & 0x3Fu));
    out[i] = static_cast<char>(0xC0 | (mapped >> 6));
    out[i + 1] = static_cast<char>(0x80 | (mapped & 0x3F));
    ++i;
  }
  return out;
}

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

int Length(std::string_view text) { return static_cast<int>(Utf8Length(text)); }

std::string Copy(std::string_view text, int index, int count) {
  if (index < 1) index = 1;
  if (count <= 0) return {};
  return Utf8Substr(text, static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count));
}

int Pos(std::string_view sub, std::string_view text) {
  if (sub.empty()) return 0;
  std::size_t at = text.find(sub);
  if (at == std::string_view::npos) return 0;
  return static_cast<int>(Utf8Length(text.substr(0, at))) + 1;
}

std::string TrimLeft(std::string_view text) {
  std::size_t b = 0;
  while (b < text.size() && IsBlank(text[b])) ++b;
  return std::string(text.substr(b));
}

std::string TrimRight(std::string_view text) {
  std::size_t e = text.size();
  while (e > 0 && IsBlank(text[e - 1])) --e;
  return std::string(text.substr(0, e));
}

std::string Trim(std::string_view text) { return TrimLeft(TrimRight(text)); }

std::string UpperCase(std::string_view text) { return MapCase(text, UpperChar); }

std::string LowerCase(std::string_view text) { return MapCase(text, LowerChar); }

int AnsiCompareText(std::string_view a, std::string_view b) {
  int c = UpperCase(a).compare(UpperCase(b));
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool SameText(std::string_view a, std::string_view b) {
  // Case mapping keeps every character's encoded length.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 0x80 || y >= 0x80) return AnsiCompareText(a.substr(i), b.substr(i)) == 0;
    if (UpperChar(x) != UpperChar(y)) return false;
  }
  return true;
}

std::string StringReplace(std::string_view text, std::string_view old_pattern,
                          std::string_view new_pattern, ReplaceFlags flags) {
  if (old_pattern.empty()) return std::string(text);
  const bool ignore_case = HasFlag(flags, ReplaceFlags::IgnoreCase);
  const std::string haystack = ignore_case ? UpperCase(text) : std::string(text);
  const std::string needle = ignore_case ? UpperCase(old_pattern) : std::string(old_pattern);
  std::string out;
  std::size_t from = 0;
  while (true) {
    std::size_t at = haystack.find(needle, from);
    if (at == std::string::npos) break;
    out.append(text.substr(from, at - from));
    out.append(new_pattern);
    from = at + needle.size();
    if (!HasFlag(flags, ReplaceFlags::ReplaceAll)) break;
  }
  out.append(text.substr(from));
  return out;
}

std::string QuotedStr(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    out.push_back(c);
    if (c == '\'') out.push_back('\'');
  }
  out.push_back('\'');
  return out;
}

}  // namespace rtl
