// The invoice dialog's exchange contracts on the demo database: the tab
// "Contrato de Câmbio" with the invoice's advances and applications, the
// balance on "Geral", the exchange-movement form opened over the invoice,
// rows typed into the grids and the locks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "U_MovimentoContratoCambio.h"
#include "U_NAVIR.h"
#include "U_PesquisaGlobal5.h"
#include "invoice_dialogo_fixture.h"
#include "rtl/datetime.h"

namespace orders::testing {
namespace {

using vcl::DialogKind;
using E = vcl::ScriptedDriver::Expectation;
using Det = TF_OrdemVendaExportacaoDetalhe;

// Goes to Altera only for order 2403, in WithoutBalanceNewMovementsAreRefused; the other tests
// here hand Altera no message list.
const char* const kSemAgente = "Agente Padrão não parametrizado no Parametros de Exportação!";
// Raised when a typed row is posted whose bank and number match no contract; the row then stays in
// insert.
const char* const kInexistente = "Contrato Câmbio inexistente !";
// Ends right after the equals sign, so a caller appends the invoice id and, if needed, a further
// condition such as "2401 AND ADIANTAMENTO = 1".
const char* const kMovimentos =
    "SELECT COUNT(*) FROM NAVIR_FIN.MOVIMENTO_CONTRATO_CAMBIO WHERE ID_INVOICE = ";

// The helpers flatten labels, rows and column titles into one string each, so that a single
// comparison covers contents, count and order together and a failure prints the whole state.
class ContratoInvoiceTest : public DialogoTest {
 protected:
  // The five balance labels of "Geral", joined by '|'.
  static std::string Saldo(Dialogo& x) {
    std::string s;
    for (const char* nome : {"DBText10", "DBText11", "DBText12", "DBText13", "DBText14"}) {
      const vcl::TLabel* l = vcl::FindRequired<vcl::TDBText>(x, nome);
      s += (s.empty() ? "" : "|") + l->Caption();
    }
    return s;
  }
  // The rows of `q`, columns `campos` joined by '|', rows by ';'.
  static std::string Linhas(db::TDataSet& q, std::initializer_list<const char*> campos) {
    std::string s;
    // Walks the dataset the dialog itself uses, so the dialog's current row moves to the end. A
    // test that acts on a certain movement has to Locate it after calling this. No rows give an
    // empty string.
    for (q.First(); !q.Eof(); q.Next()) {
      if (!s.empty()) s += ";";
      std::string linha;
      for (const char* c : campos) {
        linha += (linha.empty() ? "" : "|") + q.FieldByName(c).AsString();
      }
      s += linha;
    }
    return s;
  }
  static std::string Legendas(const vcl::TcxGridDBTableView& v) {
    std::string s;
    for (int i = 0; i < v.ColumnCount(); ++i) s += (i ? "|" : "") + v.Columns(i)->Caption();
    return s;
  }
  // Reads the global search form, so it is usable only inside a step that runs while that form is
  // shown.
  static std::string Sql() { return F_PesquisaGlobal5->Query->SQL().Text(); }
  // The movement list the dialog made, while its record form is shown.
  static TF_MovimentoContratoCambio& Lista() { return *F_MovimentoContratoCambio.Get(); }
};

// Checks what the dialog shows before anything is changed, then that the percentage on the invoice
// itself has no part in the balance. Order 2401 has one advance, 3901, and two applications, 3902
// and 3903.
TEST_F(ContratoInvoiceTest, TheTabListsTheMovementsAndGeralTheBalanceOfTheOrdersCommission) {
  Altera(2401, 2401, [&](E& e, Det& d) {
    e.Run([&](vcl::TCustomForm& f) {
      Dialogo& x = De(f);
      EXPECT_EQ(x.gbAdiantamento->Caption(), "A&diantamentos Contrato Câmbio");
      EXPECT_EQ(x.gbAplicacao->Caption(), "&Aplicações Contrato Câmbio");
      EXPECT_EQ(Linhas(*x.Q_Adiantamento, {"DATA_MOVIMENTO", "CODIGO_BANCO", "NOME_BANCO",
                                           "NUMERO_CONTRATO", "VALOR"}),
                "01/04/2024|2401|Banco do Comércio Exterior|2024/0001|4000");
      // 3903 has no link date: its creation day.
      EXPECT_EQ(Linhas(*x.Q_Aplicacao, {"ID_MOVIMENTO_CONTRATO_CAMBIO", "DATA_MOVIMENTO", "VALOR",
                                        "VALOR_TAXA", "VALOR_REAIS"}),
                "3902|10/04/2024|3000|5|15000;3903|12/04/2024|3000|5|15000");
      // The earliest and latest dates are columns of the applications query itself, so they can be
      // read from whichever row the listing left current. The later one is 3903's creation day,
      // which shows that the fallback date counts in the range too.
      EXPECT_EQ(x.Q_Aplicacao->FieldByName("MENOR_DATA_MOVIMENTO").AsString() + "-" +
                    x.Q_Aplicacao->FieldByName("MAIOR_DATA_MOVIMENTO").AsString(),
                "10/04/2024-12/04/2024");
      vcl::TcxGridDBTableView& a = *x.cxGridAdiantamentoDBTableView1;
      vcl::TcxGridDBTableView& b = *x.cxGridAplicacaoDBTableView1;
      EXPECT_EQ(Legendas(a), "Data|Banco|Nome|Contrato Câmbio|Valor|Observação");
      EXPECT_EQ(Legendas(b), "Data|Banco|Nome|Contrato Câmbio|Taxa|Valor|Valor (R$)|Observação");
      EXPECT_EQ(a.FooterSummaryTexts(0), "4.000,00");
      // Both totals add the two applications: 3000 + 3000 in the contract's currency and 15000 +
      // 15000 in reais.
      EXPECT_EQ(b.FooterSummaryTexts(0) + "|" + b.FooterSummaryTexts(1), "6.000,00|30.000,00");
      // Column 4 is "Taxa", counting from zero in the titles above; the stored 5 is shown with
      // four decimals.
      EXPECT_EQ(b.DataDisplayText(0, 4), "5,0000");
      // The export parameters' mask, as the order detail reads it.
      EXPECT_EQ(x.Q_Aplicacao->FieldByName("NUMERO_CONTRATO").EditMask(), "99/9999999-9;1;_;0");
      EXPECT_EQ(a.NewItemRowInfoText(), "Clique aqui para incluir um novo Registro");
      EXPECT_TRUE(a.OptionsData().new_item_row);
      EXPECT_TRUE(a.OptionsBehavior().go_to_next_cell_on_enter);
      EXPECT_TRUE(a.OptionsBehavior().focus_cell_on_tab);
      EXPECT_TRUE(x.pnlAdiantamentoContrato->Visible());
      EXPECT_EQ(x.btnIncluirAdiantamentoContrato->Caption(), "Inclui Item");
      EXPECT_EQ(x.cxGridAplicacao->PopupMenu(), x.PopupMenuAplicacao);
      // I 58 904.61, A 4 000, P 2.5 % of the order, B 6 000.
      EXPECT_EQ(Saldo(x), "4.000,00|54.904,61|1.372,62|53.531,99|47.531,99");
    });
    // The invoice's own commission is not the balance's.
    e.Pick("PageControl1", "Comissão").Type("DBEdit14", "10").Focus("DBMemo2");
    // AtualizaTotais is called by hand so that the labels are computed anew with 10 already in the
    // invoice's field. Had that percentage counted, the third label would be 5.490,46 instead of
    // 1.372,62.
    e.Run([&](vcl::TCustomForm& f) {
      EXPECT_EQ(Campo(d, "PERCENTUAL_COMISSAO"), "10");
      De(f).AtualizaTotais();
      EXPECT_EQ(Saldo(De(f)), "4.000,00|54.904,61|1.372,62|53.531,99|47.531,99");
    });
    Desiste(e, d);
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// Both "Inclui" buttons have to stop at the error before the movement list is made. The advance
// button and the application button are checked one after the other, since each has its own click.
TEST_F(ContratoInvoiceTest, WithoutBalanceNewMovementsAreRefused) {
  // 42/EX has no containers: its value is 0.
  Altera(2403, 2701,
         [&](E& e, Det& d) {
           e.Run([&](vcl::TCustomForm& f) { EXPECT_EQ(Saldo(De(f)), "0,00|0,00|0,00|0,00|0,00"); })
               .Pick("PageControl1", "Contrato de Câmbio")
               .Click("btnIncluirAdiantamentoContrato");
           driver_.ExpectDialog(DialogKind::Error,
                                "Operação não permitida! A Invoice não possui Saldo.");
           e.Click("btnIncluirAplicacoesContrato");
           driver_.ExpectDialog(DialogKind::Error,
                                "Operação não permitida! A Invoice não possui Saldo.");
           // A null global pointer shows that neither refused click left a movement list behind.
           e.Run([&](vcl::TCustomForm&) { EXPECT_EQ(F_MovimentoContratoCambio.Get(), nullptr); });
           Desiste(e, d);
         },
         {kSemAgente});
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// Runs the insert twice: first for an advance while the invoice has movements, which fix the
// list's filter and dates, then for an application after they are all deleted, when the defaults
// apply.
TEST_F(ContratoInvoiceTest, IncluiItemOpensTheMovementFormOverTheInvoiceOnTheGridsSpan) {
  Altera(2401, 2401, [&](E& e, Det& d) {
    // The reservation number is typed but not saved, so finding RES-66 in the table later proves
    // that the button itself stored the invoice.
    e.Type("DBEdit1", "RES-66").Pick("PageControl1", "Contrato de Câmbio");
    e.Click("btnIncluirAdiantamentoContrato");
    auto& m = driver_.ExpectForm("F_MovimentoContratoCambioDetalhe");
    m.Run([&](vcl::TCustomForm&) {
      // The invoice was stored first.
      EXPECT_EQ(Value("SELECT NUMERO_RESERVA FROM NAVIR_VEN.INVOICE WHERE ID_INVOICE = 2401"),
                "RES-66");
      TF_MovimentoContratoCambio& l = Lista();
      const std::string sql = l.MainTable->SQL().Text();
      // The statement is narrowed to the invoice and also to the advance current in the grid,
      // 3901. The line breaks are part of the match, so both conditions must follow the closing
      // parenthesis on lines of their own.
      EXPECT_NE(sql.find(")\nWHERE ID_INVOICE = 2401\nAND ID_MOVIMENTO_CONTRATO_CAMBIO = 3901\n"),
                std::string::npos)
          << sql;
      EXPECT_EQ(l.MainTable->ParamByName("CODIGO_EMPRESA").AsString(), "0");
      // Start and end are both the day of 3901, the only advance, so the span comes from the
      // grid's rows and not from today's date.
      EXPECT_EQ(rtl::DateToStr(rtl::TDateTime(l.cxDateEdit1->Date())) + "-" +
                    rtl::DateToStr(rtl::TDateTime(l.cxDateEdit2->Date())),
                "01/04/2024-01/04/2024");
      EXPECT_EQ(l.DBLookupComboBox1->KeyValue().AsString(), "1");
      EXPECT_TRUE(l.CadastroInvoice);
      // The flag tells the list which grid opened it: 1 for advances here, 0 for applications in
      // the second half of the test.
      EXPECT_EQ(l.vAdiantamentoInvoice, 1);
      EXPECT_TRUE(l.vPermitirLiquidar);
      TF_MovimentoContratoCambioDetalhe& dm = *l.Detalhe.Get();
      EXPECT_LT(dm.DBEdit2->Top(), dm.DBEdit1->Top());
      EXPECT_TRUE(dm.DBEdit2->ReadOnly());
      db::TQuery& t = *l.MainTable;
      EXPECT_EQ(t.State(), db::dsInsert);
      // The new record already carries the invoice and its kind when the form appears. The step
      // below therefore fills in only the contract and the value before saving.
      EXPECT_EQ(
          t.FieldByName("ID_INVOICE").AsString() + "|" + t.FieldByName("ADIANTAMENTO").AsString(),
          "2401|1");
      t.FieldByName("ID_CONTRATO_CAMBIO").SetAsFloat(2401);
      t.FieldByName("VALOR").SetAsFloat(1500);
    });
    m.Click("B_Grava");
    // Saving the record form also ends the list behind it. The advances grid is read again and
    // shows the new 1500 after the 4000, while the labels still hold the figures of one advance.
    e.Run([&](vcl::TCustomForm& f) {
      Dialogo& x = De(f);
      EXPECT_EQ(F_MovimentoContratoCambio.Get(), nullptr);
      EXPECT_EQ(Linhas(*x.Q_Adiantamento, {"VALOR"}), "4000;1500");
      // The balance waits for the next post, delete or show.
      EXPECT_EQ(Saldo(x), "4.000,00|54.904,61|1.372,62|53.531,99|47.531,99");
    });
    Desiste(e, d);
  });
  // Counts in the table after the dialog has ended: 3901 and the advance saved through the form
  // make 2.
  EXPECT_EQ(Value(std::string(kMovimentos) + "2401 AND ADIANTAMENTO = 1"), "2");

  // Without movements: the order's company and the last 30 days.
  Exec("DELETE FROM NAVIR_FIN.MOVIMENTO_CONTRATO_CAMBIO WHERE ID_INVOICE = 2401");
  Altera(2401, 2401, [&](E& e, Det& d) {
    e.Pick("PageControl1", "Contrato de Câmbio").Click("btnIncluirAplicacoesContrato");
    auto& m = driver_.ExpectForm("F_MovimentoContratoCambioDetalhe");
    m.Run([&](vcl::TCustomForm&) {
      TF_MovimentoContratoCambio& l = Lista();
      // With no current movement there is no second condition, so the invoice filter must be the
      // very end of the statement. The 26 characters cut off are exactly the length of the
      // expected tail.
      const std::string sql = l.MainTable->SQL().Text();
      EXPECT_EQ(sql.substr(sql.size() - 26), ")\nWHERE ID_INVOICE = 2401\n") << sql;
      EXPECT_EQ(l.MainTable->ParamByName("CODIGO_EMPRESA").AsString(), "1");
      // The server's date carries a time of day; truncating it leaves the whole day that the two
      // date fields hold, so they can be compared exactly.
      const double hoje = std::trunc(DataServidor().Value());
      EXPECT_EQ(l.cxDateEdit1->Date(), hoje - 30);
      EXPECT_EQ(l.cxDateEdit2->Date(), hoje);
      EXPECT_EQ(l.vAdiantamentoInvoice, 0);
      // Drops the record the form opened in insert, so B_Sair has no pending row to deal with and
      // no movement is stored.
      l.MainTable->Cancel();
    });
    m.Click("B_Sair");
    Desiste(e, d);
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// The failure is provoked in the database, not in the dialog, so the whole path from the button to
// the list's statement runs as usual up to the error.
TEST_F(ContratoInvoiceTest, AFailureInTheMovementListFreesItAndReadsTheGridAgain) {
  Altera(2401, 2401, [&](E& e, Det& d) {
    e.Pick("PageControl1", "Contrato de Câmbio").Run([&](vcl::TCustomForm&) {
      // The list's statement reads the quotations' view; the movement
      // typed meanwhile shows only when the grid is read again.
      Exec("DROP VIEW NAVIR_FIN.MOVIMENTO_INDICE");
      // Changes the advance behind the grid's back. The grid still holds 4000 at this point, so a
      // later 4100 can only come from reading it again after the failure.
      Exec(
          "UPDATE NAVIR_FIN.MOVIMENTO_CONTRATO_CAMBIO SET VALOR = 4100"
          " WHERE ID_MOVIMENTO_CONTRATO_CAMBIO = 3901");
    });
    e.Click("btnAlteraAdiantamentoContrato");
    e.Run([&](vcl::TCustomForm& f) {
      EXPECT_EQ(F_MovimentoContratoCambio.Get(), nullptr);
      EXPECT_EQ(Linhas(*De(f).Q_Adiantamento, {"VALOR"}), "4100");
      // A fatal check, because the next line indexes the first error. It leaves only this step: if
      // it fails, errors_ is not cleared and the check at the end of the test fails as well.
      ASSERT_EQ(errors_.size(), 1u);
      EXPECT_NE(errors_[0].find("ORA-00942"), std::string::npos) << errors_[0];
      // The ORA-00942 was expected; clearing it lets the last line of the test still catch any
      // other error.
      errors_.clear();
    });
    Desiste(e, d);
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// Takes the two applications in turn: 3902 is settled and must survive, 3903 is not and goes after
// the confirmation. Both ways in are used, the context menu for the first and the button for the
// second.
TEST_F(ContratoInvoiceTest, ExcluiItemDeletesThroughTheMovementListButNotASettledMovement) {
  Altera(2401, 2401, [&](E& e, Det& d) {
    e.Pick("PageControl1", "Contrato de Câmbio").Run([&](vcl::TCustomForm& f) {
      // Deleting works on the dataset's current row, so the movement has to be made current before
      // the menu item is clicked.
      ASSERT_TRUE(De(f).Q_Aplicacao->Locate("ID_MOVIMENTO_CONTRATO_CAMBIO", db::Variant(3902.0)));
    });
    // The context menu's "Exclui" is the focused grid's "Exclui Item".
    e.Focus("cxGridAplicacao").Run([&](vcl::TCustomForm& f) { De(f).ExcluiContrato1->Click(); });
    driver_.ExpectDialog(
        DialogKind::Error,
        "Operação não permitida! O Movimento de Contratos de Câmbio já foi liquidado.");
    // The refusal must free the movement list just as a successful delete does. The next click
    // then starts from a clean state, on 3903.
    e.Run([&](vcl::TCustomForm& f) {
      EXPECT_EQ(F_MovimentoContratoCambio.Get(), nullptr);
      ASSERT_TRUE(De(f).Q_Aplicacao->Locate("ID_MOVIMENTO_CONTRATO_CAMBIO", db::Variant(3903.0)));
    });
    e.Click("btnExcluirAplicacoesContrato");
    driver_.ExpectDialog(DialogKind::Confirmation, "Deseja excluir registro?").Answer(vcl::mrYes);
    e.Run([&](vcl::TCustomForm& f) {
      EXPECT_EQ(F_MovimentoContratoCambio.Get(), nullptr);
      EXPECT_EQ(Linhas(*De(f).Q_Aplicacao, {"ID_MOVIMENTO_CONTRATO_CAMBIO"}), "3902");
    });
    Desiste(e, d);
  });
  // Of the three movements, the advance 3901 and the settled application 3902 remain.
  EXPECT_EQ(Value(std::string(kMovimentos) + "2401"), "2");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// Typing into the grid instead of using the button has its own rule: an invoice being edited keeps
// its unsaved changes, while a new one must be stored before the movement can point to it.
TEST_F(ContratoInvoiceTest, ATypedAdvanceStartsWithThePreferredContractAndStoresANewInvoiceFirst) {
  // On an invoice in edit the invoice is not stored first.
  Altera(2401, 2401, [&](E& e, Det& d) {
    e.Type("DBEdit1", "RES-67").Pick("PageControl1", "Contrato de Câmbio");
    e.Run([&](vcl::TCustomForm& f) {
      Dialogo& x = De(f);
      vcl::TcxGridDBTableView& v = *x.cxGridAdiantamentoDBTableView1;
      // Typing the value opens the insert. Bank, contract and company, checked next, are then
      // present without having been typed: they come from the preferred contract and the invoice.
      ASSERT_TRUE(v.UserEditNewItemRow(v.GetColumnByFieldName("VALOR"), "250"));
      db::TQuery& q = *x.Q_Adiantamento;
      EXPECT_EQ(q.FieldByName("CODIGO_BANCO").AsString() + "|" +
                    q.FieldByName("NOME_BANCO").AsString() + "|" +
                    q.FieldByName("NUMERO_CONTRATO").AsString() + "|" +
                    q.FieldByName("CODIGO_EMPRESA").AsString() + "|" +
                    q.FieldByName("ID_INVOICE").AsString(),
                "2401|Banco do Comércio Exterior|2024/0001|1|2401");
      // The remark is a pop-up memo of at most 1000 characters.
      vcl::TcxGridDBColumn* observacao = v.GetColumnByFieldName("OBSERVACAO");
      EXPECT_EQ(observacao->Properties().Kind(), vcl::TcxEditKind::PopupMemo);
      // One character over the limit: the edit is accepted, but only 1000 of the 1001 characters
      // reach the table.
      ASSERT_TRUE(v.UserEditValue(observacao, std::string(1001, 'x')));
      q.Post();
      // The invoice's demo movements are numbered 3901 to 3903, so the condition on 5000 picks out
      // the row just posted.
      EXPECT_EQ(Value("SELECT LENGTH(OBSERVACAO) FROM NAVIR_FIN.MOVIMENTO_CONTRATO_CAMBIO"
                      " WHERE ID_MOVIMENTO_CONTRATO_CAMBIO >= 5000"),
                "1000");
      EXPECT_EQ(Value("SELECT VALOR || '/' || ID_CONTRATO_CAMBIO FROM"
                      " NAVIR_FIN.MOVIMENTO_CONTRATO_CAMBIO WHERE ID_INVOICE = 2401"
                      " AND ID_MOVIMENTO_CONTRATO_CAMBIO >= 5000"),
                "250/2401");
      // The dash stands for null: RES-67 was typed before the movement was posted, yet the
      // invoice's row does not have it.
      EXPECT_EQ(Value("SELECT NVL(NUMERO_RESERVA, '-') FROM NAVIR_VEN.INVOICE"
                      " WHERE ID_INVOICE = 2401"),
                "-");
      // The post recomputed the balance.
      EXPECT_EQ(Saldo(x), "4.250,00|54.654,61|1.366,37|53.288,24|47.288,24");
    });
    Desiste(e, d);
  });
  // On a new invoice it is (44/EX).
  Abre(2401, [&](Det& d) {
    d.PageControl1->UserPick("Invoices");
    auto& e = driver_.ExpectForm(kDialogo);
    e.Pick("PageControl1", "Contrato de Câmbio").Run([&](vcl::TCustomForm& f) {
      vcl::TcxGridDBTableView& v = *De(f).cxGridAdiantamentoDBTableView1;
      ASSERT_TRUE(v.UserEditNewItemRow(v.GetColumnByFieldName("VALOR"), "100"));
      De(f).Q_Adiantamento->Post();
      // The join finds a row only if invoice 44/EX exists and the movement carries its id, so one
      // count proves both were stored, while the dialog is still open.
      EXPECT_EQ(Value("SELECT COUNT(*) FROM NAVIR_VEN.INVOICE I,"
                      " NAVIR_FIN.MOVIMENTO_CONTRATO_CAMBIO M WHERE I.NUMERO_INVOICE = '44/EX'"
                      " AND M.ID_INVOICE = I.ID_INVOICE"),
                "1");
    });
    e.Click("B_Sair");
    // The click comes last because the steps above are only queued; they are played once it has
    // opened the dialog.
    d.b_adiciona->Click();
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// Covers the two ways to name a contract in a grid row: F3 with the search form, on a branch's
// invoice, and typing the number, on an invoice of company 1.
TEST_F(ContratoInvoiceTest, TheContractSearchNeedsTheBankAndListsTheCompanyGroupsContracts) {
  Exec(
      "UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET PERMITE_VINC_CONTRATO_INVOICE = 1"
      " WHERE CODIGO_EMPRESA = 2");
  // A branch's invoice: its head office's contract at bank 2401, not
  // company 3's; and no preferred contract.
  // The actions run after the steps are queued: what they share lives here.
  vcl::TcxGridDBTableView* v = nullptr;
  db::TQuery* q = nullptr;
  Altera(3940, 3940, [&](E& e, Det& d) {
    // F3 in the contract cell.
    auto f3 = [&](vcl::TCustomForm& f) {
      // F3 acts on the focused cell, so the contract column is focused first. The same action is
      // queued twice, before and after the bank is filled in, with different outcomes.
      v->SetFocusedColumn(v->GetColumnByFieldName("NUMERO_CONTRATO"));
      vcl::Word k = vcl::VK_F3;
      De(f).cxGridAdiantamento->KeyDown(k, vcl::TShiftState::None);
    };
    e.Pick("PageControl1", "Contrato de Câmbio").Run([&](vcl::TCustomForm& f) {
      v = De(f).cxGridAdiantamentoDBTableView1;
      ASSERT_TRUE(v->UserEditNewItemRow(v->GetColumnByFieldName("VALOR"), "100"));
      // Confirms the premise of the next step: no preferred contract filled in the bank, so F3 has
      // to ask for it.
      EXPECT_TRUE(De(f).Q_Adiantamento->FieldByName("CODIGO_BANCO").IsNull());
    });
    driver_.ExpectDialog(DialogKind::MessageBox, "Informe o Banco do Contrato de Câmbio!");
    e.Run(f3);
    e.Run([&](vcl::TCustomForm& f) {
      const auto& vistos = driver_.Shown();
      // Looks the message up by its text among all dialogs shown so far, because its title is
      // checked too. The fatal check keeps the iterator from being dereferenced when nothing was
      // found.
      const auto caixa = std::find_if(vistos.begin(), vistos.end(), [](const vcl::ShownRecord& r) {
        return r.text == "Informe o Banco do Contrato de Câmbio!";
      });
      ASSERT_NE(caixa, vistos.end());
      EXPECT_EQ(caixa->caption, "Atenção");
      ASSERT_TRUE(v->UserEditValue(v->GetColumnByFieldName("CODIGO_BANCO"), "2401"));
      EXPECT_EQ(De(f).Q_Adiantamento->FieldByName("NOME_BANCO").AsString(),
                "Banco do Comércio Exterior");
    });
    e.Run(f3);
    driver_.ExpectForm("F_PesquisaGlobal5")
        .Run([&](vcl::TCustomForm&) {
          EXPECT_EQ(LinhasPesquisa(), "2024/0001=ACC");
          EXPECT_NE(Sql().find("/*PRG# 7309*/"), std::string::npos);
          EXPECT_NE(Sql().find("C.CODIGO_BANCO = :CODIGO_BANCO"), std::string::npos);
        })
        .Pick("DBGrid1", "row 1")
        .Click("B_OK");
    e.Run([&](vcl::TCustomForm& f) {
      db::TQuery& a = *De(f).Q_Adiantamento;
      EXPECT_EQ(a.FieldByName("NUMERO_CONTRATO").AsString(), "2024/0001");
      a.Post();
      // The movement points to the head office's contract 2401 but keeps the branch's own company,
      // 2.
      EXPECT_EQ(Value("SELECT ID_CONTRATO_CAMBIO || '/' || CODIGO_EMPRESA FROM"
                      " NAVIR_FIN.MOVIMENTO_CONTRATO_CAMBIO WHERE ID_INVOICE = 3940"),
                "2401/2");
    });
    Desiste(e, d);
  });

  // A typed application number of the order's company fills the rate and
  // the value in reais; a bank and number of no contract keep the row.
  Altera(2401, 2401, [&](E& e, Det& d) {
    e.Pick("PageControl1", "Contrato de Câmbio").Run([&](vcl::TCustomForm& f) {
      v = De(f).cxGridAplicacaoDBTableView1;
      q = De(f).Q_Aplicacao.get();
      // The first cell typed into the new-item row is named too.
      ASSERT_TRUE(v->UserEditNewItemRow(v->GetColumnByFieldName("CODIGO_BANCO"), "2402"));
      EXPECT_EQ(q->FieldByName("NOME_BANCO").AsString(), "Banco Austral");
      ASSERT_TRUE(v->UserEditValue(v->GetColumnByFieldName("VALOR"), "200"));
      // The contract number wins over the bank typed before: 2402 gives way to the contract's own
      // bank. The rate 5 comes with it, so 200 becomes 1000 in reais.
      ASSERT_TRUE(v->UserEditValue(v->GetColumnByFieldName("NUMERO_CONTRATO"), "2024/0001"));
      EXPECT_EQ(q->FieldByName("VALOR_TAXA").AsString() + "|" +
                    q->FieldByName("VALOR_REAIS").AsString() + "|" +
                    q->FieldByName("NOME_BANCO").AsString(),
                "5|1000|Banco do Comércio Exterior");
      ASSERT_TRUE(v->UserEditValue(v->GetColumnByFieldName("VALOR"), "300"));
      // Changing the value afterwards recomputes the reais with the rate already in the row: 300 *
      // 5 = 1500.
      EXPECT_EQ(q->FieldByName("VALOR_REAIS").AsString(), "1500");
      // Company 2's contract is not company 1's.
      ASSERT_TRUE(v->UserEditValue(v->GetColumnByFieldName("NUMERO_CONTRATO"), "2024/0002"));
      // A number that finds no contract also clears what the previous one had filled in: rate and
      // reais fall to 0 and the bank's name is emptied.
      EXPECT_EQ(q->FieldByName("VALOR_TAXA").AsString() + "|" +
                    q->FieldByName("VALOR_REAIS").AsString() + "|" +
                    q->FieldByName("NOME_BANCO").AsString(),
                "0|0|");
      ASSERT_TRUE(v->UserEditValue(v->GetColumnByFieldName("CODIGO_BANCO"), "2402"));
      EXPECT_EQ(q->FieldByName("NOME_BANCO").AsString(), "Banco Austral");
      // A bank code that does not exist names no bank, without a message.
      ASSERT_TRUE(v->UserEditValue(v->GetColumnByFieldName("CODIGO_BANCO"), "9999"));
      EXPECT_TRUE(q->FieldByName("NOME_BANCO").IsNull());
    });
    driver_.ExpectDialog(DialogKind::Error, kInexistente);
    // The row now holds bank 9999 and number 2024/0002, which together match no contract, so the
    // post is refused with kInexistente.
    e.Run([&](vcl::TCustomForm&) { q->Post(); });
    e.Run([&](vcl::TCustomForm&) {
      // The refused row stays open with what was typed, so the user could correct it. The test
      // cancels it, which is why the count below is still the three demo movements.
      EXPECT_EQ(q->State(), db::dsInsert);
      EXPECT_TRUE(q->FieldByName("ID_CONTRATO_CAMBIO").IsNull());
      q->Cancel();
    });
    Desiste(e, d);
  });
  EXPECT_EQ(Value(std::string(kMovimentos) + "2401"), "3");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// The parameter must close each way in: hiding the panels removes the buttons, but the grids would
// still take typing, so the new-item row and the existing cells are tried as well.
TEST_F(ContratoInvoiceTest, WithoutLinkingThePanelsHideAndTheGridsTakeNothing) {
  Exec(
      "UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET PERMITE_VINC_CONTRATO_INVOICE = 0"
      " WHERE CODIGO_EMPRESA = 1");
  Altera(2401, 2401, [&](E& e, Det& d) {
    e.Pick("PageControl1", "Contrato de Câmbio").Run([&](vcl::TCustomForm& f) {
      Dialogo& x = De(f);
      for (vcl::TPanel* p : {x.pnlAdiantamentoContrato, x.pnlAplicacoesContrato}) {
        EXPECT_FALSE(p->Visible());
        EXPECT_FALSE(p->Enabled());
      }
      for (vcl::TcxGridDBTableView* v :
           {x.cxGridAdiantamentoDBTableView1, x.cxGridAplicacaoDBTableView1}) {
        EXPECT_FALSE(v->OptionsData().new_item_row);
        EXPECT_FALSE(v->UserEditNewItemRow(v->GetColumnByFieldName("VALOR"), "1"));
        EXPECT_FALSE(v->UserEditValue(v->GetColumnByFieldName("VALOR"), "1"));
      }
    });
    Desiste(e, d);
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// Two permissions lock different parts of the tab, and neither counts once the integration is off.
// The state is written as one digit per control, 1 for enabled or editable.
TEST_F(ContratoInvoiceTest, TheIntegrationLocksTheContractButtonsMenuAndCells) {
  // The four contract buttons, then the two menu items and the first
  // column of each grid.
  auto estado = [](Dialogo& x) {
    std::string s;
    for (const vcl::TControl* c : std::initializer_list<const vcl::TControl*>{
             x.btnIncluirAdiantamentoContrato, x.btnExcluirAdiantamentoContrato,
             x.btnIncluirAplicacoesContrato, x.btnExcluirAplicacoesContrato}) {
      s += c->Enabled() ? "1" : "0";
    }
    s += "|";
    s += x.AdicionaContrato1->Enabled() ? "1" : "0";
    s += x.ExcluiContrato1->Enabled() ? "1" : "0";
    s += x.cxGridAdiantamentoDBTableView1->Columns(0)->Editing() ? "1" : "0";
    s += x.cxGridAplicacaoDBTableView1->Columns(0)->Editing() ? "1" : "0";
    return s;
  };
  struct Caso {
    int invoice, contrato;
    const char* estado;
  };
  // The cases are crossed to show which flag governs what: without the contract permission the
  // four buttons are locked, and without the invoice permission the menu items and cells are.
  for (const Caso& c : {Caso{1, 0, "0000|1111"}, Caso{0, 1, "1111|0000"}}) {
    Exec(
        "UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET UTILIZA_INTEGRACAO_OSGT = 1,"
        " OSGT_PERMITE_EDITAR_INVOICE = " +
        std::to_string(c.invoice) + ", OSGT_PERMITE_EDITAR_CONTRATO = " +
        std::to_string(c.contrato) + " WHERE CODIGO_EMPRESA = 1");
    Altera(2401, 2401, [&](E& e, Det&) {
      e.Run([&](vcl::TCustomForm& f) { EXPECT_EQ(estado(De(f)), c.estado); }).Click("B_Sair");
    });
  }
  // The permissions stay as the last case left them, invoice 0 and contract 1. Everything being
  // open again therefore comes from switching the integration off alone.
  Exec(
      "UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET UTILIZA_INTEGRACAO_OSGT = 0"
      " WHERE CODIGO_EMPRESA = 1");
  Altera(2401, 2401, [&](E& e, Det& d) {
    e.Run([&](vcl::TCustomForm& f) { EXPECT_EQ(estado(De(f)), "1111|1111"); });
    Desiste(e, d);
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

}  // namespace
}  // namespace orders::testing
