// The invoice dialog's expenses on the demo database: the forecasts, the
// realized expenses of the inbound notes and the summary per account, the
// forecast dialog with the account rule of the company group, and the lock
// of the integration.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "U_NAVIR.h"
#include "U_OrdemVendaExportacaoDetalheInvoiceDespesasPrevisao.h"
#include "U_PesquisaGlobal5.h"
#include "invoice_dialogo_fixture.h"

namespace orders::testing {
namespace {

using E = vcl::ScriptedDriver::Expectation;
using Det = TF_OrdemVendaExportacaoDetalhe;
using Previsao = TF_OrdemVendaExportacaoDetalheInvoiceDespesasPrevisao;

// Serves both to expect the forecast dialog and, in the last test, to look it up among the
// application's components and prove it was not opened.
const char* const kPrevisao = "F_OrdemVendaExportacaoDetalheInvoiceDespesasPrevisao";
// Company 1's active leaf accounts, by classification: number=classification.
const char* const kFolhasDaEmpresa1 =
    "2101=2.1.01,3101=3.1.01,3102=3.1.02,3103=3.1.03,4101=4.1.01,4102=4.1.02";

// Three datasets feed the expenses tab: forecasts, inbound notes and the summary built per account
// from both. Most tests use invoice 501 of order 1001; the branch's case uses order 3940.
class DespesasInvoiceTest : public DialogoTest {
 protected:
  // Order 1001 gets what its save asks for: a production line and the
  // Incoterms of order 2401.
  void SetUp() override {
    // The base goes first, since the statements below change the demo rows of an order and need
    // the database in place.
    DialogoTest::SetUp();
    Exec(
        "INSERT INTO NAVIR_VEN.ORDEM_VENDA_LINHA_PRODUCAO (ID_ORDEM_VENDA_LINHA_PRODUCAO,"
        " ID_ORDEM_VENDA, CODIGO_EMPRESA) VALUES (3963, 1001, 1)");
    Exec(
        "UPDATE NAVIR_VEN.ORDEM_VENDA SET ID_INCOTERMS = (SELECT ID_INCOTERMS FROM"
        " NAVIR_VEN.ORDEM_VENDA WHERE ID_ORDEM_VENDA = 2401) WHERE ID_ORDEM_VENDA = 1001");
  }
  static std::string Linhas(db::TDataSet& q, std::initializer_list<const char*> campos) {
    std::string s;
    for (q.First(); !q.Eof(); q.Next()) {
      if (!s.empty()) s += ";";
      std::string linha;
      for (const char* c : campos)
        linha += (linha.empty() ? "" : "|") + q.FieldByName(c).AsString();
      s += linha;
    }
    return s;
  }
  // Casting to a reference throws if another form is shown, so a wrong dialog fails at once
  // instead of being read as this one.
  static Previsao& Dlg(vcl::TCustomForm& f) { return dynamic_cast<Previsao&>(f); }
  // Types `conta` into the account and leaves it: code|description.
  static std::string Conta(Previsao& p, const char* conta) {
    // Setting the field does not move the focus, so the exit handler is called by hand; it is what
    // looks the account up. A refused account leaves code and description empty, which gives just
    // "|".
    db::TDataSet& ds = *p.MainTable;
    ds.FieldByName("CONTA").SetAsString(conta);
    p.edtContaContabilExit(p.edtContaContabil);
    return ds.FieldByName("CODIGO_CONTA_CONTABIL").AsString() + "|" +
           ds.FieldByName("DESCRICAO_CONTA_CONTABIL").AsString();
  }
};

// Follows the amounts from the two detail grids into the summary: account 4 has only a forecast,
// account 2 only a realized expense, so each side is also checked against a zero.
TEST_F(DespesasInvoiceTest, TheSummaryComparesForecastAndRealizedPerAccount) {
  Altera(1001, 501, [&](E& e, Det& d) {
    e.Pick("PageControl1", "Despesas").Run([&](vcl::TCustomForm& f) {
      Dialogo& x = De(f);
      EXPECT_EQ(x.pcDespesas->ActivePage(), x.tsDespesasPrevistas);
      EXPECT_EQ(Linhas(*x.Q_DespesasPrevisao, {"CONTA_CONTABIL", "RAZAO_SOCIAL", "VALOR"}),
                "4 - Despesas Bancárias|Frigorífico Demonstração Ltda|80");
      // Note 3003's 600 on account 2 falls half to invoice 501.
      EXPECT_EQ(Linhas(*x.Q_NotasDespesa, {"NOTA_ENTRADA", "CODIGO_EMPRESA", "VALOR"}),
                "777|1|300");
      // The difference is forecast less realized: 0 - 300 = -300 for the freight and 80 - 0 = 80
      // for the bank charges. The footer below adds them up to -220.
      EXPECT_EQ(Linhas(*x.Q_Despesas, {"CONTA_CONTABIL", "PREVISTO", "REALIZADO", "DIFERENCA"}),
                "2 - Fretes Internacionais|0|300|-300;4 - Despesas Bancárias|80|0|80");
      vcl::TcxGridDBTableView& v = *x.cxGridDespesasDBTableView1;
      EXPECT_EQ(v.FooterSummaryValues(2).AsDouble(), -220);
      // Expanded groups: group, row, group, row; the negative one is red.
      ASSERT_EQ(v.RecordCount(), 4);
      vcl::TcxGridDBColumn* diferenca = v.GetColumnByFieldName("DIFERENCA");
      // Record indexes count the group rows too, so the two accounts are records 1 and 3. Only the
      // first has a negative difference.
      EXPECT_EQ(v.PaintCell(1, diferenca).font, vcl::clRed);
      EXPECT_NE(v.PaintCell(3, diferenca).font, vcl::clRed);
      EXPECT_EQ(x.cxGridNotasDespesaDBTableView1->FooterSummaryValues(0).AsDouble(), 300);
      // Leaves the inner tabs on the third page, so that the check after coming back would fail if
      // the page were merely kept.
      x.pcDespesas->SetActivePage(x.pcDespesas->Pages(2));
    });
    // Selecting the tab again starts on the forecasts.
    e.Pick("PageControl1", "Geral").Pick("PageControl1", "Despesas").Run([&](vcl::TCustomForm& f) {
      EXPECT_EQ(De(f).pcDespesas->ActivePage(), De(f).tsDespesasPrevistas);
    });
    Desiste(e, d);
  });
}

// The same rule is met from both sides: accounts typed into the field are accepted or cleared, and
// the search offers only those that would be accepted.
TEST_F(DespesasInvoiceTest, AForecastTakesOnlyActiveLeafAccountsOfTheCompanyGroup) {
  Altera(1001, 501, [&](E& e, Det& d) {
    e.Pick("PageControl1", "Despesas").Click("btnInserirDespesasPrevisao");
    auto& p = driver_.ExpectForm(kPrevisao);
    p.Run([&](vcl::TCustomForm& f) {
      Previsao& x = Dlg(f);
      EXPECT_EQ(x.Caption(), "Detalhe Invoice Despesas Previsão");
      db::TDataSet& ds = *x.MainTable;
      EXPECT_EQ(ds.State(), db::dsInsert);
      // The company, the invoice and the creating user are set when the dialog opens, before
      // anything is typed.
      EXPECT_EQ(ds.FieldByName("CODIGO_EMPRESA").AsString() + "|" +
                    ds.FieldByName("ID_INVOICE").AsString() + "|" +
                    ds.FieldByName("USUARIO_CRIACAO").AsString(),
                "1|501|" + UsuarioBanco());
      EXPECT_EQ(x.lbEmpresaSelecionada->Caption(), ds.FieldByName("RAZAO_SOCIAL").AsString());
      // A parent, an inactive account and company 3's clear the account.
      EXPECT_EQ(Conta(x, "3103"), "4|Despesas Bancárias");
      // The valid 3103 was typed just before, so the first refusal has an account to clear; the
      // other two must leave it empty.
      for (const char* conta : {"3100", "3104", "3105"}) EXPECT_EQ(Conta(x, conta), "|") << conta;
    });
    p.Click("btnContaContabil");
    driver_.ExpectForm("F_PesquisaGlobal5")
        .Run([&](vcl::TCustomForm&) { EXPECT_EQ(LinhasPesquisa(), kFolhasDaEmpresa1); })
        .Pick("DBGrid1", "row 2")
        .Click("B_OK");
    p.Run([&](vcl::TCustomForm& f) {
      db::TDataSet& ds = *Dlg(f).MainTable;
      // Row 2 of the search is account number 3101, but the record stores the account's code, 2.
      EXPECT_EQ(ds.FieldByName("CODIGO_CONTA_CONTABIL").AsString(), "2");
      ds.FieldByName("VALOR").SetAsFloat(120);
    });
    p.Click("B_Grava");
    e.Run([&](vcl::TCustomForm& f) {
      EXPECT_EQ(Linhas(*De(f).Q_DespesasPrevisao, {"CODIGO_CONTA_CONTABIL", "VALOR"}),
                "2|120;4|80");
    });
    Desiste(e, d);
  });
  // The saved forecast outlives the invoice dialog: 120 + 80 = 200.
  EXPECT_EQ(Value("SELECT SUM(VALOR) FROM NAVIR_VEN.INVOICE_DESPESA_PREVISAO"
                  " WHERE ID_INVOICE = 501"),
            "200");
}

// The forecast belongs to the branch, company 2, while the typed account and the search both use
// company 1's chart.
TEST_F(DespesasInvoiceTest, ABranchsInvoiceSearchesItsHeadOfficesAccounts) {
  Altera(3940, 3940, [&](E& e, Det& d) {
    e.Pick("PageControl1", "Despesas").Click("btnInserirDespesasPrevisao");
    auto& p = driver_.ExpectForm(kPrevisao);
    p.Run([&](vcl::TCustomForm& f) {
      EXPECT_EQ(Dlg(f).MainTable->FieldByName("CODIGO_EMPRESA").AsString(), "2");
      EXPECT_EQ(Conta(Dlg(f), "3101"), "2|Fretes Internacionais");
    });
    p.Click("btnContaContabil");
    driver_.ExpectForm("F_PesquisaGlobal5")
        .Run([&](vcl::TCustomForm&) { EXPECT_EQ(LinhasPesquisa(), kFolhasDaEmpresa1); })
        .Click("B_Cancela");
    // The insert is cancelled before leaving, so the dialog closes with no forecast stored.
    p.Run([&](vcl::TCustomForm& f) { Dlg(f).MainTable->Cancel(); }).Click("B_Sair");
    Desiste(e, d);
  });
}

// With the invoice locked the forecast dialog serves for viewing only: even the insert button
// opens the existing record instead of a new one.
TEST_F(DespesasInvoiceTest, UnderTheIntegrationEveryButtonShowsTheCurrentForecast) {
  Exec(
      "UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET UTILIZA_INTEGRACAO_OSGT = 1,"
      " OSGT_PERMITE_EDITAR_INVOICE = 0 WHERE CODIGO_EMPRESA = 1");
  Altera(1001, 501, [&](E& e, Det& d) {
    e.Pick("PageControl1", "Despesas").Run([&](vcl::TCustomForm& f) {
      // The order detail's lock takes "Inclui Item" and "Exclui Item".
      EXPECT_FALSE(De(f).btnInserirDespesasPrevisao->Enabled());
      EXPECT_FALSE(De(f).btnExcluirDespesasPrevisao->Enabled());
      // What a caller without that lock meets on the other two.
      De(f).btnInserirDespesasPrevisao->SetEnabled(true);
    });
    for (const char* botao : {"btnInserirDespesasPrevisao", "btnAlteraDespesasPrevisao"}) {
      e.Pick("PageControl1", "Despesas").Click(botao);
      driver_.ExpectForm(kPrevisao)
          .Run([&](vcl::TCustomForm& f) {
            Previsao& x = Dlg(f);
            // The edit state together with the value 80 shows that the existing forecast was
            // opened; an insert would start a new record.
            EXPECT_EQ(x.MainTable->State(), db::dsEdit) << botao;
            EXPECT_EQ(x.MainTable->FieldByName("VALOR").AsString(), "80");
            // The casts give the list one common type, since the controls are of different
            // classes. Saving is blocked twice, by the button here and by the menu item below.
            for (vcl::TControl* c :
                 {static_cast<vcl::TControl*>(x.B_Novo), static_cast<vcl::TControl*>(x.B_Grava),
                  static_cast<vcl::TControl*>(x.edtDataPrevisao),
                  static_cast<vcl::TControl*>(x.edtContaContabil),
                  static_cast<vcl::TControl*>(x.btnContaContabil),
                  static_cast<vcl::TControl*>(x.edtValor)}) {
              EXPECT_FALSE(c->Enabled()) << c->Name();
            }
            EXPECT_FALSE(x.Grava1->Enabled());
            EXPECT_EQ(x.edtDescContacontabil->Color(), vcl::clBtnFace);
            x.MainTable->Cancel();
          })
          .Click("B_Sair");
    }
    // Without forecasts nothing opens.
    e.Run([&](vcl::TCustomForm& f) {
      Exec("DELETE FROM NAVIR_VEN.INVOICE_DESPESA_PREVISAO WHERE ID_INVOICE = 501");
      // The rows were deleted directly in the table, so the dataset must be closed and opened to
      // become empty before the click.
      De(f).Q_DespesasPrevisao->Close();
      De(f).Q_DespesasPrevisao->Open();
      De(f).btnAlteraDespesasPrevisao->Click();
      EXPECT_EQ(vcl::Application().FindComponent(kPrevisao), nullptr);
    });
    Desiste(e, d);
  });
}

}  // namespace
}  // namespace orders::testing
