// The Epson model's output: an ESC/P text stream. Each page sets its line
// spacing and form length, moves down line by line, puts every text at its
// absolute horizontal position (ESC $, 1/60 inch from the page grid) in its
// pitch and styles, and ends with a form feed.
#include <string>

#include "layout.h"
#include "textprint/output.h"

namespace textprint {
namespace {

constexpr char kEsc = 0x1B;

// The printer's state as far as the stream has set it.
struct Head {
  FontSet font;  // ESC @ leaves 10 cpi without styles
};

void Command(std::string& out, std::initializer_list<char> bytes) { out.append(bytes); }

void Switch(std::string& out, bool from, bool to, char on_off_command) {
  if (from != to) Command(out, {kEsc, on_off_command, static_cast<char>(to ? '1' : '0')});
}

void SelectFont(std::string& out, Head& head, const FontSet& want) {
  if (head.font.pitch_bit != want.pitch_bit) {
    switch (want.pitch_bit) {
      case font::k10cpi:
        Command(out, {kEsc, 'P', 0x12});
        break;
      case font::k12cpi:
        Command(out, {kEsc, 'M', 0x12});
        break;
      case font::k15cpi:
        Command(out, {kEsc, 'g', 0x12});
        break;
      case font::k17cpi:
        Command(out, {kEsc, 'P', 0x0F});
        break;
      case font::k20cpi:
        Command(out, {kEsc, 'M', 0x0F});
        break;
    }
  }
  if (head.font.bold != want.bold) Command(out, {kEsc, want.bold ? 'E' : 'F'});
  if (head.font.italic != want.italic) Command(out, {kEsc, want.italic ? '4' : '5'});
  Switch(out, head.font.underline, want.underline, '-');
  Switch(out, head.font.double_width, want.double_width, 'W');
  head.font = want;
}

void PageFormat(std::string& out, const PageSettings& s) {
  Command(out, {kEsc, s.lines_per_inch == LinesPerInch::Eight ? '0' : '2'});
  const int lpi = LinesPerInchValue(s.lines_per_inch);
  if (s.lines <= 127) {
    Command(out, {kEsc, 'C', static_cast<char>(s.lines)});
  } else {
    // Longer forms are set in whole inches (the printer takes 1 to 22).
    int inches = (s.lines + lpi - 1) / lpi;
    if (inches > 22) inches = 22;
    Command(out, {kEsc, 'C', 0, static_cast<char>(inches)});
  }
}

}  // namespace

std::string EpsonStream(const PageStore& store) {
  std::string out;
  Command(out, {kEsc, '@'});
  Head head;
  const PageSettings* format = nullptr;
  for (const Page& page : store.pages) {
    if (format == nullptr || !(*format == page.settings)) {
      PageFormat(out, page.settings);
      format = &page.settings;
    }
    const int column_width = ColumnWidth(page.settings.pitch);
    int line = 1;
    for (const PlacedText* t : detail::PlacedInPrintOrder(page)) {
      for (; line < t->line; ++line) out += "\r\n";
      const int position = ((t->column - 1) * column_width + 1) / 2;  // 1/120 to 1/60 inch
      Command(out,
              {kEsc, '$', static_cast<char>(position & 0xFF), static_cast<char>(position >> 8)});
      SelectFont(out, head, DecodeFontSet(t->font));
      out += ToPrinterAscii(t->text);
    }
    out += "\r\f";
  }
  return out;
}

}  // namespace textprint
