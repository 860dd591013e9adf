// The container dialog opened from the invoices tab of order 3401 on the
// demo database: a new and an existing container, the opening's rules for
// the stuffing type and the exchange (each opening right after the invoiced
// container 3503, so that a state an opening leaves behind shows), the
// stuffing-type clicks, the freight label and title, the lookups, the
// parameters' columns and the leaving rules.
#include <gtest/gtest.h>

#include <string>

#include "GravaImediato.h"
#include "U_OrdemVendaExportacaoDetalheContainer.h"
#include "U_PesquisaGlobal5.h"
#include "ordem_fixture.h"
#include "vcl/types.h"

namespace orders::testing {
namespace {

using vcl::DialogKind;
using Dialogo = TF_OrdemVendaExportacaoDetalheContainer;

// NaAba opens the order and Altera opens one container inside it. A test can therefore call Altera
// several times within one NaAba and see what one opening leaves for the next.
class ContainerDialogoTest : public OrdemTest {
 protected:
  // Order 3401 opened on the invoices tab; `codigo` runs with it.
  void NaAba(const std::function<void(TF_OrdemVendaExportacaoDetalhe&)>& codigo) {
    Abre(3401, [&](TF_OrdemVendaExportacaoDetalhe& d) {
      d.PageControl1->UserPick("Invoices");
      codigo(d);
    });
  }
  // Container `container` of invoice `invoice` opened in the dialog by
  // "Altera Item"; `codigo` runs in the dialog, then it leaves by "&Sair"
  // (or `saida`).
  void Altera(TF_OrdemVendaExportacaoDetalhe& d, int invoice, int container,
              const std::function<void(Dialogo&)>& codigo, const char* saida = "B_Sair") {
    // The invoice is located first, then the container under it. An ASSERT that fails here returns
    // from Altera alone: the calling test goes on with its next statement.
    ASSERT_TRUE(d.Q_Invoice->Locate("ID_INVOICE", db::Variant(double(invoice))));
    ASSERT_TRUE(d.Q_Container->Locate("ID_CONTAINER", db::Variant(double(container))));
    d.cxGrid1->SetFocusedView(d.DTVContainer);
    // The script is queued before the click that opens the dialog, so `codigo` runs during
    // b_modifica->Click() below, while the references it captured are still alive. The returned
    // reference lets the closing click be appended.
    auto& e =
        driver_.ExpectForm("F_OrdemVendaExportacaoDetalheContainer").Run([&](vcl::TCustomForm&) {
          codigo(d.DialogoContainer());
        });
    // With a null `saida` no closing click is queued, so `codigo` must then get the dialog closed
    // itself.
    if (saida != nullptr) e.Click(saida);
    d.b_modifica->Click();
  }
};

// Enabled '1' or not '0', and in window 'W' or menu 'M' colour.
std::string Estado(const vcl::TWinControl& c) {
  // Any colour other than clMenu gives 'W'. A closed edit reads "0M", an open one "1W".
  return std::string(c.Enabled() ? "1" : "0") + (c.Color() == vcl::clMenu ? "M" : "W");
}

TEST_F(ContainerDialogoTest, ANewContainerOpensInInsertWithItsDefaultsAndAnOldOneInEdit) {
  NaAba([&](TF_OrdemVendaExportacaoDetalhe& d) {
    ASSERT_TRUE(d.Q_Invoice->Locate("ID_INVOICE", db::Variant(3401.0)));
    d.cxGrid1->SetFocusedView(d.DTVContainer);
    // Both the form and the question after it are queued before b_adiciona is clicked, since that
    // click plays the whole dialog through.
    driver_.ExpectForm("F_OrdemVendaExportacaoDetalheContainer")
        .Run([&](vcl::TCustomForm&) {
          // The dialog edits the order detail's own data set, so its state and defaults can be
          // read through `d`.
          db::TDataSet& c = *d.Q_Container;
          EXPECT_EQ(c.State(), db::dsInsert);
          // The four values are joined so that one failure shows them together: type L, its
          // description, exchange M and a freight of 0.
          EXPECT_EQ(c.FieldByName("TIPO_ESTUFAGEM").AsString() + "|" +
                        c.FieldByName("DESC_TIPO_ESTUFAGEM").AsString() + "|" +
                        c.FieldByName("CAMBIO").AsString() + "|" +
                        c.FieldByName("VALOR_FRETE").AsString(),
                    "L|Local|M|0");
          // A local container: the warehouse's controls are closed.
          EXPECT_EQ(Estado(*d.DialogoContainer().DBEdit2), "0M");
        })
        .Click("B_Sair");
    // The test types nothing, yet leaving a container still in insert asks whether to save it.
    // Answering No gives the new row up before the next opening.
    driver_.ExpectDialog(DialogKind::Confirmation, "Dados alterados. Deseja gravar o registro?")
        .Answer(vcl::mrNo);
    d.b_adiciona->Click();
    // An existing container left unchanged brings no question, so none is queued here.
    Altera(d, 3401, 3402, [&](Dialogo&) { EXPECT_EQ(d.Q_Container->State(), db::dsEdit); });
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(ContainerDialogoTest, WithoutTheUpdateRightAContainerOpensReadOnly) {
  // USER is the database's function for the session's user, so the right is withdrawn from the
  // connected user. This is done before the order is opened.
  Exec("UPDATE NAVIR.USUARIO_PERMISSAO SET NO_UPDATE = 1 WHERE USUARIO = USER");
  NaAba([&](TF_OrdemVendaExportacaoDetalhe& d) {
    Altera(d, 3401, 3402, [&](Dialogo& g) {
      // The base's read-only mode: every button but "&Sair" off, the
      // warehouse container's searches included.
      EXPECT_FALSE(g.B_Grava->Enabled());
      // In the "Armazem" case of AberturaTest the same container opens with this button enabled,
      // so here it is the missing right that closes it and not the stuffing type.
      EXPECT_FALSE(g.SpeedButton1->Enabled());
      EXPECT_FALSE(g.b_adiciona->Enabled());
      EXPECT_TRUE(g.B_Sair->Enabled());
    });
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// One opening and what it must show. Each string is compared whole with one the test builds in the
// same order, so a control added to the test needs its characters in every row.
struct Abertura {
  // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
  // or underscores.
  const char* caso;
  int invoice, container;
  // DBEdit2, DBEdit10, DBEdit11 (state and colour), SpeedButton1,
  // SpeedButton3.
  const char* armazem;
  // The grid's "Quantidade" and "Expedir" shown.
  const char* colunas;
  // The exchange date, its rate (state and colour), "Destaca Valores no
  // DANFE", freight and insurance enabled, the exchange radio enabled.
  const char* cambio;
};

// WithParamInterface adds GetParam() to a fixture that already derives from ::testing::Test;
// TestWithParam would bring in that base a second time.
class AberturaTest : public ContainerDialogoTest, public ::testing::WithParamInterface<Abertura> {};

TEST_P(AberturaTest, TheOpeningSetsTheControlsOfThisContainerOnly) {
  const Abertura& a = GetParam();
  NaAba([&](TF_OrdemVendaExportacaoDetalhe& d) {
    // Container 3503 closes the warehouse, exchange, freight and insurance controls. If the second
    // opening did not set one of them again, it would stay closed and the strings below would
    // differ. The row of 3503 itself opens it twice.
    Altera(d, 3402, 3503, [](Dialogo&) {});
    Altera(d, a.invoice, a.container, [&](Dialogo& g) {
      // Three pairs, then two flags: for container 3402 "1W", "1W", "1W", "1" and "1" give
      // "1W1W1W11".
      std::string armazem = Estado(*g.DBEdit2) + Estado(*g.DBEdit10) + Estado(*g.DBEdit11);
      armazem += g.SpeedButton1->Enabled() ? "1" : "0";
      armazem += g.SpeedButton3->Enabled() ? "1" : "0";
      EXPECT_EQ(armazem, a.armazem);
      auto mostra = [&](const char* campo) {
        return g.DBTVContainerProdutoDetalhe->GetColumnByFieldName(campo)->Visible() ? "1" : "0";
      };
      // The first result is made a std::string because two plain character pointers cannot be
      // added.
      EXPECT_EQ(std::string(mostra("QUANTIDADE")) + mostra("LOCAL_EXPEDICAO"), a.colunas);
      std::string cambio = Estado(*g.VexlorDBDateTimeEdit5) + Estado(*g.DBEdit15);
      // The four controls are of different classes, so the list names their common base, which is
      // enough to ask for Enabled().
      for (const vcl::TControl* c : std::initializer_list<const vcl::TControl*>{
               g.DBCheckDestacaValoresNota, g.DBEdtValorFrete, g.DBEdit17, g.cxDBRadioGroup2}) {
        cambio += c->Enabled() ? "1" : "0";
      }
      // In "0M0M1111" the date and rate are closed while the DANFE check, freight, insurance and
      // radio are open. Once invoiced, as for 3503, it reads "0M0M0000".
      EXPECT_EQ(cambio, a.cambio);
    });
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// In these rows "Quantidade" is shown exactly where the warehouse controls are closed, and
// "Expedir" in two of the three rows where they are open. The date and rate open for the
// negotiated containers 3501 and 3502, but not for the invoiced 3503.
INSTANTIATE_TEST_SUITE_P(
    Containers, AberturaTest,
    ::testing::Values(Abertura{"Local", 3401, 3401, "0M0M0M00", "10", "0M0M1111"},
                      Abertura{"Armazem", 3401, 3402, "1W1W1W11", "00", "0M0M1111"},
                      Abertura{"Ambos", 3401, 3403, "1W1W1W11", "01", "0M0M1111"},
                      Abertura{"MovimentacaoIndice", 3402, 3405, "1W1W1W11", "01", "0M0M1111"},
                      Abertura{"NegociadoSemLiberar", 3402, 3501, "0M0M0M00", "10", "1W1W1111"},
                      Abertura{"NegociadoLiberado", 3402, 3502, "0M0M0M00", "10", "1W1W1111"},
                      Abertura{"NegociadoFaturado", 3402, 3503, "0M0M0M00", "10", "0M0M0000"}),
    [](const ::testing::TestParamInfo<Abertura>& info) { return std::string(info.param.caso); });

TEST_F(ContainerDialogoTest, TheStuffingTypeClickedNamesItsDescription) {
  NaAba([&](TF_OrdemVendaExportacaoDetalhe& d) {
    Altera(d, 3401, 3401, [&](Dialogo& g) {
      auto desc = [&] { return d.Q_Container->FieldByName("DESC_TIPO_ESTUFAGEM").AsString(); };
      // Closed beforehand so that finding it active after the click proves that the click opened
      // it.
      d.Q_VerificaProduto->Close();
      g.cxDBRadioGroup1->UserPick("Armazem");
      EXPECT_EQ(desc(), "Armazem");
      EXPECT_TRUE(d.Q_VerificaProduto->Active());
      EXPECT_EQ(Estado(*g.DBEdit2), "1W");
      g.cxDBRadioGroup1->UserPick("Ambos");
      EXPECT_EQ(desc(), "Ambos");
      EXPECT_TRUE(
          g.DBTVContainerProdutoDetalhe->GetColumnByFieldName("LOCAL_EXPEDICAO")->Visible());
      // Going back to "Local" must undo what the other two types opened, hence the second look at
      // DBEdit2.
      g.cxDBRadioGroup1->UserPick("Local");
      EXPECT_EQ(desc(), "Local");
      EXPECT_EQ(Estado(*g.DBEdit2), "0M");
      // Drops the picks, so that "&Sair" finds nothing changed and asks nothing.
      d.Q_Container->Cancel();
    });
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(ContainerDialogoTest, TheCompanyFreightFollowsTheModeAndShowsItsTitle) {
  // Only invoice 3402 changes. Invoice 3401 keeps its mode and gives "Frete Marítimo", while 'R'
  // gives "Frete Terrestre" and, further down, 'A' gives "Frete Aéreo".
  Exec("UPDATE NAVIR_VEN.INVOICE SET MODO_TRANSPORTE = 'R' WHERE ID_INVOICE = 3402");
  NaAba([&](TF_OrdemVendaExportacaoDetalhe& d) {
    Altera(d, 3401, 3401, [&](Dialogo& g) {
      EXPECT_EQ(g.Label17->Caption(), "Frete Marítimo");
      EXPECT_FALSE(g.DBText8->Visible());
      EXPECT_FALSE(g.lbVencimento->Visible());
    });
    // This container has a freight title, so the labels hidden for container 3401 must appear
    // along with its number and due date.
    Altera(d, 3402, 3504, [&](Dialogo& g) {
      EXPECT_EQ(g.Label17->Caption(), "Frete Terrestre");
      EXPECT_TRUE(g.DBText8->Visible());
      EXPECT_TRUE(g.lbTituloPagar->Visible());
      EXPECT_EQ(d.Q_Container->FieldByName("NUMERO_TITULO").AsString(), "FRT-3501");
      EXPECT_EQ(d.Q_Container->FieldByName("DATA_VENCIMENTO").AsString(), "25/03/2026");
    });
  });
  Exec("UPDATE NAVIR_VEN.INVOICE SET MODO_TRANSPORTE = 'A' WHERE ID_INVOICE = 3402");
  // The order is opened again because the invoice was changed by SQL, behind the rows the first
  // opening had read.
  NaAba([&](TF_OrdemVendaExportacaoDetalhe& d) {
    Altera(d, 3402, 3405, [&](Dialogo& g) { EXPECT_EQ(g.Label17->Caption(), "Frete Aéreo"); });
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(ContainerDialogoTest, TheWarehouseSearchNamesItsChoiceAndAnInactiveCarrierIsRefused) {
  // As a VCL edit mask this asks for four letters, put in upper case, and seven digits, the shape
  // of MSKU3401002. It is set before the order opens, and the dialog's field must then carry it.
  Exec(
      "UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET MASCARA_NUMERO_CONTAINER = '>LLLL0000000;0;_'"
      " WHERE CODIGO_EMPRESA = 1");
  NaAba([&](TF_OrdemVendaExportacaoDetalhe& d) {
    Altera(d, 3401, 3402, [&](Dialogo& g) {
      EXPECT_EQ(d.Q_Container->FieldByName("NUMERO_CONTAINER").EditMask(), ">LLLL0000000;0;_");
      // Queued before the key is sent, since F3 opens the search and the key press returns only
      // after the search has been played.
      driver_.ExpectForm("F_PesquisaGlobal5")
          .Run([&](vcl::TCustomForm&) {
            EXPECT_EQ(F_PesquisaGlobal5->ComboBox1->Text(), "Armazem Exportação");
            EXPECT_EQ(F_PesquisaGlobal5->ComboBox2->Text(), "Contendo");
          })
          .Pick("DBGrid1", "row 2")
          .Click("B_OK");
      g.DBEdit2->SetFocus();
      // A variable and not a constant, because the VCL passes the key by reference so that a
      // handler may clear it.
      vcl::Word f3 = vcl::VK_F3;
      g.DBEdit2->KeyDown(f3, vcl::TShiftState::None);
      // Picking one row must fill both the warehouse's id and its description.
      EXPECT_EQ(d.Q_Container->FieldByName("ID_ARMAZEM_EXPORTACAO").AsString() + "|" +
                    d.Q_Container->FieldByName("DESCRICAO_ARMAZEM").AsString(),
                "3480|Armazém Seco Curitiba");
      // Carrier 3402's entity is inactive.
      d.Q_Container->FieldByName("SEQUENCIAL_TRANSPORTADORA").SetAsInteger(3402);
      driver_.ExpectDialog(DialogKind::Error,
                           "Atenção! Essa Transportadora encontra-se inativada no Sistema. "
                           "Verificar o Cadastro de Entidades! ");
      // The exit handler is called directly, so the EAbort that follows the message reaches the
      // test.
      EXPECT_THROW(g.DBEdit10Exit(g.DBEdit10), rtl::EAbort);
      // The carrier's name is filled in although the carrier is refused: the lookup comes before
      // the check.
      EXPECT_EQ(d.Q_Container->FieldByName("RAZAO_SOCIAL_TRANSPORTADORA").AsString(),
                "Transportes Parados Ltda");
      // Drops both the chosen warehouse and the refused carrier; otherwise "&Sair" would find
      // changes to save.
      d.Q_Container->Cancel();
    });
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(ContainerDialogoTest, LeavingANegotiatedContainerWantsItsRateAndSavingAWarehouseOneItsSeal) {
  NaAba([&](TF_OrdemVendaExportacaoDetalhe& d) {
    ASSERT_TRUE(d.Q_Invoice->Locate("ID_INVOICE", db::Variant(3402.0)));
    ASSERT_TRUE(d.Q_Container->Locate("ID_CONTAINER", db::Variant(3501.0)));
    d.cxGrid1->SetFocusedView(d.DTVContainer);
    driver_.ExpectForm("F_OrdemVendaExportacaoDetalheContainer")
        .Run([&](vcl::TCustomForm&) {
          // A rate of zero counts as not informed, although the field is not null.
          d.Q_Container->FieldByName("VALOR_TAXA_CAMBIO").SetAsFloat(0);
          driver_.ExpectDialog(DialogKind::Warning,
                               "Atenção!  Para câmbio negociado é obrigatório informar a data e "
                               "o valor do câmbio! Por favor, verifique!");
        })
        .Click("B_Sair")
        .Run([&](vcl::TCustomForm& f) {
          // The refusal keeps the dialog open, which is why the script has a second Run and a
          // second click on "B_Sair".
          EXPECT_TRUE(f.Visible());
          d.Q_Container->FieldByName("VALOR_TAXA_CAMBIO").SetAsFloat(5.1234);
          // Cancel drops the zero and the 5.1234 alike, so the stored values are back. Edit then
          // restores the state in which an existing container opens, and the second "&Sair" finds
          // nothing changed.
          d.Q_Container->Cancel();
          d.Q_Container->Edit();
        })
        .Click("B_Sair");
    d.b_modifica->Click();
    ASSERT_TRUE(d.Q_Invoice->Locate("ID_INVOICE", db::Variant(3401.0)));
    ASSERT_TRUE(d.Q_Container->Locate("ID_CONTAINER", db::Variant(3402.0)));
    driver_.ExpectForm("F_OrdemVendaExportacaoDetalheContainer")
        .Run([&](vcl::TCustomForm&) {
          // One empty field of the four named in the message is enough to refuse the save.
          d.Q_Container->FieldByName("LACRE").Clear();
          // Changed as well, so that the check after the refusal can show that typed values
          // survive it.
          d.Q_Container->FieldByName("PLACA_VEICULO").SetAsString("XYZ9A99");
          driver_.ExpectDialog(DialogKind::Error,
                               "Os campos: Armazenagem, Transportadora, Placa do Veículo e Lacre "
                               "são obrigatórios! Verifique se todos estão preenchidos! ");
        })
        .Click("B_Grava")
        .Run([&](vcl::TCustomForm& f) {
          EXPECT_TRUE(f.Visible());
          EXPECT_EQ(d.Q_Container->FieldByName("PLACA_VEICULO").AsString(), "XYZ9A99");
          d.Q_Container->Cancel();
          d.Q_Container->Edit();
        })
        .Click("B_Sair");
    d.b_modifica->Click();
  });
  // Read from the database: neither the refused save nor the leaving wrote the cleared seal.
  EXPECT_EQ(Value("SELECT LACRE FROM NAVIR_VEN.CONTAINER WHERE ID_CONTAINER = 3402"), "LAC-3402");
}

TEST_F(ContainerDialogoTest, TheParametersShowTheFobOrTheFreightColumnsAndTheBandsFitThem) {
  // Each round sets both parameters, 1 with 'F' and then 0 with 'I', and opens the order again so
  // that they are read anew.
  for (const char* fob : {"1", "0"}) {
    Exec(std::string("UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET UTILIZA_VALOR_BASE_FOB = ") + fob +
         ", TIPO_TRANSFERENCIA = '" + (fob[0] == '1' ? "F" : "I") + "' WHERE CODIGO_EMPRESA = 1");
    NaAba([&](TF_OrdemVendaExportacaoDetalhe& d) {
      Altera(d, 3401, 3403, [&](Dialogo& g) {
        vcl::TcxGridDBBandedTableView& v = *g.DBTVContainerProdutoDetalhe;
        std::string mostra;
        for (const char* campo : {"VALOR_UNITARIO_FOB", "VALOR_TOTAL_FOB", "VALOR_FRETE",
                                  "VALOR_TOTAL_FOB_TRANSFERENCIA", "VALOR", "SEQUENCIA_EMBARQUE"}) {
          mostra += v.GetColumnByFieldName(campo)->Visible() ? '1' : '0';
        }
        // Without the FOB base only the fifth column, VALOR, stays visible, hence "000010". The
        // streamed value names the failing round.
        EXPECT_EQ(mostra, fob[0] == '1' ? "111111" : "000010") << fob;
        // The freight edit and its label go the opposite way to the FOB columns: hidden in the
        // first round, visible in the second.
        EXPECT_EQ(g.DBEdtValorFrete->Visible(), fob[0] != '1');
        EXPECT_EQ(g.lbFrete->Visible(), fob[0] != '1');
        // Checked in both rounds because the visible columns differ between them, and a band must
        // be as wide as its columns together.
        for (int b = 0; b < v.BandCount(); ++b) {
          int largura = 0;
          for (vcl::TcxGridDBColumn* c : v.BandColumns(b)) largura += c->Width();
          EXPECT_EQ(v.Bands(b).Width(), largura) << b;
        }
        EXPECT_EQ(v.Bands(2).Caption(), "Venda");
        EXPECT_EQ(v.GetColumnByFieldName("VALOR_TOTAL_FOB_TRANSFERENCIA")->Caption(),
                  "Vlr  Total Fob");
        // The products of the released container: its sales order's rows.
        EXPECT_EQ(g.Q_ContainerProduto->RecordCount(), 2);
      });
    });
  }
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(ContainerDialogoTest, ExpedirChoosesWhereAProductShipsFromAndPostsIt) {
  // Declared outside because the database is read after the order has closed.
  std::string id;
  NaAba([&](TF_OrdemVendaExportacaoDetalhe& d) {
    Altera(d, 3401, 3403, [&](Dialogo& g) {
      vcl::TcxGridDBBandedTableView& v = *g.DBTVContainerProdutoDetalhe;
      vcl::TcxGridDBColumn* expedir = v.GetColumnByFieldName("LOCAL_EXPEDICAO");
      // A product ships from one place or the other, so the container's third type, "Ambos", is
      // not offered.
      EXPECT_EQ(expedir->Properties().LookupItems(),
                (std::vector<std::string>{"Local", "Armazem"}));
      EXPECT_EQ(v.Records(0)->DisplayTexts(expedir->Index()), "Local");
      EXPECT_FALSE(v.GetColumnByFieldName("VALOR")->Editing());
      v.SetFocusedRecordIndex(0);
      EXPECT_TRUE(v.UserEditValue(expedir, "Armazem"));
      // Already back in browse without a Post in the test: choosing the value posts the row.
      EXPECT_EQ(g.Q_ContainerProduto->State(), db::dsBrowse);
      // The grid shows "Armazem" while the field holds the code 'A'.
      EXPECT_EQ(g.Q_ContainerProduto->FieldByName("LOCAL_EXPEDICAO").AsString(), "A");
      // Written through the update object, by its key.
      id = g.Q_ContainerProduto->FieldByName("ID_CONTAINER_PRODUTO").AsString();
      GravaImediato(*g.Q_ContainerProduto);
    });
  });
  // Reads the row back by its key: 'A' was written and the loading sequence is still 1.
  EXPECT_EQ(Value("SELECT LOCAL_EXPEDICAO || '/' || SEQUENCIA_EMBARQUE FROM"
                  " NAVIR_VEN.CONTAINER_PRODUTO WHERE ID_CONTAINER_PRODUTO = " +
                  id),
            "A/1");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(ContainerDialogoTest, TheFirstShowingIsOnTheIndirectExportAndTheNextOnThePageLeft) {
  NaAba([&](TF_OrdemVendaExportacaoDetalhe& d) {
    Altera(d, 3401, 3401, [&](Dialogo& g) {
      EXPECT_EQ(g.PageControl1->ActivePage(), g.TabSheet4);
      // Both openings happen within one opened order, so the page left here is the one the second
      // container must show.
      g.PageControl1->SetActivePage(g.TabSheet2);
    });
    Altera(d, 3401, 3402,
           [&](Dialogo& g) { EXPECT_EQ(g.PageControl1->ActivePage(), g.TabSheet2); });
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

}  // namespace
}  // namespace orders::testing
