// The export parameters list in the library's session (sessao_fixture.h).
#pragma once

#include <string>

#include "U_ParametroExportacao.h"
#include "sessao_fixture.h"

namespace settings::testing {

class ParametroTest : public ostrivel::testing::SessaoTest {
 protected:
  void TearDown() override;

  // Every column of the company's stored row, joined by '|'.
  std::string Linha(int empresa);
  // The list shown, not modal, with its record form.
  TF_ParametroExportacao& Lista();
  // A user action on the list in the application's dispatch.
  void Faz(const vcl::UiAction& action);
  db::TQuery& T() { return *lista_->MainTable; }
  TF_ParametroExportacaoDetalhe& D() { return *lista_->Detalhe.Get(); }
  vcl::ScriptedDriver::Expectation& Detalhe() {
    return driver_.ExpectForm("F_ParametroExportacaoDetalhe");
  }

  TF_ParametroExportacao* lista_ = nullptr;
};

}  // namespace settings::testing
