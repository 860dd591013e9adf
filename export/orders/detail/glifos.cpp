// The release buttons' glyphs: 16 x 16 bitmap files (24 bits a pixel, rows
// bottom up) drawn from the pictures below, top row first: '.' is the
// transparent magenta, 'g' green, 'r' red.
#include "detail/glifos.h"

#include <array>
#include <string>

namespace ordem::glifo {
namespace {

using Desenho = std::array<const char*, 16>;

// Image1, release for shipping: a green arrow to the right.
constexpr Desenho kLiberaExpedicao = {
    "................", "................", "........g.......", "........gg......",
    "........ggg.....", "...ggggggggg....", "...gggggggggg...", "...ggggggggggg..",
    "...ggggggggggg..", "...gggggggggg...", "...ggggggggg....", "........ggg.....",
    "........gg......", "........g.......", "................", "................",
};

// Image2, undo the shipping release: a red arrow to the left.
constexpr Desenho kDesfazExpedicao = {
    "................", "................", ".......r........", "......rr........",
    ".....rrr........", "....rrrrrrrrr...", "...rrrrrrrrrr...", "..rrrrrrrrrrr...",
    "..rrrrrrrrrrr...", "...rrrrrrrrrr...", "....rrrrrrrrr...", ".....rrr........",
    "......rr........", ".......r........", "................", "................",
};

// Image3, release for invoicing: a green tick.
constexpr Desenho kLiberaFaturamento = {
    "................", "................", ".............gg.", "............ggg.",
    "...........ggg..", "..........ggg...", ".gg......ggg....", ".ggg....ggg.....",
    "..ggg..ggg......", "...gggggg.......", "....gggg........", ".....gg.........",
    "................", "................", "................", "................",
};

// Image4, undo the invoicing release: a red cross.
constexpr Desenho kDesfazFaturamento = {
    "................", "................", "..rr........rr..", "..rrr......rrr..",
    "...rrr....rrr...", "....rrr..rrr....", ".....rrrrrr.....", "......rrrr......",
    "......rrrr......", ".....rrrrrr.....", "....rrr..rrr....", "...rrr....rrr...",
    "..rrr......rrr..", "..rr........rr..", "................", "................",
};

// The file: BITMAPFILEHEADER and BITMAPINFOHEADER of a 16 x 16, 24-bit
// picture (768 bytes of pixels, 2835 pixels a metre), then the rows.
std::string Bitmap(const Desenho& desenho) {
  static constexpr unsigned char kCabecalho[54] = {
      0x42, 0x4d, 0x36, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x36, 0x00, 0x00, 0x00,
      0x28, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x01, 0x00,
      0x18, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x13, 0x0b, 0x00, 0x00,
      0x13, 0x0b, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  std::string arquivo(reinterpret_cast<const char*>(kCabecalho), sizeof kCabecalho);
  for (auto linha = desenho.rbegin(); linha != desenho.rend(); ++linha) {
    for (const char* p = *linha; *p != '\0'; ++p) {
      // Blue, green, red.
      const char* cor = *p == 'g' ? "\x00\x96\x00" : *p == 'r' ? "\x00\x00\xc8" : "\xff\x00\xff";
      arquivo.append(cor, 3);
    }
  }
  return arquivo;
}

}  // namespace

std::string_view LiberaExpedicao() {
  static const std::string arquivo = Bitmap(kLiberaExpedicao);
  return arquivo;
}
std::string_view DesfazExpedicao() {
  static const std::string arquivo = Bitmap(kDesfazExpedicao);
  return arquivo;
}
std::string_view LiberaFaturamento() {
  static const std::string arquivo = Bitmap(kLiberaFaturamento);
  return arquivo;
}
std::string_view DesfazFaturamento() {
  static const std::string arquivo = Bitmap(kDesfazFaturamento);
  return arquivo;
}

}  // namespace ordem::glifo
