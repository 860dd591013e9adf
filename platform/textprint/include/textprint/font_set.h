// The font-set word of the text-mode report component and the pitches it
// selects. A word is a 16-bit set: 1, 2, 4 and 8 are style bits (bold,
// italic, underline, double width), 16, 32, 64, 128 and 256 pitch bits
// (10, 12, 17, 20 and 15 characters per inch). A word without a pitch bit
// takes the component's default pitch; where a word holds several pitch bits
// the lowest one wins. Widths are kept in 1/120 inch, where all five pitches
// are whole numbers (17 cpi is the printer's condensed 17.14 cpi).
//
// Used by the component (effective word of a placed text) and by every
// rendering of its pages.
#pragma once

#include <cstdint>

namespace textprint {

// The default pitch of a component (`FonteTamanhoPadrao`), with its codes.
// Code 4, which print code also writes, is laid out at 20 characters per
// inch like code 3 (the only pitch at which 155 columns fit the width of 136
// columns at 17 cpi).
enum class Pitch : int { S10cpp = 0, S12cpp = 1, S17cpp = 2, S20cpp = 3, S20cpp4 = 4 };

// Lines per inch (`TamanhoQteLPP`), with its codes.
enum class LinesPerInch : int { Six = 0, Eight = 1 };

namespace font {
inline constexpr std::uint16_t kBold = 1;
inline constexpr std::uint16_t kItalic = 2;
inline constexpr std::uint16_t kUnderline = 4;
inline constexpr std::uint16_t kDoubleWidth = 8;
inline constexpr std::uint16_t k10cpi = 16;
inline constexpr std::uint16_t k12cpi = 32;
inline constexpr std::uint16_t k17cpi = 64;
inline constexpr std::uint16_t k20cpi = 128;
inline constexpr std::uint16_t k15cpi = 256;
inline constexpr std::uint16_t kPitchBits = k10cpi | k12cpi | k17cpi | k20cpi | k15cpi;
}  // namespace font

// Pitch and styles of one effective font-set word.
struct FontSet {
  std::uint16_t pitch_bit = font::k10cpi;  // the one pitch bit in force
  int char_width = 12;                     // advance of one character, 1/120 inch
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool double_width = false;  // char_width already includes the doubling
};

// Pitch code (0..4) to Pitch; raises rtl::Exception for any other code.
Pitch PitchFromCode(int code);
// Lines-per-inch code (0 six, 1 eight) to LinesPerInch; raises for any other code.
LinesPerInch LinesPerInchFromCode(int code);

const char* PitchName(Pitch pitch);
int LinesPerInchValue(LinesPerInch lpi);  // 6 or 8

// The pitch bit that a default pitch stands for (the component's default font word).
std::uint16_t PitchWord(Pitch pitch);
// Width of one column of the page grid at a default pitch, in 1/120 inch.
int ColumnWidth(Pitch pitch);

// The word a text is printed with: `word` plus the default font word when
// `word` has no pitch bit (so 0 is the default font word itself).
std::uint16_t EffectiveWord(std::uint16_t word, Pitch default_pitch);

// Decodes an effective word (one holding at least one pitch bit).
FontSet DecodeFontSet(std::uint16_t effective_word);

}  // namespace textprint
