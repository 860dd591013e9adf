// Oracle's character functions over UTF-8 text: case mapping with accented
// letters (Latin-1, Latin Extended-A, Greek and Cyrillic), and SUBSTR, INSTR,
// LPAD / RPAD, the trims, REPLACE, TRANSLATE, CHR, ASCII and LIKE counting
// characters, never bytes.
#include <algorithm>

#include "internal.h"
#include "rtl/utf8.h"

namespace engine::detail {
namespace {

using Chars = std::u32string;

Chars Decode(std::string_view s) {
  std::vector<char32_t> cps = rtl::Utf8Decode(s);
  return Chars(cps.begin(), cps.end());
}

char32_t ToUpper(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c < 0x80) return c;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  if (c == 0xFF) return 0x178;
  if (c == 0x131) return 'I';
  if (c == 0x17F) return 'S';
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c & 1 ? c - 1 : c;
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return c & 1 ? c : c - 1;
  if (c == 0x3C2) return 0x3A3;
  if (c >= 0x3B1 && c <= 0x3C9) return c - 0x20;
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  return c;
}

char32_t ToLower(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c < 0x80) return c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  if (c == 0x178) return 0xFF;
  if (c == 0x130) return 'i';
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c & 1 ? c : c + 1;
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return c & 1 ? c + 1 : c;
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  return c;
}

// Letters and digits; everything else separates INITCAP's words.
bool IsAlphanumeric(char32_t c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || ToUpper(c) != ToLower(c);
  return ToUpper(c) != c || ToLower(c) != c || c == 0xAA || c == 0xBA || c == 0xDF || c == 0x138;
}

template <typename F>
std::string MapChars(std::string_view s, F f) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : Decode(s)) rtl::Utf8Append(out, f(c));
  return out;
}

}  // namespace

std::string Upper(std::string_view s) { return MapChars(s, ToUpper); }
std::string Lower(std::string_view s) { return MapChars(s, ToLower); }

std::string InitCap(std::string_view s) {
  bool word_start = true;
  return MapChars(s, [&word_start](char32_t c) {
    bool alnum = IsAlphanumeric(c);
    char32_t mapped = !alnum ? c : word_start ? ToUpper(c) : ToLower(c);
    word_start = !alnum;
    return mapped;
  });
}

std::optional<std::string> Substr(std::string_view s, std::int64_t start,
                                  std::optional<std::int64_t> length) {
  auto count = static_cast<std::int64_t>(rtl::Utf8Length(s));
  std::int64_t begin = start > 0 ? start - 1 : start == 0 ? 0 : count + start;
  if (begin < 0 || begin >= count) return std::nullopt;
  if (length && *length < 1) return std::nullopt;
  std::string out =
      rtl::Utf8Substr(s, static_cast<std::size_t>(begin),
                      length ? static_cast<std::size_t>(*length) : std::string_view::npos);
  if (out.empty()) return std::nullopt;
  return out;
}

std::int64_t Instr(std::string_view s, std::string_view sub, std::int64_t position,
                   std::int64_t occurrence) {
  if (occurrence <= 0) throw ora::ArgumentOutOfRange(std::to_string(occurrence));
  if (position == 0) return 0;
  Chars text = Decode(s), needle = Decode(sub);
  auto n = static_cast<std::int64_t>(text.size()), m = static_cast<std::int64_t>(needle.size());
  auto matches = [&](std::int64_t at) {
    return std::equal(needle.begin(), needle.end(), text.begin() + at);
  };
  if (position > 0) {
    for (std::int64_t at = position - 1; at + m <= n; ++at) {
      if (matches(at) && --occurrence == 0) return at + 1;
    }
  } else {
    for (std::int64_t at = std::min(n + position, n - m); at >= 0; --at) {
      if (matches(at) && --occurrence == 0) return at + 1;
    }
  }
  return 0;
}

std::optional<std::string> Pad(std::string_view s, std::int64_t length, std::string_view pad,
                               PadSide side) {
  if (length < 1) return std::nullopt;
  Chars text = Decode(s);
  auto target = static_cast<std::size_t>(length);
  if (text.size() >= target) return rtl::Utf8Encode(text.substr(0, target));
  Chars filler = Decode(pad);
  if (filler.empty()) return std::nullopt;
  Chars fill;
  while (fill.size() < target - text.size()) fill += filler;
  fill.resize(target - text.size());
  return rtl::Utf8Encode(side == PadSide::kLeft ? fill + text : text + fill);
}

