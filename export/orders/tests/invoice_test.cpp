// The invoices of an order: the head office's automatic number, the
// defaults of a new invoice, the checks before a post, the commission
// question, the computed columns and the delete of an invoice with
// containers; each through the order detail and its invoice dialog on the
// demo database.
#include <gtest/gtest.h>

#include <functional>

#include "U_OrdemVendaExportacaoDetalheInvoice.h"
#include "ordem_fixture.h"

namespace orders::testing {
namespace {

using vcl::DialogKind;

const char* const kDialogo = "F_OrdemVendaExportacaoDetalheInvoice";

// Adds the helpers shared by these tests: one scripts a new invoice through its dialog, the others
// query the database, so their results show what was saved rather than what the dataset holds.
class InvoiceTest : public OrdemTest {
 protected:
  // The invoice dialog of the next "Inclui Item": `codigo` runs in it, then
  // "&Grava"; a row the save left in insert is cancelled before leaving.
  // `mensagens` are the dialogs of a refused save, after which the row is
  // cancelled and the dialog left.
  void NovaInvoice(TF_OrdemVendaExportacaoDetalhe& d,
                   const std::function<void(TF_OrdemVendaExportacaoDetalhe&)>& codigo = {},
                   const std::vector<std::pair<DialogKind, std::string>>& mensagens = {}) {
    // The script is queued before the click that opens the dialog. The reference is kept so that a
    // refused save can append its own steps after B_Grava.
    auto& dialogo = driver_.ExpectForm(kDialogo)
                        .Run([&](vcl::TCustomForm&) {
                          // Callers may pass no function, and calling an empty std::function would
                          // throw.
                          if (codigo) codigo(d);
                        })
                        .Click("B_Grava");
    // A refused save leaves the dialog open with the row still in insert, so the script has to
    // cancel the row and leave by B_Sair itself.
    if (!mensagens.empty()) {
      dialogo.Run([&](vcl::TCustomForm&) { d.Q_Invoice->Cancel(); }).Click("B_Sair");
    }
    // The messages are queued in the order given, before the click, because they appear while the
    // click is still running.
    for (const auto& [kind, texto] : mensagens) driver_.ExpectDialog(kind, texto);
    d.b_adiciona->Click();
  }
  // Reads the company's invoice counter from the database as text, which is why the tests compare
  // it with strings such as "44".
  std::string Contador(int empresa) {
    return Value(
        "SELECT ULTIMO_NUMERO_INVOICE FROM NAVIR_VEN.PARAMETRO_EXPORTACAO WHERE CODIGO_EMPRESA = " +
        std::to_string(empresa));
  }
  // Reads one column of the order's invoice with the highest ID_INVOICE. `coluna` is pasted into
  // the SELECT, so it may also be an SQL expression, such as two columns joined by ||. The inner
  // MAX is null for an order without invoices, and then no row matches.
  std::string UltimaInvoice(int ordem, const char* coluna = "NUMERO_INVOICE") {
    return Value(std::string("SELECT ") + coluna +
                 " FROM NAVIR_VEN.INVOICE WHERE ID_INVOICE = (SELECT MAX(ID_INVOICE)"
                 " FROM NAVIR_VEN.INVOICE WHERE ID_ORDEM_VENDA = " +
                 std::to_string(ordem) + ")");
  }
};

// One numbering case. `nome` becomes part of the test's name, so it must be unique and hold just
// letters, digits or underscores; `prepara` is SQL to run first, or null for none; `numero` is the
// number expected on the saved invoice.
struct Numeracao {
  const char* nome;
  int ordem;
  const char* prepara;
  const char* numero;
};

class NumeracaoTest : public InvoiceTest, public ::testing::WithParamInterface<Numeracao> {};

// Company 1's counter is 41 and 42/EX, 43/EX are taken; company 2 is a
// branch of company 1 with its own counter 7 and suffix 'BR', and numbers
// automatically.
TEST_P(NumeracaoTest, ANewInvoiceTakesTheHeadOfficesNextFreeNumber) {
  const Numeracao& c = GetParam();
  // The data is changed before the order is opened, so that the detail works with the changed
  // parameters from the start.
  if (c.prepara != nullptr) Exec(c.prepara);
  Abre(c.ordem, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    d.PageControl1->UserPick("Invoices");
    NovaInvoice(d, [](TF_OrdemVendaExportacaoDetalhe& d) {
      auto* dialogo = d.dlgInvoice.Get();
      // During the insert the number is locked and still null: it is given by the save, not when
      // the row is created.
      EXPECT_TRUE(vcl::FindRequired<vcl::TDBEdit>(*dialogo, "DBEdit3")->ReadOnly());
      EXPECT_TRUE(d.Q_Invoice->FieldByName("NUMERO_INVOICE").IsNull());
    });
    // After the save the dataset itself holds the number, without being reopened, and nothing is
    // left to apply.
    EXPECT_EQ(d.Q_Invoice->FieldByName("NUMERO_INVOICE").AsString(), c.numero);
    EXPECT_FALSE(d.Q_Invoice->UpdatesPending());
  });
  EXPECT_EQ(UltimaInvoice(c.ordem), c.numero);
  // The counter goes from 41 past the taken 42 and 43 to 44. It is company 1's counter that moves
  // for the branch's order 2406 too, so company 2's stays at 7.
  EXPECT_EQ(Contador(1), "44");
  EXPECT_EQ(Contador(2), "7");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// EmptySuffix clears the suffix and cuts the stored numbers to their first two characters (42/EX
// becomes 42), so that the bare numbers still collide and the result is 44. BranchOrder expects
// the head office's /EX, not the branch's BR.
INSTANTIATE_TEST_SUITE_P(
    Casos, NumeracaoTest,
    ::testing::Values(
        Numeracao{"Suffix", 2401, nullptr, "44/EX"},
        Numeracao{"EmptySuffix", 2401,
                  "BEGIN UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET SUFIXO_NUMERACAO_INVOICE = NULL"
                  " WHERE CODIGO_EMPRESA = 1; UPDATE NAVIR_VEN.INVOICE SET NUMERO_INVOICE ="
                  " SUBSTR(NUMERO_INVOICE, 1, 2) WHERE ID_INVOICE IN (2701, 2702); COMMIT; END;",
                  "44"},
        Numeracao{"BranchOrder", 2406, nullptr, "44/EX"}),
    [](const ::testing::TestParamInfo<Numeracao>& info) { return std::string(info.param.nome); });

// A number drawn by a save that is then refused is not given back: the first attempt uses up 44,
// so the invoice that does save gets 45/EX.
TEST_F(InvoiceTest, ARefusedInvoiceKeepsItsNumberTaken) {
  Abre(2401, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    d.PageControl1->UserPick("Invoices");
    const int antes = d.Q_Invoice->RecordCount();
    // Broker 2402 is inactive.
    NovaInvoice(d,
                [](TF_OrdemVendaExportacaoDetalhe& d) {
                  // The code is set on the dataset directly; the check on the broker comes with
                  // B_Grava, which answers with the error below.
                  d.Q_Invoice->FieldByName("CODIGO_DESPACHANTE").SetAsFloat(2402);
                },
                {{DialogKind::Error,
                  "Atenção! Esse Despachante encontra-se inativado no Sistema. Verificar o "
                  "Cadastro de Entidades! "}});
    // The cancelled row is gone from the dataset, yet the counter has already moved from 41 to 44.
    // A test that expected the counter to roll back with the row would fail here.
    EXPECT_EQ(d.Q_Invoice->RecordCount(), antes);
    EXPECT_EQ(Contador(1), "44");
    NovaInvoice(d);
  });
  EXPECT_EQ(UltimaInvoice(2401), "45/EX");
  EXPECT_EQ(Contador(1), "45");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// With automatic numbering off, the number starts as the order's reference and stays open to
// editing, and the save keeps it as it stands.
TEST_F(InvoiceTest, WithoutNumberingTheOrdersReferenceIsEditable) {
  // The switch is turned off for company 2, the order's own company, while company 1's row is left
  // alone. So the order's company decides whether to number automatically, although the counter
  // used is the head office's.
  Exec(
      "UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET NUMERACAO_AUTOMATICA_INVOICE = 0"
      " WHERE CODIGO_EMPRESA = 2");
  Abre(2406, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    NovaInvoice(d, [](TF_OrdemVendaExportacaoDetalhe& d) {
      auto* dialogo = d.dlgInvoice.Get();
      EXPECT_FALSE(vcl::FindRequired<vcl::TDBEdit>(*dialogo, "DBEdit3")->ReadOnly());
      EXPECT_EQ(d.Q_Invoice->FieldByName("NUMERO_INVOICE").AsString(), "FS-2406");
    });
  });
  EXPECT_EQ(UltimaInvoice(2406), "FS-2406");
  // Company 1's counter is still at its starting 41: no number was drawn.
  EXPECT_EQ(Contador(1), "41");
}

TEST_F(InvoiceTest, AHeadOfficeWithoutParametersStopsThePostNamingIt) {
  // Company 2 keeps its own parameters, with automatic numbering on. The save therefore gets as
  // far as looking for company 1's counter, and the message must name company 1 rather than the
  // order's company.
  Exec("DELETE FROM NAVIR_VEN.PARAMETRO_EXPORTACAO WHERE CODIGO_EMPRESA = 1");
  Abre(2406, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    NovaInvoice(d, {},
                {{DialogKind::Error,
                  "Não há parâmetros de exportação da empresa 1 (matriz da ordem de venda) "
                  "para numerar a invoice."}});
  });
  // The post is refused as a whole: no invoice without a number is left behind.
  EXPECT_EQ(Value("SELECT COUNT(*) FROM NAVIR_VEN.INVOICE WHERE ID_ORDEM_VENDA = 2406"), "0");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// Three invoices are added in a row, with the data changed by SQL between them, so that each
// dialog shows where its defaults came from: the proforma for the first two, the last invoice for
// the third.
TEST_F(InvoiceTest, TheFirstInvoiceTakesTheProformasPortsTheNextTheLastInvoicesTransport) {
  // Order 2402 has commission type 'S': no agent needed.
  Exec("UPDATE NAVIR_VEN.ORDEM_VENDA SET CODIGO_AGENTE = NULL WHERE ID_ORDEM_VENDA = 2402");
  // The dialog then takes the company's default agent without asking.
  Exec(
      "UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET CODIGO_AGENTE_PADRAO = 1 WHERE CODIGO_EMPRESA = "
      "1");
  Abre(2402, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    NovaInvoice(d, [](TF_OrdemVendaExportacaoDetalhe& d) {
      db::TQuery& i = *d.Q_Invoice;
      EXPECT_EQ(i.FieldByName("PORTO_ORIGEM").AsString(), "2701");
      EXPECT_EQ(i.FieldByName("DESC_PORTO_ORIGEM").AsString(), "Paranaguá");
      EXPECT_EQ(i.FieldByName("DESC_PORTO_DESTINO").AsString(), "Xangai");
      EXPECT_EQ(i.FieldByName("MODO_TRANSPORTE").AsString(), "M");
      EXPECT_EQ(i.FieldByName("CODIGO_EMPRESA_FATURAMENTO").AsString(), "1");
    });
    // Without a carrier the last invoice is not copied: the proforma's ports.
    Exec("UPDATE NAVIR_VEN.PORTO SET DESCRICAO = 'Paranaguá (PR)' WHERE SEQUENCIAL_PORTO = 2701");
    // Port 2 and mode 'A' are markers: if the saved invoice were copied in spite of its missing
    // carrier, the next dialog would show them instead of 2701 and 'M'.
    Exec(
        "UPDATE NAVIR_VEN.INVOICE SET PORTO_ORIGEM = 2, MODO_TRANSPORTE = 'A'"
        " WHERE ID_ORDEM_VENDA = 2402");
    NovaInvoice(d, [](TF_OrdemVendaExportacaoDetalhe& d) {
      EXPECT_EQ(d.Q_Invoice->FieldByName("PORTO_ORIGEM").AsString(), "2701");
      EXPECT_EQ(d.Q_Invoice->FieldByName("MODO_TRANSPORTE").AsString(), "M");
    });
    // Just the newest invoice gets a carrier and bank details. The first keeps port 2 and mode
    // 'A', so copying from the wrong invoice would show in the next dialog.
    Exec(
        "UPDATE NAVIR_VEN.INVOICE SET ID_COMPANHIA_TRANSPORTE = 2701, DADOS_BANCO = 'Conta 1'"
        " WHERE ID_INVOICE = (SELECT MAX(ID_INVOICE) FROM NAVIR_VEN.INVOICE"
        " WHERE ID_ORDEM_VENDA = 2402)");
    NovaInvoice(d, [](TF_OrdemVendaExportacaoDetalhe& d) {
      db::TQuery& i = *d.Q_Invoice;
      EXPECT_EQ(i.FieldByName("PORTO_ORIGEM").AsString(), "2701");
      EXPECT_EQ(i.FieldByName("MODO_TRANSPORTE").AsString(), "M");
      // The carrier and the bank details were written to the last invoice alone, so finding them
      // here proves that it was the source.
      EXPECT_EQ(i.FieldByName("COMPANHIA_TRANSPORTE").AsString(), "Oceanic Lines");
      EXPECT_EQ(i.FieldByName("DADOS_BANCO").AsString(), "Conta 1");
      // The port was renamed after the first invoice was made, so the new text shows that the
      // description was not kept from before the change.
      EXPECT_EQ(i.FieldByName("DESC_PORTO_ORIGEM").AsString(), "Paranaguá (PR)");
    });
  });
  // One invoice for each of the three dialogs; the order had none before.
  EXPECT_EQ(Value("SELECT COUNT(*) FROM NAVIR_VEN.INVOICE WHERE ID_ORDEM_VENDA = 2402"), "3");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// Order 2653 names no proforma number: its first invoice has no ports,
// whatever proforma the order shown before it read.
TEST_F(InvoiceTest, AFirstInvoiceTakesNoPortsFromTheOrderShownBefore) {
  Exec("UPDATE NAVIR_VEN.ORDEM_VENDA SET CODIGO_AGENTE = NULL WHERE ID_ORDEM_VENDA = 2402");
  Exec(
      "UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET CODIGO_AGENTE_PADRAO = 1 WHERE CODIGO_EMPRESA = "
      "1");
  Abre(2402, [&](TF_OrdemVendaExportacaoDetalhe& d) { NovaInvoice(d); });
  // The precondition of the test: the first order really did supply a port. Otherwise the null
  // ports expected for order 2653 would prove nothing about values carried over.
  ASSERT_EQ(UltimaInvoice(2402, "PORTO_ORIGEM"), "2701");
  Abre(2653, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    d.PageControl1->UserPick("Invoices");
    NovaInvoice(d, [](TF_OrdemVendaExportacaoDetalhe& d) {
      EXPECT_TRUE(d.Q_Invoice->FieldByName("PORTO_ORIGEM").IsNull());
      EXPECT_TRUE(d.Q_Invoice->FieldByName("DESC_PORTO_DESTINO").IsNull());
    });
  });
  // Oracle joins a null as an empty string, so a lone separator means that both ports were saved
  // as null.
  EXPECT_EQ(UltimaInvoice(2653, "PORTO_ORIGEM || '|' || PORTO_DESTINO"), "|");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// The name is expected without the company number in front, unlike the order list, whose company
// box shows "(01) Frigorífico Demonstração Ltda".
TEST_F(InvoiceTest, ANewInvoiceNamesItsBillingCompanyWithThePlainName) {
  const char* const nome = "Frigorífico Demonstração Ltda";
  Abre(2401, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    d.PageControl1->UserPick("Invoices");
    NovaInvoice(d, [&](TF_OrdemVendaExportacaoDetalhe& d) {
      EXPECT_EQ(d.Q_Invoice->FieldByName("DESC_EMPRESA_FATURAMENTO").AsString(), nome);
    });
    // Read back, the join gives the same name.
    d.Q_Invoice->Close();
    // Reopening replaces the value set during the insert by the one the query reads. Last() then
    // relies on the new invoice being the final row.
    d.Q_Invoice->Open();
    d.Q_Invoice->Last();
    EXPECT_EQ(d.Q_Invoice->FieldByName("DESC_EMPRESA_FATURAMENTO").AsString(), nome);
  });
  EXPECT_EQ(UltimaInvoice(2401, "CODIGO_EMPRESA_FATURAMENTO"), "1");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(InvoiceTest, TheToolbarFocusesTheGridAndDeletesTheSelectedInvoices) {
  // Order 2403 has invoices 42/EX and 43/EX, without containers.
  Abre(2403, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    d.PageControl1->UserPick("Invoices");
    // The clicks below address rows 0 and 1, so both must exist. Inside the lambda a failed ASSERT
    // leaves just the lambda, and the checks after Abre still run.
    ASSERT_EQ(d.Q_Invoice->RecordCount(), 2);
    vcl::TcxGridDBColumn* numero = d.DTVInvoice->GetColumnByFieldName("NUMERO_INVOICE");
    d.DTVInvoice->UserCellClick(0, numero);
    // Ctrl adds the second row to the selection; a plain click would replace the first.
    d.DTVInvoice->UserCellClick(1, numero, vcl::TShiftState::Ctrl);
    // A single question is queued for the two selected invoices: the delete asks once, not once
    // per row.
    driver_.ExpectDialog(DialogKind::Confirmation, "Deseja excluir registro?").Answer(vcl::mrYes);
    d.b_exclui->Click();
    EXPECT_TRUE(d.Q_Invoice->IsEmpty());
    EXPECT_FALSE(d.Q_Invoice->UpdatesPending());
  });
  EXPECT_EQ(Value("SELECT COUNT(*) FROM NAVIR_VEN.INVOICE WHERE ID_ORDEM_VENDA = 2403"), "0");
  // A new invoice: the grid has the focus while its dialog is open.
  Abre(2401, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    d.PageControl1->UserPick("Invoices");
    // The focus is moved off the grid first, so that finding it there later is the work of the add
    // button. CanFocus is asked because SetFocus raises an error on a control that cannot take the
    // focus.
    if (d.DBEdit1->CanFocus()) d.DBEdit1->SetFocus();
    NovaInvoice(d, [](TF_OrdemVendaExportacaoDetalhe& d) {
      ASSERT_NE(d.ActiveControl(), nullptr);
      EXPECT_EQ(d.ActiveControl()->Name(), "cxGrid1");
    });
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// The tab's context menu belongs to the grid: each shortcut, pressed while
// the grid has the focus, does what its button does. Order 3401's sea
// invoice holds MSKU3401001 (row 1, local, not released) and MSKU3401002
// (row 2, warehouse); questions are answered "No", dialogs left unchanged.
TEST_F(InvoiceTest, TheMenusShortcutsActWhileTheGridHasTheFocus) {
  // One shortcut on one picked row. Exactly one of `pergunta` and `form` is set, and the loop
  // chooses what to expect by testing `pergunta`. `sai` defaults to B_Sair; the move and copy
  // forms override it with SpeedButton1.
  struct Caso {
    const char* tecla;
    const char* linha;     // picked in cxGrid1
    const char* pergunta;  // the question the key asks, or
    const char* form;      // the form it opens, left by `sai`
    const char* sai = "B_Sair";
  };
  const char* const kMover = "F_OrdemVendaExportacaoDetalheMoverContainer";
  const char* const kCopiar = "F_OrdemVendaExportacaoDetalheCopiarContainer";
  const Caso casos[] = {
      {"Alt+Enter", "DTVInvoice row 1", nullptr, kDialogo},
      {"Alt+Enter", "DTVContainer row 2", nullptr, "F_OrdemVendaExportacaoDetalheContainer"},
      {"Ins", "DTVInvoice row 1", nullptr, kDialogo},
      {"Ctrl+Del", "DTVInvoice row 1", "Deseja excluir registro?", nullptr},
      {"Ctrl+E", "DTVContainer row 1", "Deseja liberar para expedição o container MSKU3401001 ?",
       nullptr},
      {"Ctrl+F", "DTVContainer row 2",
       "Deseja liberar para o faturamento o container MSKU3401002 ?", nullptr},
      {"Ctrl+M", "DTVContainer row 2", nullptr, kMover, "SpeedButton1"},
      {"Ctrl+O", "DTVContainer row 2", nullptr, kCopiar, "SpeedButton1"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.tecla) + " on " + c.linha);
    Vai(3401);
    // Queues the steps for the order detail; nothing runs yet. The invoice row is expanded before
    // the pick, because the container rows lie beneath it.
    Detalhe()
        .Pick("PageControl1", "Invoices")
        .Pick("cxGrid1", "DTVInvoice expand 1")
        .Pick("cxGrid1", c.linha)
        .Focus("cxGrid1")
        .Key(c.tecla)
        .Run([&](vcl::TCustomForm&) {
          // The order may be in edit at this point; cancelling it lets the detail close with the
          // order unchanged.
          if (T().State() == db::dsEdit) T().Cancel();
        })
        .Click("B_Sair");
    // What the key brings up is queued after the detail's own script but before anything is
    // opened, since it appears in the middle of that script.
    if (c.pergunta != nullptr) {
      driver_.ExpectDialog(DialogKind::Confirmation, c.pergunta).Answer(vcl::mrNo);
    } else {
      driver_.ExpectForm(c.form)
          .Run([&](vcl::TCustomForm&) {
            // Which dataset is in edit or insert depends on the form the key opened, so both are
            // checked and whatever is open is cancelled.
            for (db::TDataSet* ds : {static_cast<db::TDataSet*>(D().Q_Invoice.get()),
                                     static_cast<db::TDataSet*>(D().Q_Container.get())}) {
              if (ds->State() != db::dsBrowse) ds->Cancel();
            }
          })
          .Click(c.sai);
    }
    // This click opens the detail and sets the queued scripts going.
    Faz(vcl::ui::Click("B_Altera"));
    // Nothing may be left in the queue: a shortcut that did nothing would leave its question or
    // form waiting here.
    EXPECT_FALSE(driver_.Pending());
  }
  // Ctrl+Del was answered "No" and the row from Ins was cancelled, so the order still has its two
  // invoices.
  EXPECT_EQ(Value("SELECT COUNT(*) FROM NAVIR_VEN.INVOICE WHERE ID_ORDEM_VENDA = 3401"), "2");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(InvoiceTest, AnOrderWithCommissionNeedsAnAgentForAnInvoice) {
  Exec("UPDATE NAVIR_VEN.ORDEM_VENDA SET CODIGO_AGENTE = NULL WHERE ID_ORDEM_VENDA = 2401");
  Abre(2401, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    d.PageControl1->UserPick("Invoices");
    driver_.ExpectDialog(DialogKind::Information,
                         "Para inserir uma Invoice é necessário informar um Agente na Ordem de "
                         "Venda para calcular comissão.");
    d.b_adiciona->Click();
    // The message comes before any insert: no row was opened, and the counter checked below has
    // not moved from 41.
    EXPECT_EQ(d.Q_Invoice->State(), db::dsBrowse);
  });
  EXPECT_EQ(Contador(1), "41");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(InvoiceTest, ACommissionChangeOnAnInvoicedContainerAsks) {
  // Invoice 2401 of order 2401 has container 2701 of invoiced sales order 2701.
  Abre(2401, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    d.PageControl1->UserPick("Invoices");
    // The dialogs edit the current row, so the test cannot go on unless this invoice is the one
    // selected.
    ASSERT_TRUE(d.Q_Invoice->Locate("ID_INVOICE", db::Variant(2401.0)));
    // Opens the invoice dialog, sets one field and saves. With `pergunta` the commission question
    // is answered "No"; the save is then called off with a second message, and the dialog, still
    // open, has to be left by B_Sair.
    auto altera = [&](const char* campo, const char* valor, bool pergunta) {
      auto& dialogo =
          driver_.ExpectForm(kDialogo)
              .Run([&](vcl::TCustomForm&) { d.Q_Invoice->FieldByName(campo).SetAsString(valor); })
              .Click("B_Grava");
      if (pergunta) {
        dialogo.Click("B_Sair");
        driver_.ExpectDialog(DialogKind::Confirmation, "Deseja calcular comissão?")
            .Answer(vcl::mrNo);
        driver_.ExpectDialog(DialogKind::Confirmation, "Operação cancelada pelo Usuário");
      }
      d.b_modifica->Click();
    };
    // A change to the remarks goes through without a question, which ties the question to the
    // commission and not to just any edit of the invoice.
    altera("OBSERVACAO", "Carga paletizada", false);
    EXPECT_EQ(Value("SELECT OBSERVACAO FROM NAVIR_VEN.INVOICE WHERE ID_INVOICE = 2401"),
              "Carga paletizada");
    altera("PERCENTUAL_COMISSAO", "3", true);
    // Answering "No" drops the edit: the field is back from 3 to 2.5, and the query below finds
    // the same in the database.
    EXPECT_EQ(d.Q_Invoice->FieldByName("PERCENTUAL_COMISSAO").AsFloat(), 2.5);
  });
  // Multiplying by 10 makes a whole number, 25 for 2.5, so the text does not depend on the
  // session's decimal separator.
  EXPECT_EQ(Value("SELECT TO_CHAR(PERCENTUAL_COMISSAO * 10) FROM NAVIR_VEN.INVOICE"
                  " WHERE ID_INVOICE = 2401"),
            "25");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(InvoiceTest, TheCommissionQuestionFollowsTheInvoicedContainerNotItsSalesOrder) {
  struct Caso {
    const char* nome;
    const char* prepara;
    bool pergunta;
  };
  // Invoice 2401: container 2401 invoiced ('F', no sales order), container
  // 2701 not invoiced, with invoiced sales order 2701.
  const Caso casos[] = {
      {"invoiced container, open sales order",
       "UPDATE NAVIR_VEN.PEDIDO SET SITUACAO = 'A' WHERE SEQUENCIAL_PEDIDO = 2701", true},
      {"no invoiced container, invoiced sales order",
       "UPDATE NAVIR_VEN.CONTAINER SET SITUACAO = NULL WHERE ID_CONTAINER = 2401", false},
  };
  // Both cases write the same 3 percent. With the question it is declined and 2.5 stays; without
  // it 3 is saved. The saving case must come last, since the percentage is not put back between
  // cases.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    Exec(c.prepara);
    Abre(2401, [&](TF_OrdemVendaExportacaoDetalhe& d) {
      d.PageControl1->UserPick("Invoices");
      ASSERT_TRUE(d.Q_Invoice->Locate("ID_INVOICE", db::Variant(2401.0)));
      auto& dialogo = driver_.ExpectForm(kDialogo)
                          .Run([&](vcl::TCustomForm&) {
                            d.Q_Invoice->FieldByName("PERCENTUAL_COMISSAO").SetAsString("3");
                          })
                          .Click("B_Grava");
      if (c.pergunta) {
        dialogo.Click("B_Sair");
        driver_.ExpectDialog(DialogKind::Confirmation, "Deseja calcular comissão?")
            .Answer(vcl::mrNo);
        driver_.ExpectDialog(DialogKind::Confirmation, "Operação cancelada pelo Usuário");
      }
      d.b_modifica->Click();
    });
    EXPECT_EQ(Value("SELECT TO_CHAR(PERCENTUAL_COMISSAO * 10) FROM NAVIR_VEN.INVOICE"
                    " WHERE ID_INVOICE = 2401"),
              c.pergunta ? "25" : "30");
    // Undoes the case's change. The second case needs sales order 2701 invoiced again, or it would
    // not show that an invoiced sales order alone raises no question.
    Exec("UPDATE NAVIR_VEN.PEDIDO SET SITUACAO = 'F' WHERE SEQUENCIAL_PEDIDO = 2701");
    Exec("UPDATE NAVIR_VEN.CONTAINER SET SITUACAO = 'F' WHERE ID_CONTAINER = 2401");
  }
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(InvoiceTest, TheInvoiceRowCarriesItsValuesAndDescriptions) {
  Abre(2401, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    db::TQuery& i = *d.Q_Invoice;
    ASSERT_TRUE(i.Locate("ID_INVOICE", db::Variant(2401.0)));
    // Containers 2401 (2800) and 2701 (1500); shipped 9990.45 kg at 5.8 and
    // 80 units at 12, each rounded to cents; the note of sales order 2701.
    EXPECT_DOUBLE_EQ(i.FieldByName("VALOR_FRETE").AsFloat(), 4300);
    // 9990.45 × 5.8 = 57944.61 and 80 × 12 = 960, together 58904.61. The kilos are the shipped
    // ones, not the 10000 planned.
    EXPECT_DOUBLE_EQ(i.FieldByName("VALOR_MOEDA_VENDA").AsFloat(), 57944.61 + 960);
    EXPECT_DOUBLE_EQ(i.FieldByName("VALOR_MOEDA_NACIONAL").AsFloat(), 290000);
    EXPECT_EQ(i.FieldByName("DESC_MODO_TRANSPORTE").AsString(), "Marítimo");
    EXPECT_EQ(i.FieldByName("VALOR_MOEDA_VENDA").DisplayText(), "58.904,61");
  });
  // The switch changes where the freight comes from: the products' own values, 1000 + 40 = 1040,
  // replace the containers' 2800 + 1500 = 4300.
  Exec(
      "UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET UTILIZA_VALOR_BASE_FOB = 1"
      " WHERE CODIGO_EMPRESA = 1");
  Abre(2401, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    ASSERT_TRUE(d.Q_Invoice->Locate("ID_INVOICE", db::Variant(2401.0)));
    // The products' freight: 10000 × 0.1 + 80 × 0.5.
    EXPECT_DOUBLE_EQ(d.Q_Invoice->FieldByName("VALOR_FRETE").AsFloat(), 1040);
  });
}

