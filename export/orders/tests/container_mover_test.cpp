// Moving and copying the order detail's current container on the demo
// database: order 3401's sea invoice 3401 ("FD-3401/A") holds container
// 3550 with lines 3550 and 3551 (criterion 3550 on line 3551); its air
// invoice 3402 is "FD-3401/B"; order 2401's invoice 2401 is "0041/EX".
// Test-only invoices 3600-3602 (order 2401) share numbers with others.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "U_OrdemVendaExportacaoDetalheCopiarContainer.h"
#include "U_OrdemVendaExportacaoDetalheMoverContainer.h"
#include "U_PesquisaGlobal5.h"
#include "detail/destino_container.h"
#include "ordem_fixture.h"
#include "vcl/types.h"

namespace orders::testing {
namespace {

using vcl::DialogKind;
using Mover = TF_OrdemVendaExportacaoDetalheMoverContainer;
using Copiar = TF_OrdemVendaExportacaoDetalheCopiarContainer;

// The fixture drives the move and copy dialogs through a script. A test queues the forms and
// messages it expects, then clicks a button of the order detail, and the queued steps run while
// the dialog is open, so an expectation has to be queued before the click that needs it. Results
// are mostly read back from the tables with SQL, which checks what was stored and not only what
// the grids show.
class ContainerMoverTest : public OrdemTest {
 protected:
  // Order 3401's invoices tab on invoice 3401 and container `container`.
  void NoContainer(int container,
                   const std::function<void(TF_OrdemVendaExportacaoDetalhe&)>& codigo) {
    // A failed ASSERT_TRUE in here leaves only this lambda: codigo is then skipped, but the
    // statements after NoContainer in the test still run.
    Abre(3401, [&](TF_OrdemVendaExportacaoDetalhe& d) {
      d.PageControl1->UserPick("Invoices");
      ASSERT_TRUE(d.Q_Invoice->Locate("ID_INVOICE", db::Variant(3401.0)));
      ASSERT_TRUE(d.Q_Container->Locate("ID_CONTAINER", db::Variant(double(container))));
      codigo(d);
    });
  }
  // The number goes into the SQL text between quotes as it is, so it must not contain a single
  // quote itself. The same number may be given to several invoices, which the shared number test
  // relies on.
  void Invoice(int id, const char* numero, int ordem) {
    Exec(
        "INSERT INTO NAVIR_VEN.INVOICE (ID_INVOICE, NUMERO_INVOICE, ID_ORDEM_VENDA,"
        " MODO_TRANSPORTE, CODIGO_EMPRESA_FATURAMENTO) VALUES (" +
        std::to_string(id) + ", '" + numero + "', " + std::to_string(ordem) + ", 'M', 1)");
  }
  // Reads the stored row, not the dialog's dataset, and returns the key as text, so it is compared
  // with "3402" and not with a number.
  std::string InvoiceDe(int container) {
    return Value("SELECT ID_INVOICE FROM NAVIR_VEN.CONTAINER WHERE ID_CONTAINER = " +
                 std::to_string(container));
  }
  // The invoice number put in the edit (typing would add to its text).
  static std::function<void(vcl::TCustomForm&)> Numero(std::string numero) {
    // The number is captured by value because the step runs later, when the dialog is shown and
    // Numero has long returned. The cast goes to the base that both dialogs share, so the same
    // step serves Mover and Copiar; another form would make it throw std::bad_cast.
    return [numero](vcl::TCustomForm& f) {
      dynamic_cast<embarque::DestinoContainer&>(f).edInvoice->SetText(numero);
    };
  }
  // The copies of container 3550, whose mark is "MK-COPIA".
  static std::string Novos() {
    // This is the text of a subquery, not a list of keys, so it is evaluated again in each
    // statement that embeds it. It finds copies only if the test gave container 3550 the mark
    // before copying, since they inherit it; 3550 carries the mark too and is left out by its key.
    return "(SELECT ID_CONTAINER FROM NAVIR_VEN.CONTAINER WHERE MARCA = 'MK-COPIA'"
           " AND ID_CONTAINER <> 3550)";
  }
  // Counts the whole table, so a stray copy is noticed whichever invoice it lands under.
  std::string Containers() { return Value("SELECT COUNT(*) FROM NAVIR_VEN.CONTAINER"); }
  // Puts the form name together from its middle part: "Mover" gives
  // "F_OrdemVendaExportacaoDetalheMoverContainer". The expectation comes back by reference so that
  // steps can be chained to it.
  vcl::ScriptedDriver::Expectation& Dialogo(const char* nome) {
    return driver_.ExpectForm(std::string("F_OrdemVendaExportacaoDetalhe") + nome + "Container");
  }
};

TEST_F(ContainerMoverTest, TheButtonsAndMenuItemsOpenTheDialogsOnTheirShortcuts) {
  NoContainer(3550, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    EXPECT_EQ(d.b_MoverContainer->Hint(), "Mover container para outra invoice");
    EXPECT_EQ(d.b_CopiarContainer->Hint(), "Copiar container");
    EXPECT_EQ(d.MoverContainer1->Caption(), "Mover Container");
    EXPECT_EQ(d.CopiarContainer1->Caption(), "Copiar Container");
    EXPECT_EQ(d.MoverContainer1->ShortCut(), vcl::TextToShortCut("Ctrl+M"));
    EXPECT_EQ(d.CopiarContainer1->ShortCut(), vcl::TextToShortCut("Ctrl+O"));
    // This showing leaves "XYZ" in the edit and closes by SpeedButton1. That text is what gives
    // the next showing's check for an empty edit its meaning.
    Dialogo("Mover")
        .Run([&](vcl::TCustomForm& f) {
          EXPECT_EQ(f.Caption(), "Mover Container...");
          EXPECT_EQ(dynamic_cast<Mover&>(f).edInvoice->Text(), "");
        })
        .Run(Numero("XYZ"))
        .Click("SpeedButton1");
    d.MoverContainer1->Click();
    // A second showing starts empty again, and the copy count at 1.
    Dialogo("Mover")
        .Run([&](vcl::TCustomForm& f) { EXPECT_EQ(dynamic_cast<Mover&>(f).edInvoice->Text(), ""); })
        .Click("SpeedButton1");
    d.b_MoverContainer->Click();
    Dialogo("Copiar")
        .Run([&](vcl::TCustomForm& f) {
          auto& c = dynamic_cast<Copiar&>(f);
          EXPECT_EQ(f.Caption(), "Copiar Container...");
          EXPECT_EQ(c.VexlorQuantidade->Value(), 1);
          // The count stays within 1 to 9999.
          c.VexlorQuantidade->SetText("0");
          EXPECT_EQ(c.VexlorQuantidade->Value(), 1);
          c.VexlorQuantidade->SetText("10000");
          EXPECT_EQ(c.VexlorQuantidade->Value(), 9999);
          c.VexlorQuantidade->SetValue(-3);
          EXPECT_EQ(c.VexlorQuantidade->Value(), 1);
          // The 7 is left behind on purpose for the next showing, which must read 1 again and not
          // the last count used.
          c.VexlorQuantidade->SetValue(7);
        })
        .Click("SpeedButton1");
    d.CopiarContainer1->Click();
    Dialogo("Copiar")
        .Run([&](vcl::TCustomForm& f) {
          EXPECT_EQ(dynamic_cast<Copiar&>(f).VexlorQuantidade->Value(), 1);
        })
        .Click("SpeedButton1");
    d.b_CopiarContainer->Click();
  });
  // The dialogs were left by SpeedButton1 each time, once with a number typed, and the container
  // has not changed its invoice.
  EXPECT_EQ(InvoiceDe(3550), "3401");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(ContainerMoverTest, AMoveRefusesAnUnknownEmptyOrOwnInvoiceThenMovesAndReopens) {
  // One showing of the dialog goes through three refusals and then a success. SpeedButton2
  // confirms; a refusal has to leave the dialog open, or the steps after it would have no form to
  // work on.
  NoContainer(3550, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    // F3 in the edit lists the order's invoices only; the choice is
    // written as text.
    Dialogo("Mover")
        .Focus("edInvoice")
        .Key("F3")
        .Run([&](vcl::TCustomForm& f) {
          EXPECT_EQ(dynamic_cast<Mover&>(f).edInvoice->Text(), "FD-3401/B");
        })
        .Run(Numero("NAO-EXISTE"))
        .Click("SpeedButton2")
        .Run(Numero(""))
        .Click("SpeedButton2")
        .Run(Numero("FD-3401/A"))
        .Click("SpeedButton2")
        .Run([&](vcl::TCustomForm& f) {
          // Still open, with the number typed.
          EXPECT_EQ(dynamic_cast<Mover&>(f).edInvoice->Text(), "FD-3401/A");
          // mrNone means that none of the three refused confirmations has asked the dialog to
          // close.
          EXPECT_EQ(f.ModalResult(), vcl::mrNone);
        })
        .Run(Numero("FD-3401/B"))
        .Click("SpeedButton2");
    // The search opens from inside the move dialog, at its F3 step, though its expectation is
    // queued after that dialog's. Row 2 is "FD-3401/B", the text the edit must then hold.
    driver_.ExpectForm("F_PesquisaGlobal5")
        .Run([&](vcl::TCustomForm&) {
          EXPECT_EQ(LinhasPesquisa(0, 0), "FD-3401/A=FD-3401/A,FD-3401/B=FD-3401/B");
          EXPECT_EQ(F_PesquisaGlobal5->ComboBox2->Text(), "Contendo");
        })
        .Pick("DBGrid1", "row 2")
        .Click("B_OK");
    // The messages are queued in the order of the confirmations: the unknown number and the empty
    // one give the same error, the container's own invoice gives another, and "FD-3401/B" reports
    // the move.
    driver_.ExpectDialog(DialogKind::Error, Mover::InvoiceInvalida());
    driver_.ExpectDialog(DialogKind::Error, Mover::InvoiceInvalida());
    driver_.ExpectDialog(DialogKind::Error, Mover::JaPertence());
    driver_.ExpectDialog(DialogKind::Information, Mover::Movido());
    d.b_MoverContainer->Click();
    EXPECT_EQ(InvoiceDe(3550), "3402");
    // The grids were read again: the container now sits under invoice 3402.
    ASSERT_TRUE(d.Q_Container->Locate("ID_CONTAINER", db::Variant(3550.0)));
    EXPECT_EQ(d.Q_Container->FieldByName("ID_INVOICE").AsString(), "3402");
    // The dataset must be back in browse state, with no edit left pending by the move.
    EXPECT_EQ(d.Q_Container->State(), db::dsBrowse);
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(ContainerMoverTest, ANumberSharedByInvoicesTakesTheOrdersOwnThenTheLowestKey) {
  // Shares its number with invoice 3402 of order 3401 but belongs to order 2401. A move made from
  // order 3401 must prefer 3402.
  Invoice(3601, "FD-3401/B", 2401);
  // 3602 is inserted before 3600, so a lookup that took the first row stored would pick the wrong
  // one; only a choice by lowest key gives 3600.
  Invoice(3602, "DUP-3600", 2401);
  Invoice(3600, "DUP-3600", 2401);
  auto move = [&](int container, const char* numero) {
    NoContainer(container, [&](TF_OrdemVendaExportacaoDetalhe& d) {
      // Typing is enough here, since the dialog opens with an empty edit and there is no earlier
      // text for it to add to.
      Dialogo("Mover").Type("edInvoice", numero).Click("SpeedButton2");
      driver_.ExpectDialog(DialogKind::Information, Mover::Movido());
      d.b_MoverContainer->Click();
    });
  };
  move(3550, "FD-3401/B");
  EXPECT_EQ(InvoiceDe(3550), "3402");
  // Another order's invoice, typed by hand, is accepted.
  move(3551, "DUP-3600");
  EXPECT_EQ(InvoiceDe(3551), "3600");
  // No invoice of order 3401 bears this number, so the search falls through to order 2401's
  // invoice 2401.
  move(3552, "0041/EX");
  EXPECT_EQ(InvoiceDe(3552), "2401");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(ContainerMoverTest, CopiesIntoTheOwnInvoiceBringTheirLinesAndCriteriaNotTheRest) {
  // The seal and the document number are filled so that finding them null in the copies proves
  // they were left out; the insurance value of 9 is there to be found again, and the mark lets
  // Novos tell the copies apart.
  Exec(
      "UPDATE NAVIR_VEN.CONTAINER SET LACRE = 'L1', NUMERO_RE = 'RE1', MARCA = 'MK-COPIA',"
      " VALOR_SEGURO = 9 WHERE ID_CONTAINER = 3550");
  Exec(
      "UPDATE NAVIR_VEN.CONTAINER_PRODUTO SET QUANTIDADE_EXPEDIDO = 40, NUMERO_RE = 'X'"
      " WHERE ID_CONTAINER_PRODUTO = 3551");
  NoContainer(3550, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    const int antes = d.Q_Container->RecordCount();
    Dialogo("Copiar")
        .Run(Numero("FD-3401/A"))
        .Run([&](vcl::TCustomForm& f) { dynamic_cast<Copiar&>(f).VexlorQuantidade->SetValue(3); })
        .Click("SpeedButton2");
    driver_.ExpectDialog(DialogKind::Information, Copiar::Copiado());
    d.b_CopiarContainer->Click();
    EXPECT_EQ(d.Q_Container->RecordCount(), antes + 3);
    EXPECT_EQ(d.Q_Invoice->FieldByName("ID_INVOICE").AsString(), "3401");
  });
  const std::string novos = Novos();
  // Count, lowest and highest invoice together show that there are three copies and that none went
  // to another invoice: the two ends are both 3401.
  EXPECT_EQ(Value("SELECT COUNT(*) || '|' || MIN(ID_INVOICE) || '|' || MAX(ID_INVOICE) FROM"
                  " NAVIR_VEN.CONTAINER WHERE ID_CONTAINER IN " +
                  novos),
            "3|3401|3401");
  // The planned columns come along; number, seal and documents do not.
  EXPECT_EQ(Value("SELECT COUNT(*) FROM NAVIR_VEN.CONTAINER WHERE ID_CONTAINER IN " + novos +
                  " AND TIPO_ESTUFAGEM = 'L' AND CAMBIO = 'M' "
                  " AND VALOR_SEGURO = 9 AND NUMERO_CONTAINER IS NULL AND LACRE IS NULL"
                  " AND NUMERO_RE IS NULL AND SEQUENCIAL_PEDIDO IS NULL"),
            "3");
  // Two lines each, with new keys, the planned figures and nothing stuffed.
  EXPECT_EQ(
      Value("SELECT LISTAGG(X, ',') WITHIN GROUP (ORDER BY X) FROM (SELECT DISTINCT"
            " CODIGO_EMPRESA || ':' || SEQUENCIAL_PRODUTO || ':' || QUANTIDADE || ':' ||"
            " VALOR * 10 || ':' || SEQUENCIA_EMBARQUE || ':' || NVL(QUANTIDADE_EXPEDIDO, -1) ||"
            " ':' || NVL(NUMERO_RE, '-') X FROM NAVIR_VEN.CONTAINER_PRODUTO"
            " WHERE ID_CONTAINER IN " +
            novos + ")"),
      "1:101:1000:55:1:-1:-,2:102:50:120:2:-1:-");
  // The listing above is DISTINCT and cannot tell how many lines there are. Here 3 copies of 2
  // lines make 6 rows with 6 different keys, and none of them reuses 3550 or 3551.
  EXPECT_EQ(Value("SELECT COUNT(*) || '|' || COUNT(DISTINCT ID_CONTAINER_PRODUTO) || '|' ||"
                  " SUM(CASE WHEN ID_CONTAINER_PRODUTO IN (3550, 3551) THEN 1 ELSE 0 END) FROM "
                  "NAVIR_VEN.CONTAINER_PRODUTO"
                  " WHERE ID_CONTAINER IN " +
                  novos),
            "6|6|0");
  // Each copy's criterion sits under its copy of line 3551.
  EXPECT_EQ(Value("SELECT COUNT(*) FROM NAVIR_VEN.CRITERIO_EXPEDICAO_CONTAINER CE,"
                  " NAVIR_VEN.CONTAINER_PRODUTO CP WHERE CP.ID_CONTAINER_PRODUTO ="
                  " CE.ID_CONTAINER_PRODUTO AND CP.ID_CONTAINER = CE.ID_CONTAINER"
                  " AND CP.SEQUENCIAL_PRODUTO = 102 AND CE.ID_CONTAINER IN " +
                  novos),
            "3");
  // The same count without the join to the lines. As both give 3, no copied criterion hangs on a
  // line of another container or on none.
  EXPECT_EQ(Value("SELECT COUNT(*) FROM NAVIR_VEN.CRITERIO_EXPEDICAO_CONTAINER"
                  " WHERE ID_CONTAINER IN " +
                  novos),
            "3");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(ContainerMoverTest, AFailedCopyLeavesTheDialogOpenWithoutSuccess) {
  // Counts the containers of the target invoice 2401. Container 3552 belongs to invoice 3401, so
  // deleting it below does not change this figure.
  const std::string sob2401 = "SELECT COUNT(*) FROM NAVIR_VEN.CONTAINER WHERE ID_INVOICE = 2401";
  const std::string antes = Value(sob2401);
  NoContainer(3552, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    Dialogo("Copiar")
        .Run(Numero("NAO-EXISTE"))
        .Click("SpeedButton2")
        .Run(Numero("0041/EX"))
        .Run([&](vcl::TCustomForm&) {
          // The source container disappears while the dialog is open and after the refused number,
          // so the second confirmation has a valid invoice but nothing to copy.
          Exec("DELETE FROM NAVIR_VEN.CONTAINER WHERE ID_CONTAINER = 3552");
        })
        .Click("SpeedButton2")
        .Run([&](vcl::TCustomForm& f) { EXPECT_EQ(f.ModalResult(), vcl::mrNone); })
        .Click("SpeedButton1");
    // Only the unknown invoice shows a dialog expected here. The failed copy arrives in errors_
    // instead, and no success message is queued.
    driver_.ExpectDialog(DialogKind::Error, Copiar::InvoiceInvalida());
    d.b_CopiarContainer->Click();
  });
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find("ORA-20003"), std::string::npos) << errors_[0];
  errors_.clear();
  EXPECT_EQ(Value(sob2401), antes);
}

// The procedure itself refuses a count outside 1 to 9999 and an unknown
// container or invoice, and copies nothing then.
TEST_F(ContainerMoverTest, TheCopyProcedureRefusesWhatItCannotCopy) {
  const std::string antes = Containers();
  // The arguments are container, invoice and count. The counts lie just outside both ends of the
  // range; NULL has its own case because a comparison with NULL is never true in SQL, so a plain
  // range test would let it through.
  const char* casos[] = {"3550, 3401, 0", "3550, 3401, 10000", "3550, 3401, NULL",
                         "999999, 3401, 1", "3550, 999999, 1"};
  for (const char* argumentos : casos) {
    try {
      Exec(std::string("BEGIN NAVIR_VEN.PKG_CONTAINER.COPIAR(") + argumentos + "); END;");
      // Reached only if the procedure accepted the arguments. The failure is not fatal, so the
      // remaining cases are still tried.
      ADD_FAILURE() << argumentos;
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find("ORA-20003"), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(Containers(), antes);
}

}  // namespace
}  // namespace orders::testing
