// The exchange-contract movement list and its record form on the demo
// movements (3901 to 3904): the list shown for company 1 over April 2024,
// and the list driven hidden as the invoice dialog drives it (caller
// fields, the statement narrowed to invoice 2401, the company box, the
// record form rearranged, then one handler). New movements with the value
// default and the balance checks, the contract of another company, the
// settlement's checks and quotation, the undo of a settlement written at
// once, and the trade-compliance lock.
#include <gtest/gtest.h>

#include <string>

#include "U_MovimentoContratoCambio.h"
#include "U_NAVIR.h"
#include "U_PesquisaGlobal5.h"
#include "fixture.h"
#include "rtl/datetime.h"
#include "sessao_fixture.h"

namespace {

using vcl::DialogKind;
using vcl::ui::Click;

// The result is a day number, so it can be passed to SetDate and SetAsDateTime alike. The text is
// day first: "01/04/2024" is 1 April.
double Dia(const char* texto) { return rtl::StrToDate(texto).Value(); }

// Tests first get a list from Lista, Vai or DaInvoice, which set lista_; T, D, F and Faz
// dereference it without a check. They then queue the forms and dialogs they expect on driver_,
// and last start the action that opens them. After that action returns they compare errors_ and
// the stored rows.
class MovimentoTest : public ostrivel::testing::SessaoTest {
 protected:
  void TearDown() override {
    // Some tests free a list midway and make another, so the list is taken from the global
    // reference that Cria last set. It is freed before the session's own teardown runs.
    if (TF_MovimentoContratoCambio* lista = F_MovimentoContratoCambio.Get()) lista->Free();
    SessaoTest::TearDown();
  }
  // The list shown, over company 1's movements of April 2024.
  TF_MovimentoContratoCambio& Lista() {
    // The list is built on the first call and returned unchanged afterwards, with its period and
    // current row. A test that wants it read afresh must free it and set lista_ to null, as
    // AnEmptiedNoteIsStoredEmpty does.
    if (lista_ == nullptr) {
      lista_ = Cria();
      lista_->Show();
      lista_->cxDateEdit1->SetDate(Dia("01/04/2024"));
      lista_->cxDateEdit2->SetDate(Dia("30/04/2024"));
      Faz(Click("B_Localiza"));
    }
    return *lista_;
  }
  // The list as the invoice dialog prepares it for invoice 2401, with one
  // movement of its grid or none.
  TF_MovimentoContratoCambio& DaInvoice(int adiantamento, bool liquidar, int movimento = 0) {
    // A new list replaces lista_ without freeing the one before, so a test that calls this twice
    // frees the first itself. The list is not shown here; tests call its click handlers directly
    // instead of going through Faz.
    lista_ = Cria();
    TF_MovimentoContratoCambio& l = *lista_;
    l.CadastroInvoice = true;
    l.vId_Invoice = 2401;
    l.vAdiantamentoInvoice = adiantamento;
    l.vPermitirLiquidar = liquidar;
    // The query is closed while its text grows and its parameters are set, and opens once at the
    // end. The WHERE has to be added first, because the condition for a single movement below
    // starts with AND.
    l.MainTable->Close();
    l.MainTable->SQL().Add("WHERE ID_INVOICE = 2401");
    l.Q_Empresa->Close();
    l.Q_Empresa->Open();
    l.DBLookupComboBox1->SetKeyValue(rtl::Variant(1.0));
    if (movimento != 0) {
      l.MainTable->SQL().Add("AND ID_MOVIMENTO_CONTRATO_CAMBIO = " + std::to_string(movimento));
      // A named movement goes with company 0 and a fixed period that ends on 12 April 2024, the
      // day movement 3903 was made. Without one, the company is 1 and the period ends today.
      l.MainTable->ParamByName("CODIGO_EMPRESA").SetAsFloat(0);
      l.MainTable->ParamByName("DATA_INICIAL").SetAsDateTime(Dia("01/04/2024"));
      l.MainTable->ParamByName("DATA_FINAL").SetAsDateTime(Dia("12/04/2024"));
    } else {
      // Date values count days, so hoje - 30 is thirty days before the server's date.
      const double hoje = DataServidor().Value();
      l.MainTable->ParamByName("CODIGO_EMPRESA").SetAsFloat(1);
      l.MainTable->ParamByName("DATA_INICIAL").SetAsDateTime(hoje - 30);
      l.MainTable->ParamByName("DATA_FINAL").SetAsDateTime(hoje);
    }
    l.MainTable->Open();
    // This puts the invoice's row above the contract's on the record form;
    // AnAdvanceOfTheInvoiceTakesTheContractsBalanceAndIsStoredOnReturn compares the Top values it
    // leaves.
    l.InverterCamposInvoiceContratoCambio();
    return l;
  }
  void Faz(const vcl::UiAction& action) { vcl::Application().Perform(*lista_, action); }
  // Makes the movement current in the shown list. A failed ASSERT_TRUE leaves just this helper,
  // not the test that called it, so the steps after it would still run on whichever row is
  // current.
  void Vai(int movimento) {
    Lista();
    ASSERT_TRUE(T().Locate("ID_MOVIMENTO_CONTRATO_CAMBIO", db::Variant(double(movimento))));
  }
  // Queues one opening of the record form, so it must come before the click that opens it. The
  // returned reference takes further steps later, which lets a test write the search form's script
  // between two parts of the record form's script.
  vcl::ScriptedDriver::Expectation& Detalhe() {
    return driver_.ExpectForm("F_MovimentoContratoCambioDetalhe");
  }
  db::TQuery& T() { return *lista_->MainTable; }
  TF_MovimentoContratoCambioDetalhe& D() { return *lista_->Detalhe.Get(); }
  db::TField& F(const char* nome) { return T().FieldByName(nome); }
  // Reads the stored row by a query of its own, not through the list's dataset, so changes still
  // pending in the form do not show up here.
  std::string Movimento(int id, const char* colunas) {
    return Value(std::string("SELECT ") + colunas +
                 " FROM NAVIR_FIN.MOVIMENTO_CONTRATO_CAMBIO WHERE ID_MOVIMENTO_CONTRATO_CAMBIO = " +
                 std::to_string(id));
  }
  // Erro and Aviso queue a dialog with its exact text and answer it with OK. Tests queue dialogs
  // before the action that raises them, in the order in which they are to appear.
  void Erro(const char* texto) { driver_.ExpectDialog(DialogKind::Error, texto).Answer(vcl::mrOk); }
  void Aviso(const char* texto) {
    driver_.ExpectDialog(DialogKind::Warning, texto).Answer(vcl::mrOk);
  }
  // Goes through the search form's global reference, so it is called from steps that run while
  // that form is open.
  static std::string Sql() { return F_PesquisaGlobal5->Query->SQL().Text(); }