// Follows two sets of totals: those the query computes and those RecalculaTotalInvoice puts on the
// grid. They differ because the first counts shipped kilos and the second planned ones, and Edit
// is what brings the recalculated ones into the dataset.
TEST_F(InvoiceTest, RecalculatedTotalsShowOnTheGridUntilTheNextEditCarriesThem) {
  // Invoice 2401: container 2401 (freight 2800, no products) and 2701
  // (freight 1500; 10000 kg planned at 5.8 and 80 units at 12, the note of
  // sales order 2701 at 290000). A product written by SQL: 10 units at 7.
  Exec(
      "INSERT INTO NAVIR_VEN.CONTAINER_PRODUTO (ID_CONTAINER_PRODUTO, ID_CONTAINER, QUANTIDADE,"
      " VALOR, VALOR_FRETE) VALUES (2791, 2401, 10, 7, 1)");
  Exec("UPDATE NAVIR_VEN.INVOICE SET VALOR_TAXA_CAMBIO = 5 WHERE ID_INVOICE = 2401");
  Abre(2401, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    d.PageControl1->UserPick("Invoices");
    ASSERT_TRUE(d.Q_Invoice->Locate("ID_INVOICE", db::Variant(2401.0)));
    vcl::TcxGridDBTableView& v = *d.DTVInvoice;
    // Reads the value the grid holds for its first row, which is invoice 2401 here, and not the
    // dataset's field.
    auto mostrado = [&](const char* campo) {
      return v.DataValue(0, v.GetColumnByFieldName(campo)->Index()).AsDouble();
    };
    d.RecalculaTotalInvoice();
    // 10000 kg × 5.8 = 58000, plus 80 × 12 = 960, plus 10 × 7 = 70 for the inserted product, makes
    // 59030.
    EXPECT_DOUBLE_EQ(mostrado("VALOR_MOEDA_VENDA"), 58000 + 960 + 70);
    // While the note exists its amount counts: the exchange rate of 5 would give 295150 instead.
    EXPECT_DOUBLE_EQ(mostrado("VALOR_MOEDA_NACIONAL"), 290000);
    // The containers' freight, 2800 + 1500; the inserted product's own freight of 1 is not added.
    EXPECT_DOUBLE_EQ(mostrado("VALOR_FRETE"), 4300);
    // The dataset keeps its own columns until the row is edited.
    EXPECT_DOUBLE_EQ(d.Q_Invoice->FieldByName("VALOR_MOEDA_VENDA").AsFloat(), 57944.61 + 960 + 70);
    // The settled exchange movement names the note: it lets it go first.
    Exec(
        "UPDATE NAVIR_FIN.MOVIMENTO_CONTRATO_CAMBIO SET SEQUENCIAL_NOTA_SAIDA = NULL"
        " WHERE SEQUENCIAL_NOTA_SAIDA = 2701");
    Exec("DELETE FROM NAVIR_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 2701");
    d.RecalculaTotalInvoice();
    // With the note gone, the national value falls back to the total times the invoice's rate:
    // 59030 × 5 = 295150.
    EXPECT_DOUBLE_EQ(mostrado("VALOR_MOEDA_NACIONAL"), 59030 * 5.0);
    // Edit copies the recalculated totals into the row, so a save from here would carry them.
    d.Q_Invoice->Edit();
    EXPECT_DOUBLE_EQ(d.Q_Invoice->FieldByName("VALOR_MOEDA_VENDA").AsFloat(), 59030);
    EXPECT_DOUBLE_EQ(d.Q_Invoice->FieldByName("VALOR_MOEDA_NACIONAL").AsFloat(), 59030 * 5.0);
    EXPECT_DOUBLE_EQ(d.Q_Invoice->FieldByName("VALOR_FRETE").AsFloat(), 4300);
    // Container 2701's sales order is invoiced: the billing company is locked.
    auto* dialogo = d.dlgInvoice.Get();
    EXPECT_FALSE(dialogo->DBEdit10->Enabled());
    EXPECT_EQ(dialogo->DBEdit10->Color(), vcl::clMenu);
    EXPECT_FALSE(dialogo->SpeedButton4->Enabled());
    // The row is put back to browse, so the test leaves no edit open when the detail closes.
    d.Q_Invoice->Cancel();
  });
}

