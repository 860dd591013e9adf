// The export parameters list on the demo database: what it lists and how,
// new rows with their defaults, changes, deletes and key moves through the
// record form, the update that keeps the counters other screens raise, the
// listing, and a list that outlives another.
#include <gtest/gtest.h>

#include "parametro_fixture.h"

namespace settings::testing {
namespace {

using vcl::ui::Click;

class ListaTest : public ParametroTest {};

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

}  // namespace
}  // namespace settings::testing