  TF_MovimentoContratoCambio* lista_ = nullptr;

 private:
  TF_MovimentoContratoCambio* Cria() {
    // The global reference is set along with the new form, because TearDown looks there for the
    // list to free.
    auto* l =
        vcl::Create<TF_MovimentoContratoCambio>(vcl::Application(), "F_MovimentoContratoCambio");
    F_MovimentoContratoCambio = l;
    return l;
  }
};

// Expects the four April movements with a footer sum of 20.000,00, then moves the period to May,
// where the list is empty and B_Altera must be disabled. Movement 3902 is the settled one, with a
// rate of 5.2 shown to four decimals.
TEST_F(MovimentoTest, ListsTheCompanysMovementsOfThePeriodWithTheirSum) {
  TF_MovimentoContratoCambio& l = Lista();
  EXPECT_EQ(l.Caption(), "Movimento de Contratos de Câmbio");
  EXPECT_FALSE(l.B_Print->Visible());
  ASSERT_EQ(T().RecordCount(), 4);
  ASSERT_TRUE(T().Locate("ID_MOVIMENTO_CONTRATO_CAMBIO", db::Variant(3903.0)));
  EXPECT_EQ(F("NUMERO_CONTRATO").AsString(), "ACC - 2024/0001");
  EXPECT_EQ(F("CIFRA").AsString(), "US$");
  EXPECT_EQ(F("ORDEM_VENDA").AsString(), "FD-2401");
  EXPECT_EQ(F("NUMERO_INVOICE").AsString(), "0041/EX");
  // No link date: the day the movement was made.
  EXPECT_EQ(F("DATA_MOVIMENTO").AsString(), "12/04/2024");
  ASSERT_TRUE(T().Locate("ID_MOVIMENTO_CONTRATO_CAMBIO", db::Variant(3902.0)));
  EXPECT_EQ(F("DESC_NOTA_SAIDA").AsString(), "NF: 27001 Serie: 1 Valor: 290000");
  EXPECT_EQ(F("TAXA_CONVERSAO").DisplayText(), "5,2000");
  ASSERT_EQ(l.cxGrid1DBTableView1->ColumnCount(), 6);
  EXPECT_EQ(l.cxGrid1DBTableView1->Columns(1)->Caption(), "Contrato Cambio");
  EXPECT_EQ(l.cxGrid1DBTableView1->FooterSummaryTexts(0), "20.000,00");
  // The company box offers the companies the user may work with.
  EXPECT_EQ(l.DBLookupComboBox1->ListItems().size(), 6u);
  EXPECT_EQ(l.DBLookupComboBox1->Text().substr(0, 5), "(01) ");

  // Another period: nothing.
  l.cxDateEdit1->SetDate(Dia("01/05/2024"));
  l.cxDateEdit2->SetDate(Dia("31/05/2024"));
  Faz(Click("B_Localiza"));
  EXPECT_TRUE(T().IsEmpty());
  EXPECT_FALSE(l.B_Altera->Enabled());
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// Follows a new advance from the invoice dialog: the form opens with invoice 2401 filled in and
// locked, the user picks a contract, and the value is proposed from the two balances. With
// 48904.61 open on the invoice and 40000 on the contract, 40000 is proposed and stored.
TEST_F(MovimentoTest, AnAdvanceOfTheInvoiceTakesTheContractsBalanceAndIsStoredOnReturn) {
  TF_MovimentoContratoCambio& l = DaInvoice(1, true);
  TF_MovimentoContratoCambioDetalhe& d = D();
  // The invoice's row comes first and is fixed.
  EXPECT_LT(d.DBEdit2->Top(), d.DBEdit1->Top());
  EXPECT_EQ(d.SpeedButton2->Top(), d.DBEdit2->Top());
  EXPECT_LT(d.dtSaldoInvoice->Top(), d.dtSaldoContrato->Top());
  auto& e = Detalhe();
  // These steps run once the form is open, on a row already in insert. The invoice cannot be
  // changed, so its box is read-only and its search button disabled, while the contract's search
  // stays enabled.
  e.Run([&](vcl::TCustomForm&) {
     EXPECT_EQ(T().State(), db::dsInsert);
     EXPECT_EQ(F("ID_INVOICE").AsString(), "2401");
     EXPECT_EQ(F("NUMERO_INVOICE").AsString(), "0041/EX");
     EXPECT_EQ(F("CODIGO_EMPRESA").AsString(), "1");
     EXPECT_TRUE(d.DBEdit2->ReadOnly());
     EXPECT_FALSE(d.SpeedButton2->Enabled());
     EXPECT_TRUE(d.SpeedButton1->Enabled());
     EXPECT_FALSE(d.B_DesfazLiquidacao->Enabled());
   }).Click("SpeedButton1");
  // The click on SpeedButton1 opens this form on top of the record form. Once B_OK closes it, the
  // record form's script goes on with the steps added to e below.
  driver_.ExpectForm("F_PesquisaGlobal5")
      .Run([&](vcl::TCustomForm&) {
        EXPECT_NE(Sql().find("/*PRG# 7549*/"), std::string::npos);
        // Contract 3901 of company 1 is fully linked.
        ASSERT_EQ(F_PesquisaGlobal5->Query->RecordCount(), 1);
        EXPECT_EQ(F_PesquisaGlobal5->Query->FieldByName("Saldo").AsString(), "40000.00");
        EXPECT_EQ(F_PesquisaGlobal5->Query->FieldByName("Contrato").AsString(), "ACC - 2024/0001");
      })
      .Pick("DBGrid1", "row 1")
      .Click("B_OK");
  e.Run([&](vcl::TCustomForm&) {
     EXPECT_EQ(F("ID_CONTRATO_CAMBIO").AsString(), "2401");
     EXPECT_EQ(F("NUMERO_CONTRATO").AsString(), "ACC - 2024/0001");
     EXPECT_EQ(d.lbDBEdit3->Caption(), "Valor US$");
     EXPECT_DOUBLE_EQ(d.Q_Total->FieldByName("VALOR_SALDO_FINANCEIRO").AsFloat(), 48904.61);
     EXPECT_EQ(d.Q_Total->FieldByName("VALOR_SALDO_CONTRATO").DisplayText(), "40.000,00");
     // The smaller balance.
     EXPECT_DOUBLE_EQ(F("VALOR").AsFloat(), 40000);
   }).Click("B_Grava");
  // Up to here the steps were just queued; this call opens the form and plays them, and returns
  // when the save has closed it. The local variables the steps capture by reference are therefore
  // still alive.
  l.B_NovoClick(&l);
  EXPECT_EQ(errors_, std::vector<std::string>{});
  // The new key comes from the sequence (from 5000 on).
  EXPECT_EQ(Value("SELECT ID_CONTRATO_CAMBIO || '/' || ID_INVOICE || '/' || VALOR || '/' ||"
                  " ADIANTAMENTO || '/' || CODIGO_EMPRESA FROM NAVIR_FIN.MOVIMENTO_CONTRATO_CAMBIO"
                  " WHERE ID_MOVIMENTO_CONTRATO_CAMBIO >= 5000"),
            "2401/2401/40000/1/1");
}

// Starts from the shown list, where nothing is filled in beforehand. Asking for a note without an
// invoice brings a warning; with the link date set to 5 April, the invoice search must carry that
// date and the current movement's key as parameters, and the note search then offers the invoice's
// one note.
TEST_F(MovimentoTest, OutsideTheInvoiceDialogTheSearchesOfferWhatHasABalanceOnTheLinkDate) {
  Lista();
  auto& e = Detalhe();
  Aviso("Invoice Precisa ser Informada. Por favor verifique!");
  e.Run([&](vcl::TCustomForm&) {
     EXPECT_TRUE(D().SpeedButton2->Enabled());
     F("DATA_MOVIMENTO").SetAsDateTime(Dia("05/04/2024"));
   }).Click("btnNotaFiscal");
  e.Click("SpeedButton2");
  driver_.ExpectForm("F_PesquisaGlobal5")
      .Run([&](vcl::TCustomForm&) {
        const std::string chamada =
            "RETORNA_SALDO_INVOICE(:movimento, I.ID_INVOICE, TO_DATE(:dia, 'DD/MM/YYYY'), "
            ":operacao), 2) > 0";
        EXPECT_NE(Sql().find(chamada), std::string::npos) << Sql();
        db::TQuery& q = *F_PesquisaGlobal5->Query;
        EXPECT_EQ(q.ParamByName("movimento").AsString(),
                  F("ID_MOVIMENTO_CONTRATO_CAMBIO").AsString());
        EXPECT_EQ(q.ParamByName("dia").AsString(), "05/04/2024");
        EXPECT_EQ(q.ParamByName("operacao").AsString(), "C");
        // Only invoices 2401, 3401 (the containers' order) and the branch's
        // 4250 are worth more than what is linked to them.
        ASSERT_EQ(F_PesquisaGlobal5->Query->RecordCount(), 3);
        EXPECT_EQ(F_PesquisaGlobal5->Query->FieldByName("Invoice").AsString(), "0041/EX");
        F_PesquisaGlobal5->Query->Next();
        EXPECT_EQ(F_PesquisaGlobal5->Query->FieldByName("Invoice").AsString(), "FD-3401/A");
        F_PesquisaGlobal5->Query->First();
      })
      .Pick("DBGrid1", "row 1")
      .Click("B_OK");
  e.Run([&](vcl::TCustomForm&) {
     EXPECT_EQ(F("NUMERO_INVOICE").AsString(), "0041/EX");
     // Without a contract there is no balance to propose.
     EXPECT_DOUBLE_EQ(F("VALOR").AsFloat(), 0);
     // This is 6000 more than the 48904.61 that the advance test expects for the same invoice;
     // here the link date was set to 5 April 2024.
     EXPECT_DOUBLE_EQ(D().Q_Total->FieldByName("VALOR_SALDO_FINANCEIRO").AsFloat(), 54904.61);
   }).Click("btnNotaFiscal");
  driver_.ExpectForm("F_PesquisaGlobal5")
      .Run([&](vcl::TCustomForm&) {
        ASSERT_EQ(F_PesquisaGlobal5->Query->RecordCount(), 1);
        EXPECT_EQ(F_PesquisaGlobal5->Query->FieldByName("Série").AsString(), "1");
      })
      .Pick("DBGrid1", "row 1")
      .Click("B_OK");
  e.Run([&](vcl::TCustomForm&) {
     EXPECT_EQ(F("NOTA_SAIDA").AsString(), "27001");
     EXPECT_EQ(F("DESC_NOTA_SAIDA").AsString(), "NF: 27001 Serie: 1 Valor: 290000");
     // Cancelling the insert leaves nothing to save, so B_Sair closes the form without the
     // question that TheSaveChecksTheContractsCompanyAndItsValue has to answer.
     T().Cancel();
   }).Click("B_Sair");
  Faz(Click("B_Novo"));
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// A value typed before the contract is known must survive choosing the contract. The save then
// refuses 45000 against a balance of 40000 and accepts exactly 40000, so the limit itself is
// allowed, and the contract's balance ends at 0.
TEST_F(MovimentoTest, ATypedValueStaysAndNoMoreThanTheContractsBalanceIsLinked) {
  TF_MovimentoContratoCambio& l = DaInvoice(0, true);
  auto& e = Detalhe();
  Aviso("Contrato Câmbio não localizado. Por favor verifique.");
  Erro("O  valor vinculado (45000)ultrapassa o Saldo disponível do Contrato (40000).");
  // Moving the focus to the date box leaves DBEdit1, and the lookup of contract 2403 warns. The
  // contract number stays empty and the label has no currency after "Valor ".
  e.Type("DBEdit3", "45000")
      .Type("DBEdit1", "2403")  // company 3's contract
      .Focus("cxDBDateEdit1")
      .Run([&](vcl::TCustomForm&) {
        EXPECT_EQ(F("NUMERO_CONTRATO").AsString(), "");
        EXPECT_EQ(D().lbDBEdit3->Caption(), "Valor ");
      })
      .Run([&](vcl::TCustomForm&) { F("ID_CONTRATO_CAMBIO").SetAsFloat(2401); })
      .Focus("DBEdit3")
      .Focus("cxDBDateEdit1")
      .Run([&](vcl::TCustomForm&) { EXPECT_DOUBLE_EQ(F("VALOR").AsFloat(), 45000); })
      .Click("B_Grava")
      .Type("DBEdit3", "40000")
      .Click("B_Grava");
  l.B_NovoClick(&l);
  EXPECT_EQ(errors_, std::vector<std::string>{});
  // The refused post took the next key again.
  EXPECT_EQ(Value("SELECT LISTAGG(VALOR || '/' || ADIANTAMENTO, ',') WITHIN GROUP (ORDER BY 1)"
                  " FROM NAVIR_FIN.MOVIMENTO_CONTRATO_CAMBIO WHERE ID_MOVIMENTO_CONTRATO_CAMBIO"
                  " >= 5000"),
            "40000/0");
  EXPECT_EQ(Value("SELECT NAVIR_FIN.PKG_MOVIMENTO_CONTRATO_CAMBIO.RETORNA_SALDO_CONTRATO(0, 2401)"
                  " FROM DUAL"),
            "0");
}

// Three saves in one opening of the form stop one check further each time: no contract, then
// contract 2403 of another company, then contract 2401 with no value entered.
TEST_F(MovimentoTest, TheSaveChecksTheContractsCompanyAndItsValue) {
  TF_MovimentoContratoCambio& l = DaInvoice(0, true);
  auto& e = Detalhe();
  Erro("Não Informado um Contrato de Câmbio, por favor verifique!");
  Erro("Este Contrato de Câmbio não pertence à empresa selecionada! ");
  Erro("Informe o Valor Maior que 0.");
  e.Focus("cxDBDateEdit1")
      .Click("B_Grava")
      .Run([&](vcl::TCustomForm&) { F("ID_CONTRATO_CAMBIO").SetAsFloat(2403); })
      .Click("B_Grava")
      .Run([&](vcl::TCustomForm&) { F("ID_CONTRATO_CAMBIO").SetAsFloat(2401); })
      .Click("B_Grava")
      .Click("B_Sair");
  // The row is still an unsaved insert when B_Sair is clicked, so the form asks whether to save.
  // The answer No discards it, and the count below stays at 6.
  driver_.ExpectDialog(DialogKind::Confirmation, "Dados alterados. Deseja gravar o registro?")
      .Answer(vcl::mrNo);
  l.B_NovoClick(&l);
  EXPECT_EQ(errors_, std::vector<std::string>{});
  // The demo's movements: four, and the printed order's 4250 and 4251.
  EXPECT_EQ(Value("SELECT COUNT(*) FROM NAVIR_FIN.MOVIMENTO_CONTRATO_CAMBIO"), "6");
}

// Movement 3903 was made on 12 April 2024. Settling it on the 11th is refused, the 12th passes the
// date check but stops for lack of a note, and the 15th brings the quotation 5.2. A settlement
// date in 2000 must leave the rate null.
TEST_F(MovimentoTest, ASettlementFollowsTheLinkDateNeedsANoteOfTheInvoiceAndTakesTheQuotation) {
  Vai(3903);
  auto& e = Detalhe();
  Erro(
      "Operação não permitida!  A Data Liquidação deverá ser maior ou igual a Data de Movimento. "
      "Por favor verifique!");
  Erro(
      "Operação não permitida!  Para a Liquidação precisa ser Informado o Número da Nota Fiscal. "
      "Por favor verifique!");
  Aviso("Nota Fiscal não localizada. Por favor verifique.");
  e.Run([&](vcl::TCustomForm&) {
     EXPECT_FALSE(D().cxDBDateEdit2->ReadOnly());
     EXPECT_TRUE(D().DBEdit1->ReadOnly());
     EXPECT_FALSE(D().SpeedButton1->Enabled());
   })
      .Type("cxDBDateEdit2", "31/12/2000")
      .Focus("edtCotacao")
      .Run([&](vcl::TCustomForm&) { EXPECT_TRUE(F("TAXA_CONVERSAO").IsNull()); })
      .Type("cxDBDateEdit2", "11/04/2024")
      .Type("edtNotaFiscal", "27001")
      .Run([&](vcl::TCustomForm&) {
        EXPECT_EQ(F("DATA_LIQUIDACAO").AsString(), "11/04/2024");
        EXPECT_EQ(F("DATA_MOVIMENTO").AsString(), "12/04/2024");
      })
      .Click("B_Grava")
      // The link day itself passes the date check: the note's check stops it.
      .Type("cxDBDateEdit2", "12/04/2024")
      .Focus("edtCotacao")
      .Run([&](vcl::TCustomForm&) { F("NOTA_SAIDA").Clear(); })
      .Click("B_Grava")
      .Type("cxDBDateEdit2", "15/04/2024")
      .Focus("edtCotacao")
      .Run([&](vcl::TCustomForm&) {
        EXPECT_DOUBLE_EQ(F("TAXA_CONVERSAO").AsFloat(), 5.2);
        EXPECT_EQ(D().edtCotacao->Text(), "5,2000");
      })
      // A note of another invoice: cleared after the warning, and saved.
      .Run([&](vcl::TCustomForm&) { F("NOTA_SAIDA").SetAsFloat(1001); })
      .Click("B_Grava");
  Faz(Click("B_Altera"));
  EXPECT_EQ(errors_, std::vector<std::string>{});
  // A dash stands for a null note key, and the rate appears as 5,2 because the column is joined as
  // text with a decimal comma.
  EXPECT_EQ(Movimento(3903,
                      "TO_CHAR(DATA_LIQUIDACAO, 'DD/MM/YYYY') || '/' || TAXA_CONVERSAO || "
                      "'/' || NVL(TO_CHAR(SEQUENCIAL_NOTA_SAIDA), '-')"),
            "15/04/2024/5,2/-");
}

// An unsettled movement's note emptied and saved is stored empty: the
// movement opens again without it.
TEST_F(MovimentoTest, AnEmptiedNoteIsStoredEmpty) {
  // Gives the unsettled 3903 the note of 3902, so that there is a note to empty. It runs before
  // Vai creates the list, which then reads the changed row.
  Exec(
      "UPDATE NAVIR_FIN.MOVIMENTO_CONTRATO_CAMBIO SET SEQUENCIAL_NOTA_SAIDA = (SELECT"
      " SEQUENCIAL_NOTA_SAIDA FROM NAVIR_FIN.MOVIMENTO_CONTRATO_CAMBIO WHERE"
      " ID_MOVIMENTO_CONTRATO_CAMBIO = 3902) WHERE ID_MOVIMENTO_CONTRATO_CAMBIO = 3903");
  Vai(3903);
  ASSERT_EQ(F("NOTA_SAIDA").AsString(), "27001");
  Detalhe()
      .Focus("edtNotaFiscal")
      .Key("Del")
      .Focus("edtCotacao")
      .Run([&](vcl::TCustomForm&) {
        // Leaving the emptied box clears the visible number, while the key behind it is still set.
        // The save is what stores the key as null, as the query after B_Altera shows.
        EXPECT_TRUE(F("NOTA_SAIDA").IsNull());
        EXPECT_FALSE(F("SEQUENCIAL_NOTA_SAIDA").IsNull());
      })
      .Click("B_Grava");
  Faz(Click("B_Altera"));
  EXPECT_EQ(Movimento(3903, "NVL(TO_CHAR(SEQUENCIAL_NOTA_SAIDA), '-')"), "-");
  // A new list has to read the movement from the database; the old one could still show values
  // held in its dataset.
  lista_->Free();
  lista_ = nullptr;
  Vai(3903);
  EXPECT_EQ(F("NOTA_SAIDA").AsString(), "");
  EXPECT_EQ(F("DESC_NOTA_SAIDA").AsString(), "");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// Deleting the settled 3902 is refused even after the user confirms. Its undo then has to reach
// the table while the record form is still open, before any click on B_Grava.
TEST_F(MovimentoTest, ASettledMovementIsNotDeletedAndItsSettlementIsUndoneAtOnce) {
  Vai(3902);
  driver_.ExpectDialog(DialogKind::Confirmation, "Deseja excluir registro?").Answer(vcl::mrYes);
  Erro("Operação não permitida! O Movimento de Contratos de Câmbio já foi liquidado.");
  Faz(Click("B_Exclui"));
  // The demo's movements: four, and the printed order's 4250 and 4251.
  EXPECT_EQ(Value("SELECT COUNT(*) FROM NAVIR_FIN.MOVIMENTO_CONTRATO_CAMBIO"), "6");

  // The row is located again after the refused delete, so that the undo does not depend on where
  // the delete left the cursor.
  ASSERT_TRUE(T().Locate("ID_MOVIMENTO_CONTRATO_CAMBIO", db::Variant(3902.0)));
  auto& e = Detalhe();
  driver_
      .ExpectDialog(DialogKind::Confirmation,
                    "Deseja Desfazer a Liquidação do Movimento de Contrato de Câmbio?")
      .Answer(vcl::mrYes);
  e.Run([&](vcl::TCustomForm&) {
     EXPECT_TRUE(D().B_DesfazLiquidacao->Enabled());
     EXPECT_FALSE(D().B_Grava->Enabled());
     EXPECT_TRUE(D().cxDBDateEdit2->ReadOnly());
     EXPECT_EQ(D().edtCotacao->Text(), "5,2000");
   })
      .Click("B_DesfazLiquidacao")
      .Run([&](vcl::TCustomForm&) {
        // Two nulls, the settlement date and the rate, read as two dashes. The later Cancel does
        // not bring them back, since this query already finds them stored.
        EXPECT_EQ(Movimento(3902,
                            "NVL(TO_CHAR(DATA_LIQUIDACAO), '-') || NVL(TO_CHAR("
                            "TAXA_CONVERSAO), '-')"),
                  "--");
        EXPECT_FALSE(D().B_DesfazLiquidacao->Enabled());
        EXPECT_FALSE(D().cxDBDateEdit2->ReadOnly());
        EXPECT_EQ(T().State(), db::dsEdit);
        T().Cancel();
      })
      .Click("B_Sair");
  Faz(Click("B_Altera"));
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// The list is open before the other session takes its lock, so the undo's write is what meets it.
// The form must show the database's message, keep the undo button enabled and leave the settlement
// date of 15 April stored.
TEST_F(MovimentoTest, AnUndoThatCannotBeWrittenSaysWhyAndKeepsTheSettlement) {
  Vai(3902);
  // Another session holds the row the undo writes (a server locks that row;
  // the file locks the whole database for the other session's write).
  auto outra = database::testing::OpenAs(path_, "NAVIR");
  outra->StartTransaction();
  // Setting the rate to itself changes no value but still holds the lock for as long as the
  // transaction is open.
  outra->Execute(
      "UPDATE NAVIR_FIN.MOVIMENTO_CONTRATO_CAMBIO SET TAXA_CONVERSAO = TAXA_CONVERSAO"
      " WHERE ID_MOVIMENTO_CONTRATO_CAMBIO = 3902");
  auto& e = Detalhe();
  driver_
      .ExpectDialog(DialogKind::Confirmation,
                    "Deseja Desfazer a Liquidação do Movimento de Contrato de Câmbio?")
      .Answer(vcl::mrYes);
  driver_
      .ExpectDialog(DialogKind::Error,
                    "Falha ao Desfazer a Liquidação! \r\nErro: ORA-30006: resource busy; "
                    "acquire with WAIT timeout expired")
      .Answer(vcl::mrOk);
  e.Click("B_DesfazLiquidacao")
      .Run([&](vcl::TCustomForm&) {
        EXPECT_TRUE(D().B_DesfazLiquidacao->Enabled());
        // The other session lets go of its lock here, inside the script, before the form is closed
        // and the stored row is read.
        outra->Rollback();
        T().Cancel();
      })
      .Click("B_Sair");
  Faz(Click("B_Altera"));
  EXPECT_EQ(errors_, std::vector<std::string>{});
  EXPECT_EQ(Movimento(3902, "TO_CHAR(DATA_LIQUIDACAO, 'DD/MM/YYYY')"), "15/04/2024");
}

// With vPermitirLiquidar false, the settlement of 3902 cannot be undone and 3903 cannot be
// settled: its settlement date is read-only and disabled, while the link date stays enabled.
TEST_F(MovimentoTest, FromTheInvoiceWithoutSettlingTheSettlementStaysLocked) {
  TF_MovimentoContratoCambio& l = DaInvoice(0, false, 3902);
  Detalhe()
      .Run([&](vcl::TCustomForm&) { EXPECT_FALSE(D().B_DesfazLiquidacao->Enabled()); })
      .Click("B_Sair");
  l.B_AlteraClick(&l);
  // DaInvoice would overwrite lista_ without freeing this list. From here on l refers to a
  // destroyed form and must not be used.
  l.Free();
  lista_ = nullptr;

  TF_MovimentoContratoCambio& m = DaInvoice(0, false, 3903);
  Detalhe()
      .Run([&](vcl::TCustomForm&) {
        EXPECT_TRUE(D().cxDBDateEdit2->ReadOnly());
        EXPECT_FALSE(D().cxDBDateEdit2->Enabled());
        EXPECT_TRUE(D().cxDBDateEdit1->Enabled());
      })
      .Click("B_Sair");
  m.B_AlteraClick(&m);
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// The parameters are changed before the list and its record form exist. With the integration on
// and contract editing off, the fields, the search buttons, B_Novo, B_Grava and their menu items
// must all be disabled; the control's name is printed when one is not.
TEST_F(MovimentoTest, TheIntegrationsLockDisablesEveryEditingControl) {
  Exec(
      "UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET UTILIZA_INTEGRACAO_OSGT = 1,"
      " OSGT_PERMITE_EDITAR_CONTRATO = 0 WHERE CODIGO_EMPRESA = 1");
  Vai(3903);
  Detalhe()
      .Run([&](vcl::TCustomForm&) {
        TF_MovimentoContratoCambioDetalhe& d = D();
        for (vcl::TControl* c : std::initializer_list<vcl::TControl*>{
                 d.DBEdit1, d.DBEdit2, d.DBEdit3, d.cxDBDateEdit1, d.cxDBDateEdit2, d.SpeedButton1,
                 d.SpeedButton2, d.DBCheckBox1, d.edtCotacao, d.B_Novo, d.B_Grava}) {
          EXPECT_FALSE(c->Enabled()) << c->Name();
        }
        EXPECT_FALSE(d.Novo1->Enabled());
        EXPECT_FALSE(d.Grava1->Enabled());
      })
      .Click("B_Sair");
  Faz(Click("B_Altera"));
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

}  // namespace
