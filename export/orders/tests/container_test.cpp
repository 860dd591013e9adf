// The containers of an order's invoices on the demo database (order 3401):
// a new container's defaults, the checks before a post in their order, the
// remittance note's import, the released containers' products netted of
// their transfers and written at once, the release buttons by stuffing
// type, and the release and its undo through the container package.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "U_OrdemVendaExportacaoDetalheContainer.h"
#include "U_PesquisaGlobal5.h"
#include "ordem_fixture.h"
#include "rtl/exceptions.h"
#include "vcl/errors.h"

namespace orders::testing {
namespace {

using vcl::DialogKind;

// Fixture for the invoices tab. A test acts on the open form inside the callback given to NaAba,
// then usually reads the table again with Container or Value, so it checks both what the user sees
// and what was stored. Tests normally end by comparing errors_ with an empty list, which catches
// an error that the steps themselves did not trip over.
class ContainerTest : public OrdemTest {
 protected:
  // Order 3401 opened on the invoices tab, the current invoice `invoice`
  // and the current container `container` (0: none chosen).
  void NaAba(int invoice, int container,
             const std::function<void(TF_OrdemVendaExportacaoDetalhe&)>& codigo) {
    // An ASSERT inside this lambda only returns from the lambda. If a row is not found, codigo is
    // not run and the failure is recorded, but the caller's checks after NaAba still execute.
    Abre(3401, [&](TF_OrdemVendaExportacaoDetalhe& d) {
      d.PageControl1->UserPick("Invoices");
      // The invoice is chosen before the container because the containers are looked up under it.
      // Container 3405, for instance, is opened by other tests through invoice 3402 and not 3401.
      ASSERT_TRUE(d.Q_Invoice->Locate("ID_INVOICE", db::Variant(double(invoice))));
      if (container != 0) {
        ASSERT_TRUE(d.Q_Container->Locate("ID_CONTAINER", db::Variant(double(container))));
      }
      codigo(d);
    });
  }
  // The text in colunas goes into the SELECT as it stands, so a caller can join several columns
  // into one string with ||. Oracle joins a null as an empty text, which is why callers wrap
  // nullable columns in NVL(..., '-') when a cleared value must show in the result.
  std::string Container(int id, const char* colunas) {
    return Value(std::string("SELECT ") + colunas +
                 " FROM NAVIR_VEN.CONTAINER WHERE ID_CONTAINER = " + std::to_string(id));
  }
};

TEST_F(ContainerTest, ANewContainerIsLocalWithManagedExchangeAndZeros) {
  // Container 0 leaves the current container alone: the row under test is the one appended below,
  // and it takes its ID_INVOICE from the invoice chosen here.
  NaAba(3401, 0, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    d.Q_Container->Append();
    auto c = [&](const char* nome) { return d.Q_Container->FieldByName(nome).AsString(); };
    // The type is held twice, as a stored letter and as the description the user picks. The pairs
    // these tests rely on are L with "Local", T with "Armazem" and A with "Terceirizado".
    EXPECT_EQ(c("TIPO_ESTUFAGEM"), "L");
    EXPECT_EQ(c("DESC_TIPO_ESTUFAGEM"), "Local");
    EXPECT_EQ(c("CAMBIO"), "M");
    EXPECT_EQ(c("ID_INVOICE"), "3401");
    // The key is already there after Append, before any post. Only a lower bound is checked, one
    // that lies above the container ids these tests name, so the check does not depend on how many
    // keys were drawn before.
    EXPECT_GE(d.Q_Container->FieldByName("ID_CONTAINER").AsFloat(), 5000);
    // Comparing as text tells a real zero from a null: a null field reads as an empty string and
    // would fail here, where a numeric comparison could let it through.
    for (const char* zero : {"VALOR_TAXA_CAMBIO", "VALOR_PREVISTO", "VALOR_ADIANTAMENTO",
                             "VALOR_FRETE", "VALOR_SEGURO", "EXPORTACAO_INDIRETA"}) {
      EXPECT_EQ(c(zero), "0") << zero;
    }
    // The number is also the handle for finding the row once the form has closed, since the
    // generated key is not known to the test.
    d.Q_Container->FieldByName("NUMERO_CONTAINER").SetAsString("NOVO0001");
    d.Q_Container->Post();
    EXPECT_FALSE(d.Q_Container->UpdatesPending());
  });
  EXPECT_EQ(Value("SELECT TIPO_ESTUFAGEM || '/' || CAMBIO || '/' || VALOR_FRETE"
                  " FROM NAVIR_VEN.CONTAINER WHERE NUMERO_CONTAINER = 'NOVO0001'"),
            "L/M/0");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(ContainerTest, TheToolbarOpensTheContainerDialogOnTheContainerLevel) {
  NaAba(3401, 3401, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    // The toolbar acts on the level of the focused view, so the container view has to be focused
    // before the add button is clicked.
    d.cxGrid1->SetFocusedView(d.DTVContainer);
    driver_.ExpectForm("F_OrdemVendaExportacaoDetalheContainer")
        .Run([&](vcl::TCustomForm& f) {
          EXPECT_EQ(f.Caption(), "Detalhes Container");
          // The row is already in insert when the dialog appears, so the dialog works on the
          // form's own Q_Container. What is typed here is the row that B_Grava saves, and the
          // query after the form closes finds it with the local type and invoice 3401.
          EXPECT_EQ(d.Q_Container->State(), db::dsInsert);
          d.Q_Container->FieldByName("NUMERO_CONTAINER").SetAsString("DLG0001");
        })
        .Click("B_Grava");
    d.b_adiciona->Click();
    // With the integration on and containers not editable, the dialog's
    // controls are off; the order is not saved first.
    Exec(
        "UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET UTILIZA_INTEGRACAO_OSGT = 1,"
        " OSGT_PERMITE_EDITAR_CONTAINER = 0 WHERE CODIGO_EMPRESA = 1");
    // The order is already open when the parameters change in the database, so they have to be
    // read again before the next click can follow them.
    d.buscaParametrosExp();
    // Expectations are registered before the click, because the click opens the dialog and the
    // driver must already know how to answer it. Closing goes through B_Sair, as the save button
    // is off.
    driver_.ExpectForm("F_OrdemVendaExportacaoDetalheContainer")
        .Run([&](vcl::TCustomForm&) {
          EXPECT_FALSE(d.DialogoContainer().Panel1->Enabled());
          EXPECT_FALSE(d.DialogoContainer().B_Grava->Enabled());
          EXPECT_FALSE(d.DialogoContainer().tabShiping->Enabled());
        })
        .Click("B_Sair");
    d.b_modifica->Click();
  });
  EXPECT_EQ(Value("SELECT TIPO_ESTUFAGEM || '/' || ID_INVOICE FROM NAVIR_VEN.CONTAINER"
                  " WHERE NUMERO_CONTAINER = 'DLG0001'"),
            "L/3401");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(ContainerTest, TheStuffingDescriptionGivesTheTypeAndLocalClearsTheWarehouseData) {
  NaAba(3401, 3402, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    // Container 3402 starts as a warehouse container with all its warehouse data filled. Going
    // through "Terceirizado" first shows that this type keeps the warehouse (A/3401), so the
    // clearing seen at the end comes from the change to "Local" alone.
    d.Q_Container->Edit();
    d.Q_Container->FieldByName("DESC_TIPO_ESTUFAGEM").SetAsString("Terceirizado");
    d.Q_Container->Post();
    EXPECT_EQ(Container(3402, "TIPO_ESTUFAGEM || '/' || ID_ARMAZEM_EXPORTACAO"), "A/3401");
    d.Q_Container->Edit();
    d.Q_Container->FieldByName("DESC_TIPO_ESTUFAGEM").SetAsString("Local");
    d.Q_Container->Post();
  });
  // Each cleared column reads as '-', so a single value left behind would show at its own place in
  // the string. The seal is not part of what is cleared: LAC-3402 stays.
  EXPECT_EQ(Container(3402,
                      "TIPO_ESTUFAGEM || '/' || NVL(TO_CHAR(ID_ARMAZEM_EXPORTACAO), '-') || '/' ||"
                      " NVL(TO_CHAR(SEQUENCIAL_NOTA_REMESSA), '-') || '/' ||"
                      " NVL(TO_CHAR(SEQUENCIAL_TRANSPORTADORA), '-') || '/' ||"
                      " NVL(PLACA_VEICULO, '-') || '/' || LACRE"),
            "L/-/-/-/-/LAC-3402");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(ContainerTest, TheGridsStuffingListStoresAmbosAndRefusesOtherTexts) {
  NaAba(3401, 3401, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    vcl::TcxGridDBTableView& v = *d.DTVContainer;
    vcl::TcxGridDBColumn* tipo = v.GetColumnByFieldName("DESC_TIPO_ESTUFAGEM");
    // The grid's list refuses "Armazem" although the dataset field takes the same text in other
    // tests. The restriction therefore belongs to the column's list and not to the field.
    EXPECT_THROW(v.UserEditValue(tipo, "Armazem"), vcl::EUiError);
    // "Terceirizado" is posted at once as both ways; the change saw the
    // local type still, so the warehouse cells stay closed.
    EXPECT_TRUE(v.UserEditValue(tipo, "Terceirizado"));
    EXPECT_EQ(d.Q_Container->State(), db::dsBrowse);
    EXPECT_FALSE(v.GetColumnByFieldName("ID_ARMAZEM_EXPORTACAO")->Editing());
    // On a container both ways they open, in grey.
    ASSERT_TRUE(d.Q_Container->Locate("ID_CONTAINER", db::Variant(3401.0)));
    // Entering the same text again is not idle: this time the change runs on a row already stored
    // as 'A', while the first entry ran on 'L'. That difference is what opens the warehouse cells.
    EXPECT_TRUE(v.UserEditValue(tipo, "Terceirizado"));
    EXPECT_TRUE(v.GetColumnByFieldName("ID_ARMAZEM_EXPORTACAO")->Editing());
    EXPECT_EQ(v.GetColumnByFieldName("PLACA_VEICULO")->ContentStyle(), d.cxStyleCinza);
  });
  EXPECT_EQ(Container(3401, "TIPO_ESTUFAGEM"), "A");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(ContainerTest, TheValueCellOffersTheItemsPricesAndTakesATypedOne) {
  NaAba(3401, 3403, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    ASSERT_TRUE(d.Q_ContainerProduto->Locate("ID_CONTAINER_PRODUTO", db::Variant(3401.0)));
    vcl::TcxGridDBTableView& v = *d.DTVContainerProduto;
    vcl::TcxGridDBColumn* valor = v.GetColumnByFieldName("VALOR");
    EXPECT_EQ(valor->Properties().ComboItems().size(), 2u);
    // The typed price is not one the list has to contain: the cell takes free text, with a decimal
    // comma, and the row is written without a separate post.
    EXPECT_TRUE(v.UserEditValue(valor, "6,25"));
    EXPECT_FALSE(d.Q_ContainerProduto->UpdatesPending());
  });
  // The weight is read along with the price to show that the write leaves it alone. The table
  // keeps 1000 for this row, while the grid shows it net of transfers, so storing the displayed
  // figure would have changed it.
  EXPECT_EQ(Value("SELECT VALOR || '/' || PESO_EXPEDIDO FROM NAVIR_VEN.CONTAINER_PRODUTO"
                  " WHERE ID_CONTAINER_PRODUTO = 3401"),
            "6,25/1000");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(ContainerTest, AnUnknownCompanyIsRefusedAndAProductCodeBringsItsItemsPrices) {
  NaAba(3401, 3403, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    // The whole test runs on one edit of product row 3402, which is cancelled at the end, so
    // neither the refused company nor the new product reaches the table.
    db::TQuery& p = *d.Q_ContainerProduto;
    ASSERT_TRUE(p.Locate("ID_CONTAINER_PRODUTO", db::Variant(3402.0)));
    p.Edit();
    driver_.ExpectDialog(DialogKind::MessageBox,
                         "Empresa informada não foi localizada!\nInforme uma empresa válida.");
    // The refusal comes while the field is being set, not at the post. The dialog tells the user
    // why and EAbort then stops the assignment silently, leaving company 2 in the field as the
    // next check shows.
    EXPECT_THROW(p.FieldByName("CODIGO_EMPRESA").SetAsFloat(99), rtl::EAbort);
    EXPECT_EQ(p.FieldByName("CODIGO_EMPRESA").AsString(), "2");
    // Setting the product code fills the rest of the row from the order's item: 2020 gives
    // sequence 102, its unit, the price 12 and the FOB price 11.5. Anything that sets
    // CODIGO_PRODUTO sets these values too.
    p.FieldByName("CODIGO_PRODUTO").SetAsString("2020");
    EXPECT_EQ(p.FieldByName("SEQUENCIAL_PRODUTO").AsString(), "102");
    EXPECT_EQ(p.FieldByName("DESCRICAO_TIPO_UNIDADE").AsString(), "Unidade");
    EXPECT_DOUBLE_EQ(p.FieldByName("VALOR").AsFloat(), 12);
    EXPECT_DOUBLE_EQ(p.FieldByName("VALOR_UNITARIO_FOB").AsFloat(), 11.5);
    p.Cancel();
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// The sum is 200 + 60 + 40 + 10 = 310. The 1000 is the weight stored for product row 3401 and not
// the 700 the grid shows after transfers; with 700 the first term would be 140 and the freight
// 250. The container's own freight column is hidden on this base and the FOB unit price is shown
// in its place.
TEST_F(ContainerTest, OnTheFobBaseTheInvoiceFreightIsTheProductsFreight) {
  // The switch is set before the form opens, so the parameters are read with it already on and no
  // call to buscaParametrosExp is needed.
  Exec(
      "UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET UTILIZA_VALOR_BASE_FOB = 1"
      " WHERE CODIGO_EMPRESA = 1");
  NaAba(3401, 0, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    // 1000 x 0.2 + 300 x 0.2 + 80 x 0.5 + 20 x 0.5.
    EXPECT_DOUBLE_EQ(d.Q_Invoice->FieldByName("VALOR_FRETE").AsFloat(), 310);
    EXPECT_FALSE(d.DTVContainer->GetColumnByFieldName("VALOR_FRETE")->Visible());
    EXPECT_TRUE(d.DTVContainerProduto->GetColumnByFieldName("VALOR_UNITARIO_FOB")->Visible());
  });
}

// One refused post: the change that makes the row invalid, and the dialog that must answer it.
// nome becomes part of the test's name, so it has to be unique and made of letters and digits
// only, as googletest requires.
struct Recusa {
  const char* nome;
  // Runs on a row already in edit and must neither post nor cancel it, because the test posts
  // right afterwards and expects that post to fail.
  std::function<void(db::TDataSet&)> prepara;
  DialogKind tipo;
  const char* mensagem;
};

class RecusaTest : public ContainerTest, public ::testing::WithParamInterface<Recusa> {};

// Container 3402 is 'T' at warehouse 3401 with carrier 3401, plate and seal:
// each change below is refused in its turn, the row staying in edit.
TEST_P(RecusaTest, APostIsRefusedWithItsMessage) {
  const Recusa& r = GetParam();
  NaAba(3401, 3402, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    d.Q_Container->Edit();
    // The type is set before prepara runs, so each case starts from a warehouse row. A case that
    // changed the type to "Local" would lose the warehouse data and with it the rules tried here.
    d.Q_Container->FieldByName("DESC_TIPO_ESTUFAGEM").SetAsString("Armazem");
    r.prepara(*d.Q_Container);
    driver_.ExpectDialog(r.tipo, r.mensagem);
    // A refused post shows its dialog and then raises EAbort. The row stays in edit with the
    // user's values so they can be corrected, which is why the test has to cancel before the form
    // closes.
    EXPECT_THROW(d.Q_Container->Post(), rtl::EAbort);
    EXPECT_EQ(d.Q_Container->State(), db::dsEdit);
    d.Q_Container->Cancel();
  });
  // Read from the table after the cancel: type, seal and exchange are those of the demo row
  // whichever case ran, so a refused change leaves none of them altered.
  EXPECT_EQ(Container(3402, "TIPO_ESTUFAGEM || '/' || LACRE || '/' || CAMBIO"), "T/LAC-3402/M");
}

// Shared by the two cases that miss a required field. The comparison covers the whole text, so the
// double wording and the trailing space are part of what must match.
const char* const kObrigatorios =
    "Os campos: Armazenagem, Transportadora, Placa do Veículo e Lacre são obrigatórios! "
    "Verifique se todos estão preenchidos! ";

// Two of the cases break two rules at once to fix the order of the checks. Swapping checks in the
// form makes the other message appear and the case fail, even though the post would still be
// refused.
INSTANTIATE_TEST_SUITE_P(
    Regras, RecusaTest,
    ::testing::Values(
        Recusa{"SemLacre", [](db::TDataSet& ds) { ds.FieldByName("LACRE").Clear(); },
               DialogKind::Error, kObrigatorios},
        Recusa{"SemArmazemNemFornecedor",
               [](db::TDataSet& ds) {
                 // Without a warehouse the required fields are incomplete, and an indirect export
                 // without a supplier breaks a second rule. The message about required fields must
                 // win, so that check comes before the one on the supplier.
                 ds.FieldByName("ID_ARMAZEM_EXPORTACAO").Clear();
                 ds.FieldByName("EXPORTACAO_INDIRETA").SetAsFloat(1);
               },
               DialogKind::Error, kObrigatorios},
        Recusa{"IndiretaSemFornecedor",
               [](db::TDataSet& ds) { ds.FieldByName("EXPORTACAO_INDIRETA").SetAsFloat(1); },
               DialogKind::Error,
               "Este Container está marcado como Exportação Indireta e não foi informado o "
               "Fornecedor! Por favor, verifique! "},
        Recusa{"TransportadoraInativa",
               [](db::TDataSet& ds) {
                 // Carrier 3402 is inactive, and exchange 'N' without its rate would be refused as
                 // well. The carrier's message is expected, so the carrier is checked before the
                 // exchange.
                 ds.FieldByName("SEQUENCIAL_TRANSPORTADORA").SetAsFloat(3402);
                 ds.FieldByName("CAMBIO").SetAsString("N");
               },
               DialogKind::Error,
               "Atenção! Essa Transportadora encontra-se inativada no Sistema. Verificar o "
               "Cadastro de Entidades! "},
        Recusa{"CambioNegociadoSemTaxa",
               [](db::TDataSet& ds) {
                 // Only the date is filled in. It does not suffice on its own: negotiated exchange
                 // needs both the date and the rate, and the refusal here is a warning where the
                 // other cases give errors.
                 ds.FieldByName("CAMBIO").SetAsString("N");
                 ds.FieldByName("DATA_TAXA_CAMBIO").SetAsString("01/03/2026");
               },
               DialogKind::Warning,
               "Atenção!  Para câmbio negociado é obrigatório informar a data e o valor do "
               "câmbio! Por favor, verifique!"}),
    [](const ::testing::TestParamInfo<Recusa>& i) { return std::string(i.param.nome); });

// Joining the rows in product order gives one fixed string, so a missing, doubled or extra row
// fails as surely as a wrong value. The commas are decimal signs: in the first row 400 is the
// quantity shipped, 8000,5 the weight, 5,5 the price and 5,3 the FOB price.
TEST_F(ContainerTest, AWarehouseContainerTakesItsRemittanceNotesItems) {
  NaAba(3401, 3402, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    d.Q_Container->Edit();
    // This is the number the container already has, so the import does not wait for a column to
    // get a new value: saving a warehouse container that has a remittance note and no products is
    // enough.
    d.Q_Container->FieldByName("NUMERO_CONTAINER").SetAsString("MSKU3401002");
    d.Q_Container->Post();
  });
  // One row per note item: the warehouse company 2, sequence 1, the
  // remittance's quantity, the note's units and weight, the first order
  // item's prices.
  EXPECT_EQ(Value("SELECT LISTAGG(CODIGO_EMPRESA || ':' || SEQUENCIA_EMBARQUE || ':' ||"
                  " SEQUENCIAL_PRODUTO || ':' || TIPO_UNIDADE || ':' || QUANTIDADE || ':' ||"
                  " QUANTIDADE_EXPEDIDO || ':' || PESO_EXPEDIDO || ':' || VALOR || ':' ||"
                  " VALOR_UNITARIO_FOB, ';') WITHIN GROUP (ORDER BY SEQUENCIAL_PRODUTO)"
                  " FROM NAVIR_VEN.CONTAINER_PRODUTO WHERE ID_CONTAINER = 3402"),
            "2:1:101:P:8000:400:8000,5:5,5:5,3;2:1:102:U:50:50:1000:12:11,5");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// The grid shows figures that differ from the stored ones. Row 3401 holds 1000 in weight, 40 in
// quantity and 1050 gross, and is shown as 700, 30 and 735, the 300 of weight being that of
// transfer row 3402. The total follows the net weight: 700 x 5.5 = 3850.
TEST_F(ContainerTest, TheProductLevelListsReleasedContainersNetOfTransfersAndWritesAtOnce) {
  NaAba(3401, 3403, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    db::TQuery& p = *d.Q_ContainerProduto;
    // Containers 3403 and 3404 are released: their four rows only.
    EXPECT_EQ(p.RecordCount(), 4);
    ASSERT_TRUE(p.Locate("ID_CONTAINER_PRODUTO", db::Variant(3401.0)));
    EXPECT_EQ(p.FieldByName("TIPO_EXPEDICAO").AsString(), "FATURAMENTO");
    EXPECT_DOUBLE_EQ(p.FieldByName("PESO_EXPEDIDO").AsFloat(), 700);
    EXPECT_DOUBLE_EQ(p.FieldByName("QUANTIDADE_EXPEDIDO").AsFloat(), 30);
    EXPECT_DOUBLE_EQ(p.FieldByName("PESO_BRUTO_EXPEDIDO").AsFloat(), 735);
    EXPECT_DOUBLE_EQ(p.FieldByName("VALOR_TOTAL").AsFloat(), 3850);
    EXPECT_EQ(p.FieldByName("CRITERIOS").AsString(), "Não");
    // A typed price is stored at once; the stored weights keep the
    // transfers.
    p.Edit();
    // Only the price is touched. The post must not write the displayed net figures back: 700
    // stored in place of 1000 would have the transfers taken off a second time at the next
    // reading. The query after the form closes guards this with 6/1000/40/1050.
    p.FieldByName("VALOR").SetAsFloat(6);
    p.Post();
    EXPECT_FALSE(p.UpdatesPending());
    ASSERT_TRUE(p.Locate("ID_CONTAINER_PRODUTO", db::Variant(3402.0)));
    EXPECT_EQ(p.FieldByName("TIPO_EXPEDICAO").AsString(), "TRANSFERENCIA");
    EXPECT_DOUBLE_EQ(p.FieldByName("PESO_EXPEDIDO").AsFloat(), 300);
    // A delete is written as directly as a post: no cached change remains, and the row is gone
    // from the table without the order being saved.
    p.Delete();
    EXPECT_FALSE(p.UpdatesPending());
  });
  EXPECT_EQ(Value("SELECT VALOR || '/' || PESO_EXPEDIDO || '/' || QUANTIDADE_EXPEDIDO || '/' ||"
                  " PESO_BRUTO_EXPEDIDO FROM NAVIR_VEN.CONTAINER_PRODUTO"
                  " WHERE ID_CONTAINER_PRODUTO = 3401"),
            "6/1000/40/1050");
  EXPECT_EQ(Value("SELECT COUNT(*) FROM NAVIR_VEN.CONTAINER_PRODUTO"
                  " WHERE ID_CONTAINER_PRODUTO = 3402"),
            "0");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(ContainerTest, ANewWarehouseContainerIsReadyForInvoicingOnceSaved) {
  // Appended as a local container (shipping button on), saved as a
  // warehouse one: the buttons follow the saved row.
  NaAba(3401, 0, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    // An appended row is local by default, so the shipping button is on and the invoicing one off
    // although nothing has been saved yet.
    d.Q_Container->Append();
    EXPECT_TRUE(d.b_LiberarExpedicao->Enabled());
    EXPECT_FALSE(d.b_LiberarFaturamento->Enabled());
    auto c = [&](const char* nome) -> db::TField& { return d.Q_Container->FieldByName(nome); };
    c("NUMERO_CONTAINER").SetAsString("ARMZ0001");
    c("DESC_TIPO_ESTUFAGEM").SetAsString("Armazem");
    c("ID_ARMAZEM_EXPORTACAO").SetAsFloat(3401);
    c("SEQUENCIAL_TRANSPORTADORA").SetAsFloat(3401);
    c("PLACA_VEICULO").SetAsString("ABC1D23");
    c("LACRE").SetAsString("LC-0001");
    // Warehouse, carrier, plate and seal are all filled, since a warehouse container lacking one
    // of them is refused. The buttons change over with this post, because they depend on the type
    // now stored.
    d.Q_Container->Post();
    EXPECT_FALSE(d.b_LiberarExpedicao->Enabled());
    EXPECT_TRUE(d.b_LiberarFaturamento->Enabled());
    EXPECT_EQ(d.b_LiberarFaturamento->Hint(), "Liberar para o Faturamento");
  });
  EXPECT_EQ(Value("SELECT TIPO_ESTUFAGEM FROM NAVIR_VEN.CONTAINER"
                  " WHERE NUMERO_CONTAINER = 'ARMZ0001'"),
            "T");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// One container and the state its buttons must show. The shipping hint does double duty: the test
// also derives from it whether the container is released, and so which glyphs both buttons must
// carry.
struct Botoes {
  int container;
  bool expedicao, faturamento;
  const char* dica_expedicao;
  // The search buttons enabled ('1') of "Armazem", "NF Remessa",
  // "Transportadora" and the product level's "Produto".
  const char* buscas;
};

class BotoesTest : public ContainerTest, public ::testing::WithParamInterface<Botoes> {};

// 'L' ships only, 'T' invoices only, 'A' both; released with lot rows and
// no note, only the invoicing undo; with a note, the shipping undo only.
TEST_P(BotoesTest, TheReleaseButtonsFollowTheContainer) {
  const Botoes& b = GetParam();
  // Container 3405 hangs on invoice 3402 and the others on 3401, so the invoice is chosen from the
  // container.
  NaAba(b.container == 3405 ? 3402 : 3401, b.container, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    EXPECT_EQ(d.b_LiberarExpedicao->Enabled(), b.expedicao);
    EXPECT_EQ(d.b_LiberarFaturamento->Enabled(), b.faturamento);
    EXPECT_EQ(d.b_LiberarExpedicao->Hint(), b.dica_expedicao);
    // The glyphs follow the hints: release (Image1, Image3) or undo (Image2, Image4).
    const bool liberado = std::string(b.dica_expedicao).rfind("Desfazer", 0) == 0;
    // An empty glyph counts as a mismatch; otherwise a button and an image that both failed to
    // load would have equal pixels and pass.
    auto mesma = [](const vcl::TBitmap& glifo, const vcl::TImage* imagem) {
      return !glifo.Empty() && glifo.Pixels() == imagem->Picture().Graphic()->Pixels();
    };
    EXPECT_TRUE(mesma(d.b_LiberarExpedicao->Glyph(), liberado ? d.Image2 : d.Image1));
    EXPECT_TRUE(mesma(d.b_LiberarFaturamento->Glyph(), liberado ? d.Image4 : d.Image3));
    // If the release and undo images were the same picture, the comparisons above could not tell
    // one state from the other.
    EXPECT_NE(d.Image1->Picture().Graphic()->Pixels(), d.Image2->Picture().Graphic()->Pixels());
    std::string buscas;
    // The order of this list is the order of the digits in buscas. For container 3402 it gives
    // "1111"; for 3401 "0001", as only the product search is open.
    for (auto* c : {d.DTVContainer->GetColumnByFieldName("ID_ARMAZEM_EXPORTACAO"),
                    d.DTVContainer->GetColumnByFieldName("NOTA_SAIDA"),
                    d.DTVContainer->GetColumnByFieldName("SEQUENCIAL_TRANSPORTADORA"),
                    d.DTVContainerProduto->GetColumnByFieldName("CODIGO_PRODUTO")}) {
      buscas += c->Properties().ButtonEnabled() ? '1' : '0';
    }
    EXPECT_EQ(buscas, b.buscas);
  });
}

// The first three search buttons open for the warehouse container 3402 alone, not for 3405, which
// goes both ways. The product search is open until there is a note: 3403, released without one,
// still has it, and 3404 does not.
INSTANTIATE_TEST_SUITE_P(
    Containers, BotoesTest,
    ::testing::Values(Botoes{3401, true, false, "Liberar para expedição", "0001"},
                      Botoes{3402, false, true, "Liberar para expedição", "1111"},
                      Botoes{3405, true, true, "Liberar para expedição", "0001"},
                      Botoes{3403, false, true, "Desfazer liberação para expedição", "0001"},
                      Botoes{3404, true, false, "Desfazer liberação para expedição", "0000"}));

// One starting situation and the cells it must give, packed into a string so that a failure shows
// the whole row of states at once. Five letters for the container level, a slash and six for the
// product level.
struct Celulas {
  const char* caso;
  int container;
  // A case may give fewer than two statements, even {}: C++ fills the missing entries with null
  // pointers, which the test's loop skips.
  const char* preparo[2];  // statements run first (nullptr for none)
  // The container level's "Data Estufagem", "Armazem", "NF Remessa",
  // "Transportadora", "Placa Veículo", then the product level's "Produto",
  // "Quantidade Pedido", "Unitário FOB", "Valor", "Estufado (Und)" and
  // "Estufado (Peso Liq.)": 'e' editable, 'r' read-only, upper case in grey.
  const char* celulas;
  // b_adiciona and b_exclui enabled ('1').
  const char* barra;
};

class CelulasTest : public ContainerTest, public ::testing::WithParamInterface<Celulas> {};

// The cells and the toolbar follow the container's stuffing type, its
// products and remittance note, its sales order's note and the
// trade-compliance switch.
TEST_P(CelulasTest, TheCellsAndTheToolbarFollowTheContainer) {
  const Celulas& c = GetParam();
  // The statements run before the form opens, so it loads the prepared rows and parameters and
  // nothing has to be refreshed.
  for (const char* sql : c.preparo) {
    if (sql != nullptr) Exec(sql);
  }
  NaAba(3401, c.container, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    std::string celulas;
    // Adds one letter for the column. Grey turns the letter into upper case by shifting it within
    // the alphabet, so 'e' becomes 'E' and 'r' becomes 'R'. A column without a style is never
    // grey, even if the form's grey style were null as well.
    auto estado = [&](vcl::TcxGridDBColumn* col) {
      const bool cinza = col->ContentStyle() != nullptr && col->ContentStyle() == d.cxStyleCinza;
      const char e = col->Editing() ? 'e' : 'r';
      celulas += cinza ? static_cast<char>(e - 'a' + 'A') : e;
    };
    for (const char* campo : {"DATA_CARREGAMENTO", "ID_ARMAZEM_EXPORTACAO", "NOTA_SAIDA",
                              "SEQUENCIAL_TRANSPORTADORA", "PLACA_VEICULO"}) {
      estado(d.DTVContainer->GetColumnByFieldName(campo));
    }
    celulas += '/';
    for (const char* campo : {"CODIGO_PRODUTO", "QUANTIDADE", "VALOR_UNITARIO_FOB", "VALOR",
                              "QUANTIDADE_EXPEDIDO", "PESO_EXPEDIDO"}) {
      estado(d.DTVContainerProduto->GetColumnByFieldName(campo));
    }
    EXPECT_EQ(celulas, c.celulas);
    EXPECT_EQ(
        std::string(d.b_adiciona->Enabled() ? "1" : "0") + (d.b_exclui->Enabled() ? "1" : "0"),
        c.barra);
  });
}

