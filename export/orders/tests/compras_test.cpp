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
#include "engine/engine.h"
#include "ordem_fixture.h"
#include "rtl/datetime.h"

namespace orders::testing {
namespace {

using vcl::DialogKind;

// Fixture for the purchase order and company tabs. The test body works on the open detail form,
// and a click runs its modal form or dialog to the end before returning, so each expectation has
// to be scripted before the call that raises it.
class ComprasTest : public OrdemTest {
 protected:
  // The order counts: the base SetUp comes first, then the host's parameters are written, and
  // DBSync gets the host after that.
  void SetUp() override {
    OrdemTest::SetUp();
    // Database1 as the host hands it over: the purchase forms connect with it.
    ostrivel::testing::EscreveParametrosDoHost(*host);
    Ostrivel::DBSync(nullptr, host.get(), nullptr);
  }
  // The listed purchase orders as "year/number=situation", in order.
  static std::string Compras(TF_OrdemVendaExportacaoDetalhe& d) {
    std::string linhas;
    // Walks the form's own dataset, so the current row moves; a caller that needs a certain row
    // must go to it afterwards.
    db::TQuery& q = *d.Q_OrdemCompra;
    for (q.First(); !q.Eof(); q.Next()) {
      linhas += (linhas.empty() ? "" : ",") + q.FieldByName("ANO_ORDEM_COMPRA").AsString() + "/" +
                q.FieldByName("NUMERO_ORDEM_COMPRA").AsString() + "=" +
                q.FieldByName("SITUACAO_COMPRA").AsString();
    }
    // Ends on the first row, the newest purchase order. The first test relies on it: one Next from
    // here reaches 2026/4801.
    q.First();
    return linhas;
  }
  // Company 1 takes no proformas, and order 2401 names none: its producing
  // companies are released freely (a contract order of a company with
  // proformas that distributes its ordered production shows the release
  // read-only).
  void SemProforma() {
    Exec("UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET UTILIZA_PROFORMA = 0 WHERE CODIGO_EMPRESA = 1");
    Exec("UPDATE NAVIR_VEN.ORDEM_VENDA SET ID_PROFORMA = NULL WHERE ID_ORDEM_VENDA = 2401");
  }
  // The company rows as "company=released".
  static std::string Empresas(TF_OrdemVendaExportacaoDetalhe& d) {
    std::string linhas;
    // Unlike Compras, this leaves the dataset at its end and does not go back to the first row.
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
  // Changes what the tab's buttons do: with 1, including picks an existing purchase order through
  // the search and excluding just unlinks it, where otherwise they create and delete. The tests
  // call it before the form opens.
  void Informa() {
    Exec(
        "UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET INFORMAR_ORDEM_COMPRA = 1"
        " WHERE CODIGO_EMPRESA = 1");
  }
};

// Checks the tab as it opens, without changing data. Newest first puts 2026/4802 before 2026/4801.
TEST_F(ComprasTest, TheTabListsThePurchaseOrdersNewestFirstWithTheirSituation) {
  Abre(4801, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    EXPECT_TRUE(d.tabOrdemCompra->TabVisible());
    EXPECT_TRUE(d.b_AlteraOrdemCompra->Visible());
    EXPECT_EQ(Compras(d), "2026/4802=Pendente,2026/4801=Aprovado");
    EXPECT_EQ(d.Q_OrdemCompra->FieldByName("ORIGEM_DESCRICAO").AsString(), "Ordem Venda");
    EXPECT_EQ(d.Q_OrdemCompra->FieldByName("DESCRICAO_EMPRESA").AsString(),
              "1 - Frigorífico Demonstração Ltda");
    // Compras has left the first row current, so this moves to 2026/4801, whose total is checked.
    d.Q_OrdemCompra->Next();
    EXPECT_EQ(d.Q_OrdemCompra->FieldByName("VALOR_TOTAL").DisplayText(), "1.800,00");
    EXPECT_EQ(d.b_IncluirOrdemCompra->Hint(), "Incluir Ordem Compra");
    EXPECT_EQ(d.B_ExcluirOrdemCompra->Hint(), "Exclui Ordem Compra");
    EXPECT_EQ(d.b_AlteraOrdemCompra->Hint(), "Altera Ordem Compra");
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// Both actions have to hit 2026/4801, the second row, and leave 2026/4802 alone; a button that
// took the first row would fail here.
TEST_F(ComprasTest, ChangeAndDeleteActOnTheFocusedPurchaseOrder) {
  Abre(4801, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    // The second row (2026/4801) double-clicked opens that purchase order.
    d.AtivaAba(d.tabOrdemCompra);
    driver_.ExpectForm("F_OrdemCompraDiretaDetalhe")
        .Run([&](vcl::TCustomForm& f) {
          EXPECT_EQ(f.Caption(), "Detalhes Compra Direta");
          auto& detalhe = static_cast<TF_OrdemCompraDiretaDetalhe&>(f);
          // The purchase form holds both purchase orders of the export order, hence the count of
          // 2, and stands on the one clicked.
          EXPECT_EQ(detalhe.MainTable->FieldByName("NUMERO_ORDEM_COMPRA").AsInteger(), 4801);
          EXPECT_EQ(detalhe.MainTable->RecordCount(), 2);
        })
        .Click("B_Sair");
    // Rows count from 0 here, so 1 is the second row, 2026/4801.
    d.cxgOrdemCompraDBTV->UserCellDblClick(
        1, d.cxgOrdemCompraDBTV->GetColumnByFieldName("SITUACAO_COMPRA"));
    // The library object used by the purchase form must be gone once that form is closed.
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

namespace orders::testing {
namespace {

// Takes the links of order 2401 from "1" over "1,2" and "2" to none, reading the database after
// each step, while the form stays open and the order is not saved.
TEST_F(ComprasTest, ReleasingAndWithdrawingACompanyWritesItsLinkAtOnce) {
  // The line break inside the question is a lone carriage return, and the company's name stands in
  // quotes.
  const char* const pergunta =
      "Existe Distribuição feita para a Empresa \"Frigorífico Demonstração Ltda\"!\r"
      "Deseja desmarcá-la e excluir os itens distribuídos relativos a esta Empresa?";
  SemProforma();
  Abre(2401, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    d.AtivaAba(d.TabLinhaProducao);
    ASSERT_TRUE(d.cxGrdProducao->Visible());
    // Company 3 has only an inactive line.
    EXPECT_EQ(Empresas(d), "1=1,2=0");
    // Grid rows count from 0: row 0 is company 1, row 1 company 2.
    vcl::TcxGridDBTableView& v = *d.cxGrdProducaoDBTV;
    vcl::TcxGridDBColumn* liberado = v.GetColumnByFieldName("LIBERADO");
    EXPECT_FALSE(v.CanEdit(v.GetColumnByFieldName("RAZAO_SOCIAL")));
    // Ticking company 2 inserts its link; posting it ticked again inserts none.
    ASSERT_TRUE(v.UserToggleCheck(1, liberado));
    EXPECT_EQ(Links(2401), "1,2");
    // Posts company 2 again with its box still ticked. A link inserted on every post would make
    // the count below 2.
    d.Q_OrdemLinhaOP->Edit();
    d.Q_OrdemLinhaOP->Post();
    EXPECT_EQ(Value("SELECT COUNT(*) FROM NAVIR_VEN.ORDEM_VENDA_LINHA_PRODUCAO"
                    " WHERE ID_ORDEM_VENDA = 2401 AND CODIGO_EMPRESA = 2"),
              "1");
    // Company 1 has distributed items: No keeps the box and the link.
    driver_.ExpectDialog(DialogKind::MessageBox, pergunta).Answer(vcl::IDNO);
    // The result is not asserted, since No turns the tick back; the field and the link are checked
    // instead.
    v.UserToggleCheck(0, liberado);
    EXPECT_EQ(d.Q_OrdemLinhaOP->FieldByName("LIBERADO").AsInteger(), 1);
    EXPECT_EQ(Links(2401), "1,2");
    // Posting the company rows after the No must not carry out the withdrawal that was refused.
    d.PostaLinhasProducao();
    EXPECT_EQ(Links(2401), "1,2");
    // Yes deletes the distribution and the link.
    driver_.ExpectDialog(DialogKind::MessageBox, pergunta).Answer(vcl::IDYES);
    ASSERT_TRUE(v.UserToggleCheck(0, liberado));
    EXPECT_EQ(Links(2401), "2");
    // The link is gone already; this checks that company 1's distributed items went with it.
    EXPECT_EQ(Value("SELECT COUNT(*) FROM NAVIR_VEN.ITEM_DISTRIBUICAO_PRODUCAO"
                    " WHERE ID_ORDEM_VENDA = 2401 AND CODIGO_EMPRESA = 1"),
              "0");
    // Withdrawing company 2 (nothing distributed) asks nothing.
    ASSERT_TRUE(v.UserToggleCheck(1, liberado));
    // With both companies withdrawn no link is left, which Links gives as an empty text.
    EXPECT_EQ(Links(2401), "");
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(ComprasTest, AFailedReleaseShowsTheDatabaseMessageAndKeepsTheRowInEdit) {
  // Without the sequence, inserting the link fails in the database, which gives the test a real
  // ORA- error.
  Exec("DROP SEQUENCE NAVIR_VEN.SQ_ORDEM_VENDA_LINHA_PRODUCAO");
  SemProforma();
  Abre(2401, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    d.AtivaAba(d.TabLinhaProducao);
    vcl::TcxGridDBTableView& v = *d.cxGrdProducaoDBTV;
    try {
      v.UserToggleCheck(1, v.GetColumnByFieldName("LIBERADO"));
      // Reached just when the toggle raised nothing, which would mean that the failure was
      // swallowed.
      ADD_FAILURE() << "no error";
    } catch (const rtl::Exception& e) {
      const std::string texto = e.Message();
      EXPECT_NE(texto.find("ORA-"), std::string::npos) << texto;
      // Compares the end of the message: the database's text comes first and the form's own
      // sentence closes it.
      EXPECT_EQ(texto.substr(texto.size() - std::string("Problemas ao inserir a Linha!").size()),
                "Problemas ao inserir a Linha!");
    }
    // After the failure the row is still in edit with its tick unsaved. Cancel drops the tick, and
    // the link of company 1 is the one that remains.
    EXPECT_EQ(d.Q_OrdemLinhaOP->State(), db::dsEdit);
    d.Q_OrdemLinhaOP->Cancel();
  });
  EXPECT_EQ(Links(2401), "1");
}

// "Altera Ordem Compra" shows only for a parameter of 0, not for an empty
// one.
TEST_F(ComprasTest, TheChangeButtonShowsOnlyForAZeroParameter) {
  // NULL is a third state beside 0 and 1. The first test sees the button, the linking test with 1
  // does not, and NULL must behave like 1 in this.
  Exec(
      "UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET INFORMAR_ORDEM_COMPRA = NULL"
      " WHERE CODIGO_EMPRESA = 1");
  Abre(4801, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    d.AtivaAba(d.tabOrdemCompra);
    EXPECT_FALSE(d.b_AlteraOrdemCompra->Visible());
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// Counterpart of order 2401, whose company grid is visible on the same tab.
TEST_F(ComprasTest, AnOrderWithoutDistributionShowsNoCompanyGrid) {
  Abre(2406, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    d.AtivaAba(d.TabLinhaProducao);
    EXPECT_FALSE(d.cxGrdProducao->Visible());
  });
}

// Links 2025/4803 and frees it again. Its document text "2026/4413" equals year and number of a
// purchase order that 2403 holds, so code that went by the text would touch the wrong row.
TEST_F(ComprasTest, LinkingTakesOnlyUnheldRowsAndUnlinkingFreesOnlyThisOrdersRow) {
  Informa();
  Abre(4801, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    d.AtivaAba(d.tabOrdemCompra);
    EXPECT_FALSE(d.b_AlteraOrdemCompra->Visible());
    // A cancelled search changes nothing.
    driver_.ExpectForm("F_PesquisaGlobal5").Click("B_Cancela");
    // Click returns after the search has been cancelled, so the list can be compared at once.
    d.b_IncluirOrdemCompra->Click();
    EXPECT_EQ(Compras(d), "2026/4802=Pendente,2026/4801=Aprovado");
    driver_.ExpectForm("F_PesquisaGlobal5")
        .Run([&](vcl::TCustomForm&) {
          // Rows read here as document text, "=", purchase order number: 2025/4803 with its
          // document "2026/4413" gives "2026/4413=4803".
          const std::string linhas = LinhasPesquisa(9, 1);
          // Unheld ones of both companies; none an order holds.
          EXPECT_NE(linhas.find("2026/4413=4803"), std::string::npos) << linhas;
          EXPECT_NE(linhas.find("2026/4804=4804"), std::string::npos) << linhas;
          EXPECT_EQ(linhas.find("=4801"), std::string::npos) << linhas;
          // The "=" matters: "2026/4413" does occur as the document of 4803, but no row may have
          // 4413 as its number.
          EXPECT_EQ(linhas.find("=4413"), std::string::npos) << linhas;
          EXPECT_EQ(F_PesquisaGlobal5->ComboBox1->Text(), "Número O.C");
          EXPECT_EQ(F_PesquisaGlobal5->ComboBox2->Text(), "Contendo");
          db::TQuery& q = *F_PesquisaGlobal5->Query;
          // Locate makes 4803 the current row, which B_OK then takes. The value is a
          // floating-point number, not a text.
          ASSERT_TRUE(q.Locate("Número O.C", rtl::Variant(4803.0)));
          EXPECT_EQ(q.FieldByName("Cidade").AsString() + "/" + q.FieldByName("UF").AsString(),
                    "Chapecó/SC");
        })
        .Click("B_OK");
    d.b_IncluirOrdemCompra->Click();
    EXPECT_EQ(Dono(2025, 4803), "4801");
    // The purchase order whose number matches the document text must still belong to 2403, after
    // linking and after unlinking.
    EXPECT_EQ(Dono(2026, 4413), "2403");
    EXPECT_EQ(Compras(d), "2026/4802=Pendente,2026/4801=Aprovado,2025/4803=Pendente");
    // Unlinking asks nothing and frees only this order's row.
    d.Q_OrdemCompra->Last();
    d.B_ExcluirOrdemCompra->Click();
    EXPECT_EQ(Dono(2025, 4803), "");
    EXPECT_EQ(Dono(2026, 4413), "2403");
    EXPECT_EQ(Compras(d), "2026/4802=Pendente,2026/4801=Aprovado");
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

}  // namespace
}  // namespace orders::testing

namespace orders::testing {
namespace {

// Including without the search opens the purchase form on a new record that already carries origin
// and export order. After B_Grava it must be stored and head the list.
TEST_F(ComprasTest, ANewPurchaseOrderIsMadeForTheOrderAndListedFirst) {
  // Fixes the server's clock at 10 January 2026, 10:00. The query below looks for the new purchase
  // order under year 2026, and the delivery date typed lies ten days ahead.
  engine::SetServerTime(
      (rtl::EncodeDate(2026, 1, 10) + rtl::EncodeTime(10, 0, 0, 0).Value()).Value());
  Abre(4801, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    d.AtivaAba(d.tabOrdemCompra);
    driver_.ExpectForm("F_OrdemCompraDiretaDetalhe")
        .Run([&](vcl::TCustomForm& f) {
          auto& c = static_cast<TF_OrdemCompraDiretaDetalhe&>(f);
          EXPECT_EQ(f.Caption(), "Detalhes Compra Direta");
          EXPECT_EQ(c.MainTable->FieldByName("ORIGEM_DESCRICAO").AsString(), "Ordem Venda");
          EXPECT_EQ(c.MainTable->FieldByName("ID_ORDEM_VENDA").AsString(), "4801");
          EXPECT_TRUE(c.dtOrdemVenda->Visible());
        })
        .Type("edtFornecedor", "4501")
        .Focus("edtCategoria")
        .Pick("PageControl1", "Condições Comerciais")
        .Type("edtPrevisaoEntrega", "20/01/2026")
        .Click("B_Grava");
    d.b_IncluirOrdemCompra->Click();
    EXPECT_EQ(Global_Library, nullptr);
    // An ASSERT, because with no third row the first one would be an old purchase order and the
    // checks below would read the wrong record.
    ASSERT_EQ(d.Q_OrdemCompra->RecordCount(), 3);
    d.Q_OrdemCompra->First();
    // The number is not known beforehand; it is read from the first row, where newest first puts
    // the new purchase order.
    const std::string numero = d.Q_OrdemCompra->FieldByName("NUMERO_ORDEM_COMPRA").AsString();
    // Holder and origin come joined in one value: 4801 and O give "4801O".
    EXPECT_EQ(Value("SELECT ID_ORDEM_VENDA || ORIGEM FROM NAVIR_MAT.ORDEM_COMPRA"
                    " WHERE ANO_ORDEM_COMPRA = 2026 AND NUMERO_ORDEM_COMPRA = " +
                    numero),
              "4801O");
  });
  // The fixed clock would otherwise stay in force for tests that run later in the same process.
  engine::ResetServerTime();
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// Makes a delete fail, then uses the same tab again, to show that a failure leaves neither the
// library object nor the list in a state that blocks the next operation.
TEST_F(ComprasTest, AFailingOperationFreesTheListAndTheNextOneWorks) {
  Abre(4801, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    d.AtivaAba(d.tabOrdemCompra);
    // The purchase order's delete fails in the database.
    Exec(
        "CREATE OR REPLACE TRIGGER NAVIR_MAT.TG_TESTE_OC BEFORE DELETE ON NAVIR_MAT.ORDEM_COMPRA"
        " BEGIN RAISE_APPLICATION_ERROR(-20001, 'Exclusão recusada'); END;");
    driver_.ExpectDialog(DialogKind::Confirmation, "Deseja excluir registro?").Answer(vcl::mrYes);
    // The handler is called directly, and the database error must come out of it to the caller.
    EXPECT_ANY_THROW(d.B_ExcluirOrdemCompraClick(nullptr));
    // The library object has to be released on the failing path too, not just after a normal end.
    EXPECT_EQ(Global_Library, nullptr);
    EXPECT_EQ(Compras(d), "2026/4802=Pendente,2026/4801=Aprovado");
    // The trigger goes before the next operation, so nothing later runs into the forced refusal.
    Exec("DROP TRIGGER NAVIR_MAT.TG_TESTE_OC");
    driver_.ExpectForm("F_OrdemCompraDiretaDetalhe").Click("B_Sair");
    // The new purchase order counts as changed although the script typed nothing, so B_Sair asks;
    // No leaves without saving.
    driver_.ExpectDialog(DialogKind::Confirmation, "Dados alterados. Deseja gravar o registro?")
        .Answer(vcl::mrNo);
    d.b_IncluirOrdemCompra->Click();
    EXPECT_EQ(Global_Library, nullptr);
  });
}

}  // namespace
}  // namespace orders::testing
