// Decoding of font-set words and the codes of the page settings.
#include "textprint/font_set.h"

#include <string>

#include "textprint/rdprint.h"

namespace textprint {
namespace {

struct PitchInfo {
  std::uint16_t bit;
  int width;  // 1/120 inch
};

// In the order of precedence: the lowest pitch bit wins.
constexpr PitchInfo kPitches[] = {
    {font::k10cpi, 12}, {font::k12cpi, 10}, {font::k17cpi, 7}, {font::k20cpi, 6}, {font::k15cpi, 8},
};

}  // namespace

Pitch PitchFromCode(int code) {
  if (code < 0 || code > 4) {
    throw ETextPrintError("FonteTamanhoPadrao: code " + std::to_string(code) +
                          " is not a pitch (0 S10cpp, 1 S12cpp, 2 S17cpp, 3 S20cpp, 4 S20cpp4)");
  }
  return static_cast<Pitch>(code);
}

LinesPerInch LinesPerInchFromCode(int code) {
  if (code != 0 && code != 1) {
    throw ETextPrintError("TamanhoQteLPP: code " + std::to_string(code) +
                          " is not a line spacing (0 six, 1 eight lines per inch)");
  }
  return static_cast<LinesPerInch>(code);
}

const char* PitchName(Pitch pitch) {
  switch (pitch) {
    case Pitch::S10cpp:
      return "S10cpp";
    case Pitch::S12cpp:
      return "S12cpp";
    case Pitch::S17cpp:
      return "S17cpp";
    case Pitch::S20cpp:
      return "S20cpp";
    case Pitch::S20cpp4:
      return "S20cpp4";
  }
  return "?";
}

int LinesPerInchValue(LinesPerInch lpi) { return lpi == LinesPerInch::Eight ? 8 : 6; }

std::uint16_t PitchWord(Pitch pitch) {
  switch (pitch) {
    case Pitch::S10cpp:
      return font::k10cpi;
    case Pitch::S12cpp:
      return font::k12cpi;
    case Pitch::S17cpp:
      return font::k17cpi;
    case Pitch::S20cpp:
    case Pitch::S20cpp4:
      return font::k20cpi;
  }
  return font::k10cpi;
}

int ColumnWidth(Pitch pitch) { return DecodeFontSet(PitchWord(pitch)).char_width; }

std::uint16_t EffectiveWord(std::uint16_t word, Pitch default_pitch) {
  if ((word & font::kPitchBits) != 0) return word;
  return static_cast<std::uint16_t>(word | PitchWord(default_pitch));
}

FontSet DecodeFontSet(std::uint16_t effective_word) {
  FontSet set;
  for (const PitchInfo& p : kPitches) {
    if (effective_word & p.bit) {
      set.pitch_bit = p.bit;
      set.char_width = p.width;
      break;
    }
  }
  set.bold = effective_word & font::kBold;
  set.italic = effective_word & font::kItalic;
  set.underline = effective_word & font::kUnderline;
  set.double_width = effective_word & font::kDoubleWidth;
  if (set.double_width) set.char_width *= 2;
  return set;
}

}  // namespace textprint
