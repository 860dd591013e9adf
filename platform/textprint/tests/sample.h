// The two-page sample report of the tests: accented texts, the pitches 17
// and 10 cpi, a bold text, a line past the page's count and a refused text.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "textprint/rdprint.h"

namespace textprint::testing {

// Settings of the certificate form's first component as our host opens it.
inline void OpenLikeHost(TRDprint& rd) {
  rd.SetTamanhoQteLinhas(44);
  rd.SetTamanhoQteColunas(160);
  rd.SetTamanhoQteLPP(LinesPerInch::Six);
  rd.SetFonteTamanhoPadrao(Pitch::S17cpp);
  rd.Abrir();
}

inline void WriteSample(TRDprint& rd) {
  OpenLikeHost(rd);
  rd.EscreveTextoFonte(16, 8, "CARNE BOVINA CONGELADA - AÇOUGUE", 64);
  rd.EscreveTextoFonte(16, 80, "      1.234,500", 64);
  rd.EscreveTextoFonte(3, 170, "fora da página", 64);
  rd.EscreveTextoFonte(35, 30, "Nº 123 a 130", 64);
  rd.EscreveTextoFonte(50, 101, "15", 16);
  rd.EscreveTextoFonte(50, 115, "Março", 16);
  rd.EscreveTextoFonte(50, 150, "2026", 64);
  rd.EscreveTextoFonte(33, 8, "CONTINUA...", 1);
  rd.IniciaPagina();
  rd.EscreveTexto(22, 8, "OBSERVAÇÃO: São José");
  rd.EscreveTextoFonte(16, 8, "MIÚDOS SALGADOS", 64);
  rd.EscreveTextoFonte(19, 8, std::string(20, 'x'), 16);
  rd.Fechar();
}

// Compares `actual` with the golden file `name`; OST_UPDATE_GOLDEN=1 rewrites it.
inline void ExpectGolden(const std::string& name, const std::string& actual) {
  const std::string path = std::string(TEXTPRINT_GOLDEN_DIR) + "/" + name;
  if (const char* update = std::getenv("OST_UPDATE_GOLDEN"); update && std::string(update) == "1") {
    std::ofstream(path, std::ios::binary) << actual;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "missing golden file " << path << " (run with OST_UPDATE_GOLDEN=1)";
  std::stringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(actual, expected.str()) << "golden file " << path;
}

}  // namespace textprint::testing