// Gives container 3402 a product row directly in the table, without the import from its remittance
// note. It names no shipped quantity or weight, so the row counts as a product of the container
// with nothing stuffed.
constexpr const char* kProduto3402 =
    "INSERT INTO NAVIR_VEN.CONTAINER_PRODUTO (ID_CONTAINER_PRODUTO, ID_CONTAINER,"
    " CODIGO_EMPRESA, SEQUENCIA_EMBARQUE, SEQUENCIAL_PRODUTO, TIPO_UNIDADE, QUANTIDADE, VALOR)"
    " VALUES (3490, 3402, 2, 1, 101, 'P', 10, 5)";
// Turns the integration on with neither invoices nor containers editable. Comparing the cases that
// use it with those that do not shows that it closes the add and delete buttons and leaves every
// cell as it was.
constexpr const char* kOsgt =
    "UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET UTILIZA_INTEGRACAO_OSGT = 1,"
    " OSGT_PERMITE_EDITAR_INVOICE = 0, OSGT_PERMITE_EDITAR_CONTAINER = 0"
    " WHERE CODIGO_EMPRESA = 1";

// For the warehouse container the products and the note act together. With products but no note,
// the note's cell closes (third letter 'r') and both stuffed cells open ("ee"); with products and
// a note, the note's cell is open and the stuffed cells close ("rr"). A note on the sales order
// closes the date and prices in grey and turns delete off, giving "10".
INSTANTIATE_TEST_SUITE_P(
    Containers, CelulasTest,
    ::testing::Values(Celulas{"Local", 3401, {}, "errrr/eeEEre", "11"},
                      Celulas{"ArmazemSemProdutos", 3402, {}, "eEEEE/eeEEre", "11"},
                      Celulas{"ArmazemComProdutosSemRemessa",
                              3402,
                              {"UPDATE NAVIR_VEN.CONTAINER SET SEQUENCIAL_NOTA_REMESSA = NULL"
                               " WHERE ID_CONTAINER = 3402",
                               kProduto3402},
                              "eErEE/eeEEee",
                              "11"},
                      Celulas{
                          "ArmazemComProdutosERemessa", 3402, {kProduto3402}, "eEEEE/eeEErr", "11"},
                      Celulas{"AmbosComNota", 3404, {}, "Rrrrr/rrRRre", "10"},
                      Celulas{"LocalComIntegracao", 3401, {kOsgt}, "errrr/eeEEre", "00"},
                      Celulas{"AmbosComNotaEIntegracao", 3404, {kOsgt}, "Rrrrr/rrRRre", "00"}),
    [](const ::testing::TestParamInfo<Celulas>& info) { return std::string(info.param.caso); });

