// Ex_F_ParametroExportacao as the main unit runs it: modal, the list is
// shown and freed, and the global references read nothing afterwards; not
// modal, the call returns with the list open, and a second list opens
// beside the first.
#include <gtest/gtest.h>

#include <algorithm>

#include "Ostrivel.h"
#include "parametro_fixture.h"

namespace settings::testing {
namespace {

class ExportTest : public ParametroTest {};

bool Mostrando(vcl::TCustomForm* form) {
  const auto& formas = vcl::Screen().ShowingForms();
  return std::find(formas.begin(), formas.end(), form) != formas.end();
}

TEST_F(ExportTest, ModalShowsTheListThenFreesItAndItsReferences) {
  int linhas = 0;
  driver_.ExpectForm("F_ParametroExportacao")
      .Run([&](vcl::TCustomForm& form) {
        EXPECT_EQ(F_ParametroExportacao.Get(), &form);
        EXPECT_NE(F_ParametroExportacaoDetalhe.Get(), nullptr);
        linhas = F_ParametroExportacao.Get()->MainTable->RecordCount();
      })
      .Click("B_Sair");
  Ostrivel::Ex_F_ParametroExportacao(true);
  EXPECT_EQ(linhas, 2);
  EXPECT_EQ(F_ParametroExportacao.Get(), nullptr);
  EXPECT_EQ(F_ParametroExportacaoDetalhe.Get(), nullptr);
}

TEST_F(ExportTest, NotModalReturnsWithTheListOpen) {
  Ostrivel::Ex_F_ParametroExportacao(false);
  TF_ParametroExportacao* primeira = F_ParametroExportacao.Get();
  ASSERT_NE(primeira, nullptr);
  EXPECT_EQ(primeira->Name(), "F_ParametroExportacao");
  EXPECT_TRUE(Mostrando(primeira));
  EXPECT_EQ(primeira->MainTable->RecordCount(), 2);

  Ostrivel::Ex_F_ParametroExportacao(false);
  TF_ParametroExportacao* segunda = F_ParametroExportacao.Get();
  ASSERT_NE(segunda, primeira);
  EXPECT_EQ(segunda->Name(), "");
  EXPECT_TRUE(Mostrando(primeira));
  EXPECT_TRUE(Mostrando(segunda));
  primeira->Free();
}

}  // namespace
}  // namespace settings::testing