TEST_F(InvoiceTest, AnInvoiceWithContainersStaysAndTheNextSaves) {
  Abre(2401, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    d.PageControl1->UserPick("Invoices");
    ASSERT_TRUE(d.Q_Invoice->Locate("ID_INVOICE", db::Variant(2401.0)));
    driver_.ExpectDialog(DialogKind::Confirmation, "Deseja excluir registro?").Answer(vcl::mrYes);
    // The refusal may reach the test as an exception from the click or already be recorded in
    // errors_; the catch brings both to the same list.
    try {
      d.b_exclui->Click();
    } catch (const std::exception& e) {
      errors_.push_back(e.what());
    }
    ASSERT_EQ(errors_.size(), 1u);
    // ORA-02292 is Oracle's integrity error for a row that still has child records, here the
    // invoice's containers.
    EXPECT_NE(errors_[0].find("ORA-02292"), std::string::npos) << errors_[0];
    // The expected error is removed, so the empty list checked at the end covers what follows.
    errors_.clear();
    EXPECT_TRUE(d.Q_Invoice->Locate("ID_INVOICE", db::Variant(2401.0)));
    // The failed delete must not stay pending, or it would be sent again with the next save. The
    // new invoice below shows that saving still works.
    EXPECT_FALSE(d.Q_Invoice->UpdatesPending());
    NovaInvoice(d);
  });
  // The invoice that could not be deleted plus the new one.
  EXPECT_EQ(Value("SELECT COUNT(*) FROM NAVIR_VEN.INVOICE WHERE ID_ORDEM_VENDA = 2401"), "2");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

}  // namespace
}  // namespace orders::testing
