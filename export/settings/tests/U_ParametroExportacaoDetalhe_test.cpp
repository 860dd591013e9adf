// The record form of the export parameters: its tabs and data controls on
// the list's data source, how check boxes, radio groups and the memo store
// what the user does, and the chart-of-accounts setting read at each show
// with the account check it runs.
#include <gtest/gtest.h>

#include "parametro_fixture.h"

namespace settings::testing {
namespace {

using vcl::ui::Click;

class DetalheTest : public ParametroTest {
 protected:
  db::TField& F(const char* nome) { return T().FieldByName(nome); }
  void Altera(int empresa) {
    Lista();
    ASSERT_TRUE(T().Locate("CODIGO_EMPRESA", db::Variant(double(empresa))));
    Faz(Click("B_Altera"));
  }
};

TEST_F(DetalheTest, TabsInOrderAndEveryDataControlOnAColumnOfTheList) {
  Lista();
  TF_ParametroExportacaoDetalhe& d = D();
  EXPECT_EQ(d.Caption(), "Detalhes Parâmetro do Módulo Exportação");
  std::vector<std::string> abas;
  for (int i = 0; i < d.PageControl1->PageCount(); ++i)
    abas.push_back(d.PageControl1->Pages(i)->Caption());
  EXPECT_EQ(abas, (std::vector<std::string>{
                      "Geral", "Financeiro", "Faturamento", "Remessa Armazenagem", "Máscaras",
                      "Fechamento da Expedição", "Container", "Proforma", "Comissão", "Invoice",
                      "Contrato Câmbio", "Integração", "Ordem Pagamento"}));
  ASSERT_EQ(d.PageControl2->PageCount(), 1);
  EXPECT_EQ(d.PageControl2->Pages(0)->Caption(), "Thomson Reuters");
  EXPECT_EQ(d.PageControl2->Parent(), d.PageControl1->Pages(11));

  // Every table column but the ids resolved from typed codes has a control,
  // and every control names a field of the list's query.
  int ligados = 0;
  for (int i = 0; i < d.ComponentCount(); ++i) {
    auto* ligado = dynamic_cast<vcl::FieldBound*>(d.Components(i));
    if (ligado == nullptr) continue;
    SCOPED_TRACE(d.Components(i)->Name());
    ++ligados;
    EXPECT_EQ(ligado->DataSource(), lista_->DS_MainTable.get());
    EXPECT_NE(T().FindField(ligado->DataField()), nullptr);
  }
  EXPECT_GT(ligados, 100);
  EXPECT_TRUE(d.dbeEspecieInvoiceSaldo->ReadOnly());
  EXPECT_EQ(d.FindComponent("lbdbeEspecieInvoiceSaldo")->Tag(), 99);
}

TEST_F(DetalheTest, CheckBoxesRadioGroupsAndTheMemoStoreWhatTheUserDid) {
  Lista();
  ASSERT_TRUE(T().Locate("CODIGO_EMPRESA", db::Variant(2.0)));
  Detalhe()
      .Pick("PageControl1", "Proforma")
      .Click("cbUtilizaProforma")
      .Pick("PageControl1", "Faturamento")
      .Pick("rgTipoTransferencia", "Transfere entre Filiais")
      .Focus("DBMemo1")
      .Type("Navio <nome navio>")
      .Key("Enter")
      .Type("Taxa <taxa>")
      .Run([&](vcl::TCustomForm&) { EXPECT_EQ(D().ActiveControl(), D().DBMemo1); })
      .Pick("PageControl1", "Fechamento da Expedição")
      .Pick("rgTipoToleranciaExpedicao", "Percentual")
      .Click("B_Grava");
  Faz(Click("B_Altera"));
  EXPECT_EQ(errors_, std::vector<std::string>{});
  EXPECT_EQ(Value("SELECT UTILIZA_PROFORMA || TIPO_TRANSFERENCIA || TIPO_TOLERANCIA_EXPEDICAO "
                  "FROM NAVIR_VEN.PARAMETRO_EXPORTACAO WHERE CODIGO_EMPRESA = 2"),
            "1FE");
  EXPECT_EQ(Value("SELECT REPLACE(REPLACE(MENSAGEM_NOTA_FISCAL, CHR(13), '\\r'), CHR(10), '\\n') "
                  "FROM NAVIR_VEN.PARAMETRO_EXPORTACAO WHERE CODIGO_EMPRESA = 2"),
            "Navio <nome navio>\\nTaxa <taxa>");

  Detalhe().Pick("PageControl1", "Proforma").Click("cbUtilizaProforma").Click("B_Grava");
  Faz(Click("B_Altera"));
  EXPECT_EQ(Value("SELECT UTILIZA_PROFORMA FROM NAVIR_VEN.PARAMETRO_EXPORTACAO WHERE "
                  "CODIGO_EMPRESA = 2"),
            "0");
}

TEST_F(DetalheTest, ShowReadsTheSettingAndUnderAUnifiedChartChecksTheStoredAccount) {
  Exec("UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET CODIGO_EMPENHO = 3101 WHERE CODIGO_EMPRESA = 1");
  Exec("UPDATE NAVIR.CONFIG_NAVIR SET PLANO_CONTAS_UNIFICADO = 1");
  Detalhe()
      .Run([&](vcl::TCustomForm&) {
        EXPECT_EQ(D().plano_contas_unificado, 1);
        EXPECT_EQ(D().lbEmpenho->Caption(), "Conta Contábil");
        EXPECT_EQ(D().PageControl1->ActivePageIndex(), 0);
        // The account's only cost object, filled and locked.
        EXPECT_EQ(T().State(), db::dsEdit);
        EXPECT_EQ(F("CODIGO_OBJETO_CUSTO").AsString(), "1");
        EXPECT_EQ(F("DESCRICAO_OBJETO_CUSTO").AsString(), "Exportação");
        EXPECT_TRUE(D().DBEdit4->ReadOnly());
        // Two cost objects: the field is free again.
        D().verifica_conta_contabil(3102);
        EXPECT_FALSE(D().DBEdit4->ReadOnly());
        EXPECT_EQ(D().Q_ContaContabil->FieldByName("POSSUI_OBJETO_CUSTO").AsString(), "2");
        EXPECT_TRUE(D().Q_ContaContabil->FieldByName("CODIGO_OBJETO_CUSTO").IsNull());
        // No cost centres: cleared and locked.
        D().verifica_conta_contabil(3103);
        EXPECT_TRUE(F("CODIGO_OBJETO_CUSTO").IsNull());
        EXPECT_TRUE(F("DESCRICAO_OBJETO_CUSTO").IsNull());
        EXPECT_TRUE(D().DBEdit4->ReadOnly());
        T().Cancel();
      })
      .Click("B_Sair");
  Altera(1);

  Exec("UPDATE NAVIR.CONFIG_NAVIR SET PLANO_CONTAS_UNIFICADO = 2");
  Detalhe()
      .Run([&](vcl::TCustomForm&) {
        EXPECT_EQ(D().lbEmpenho->Caption(), "Empenho");
        EXPECT_EQ(T().State(), db::dsEdit);
        EXPECT_TRUE(F("CODIGO_OBJETO_CUSTO").IsNull());  // no account check
      })
      .Click("B_Sair");
  Faz(Click("B_Altera"));
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

}  // namespace
}  // namespace settings::testing
