// The discounts of an order on the financial tab: the defaults from the
// server, the refusal of an invoice of another order and of a title of
// another invoice, the national value, the delete through the dialog and a
// search with a quote in the invoice number; order 1001's invoices
// EXP-1001/A and EXP-1001/B carry the demo titles TR-2711 and TR-2712.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "U_OrdemVendaExportacaoDetalheDesconto.h"
#include "U_PesquisaGlobal5.h"
#include "ordem_fixture.h"

namespace orders::testing {
namespace {

using vcl::DialogKind;

// The discount dialog's form name. The search it opens is a second form, expected separately.
const char* const kDialogo = "F_OrdemVendaExportacaoDetalheDesconto";

// Tests open an order on its financial tab and reach the discount in two ways, through the dialog
// or through the grid. Both work on the detail's Q_Desconto, so values are set and checked there
// whichever way is used.
class DescontoTest : public OrdemTest {
 protected:
  // Opens order `ordem` on its financial tab.
  void Financeiro(int ordem, const std::function<void(TF_OrdemVendaExportacaoDetalhe&)>& codigo) {
    // The callback runs while the detail is open. No question is queued for leaving, so each test
    // must end with its discount written or cancelled.
    Abre(ordem, [&](TF_OrdemVendaExportacaoDetalhe& d) {
      d.PageControl1->UserPick("Financeiro");
      codigo(d);
    });
  }
  // Sets the field as text on the current discount record, which must already be in edit or
  // insert. The tests call it only after the dialog or the grid has started a record.
  static void Poe(TF_OrdemVendaExportacaoDetalhe& d, const char* campo, const char* valor) {
    d.Q_Desconto->FieldByName(campo).SetAsString(valor);
  }
  // The dialog object belongs to the detail and can be read before it is shown, as the grid test
  // does to check an editor's class.
  static TF_OrdemVendaExportacaoDetalheDesconto& Dialogo(TF_OrdemVendaExportacaoDetalhe& d) {
    return *d.dlgDesconto.Get();
  }
};

TEST_F(DescontoTest, ADiscountNeedsAnInvoiceOfTheOrderAndATitleOfThatInvoice) {
  // Without any rate for this currency the default has to be 0 and not null. The demo's rates
  // would hide that case.
  Exec("DELETE FROM NAVIR_FIN.COTACAO_INDICE WHERE CODIGO_INDICE = 2");
  // Today is taken from the database server, because the default date comes from there and the
  // test machine's clock may differ.
  const std::string hoje = Value("SELECT TO_CHAR(TRUNC(SYSDATE), 'DD/MM/YYYY') FROM DUAL");
  Financeiro(1001, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    driver_.ExpectForm(kDialogo)
        .Run([&](vcl::TCustomForm&) {
          // No rate of the order's currency: 0, and the server's date.
          db::TQuery& q = *d.Q_Desconto;
          EXPECT_EQ(q.FieldByName("VALOR").AsFloat(), 0);
          EXPECT_EQ(q.FieldByName("VALOR_TAXA_CAMBIO").AsFloat(), 0);
          EXPECT_FALSE(q.FieldByName("VALOR_TAXA_CAMBIO").IsNull());
          EXPECT_EQ(q.FieldByName("DATA_TAXA_CAMBIO").AsString(), hoje);
          // First of three saves. The invoice belongs to another order, so the invoice check
          // refuses before the title is considered.
          Poe(d, "NUMERO_INVOICE", "EXP-1002/A");  // an invoice of order 1002
          Poe(d, "NUMERO_TITULO", "TR-2711");
        })
        .Click("B_Grava")
        .Run([&](vcl::TCustomForm&) { Poe(d, "NUMERO_INVOICE", "EXP-1001/A"); })
        .Run([&](vcl::TCustomForm&) { Poe(d, "NUMERO_TITULO", "TR-2712"); })
        .Click("B_Grava")
        .Run([&](vcl::TCustomForm&) {
          Poe(d, "NUMERO_TITULO", "TR-2711");
          d.Q_Desconto->FieldByName("VALOR").SetAsFloat(1000);
          d.Q_Desconto->FieldByName("VALOR_TAXA_CAMBIO").SetAsFloat(5.12345);
          // Computed once amount and rate are both set: 1000 x 5.12345 = 5123.45, which the grid
          // shows as "5.123,45".
          Dialogo(d).ValorMoedaNacional();
        })
        .Click("B_Grava");
    // Queued in the order in which the saves fail, invoice first and title second. The third save
    // has no message left to expect and must succeed.
    driver_.ExpectDialog(DialogKind::Error,
                         "Invoice inexistente ou não pertence a esta ordem de venda !");
    driver_.ExpectDialog(DialogKind::Error,
                         "Título inexistente ou não pertence a invoice informada !");
    d.b_AdicionaDesconto->Click();
    ASSERT_EQ(d.Q_Desconto->RecordCount(), 1);
    // Nothing is pending after the dialog closes: the discount is written on its own, without
    // waiting for a save of the order.
    EXPECT_FALSE(d.Q_Desconto->UpdatesPending());
    EXPECT_DOUBLE_EQ(d.Q_Desconto->FieldByName("VALOR_MOEDA_NACIONAL").AsFloat(), 5123.45);
    EXPECT_EQ(d.DTV_Desconto->DataDisplayText(
                  0, d.DTV_Desconto->GetColumnByFieldName("VALOR_MOEDA_NACIONAL")->Index()),
              "5.123,45");
  });
  // The dialog took numbers as text, and the table holds the keys found for them, 501 for
  // EXP-1001/A and 2711 for TR-2711. The rate date is stored at midnight. The helper ends each
  // column with a bar, hence the trailing one.
  EXPECT_EQ(
      SessaoTest::Linha("SELECT ID_INVOICE, SEQUENCIAL_TITULO_RECEBER, VALOR, VALOR_TAXA_CAMBIO,"
                        " TO_CHAR(DATA_TAXA_CAMBIO, 'DD/MM/YYYY HH24:MI:SS')"
                        " FROM NAVIR_VEN.ORDEM_VENDA_DESCONTO WHERE ID_ORDEM_VENDA = 1001"),
      "501|2711|1000|5,12345|" + hoje + " 00:00:00|");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(DescontoTest, DeletesGoThroughTheDialogAndAreWrittenAtOnce) {
  // Inserted directly with the keys of EXP-1001/B and its title, so the deletion does not depend
  // on the dialog's save working.
  Exec(
      "INSERT INTO NAVIR_VEN.ORDEM_VENDA_DESCONTO (ID_ORDEM_VENDA_DESCONTO, ID_ORDEM_VENDA,"
      " ID_INVOICE, SEQUENCIAL_TITULO_RECEBER, VALOR, VALOR_TAXA_CAMBIO, MOTIVO)"
      " VALUES (2791, 1001, 502, 2712, 300, 5.2, 'Avaria')");
  Financeiro(1001, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    ASSERT_EQ(d.Q_Desconto->RecordCount(), 1);
    EXPECT_EQ(d.Q_Desconto->FieldByName("NUMERO_TITULO").AsString(), "TR-2712");
    // The grid's own deletion is off, so removing a row goes through the button and its question.
    EXPECT_FALSE(d.DTV_Desconto->OptionsData().deleting);
    driver_.ExpectDialog(DialogKind::Confirmation, "Deseja excluir registro?").Answer(vcl::mrYes);
    d.b_ExcluiDesconto->Click();
    EXPECT_TRUE(d.Q_Desconto->IsEmpty());
    // The row has left the list and the table as well, and no delete is waiting for the order's
    // save.
    EXPECT_FALSE(d.Q_Desconto->UpdatesPending());
  });
  EXPECT_EQ(Value("SELECT COUNT(*) FROM NAVIR_VEN.ORDEM_VENDA_DESCONTO"), "0");
}

TEST_F(DescontoTest, AnInvoiceNumberWithAQuoteSearchesItsTitles) {
  // The doubled quote is SQL notation, and the stored number is EXP'1001. A search that put the
  // number into its statement without doubling it again would end the literal at the quote and
  // fail.
  Exec("UPDATE NAVIR_VEN.INVOICE SET NUMERO_INVOICE = 'EXP''1001' WHERE ID_INVOICE = 501");
  Financeiro(1001, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    driver_.ExpectForm(kDialogo)
        .Run([&](vcl::TCustomForm&) {
          Poe(d, "NUMERO_INVOICE", "EXP'1001");
          // Queued inside the running step because the search opens on top of the discount dialog,
          // during the click on the next line.
          driver_.ExpectForm("F_PesquisaGlobal5").Pick("DBGrid1", "row 1").Click("B_OK");
          Dialogo(d).b_titulo->Click();
          EXPECT_EQ(d.Q_Desconto->FieldByName("NUMERO_TITULO").AsString(), "TR-2711");
          // Drops the unfinished discount so that closing the dialog asks nothing.
          d.Q_Desconto->Cancel();
        })
        .Click("B_Sair");
    d.b_AdicionaDesconto->Click();
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(DescontoTest, BothSearchesLookForTheTextAnywhereInTheSecondColumn) {
  Financeiro(1001, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    driver_.ExpectForm(kDialogo)
        .Run([&](vcl::TCustomForm&) {
          for (vcl::TSpeedButton* botao : {Dialogo(d).b_invoice, Dialogo(d).b_titulo}) {
            SCOPED_TRACE(botao->Name());
            // Set again on each pass. The invoice search may replace it with whichever invoice its
            // first row holds, and the title search depends on it: only EXP-1001/A leads to
            // TR-2711.
            Poe(d, "NUMERO_INVOICE", "EXP-1001/A");
            driver_.ExpectForm("F_PesquisaGlobal5")
                .Run([&](vcl::TCustomForm&) {
                  // The operator must already be chosen when the search opens, since the step
                  // changes nothing before it picks a row.
                  EXPECT_EQ(F_PesquisaGlobal5->ComboBox2->Text(), "Contendo");
                })
                .Pick("DBGrid1", "row 1")
                .Click("B_OK");
            botao->Click();
          }
          EXPECT_EQ(d.Q_Desconto->FieldByName("NUMERO_TITULO").AsString(), "TR-2711");
          d.Q_Desconto->Cancel();
        })
        .Click("B_Sair");
    d.b_AdicionaDesconto->Click();
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// The grid edits in place what the dialog edits: the invoice and title
// cells search as the dialog's buttons do (the button, F3), the reason is a
// memo; the dialog's rate date is a date edit.
TEST_F(DescontoTest, TheGridsInvoiceAndTitleCellsSearchAsTheDialogDoes) {
  // The first column of the search's rows, sorted (the statements order
  // nothing).
  auto numeros = [] {
    // Reads the global search form, so it may be called only from a step that runs while that form
    // is open.
    db::TQuery& q = *F_PesquisaGlobal5->Query;
    std::vector<std::string> valores;
    for (q.First(); !q.Eof(); q.Next()) valores.push_back(q.Fields(0).AsString());
    // The walk left the cursor at the end. OK takes the current row, so the cursor goes back to
    // the first before the search continues.
    q.First();
    std::sort(valores.begin(), valores.end());
    std::string linhas;
    for (const std::string& v : valores) linhas += v + ";";
    return linhas;
  };
  Financeiro(1001, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    vcl::TcxGridDBTableView& v = *d.DTV_Desconto;
    EXPECT_EQ(v.NewItemRowInfoText(), "Clique aqui para incluir um novo registro");
    vcl::TcxGridDBColumn* invoice = v.GetColumnByFieldName("NUMERO_INVOICE");
    vcl::TcxGridDBColumn* titulo = v.GetColumnByFieldName("NUMERO_TITULO");
    EXPECT_EQ(invoice->Properties().Kind(), vcl::TcxEditKind::ButtonEdit);
    EXPECT_EQ(titulo->Properties().Kind(), vcl::TcxEditKind::ButtonEdit);
    EXPECT_EQ(v.GetColumnByFieldName("MOTIVO")->Properties().Kind(), vcl::TcxEditKind::PopupMemo);
    EXPECT_STREQ(Dialogo(d).edtDataCambio->ClassName(), "TcxDBDateEdit");

    // The new-item row's invoice button lists the order's invoices.
    driver_.ExpectForm("F_PesquisaGlobal5")
        .Run([&](vcl::TCustomForm&) {
          EXPECT_EQ(numeros(), "EXP-1001/A;EXP-1001/B;EXP-1001/C;");
          EXPECT_EQ(F_PesquisaGlobal5->ComboBox2->Text(), "Contendo");
          // Makes the row current that OK will take. Fatal if it is not found, as another invoice
          // would then be chosen and the later checks would mislead.
          ASSERT_TRUE(F_PesquisaGlobal5->Query->Locate("Invoice", db::Variant("EXP-1001/B")));
        })
        .Click("B_OK");
    // Pressing the button in the empty new-item row starts the insert itself, without a record
    // having been opened before.
    ASSERT_TRUE(v.UserNewItemRowButtonClick(invoice));
    EXPECT_EQ(d.Q_Desconto->State(), db::dsInsert);
    EXPECT_EQ(d.Q_Desconto->FieldByName("NUMERO_INVOICE").AsString(), "EXP-1001/B");
    // F3 in the title cell lists the titles of that invoice alone.
    driver_.ExpectForm("F_PesquisaGlobal5")
        .Run([&](vcl::TCustomForm&) { EXPECT_EQ(numeros(), "TR-2712;"); })
        .Click("B_OK");
    ASSERT_TRUE(v.UserFocusCell(titulo));
    // KeyDown takes the key by reference and a handler sets it to 0 once it has used it, so a
    // variable is needed. The 0 checked below shows the key was consumed.
    vcl::Word f3 = vcl::VK_F3;
    d.cxGrid2->KeyDown(f3, vcl::TShiftState::None);
    EXPECT_EQ(f3, 0);
    EXPECT_EQ(d.Q_Desconto->FieldByName("NUMERO_TITULO").AsString(), "TR-2712");
    d.Q_Desconto->FieldByName("VALOR").SetAsFloat(300);
    // Posting from the grid runs the same lookup of keys and immediate write as the dialog: 502
    // and 2712 are in the table after the detail closes, with no question on leaving.
    d.Q_Desconto->Post();
  });
  EXPECT_EQ(SessaoTest::Linha("SELECT ID_INVOICE, SEQUENCIAL_TITULO_RECEBER, VALOR"
                              " FROM NAVIR_VEN.ORDEM_VENDA_DESCONTO WHERE ID_ORDEM_VENDA = 1001"),
            "502|2712|300|");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

}  // namespace
}  // namespace orders::testing
