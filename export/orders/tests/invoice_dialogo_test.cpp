// The invoice dialog opened from the order detail's invoices tab: the
// captions by transport mode, the searches and their exits, the default
// agent, the commission type, the bank dispatches, the trade-compliance
// lock and "&Sair"; on the demo database.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "U_OrdemVendaExportacaoDetalheInvoice.h"
#include "U_PesquisaGlobal5.h"
#include "invoice_dialogo_fixture.h"

namespace orders::testing {
namespace {

using vcl::DialogKind;

// Tests pass this in `mensagens`, so it is queued as a Confirmation dialog ahead of the invoice
// dialog's own form.
const char* const kSemAgente = "Agente Padrão não parametrizado no Parametros de Exportação!";

// The trailing space belongs to the expected text. Inativo("Comag") gives "Atenção! Esse Comag
// encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ".
std::string Inativo(const char* parte) {
  return std::string("Atenção! Esse ") + parte +
         " encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ";
}

// Adds a one-string snapshot of the controls that depend on the mode, so a single EXPECT_EQ covers
// them together and a failure shows which one differs.
class DialogoInvoiceTest : public DialogoTest {
 protected:
  // The six captions the mode names and whether the cargo dead line shows.
  static std::string Legendas(const Dialogo& x) {
    // Each caption is followed by "|" and the two visibility digits close the string: "...|Data
    // BL|11" means that both the dead-line label and its date edit show.
    std::string s;
    for (const vcl::TLabel* l :
         {x.lbCompanhia, x.lbPortoOrigem, x.lbPortoDestino, x.lbNavio, x.lbNumeroBL, x.lbDataBL}) {
      s += l->Caption() + "|";
    }
    return s + (x.lbDeadLineCarga->Visible() ? "1" : "0") +
           (x.cxDBDateEdit1->Visible() ? "1" : "0");
  }
};

// The steps are queued before "Altera Item" is clicked, and the Run callbacks execute while the
// dialog is open. Each mode is checked right after its radio button is picked.
TEST_F(DialogoInvoiceTest, TheTransportModeNamesTheFieldsAndKeepsCarrierAndPorts) {
  Altera(2401, 2401, [&](vcl::ScriptedDriver::Expectation& e, TF_OrdemVendaExportacaoDetalhe& d) {
    e.Run([&](vcl::TCustomForm& f) {
      // No mode has been picked yet, so these captions come from the mode stored in invoice 2401.
      EXPECT_EQ(Legendas(De(f)),
                "Companhia Marítima|Porto Origem|Porto Destino|Navio|Número BL|Data BL|11");
      EXPECT_EQ(De(f).lbValorMoeda->Caption(), "Valor (US$)");
      EXPECT_EQ(De(f).PageControl1->ActivePage(), De(f).TabSheet1);
    });
    e.Pick("DBRadioGroup1", "Aéreo").Run([&](vcl::TCustomForm& f) {
      EXPECT_EQ(
          Legendas(De(f)),
          "Companhia Aérea|Aeroporto Origem|Aeroporto Destino|No. Vôo|Número AWB|Data AWB|11");
      // Code and description are joined without a separator: "A" + "Aéreo" gives "AAéreo".
      EXPECT_EQ(Campo(d, "MODO_TRANSPORTE") + Campo(d, "DESC_MODO_TRANSPORTE"), "AAéreo");
    });
    e.Pick("DBRadioGroup1", "Rodoviário").Run([&](vcl::TCustomForm& f) {
      // Of the three modes tried here, road is the one that hides the cargo dead line, hence the
      // final "00".
      EXPECT_EQ(Legendas(De(f)),
                "Transportadora|Local Embarque|Local Desembarque|No. Veículo|Número Doc. "
                "Transporte|Data Doc. Transporte|00");
      EXPECT_EQ(Campo(d, "MODO_TRANSPORTE") + Campo(d, "DESC_MODO_TRANSPORTE"), "RRodoviário");
    });
    e.Pick("DBRadioGroup1", "Marítimo").Run([&](vcl::TCustomForm& f) {
      EXPECT_EQ(Legendas(De(f)),
                "Companhia Marítima|Porto Origem|Porto Destino|Navio|Número BL|Data BL|11");
      // The destination has been through air and road by now; still finding 1|Xangai shows that a
      // mode change does not clear it.
      EXPECT_EQ(Campo(d, "PORTO_DESTINO") + "|" + Campo(d, "DESC_PORTO_DESTINO"), "1|Xangai");
    });
    // "&Sair" alone would store the changed mode, so the edit is cancelled before the dialog is
    // left.
    Desiste(e, d);
  });
  // Comparing with an empty vector, instead of testing empty(), makes a failure print the entries.
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(DialogoInvoiceTest, TheSearchesListTheModesRowsAndRefuseInactiveParties) {
  Altera(2401, 2401, [&](vcl::ScriptedDriver::Expectation& e, TF_OrdemVendaExportacaoDetalhe& d) {
    // The mode is picked before the search button because it decides which carriers and ports the
    // search lists.
    e.Pick("DBRadioGroup1", "Aéreo").Click("b_companhia");
    driver_.ExpectForm("F_PesquisaGlobal5")
        .Run([&](vcl::TCustomForm&) {
          // The whole list is compared, so a carrier of another mode slipping in would fail here.
          EXPECT_EQ(LinhasPesquisa(), "3920=Aerocargas do Atlântico");
          // The marker inside the SQL text pins which query filled the list, beyond the rows it
          // happened to return.
          EXPECT_NE(F_PesquisaGlobal5->Query->SQL().Text().find("/*PRG# 7309*/"),
                    std::string::npos);
        })
        .Pick("DBGrid1", "row 1")
        .Click("B_OK");
    // Confirming the search must fill both the code and the name beside it.
    e.Run([&](vcl::TCustomForm&) {
      EXPECT_EQ(Campo(d, "ID_COMPANHIA_TRANSPORTE") + "|" + Campo(d, "COMPANHIA_TRANSPORTE"),
                "3920|Aerocargas do Atlântico");
    });
    e.Click("b_porto_origem");
    driver_.ExpectForm("F_PesquisaGlobal5")
        .Run([&](vcl::TCustomForm&) { EXPECT_EQ(LinhasPesquisa(), "3920=Aeroporto de Guarulhos"); })
        .Pick("DBGrid1", "row 1")
        .Click("B_OK");
    e.Run([&](vcl::TCustomForm&) {
      EXPECT_EQ(Campo(d, "PORTO_ORIGEM") + "|" + Campo(d, "DESC_PORTO_ORIGEM"),
                "3920|Aeroporto de Guarulhos");
    });
    // A sea carrier is not one of the air mode: its name goes.
    e.Type("DBEdit5", "2701").Focus("DBEdit1").Run([&](vcl::TCustomForm&) {
      // Moving the focus to DBEdit1 leaves the carrier edit and triggers its lookup. No message is
      // queued: a code outside the mode just loses its name.
      EXPECT_EQ(Campo(d, "COMPANHIA_TRANSPORTE"), "");
    });
    // One refusal case: the page to show, the edit typed into, an inactive party's code, the word
    // the message uses for it, and another control of that page to move the focus to.
    struct Inativa {
      const char* aba;
      const char* edit;
      const char* codigo;
      const char* parte;
      const char* outro;
    };
    for (const Inativa& c : {Inativa{"Geral", "DBEdit8", "2402", "Despachante", "DBEdit1"},
                             Inativa{"Comissão", "DBEdit15", "2403", "Comag", "DBEdit14"}}) {
      // The code is checked when the edit loses the focus, so moving to `outro` is what brings up
      // the message.
      e.Pick("PageControl1", c.aba).Type(c.edit, c.codigo).Focus(c.outro);
      driver_.ExpectDialog(DialogKind::Error, Inativo(c.parte));
      // `c` is captured by value because the callback runs once the dialog is open, when the loop
      // and its temporary list are gone; a reference would dangle.
      e.Run([c](vcl::TCustomForm& f) {
        // The refusal must bring the focus back to the edit that holds the inactive code.
        EXPECT_EQ(f.ActiveControl()->Name(), c.edit);
        // The code is emptied so that the next exit passes; with 2402 or 2403 still there, the
        // message would come again with no expectation queued for it.
        vcl::FindRequired<vcl::TDBEdit>(f, c.edit)->SetText("");
      });
      // Leaving the emptied edit must succeed without a message.
      e.Focus(c.outro);
    }
    e.Run([&](vcl::TCustomForm&) {
      EXPECT_EQ(Campo(d, "RAZAO_SOCIAL_DESPACHANTE") + "|" + Campo(d, "RAZAO_SOCIAL"), "|");
    });
    Desiste(e, d);
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(DialogoInvoiceTest, UnderProformasAFilledPortIsLocked) {
  // Company 1 uses proformas; invoice 0041/EX has only its destination.
  Altera(2401, 2401, [&](vcl::ScriptedDriver::Expectation& e, TF_OrdemVendaExportacaoDetalhe& d) {
    e.Run([&](vcl::TCustomForm& f) {
      Dialogo& x = De(f);
      // The lock covers the edit and its search button alike, and it is per port: the empty origin
      // below stays open for input.
      EXPECT_FALSE(x.DBEdit7->Enabled());
      EXPECT_FALSE(x.b_porto_destino->Enabled());
      EXPECT_TRUE(x.DBEdit6->Enabled());
      EXPECT_TRUE(x.b_porto_origem->Enabled());
    });
    // F3 in the edit opens the same search form as the button does.
    e.Focus("DBEdit6").Key("F3");
    driver_.ExpectForm("F_PesquisaGlobal5").Pick("DBGrid1", "row 1").Click("B_OK");
    // Any non-empty name will do, so the test does not depend on which port comes first in the
    // list.
    e.Run([&](vcl::TCustomForm&) { EXPECT_FALSE(Campo(d, "DESC_PORTO_ORIGEM").empty()); });
    Desiste(e, d);
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(DialogoInvoiceTest, AnInvoiceWithoutAgentTakesTheCompanysDefaultAgent) {
  // Order 2403 has no agent and company 1 no default agent: the message at
  // every show, and the agent stays empty.
  Abre(2403, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    // The first pass leaves by "&Grava" with the agent still empty; the second shows that the
    // message is repeated on reopening.
    for (int vez = 0; vez < 2; ++vez) {
      AlteraNoDetalhe(d, 2701,
                      [&](vcl::ScriptedDriver::Expectation& e, TF_OrdemVendaExportacaoDetalhe&) {
                        e.Run([&](vcl::TCustomForm& f) {
                           EXPECT_EQ(De(f).DBEdit15->Text(), "");
                           // The empty text alone could come from the edit, so the field itself is
                           // checked for NULL too.
                           EXPECT_TRUE(d.Q_Invoice->FieldByName("CODIGO_AGENTE").IsNull());
                         }).Click("B_Grava");
                      },
                      {kSemAgente});
    }
    // NVL turns the NULL into '-', so the query yields a visible value to compare.
    EXPECT_EQ(Value("SELECT NVL(TO_CHAR(CODIGO_AGENTE), '-') FROM NAVIR_VEN.INVOICE"
                    " WHERE ID_INVOICE = 2701"),
              "-");
    // The parameter changes while the order detail stays open. The next opening of the dialog must
    // pick it up, so the default cannot be a value kept from when the detail was opened.
    Exec(
        "UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET CODIGO_AGENTE_PADRAO = 2402"
        " WHERE CODIGO_EMPRESA = 1");
    // No `mensagens` this time: with a default agent configured, the dialog opens without the
    // message.
    AlteraNoDetalhe(d, 2701,
                    [&](vcl::ScriptedDriver::Expectation& e, TF_OrdemVendaExportacaoDetalhe&) {
                      e.Pick("PageControl1", "Comissão").Run([&](vcl::TCustomForm& f) {
                        EXPECT_EQ(De(f).DBEdit15->Text(), "2402");
                        EXPECT_EQ(Campo(d, "RAZAO_SOCIAL"), "Representações Pacífico");
                      });
                      Desiste(e, d);
                    });
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(DialogoInvoiceTest, NoCommissionClearsAndLocksPercentageAndBankData) {
  Altera(2401, 2401, [&](vcl::ScriptedDriver::Expectation& e, TF_OrdemVendaExportacaoDetalhe& d) {
    e.Run([&](vcl::TCustomForm&) {
      // Puts something in the bank data first; otherwise finding it empty later would prove
      // nothing.
      d.Q_Invoice->FieldByName("DADOS_BANCO_COMISSAO").SetAsString("Banco X");
    });
    e.Pick("PageControl1", "Comissão").Pick("DBRadioGroup2", "Sem Comissão");
    e.Run([&](vcl::TCustomForm& f) {
      // The two fields are cleared differently: the percentage becomes 0 while the bank data
      // becomes empty, giving "0|".
      EXPECT_EQ(Campo(d, "PERCENTUAL_COMISSAO") + "|" + Campo(d, "DADOS_BANCO_COMISSAO"), "0|");
      EXPECT_TRUE(De(f).DBEdit14->ReadOnly());
      EXPECT_TRUE(De(f).DBMemo2->ReadOnly());
    });
    // Choosing a type with commission must lift both locks again; the cleared values are not
    // expected back.
    e.Pick("DBRadioGroup2", "Remeter").Run([&](vcl::TCustomForm& f) {
      EXPECT_FALSE(De(f).DBEdit14->ReadOnly());
      EXPECT_FALSE(De(f).DBMemo2->ReadOnly());
    });
    Desiste(e, d);
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(DialogoInvoiceTest, SairStoresTheInvoice) {
  Altera(2401, 2401, [&](vcl::ScriptedDriver::Expectation& e, TF_OrdemVendaExportacaoDetalhe&) {
    // Unlike Desiste, this clicks "&Sair" without cancelling the edit, so the typed booking is
    // stored.
    e.Type("DBEdit1", "RES-77").Click("B_Sair");
  });
  EXPECT_EQ(Value("SELECT NUMERO_RESERVA FROM NAVIR_VEN.INVOICE WHERE ID_INVOICE = 2401"),
            "RES-77");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(DialogoInvoiceTest, BankDispatchesAreStoredAtOnce) {
  // Ends at "ID_INVOICE = " so that a number or a subselect can be appended. With no rows COUNT is
  // 0 and MAX is NULL, which gives "0|"; one row gives for example "1|DHL 123".
  const std::string linhas =
      "SELECT COUNT(*) || '|' || MAX(NUMERO_COURRIER) FROM NAVIR_VEN.INVOICE_ENVIO_BANCO"
      " WHERE ID_INVOICE = ";
  Altera(2401, 2401, [&](vcl::ScriptedDriver::Expectation& e, TF_OrdemVendaExportacaoDetalhe& d) {
    // The booking is typed first so that the invoice has an unsaved change when "Inclui Item" is
    // clicked.
    e.Type("DBEdit1", "RES-88").Pick("PageControl1", "Envio de Documentos").Click("b_adiciona");
    e.Run([&](vcl::TCustomForm& f) {
      // The changed invoice was stored first.
      EXPECT_EQ(Value("SELECT NUMERO_RESERVA FROM NAVIR_VEN.INVOICE WHERE ID_INVOICE = 2401"),
                "RES-88");
      db::TQuery& envio = *De(f).Q_InvoiceEnvioBanco;
      // The button leaves a new dispatch row open, ready for the fields below.
      EXPECT_EQ(envio.State(), db::dsInsert);
      EXPECT_EQ(De(f).cxGrid2DBTableView1->NewItemRowInfoText(),
                "Clique aqui para incluir um novo registro");
      envio.FieldByName("NUMERO_COURRIER").SetAsString("DHL 123");
      envio.FieldByName("DETALHES").SetAsString("Originais");
      envio.Post();
      // Read back by SQL right after Post, before any "&Grava": the row must already be in the
      // table.
      EXPECT_EQ(Value(linhas + "2401"), "1|DHL 123");
      EXPECT_FALSE(envio.UpdatesPending());
    });
    // The deletion also reaches the table at once, after the confirmation, as the count in the
    // next callback shows.
    e.Click("b_exclui");
    driver_.ExpectDialog(DialogKind::Confirmation, "Deseja excluir registro?").Answer(vcl::mrYes);
    e.Run([&](vcl::TCustomForm& f) {
      EXPECT_EQ(Value(linhas + "2401"), "0|");
      // A row typed into the grid's new-item row is stored when it posts.
      vcl::TcxGridDBTableView& v = *De(f).cxGrid2DBTableView1;
      EXPECT_TRUE(v.OptionsBehavior().go_to_next_cell_on_enter);
      // ASSERT, because the Post below needs the row that this edit opens.
      ASSERT_TRUE(v.UserEditNewItemRow(v.GetColumnByFieldName("NUMERO_COURRIER"), "UPS 7"));
      De(f).Q_InvoiceEnvioBanco->Post();
      EXPECT_EQ(Value(linhas + "2401"), "1|UPS 7");
    });
    Desiste(e, d);
  });
  // On a new invoice the first row stores the invoice first.
  Abre(2401, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    d.PageControl1->UserPick("Invoices");
    // The Altera helper does not fit here, as it locates an existing invoice and clicks "Altera
    // Item".
    auto& e = driver_.ExpectForm(kDialogo);
    e.Pick("PageControl1", "Envio de Documentos").Click("b_adiciona");
    e.Run([&](vcl::TCustomForm& f) {
      // Clicking "Inclui Item" on the dispatches has not stored the new invoice yet; that happens
      // when the row posts.
      EXPECT_EQ(Value("SELECT COUNT(*) FROM NAVIR_VEN.INVOICE WHERE NUMERO_INVOICE = '44/EX'"),
                "0");
      db::TQuery& envio = *De(f).Q_InvoiceEnvioBanco;
      envio.FieldByName("NUMERO_COURRIER").SetAsString("TNT 5");
      envio.Post();
      // The new invoice's id is not known in advance, so the subselect finds it by its number.
      EXPECT_EQ(Value(linhas + "(SELECT ID_INVOICE FROM NAVIR_VEN.INVOICE"
                               " WHERE NUMERO_INVOICE = '44/EX')"),
                "1|TNT 5");
    });
    e.Click("B_Sair");
    // Comes last because this click opens the dialog, and the steps queued above are played while
    // it is open.
    d.b_adiciona->Click();
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// Typed as a person does: "Inclui Item", the courier, Enter to the next
// cell, the details, Enter (past the last cell the row is posted), then
// "&Grava".
TEST_F(DialogoInvoiceTest, EnterMovesThroughTheDispatchRowAndStoresIt) {
  Altera(2401, 2401, [&](vcl::ScriptedDriver::Expectation& e, TF_OrdemVendaExportacaoDetalhe&) {
    e.Pick("PageControl1", "Envio de Documentos")
        .Click("b_adiciona")
        .Pick("cxGrid2", "cxGrid2DBTableView1 edit No. Courrier=DHL 9")
        .Key("Enter")
        .Run([&](vcl::TCustomForm& f) {
          vcl::TcxGridDBColumn* coluna = De(f).cxGrid2DBTableView1->FocusedColumn();
          // Stops the callback before a null column is dereferenced below.
          ASSERT_NE(coluna, nullptr);
          EXPECT_EQ(coluna->FieldName(), "DETALHES");
        })
        .Pick("cxGrid2", "cxGrid2DBTableView1 edit Detalhes=Originais")
        .Key("Enter")
        .Click("B_Grava");
  });
  EXPECT_EQ(Value("SELECT NUMERO_COURRIER || '|' || DETALHES FROM NAVIR_VEN.INVOICE_ENVIO_BANCO"
                  " WHERE ID_INVOICE = 2401"),
            "DHL 9|Originais");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// Ctrl+Del in the dispatch grid is the menu's "Exclui": it asks first; under
// the trade-compliance lock it deletes nothing and asks nothing.
TEST_F(DialogoInvoiceTest, CtrlDelInTheDispatchGridAsksAndTheLockDeletesNothing) {
  Exec(
      "INSERT INTO NAVIR_VEN.INVOICE_ENVIO_BANCO (ID_INVOICE_ENVIO_BANCO, ID_INVOICE,"
      " NUMERO_COURRIER, DETALHES) VALUES (2491, 2401, 'FEDEX 1', 'Cópias')");
  // Counts just the row inserted above: "1" while it is kept, "0" once it is deleted.
  const std::string linhas =
      "SELECT COUNT(*) FROM NAVIR_VEN.INVOICE_ENVIO_BANCO WHERE ID_INVOICE_ENVIO_BANCO = 2491";
  // The explicit reference return type matters: without it the lambda would return a copy, and
  // Desiste must go on with the same expectation.
  auto exclui = [](vcl::ScriptedDriver::Expectation& e) -> vcl::ScriptedDriver::Expectation& {
    return e.Pick("PageControl1", "Envio de Documentos")
        .Pick("cxGrid2", "cxGrid2DBTableView1 row 1")
        .Focus("cxGrid2")
        .Key("Ctrl+Del");
  };
  // The lock takes both settings: the integration in use and invoice editing not permitted.
  Exec(
      "UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET UTILIZA_INTEGRACAO_OSGT = 1,"
      " OSGT_PERMITE_EDITAR_INVOICE = 0 WHERE CODIGO_EMPRESA = 1");
  // No confirmation is queued for this round, since the locked grid must not ask.
  Altera(2401, 2401, [&](vcl::ScriptedDriver::Expectation& e, TF_OrdemVendaExportacaoDetalhe& d) {
    Desiste(exclui(e), d);
  });
  EXPECT_EQ(Value(linhas), "1");
  // OSGT_PERMITE_EDITAR_INVOICE stays 0, so switching the integration off is enough to lift the
  // lock.
  Exec(
      "UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET UTILIZA_INTEGRACAO_OSGT = 0"
      " WHERE CODIGO_EMPRESA = 1");
  Altera(2401, 2401, [&](vcl::ScriptedDriver::Expectation& e, TF_OrdemVendaExportacaoDetalhe& d) {
    Desiste(exclui(e), d);
    // Queued after the form's steps but still before the dialog opens, so the answer is in place
    // when Ctrl+Del asks. "No" must keep the row.
    driver_.ExpectDialog(DialogKind::Confirmation, "Deseja excluir registro?").Answer(vcl::mrNo);
  });
  EXPECT_EQ(Value(linhas), "1");
  Altera(2401, 2401, [&](vcl::ScriptedDriver::Expectation& e, TF_OrdemVendaExportacaoDetalhe& d) {
    Desiste(exclui(e), d);
    driver_.ExpectDialog(DialogKind::Confirmation, "Deseja excluir registro?").Answer(vcl::mrYes);
  });
  EXPECT_EQ(Value(linhas), "0");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(DialogoInvoiceTest, TheGeneratedOrdersAreReadOncePerOpening) {
  // Container 2701 names sales order 2701, whose two items its products name
  // too (each once), and a company-2 item; container 2401 names none.
  const char* const kLinhas =
      "MSKU 270100-1|1|2701|3920|101|10000,"
      "MSKU 270100-1|1|2701|3921|102|80,"
      "MSKU 270100-1|2|3920|3922|101|500";
  // Turns the query into one string, fields joined by "|" and rows by ",". It leaves the cursor at
  // the end, so a caller that reads a field afterwards has to call First() again.
  auto linhas = [](Dialogo& x) {
    db::TQuery& q = *x.Q_PedidosGerados;
    std::vector<std::string> v;
    for (q.First(); !q.Eof(); q.Next()) {
      std::string s;
      for (const char* c : {"NUMERO_CONTAINER", "CODIGO_EMPRESA", "SEQUENCIAL_PEDIDO",
                            "SEQUENCIAL_ITEM_PEDIDO", "SEQUENCIAL_PRODUTO", "QUANTIDADE"}) {
        s += (s.empty() ? "" : "|") + q.FieldByName(c).AsString();
      }
      v.push_back(s);
    }
    // Sorting as text makes the comparison independent of the query's order, which is checked
    // separately by issue date. kLinhas is written in this sorted order.
    std::sort(v.begin(), v.end());
    std::string r;
    for (const std::string& s : v) r += (r.empty() ? "" : ",") + s;
    return r;
  };
  // A third item for sales order 2701, inserted while the dialog is open.
  const char* const kNovo =
      "INSERT INTO NAVIR_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO,"
      " SEQUENCIAL_PRODUTO, QUANTIDADE) VALUES (3923, 2701, 102, 5)";
  Abre(2401, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    AlteraNoDetalhe(
        d, 2401, [&](vcl::ScriptedDriver::Expectation& e, TF_OrdemVendaExportacaoDetalhe&) {
          e.Pick("PageControl1", "Pedidos Gerados").Run([&](vcl::TCustomForm& f) {
            EXPECT_EQ(linhas(De(f)), kLinhas);
            // By issue date: sales order 2701 of 18/05 first.
            De(f).Q_PedidosGerados->First();
            EXPECT_EQ(De(f).Q_PedidosGerados->FieldByName("DATA_EMISSAO").AsString(), "18/05/2024");
            Exec(kNovo);
          });
          // Leaves the page and returns to it: the rows must still be the old three although the
          // table now holds a fourth.
          e.Pick("PageControl1", "Geral").Pick("PageControl1", "Pedidos Gerados");
          e.Run([&](vcl::TCustomForm& f) { EXPECT_EQ(linhas(De(f)), kLinhas); });
          Desiste(e, d);
        });
    AlteraNoDetalhe(d, 2401,
                    [&](vcl::ScriptedDriver::Expectation& e, TF_OrdemVendaExportacaoDetalhe&) {
                      e.Pick("PageControl1", "Pedidos Gerados").Run([&](vcl::TCustomForm& f) {
                        // A new opening reads again: the three earlier rows plus item 3923 make 4.
                        EXPECT_EQ(De(f).Q_PedidosGerados->RecordCount(), 4);
                        vcl::TcxGridDBBandedTableView& v = *De(f).cxGrid3DBBandedTableView1;
                        EXPECT_EQ(v.GroupedColumns().size(), 3u);
                        EXPECT_EQ(v.Bands(1).Caption(), "Expedido");
                        EXPECT_FALSE(v.OptionsData().editing);
                      });
                      Desiste(e, d);
                    });
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(DialogoInvoiceTest, TheIntegrationLocksTheDialogUntilAnOrderWithoutIt) {
  // One digit per control, then one per dispatch grid column: five controls and two columns give
  // the seven digits compared below.
  auto estado = [](Dialogo& x) {
    std::string s;
    // The element type is spelled out because the list mixes control classes, from which no common
    // type could be deduced.
    for (const vcl::TControl* c : std::initializer_list<const vcl::TControl*>{
             x.TabSheet1, x.TabSheet2, x.b_adiciona, x.b_exclui, x.B_Grava}) {
      s += c->Enabled() ? "1" : "0";
    }
    for (int i = 0; i < x.cxGrid2DBTableView1->ColumnCount(); ++i) {
      s += x.cxGrid2DBTableView1->Columns(i)->Editing() ? "1" : "0";
    }
    return s;
  };
  Exec(
      "UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET UTILIZA_INTEGRACAO_OSGT = 1,"
      " OSGT_PERMITE_EDITAR_INVOICE = 0 WHERE CODIGO_EMPRESA = 1");
  // Remembers the first opening's dialog; it is compared by address and not dereferenced.
  Dialogo* primeiro = nullptr;
  Altera(2401, 2401, [&](vcl::ScriptedDriver::Expectation& e, TF_OrdemVendaExportacaoDetalhe&) {
    e.Run([&](vcl::TCustomForm& f) {
       primeiro = &De(f);
       EXPECT_EQ(estado(De(f)), "0000000");
     }).Click("B_Sair");
  });
  Exec(
      "UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET UTILIZA_INTEGRACAO_OSGT = 0"
      " WHERE CODIGO_EMPRESA = 1");
  Altera(2401, 2401, [&](vcl::ScriptedDriver::Expectation& e, TF_OrdemVendaExportacaoDetalhe& d) {
    e.Run([&](vcl::TCustomForm& f) {
      // The same dialog object serves both openings, so the lock does not vanish with the form:
      // the second opening has to re-enable the pages, buttons and columns itself.
      EXPECT_EQ(&De(f), primeiro);
      EXPECT_EQ(estado(De(f)), "1111111");
    });
    Desiste(e, d);
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

}  // namespace
}  // namespace orders::testing
