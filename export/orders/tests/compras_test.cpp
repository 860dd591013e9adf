// The purchase orders of an export order and its producing companies, on
// the demo rows 4801-4899 (database/scripts/90_demo.sql): export order 4801
// (company 1, 'IC', open) holds 2026/4801 and 2026/4802; 2025/4803
// (company 1, document "2026/4413", the text of 2026/4413 that 2403 holds)
// and 2026/4804 (company 2) are held by no order. Production: companies 1
// and 2 have active lines, company 3 only an inactive one; order 2401 has
// released company 1, whose items are distributed.
#include <gtest/gtest.h>

#include <string>

#include "Ostrivel.h"
#include "U_Global_Library.h"
#include "U_OrdemCompraDireta.h"
#include "U_OrdemCompraDiretaDetalhe.h"
#include "U_PesquisaGlobal5.h"
#include "ordem_fixture.h"

namespace orders::testing {
namespace {

using vcl::DialogKind;

class ComprasTest : public OrdemTest {
 protected:
  void SetUp() override {
    OrdemTest::SetUp();
    // Database1 as the host hands it over: the purchase forms connect with it.
    ostrivel::testing::EscreveParametrosDoHost(*host);
    Ostrivel::DBSync(nullptr, host.get(), nullptr);
  }
  // The listed purchase orders as "year/number=situation", in order.
  static std::string Compras(TF_OrdemVendaExportacaoDetalhe& d) {
    std::string linhas;
    db::TQuery& q = *d.Q_OrdemCompra;
    for (q.First(); !q.Eof(); q.Next()) {
      linhas += (linhas.empty() ? "" : ",") + q.FieldByName("ANO_ORDEM_COMPRA").AsString() + "/" +
                q.FieldByName("NUMERO_ORDEM_COMPRA").AsString() + "=" +
                q.FieldByName("SITUACAO_COMPRA").AsString();
    }
    q.First();
    return linhas;
  }
  // The company rows as "company=released".
  static std::string Empresas(TF_OrdemVendaExportacaoDetalhe& d) {
    std::string linhas;
    db::TQuery& q = *d.Q_OrdemLinhaOP;
    for (q.First(); !q.Eof(); q.Next()) {
      linhas += (linhas.empty() ? "" : ",") + q.FieldByName("EMPRESA").AsString() + "=" +
                q.FieldByName("LIBERADO").AsString();
    }
    return linhas;
  }
  // The export order holding purchase order ano/numero ("" for none).
  std::string Dono(int ano, int numero) {
    return Value("SELECT ID_ORDEM_VENDA FROM NAVIR_MAT.ORDEM_COMPRA WHERE ANO_ORDEM_COMPRA = " +
                 std::to_string(ano) + " AND NUMERO_ORDEM_COMPRA = " + std::to_string(numero));
  }
  std::string Links(int ordem) {
    return Value(
        "SELECT LISTAGG(CODIGO_EMPRESA, ',') WITHIN GROUP (ORDER BY CODIGO_EMPRESA)"
        " FROM NAVIR_VEN.ORDEM_VENDA_LINHA_PRODUCAO WHERE ID_ORDEM_VENDA = " +
        std::to_string(ordem));
  }
  void Informa() {
    Exec(
        "UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET INFORMAR_ORDEM_COMPRA = 1"
        " WHERE CODIGO_EMPRESA = 1");
  }
};

TEST_F(ComprasTest, TheTabListsThePurchaseOrdersNewestFirstWithTheirSituation) {
  Abre(4801, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    EXPECT_TRUE(d.tabOrdemCompra->TabVisible());
    EXPECT_TRUE(d.b_AlteraOrdemCompra->Visible());
    EXPECT_EQ(Compras(d), "2026/4802=Pendente,2026/4801=Aprovado");
    EXPECT_EQ(d.Q_OrdemCompra->FieldByName("ORIGEM_DESCRICAO").AsString(), "Ordem Venda");
    EXPECT_EQ(d.Q_OrdemCompra->FieldByName("DESCRICAO_EMPRESA").AsString(),
              "1 - Frigorífico Demonstração Ltda");
    d.Q_OrdemCompra->Next();
    EXPECT_EQ(d.Q_OrdemCompra->FieldByName("VALOR_TOTAL").DisplayText(), "1.800,00");
    EXPECT_EQ(d.b_IncluirOrdemCompra->Hint(), "Incluir Ordem Compra");
    EXPECT_EQ(d.B_ExcluirOrdemCompra->Hint(), "Exclui Ordem Compra");
    EXPECT_EQ(d.b_AlteraOrdemCompra->Hint(), "Altera Ordem Compra");
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(ComprasTest, ChangeAndDeleteActOnTheFocusedPurchaseOrder) {
  Abre(4801, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    // The second row (2026/4801) double-clicked opens that purchase order.
    d.AtivaAba(d.tabOrdemCompra);
    driver_.ExpectForm("F_OrdemCompraDiretaDetalhe")
        .Run([&](vcl::TCustomForm& f) {
          EXPECT_EQ(f.Caption(), "Detalhes Compra Direta");
          auto& detalhe = static_cast<TF_OrdemCompraDiretaDetalhe&>(f);
          EXPECT_EQ(detalhe.MainTable->FieldByName("NUMERO_ORDEM_COMPRA").AsInteger(), 4801);
          EXPECT_EQ(detalhe.MainTable->RecordCount(), 2);
        })
        .Click("B_Sair");
    d.cxgOrdemCompraDBTV->UserCellDblClick(
        1, d.cxgOrdemCompraDBTV->GetColumnByFieldName("SITUACAO_COMPRA"));
    EXPECT_EQ(Global_Library, nullptr);
    // Delete asks and removes the focused one.
    d.Q_OrdemCompra->Last();
    driver_.ExpectDialog(DialogKind::Confirmation, "Deseja excluir registro?").Answer(vcl::mrYes);
    d.B_ExcluirOrdemCompraClick(nullptr);
    EXPECT_EQ(Compras(d), "2026/4802=Pendente");
  });
  EXPECT_EQ(Dono(2026, 4801), "<none>");
  EXPECT_EQ(Dono(2026, 4802), "4801");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

}  // namespace
}  // namespace orders::testing