// With a note, the dialog's quantity column hides for a local container
// whose product row has stuffed something, and shows otherwise.
TEST_F(ContainerTest, TheDialogsQuantityColumnFollowsTheStuffedProductOfANotedContainer) {
  // The same container is tried with both types, and the form is opened anew each time so that it
  // loads the type just stored.
  for (const char* tipo : {"A", "L"}) {
    Exec(std::string("UPDATE NAVIR_VEN.CONTAINER SET TIPO_ESTUFAGEM = '") + tipo +
         "' WHERE ID_CONTAINER = 3404");
    NaAba(3401, 3404, [&](TF_OrdemVendaExportacaoDetalhe& d) {
      // Precondition of the case: the product row must have a stuffed weight, or the column would
      // show for the local type too and the two turns would not differ.
      EXPECT_FALSE(d.Q_ContainerProduto->FieldByName("PESO_EXPEDIDO").IsNull());
      EXPECT_EQ(d.DialogoContainer()
                    .DBTVContainerProdutoDetalhe->GetColumnByFieldName("QUANTIDADE")
                    ->Visible(),
                tipo[0] == 'A')
          << tipo;
    });
  }
}

// SEQUENCIAL_PEDIDO on the container is the sign of a release: the release fills it, the undo
// empties it. One button does both and chooses by the container's state, so the second click asks
// to cancel.
TEST_F(ContainerTest, ShippingReleaseAndUndoGoThroughThePackage) {
  NaAba(3401, 3401, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    // The dialogs are registered in the order they appear, the question first and the result after
    // it. The success message therefore also shows that the package call came back without an
    // error.
    driver_
        .ExpectDialog(DialogKind::Confirmation,
                      "Deseja liberar para expedição o container MSKU3401001 ?")
        .Answer(vcl::mrYes);
    driver_.ExpectDialog(DialogKind::Information, "Liberado para expedição com sucesso !");
    d.b_LiberarExpedicao->Click();
    EXPECT_FALSE(d.Q_Container->FieldByName("SEQUENCIAL_PEDIDO").IsNull());
    EXPECT_EQ(d.b_LiberarExpedicao->Hint(), "Desfazer liberação para expedição");
    driver_
        .ExpectDialog(DialogKind::Confirmation,
                      "Deseja cancelar a liberação da expedição do container MSKU3401001 ?")
        .Answer(vcl::mrYes);
    driver_.ExpectDialog(DialogKind::Information,
                         "Cancelado a liberação da expedição com sucesso !");
    d.b_LiberarExpedicao->Click();
    EXPECT_TRUE(d.Q_Container->FieldByName("SEQUENCIAL_PEDIDO").IsNull());
  });
  EXPECT_EQ(Container(3401,
                      "NVL(TO_CHAR(SEQUENCIAL_PEDIDO), '-') || '/' ||"
                      " NVL(USUARIO_LIBERACAO_EXPEDICAO, '-')"),
            "-/-");
  // The undo does not delete the order that the release created; it leaves it with situation 'C'.
  // The highest key stands for that order, as it is the latest one made, so this check relies on
  // nothing else adding orders after it.
  EXPECT_EQ(Value("SELECT SITUACAO FROM NAVIR_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO ="
                  " (SELECT MAX(SEQUENCIAL_PEDIDO) FROM NAVIR_VEN.PEDIDO)"),
            "C");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// The container's rules refuse the post that follows the undo in the
