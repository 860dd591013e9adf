// The counter-marks of an order on the demo's order 3801 (company 2, market
// 2402 Hong Kong: 1 200 boxes and 25 000 KG a counter-mark; item 3801 of
// 20 000 KG of product 101 at 20 KG a box, item 3802 of 600 boxes of 102):
// counter-mark 3801 "CM-A" holds 8 000 KG of 101, of which production order
// 3801 plans 5 000. The tab's list, the dialog's offer for a new and an
// existing counter-mark, the refusals of a save, the produced labels that
// freeze them and the delete with its items.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "U_OrdemVendaExportacaoDetalheContraMarca.h"
#include "ordem_fixture.h"

namespace orders::testing {
namespace {

using vcl::DialogKind;
using Form = TF_OrdemVendaExportacaoDetalhe;
using Dialogo = TF_OrdemVendaExportacaoDetalheContraMarca;

// The form name the driver waits for. The driver script is queued under it before the button that
// opens the dialog is clicked.
const char* const kDialogo = "F_OrdemVendaExportacaoDetalheContraMarca";
// The refusal by boxes. Its 1200 is the market's maximum for one counter-mark, and the number,
// code and market name are part of the text the test expects.
const char* const kVolume =
    "Atenção! A soma do valume dos Itens da Contra Marca é maior que o máximo permitido no "
    "mercado de destino 2402 - Hong Kong, 1200 Caixas! ";

// The tests share one pattern. Aba opens order 3801, the expected forms and messages are queued on
// the driver, and only then does Clica press the button, because the dialog runs its script while
// that click is still in progress. The grid is compared while the detail is open and the database
// after it has closed.
class ContraMarcaTest : public OrdemTest {
 protected:
  // Opens order 3801 on its counter-marks tab; `posta`: a button posted the
  // order into the list's cache, which leaving discards.
  void Aba(const std::function<void(Form&)>& codigo, bool posta = true) {
    // Abre runs the callback while the detail is open, so `codigo` may capture locals by reference
    // and use them in queued steps: those steps run before the callback returns.
    Abre(3801, [&](Form& d) {
      d.PageControl1->UserPick("Contra Marca");
      codigo(d);
      // Queued after `codigo`, because the question comes when the detail is left. Passing false
      // is a check in itself: the driver fails on an unexpected dialog, so leaving must then ask
      // nothing.
      if (posta) {
        driver_.ExpectDialog(DialogKind::Confirmation, "Dados alterados. Deseja gravar o registro?")
            .Answer(vcl::mrNo);
      }
    });
  }
  // A click on one of the tab's buttons, in the application's dispatch.
  static void Clica(Form& d, const char* botao) {
    vcl::Application().Perform(d, vcl::ui::Click(botao));
  }
  // The key of counter-mark `nome` and its text as the list groups it.
  std::string Grupo(const char* nome) {
    // A counter-mark created by a test gets its key from a sequence, so its group text has to be
    // looked up after the save. For the demo's own row the result is "3801 - CM-A".
    return Value(std::string("SELECT ID_ORDEM_VENDA_CONTRA_MARCA || ' - ' || CONTRA_MARCA FROM"
                             " NAVIR_VEN.ORDEM_VENDA_CONTRA_MARCA WHERE CONTRA_MARCA = '") +
                 nome + "'");
  }
  static Dialogo& Dlg(Form& d) { return *d.dlgContraMarca.Get(); }
  // The tab's grid: counter-mark, product, boxes and weight as shown, one
  // row per record.
  static std::string Grade(Form& d) {
    // Reads display texts, not field values, so thousands separators and decimals are compared
    // too: 8000 appears as "8.000,00".
    vcl::TcxGridDBTableView& v = *d.grdContraMarca;
    std::string linhas;
    // Counts data rows without the group rows. With CM-A alone the view has two records, the group
    // and its item, but one data record, so the result holds one row.
    for (int r = 0; r < v.DataRecordCount(); ++r) {
      if (!linhas.empty()) linhas += ",";
      for (const char* campo : {"DESC_CONTRA_MARCA", "CODIGO_PRODUTO", "VOLUME", "PESO"}) {
        // Only the first of the four field names begins with D, so each of the other three gets a
        // separator in front: "3801 - CM-A|1010|400|8.000,00".
        if (campo[0] != 'D') linhas += "|";
        linhas += v.DataDisplayText(r, v.GetColumnByFieldName(campo)->Index());
      }
    }
    return linhas;
  }
  // The dialog's rows: product, quantity and whether enabled.
  static std::string Itens(Dialogo& f) {
    // Walks the dialog's dataset itself, not a copy, so the cursor has moved when this returns.
    // Values are unformatted here, unlike in Grade: 12 000 KG of an enabled product reads
    // "1010=12000:1".
    db::TQuery& q = *f.Q_ContraMarcaItem;
    std::string linhas;
    for (q.First(); !q.Eof(); q.Next()) {
      if (!linhas.empty()) linhas += ",";
      linhas += q.FieldByName("CODIGO_PRODUTO").AsString() + "=" +
                q.FieldByName("QUANTIDADE").AsString() + ":" +
                q.FieldByName("SELECIONADO").AsString();
    }
    return linhas;
  }
  // The dialog's grid row of product `codigo`.
  static int Linha(Dialogo& f, const char* codigo) {
    // Searches by shown product code instead of a fixed row number, so callers do not depend on
    // the order in which the products are offered.
    vcl::TcxGridDBTableView& v = *f.grdContraMarca;
    const int coluna = v.GetColumnByFieldName("CODIGO_PRODUTO")->Index();
    for (int r = 0; r < v.RecordCount(); ++r) {
      if (v.Records(r)->DisplayTexts(coluna) == codigo) return r;
    }
    // The function returns a value, so a fatal assertion cannot be used here. The failure is
    // recorded and row 0 keeps the caller running.
    ADD_FAILURE() << "no row of " << codigo;
    return 0;
  }
  // Toggles rather than sets: the first call on an enabled product disables it and a second call
  // enables it again. Callers have to know the state they start from.
  static void Habilita(Dialogo& f, const char* codigo) {
    f.grdContraMarca->UserToggleCheck(Linha(f, codigo),
                                      f.grdContraMarca->GetColumnByFieldName("SELECIONADO"));
  }
  static void Quantidade(Dialogo& f, const char* codigo, const char* valor) {
    // The edit below names only a column and acts on the focused row, so the product's row must be
    // focused first.
    f.grdContraMarca->SetFocusedRecordIndex(Linha(f, codigo));
    // A fatal assertion in a helper leaves only the helper. The calling step continues with the
    // old quantity, though the test is already marked as failed.
    ASSERT_TRUE(f.grdContraMarca->UserEditValue(
        f.grdContraMarca->GetColumnByFieldName("QUANTIDADE"), valor));
  }
  // The stored counter-marks of the order with their items, by key.
  std::string Gravado() {
    // The outer join keeps a counter-mark that has no items, which would read "CM-A/=". With an
    // inner join a header left behind without its items would go unnoticed. With no counter-marks
    // at all the result is empty.
    return Value(
        "SELECT LISTAGG(CM.CONTRA_MARCA || '/' || I.ID_ORDEM_VENDA_ITEM || '=' || I.QUANTIDADE,"
        " ',') WITHIN GROUP (ORDER BY CM.ID_ORDEM_VENDA_CONTRA_MARCA, I.ID_OV_CONTRA_MARCA_ITEM)"
        "  FROM NAVIR_VEN.ORDEM_VENDA_CONTRA_MARCA CM, NAVIR_VEN.ORDEM_VENDA_CONTRA_MARCA_ITEM I"
        " WHERE CM.ID_ORDEM_VENDA = 3801"
        "   AND I.ID_ORDEM_VENDA_CONTRA_MARCA(+) = CM.ID_ORDEM_VENDA_CONTRA_MARCA");
  }
};

TEST_F(ContraMarcaTest, TheTabListsTheCounterMarksOfAMarketThatControlsThem) {
  // Order 2406 covers the opposite case, a market without counter-mark control, where the tab must
  // be hidden.
  Abre(2406, [&](Form& d) { EXPECT_FALSE(d.tbContraMarca->TabVisible()); });
  Aba(
      [&](Form& d) {
        EXPECT_TRUE(d.tbContraMarca->TabVisible());
        // The boxes are derived from the weight: 8 000 KG at 20 KG a box give 400.
        EXPECT_EQ(Grade(d), "3801 - CM-A|1010|400|8.000,00");
        vcl::TcxGridDBBandedTableView& v = *d.grdContraMarca;
        // One group row and one item row. The assertion is fatal because the next lines index into
        // the records.
        ASSERT_EQ(v.RecordCount(), 2);
        EXPECT_FALSE(v.Records(0)->IsData());
        EXPECT_TRUE(v.Records(0)->Expanded());
        EXPECT_EQ(v.FooterSummaryTexts(0), "400");
        EXPECT_EQ(v.FooterSummaryTexts(1), "8.000,00");
        EXPECT_EQ(v.Bands(1).Caption(), "Quantidade");
      },
      false);
  // A product without net weight leaves the boxes of a weighed item empty.
  Exec("UPDATE NAVIR_VEN.PRODUTO SET PESO_LIQUIDO = 0 WHERE SEQUENCIAL_PRODUTO = 101");
  Aba([&](Form& d) { EXPECT_EQ(Grade(d), "3801 - CM-A|1010||8.000,00"); }, false);
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// The counter-mark groups are always shown expanded: a click on a group's
// expand button, or Left on it, leaves it open.
TEST_F(ContraMarcaTest, ACounterMarkGroupDoesNotStayCollapsed) {
  Aba(
      [&](Form& d) {
        vcl::TcxGridDBBandedTableView& v = *d.grdContraMarca;
        ASSERT_EQ(v.RecordCount(), 2);
        // The pick counts rows from 1 and Records from 0, so both address the CM-A group.
        d.cxGridContraMarca->UserPick("grdContraMarca expand 1");
        EXPECT_TRUE(v.Records(0)->Expanded());
        EXPECT_EQ(v.RecordCount(), 2);
        // Collapsing from code must be undone as well. If the group stayed closed, its item row
        // would drop out and the record count would be 1.
        v.FullCollapse();
        EXPECT_EQ(v.RecordCount(), 2);
        EXPECT_EQ(Grade(d), "3801 - CM-A|1010|400|8.000,00");
      },
      false);
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(ContraMarcaTest, ANewCounterMarkTakesWhatIsLeftWithinTheMarketsLimits) {
  Aba([&](Form& d) {
    driver_.ExpectForm(kDialogo)
        .Run([&](vcl::TCustomForm&) {
          Dialogo& f = Dlg(d);
          // Item 3801 has 20 000 KG, of which CM-A holds 8 000, so 12 000 are offered. Nothing of
          // product 102 is assigned yet, so all 600 boxes are. Both start enabled in a new
          // counter-mark.
          EXPECT_EQ(Itens(f), "1010=12000:1,2020=600:1");
          EXPECT_FALSE(f.edtContraMarca->ReadOnly());
          // The name belongs to the tab's dataset, which the dialog edits. It is set there
          // directly, not typed into the edit box.
          d.Q_ContraMarca->FieldByName("CONTRA_MARCA").SetAsString("CM-B");
        })
        .Click("B_Grava")
        .Run([&](vcl::TCustomForm&) {
          Dialogo& f = Dlg(d);
          // The refused save leaves the new record in insert, so the same counter-mark can be
          // corrected and saved again without starting over.
          EXPECT_EQ(d.Q_ContraMarca->State(), db::dsInsert);
          // The first attempt holds 12 000 / 20 = 600 boxes of 101 and 600 of 102, 1 200 in all,
          // and is refused. Disabling 102 leaves 600 boxes, and the second save passes.
          Habilita(f, "2020");
          EXPECT_EQ(Itens(f), "1010=12000:1,2020=600:0");
        })
        .Click("B_Grava");
    // Expected once for two clicks on save: the first brings it up, and the second must go through
    // without a message.
    driver_.ExpectDialog(DialogKind::Error, kVolume);
    Clica(d, "AddContraMarca");
    // Grupo can be called only now, since the key of CM-B exists in the table only after the save.
    EXPECT_EQ(Grade(d), "3801 - CM-A|1010|400|8.000,00," + Grupo("CM-B") + "|1010|600|12.000,00");
  });
  EXPECT_EQ(Gravado(), "CM-A/3801=8000,CM-B/3801=12000");
  // The market's maxima are stored in the counter-mark's own row, 1 200 boxes and 25 000 KG. The
  // refusal tests below alter them there.
  EXPECT_EQ(Value("SELECT QUANTIDADE_MAXIMA_VOLUME || '/' || QUANTIDADE_MAXIMA_PESO"
                  " FROM NAVIR_VEN.ORDEM_VENDA_CONTRA_MARCA WHERE CONTRA_MARCA = 'CM-B'"),
            "1200/25000");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(ContraMarcaTest, AFailedItemWriteLeavesTheCounterMarkUnwrittenAndInEdit) {
  // The key the dialog draws for the first product offered is taken.
  const long long proxima =
      std::stoll(Value("SELECT NAVIR_VEN.SQ_OV_CONTRA_MARCA_ITEM.NEXTVAL FROM DUAL")) + 1;
  // Quantity 0 keeps the blocking row from using up any of product 102. It hangs on CM-A, which is
  // why the list further down shows a second CM-A line with 0 boxes.
  Exec(
      "INSERT INTO NAVIR_VEN.ORDEM_VENDA_CONTRA_MARCA_ITEM (ID_OV_CONTRA_MARCA_ITEM,"
      " ID_ORDEM_VENDA_CONTRA_MARCA, ID_ORDEM_VENDA_ITEM, QUANTIDADE) VALUES (" +
      std::to_string(proxima) + ", 3801, 3802, 0)");
  // Taken after the blocking row went in, so the comparison at the end includes it.
  const std::string antes = Gravado();
  Aba([&](Form& d) {
    driver_.ExpectForm(kDialogo)
        .Run([&](vcl::TCustomForm&) {
          d.Q_ContraMarca->FieldByName("CONTRA_MARCA").SetAsString("CM-D");
          Habilita(Dlg(d), "2020");
        })
        .Click("B_Grava")
        .Run([&](vcl::TCustomForm&) {
          // Stops here if nothing was recorded, because the next line reads the first entry. The
          // list is emptied afterwards so that the final check covers only what follows.
          ASSERT_EQ(errors_.size(), 1u);
          EXPECT_NE(errors_[0].find("ORA-00001"), std::string::npos) << errors_[0];
          errors_.clear();
          // The header was already posted to the cache when the item failed. It must come back to
          // edit with header and item changes still pending, so that neither counts as written.
          EXPECT_EQ(d.Q_ContraMarca->State(), db::dsEdit);
          EXPECT_TRUE(d.Q_ContraMarca->UpdatesPending());
          EXPECT_TRUE(Dlg(d).Q_ContraMarcaItem->UpdatesPending());
        })
        .Click("B_Sair");
    // This question belongs to closing the dialog. The one Aba queues has the same text but comes
    // later, from the detail, so this test answers it twice.
    driver_.ExpectDialog(DialogKind::Confirmation, "Dados alterados. Deseja gravar o registro?")
        .Answer(vcl::mrNo);
    Clica(d, "AddContraMarca");
    EXPECT_EQ(Grade(d), "3801 - CM-A|1010|400|8.000,00,3801 - CM-A|2020|0|0,00");
  });
  EXPECT_EQ(Gravado(), antes);
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(ContraMarcaTest, ChangingOffersEveryProductAndLocksTheNameWhileOneIsEnabled) {
  Aba([&](Form& d) {
    driver_.ExpectForm(kDialogo)
        .Run([&](vcl::TCustomForm&) {
          Dialogo& f = Dlg(d);
          // An existing counter-mark offers its own 8 000 KG as enabled, and product 102, which it
          // lacks, as disabled with the 600 boxes still free.
          EXPECT_EQ(Itens(f), "1010=8000:1,2020=600:0");
          // The last product's unit names the quantity column; the current
          // item, sold by weight, its format.
          EXPECT_EQ(f.grdContraMarca->GetColumnByFieldName("QUANTIDADE")->Caption(), "Unidade");
          EXPECT_EQ(f.Q_ContraMarcaItem->FieldByName("QUANTIDADE").DisplayFormat(), ",0.00");
          EXPECT_TRUE(f.edtContraMarca->ReadOnly());
          EXPECT_EQ(f.edtContraMarca->Color(), vcl::clBtnFace);
          // Disabling 1010 leaves no product enabled and frees the name. Enabling 2020 locks it
          // again. The last two toggles return to the start, with only 1010 enabled.
          Habilita(f, "1010");
          EXPECT_FALSE(f.edtContraMarca->ReadOnly());
          EXPECT_EQ(f.edtContraMarca->Color(), vcl::clWindow);
          Habilita(f, "2020");
          EXPECT_TRUE(f.edtContraMarca->ReadOnly());
          Habilita(f, "1010");
          Habilita(f, "2020");
          // 9 000 lies between the 5 000 KG already planned for production and the item's 20 000,
          // so the save accepts it. The list then shows 9 000 / 20 = 450 boxes.
          Quantidade(f, "1010", "9000");
        })
        .Click("B_Grava");
    Clica(d, "AltContraMarca");
    EXPECT_EQ(Grade(d), "3801 - CM-A|1010|450|9.000,00");
  });
  EXPECT_EQ(Gravado(), "CM-A/3801=9000");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(ContraMarcaTest, ARefusedSaveWritesNothingAndKeepsTheDialogOpen) {
  struct Caso {
    // A statement run before the case, or null for none. Its effect is not undone, so the last
    // case overwrites the maximum set by the one before it.
    const char* preparo;
    const char* quantidade;
    const char* mensagem;
    // The rows left: the disabled 102 leaves the list once the walk
    // passed it, though the save is then refused.
    const char* resto;
  };
  // Each quantity breaks one limit and respects those checked earlier. 4 000 is below the 5 000
  // planned and 21 000 above the item's 20 000. 13 000 passes both and exceeds only the lowered 10
  // 000, and 6 000 passes both and exceeds only the empty maximum. The walk over the products ends
  // before the weight total is compared, so only the last two cases have lost the disabled row.
  const Caso casos[] = {
      {nullptr, "0", "Atenção! É Necessário informar a quantidade!", ",2020=600:0"},
      {nullptr, "4000",
       "Atenção! A Quantidade da Contra Marca não pode ser menor que a programada na Ordem de "
       "Produção (OP 3801) ! ",
       ",2020=600:0"},
      {nullptr, "21000",
       "Atenção! Peso programado nas contra marcas (CM-A), é maior que o informado para o item "
       "da O.V, produto (1010 - Picanha congelada)! ",
       ",2020=600:0"},
      {"UPDATE NAVIR_VEN.ORDEM_VENDA_CONTRA_MARCA SET QUANTIDADE_MAXIMA_PESO = 10000", "13000",
       "Atenção! A soma do Peso dos Itens da Contra Marca é maior que o máximo permitido no "
       "mercado de destino 2402 - Hong Kong, 10.000 Kg! ",
       ""},
      // A maximum the market leaves empty counts as 0.
      {"UPDATE NAVIR_VEN.ORDEM_VENDA_CONTRA_MARCA SET QUANTIDADE_MAXIMA_PESO = NULL", "6000",
       "Atenção! A soma do Peso dos Itens da Contra Marca é maior que o máximo permitido no "
       "mercado de destino 2402 - Hong Kong, 0 Kg! ",
       ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.quantidade);
    if (c.preparo != nullptr) Exec(c.preparo);
    const std::string antes = Gravado();
    Aba([&](Form& d) {
      driver_.ExpectForm(kDialogo)
          .Run([&](vcl::TCustomForm&) { Quantidade(Dlg(d), "1010", c.quantidade); })
          .Click("B_Grava")
          .Run([&](vcl::TCustomForm&) {
            // The refused counter-mark stays in edit with the typed quantity still in its row, so
            // the user can correct it.
            EXPECT_EQ(d.Q_ContraMarca->State(), db::dsEdit);
            EXPECT_EQ(Itens(Dlg(d)), std::string("1010=") + c.quantidade + ":1" + c.resto);
          })
          .Click("B_Sair");
      driver_.ExpectDialog(DialogKind::Error, c.mensagem);
      Clica(d, "AltContraMarca");
    });
    EXPECT_EQ(Gravado(), antes);
  }
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(ContraMarcaTest, ProducedLabelsFreezeTheCounterMarks) {
  // A single produced label of the order is enough to block adding, changing and deleting.
  Exec(
      "INSERT INTO NAVIR_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, CODIGO_SIF, PESO, ID_ORDEM_VENDA,"
      " ID_TABELA_PCP, SEQUENCIAL_PRODUTO) VALUES (3801, '1234', 20, 3801, 3801, 101)");
  Aba([&](Form& d) {
    driver_.ExpectDialog(DialogKind::Error, "Atenção! Ordem de Venda possui itens produzidos! ");
    Clica(d, "AddContraMarca");
    driver_.ExpectDialog(DialogKind::Error, "Atenção! Ordem de Venda possui itens produzidos! ");
    Clica(d, "AltContraMarca");
  });
  // The refused delete has an opening of its own because leaving differs: the add and change
  // buttons post the order even when refused, the delete does not, so no question may follow here.
  // Its message also differs by a comma.
  Aba(
      [&](Form& d) {
        driver_.ExpectDialog(DialogKind::Error,
                             "Atenção! Ordem de Venda, possui itens produzidos! ");
        Clica(d, "ExclContraMarca");
      },
      false);
  EXPECT_EQ(Gravado(), "CM-A/3801=8000");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(ContraMarcaTest, DeletingACounterMarkTakesItsItemsOffTheTableAndTheList) {
  Aba([&](Form& d) {
    driver_.ExpectForm(kDialogo)
        .Run([&](vcl::TCustomForm&) {
          Dialogo& f = Dlg(d);
          d.Q_ContraMarca->FieldByName("CONTRA_MARCA").SetAsString("CM-C");
          // 1 000 KG at 20 KG a box show as 50 boxes. The 100 boxes of product 102 show as
          // 1.000,00 of weight, that is 10 KG a box.
          Quantidade(f, "1010", "1000");
          Quantidade(f, "2020", "100");
        })
        .Click("B_Grava");
    Clica(d, "AddContraMarca");
    const std::string cm_c = Grupo("CM-C");
    EXPECT_EQ(Grade(d), "3801 - CM-A|1010|400|8.000,00," + cm_c + "|1010|50|1.000,00," + cm_c +
                            "|2020|100|1.000,00");
    // Delete acts on the current record, so the new counter-mark must be made current first. The
    // assertion is fatal because the wrong one would be deleted otherwise.
    ASSERT_TRUE(d.Q_ContraMarca->Locate("CONTRA_MARCA", rtl::Variant("CM-C")));
    driver_.ExpectDialog(DialogKind::Confirmation, "Deseja excluir registro?").Answer(vcl::mrYes);
    Clica(d, "ExclContraMarca");
    EXPECT_EQ(Grade(d), "3801 - CM-A|1010|400|8.000,00");
    d.Q_ContraMarca->First();
    driver_.ExpectDialog(DialogKind::Confirmation, "Deseja excluir registro?").Answer(vcl::mrYes);
    Clica(d, "ExclContraMarca");
    EXPECT_EQ(Grade(d), "");
  });
  EXPECT_EQ(Gravado(), "");
  // Gravado starts from the counter-marks and cannot show items whose header is gone, so the item
  // table is counted directly.
  EXPECT_EQ(Value("SELECT COUNT(*) FROM NAVIR_VEN.ORDEM_VENDA_CONTRA_MARCA_ITEM"), "0");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

}  // namespace
}  // namespace orders::testing
