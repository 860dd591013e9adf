/*
 * Opens the export parameters list when a test first needs it and keeps it in lista_, sends user
 * actions to it, reads stored rows as text, and frees the list by its global reference before the
 * session ends.
 */
#include "parametro_fixture.h"

namespace settings::testing {

void ParametroTest::TearDown() {
  if (TF_ParametroExportacao* lista = F_ParametroExportacao.Get()) lista->Free();
  SessaoTest::TearDown();
}

std::string ParametroTest::Linha(int empresa) {
  return SessaoTest::Linha("SELECT * FROM NAVIR_VEN.PARAMETRO_EXPORTACAO WHERE CODIGO_EMPRESA = " +
                           std::to_string(empresa));
}

TF_ParametroExportacao& ParametroTest::Lista() {
  if (lista_ == nullptr) {
    lista_ = vcl::Create<TF_ParametroExportacao>(vcl::Application(), "F_ParametroExportacao");
    F_ParametroExportacao = lista_;
    lista_->Show();
  }
  return *lista_;
}

void ParametroTest::Faz(const vcl::UiAction& action) {
  vcl::Application().Perform(Lista(), action);
}

}  // namespace settings::testing
