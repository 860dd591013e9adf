// The order list: what it lists by company, situation and category, in
// which order and with which joined values; its start; the defaults of a
// new order and the first saves of one; and the export that opens it.
#include <gtest/gtest.h>

#include "Ostrivel.h"
#include "ordem_fixture.h"

namespace orders::testing {
namespace {

using vcl::DialogKind;
using vcl::ui::Click;

class ListaTest : public OrdemTest {};

TEST_F(ListaTest, ListsTheCompanysOrdersBySituationAndCategoryNewestFirst) {
  // One search and the order keys it should list, joined by commas. As the lists show, situation
  // 'B' gives the orders of 'A' and 'F' together.
  struct Caso {
    int empresa;
    char situacao, categoria;
    const char* chaves;
  };
  // Company 3 has no export parameters: none of its orders would list.
  const Caso casos[] = {
      {1, 'A', 'C', "4801,3401,2653,2652,2651,2650,2402,2401,1003,1002"},
      {1, 'F', 'C', "2403,1001"},
      {1, 'B', 'C', "4801,3401,2653,2652,2651,2650,2403,2402,2401,1003,1002,1001"},
      {1, 'A', 'S', "2404"},
      {1, 'F', 'S', "2405"},
      {1, 'B', 'S', "2405,2404"},
      {2, 'A', 'C', "4250,4050,4020,3940,3801,3704,3703,3702,3701,2406,2001"},
      {2, 'F', 'C', "2408"},
      {2, 'A', 'S', "2407"},
      {3, 'B', 'C', ""},
  };
  for (const Caso& c : casos) {
    Busca(c.empresa, c.situacao, c.categoria);
    // The keys are compared as one string, so a wrong order fails as surely as a missing row. They
    // run from the highest down: 2403 falls between 2650 and 2402 once both situations are listed.
    EXPECT_EQ(Chaves(), c.chaves) << c.empresa << c.situacao << c.categoria;
  }
}

TEST_F(ListaTest, ShowsMaximizedOnTheCurrentCompanysOpenContractOrders) {
  TF_OrdemVendaExportacao& l = Lista();
  EXPECT_EQ(l.WindowState(), vcl::TWindowState::wsMaximized);
  EXPECT_EQ(l.DBLookupComboBox1->Text(), "(01) Frigorífico Demonstração Ltda");
  EXPECT_TRUE(l.RdBtnAbertas->Checked());
  EXPECT_TRUE(l.rbComContrato->Checked());
  // No search is made here: the list must open with the same ten orders that company 1, 'A' and
  // 'C' give in the test above.
  EXPECT_EQ(Chaves(), "4801,3401,2653,2652,2651,2650,2402,2401,1003,1002");
  EXPECT_FALSE(l.B_Print->Visible());
  EXPECT_FALSE(l.Imprime1->Visible());
  // The week list: 52 weeks, week 1 first, two digits each.
  db::TClientDataSet& semanas = *l.cdsSemanas;
  EXPECT_EQ(semanas.RecordCount(), 52);
  semanas.First();
  EXPECT_EQ(semanas.FieldByName("SEMANA").AsString(), "Week 01");
  EXPECT_EQ(semanas.FieldByName("NUMERO_SEMANA").AsInteger(), 1);
  semanas.Last();
  EXPECT_EQ(semanas.FieldByName("SEMANA").AsString(), "Week 52");
  // The companies the user may use, by their shown name.
  const std::vector<std::string> empresas = l.DBLookupComboBox1->ListItems();
  // Guards the two indexed reads below; the user may have more companies than these three.
  ASSERT_GE(empresas.size(), 3u);
  EXPECT_EQ(empresas[1], "(02) Frigorífico Demonstração Ltda - Filial Sul");
  EXPECT_EQ(empresas[2], "(03) Carnes do Vale S.A.");
}

TEST_F(ListaTest, JoinsTheNamesCountsClosingAndQueueStatus) {
  Vai(1001);
  EXPECT_EQ(F("FECHAMENTO").AsString(), "VENDAS01 - 30/04/2024 17:45:10");
  EXPECT_EQ(F("QTD_INVOICE").AsInteger(), 3);
  EXPECT_EQ(F("CONTAINER").AsInteger(), 3);
  EXPECT_EQ(F("NUMERO_PROFORMA").AsString(), "PF-1001/24");
  // The product names come in alphabetical order, separated by a comma and a space.
  EXPECT_EQ(F("DESCRICAO_PRODUTO").AsString(), "Bucho bovino em caixas, Picanha congelada");
  EXPECT_EQ(F("CIFRA_MOEDA_NACIONAL").AsString(), "R$");
  Vai(2401);
  // The latest queue row tells the status; an empty export type reads '08'.
  EXPECT_EQ(F("STATUS_INTEGRACAO").AsString(), "ERRO");
  EXPECT_EQ(F("TIPO_EXPORTACAO_OSGT").AsString(), "08");
  // An order that is not closed shows empty text, not a lone separator between a missing user and
  // a missing date.
  EXPECT_EQ(F("FECHAMENTO").AsString(), "");
  EXPECT_EQ(F("CODIGO_PAIS").AsString(), "160");
  EXPECT_EQ(F("DESCRICAO_TIPO_CONSIGNATARIO").AsString(), "Nominal");
  EXPECT_EQ(F("DESCRICAO_TIPO_COMISSAO").AsString(), "Conta Gráfica");
  EXPECT_EQ(F("IMPORTADOR_PROFORMA").AsString(), "Oriental Meat Trading Co.");
  // In a VCL edit mask the 1 after the first semicolon keeps the literals, here "FD-", in the
  // stored text, and the last part is the character shown for a blank.
  EXPECT_EQ(F("NUMERO_REFERENCIA_FRIGORIFICO").EditMask(), "FD-99999;1;_");
  EXPECT_FALSE(Lista().grdOVIntegracao->Visible());
  Exec(
      "UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET UTILIZA_INTEGRACAO_OSGT = 1"
      " WHERE CODIGO_EMPRESA = 1");
  // The integration grid is shown or hidden by a search, so the changed parameter needs a new one
  // to take effect.
  Busca(1, 'A', 'C');
  EXPECT_TRUE(Lista().grdOVIntegracao->Visible());
}

TEST_F(ListaTest, TheProductsColumnIsAReadOnlyMemoWhosePopupListsTheOrdersProducts) {
  vcl::TDBGrid& grade = *Lista().grdOV;
  // Produtos is expected to be the last column; one added after it would break this lookup.
  const int coluna = grade.Columns().Count() - 1;
  vcl::TColumn& produtos = grade.Columns()[coluna];
  EXPECT_EQ(produtos.Title().Caption(), "Produtos");
  EXPECT_TRUE(produtos.PopupMemo());
  EXPECT_EQ(produtos.PopupHeight(), 140);
  Vai(1001);
  const std::string lista = "Bucho bovino em caixas, Picanha congelada";
  // The picked cell's row is counted from 1, CurrentRow() from 0, hence the + 1 here and none in
  // CellText below.
  Faz(vcl::ui::Pick("grdOV", "cell " + std::to_string(grade.CurrentRow() + 1) + " Produtos"));
  EXPECT_EQ(grade.CellText(grade.CurrentRow(), coluna), lista);
  std::optional<vcl::TMemoPopup> memo = grade.MemoPopup();
  // The optional is empty when no pop-up is open, so this must hold before `memo` is dereferenced.
  ASSERT_TRUE(memo.has_value());
  EXPECT_EQ(memo->Text(), lista);
  EXPECT_EQ(memo->Height(), 140);
  // Read-only: neither the pop-up nor typing in the cell changes the order.
  EXPECT_TRUE(memo->ReadOnly());
  EXPECT_FALSE(memo->UserEnter("Cupim"));
  Faz(vcl::ui::Type("X"));
  // Still in browse: the typed letter did not even start an edit.
  EXPECT_EQ(T().State(), db::dsBrowse);
  EXPECT_EQ(F("DESCRICAO_PRODUTO").AsString(), lista);
  EXPECT_EQ(F("ID_ORDEM_VENDA").AsInteger(), 1001);
}

// An order of 400 items lists: its products' text is cut where the column
// ends, the rest of its row as always.
TEST_F(ListaTest, AnOrderOf400ItemsListsWithItsProductsCutToTheColumn) {
  // Adds 400 items with the same product to order 1001, under keys 790001 to 790400, clear of the
  // order's existing items.
  Exec(
      "BEGIN FOR I IN 1 .. 400 LOOP INSERT INTO NAVIR_VEN.ORDEM_VENDA_ITEM"
      " (ID_ORDEM_VENDA_ITEM, ID_ORDEM_VENDA, SEQUENCIAL_PRODUTO, QUANTIDADE, VALOR_UNITARIO)"
      " SELECT 790000 + I, 1001, P.SEQUENCIAL_PRODUTO, 1, 1 FROM NAVIR_VEN.PRODUTO P"
      " WHERE P.DESCRICAO = 'Bucho bovino em caixas'; END LOOP; END;");
  Vai(1001);
  std::string lista;
  // 401 names: the order's own tripe item plus the 400 added. Each takes 24 characters with its
  // separator, so the 500 kept hold 20 whole names and 20 characters of the next; Picanha, sorted
  // after them, falls beyond the cut.
  for (int i = 0; i < 401; ++i) lista += "Bucho bovino em caixas, ";
  EXPECT_EQ(F("DESCRICAO_PRODUTO").AsString(), lista.substr(0, 500));
  EXPECT_EQ(F("NUMERO_PROFORMA").AsString(), "PF-1001/24");
  // The count stays at 3: the extra items do not multiply the invoices joined to the row.
  EXPECT_EQ(F("QTD_INVOICE").AsInteger(), 3);
}

TEST_F(ListaTest, ACompanyWithoutExportParametersListsNothing) {
  Exec("DELETE FROM NAVIR_VEN.PARAMETRO_EXPORTACAO_PROFORMA WHERE CODIGO_EMPRESA = 2");
  Exec("DELETE FROM NAVIR_VEN.PARAMETRO_EXPORTACAO WHERE CODIGO_EMPRESA = 2");
  // Company 2 lists orders in the first test, and 'B' leaves neither situation out, so the empty
  // result comes from the missing parameters alone.
  Busca(2, 'B', 'C');
  EXPECT_EQ(Chaves(), "");
}

TEST_F(ListaTest, NewOrderOfCompanyTwoTakesTheDefaultsAndSavesOnceComplete) {
  Busca(2, 'A', 'C');
  // Counted beforehand, so that the two refused saves can be shown to have added nothing.
  const std::string antes = Value("SELECT COUNT(*) FROM NAVIR_VEN.ORDEM_VENDA");
  // The script saves three times: without a description, without a country, and complete. The two
  // warnings queued further down answer the first two in that order.
  Detalhe()
      .Run([&](vcl::TCustomForm&) {
        TF_OrdemVendaExportacaoDetalhe& d = D();
        EXPECT_EQ(T().State(), db::dsInsert);
        EXPECT_EQ(F("CODIGO_EMPRESA").AsInteger(), 2);
        // The key is already set during the insert, before any save.
        EXPECT_GE(F("ID_ORDEM_VENDA").AsInteger(), 5000);
        EXPECT_EQ(F("TIPO_CONSIGNATARIO").AsString(), "N");
        EXPECT_EQ(F("TIPO_COMISSAO").AsString(), "G");
        EXPECT_EQ(F("PERCENTUAL_COMISSAO").AsFloat(), 0);
        EXPECT_EQ(F("VALOR_ADIANTAMENTO").AsFloat(), 0);
        EXPECT_EQ(F("EXIGENCIA").AsString(), "0");
        EXPECT_EQ(F("PRE_PAGAMENTO").AsString(), "P");
        EXPECT_EQ(F("CATEGORIA").AsString(), "C");
        EXPECT_EQ(F("TIPO").AsString(), "ED");
        EXPECT_TRUE(F("TIPO_EXPORTACAO_OSGT").IsNull());
        EXPECT_EQ(F("CIFRA_MOEDA_NACIONAL").AsString(), "R$");
        EXPECT_FALSE(F("USUARIO_CRIACAO").AsString().empty());
        EXPECT_EQ(F("MARCA").AsString(), "Frigodemo Sul");
        // The edit shows the brand in capitals while the field keeps its mixed case, and that is
        // how it is saved, as the query below confirms.
        EXPECT_EQ(d.dbeMarca->Text(), "FRIGODEMO SUL");
        EXPECT_TRUE(d.rgCategoria->Enabled());
        EXPECT_TRUE(d.rdgTipo->Enabled());
        EXPECT_EQ(d.rgCategoria->ItemIndex(), 0);
        EXPECT_EQ(d.rdgTipo->ItemIndex(), 0);
        // The production line tab belongs to the initial type, ED; picking the indirect type below
        // hides it.
        EXPECT_TRUE(d.TabLinhaProducao->TabVisible());
      })
      // An empty order: only the description is asked for.
      .Click("B_Grava")
      .Type("DBEdit1", "Pedido novo da filial")
      // Without a country.
      .Click("B_Grava")
      .Pick("rdgTipo", "Exportação Indireta (Estoque)")
      .Run([&](vcl::TCustomForm&) { EXPECT_FALSE(D().TabLinhaProducao->TabVisible()); })
      .Type("DBEdit6", "160")
      .Click("B_Grava");
  driver_.ExpectDialog(DialogKind::Warning,
                       "ATENÇÃO: É necessário informar o Descrição da Ordem de Venda.");
  driver_.ExpectDialog(DialogKind::Warning, "ATENÇÃO: É necessário informar o País.");
  Faz(Click("B_Novo"));
  EXPECT_EQ(errors_, std::vector<std::string>{});
  // Exactly one more order: the third save.
  EXPECT_EQ(std::stoi(Value("SELECT COUNT(*) FROM NAVIR_VEN.ORDEM_VENDA")), std::stoi(antes) + 1);
  // The 160 typed is the country's code, while PAIS_DESTINO stores the country's key, 1. The type
  // has followed the radio group from ED to IE.
  EXPECT_EQ(Value("SELECT TIPO || '/' || PAIS_DESTINO || '/' || CATEGORIA || '/' || MARCA"
                  " FROM NAVIR_VEN.ORDEM_VENDA WHERE DESCRICAO = 'Pedido novo da filial'"),
            "IE/1/C/Frigodemo Sul");
  // The list, searched again, shows it first.
  EXPECT_EQ(F("DESCRICAO").AsString(), "Pedido novo da filial");
}

TEST_F(ListaTest, ModalExportShowsTheListThenFreesItAndItsDetail) {
  // Filled while the form is open, because the list and its table are gone by the time the count
  // is checked.
  int linhas = 0;
  driver_.ExpectForm("F_OrdemVendaExportacao")
      .Run([&](vcl::TCustomForm& form) {
        EXPECT_EQ(F_OrdemVendaExportacao.Get(), &form);
        // A list only looked at makes no detail; the first use makes it.
        EXPECT_EQ(F_OrdemVendaExportacaoDetalhe.Get(), nullptr);
        linhas = F_OrdemVendaExportacao.Get()->MainTable->RecordCount();
        // The first call makes the detail and sets the global pointer checked on the next lines.
        TF_OrdemVendaExportacaoDetalhe* detalhe = F_OrdemVendaExportacao.Get()->Detalhe();
        EXPECT_NE(detalhe, nullptr);
        EXPECT_EQ(F_OrdemVendaExportacaoDetalhe.Get(), detalhe);
      })
      .Click("B_Sair");
  // The call returns after the list is closed, so the script must be queued before it and the
  // checks below see the state afterwards.
  Ostrivel::Ex_F_OrdemVendaExportacao(true);
  // The ten open contract orders of company 1, the same ones the list starts on.
  EXPECT_EQ(linhas, 10);
  EXPECT_EQ(F_OrdemVendaExportacao.Get(), nullptr);
  // Closing the list frees the detail as well, although the detail was made on demand and never
  // shown.
  EXPECT_EQ(F_OrdemVendaExportacaoDetalhe.Get(), nullptr);
}

}  // namespace
}  // namespace orders::testing
