// The invoice dialog's status history on the demo database: the tab
// "Histórico", the entry dialog opened for each operation, the stamps of an
// entry, the refusal of an entry without status, and the invoice's status
// that the database derives from the latest entry and the dialog reads back.
#include <gtest/gtest.h>

#include <string>

#include "U_NAVIR.h"
#include "U_OrdemVendaExportacaoDetalheInvoiceHistorico.h"
#include "invoice_dialogo_fixture.h"

namespace orders::testing {
namespace {

using E = vcl::ScriptedDriver::Expectation;
using Det = TF_OrdemVendaExportacaoDetalhe;
using Historico = TF_OrdemVendaExportacaoDetalheInvoiceHistorico;

const char* const kEntrada = "F_OrdemVendaExportacaoDetalheInvoiceHistorico";
const char* const kSemSituacao = "É obrigatório informar a situação da Invoice!";

class HistoricoInvoiceTest : public DialogoTest {
 protected:
  // Order 1001 gets what its save asks for: a production line and the
  // Incoterms of order 2401.
  void SetUp() override {
    DialogoTest::SetUp();
    Exec(
        "INSERT INTO NAVIR_VEN.ORDEM_VENDA_LINHA_PRODUCAO (ID_ORDEM_VENDA_LINHA_PRODUCAO,"
        " ID_ORDEM_VENDA, CODIGO_EMPRESA) VALUES (3962, 1001, 1)");
    Exec(
        "UPDATE NAVIR_VEN.ORDEM_VENDA SET ID_INCOTERMS = (SELECT ID_INCOTERMS FROM"
        " NAVIR_VEN.ORDEM_VENDA WHERE ID_ORDEM_VENDA = 2401) WHERE ID_ORDEM_VENDA = 1001");
  }
  std::string Situacao(int invoice) {
    return Value("SELECT ID_SITUACAO_INVOICE FROM NAVIR_VEN.INVOICE WHERE ID_INVOICE = " +
                 std::to_string(invoice));
  }
  static Historico& Entrada(vcl::TCustomForm& f) { return dynamic_cast<Historico&>(f); }
};

TEST_F(HistoricoInvoiceTest, AnEntryIsStampedAndTheInvoiceTakesTheLatestEntrysStatus) {
  EXPECT_EQ(Situacao(501), "3961");
  Altera(1001, 501, [&](E& e, Det& d) {
    e.Pick("PageControl1", "Histórico").Run([&](vcl::TCustomForm& f) {
      Dialogo& x = De(f);
      // Ordered by date; the tab holds the invoice's two document dates.
      std::string linhas;
      for (x.Q_OrdemVendaHistorico->First(); !x.Q_OrdemVendaHistorico->Eof();
           x.Q_OrdemVendaHistorico->Next()) {
        linhas += x.Q_OrdemVendaHistorico->FieldByName("DESCRICAO_SITUACAO").AsString() + ";";
      }
      EXPECT_EQ(linhas, "Documentos em preparação;Embarcada;");
      EXPECT_NE(vcl::FindRequired<vcl::TWinControl>(x, "cxDBDateEdit9"), nullptr);
      EXPECT_EQ(x.cxGridHistoricoDBTableView1->Columns(1)->Caption(), "Situação");
      EXPECT_FALSE(x.cxGridHistoricoDBTableView1->OptionsData().editing);
      // The description's whole text is in its cell's pop-up memo.
      EXPECT_EQ(x.cxGridHistoricoDBTableView1->Columns(2)->Properties().Kind(),
                vcl::TcxEditKind::PopupMemo);
    });
    // Without a status the post is refused and the dialog stays on the
    // status edit; with one, the entry is stored with its stamps.
    e.Click("b_Add_Documento");
    auto& h = driver_.ExpectForm(kEntrada);
    h.Run([&](vcl::TCustomForm& f) {
      Historico& x = Entrada(f);
      EXPECT_EQ(x.Caption(), "Histórico");
      db::TDataSet& ds = *x.MainTable;
      EXPECT_EQ(ds.State(), db::dsInsert);
      EXPECT_EQ(ds.FieldByName("ID_INVOICE").AsString(), "501");
      EXPECT_EQ(ds.FieldByName("USUARIO_CRIACAO").AsString(), UsuarioBanco());
      EXPECT_FALSE(ds.FieldByName("DATA_CRIACAO").IsNull());
      ds.FieldByName("DATA").SetAsString("20/05/2024");
      ds.FieldByName("DESCRICAO").SetAsString("Aguardando BL");
    });
    driver_.ExpectDialog(vcl::DialogKind::MessageBox, kSemSituacao);
    h.Click("B_Grava").Run([&](vcl::TCustomForm& f) {
      Historico& x = Entrada(f);
      EXPECT_EQ(x.ActiveControl(), x.edtSituacao);
      EXPECT_EQ(x.MainTable->State(), db::dsInsert);
    });
    h.Type("edtSituacao", "2701").Key("Tab").Click("B_Grava");
    e.Run([&](vcl::TCustomForm& f) {
      Dialogo& x = De(f);
      EXPECT_EQ(x.F_Historico, nullptr);
      EXPECT_EQ(vcl::Application().FindComponent(kEntrada), nullptr);
      EXPECT_EQ(Campo(d, "ID_SITUACAO_INVOICE"), "2701");
      EXPECT_EQ(Campo(d, "DESCRICAO_SITUACAO"), "Em aberto");
    });
    Desiste(e, d);
  });
  EXPECT_EQ(Situacao(501), "2701");
  EXPECT_EQ(Value("SELECT USUARIO_CRIACAO || '|' || DESCRICAO || '|' ||"
                  " NVL(TO_CHAR(DATA_ALTERACAO), 'x') FROM NAVIR_VEN.ORDEM_VENDA_HISTORICO"
                  " WHERE ID_INVOICE = 501 AND ID_SITUACAO_INVOICE = 2701"),
            UsuarioBanco() + "|Aguardando BL|x");

  // A change stamps user and time; deleting the latest entry gives the
  // invoice the previous one's status back.
  Altera(1001, 501, [&](E& e, Det& d) {
    e.Pick("PageControl1", "Histórico").Run([&](vcl::TCustomForm& f) {
      ASSERT_TRUE(De(f).Q_OrdemVendaHistorico->Locate("ID_SITUACAO_INVOICE", db::Variant(2701.0)));
    });
    e.Click("b_mod_Documento");
    auto& h = driver_.ExpectForm(kEntrada);
    h.Run([&](vcl::TCustomForm& f) {
      db::TDataSet& ds = *Entrada(f).MainTable;
      EXPECT_EQ(ds.State(), db::dsEdit);
      EXPECT_EQ(ds.FieldByName("USUARIO_ALTERACAO").AsString(), UsuarioBanco());
      ds.FieldByName("DESCRICAO").SetAsString("BL emitido");
    });
    h.Click("B_Grava");
    // Back on the dialog, activation shows "Geral".
    e.Pick("PageControl1", "Histórico").Run([&](vcl::TCustomForm& f) {
      ASSERT_TRUE(De(f).Q_OrdemVendaHistorico->Locate("ID_SITUACAO_INVOICE", db::Variant(2701.0)));
      EXPECT_EQ(De(f).Q_OrdemVendaHistorico->FieldByName("USUARIO_ALTERACAO").AsString(),
                UsuarioBanco());
      EXPECT_EQ(De(f).Q_OrdemVendaHistorico->FieldByName("DESCRICAO").AsString(), "BL emitido");
    });
    driver_.ExpectDialog(vcl::DialogKind::Confirmation, "Deseja excluir registro?")
        .Answer(vcl::mrYes);
    e.Click("b_exl_Documento").Run([&](vcl::TCustomForm&) {
      EXPECT_EQ(Campo(d, "ID_SITUACAO_INVOICE"), "3961");
      EXPECT_EQ(Campo(d, "DESCRICAO_SITUACAO"), "Embarcada");
    });
    // The grid's "&Sair" closes the invoice dialog.
    e.Pick("PageControl1", "Histórico").Run([&](vcl::TCustomForm& f) {
      d.Q_Invoice->Cancel();
      vcl::TMenuItem* sair = vcl::FindRequired<vcl::TMenuItem>(f, "SairHistorico1");
      EXPECT_EQ(sair->Caption(), "&Sair");
      sair->Click();
    });
  });
  EXPECT_EQ(Value("SELECT COUNT(*) FROM NAVIR_VEN.ORDEM_VENDA_HISTORICO WHERE ID_INVOICE = 501"),
            "2");
  EXPECT_EQ(Situacao(501), "3961");
}

// "Inclui Item" of the history and of the forecasts stores a new invoice
// first: the rows name an invoice that exists.
TEST_F(HistoricoInvoiceTest, ANewInvoiceIsStoredBeforeItsFirstEntryAndForecast) {
  const std::string nova =
      "(SELECT ID_INVOICE FROM NAVIR_VEN.INVOICE WHERE NUMERO_INVOICE = '44/EX')";
  Abre(2401, [&](Det& d) {
    d.PageControl1->UserPick("Invoices");
    auto& e = driver_.ExpectForm(kDialogo);
    e.Pick("PageControl1", "Histórico").Click("b_Add_Documento");
    auto& h = driver_.ExpectForm(kEntrada);
    h.Run([&](vcl::TCustomForm& f) {
      db::TDataSet& ds = *Entrada(f).MainTable;
      ds.FieldByName("DATA").SetAsString("20/05/2024");
      ds.FieldByName("DESCRICAO").SetAsString("Reserva feita");
    });
    h.Type("edtSituacao", "2701").Key("Tab").Click("B_Grava");
    e.Pick("PageControl1", "Despesas").Click("btnInserirDespesasPrevisao");
    auto& p = driver_.ExpectForm("F_OrdemVendaExportacaoDetalheInvoiceDespesasPrevisao");
    p.Type("edtContaContabil", "3103").Key("Tab").Type("edtValor", "75").Click("B_Grava");
    Desiste(e, d);
    d.b_adiciona->Click();
  });
  EXPECT_EQ(
      Value("SELECT DESCRICAO FROM NAVIR_VEN.ORDEM_VENDA_HISTORICO WHERE ID_INVOICE = " + nova),
      "Reserva feita");
  EXPECT_EQ(
      Value("SELECT VALOR FROM NAVIR_VEN.INVOICE_DESPESA_PREVISAO WHERE ID_INVOICE = " + nova),
      "75");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(HistoricoInvoiceTest, UnderTheIntegrationAChangeOnlyShowsTheEntry) {
  Exec(
      "UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET UTILIZA_INTEGRACAO_OSGT = 1,"
      " OSGT_PERMITE_EDITAR_INVOICE = 0 WHERE CODIGO_EMPRESA = 1");
  Altera(1001, 501, [&](E& e, Det& d) {
    e.Pick("PageControl1", "Histórico").Run([&](vcl::TCustomForm& f) {
      Dialogo& x = De(f);
      // The order detail's lock takes "Inclui Item" and "Exclui Item".
      EXPECT_FALSE(x.b_Add_Documento->Enabled());
      EXPECT_FALSE(x.b_exl_Documento->Enabled());
      EXPECT_TRUE(x.b_mod_Documento->Enabled());
      EXPECT_FALSE(x.cxGridHistoricoDBTableView1->Columns(0)->Editing());
    });
    e.Click("b_mod_Documento");
    auto& h = driver_.ExpectForm(kEntrada);
    h.Run([&](vcl::TCustomForm& f) {
      Historico& x = Entrada(f);
      for (vcl::TControl* c :
           {static_cast<vcl::TControl*>(x.edtData), static_cast<vcl::TControl*>(x.edtSituacao),
            static_cast<vcl::TControl*>(x.btnSituacao), static_cast<vcl::TControl*>(x.memDescricao),
            static_cast<vcl::TControl*>(x.B_Novo), static_cast<vcl::TControl*>(x.B_Grava)}) {
        EXPECT_FALSE(c->Enabled()) << c->Name();
      }
      EXPECT_FALSE(x.PopupMenu1->AutoPopup());
      EXPECT_FALSE(x.Sair1->Enabled());
      x.MainTable->Cancel();
    });
    h.Click("B_Sair");
    Desiste(e, d);
  });
}

}  // namespace
}  // namespace orders::testing
