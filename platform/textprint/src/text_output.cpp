// The page dump, the preview text and the printer ASCII of a text.
#include <algorithm>
#include <cstdio>
#include <string>

#include "layout.h"
#include "rtl/utf8.h"
#include "textprint/output.h"

namespace textprint {
namespace detail {

int PageLineCount(const Page& page) {
  int lines = page.settings.lines;
  for (const PlacedText& t : page.texts) {
    if (t.Placed()) lines = std::max(lines, t.line);
  }
  return lines;
}

std::vector<const PlacedText*> PlacedInPrintOrder(const Page& page) {
  std::vector<const PlacedText*> order;
  for (const PlacedText& t : page.texts) {
    if (t.Placed()) order.push_back(&t);
  }
  std::stable_sort(order.begin(), order.end(), [](const PlacedText* a, const PlacedText* b) {
    return a->line != b->line ? a->line < b->line : a->column < b->column;
  });
  return order;
}

int PageFormCount(const Page& page) {
  const int lines = page.settings.lines;
  return (PageLineCount(page) + lines - 1) / lines;
}

}  // namespace detail

namespace {

// A text in double quotes, with '"', '\' and control characters escaped.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", u);
      out += hex;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// One character of printer ASCII for a code point; 0 when there is none.
char AsciiFor(char32_t cp) {
  if (detail::IsControl(cp)) return ' ';
  if (cp < 0x7F) return static_cast<char>(cp);
  // Letters of Latin-1 with their accents removed, by ranges of the same letter.
  struct Range {
    char32_t first, last;
    char letter;
  };
  static constexpr Range kLetters[] = {
      {0xC0, 0xC6, 'A'}, {0xC7, 0xC7, 'C'}, {0xC8, 0xCB, 'E'}, {0xCC, 0xCF, 'I'}, {0xD0, 0xD0, 'D'},
      {0xD1, 0xD1, 'N'}, {0xD2, 0xD6, 'O'}, {0xD8, 0xD8, 'O'}, {0xD9, 0xDC, 'U'}, {0xDD, 0xDD, 'Y'},
      {0xDF, 0xDF, 's'}, {0xE0, 0xE6, 'a'}, {0xE7, 0xE7, 'c'}, {0xE8, 0xEB, 'e'}, {0xEC, 0xEF, 'i'},
      {0xF0, 0xF0, 'd'}, {0xF1, 0xF1, 'n'}, {0xF2, 0xF6, 'o'}, {0xF8, 0xF8, 'o'}, {0xF9, 0xFC, 'u'},
      {0xFD, 0xFD, 'y'}, {0xFF, 0xFF, 'y'},
  };
  for (const Range& r : kLetters) {
    if (cp >= r.first && cp <= r.last) return r.letter;
  }
  switch (cp) {
    case 0xA0:
      return ' ';  // no-break space
    case 0xAA:
      return 'a';  // ª
    case 0xBA:
    case 0xB0:
      return 'o';  // º °
    case 0xB9:
      return '1';
    case 0xB2:
      return '2';
    case 0xB3:
      return '3';
    case 0xD7:
      return 'x';  // ×
    case 0xF7:
      return '/';  // ÷
    case 0xAB:
    case 0xBB:
    case 0x201C:
    case 0x201D:
    case 0xA8:
      return '"';
    case 0x2018:
    case 0x2019:
    case 0xB4:
      return '\'';
    case 0x2013:
    case 0x2014:
    case 0xAD:
      return '-';
    case 0x2026:
    case 0xB7:
      return '.';
    case 0x152:
      return 'O';  // Œ
    case 0x153:
      return 'o';  // œ
  }
  return '?';
}

}  // namespace

std::string ToPrinterAscii(const std::string& text) {
  std::string out;
  for (char32_t cp : rtl::Utf8Decode(text)) out += AsciiFor(cp);
  return out;
}

std::string PageDump(const PageStore& store) {
  std::string out;
  char buffer[160];
  for (const Page& page : store.pages) {
    const PageSettings& s = page.settings;
    std::snprintf(buffer, sizeof buffer, "page %d: %d lines, %d columns, %d lpi, %s\n", page.number,
                  s.lines, s.columns, LinesPerInchValue(s.lines_per_inch), PitchName(s.pitch));
    out += buffer;
    for (const PlacedText& t : page.texts) {
      std::snprintf(buffer, sizeof buffer, "%s %4d %4d %5u ", t.Placed() ? "  " : "x ", t.line,
                    t.column, static_cast<unsigned>(t.font));
      out += buffer;
      out += Quoted(t.text);
      if (!t.Placed()) out += " refused: " + t.refusal;
      out += '\n';
    }
  }
  return out;
}

std::vector<std::vector<PreviewCell>> PreviewCells(const Page& page) {
  const int form_lines = page.settings.lines;
  const int line_count = detail::PageFormCount(page) * form_lines;
  std::vector<std::vector<PreviewCell>> grid(static_cast<std::size_t>(line_count));
  for (const PlacedText& t : page.texts) {
    if (!t.Placed()) continue;
    std::vector<PreviewCell>& row = grid[static_cast<std::size_t>(t.line - 1)];
    const std::vector<char32_t> chars = rtl::Utf8Decode(t.text);
    const std::size_t start = static_cast<std::size_t>(t.column - 1);
    if (row.size() < start + chars.size()) row.resize(start + chars.size());
    for (std::size_t i = 0; i < chars.size(); ++i) {
      const char32_t c = chars[i];
      row[start + i] = {detail::IsControl(c) ? U' ' : c, t.font};
    }
  }
  // The lines of the last form that no text reaches are not shown.
  std::size_t shown = static_cast<std::size_t>(std::max(form_lines, detail::PageLineCount(page)));
  std::vector<std::vector<PreviewCell>> rows;
  rows.reserve(shown + static_cast<std::size_t>(detail::PageFormCount(page)));
  for (std::size_t i = 0; i < shown; ++i) {
    if (i > 0 && i % static_cast<std::size_t>(form_lines) == 0) {
      std::vector<PreviewCell> mark;
      for (char32_t c : rtl::Utf8Decode(FormEdgeMark(page))) mark.push_back({c, 0});
      rows.push_back(std::move(mark));
    }
    rows.push_back(std::move(grid[i]));
  }
  return rows;
}

std::vector<std::string> PreviewLines(const Page& page) {
  std::vector<std::string> lines;
  for (std::vector<PreviewCell>& row : PreviewCells(page)) {
    while (!row.empty() && row.back().ch == U' ') row.pop_back();
    std::u32string text;
    for (const PreviewCell& cell : row) text += cell.ch;
    lines.push_back(rtl::Utf8Encode(text));
  }
  return lines;
}

std::string FormEdgeMark(const Page& page) {
  return std::string(static_cast<std::size_t>(page.settings.columns), '~');
}

std::string PreviewText(const PageStore& store) {
  std::string out;
  for (std::size_t p = 0; p < store.pages.size(); ++p) {
    if (p > 0) out += "\f\n";
    for (const std::string& line : PreviewLines(store.pages[p])) out += line + '\n';
  }
  return out;
}

}  // namespace textprint
