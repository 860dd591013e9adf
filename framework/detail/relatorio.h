// Elements of the band reports the framework builds in code (the run-time
// listing, the inconsistency report): created in their band at their place,
// in the 8-point type of listings.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "U_NAVIR.h"
#include "report/report.h"
#include "vcl/graphics.h"

namespace framework::detail {

template <typename T>
T& NovoElemento(report::TBand& banda, std::string nome, double left, double top, double width,
                double height) {
  T& e = banda.Add<T>(std::move(nome));
  e.SetBounds(left, top, width, height);
  e.Font().size = 8;
  return e;
}

inline report::TLabel& NovoRotulo(report::TBand& banda, std::string nome, std::string texto,
                                  double left, double top, double width, double height,
                                  bool negrito = false) {
  auto& label = NovoElemento<report::TLabel>(banda, std::move(nome), left, top, width, height);
  label.SetCaption(std::move(texto));
  label.Font().bold = negrito;
  return label;
}

// The picture as the bytes of a 24-bit bitmap file, the form the report's
// images load.
inline std::string BytesBitmap(const vcl::TGraphic& imagem) {
  auto escreve16 = [](std::string& s, std::uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
  };
  auto escreve32 = [&](std::string& s, std::uint32_t v) {
    escreve16(s, v & 0xFFFF);
    escreve16(s, v >> 16);
  };
  const std::uint32_t largura = static_cast<std::uint32_t>(imagem.Width());
  const std::uint32_t altura = static_cast<std::uint32_t>(imagem.Height());
  const std::uint32_t linha = (largura * 3 + 3) / 4 * 4;
  std::string bytes = "BM";
  escreve32(bytes, 54 + linha * altura);
  escreve32(bytes, 0);
  escreve32(bytes, 54);
  escreve32(bytes, 40);
  escreve32(bytes, largura);
  escreve32(bytes, altura);
  escreve16(bytes, 1);
  escreve16(bytes, 24);
  for (int i = 0; i < 6; ++i) escreve32(bytes, 0);
  const std::vector<std::uint8_t>& rgba = imagem.Pixels();
  for (std::uint32_t y = altura; y-- > 0;) {
    std::string pixels(linha, '\0');
    for (std::uint32_t x = 0; x < largura; ++x) {
      const std::uint8_t* p = &rgba[(std::size_t{y} * largura + x) * 4];
      pixels[x * 3] = static_cast<char>(p[2]);
      pixels[x * 3 + 1] = static_cast<char>(p[1]);
      pixels[x * 3 + 2] = static_cast<char>(p[0]);
    }
    bytes += pixels;
  }
  return bytes;
}

// A report's logo: the current company's (LogotipoEmpresa), loaded the
// first time the picture is visible in the life of the form; a logo that
// cannot be loaded leaves the picture empty and is not tried again.
inline void CarregaLogotipo(report::TImage& imagem) {
  if (!imagem.Visible() || imagem.Tag() != 0) return;
  imagem.SetTag(1);
  try {
    std::unique_ptr<vcl::TBitmap> logo = LogotipoEmpresa();
    if (logo && !logo->Empty()) {
      imagem.LoadPicture(BytesBitmap(*logo), report::TPictureType::Bitmap);
    } else {
      imagem.ClearPicture();
    }
  } catch (const std::exception&) {
    // The report prints without its logo rather than not at all.
    imagem.ClearPicture();
  }
}

}  // namespace framework::detail
