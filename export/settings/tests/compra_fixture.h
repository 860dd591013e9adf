// The fixture of the direct purchase-order forms: the demo database in the
// library's session with the server clock stopped at 10/01/2026 10:00, the
// list made as the export order makes it, and helpers over its rows.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Ostrivel.h"
#include "U_DataModule_Library.h"
#include "U_Global_Library.h"
#include "U_OrdemCompraDireta.h"
#include "engine/engine.h"
#include "rtl/datetime.h"
#include "sessao_fixture.h"

namespace settings::testing {

class CompraDiretaTest : public ostrivel::testing::SessaoTest {
 protected:
  void SetUp() override {
    SessaoTest::SetUp();
    // Database1 as the host hands it over.
    ostrivel::testing::EscreveParametrosDoHost(*host);
    Ostrivel::DBSync(nullptr, host.get(), nullptr);
    vcl::Application().OnException = [this](vcl::TObject*, const rtl::Exception& e) {
      errors_.push_back(e.what());
    };
    engine::SetServerTime(
        (rtl::EncodeDate(2026, 1, 10) + rtl::EncodeTime(10, 0, 0, 0).Value()).Value());
  }
  void TearDown() override {
    if (lista_ != nullptr) lista_->Free();
    engine::ResetServerTime();
    SessaoTest::TearDown();
  }
  static std::string P(const char* nome) {
    return DataModule_Library->Database1->Params().Values(nome);
  }
  // A list made as the export order makes it.
  TF_OrdemCompraDireta& Nova(const std::string& usuario = P("USER NAME"),
                             const std::string& senha = P("PASSWORD")) {
    lista_ =
        vcl::Create<TF_OrdemCompraDireta>(vcl::Application(), "F_OrdemCompraDireta",
                                          P("SERVER NAME"), usuario, senha, P("DEFAULT COMPANY"));
    return *lista_;
  }
  // The list shown: FormShow as the export order runs it.
  TF_OrdemCompraDireta& Lista(const char* origem = "C", double ordem = 0, int empresa = 0) {
    TF_OrdemCompraDireta& l = Nova();
    l.OrigemOrdemCompra = origem;
    l.IdOrdemVenda = ordem;
    l.vCodEmpresa = empresa;
    l.FormShow(&l);
    return l;
  }
  db::TFDQuery& T() { return *lista_->MainTable; }
  std::string F(const char* campo) { return T().FieldByName(campo).AsString(); }
  // "year/number situation;" for every listed row, in order.
  std::string Linhas(const char* coluna = "SITUACAO_COMPRA") {
    std::string out;
    for (T().First(); !T().Eof(); T().Next()) {
      out += F("ANO_ORDEM_COMPRA") + "/" + F("NUMERO_ORDEM_COMPRA");
      if (coluna != nullptr) out += " " + F(coluna);
      out += ";";
    }
    return out;
  }
  void Vai(int ano, int numero) {
    ASSERT_TRUE(T().Locate("ANO_ORDEM_COMPRA;NUMERO_ORDEM_COMPRA",
                           {db::Variant(double(ano)), db::Variant(double(numero))}))
        << ano << "/" << numero;
  }
  // The grid's row of an order.
  int LinhaGrid(int numero) {
    vcl::TcxGridDBTableView& v = *lista_->cxGridPrincipalDBTV;
    const int coluna = v.GetColumnByFieldName("NUMERO_ORDEM_COMPRA")->Index();
    for (int i = 0; i < v.RecordCount(); ++i) {
      if (v.Records(i)->Values(coluna).ToText() == std::to_string(numero)) return i;
    }
    ADD_FAILURE() << "no row " << numero;
    return 0;
  }
  void Marca(int numero) {
    lista_->cxGridPrincipalDBTV->UserToggleCheck(LinhaGrid(numero),
                                                 lista_->cxGridPrincipalDBTVSELECIONADO);
  }
  // The orders ticked, by number.
  std::string Marcados() {
    std::string out;
    for (T().First(); !T().Eof(); T().Next()) {
      if (F("SELECIONADO") == "1") out += F("NUMERO_ORDEM_COMPRA") + ";";
    }
    return out;
  }
  // A query on the list's own connection (NAVIR.CLAUSULA_IN is per session).
  std::string NaConexao(const std::string& sql) {
    auto q = framework::detail::NovaConsultaXE({sql});
    q->Open();
    std::string out;
    for (; !q->Eof(); q->Next()) {
      for (int i = 0; i < q->FieldCount(); ++i) out += q->Fields(i).AsString() + "|";
      out += ";";
    }
    return out;
  }
  // Runs `code` in the list shown modally, then closes it.
  void NaJanela(const std::function<void()>& code) {
    driver_.ExpectForm("F_OrdemCompraDireta")
        .Run([&](vcl::TCustomForm&) { code(); })
        .Close(vcl::mrOk);
    lista_->ShowModal();
  }

  TF_OrdemCompraDireta* lista_ = nullptr;
};

}  // namespace settings::testing