std::string TrimSet(std::string_view s, std::string_view set, TrimSide side) {
  Chars text = Decode(s), chars = Decode(set);
  auto in_set = [&chars](char32_t c) { return chars.find(c) != Chars::npos; };
  std::size_t begin = 0, end = text.size();
  if (side != TrimSide::kTrailing) {
    while (begin < end && in_set(text[begin])) ++begin;
  }
  if (side != TrimSide::kLeading) {
    while (end > begin && in_set(text[end - 1])) --end;
  }
  return rtl::Utf8Encode(text.substr(begin, end - begin));
}

std::string Replace(std::string_view s, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(s);
  std::string out;
  std::size_t pos = 0;
  for (std::size_t hit; (hit = s.find(from, pos)) != std::string_view::npos;
       pos = hit + from.size()) {
    out.append(s.substr(pos, hit - pos));
    out.append(to);
  }
  out.append(s.substr(pos));
  return out;
}

std::string Translate(std::string_view s, std::string_view from, std::string_view to) {
  Chars source = Decode(from), target = Decode(to);
  Chars out;
  for (char32_t c : Decode(s)) {
    std::size_t i = source.find(c);
    if (i == Chars::npos) {
      out.push_back(c);
    } else if (i < target.size()) {
      out.push_back(target[i]);
    }
  }
  return rtl::Utf8Encode(out);
}

std::string Chr(std::int64_t code) {
  if (code < 0 || code > 0xFFFFFFFFLL) ThrowOra(1428);
  std::string out;
  if (code <= 0xFF) {
    rtl::Utf8Append(out, static_cast<char32_t>(code));
    return out;
  }
  // Above 255 the number is the character's UTF-8 bytes (CHR(50087) = 'ç').
  for (int shift = 24; shift >= 0; shift -= 8) {
    auto byte = static_cast<unsigned char>((code >> shift) & 0xFF);
    if (byte != 0 || !out.empty()) out.push_back(static_cast<char>(byte));
  }
  return out;
}

std::int64_t Ascii(std::string_view s) {
  Chars text = Decode(s.substr(0, rtl::Utf8Offset(s, 1)));
  if (text.empty()) return 0;
  if (text[0] <= 0xFF) return text[0];
  std::int64_t code = 0;
  for (unsigned char byte : s.substr(0, rtl::Utf8Offset(s, 1))) code = code << 8 | byte;
  return code;
}

bool Like(std::string_view s, std::string_view pattern, std::string_view escape) {
  Chars esc = Decode(escape);
  if (!escape.empty() && esc.size() != 1) ThrowOra(1425);
  // The pattern as elements: a literal character, '_' (one) or '%' (any run).
  enum Kind { kChar, kOne, kAny };
  struct Element {
    Kind kind;
    char32_t c;
  };
  std::vector<Element> elements;
  Chars p = Decode(pattern);
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (!esc.empty() && p[i] == esc[0]) {
      if (i + 1 >= p.size() || (p[i + 1] != '%' && p[i + 1] != '_' && p[i + 1] != esc[0])) {
        ThrowOra(1424);
      }
      elements.push_back({kChar, p[++i]});
    } else if (p[i] == '%') {
      elements.push_back({kAny, 0});
    } else if (p[i] == '_') {
      elements.push_back({kOne, 0});
    } else {
      elements.push_back({kChar, p[i]});
    }
  }
  Chars text = Decode(s);
  // Greedy match that falls back to the last '%'.
  std::size_t t = 0, e = 0, star = std::string::npos, star_t = 0;
  while (t < text.size()) {
    if (e < elements.size() && elements[e].kind != kAny &&
        (elements[e].kind == kOne || elements[e].c == text[t])) {
      ++t;
      ++e;
    } else if (e < elements.size() && elements[e].kind == kAny) {
      star = e++;
      star_t = t;
    } else if (star != std::string::npos) {
      e = star + 1;
      t = ++star_t;
    } else {
      return false;
    }
  }
  while (e < elements.size() && elements[e].kind == kAny) ++e;
  return e == elements.size();
}

std::string HexToBytes(std::string_view hex) {
  auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    ThrowOra(1465);
  };
  std::string bytes;
  bytes.reserve(hex.size() / 2 + 1);
  std::size_t i = 0;
  if (hex.size() % 2 != 0) bytes.push_back(static_cast<char>(digit(hex[i++])));
  for (; i < hex.size(); i += 2) {
    bytes.push_back(static_cast<char>(digit(hex[i]) * 16 + digit(hex[i + 1])));
  }
  return bytes;
}

std::string BytesToHex(std::string_view bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (char b : bytes) {
    auto u = static_cast<unsigned char>(b);
    hex.push_back(kDigits[u >> 4]);
    hex.push_back(kDigits[u & 15]);
  }
  return hex;
}

}  // namespace engine::detail
