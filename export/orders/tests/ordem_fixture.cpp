#include "ordem_fixture.h"

namespace orders::testing {

void OrdemTest::TearDown() {
  for (const std::string& e : errors_) ADD_FAILURE() << "unhandled: " << e;
  if (TF_OrdemVendaExportacao* lista = F_OrdemVendaExportacao.Get()) lista->Free();
  SessaoTest::TearDown();
}

void OrdemTest::Abre(int ordem,
                     const std::function<void(TF_OrdemVendaExportacaoDetalhe&)>& codigo) {
  Vai(ordem);
  Detalhe()
      .Run([&](vcl::TCustomForm&) {
        codigo(D());
        if (T().State() == db::dsEdit) T().Cancel();
      })
      .Click("B_Sair");
  Faz(vcl::ui::Click("B_Altera"));
}

std::string OrdemTest::Linha(int ordem) {
  return SessaoTest::Linha("SELECT * FROM NAVIR_VEN.ORDEM_VENDA WHERE ID_ORDEM_VENDA = " +
                           std::to_string(ordem));
}

TF_OrdemVendaExportacao& OrdemTest::Lista() {
  if (lista_ == nullptr) {
    lista_ = vcl::Create<TF_OrdemVendaExportacao>(vcl::Application(), "F_OrdemVendaExportacao");
    F_OrdemVendaExportacao = lista_;
    lista_->Show();
  }
  return *lista_;
}

void OrdemTest::Busca(int empresa, char situacao, char categoria) {
  TF_OrdemVendaExportacao& l = Lista();
  l.DBLookupComboBox1->SetKeyValue(rtl::Variant(empresa));
  (situacao == 'A'   ? l.RdBtnAbertas
   : situacao == 'F' ? l.RdBtnFechadas
                     : l.RdBtnAmbas)
      ->SetChecked(true);
  (categoria == 'C' ? l.rbComContrato : l.rbSemContrato)->SetChecked(true);
  l.B_LocalizaClick(nullptr);
}

std::string OrdemTest::Chaves() {
  std::string chaves;
  for (T().First(); !T().Eof(); T().Next()) {
    chaves += (chaves.empty() ? "" : ",") + F("ID_ORDEM_VENDA").AsString();
  }
  T().First();
  return chaves;
}

void OrdemTest::Vai(int ordem) {
  const std::string onde =
      " FROM NAVIR_VEN.ORDEM_VENDA WHERE ID_ORDEM_VENDA = " + std::to_string(ordem);
  const int empresa = std::stoi(Value("SELECT CODIGO_EMPRESA" + onde));
  const char categoria = Value("SELECT CATEGORIA" + onde)[0];
  Busca(empresa, 'B', categoria);
  ASSERT_TRUE(T().Locate("ID_ORDEM_VENDA", db::Variant(double(ordem))));
}

std::string OrdemTest::Campos(std::initializer_list<const char*> nomes) {
  std::string valores;
  for (const char* nome : nomes) valores += "|" + F(nome).AsString();
  return valores.substr(1);
}

void OrdemTest::Faz(const vcl::UiAction& action) { vcl::Application().Perform(Lista(), action); }

}  // namespace orders::testing
