#include "Rotinas.h"

#include <gtest/gtest.h>

namespace {

TEST(Rotinas, AlinhaDireita) {
  struct Caso {
    const char* texto;
    int tamanho;
    const char* esperado;
  };
  const Caso casos[] = {
      {"ABCDE", 10, "     ABCDE"},
      {"1.234,500", 15, "      1.234,500"},
      {"ação", 6, "  ação"},
      {"ABCDE", 5, "ABCDE"},
      {"ABCDEFGHIJK", 5, "ABCDEFGHIJK"},
      // The blanks of the text count before they are removed.
      {"  AB ", 8, "   AB"},
      {"\tAB", 4, " \tAB"},
      {"", 3, "   "},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(AlinhaDireita(c.texto, c.tamanho), c.esperado) << c.texto << "," << c.tamanho;
  }
}

TEST(Rotinas, TiraBrancosRemovesOnlyCode32) {
  EXPECT_EQ(TiraBrancosEsquerda("   palavra"), "palavra");
  EXPECT_EQ(TiraBrancosEsquerda("  a b  "), "a b  ");
  EXPECT_EQ(TiraBrancosDireita("  a b  "), "  a b");
  EXPECT_EQ(TiraBrancos("  a b  "), "a b");
  EXPECT_EQ(TiraBrancos("\t a \t"), "\t a \t");
  EXPECT_EQ(TiraBrancos("    "), "");
  EXPECT_EQ(TiraBrancosDireita(""), "");
}

TEST(Rotinas, Replica) {
  EXPECT_EQ(ReplicaCaracter(U'x', 5), "xxxxx");
  EXPECT_EQ(ReplicaCaracter(U'ç', 2), "çç");
  EXPECT_EQ(ReplicaCaracter(U'-', 0), "");
  EXPECT_EQ(ReplicaCaracter(U'-', -3), "");
  EXPECT_EQ(ReplicaTexto("ab", 3), "ababab");
  EXPECT_EQ(ReplicaTexto("ab", 0), "");
  EXPECT_EQ(ReplicaTexto("", 4), "");
}

TEST(Rotinas, NomeMes) {
  EXPECT_EQ(NomeMes(1), "Janeiro");
  EXPECT_EQ(NomeMes(3), "Março");
  EXPECT_EQ(NomeMes(12), "Dezembro");
  EXPECT_EQ(NomeMes(0), "");
  EXPECT_EQ(NomeMes(13), "");
}

TEST(Rotinas, DecompoeDataHora) {
  TPartesDataHora partes;
  DecompoeDataHora(partes, rtl::EncodeDate(2024, 2, 29) + rtl::EncodeTime(23, 59, 58, 999).Value());
  EXPECT_EQ((std::vector<int>{partes.Ano, partes.Mes, partes.Dia, partes.Hora, partes.Minuto,
                              partes.Segundo, partes.Milissegundo}),
            (std::vector<int>{2024, 2, 29, 23, 59, 58, 999}));
  DecompoeDataHora(partes, rtl::TDateTime(0));
  EXPECT_EQ((std::vector<int>{partes.Ano, partes.Mes, partes.Dia, partes.Hora}),
            (std::vector<int>{1899, 12, 30, 0}));
}

TEST(Rotinas, NomePlataformaWindows) {
  EXPECT_EQ(NomePlataformaWindows(os::PlatformId::Windows9x), "Windows 98");
  EXPECT_EQ(NomePlataformaWindows(os::PlatformId::WindowsNT), "Windows NT");
  EXPECT_EQ(NomePlataformaWindows(os::PlatformId::Other), "");
  EXPECT_EQ(NomePlataformaWindows(), "");
}

TEST(Rotinas, JustificaTexto) {
  struct Caso {
    const char* texto;
    int tamanho;
    const char* esperado;
  };
  const Caso casos[] = {
      {"A B C", 8, "A  B   C"},
      {"A B C", 6, "A  B C"},
      {"A B C", 5, "A B C"},
      {"A B C", 3, "A B"},
      {"ABCDE", 8, "ABCDE"},
      // One pass: the blanks left over gather in front of the last word.
      {"UM DOIS", 12, "UM      DOIS"},
      {"é a ç", 7, "é  a  ç"},
      {"A B ", 7, "A  B   "},
      {"", 4, ""},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(JustificaTexto(c.texto, c.tamanho), c.esperado) << c.texto << "," << c.tamanho;
  }
}

}  // namespace
