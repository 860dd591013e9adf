// The Epson model's output: an ESC/P text stream. Each page sets its line
// spacing and form length, moves down line by line, puts every text at its
// absolute horizontal position (ESC $, 1/60 inch from the page grid) in its
// pitch and styles, and ends with a form feed.
#include <cstdint>
#include <initializer_list>
#include <string>

#include "layout.h"
#include "textprint/output.h"

namespace textprint {
namespace {

constexpr char kEsc = 0x1B;

// The ESC/P command of each pitch bit, with condensed mode on (SI) or off
// (DC2): condensed 10 cpi is the 17 cpi pitch, condensed 12 cpi is 20 cpi.
struct PitchCommand {
  std::uint16_t bit;
  char pitch;
  char condensed;
};
constexpr PitchCommand kPitchCommands[] = {
    {font::k10cpi, 'P', 0x12}, {font::k12cpi, 'M', 0x12}, {font::k15cpi, 'g', 0x12},
    {font::k17cpi, 'P', 0x0F}, {font::k20cpi, 'M', 0x0F},
};

void Command(std::string& out, std::initializer_list<char> bytes) { out.append(bytes); }

void Switch(std::string& out, bool from, bool to, char on_off_command) {
  if (from != to) Command(out, {kEsc, on_off_command, static_cast<char>(to ? '1' : '0')});
}

// Emits what moves the printer from font `head` to `want`; `head` is the
// printer's state as far as the stream has set it.
void SelectFont(std::string& out, FontSet& head, const FontSet& want) {
  for (const PitchCommand& c : kPitchCommands) {
    if (c.bit == want.pitch_bit && head.pitch_bit != want.pitch_bit) {
      Command(out, {kEsc, c.pitch, c.condensed});
    }
  }
  if (head.bold != want.bold) Command(out, {kEsc, want.bold ? 'E' : 'F'});
  if (head.italic != want.italic) Command(out, {kEsc, want.italic ? '4' : '5'});
  Switch(out, head.underline, want.underline, '-');
  Switch(out, head.double_width, want.double_width, 'W');
  head = want;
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
  FontSet head;  // ESC @ leaves 10 cpi without styles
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