// database: the rule says why, and the undo says it had problems.
TEST_F(ContainerTest, ARefusedPostAfterTheShippingUndoShowsTheUndosProblem) {
  // The row is made invalid directly in the table, since the form would refuse to save an indirect
  // export without a supplier. The refusal is thus met only when the form posts after the undo.
  Exec(
      "UPDATE NAVIR_VEN.CONTAINER SET EXPORTACAO_INDIRETA = 1, CODIGO_FORNECEDOR_IND = NULL"
      " WHERE ID_CONTAINER = 3401");
  // The release also goes straight to the package, so the form opens on a container already
  // released and the first click on the shipping button is the undo.
  Exec("BEGIN NAVIR_VEN.PKG_CONTAINER.LIBERAR_EXPEDICAO_FATURAMENTO(3401, 3401, 1); END;");
  NaAba(3401, 3401, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    driver_
        .ExpectDialog(DialogKind::Confirmation,
                      "Deseja cancelar a liberação da expedição do container MSKU3401001 ?")
        .Answer(vcl::mrYes);
    // Two errors in a fixed order: the container's rule explains itself and raises EAbort, then
    // the undo catches that and adds its own message. "Operation aborted" is the text of EAbort,
    // which is why the second dialog ends with it.
    driver_.ExpectDialog(DialogKind::Error,
                         "Este Container está marcado como Exportação Indireta e não foi "
                         "informado o Fornecedor! Por favor, verifique! ");
    driver_.ExpectDialog(DialogKind::Error,
                         "Problemas ao cancelar a liberação da expedição!\rOperation aborted");
    d.b_LiberarExpedicao->Click();
    // The failed post must not leave the row in edit, or the next move or click would try the same
    // post again.
    EXPECT_EQ(d.Q_Container->State(), db::dsBrowse);
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// The numbers' masks as the parameters' statement ends them: "mask;0".
TEST_F(ContainerTest, TheReAndSdMasksAreTheParametersOwn) {
  // The parameters hold the bare masks. In a VCL edit mask the part after the semicolon says
  // whether the literal characters are stored, and 0 leaves them out: 99/9999999-999 would save
  // the digits without slash and dash.
  Exec(
      "UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET MASCARA_NUMERO_RE = '99/9999999-999',"
      " MASCARA_NUMERO_SD = '9999999999' WHERE CODIGO_EMPRESA = 1");
  NaAba(3401, 3401, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    EXPECT_EQ(d.Q_Container->FieldByName("NUMERO_RE").EditMask(), "99/9999999-999;0");
    EXPECT_EQ(d.Q_Container->FieldByName("NUMERO_SD").EditMask(), "9999999999;0");
  });
}

// The button cannot trust the row it loaded, as another session may have changed it. A release
// sent from a stale row would be refused by the package, which does not release a container twice.
TEST_F(ContainerTest, AShippingClickReadsTheContainerAgain) {
  NaAba(3401, 3401, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    // Released meanwhile by another session: the click offers the undo.
    Exec("BEGIN NAVIR_VEN.PKG_CONTAINER.LIBERAR_EXPEDICAO_FATURAMENTO(3401, 3401, 1); END;");
    driver_
        .ExpectDialog(DialogKind::Confirmation,
                      "Deseja cancelar a liberação da expedição do container MSKU3401001 ?")
        .Answer(vcl::mrNo);
    // The answer is no, so the container stays released and the next step starts from that state.
    // Only the question had to change from release to undo.
    d.b_LiberarExpedicao->Click();
    // Deleted meanwhile: the button goes off and nothing is asked.
    Exec("DELETE FROM NAVIR_VEN.CONTAINER WHERE ID_CONTAINER = 3401");
    // No dialog is registered for this click. The container is read before anything is asked, and
    // a missing row ends the action there with the button disabled.
    d.b_LiberarExpedicao->Click();
    EXPECT_FALSE(d.b_LiberarExpedicao->Enabled());
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(ContainerTest, InvoicingReleaseWantsTheOriginAndTheUndoIsRefusedWithANote) {
  // Invoice 3402 has no airport of origin. The warning comes only after the user has confirmed,
  // and it stops the release before the package runs: SEQUENCIAL_PEDIDO is still null.
  NaAba(3402, 3405, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    driver_
        .ExpectDialog(DialogKind::Confirmation,
                      "Deseja liberar para o faturamento o container AIR3402001 ?")
        .Answer(vcl::mrYes);
    driver_.ExpectDialog(DialogKind::Warning,
                         "Antes de liberar o container para o faturamento, é necessário "
                         "informar o Aeroporto Origem da invoice!");
    d.b_LiberarFaturamento->Click();
    EXPECT_TRUE(d.Q_Container->FieldByName("SEQUENCIAL_PEDIDO").IsNull());
  });
  NaAba(3401, 3402, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    driver_
        .ExpectDialog(DialogKind::Confirmation,
                      "Deseja liberar para o faturamento o container MSKU3401002 ?")
        .Answer(vcl::mrYes);
    driver_.ExpectDialog(DialogKind::Information, "Liberado para o faturamento com sucesso !");
    d.b_LiberarFaturamento->Click();
    EXPECT_FALSE(d.Q_Container->FieldByName("SEQUENCIAL_PEDIDO").IsNull());
    // The package refuses a second release of the same container.
    try {
      // The package is called directly, because the form's button now offers the undo and could
      // not ask for a second release. ADD_FAILURE is reached only if the call raises nothing, and
      // the error number is checked so that some other database error does not pass for the
      // refusal.
      Exec("BEGIN NAVIR_VEN.PKG_CONTAINER.LIBERAR_EXPEDICAO_FATURAMENTO(3401, 3402, 0); END;");
      ADD_FAILURE() << "released twice";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find("ORA-20001"), std::string::npos) << e.what();
    }
    driver_
        .ExpectDialog(DialogKind::Confirmation,
                      "Deseja cancelar a liberação do faturamento do container MSKU3401002 ?")
        .Answer(vcl::mrYes);
    driver_.ExpectDialog(DialogKind::Information,
                         "Cancelado a liberação do faturamento com sucesso !");
    // The undo succeeds after the refused second release, so that refusal left the first release
    // in place.
    d.b_LiberarFaturamento->Click();
  });
  EXPECT_EQ(Container(3402, "NVL(TO_CHAR(SEQUENCIAL_PEDIDO), '-')"), "-");
  try {
    // Container 3404 has a note, and for it the form keeps the invoicing button off, so the
    // package's own rule can only be reached by calling it directly. It answers ORA-20002, a
    // different number from the one for a double release.
    Exec("BEGIN NAVIR_VEN.PKG_CONTAINER.DESFAZER_LIBERAR_EXPED_FAT(3404); END;");
    ADD_FAILURE() << "undone with a note";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("ORA-20002"), std::string::npos) << e.what();
  }
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// Container 3402 is 'T' at warehouse 3401 with carrier 3401 and remittance
// note 34001 (key 3401), without products: its three search cells are open.
TEST_F(ContainerTest, TheWarehouseNoteAndCarrierCellsSearchAndNameTheirCodes) {
  // Most steps build on the one before: the first search puts the row in edit, and warehouse, note
  // and carrier then change within that same edit. The order of the steps matters, since the note
  // search depends on the warehouse set at that point.
  NaAba(3401, 3402, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    vcl::TcxGridDBTableView& v = *d.DTVContainer;
    auto col = [&](const char* f) { return v.GetColumnByFieldName(f); };
    auto c = [&](const char* f) { return d.Q_Container->FieldByName(f).AsString(); };
    // Presses F3 as a user would on a given cell. The column and the view are both focused first,
    // because the grid sends the key to whichever cell has the focus.
    auto f3 = [&](const char* f) {
      v.SetFocusedColumn(col(f));
      d.cxGrid1->SetFocusedView(&v);
      vcl::Word k = vcl::VK_F3;
      d.cxGrid1->KeyDown(k, vcl::TShiftState::None);
    };
    const int linha = v.FocusedRecordIndex();
    // A negative index would mean that no row is focused, and the button clicks below would have
    // no row to act on.
    ASSERT_GE(linha, 0);
    // The warehouse's button offers every warehouse; the choice is named.
    driver_.ExpectForm("F_PesquisaGlobal5")
        .Run([&](vcl::TCustomForm&) {
          EXPECT_EQ(LinhasPesquisa(),
                    "3401=Armazém Portuário Paranaguá,3480=Armazém Seco Curitiba");
          EXPECT_EQ(F_PesquisaGlobal5->ComboBox1->Text(), "Armazem Exportação");
          EXPECT_EQ(F_PesquisaGlobal5->ComboBox2->Text(), "Contendo");
        })
        .Pick("DBGrid1", "row 2")
        .Click("B_OK");
    EXPECT_TRUE(v.UserButtonClick(linha, col("ID_ARMAZEM_EXPORTACAO")));
    // Choosing from the search edits the row without posting it, so code, name and all that
    // follows can still be cancelled.
    EXPECT_EQ(d.Q_Container->State(), db::dsEdit);
    EXPECT_EQ(c("ID_ARMAZEM_EXPORTACAO") + "|" + c("DESCRICAO_ARMAZEM"),
              "3480|Armazém Seco Curitiba");
    // F3 on the note: the order sends nothing to that warehouse.
    driver_.ExpectForm("F_PesquisaGlobal5")
        .Run([&](vcl::TCustomForm&) { EXPECT_EQ(LinhasPesquisa(), ""); })
        .Click("B_Cancela");
    // The current warehouse is now 3480, so the search for notes comes back empty. Cancelling it
    // keeps both the key and the shown number of the note, even though that note belongs to
    // warehouse 3401.
    f3("NOTA_SAIDA");
    EXPECT_EQ(c("SEQUENCIAL_NOTA_REMESSA") + "|" + c("NOTA_SAIDA"), "3401|34001");
    // Typing the warehouse names it; emptying the note clears its key; the
    // note's search then offers the remittance's note, by issue date.
    EXPECT_TRUE(v.UserEditValue(col("ID_ARMAZEM_EXPORTACAO"), "3401"));
    EXPECT_EQ(c("DESCRICAO_ARMAZEM"), "Armazém Portuário Paranaguá");
    // An empty text clears the hidden key together with the number shown. Were the key to stay,
    // the container would go on pointing to a note the user believes removed.
    EXPECT_TRUE(v.UserEditValue(col("NOTA_SAIDA"), ""));
    EXPECT_EQ(c("SEQUENCIAL_NOTA_REMESSA") + "|" + c("NOTA_SAIDA"), "|");
    driver_.ExpectForm("F_PesquisaGlobal5")
        .Run([&](vcl::TCustomForm&) {
          EXPECT_EQ(LinhasPesquisa(0, 5), "34001=3401");
          EXPECT_EQ(F_PesquisaGlobal5->ComboBox1->Text(), "Emissão");
        })
        .Pick("DBGrid1", "row 1")
        .Click("B_OK");
    // The warehouse is 3401 again, so the search finds its note. The choice fills the key 3401 and
    // the shown number 34001 together, as the two are kept in separate fields.
    f3("NOTA_SAIDA");
    EXPECT_EQ(c("SEQUENCIAL_NOTA_REMESSA") + "|" + c("NOTA_SAIDA"), "3401|34001");
    // A typed note number is not a key: the cell shows the stored note.
    EXPECT_TRUE(v.UserEditValue(col("NOTA_SAIDA"), "99999"));
    EXPECT_EQ(c("SEQUENCIAL_NOTA_REMESSA") + "|" + c("NOTA_SAIDA"), "3401|34001");
    // An inactive carrier is refused as the cell is validated; a search
    // stores and names its choice.
    driver_.ExpectDialog(DialogKind::Error,
                         "Atenção! Essa Transportadora encontra-se inativada no Sistema. "
                         "Verificar o Cadastro de Entidades! ");
    EXPECT_THROW(v.UserEditValue(col("SEQUENCIAL_TRANSPORTADORA"), "3402"), rtl::EAbort);
    // The refused carrier leaves the earlier one in the field, so the row still has a valid
    // carrier to go on with.
    EXPECT_EQ(c("SEQUENCIAL_TRANSPORTADORA"), "3401");
    // Emptying the code also empties the carrier's name. It prepares the next step too: with both
    // blank, the values found after the search can only have come from the choice.
    EXPECT_TRUE(v.UserEditValue(col("SEQUENCIAL_TRANSPORTADORA"), ""));
    EXPECT_EQ(c("RAZAO_SOCIAL_TRANSPORTADORA"), "");
    driver_.ExpectForm("F_PesquisaGlobal5")
        .Run([&](vcl::TCustomForm&) {
          EXPECT_EQ(F_PesquisaGlobal5->ComboBox1->Text(), "Razão Social");
          // The carrier is found by its key and not by its row, so the test does not depend on the
          // order in which the search lists the carriers.
          ASSERT_TRUE(F_PesquisaGlobal5->Query->Locate("Transportadora", db::Variant(3401.0)));
        })
        .Click("B_OK");
    f3("SEQUENCIAL_TRANSPORTADORA");
    EXPECT_EQ(c("SEQUENCIAL_TRANSPORTADORA") + "|" + c("RAZAO_SOCIAL_TRANSPORTADORA"),
              "3401|Rodovia Sul Transportes Ltda");
    // Nothing in this test is posted; the cancel drops the open edit before the form closes.
    d.Q_Container->Cancel();
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// "NF Remessa" searches the notes of the order's remittances to the
// container's warehouse: the order and the warehouse go as bound values,
// never into the statement's text, so each order lists its own notes. Order
// 3610 gets a remittance of its own to warehouse 3401 (note 36901), and its
// container 3601 becomes a warehouse container with that note.
TEST_F(ContainerTest, TheRemittanceNoteSearchBindsTheOrderAndTheWarehouse) {
  // The rows below are linked by keys: remittance 3690 ties order 3610 and warehouse 3401 to
  // SEQUENCIAL_PEDIDO 3690, and note 3690 carries that same number. The container then points to
  // the note by its key, 3690, not by its number, 36901.
  ContrataOrdem3610();
  Exec(
      "INSERT INTO NAVIR_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NUMERO_NOTA, CODIGO_EMPRESA,"
      " CODIGO_CLIENTE, SEQUENCIAL_PEDIDO, NOTA_SAIDA, SITUACAO, DATA_EMISSAO, VALOR_TOTAL)"
      " VALUES (3690, 36901, 1, 1, 3690, 36901, 'I', TO_DATE('09/03/2026', 'DD/MM/YYYY'), 0)");
  Exec(
      "INSERT INTO NAVIR_VEN.REMESSA_ARMAZENAGEM (ID_REMESSA_ARMAZENAGEM, ID_ORDEM_VENDA,"
      " SEQUENCIAL_PEDIDO, ID_ARMAZEM_EXPORTACAO, CODIGO_EMPRESA_ARMAZENAGEM)"
      " VALUES (3690, 3610, 3690, 3401, 2)");
  Exec(
      "UPDATE NAVIR_VEN.CONTAINER SET TIPO_ESTUFAGEM = 'T', ID_ARMAZEM_EXPORTACAO = 3401,"
      " SEQUENCIAL_NOTA_REMESSA = 3690 WHERE ID_CONTAINER = 3601");
  struct Caso {
    int ordem, invoice, container;
    const char* notas;  // the dialog's rows: note number = key
  };
  // Both orders use warehouse 3401, so the warehouse alone would not tell their notes apart. Each
  // case must list its own note and no other, which only the bound order can bring about.
  for (const Caso& k :
       {Caso{3401, 3401, 3402, "34001=3401"}, Caso{3610, 3610, 3601, "36901=3690"}}) {
    // Opened with Abre directly, because NaAba always opens order 3401 and this test needs a
    // second order.
    Abre(k.ordem, [&](TF_OrdemVendaExportacaoDetalhe& d) {
      d.PageControl1->UserPick("Invoices");
      ASSERT_TRUE(d.Q_Invoice->Locate("ID_INVOICE", db::Variant(double(k.invoice))));
      ASSERT_TRUE(d.Q_Container->Locate("ID_CONTAINER", db::Variant(double(k.container))));
      vcl::TcxGridDBTableView& v = *d.DTVContainer;
      driver_.ExpectForm("F_PesquisaGlobal5")
          .Run([&](vcl::TCustomForm&) {
            db::TQuery& q = *F_PesquisaGlobal5->Query;
            // The statement is read while the dialog is still open, so the text and the parameter
            // values are those of the search that filled the rows checked below.
            const std::string sql = q.SQL().Text();
            EXPECT_NE(sql.find("R.ID_ORDEM_VENDA = :id_ordem_venda"), std::string::npos) << sql;
            EXPECT_NE(sql.find("R.ID_ARMAZEM_EXPORTACAO = :id_armazem_exportacao"),
                      std::string::npos)
                << sql;
            // A value joined into the text would show up as the order's digits. In the first case
            // the order and the warehouse share the number 3401, so this one check covers both of
            // them.
            EXPECT_EQ(sql.find(std::to_string(k.ordem)), std::string::npos) << sql;
            EXPECT_EQ(q.ParamByName("id_ordem_venda").AsString(), std::to_string(k.ordem));
            EXPECT_EQ(q.ParamByName("id_armazem_exportacao").AsString(), "3401");
            EXPECT_EQ(LinhasPesquisa(0, 5), k.notas);
          })
          .Click("B_Cancela");
      ASSERT_TRUE(v.UserButtonClick(v.FocusedRecordIndex(), v.GetColumnByFieldName("NOTA_SAIDA")))
          << k.ordem;
    });
  }
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// The plate is kept in upper case and the shipping note is a pop-up memo
// that keeps its lines, both typed through the grid as a user does.
TEST_F(ContainerTest, ThePlateIsStoredInUpperCaseAndTheNoteKeepsItsLines) {
  // Three lines and an accented letter, so that a lost line break or a damaged character in any
  // step shows in the final comparison.
  const std::string nota = "Linha um\nLinha dois\nLinha três";
  NaAba(3401, 3402, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    vcl::TcxGridDBTableView& v = *d.DTVContainer;
    d.cxGrid1->UserPick("DTVContainer edit Placa Veículo=abc1d23");
    // Upper case is already in the field before the post, so it is applied on entry through the
    // grid and not first by the database.
    EXPECT_EQ(d.Q_Container->FieldByName("PLACA_VEICULO").AsString(), "ABC1D23");
    vcl::TcxGridDBColumn* observacao = v.GetColumnByFieldName("OBSERVACAO_EXPEDICAO");
    // The column yields a pop-up only if it is set up as a memo, hence the check before the value
    // is used. The ASSERT matters: reading an empty optional would be undefined behaviour.
    std::optional<vcl::TMemoPopup> memo = v.MemoPopup(observacao);
    ASSERT_TRUE(memo.has_value());
    EXPECT_FALSE(memo->ReadOnly());
    EXPECT_TRUE(memo->UserEnter(nota));
    d.Q_Container->Post();
    // The pop-up is taken anew after the post, so the text compared comes from the saved row and
    // not from the object the test typed into. The query after the form closes then compares the
    // table itself.
    EXPECT_EQ(v.MemoPopup(observacao)->Text(), nota);
  });
  EXPECT_EQ(Container(3402, "PLACA_VEICULO || '|' || OBSERVACAO_EXPEDICAO"), "ABC1D23|" + nota);
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// On the local container 3401 the search buttons and F3 do nothing.
TEST_F(ContainerTest, ALocalContainersSearchCellsAreClosed) {
  // Each cell is tried in both ways, by its button and by F3, and no search form is registered
  // with the driver. The button click must return false, and F3 must open nothing.
  NaAba(3401, 3401, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    vcl::TcxGridDBTableView& v = *d.DTVContainer;
    for (const char* f : {"ID_ARMAZEM_EXPORTACAO", "NOTA_SAIDA", "SEQUENCIAL_TRANSPORTADORA"}) {
      EXPECT_FALSE(v.UserButtonClick(v.FocusedRecordIndex(), v.GetColumnByFieldName(f))) << f;
      v.SetFocusedColumn(v.GetColumnByFieldName(f));
      d.cxGrid1->SetFocusedView(&v);
      vcl::Word k = vcl::VK_F3;
      d.cxGrid1->KeyDown(k, vcl::TShiftState::None);
    }
    // Browse state after all the attempts shows that none of them put the row into edit, which a
    // search does as soon as a choice is taken.
    EXPECT_EQ(d.Q_Container->State(), db::dsBrowse);
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// Container 3403 is released without a note: its product row takes a
// company and one of the order's products by search.
TEST_F(ContainerTest, TheProductLevelSearchesTheCompaniesAndTheOrdersProducts) {
  // Company and product are changed in one edit of row 3402 and cancelled at the end. The company
  // goes first through the button and the product second through F3, so both ways into the search
  // are used on this level.
  NaAba(3401, 3403, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    vcl::TcxGridDBTableView& v = *d.DTVContainerProduto;
    db::TQuery& p = *d.Q_ContainerProduto;
    ASSERT_TRUE(p.Locate("ID_CONTAINER_PRODUTO", db::Variant(3402.0)));
    const int linha = v.FocusedRecordIndex();
    ASSERT_GE(linha, 0);
    driver_.ExpectForm("F_PesquisaGlobal5")
        .Run([&](vcl::TCustomForm&) {
          EXPECT_EQ(F_PesquisaGlobal5->ComboBox1->Text(), "Razão Social");
          // The row is found by its code, so the position of company 1 in the list does not
          // matter.
          ASSERT_TRUE(F_PesquisaGlobal5->Query->Locate("Código", db::Variant(1.0)));
        })
        .Click("B_OK");
    EXPECT_TRUE(v.UserButtonClick(linha, v.GetColumnByFieldName("CODIGO_EMPRESA")));
    EXPECT_EQ(p.FieldByName("CODIGO_EMPRESA").AsString(), "1");
    // F3 on the product: the order's two products (the search gives them
    // in no order); the choice brings its item's prices.
    driver_.ExpectForm("F_PesquisaGlobal5")
        .Run([&](vcl::TCustomForm&) {
          const std::string linhas = LinhasPesquisa();
          // Both orders of the two rows are accepted, but nothing beyond them: a third product or
          // a missing one still fails.
          EXPECT_TRUE(linhas == "1010=Picanha congelada,2020=Bucho bovino em caixas" ||
                      linhas == "2020=Bucho bovino em caixas,1010=Picanha congelada")
              << linhas;
          EXPECT_EQ(F_PesquisaGlobal5->ComboBox1->Text(), "Descrição");
          ASSERT_TRUE(F_PesquisaGlobal5->Query->Locate("Código", db::Variant(2020.0)));
        })
        .Click("B_OK");
    v.SetFocusedColumn(v.GetColumnByFieldName("CODIGO_PRODUTO"));
    d.cxGrid1->SetFocusedView(&v);
    vcl::Word k = vcl::VK_F3;
    d.cxGrid1->KeyDown(k, vcl::TShiftState::None);
    // A product chosen by search fills the row just as a typed code does: 2020 brings sequence 102
    // and price 12, the same values as when the code is set on the field directly.
    EXPECT_EQ(p.FieldByName("SEQUENCIAL_PRODUTO").AsString(), "102");
    EXPECT_DOUBLE_EQ(p.FieldByName("VALOR").AsFloat(), 12);
    // Drops the new company and product, so the row in the table keeps its own.
    p.Cancel();
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

}  // namespace
}  // namespace orders::testing
