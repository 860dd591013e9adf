// The export parameters list on the demo database: what it lists and how,
// new rows with their defaults, changes, deletes and key moves through the
// record form, the update that keeps the counters other screens raise, the
// listing, and a list that outlives another.
#include <gtest/gtest.h>

#include "U_Preview.h"
#include "fixture.h"
#include "parametro_fixture.h"

namespace settings::testing {
namespace {

using vcl::ui::Click;

class ListaTest : public ParametroTest {
 protected:
  db::TField& F(const char* nome) { return T().FieldByName(nome); }
  void Vai(int empresa) {
    Lista();
    ASSERT_TRUE(T().Locate("CODIGO_EMPRESA", db::Variant(double(empresa))));
  }
  std::string Empresas() {
    return Value(
        "SELECT LISTAGG(CODIGO_EMPRESA, ',') WITHIN GROUP (ORDER BY CODIGO_EMPRESA) "
        "FROM NAVIR_VEN.PARAMETRO_EXPORTACAO");
  }
  std::string Contadores(int empresa) {
    return Value(
        "SELECT ULTIMO_NUMERO_INVOICE || '/' || ULTIMO_NUMERO_PROFORMA || '/' || "
        "PERCENT_TOLERANCIA_EXPEDICAO FROM NAVIR_VEN.PARAMETRO_EXPORTACAO WHERE "
        "CODIGO_EMPRESA = " +
        std::to_string(empresa));
  }
};

TEST_F(ListaTest, ListsEveryCompanysRowAndAddsANewOneWithTheDefaults) {
  TF_ParametroExportacao& lista = Lista();
  EXPECT_EQ(lista.Caption(), "Parâmetros do Módulo Exportação");
  EXPECT_FALSE(lista.B_Localiza->Visible());
  ASSERT_EQ(lista.DBGrid1->Columns().Count(), 2);
  EXPECT_EQ(lista.DBGrid1->Columns()[0].Title().Caption(), "Empresa");
  EXPECT_EQ(lista.DBGrid1->Columns()[1].Title().Caption(), "Razão Social");
  ASSERT_EQ(T().RecordCount(), 2);
  EXPECT_EQ(T().FieldByName("RAZAO_SOCIAL_EMPRESA").AsString(), "Frigorífico Demonstração Ltda");

  Detalhe()
      .Run([&](vcl::TCustomForm&) {
        EXPECT_EQ(T().State(), db::dsInsert);
        EXPECT_EQ(T().FieldByName("VALIDA_PRE_PAGTO_FATURAMENTO").AsString(), "1");
        EXPECT_EQ(T().FieldByName("TIPO_TRANSFERENCIA").AsString(), "I");
        EXPECT_EQ(T().FieldByName("UTILIZA_PROFORMA").AsString(), "0");
        EXPECT_EQ(T().FieldByName("OSGT_ENVIO_EXPEDICAO_PACOTE").AsString(), "V");
      })
      .Type("DBEdit1", "3")
      .Click("B_Grava");
  Faz(Click("B_Novo"));
  EXPECT_EQ(errors_, std::vector<std::string>{});
  EXPECT_EQ(Value("SELECT COUNT(*) FROM NAVIR_VEN.PARAMETRO_EXPORTACAO"), "3");
  EXPECT_EQ(Value("SELECT TIPO_TOLERANCIA_EXPEDICAO || COMPORTAMENTO_NUMERO_CONTAINER || "
                  "OSGT_ENVIO_EXPEDICAO || OSGT_ENVIO_EXPEDICAO_PACOTE || TIPO_TRANSFERENCIA || "
                  "VALIDA_PRE_PAGTO_FATURAMENTO || ATIVA_VENDA_FINS_EXPORTACAO || "
                  "ID_EQUIPE_VENDA || SEQUENCIAL_ESPECIE_TITULO FROM "
                  "NAVIR_VEN.PARAMETRO_EXPORTACAO WHERE CODIGO_EMPRESA = 3"),
            "PASVI1000");
  T().Close();
  T().Open();
  EXPECT_EQ(T().RecordCount(), 3);
}

TEST_F(ListaTest, TheUpdateKeepsCountersRaisedElsewhereUnlessChangedAndWritesNoNullSaleFlag) {
  Vai(1);
  auto outra = database::testing::OpenAs(path_, "NAVIR");
  outra->Execute(
      "UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET ULTIMO_NUMERO_INVOICE = 42, "
      "ULTIMO_NUMERO_PROFORMA = 8 WHERE CODIGO_EMPRESA = 1");
  outra->Execute("COMMIT");
  outra.reset();
  EXPECT_EQ(F("ULTIMO_NUMERO_INVOICE").AsString(), "41");  // the list's older copy
  Detalhe()
      .Run([&](vcl::TCustomForm&) { F("PERCENT_TOLERANCIA_EXPEDICAO").SetAsFloat(2.5); })
      .Click("B_Grava");
  Faz(Click("B_Altera"));
  EXPECT_EQ(Contadores(1), "42/8/2,5");

  Detalhe()
      .Run([&](vcl::TCustomForm&) {
        F("ULTIMO_NUMERO_INVOICE").SetAsFloat(50);
        F("ULTIMO_NUMERO_PROFORMA").SetAsFloat(3);
        F("ATIVA_VENDA_FINS_EXPORTACAO").Clear();
        F("DESCRICAO_CATEGORIA_PEDIDO").SetAsString("shown only");
      })
      .Click("B_Grava");
  Faz(Click("B_Altera"));
  EXPECT_EQ(Contadores(1), "50/3/2,5");
  EXPECT_EQ(Value("SELECT ATIVA_VENDA_FINS_EXPORTACAO FROM NAVIR_VEN.PARAMETRO_EXPORTACAO WHERE "
                  "CODIGO_EMPRESA = 1"),
            "0");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(ListaTest, DeleteAsksFirstAndAChangedCompanyMovesTheKey) {
  Vai(2);
  driver_.ExpectDialog(vcl::DialogKind::Confirmation, "Deseja excluir registro?").Answer(vcl::mrNo);
  Faz(Click("B_Exclui"));
  EXPECT_EQ(Empresas(), "1,2");
  driver_.ExpectDialog(vcl::DialogKind::Confirmation, "Deseja excluir registro?")
      .Answer(vcl::mrYes);
  Faz(Click("B_Exclui"));
  EXPECT_EQ(Empresas(), "1");
  EXPECT_EQ(T().RecordCount(), 1);

  Vai(1);
  Detalhe().Type("DBEdit1", "3").Click("B_Grava");
  Faz(Click("B_Altera"));
  EXPECT_EQ(Empresas(), "3");
  EXPECT_EQ(Value("SELECT ULTIMO_NUMERO_INVOICE || SUFIXO_NUMERACAO_INVOICE FROM "
                  "NAVIR_VEN.PARAMETRO_EXPORTACAO"),
            "41EX");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(ListaTest, ADuplicateCompanyReachesTheErrorHandlerWithTheRowInEdit) {
  Lista();
  Detalhe()
      .Type("DBEdit1", "2")
      .Click("B_Grava")
      .Run([&](vcl::TCustomForm& form) {
        ASSERT_EQ(errors_.size(), 1u);
        EXPECT_NE(errors_[0].find("ORA-00001"), std::string::npos) << errors_[0];
        EXPECT_TRUE(form.Visible());
        EXPECT_EQ(T().State(), db::dsEdit);
        F("CODIGO_EMPRESA").SetAsFloat(3);
      })
      .Click("B_Grava");
  Faz(Click("B_Novo"));
  EXPECT_EQ(Empresas(), "1,2,3");
}

TEST_F(ListaTest, TheProvisionColumnsShowTheAccountingHistoryTheRecordFormChose) {
  Exec(
      "UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET HISTORICO_PROVISAO = 2, "
      "CONTA_CONTABIL_PROVISAO = 7 WHERE CODIGO_EMPRESA = 1");
  Vai(1);
  EXPECT_EQ(F("COD_HISTORICO_PROVISAO").AsString(), "200");
  EXPECT_EQ(F("DESC_HISTORICO_PROVISAO").AsString(), "Despesas de Frete");
  EXPECT_EQ(F("CONTA_PROVISAO").AsString(), "2101");
  EXPECT_EQ(F("DESC_CC_PROVISAO").AsString(), "Provisão de Despesas");

  // A double click on the grid changes the row, as "&Altera" does.
  Detalhe()
      .Run([&](vcl::TCustomForm&) { EXPECT_EQ(F("CODIGO_EMPRESA").AsString(), "1"); })
      .Click("B_Sair");
  TF_ParametroExportacao& lista = Lista();
  vcl::Application().Dispatch(nullptr, [&] { lista.DBGrid1->OnDblClick(lista.DBGrid1); });
}

TEST_F(ListaTest, DisplayFormatsTitleSortAndTheListingOfTheGrid) {
  Exec(
      "UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET VALOR_COBERTURA_CONTAINER = 1234567.5, "
      "PESO_TOLERANCIA_EXPEDICAO = 12 WHERE CODIGO_EMPRESA = 2");
  Exec("INSERT INTO NAVIR_VEN.PARAMETRO_EXPORTACAO (CODIGO_EMPRESA) VALUES (3)");
  Vai(2);
  EXPECT_EQ(F("VALOR_COBERTURA_CONTAINER").DisplayText(), "1.234.567,50");
  EXPECT_EQ(F("PESO_TOLERANCIA_EXPEDICAO").DisplayText(), "12,00");

  TF_ParametroExportacao& lista = Lista();
  lista.DBGrid1->OnTitleClick(&lista.DBGrid1->Columns()[1]);
  T().First();
  EXPECT_EQ(F("CODIGO_EMPRESA").AsString(), "3");  // "Carnes do Vale S.A." sorts first
  EXPECT_NE(T().SQL().Text().find("ORDER BY \"RAZAO_SOCIAL_EMPRESA\""), std::string::npos);

  std::string titulo, linhas;
  driver_.ExpectForm("TF_Preview")
      .Run([&](vcl::TCustomForm& f) {
        const report::TPage& pagina = static_cast<TF_Preview&>(f).ppViewer1->CurrentPage();
        titulo = pagina.FindText("QRLabel1")->text;
        for (const report::TPageText* t : pagina.TextsOf("QRDBTextColuna1"))
          linhas += t->text + ";";
      })
      .Key("Esc");
  Faz(Click("B_Print"));
  EXPECT_EQ(titulo, "Listagem Parâmetros do Módulo Exportação");
  EXPECT_EQ(linhas, "3;1;2;");
}

TEST_F(ListaTest, AListStillSavesAfterAnotherListWasClosed) {
  TF_ParametroExportacao& primeira = Lista();
  auto* segunda = vcl::Create<TF_ParametroExportacao>(vcl::Application(), "");
  segunda->Show();
  EXPECT_EQ(F_ParametroExportacaoDetalhe.Get(), segunda->Detalhe.Get());
  segunda->Free();
  EXPECT_EQ(F_ParametroExportacaoDetalhe.Get(), nullptr);  // not left dangling

  ASSERT_TRUE(T().Locate("CODIGO_EMPRESA", db::Variant(2.0)));
  Detalhe()
      .Run([&](vcl::TCustomForm&) { F("DIAS_PREVISAO_SAIDA").SetAsFloat(9); })
      .Click("B_Grava");
  vcl::Application().Perform(primeira, Click("B_Altera"));
  EXPECT_EQ(Value("SELECT DIAS_PREVISAO_SAIDA FROM NAVIR_VEN.PARAMETRO_EXPORTACAO WHERE "
                  "CODIGO_EMPRESA = 2"),
            "9");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

}  // namespace
}  // namespace settings::testing
