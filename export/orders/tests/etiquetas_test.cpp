// The labels of an order on the production tab, the line buttons, the
// shipping conclusion and the transfer of boxes to another order, on the
// demo orders 3701 to 3704 (database/scripts/90_demo.sql): origin 3701
// lists boxes 3711-3714 and 3718 of line 11 (company 1; 3714 of product
// 102, 3718 through its production-order item), 3715-3716 of line 21
// (company 2), 3717 without line (company 1's warehouse) and 3719 of line
// 31 through its production order; 3720-3723 (shipped, cancelled,
// allocated, doubly named) are never listed. 3702 takes product 101 from
// company 1, 3704 from company 2, 3703 asks a 500.00 advance.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "U_OrdemVendaExportacaoTransferenciaEtq.h"
#include "U_OrdemVendaLeituraEtiquetas.h"
#include "U_PesquisaGlobal5.h"
#include "ordem_fixture.h"

namespace orders::testing {
namespace {

using vcl::DialogKind;

// The same name serves twice: the scripted driver waits for the form under it, and FindComponent
// looks it up after the click to prove the dialog was released.
const char* const kDialogo = "F_OrdemVendaExportacaoTransferenciaEtq";
// Middle part of the result message. It follows "Processo finalizado!" and runs straight into the
// count of rejected boxes, so its line breaks and the closing comma and space are part of the
// compared text. The weight run further down, which rejects nothing, expects a message without it.
const char* const kRejeitadas =
    "\n\nPor não existir a \"Empresa de Produção\" da etiqueta flegada com permissão de "
    "produção\nna Ordem de Venda Destino, ";

// A test scripts the dialogs first, then clicks a button of the order form, then compares the
// query's rows and the database. The text helpers sort by key, so an expected string such as
// "3711,3714" does not depend on the order in which the list shows the boxes.
class EtiquetasTest : public OrdemTest {
 protected:
  // Opens order `ordem` on its production tab.
  void Producao(int ordem, const std::function<void(TF_OrdemVendaExportacaoDetalhe&)>& codigo) {
    // The body runs inside the callback, with the order open and the production tab already
    // active. Database checks that must see the final state stand after Producao returns.
    Abre(ordem, [&](TF_OrdemVendaExportacaoDetalhe& d) {
      d.AtivaAba(d.TabLinhaProducao);
      codigo(d);
    });
  }
  // The marked boxes' keys, in key order.
  static std::string Marcadas(TF_OrdemVendaExportacaoDetalhe& d) {
    // The walk leaves the query at its end, not on the row where it started. A test that goes on
    // to click a line button must call VaiCaixa again, because those buttons act on the line of
    // the current row.
    std::vector<int> chaves;
    db::TQuery& q = *d.Q_EtqOv;
    for (q.First(); !q.Eof(); q.Next()) {
      if (q.FieldByName("SELECIONADO").AsInteger() == 1) {
        chaves.push_back(q.FieldByName("ID_LOTE_ENTRADA").AsInteger());
      }
    }
    std::sort(chaves.begin(), chaves.end());
    std::string texto;
    for (int c : chaves) texto += (texto.empty() ? "" : ",") + std::to_string(c);
    return texto;
  }
  static void VaiCaixa(TF_OrdemVendaExportacaoDetalhe& d, int caixa) {
    // A fatal assertion leaves only the function it stands in, so after a missing box the caller
    // still runs on, with the failure recorded. ASSERT_TRUE also needs a function returning void,
    // which is why this helper gives nothing back.
    ASSERT_TRUE(d.Q_EtqOv->Locate("ID_LOTE_ENTRADA", rtl::Variant(caixa)));
  }
  // The boxes of order `ordem` in the database, in key order.
  std::string DaOrdem(int ordem) {
    // Reads the order key stored in the box itself. Boxes 3718 and 3719, which reach 3701 through
    // a production order, are therefore missing here until a transfer gives them an order, while
    // 3720 to 3722 appear although the screen never lists them. An order without boxes gives an
    // empty text, since LISTAGG over no rows is null.
    return Value(
        "SELECT LISTAGG(ID_LOTE_ENTRADA, ',') WITHIN GROUP (ORDER BY ID_LOTE_ENTRADA)"
        " FROM NAVIR_PCP.LOTE_ENTRADA WHERE ID_ORDEM_VENDA = " +
        std::to_string(ordem) + " AND ID_LOTE_ENTRADA BETWEEN 3701 AND 3749");
  }
  // The transfer dialog on the production tab of 3701: `dialogo` fills it
  // and runs it; the dialogs it shows are expected after it.
  vcl::ScriptedDriver::Expectation& Transferencia() { return driver_.ExpectForm(kDialogo); }
  // The listed boxes' keys in key order.
  static std::string Ordenadas(TF_OrdemVendaExportacaoDetalhe& d) {
    std::vector<int> chaves;
    db::TQuery& q = *d.Q_EtqOv;
    // Unlike Marcadas, this walk goes back to the row it started from, which lets Transfere check
    // the current box afterwards. The bookmark is tested first because its row may no longer be
    // there; in that case the query stays at the end.
    const db::TBookmark posicao = q.GetBookmark();
    for (q.First(); !q.Eof(); q.Next())
      chaves.push_back(q.FieldByName("ID_LOTE_ENTRADA").AsInteger());
    if (q.BookmarkValid(posicao)) q.GotoBookmark(posicao);
    std::sort(chaves.begin(), chaves.end());
    std::string texto;
    for (int c : chaves) texto += (texto.empty() ? "" : ",") + std::to_string(c);
    return texto;
  }
  void Transfere(int destino, const char* criterio, const char* valor, const std::string& resultado,
                 const char* restam, const char* movidas);
};

TEST_F(EtiquetasTest, ListsTheBoxesInStockByLineAndDateWithTheirSums) {
  Producao(3701, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    db::TQuery& q = *d.Q_EtqOv;
    ASSERT_TRUE(q.Active());
    // Ordered by line and date; within one line and date the keys may come
    // in any order, so each group is compared as a set.
    std::vector<std::tuple<std::string, std::string, int>> lidas;
    for (q.First(); !q.Eof(); q.Next()) {
      lidas.emplace_back(q.FieldByName("LINHA_PRODUCAO").AsString(),
                         q.FieldByName("DATA_PRODUCAO").AsString(),
                         q.FieldByName("ID_LOTE_ENTRADA").AsInteger());
    }
    // The comparison leaves the key out on purpose: two boxes of one line and date count as equal,
    // so either order passes. Line and date are compared as text.
    EXPECT_TRUE(std::is_sorted(lidas.begin(), lidas.end(), [](const auto& a, const auto& b) {
      return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
    }));
    // This second sort includes the key, so the text built below is the same however the database
    // ordered boxes within a group.
    std::sort(lidas.begin(), lidas.end());
    std::string texto;
    for (const auto& [linha, data, chave] : lidas) {
      // Keeps the line's number, the first two characters of the date and the key: "11 - Desossa"
      // with box 3711 becomes "11 02:3711 ". The space after each entry explains the one at the
      // end of the expected text.
      texto += linha.substr(0, linha.find(' ')) + " " + data.substr(0, 2) + ":" +
               std::to_string(chave) + " ";
    }
    EXPECT_EQ(texto,
              "0 02:3717 11 02:3711 11 02:3712 11 03:3713 11 03:3714 11 03:3718 21 02:3715 "
              "21 02:3716 31 02:3719 ");
    // The ways a box names the order, its company and gross weight (own
    // tare, the product's when none or 0).
    VaiCaixa(d, 3718);
    // 3718 is tied to the order through a production-order item and 3719 through the production
    // order itself, so they show "ITEM" and "OP". The check on 3719 joins type and company into
    // "OP1".
    EXPECT_EQ(q.FieldByName("TIPO").AsString(), "ITEM");
    VaiCaixa(d, 3717);
    EXPECT_EQ(q.FieldByName("LINHA_PRODUCAO").AsString(), "0 - SEM LINHA PRODUCAO");
    EXPECT_EQ(q.FieldByName("CODIGO_EMPRESA").AsInteger(), 1);
    VaiCaixa(d, 3719);
    EXPECT_EQ(q.FieldByName("TIPO").AsString() + q.FieldByName("CODIGO_EMPRESA").AsString(), "OP1");
    struct Peso {
      int caixa;
      double bruto;
    };
    // The expected values are the gross weights. For 3711, a net weight of 20 and a gross weight
    // of 21.2 leave a tare of 1.2. The loop also checks that no box is marked when the list is
    // opened.
    for (const Peso& p : {Peso{3711, 21.2}, Peso{3712, 24}, Peso{3713, 22.5}, Peso{3714, 18.8}}) {
      VaiCaixa(d, p.caixa);
      EXPECT_DOUBLE_EQ(q.FieldByName("PESO_BRUTO").AsFloat(), p.bruto) << p.caixa;
      EXPECT_EQ(q.FieldByName("SELECIONADO").AsInteger(), 0);
    }

    // The grid: one group per line, its count in the row, its sums in its
    // footer, the whole list's in the view's footer.
    vcl::TcxGridDBTableView& v = *d.DbtvEtiquetas;
    std::vector<std::string> grupos;
    // The view's records hold group rows and box rows together; level 0 picks the group rows.
    // Their counts, 1 + 5 + 2 + 1, add up to the nine boxes listed above.
    for (int i = 0; i < v.RecordCount(); ++i) {
      if (v.Records(i)->Level() == 0) grupos.push_back(v.Records(i)->GroupText());
    }
    EXPECT_EQ(grupos,
              (std::vector<std::string>{"Linha Produção : 0 - SEM LINHA PRODUCAO (Etiquetas -> 1)",
                                        "Linha Produção : 11 - Desossa (Etiquetas -> 5)",
                                        "Linha Produção : 21 - Desossa (Etiquetas -> 2)",
                                        "Linha Produção : 31 - Graxaria (Etiquetas -> 1)"}));
    vcl::TcxCustomGridRecord* linha11 = nullptr;
    for (int i = 0; i < v.RecordCount(); ++i) {
      if (v.Records(i)->GroupText().starts_with("Linha Produção : 11")) linha11 = v.Records(i);
    }
    // Must be fatal, because the next line dereferences the pointer.
    ASSERT_NE(linha11, nullptr);
    EXPECT_EQ(v.GroupFooterSummaryTexts(*linha11, 0), "49");
    EXPECT_EQ(v.GroupFooterSummaryTexts(*linha11, 1), "104,500");
    EXPECT_EQ(v.GroupFooterSummaryTexts(*linha11, 2), "111,000");
    EXPECT_EQ(v.FooterSummaryTexts(0), "95");
    EXPECT_EQ(v.FooterSummaryTexts(1), "199,000");
    EXPECT_EQ(v.FooterSummaryTexts(2), "211,500");
    EXPECT_EQ(v.GetColumnByFieldName("SELECIONADO")->Caption(), "...");
    EXPECT_EQ(d.cxGrdEtiquetas->PopupMenu(), d.PopupMenu4);
  });
}

TEST_F(EtiquetasTest, TheLineButtonsMarkOnlyTheCurrentLinesBoxes) {
  Producao(3701, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    db::TQuery& q = *d.Q_EtqOv;
    VaiCaixa(d, 3713);
    d.b_SelecionarTodosEtqOV->Click();
    EXPECT_EQ(Marcadas(d), "3711,3712,3713,3714,3718");
    VaiCaixa(d, 3713);  // Marcadas walked the list
    d.b_SelecionarTodosEtqOV->Click();
    EXPECT_EQ(q.FieldByName("ID_LOTE_ENTRADA").AsInteger(), 3713);  // the row stays
    // The boxes without line are one line; other lines keep their marks.
    VaiCaixa(d, 3717);
    d.b_InverterSelecaoEtqOV->Click();
    EXPECT_EQ(Marcadas(d), "3711,3712,3713,3714,3717,3718");
    // Inverting twice gives a line's marks back.
    VaiCaixa(d, 3715);
    q.Edit();
    q.FieldByName("SELECIONADO").SetAsInteger(1);
    q.Post();
    d.b_InverterSelecaoEtqOV->Click();
    EXPECT_EQ(Marcadas(d), "3711,3712,3713,3714,3716,3717,3718");
    // The second inversion starts from the other box of the line, which shows that it does not
    // matter which of its rows is current.
    VaiCaixa(d, 3716);
    d.b_InverterSelecaoEtqOV->Click();
    EXPECT_EQ(Marcadas(d), "3711,3712,3713,3714,3715,3717,3718");
    VaiCaixa(d, 3712);
    d.b_DesmarcarTodosEtqOv->Click();
    EXPECT_EQ(Marcadas(d), "3715,3717");
    // The marks are never written.
    EXPECT_TRUE(q.UpdatesPending());
  });
  EXPECT_EQ(DaOrdem(3701), "3711,3712,3713,3714,3715,3716,3717,3720,3721,3722");
}

TEST_F(EtiquetasTest, ConcludingShippingSavesTheOrderFirstAndUndoingClearsIt) {
  const std::string usuario = Value("SELECT USER FROM DUAL");
  Producao(3701, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    EXPECT_EQ(d.SpeedButton15->Caption(), "&Encerrar Expedição");
    // This edit is left unsaved on purpose. Finding it in the table right after the click proves
    // that the button saved the order before concluding it.
    F("DESCRICAO").SetAsString("Caixas etiquetadas encerradas");
    d.SpeedButton15->Click();
    EXPECT_EQ(Value("SELECT DESCRICAO FROM NAVIR_VEN.ORDEM_VENDA WHERE ID_ORDEM_VENDA = 3701"),
              "Caixas etiquetadas encerradas");
    // Builds in SQL the text the form should show, user, " - " and time, with "|1" added for the
    // situation. Comparing it with the caption avoids depending on the clock of the test run.
    const std::string fechada = Value(
        "SELECT USUARIO_CONCLUSAO_EXPEDICAO || ' - ' ||"
        " TO_CHAR(DATA_CONCLUSAO_EXPEDICAO, 'DD/MM/YYYY HH24:MI:SS') || '|' ||"
        " SITUACAO_CONCLUSAO_EXPEDICAO FROM NAVIR_VEN.ORDEM_VENDA"
        " WHERE ID_ORDEM_VENDA = 3701");
    EXPECT_EQ(fechada.substr(0, usuario.size() + 3), usuario + " - ");
    EXPECT_EQ(d.dtFechamento->Caption() + "|1", fechada);
    // The record is still in edit state after the conclusion, so the user can go on changing the
    // order.
    EXPECT_EQ(T().State(), db::dsEdit);
    EXPECT_EQ(d.SpeedButton15->Caption(), "&Desfazer Encerramento Expedição");

    d.SpeedButton15->Click();
    // Linha ends each column with a bar, so "||0|" means an empty user, an empty date and
    // situation 0: undoing sets the situation to 0 and not to null.
    EXPECT_EQ(SessaoTest::Linha("SELECT USUARIO_CONCLUSAO_EXPEDICAO, DATA_CONCLUSAO_EXPEDICAO,"
                                " SITUACAO_CONCLUSAO_EXPEDICAO FROM NAVIR_VEN.ORDEM_VENDA"
                                " WHERE ID_ORDEM_VENDA = 3701"),
              "||0|");
    EXPECT_EQ(d.dtFechamento->Caption(), "");
    EXPECT_EQ(d.SpeedButton15->Caption(), "&Encerrar Expedição");
  });
  // Shown again, a concluded order offers the undo.
  Exec(
      "UPDATE NAVIR_VEN.ORDEM_VENDA SET USUARIO_CONCLUSAO_EXPEDICAO = 'VENDAS01',"
      " DATA_CONCLUSAO_EXPEDICAO = SYSDATE, SITUACAO_CONCLUSAO_EXPEDICAO = 1"
      " WHERE ID_ORDEM_VENDA = 3701");
  Busca(2, 'B', 'C');
  Producao(3701, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    EXPECT_EQ(d.SpeedButton15->Caption(), "&Desfazer Encerramento Expedição");
  });
}

// The save after the conclusion writes only the columns the record changed
// (the conclusion's own statement wrote the row): a trigger that refuses
// updates of DESCRICAO to a concluded order does not stop it, and the
// conclusion stays written.
TEST_F(EtiquetasTest, TheSaveAfterTheConclusionWritesOnlyWhatChanged) {
  // Oracle fires an UPDATE OF trigger when the column is named in the statement, even if its value
  // stays the same. A save listing all columns would therefore fail here as soon as the row holds
  // situation 1.
  Exec(
      "CREATE TRIGGER NAVIR_VEN.TG_TESTE_ENCERRADA BEFORE UPDATE OF DESCRICAO"
      " ON NAVIR_VEN.ORDEM_VENDA FOR EACH ROW BEGIN"
      " IF :OLD.SITUACAO_CONCLUSAO_EXPEDICAO = 1 THEN"
      " RAISE_APPLICATION_ERROR(-20001, 'Ordem encerrada'); END IF; END;");
  Producao(3701, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    d.SpeedButton15->Click();
    EXPECT_EQ(d.SpeedButton15->Caption(), "&Desfazer Encerramento Expedição");
  });
  EXPECT_EQ(Value("SELECT SITUACAO_CONCLUSAO_EXPEDICAO FROM NAVIR_VEN.ORDEM_VENDA"
                  " WHERE ID_ORDEM_VENDA = 3701"),
            "1");
}

TEST_F(EtiquetasTest, ADestinationMustExistAndDifferFromTheOrigin) {
  Producao(3701, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    // Each refused transfer leaves the dialog open, so one script can try three destinations in
    // turn: none, an unknown one and the origin itself. The messages are queued below in the same
    // order.
    Transferencia()
        .Run([](vcl::TCustomForm& f) {
          auto& t = static_cast<TF_OrdemVendaExportacaoTransferenciaEtq&>(f);
          EXPECT_EQ(t.Caption(), "Transferência de Etiquetas entre Ordens de Venda");
          EXPECT_EQ(t.vIdOrdemVendaOrigem, 3701);
          // Index 2 is the choice of marked boxes. Tests that pick no criterion therefore transfer
          // the selected ones.
          EXPECT_EQ(t.rgCriterio->ItemIndex(), 2);
          EXPECT_EQ(t.lbDescOrdemVenda->Caption(), "< Nenhuma >");
        })
        .Click("B_Transferencia")
        .Type("edtOrdemVenda", "999999")
        .Click("B_Transferencia")
        .Type("edtOrdemVenda", "3701")
        .Click("B_Transferencia")
        .Run([](vcl::TCustomForm& f) {
          auto& t = static_cast<TF_OrdemVendaExportacaoTransferenciaEtq&>(f);
          t.edtOrdemVenda->SetText("37a02");  // letters never get in
          EXPECT_EQ(t.lbDescOrdemVenda->Caption(), "");
        })
        .Click("B_Sair");
    const char* nao_existe =
        "A Ordem de Venda destino não existe.\rInforme uma Ordem de Venda válida!";
    driver_.ExpectDialog(DialogKind::MessageBox, nao_existe);
    driver_.ExpectDialog(DialogKind::MessageBox, nao_existe);
    driver_.ExpectDialog(DialogKind::MessageBox,
                         "A Ordem de Venda destino não deve ser a mesma de origem.\rInforme uma "
                         "Ordem de Venda válida!");
    d.btnTransfEtqOV->Click();
    EXPECT_EQ(d.FindComponent(kDialogo), nullptr);  // released
    int avisos = 0;
    // The driver's record also holds other kinds of windows, so only message boxes are counted.
    // All three refusals must carry the warning caption.
    for (const vcl::ShownRecord& r : driver_.Shown()) {
      if (r.kind == "messagebox") {
        EXPECT_EQ(r.caption, ".:: Advertência ::.") << r.text;
        ++avisos;
      }
    }
    EXPECT_EQ(avisos, 3);
  });
  EXPECT_EQ(DaOrdem(3702), "");
}

// Criterion 0 or 1 for product 1010 to `destino`: the result shown, the
// boxes left in the origin's list (in key order) and those the destination
// holds afterwards.
void EtiquetasTest::Transfere(int destino, const char* criterio, const char* valor,
                              const std::string& resultado, const char* restam,
                              const char* movidas) {
  Producao(3701, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    // Puts the list on a known row before the transfer, so the check at the end can tell whether
    // the position was kept.
    VaiCaixa(d, 3712);
    // The criterion is picked before the amount is typed, because the weight edit and the count
    // edit take turns being visible.
    Transferencia()
        .Type("edtOrdemVenda", std::to_string(destino))
        .Type("edtProduto", "1010")
        .Pick("rgCriterio", criterio)
        .Type(std::string(criterio) == "Peso Líquido" ? "edtPesoEtq" : "edtQtdEtq", valor)
        .Click("B_Transferencia");
    driver_.ExpectDialog(DialogKind::MessageBox, resultado);
    d.btnTransfEtqOV->Click();
    EXPECT_EQ(driver_.Shown().back().caption, ".:: Informação ::.");
    db::TQuery& q = *d.Q_EtqOv;
    // The transfer must not leave the list filtered, or boxes that stayed with the origin would be
    // missing from the screen.
    EXPECT_FALSE(q.Filtered());
    EXPECT_EQ(Ordenadas(d), restam);
    // Back on the row it was on, when that box stayed.
    if (std::string(restam).find("3712") != std::string::npos) {
      EXPECT_EQ(q.FieldByName("ID_LOTE_ENTRADA").AsInteger(), 3712);
    }
  });
  EXPECT_EQ(DaOrdem(destino), movidas);
}

// A count of 100 is more than there is, so every box of the product is tried. Eight listed boxes
// hold product 1010: six of company 1 move and the two of company 2 are rejected. Box 3714 is of
// another product, so it stays without being counted as rejected.
TEST_F(EtiquetasTest, ACountMovesTheBoxesOfTheCompaniesReleasedForTheDestination) {
  Transfere(3702, "Quantidade Etiquetas", "100",
            std::string("Processo finalizado!") + kRejeitadas +
                "2 etiquetas foram rejeitadas.\n\n\n\nForam transferidas 6 etiquetas do produto "
                "1010-Picanha congelada\npara a Ordem de Venda 3702-Destino das caixas da matriz.",
            "3714,3715,3716", "3711,3712,3713,3717,3718,3719");
}

// The mirror of the test above: 3704 takes the product from company 2, so 3715 and 3716 move and
// the six boxes of company 1 are rejected.
TEST_F(EtiquetasTest, BoxesOfACompanyNotReleasedStayWithTheOrigin) {
  Transfere(3704, "Quantidade Etiquetas", "100",
            std::string("Processo finalizado!") + kRejeitadas +
                "6 etiquetas foram rejeitadas.\n\n\n\nForam transferidas 2 etiquetas do produto "
                "1010-Picanha congelada\npara a Ordem de Venda 3704-Destino das caixas da filial.",
            "3711,3712,3713,3714,3717,3718,3719", "3715,3716");
}

TEST_F(EtiquetasTest, AWeightStopsAtTheBoxThatReachesIt) {
  // 19.5 (no line) + 20 + 22.5 (line 11, first date) reach 45 kg.
  Transfere(3702, "Peso Líquido", "45",
            "Processo finalizado!\n\nForam transferidos 62 Kg´s do produto 1010-Picanha "
            "congelada\npara a Ordem de Venda 3702-Destino das caixas da matriz.",
            "3713,3714,3715,3716,3718,3719", "3711,3712,3717");
}

TEST_F(EtiquetasTest, SelectedBoxesMoveOnlyWhenTheDestinationHoldsTheirProduct) {
  // Marks through the grid, as a user's click would. VaiCaixa comes first because the toggle acts
  // on the focused record.
  auto marca = [](TF_OrdemVendaExportacaoDetalhe& d, std::initializer_list<int> caixas) {
    for (int c : caixas) {
      VaiCaixa(d, c);
      d.DbtvEtiquetas->UserToggleCheck(d.DbtvEtiquetas->FocusedRecordIndex(),
                                       d.DbtvEtiquetas->GetColumnByFieldName("SELECIONADO"));
    }
  };
  // A marked box of 102, which 3702 does not sell, cancels the whole run.
  Producao(3701, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    // 3711 alone would be accepted, so its staying behind shows that one wrong product stops the
    // whole run and not just its own box.
    marca(d, {3711, 3714});
    ASSERT_EQ(Marcadas(d), "3711,3714");
    Transferencia().Type("edtOrdemVenda", "3702").Click("B_Transferencia");
    d.btnTransfEtqOV->Click();
    // This refusal arrives as an error collected by the fixture, not as a scripted message box. It
    // is removed once checked, so the second run starts with an empty list.
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0],
              "Operação não Permitida! O Produto da Etiqueta selecionada não pertence à Ordem de "
              "Venda Destino!\n\nOperação não concluída!");
    errors_.clear();
    // The list is read again: the marks are gone with the run.
    EXPECT_EQ(Ordenadas(d), "3711,3712,3713,3714,3715,3716,3717,3718,3719");
    EXPECT_EQ(Marcadas(d), "");
  });
  EXPECT_EQ(DaOrdem(3702), "");
  // Marked boxes of 101: the released company's move, the other's stay.
  Producao(3701, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    // Two boxes of company 1 and one of company 2 give two moved and one rejected. Without a
    // product in the dialog, the message names none after "etiquetas".
    marca(d, {3711, 3715, 3719});
    Transferencia().Type("edtOrdemVenda", "3702").Click("B_Transferencia");
    driver_.ExpectDialog(
        DialogKind::MessageBox,
        std::string("Processo finalizado!") + kRejeitadas +
            "1 etiquetas foram rejeitadas.\n\n\n\nForam transferidas 2 "
            "etiquetas \npara a Ordem de Venda 3702-Destino das caixas da matriz.");
    d.btnTransfEtqOV->Click();
    EXPECT_EQ(Ordenadas(d), "3712,3713,3714,3715,3716,3717,3718");
  });
  EXPECT_EQ(DaOrdem(3702), "3711,3719");
}

TEST_F(EtiquetasTest, TheDestinationsAdvanceMustCoverWhatItsProductionAsks) {
  const std::string recusa =
      "Ordem Venda de Destino, esta utilizando o Pré-Pagamento como \"Produção\" e o valor "
      "referente ao Adiantamento pago não corresponde aos 10% conforme condição de pagamento! "
      "Valor Adiantamento Calculado R$500,00 Valor Adiantamento Pago R$300,00";
  Producao(3701, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    // Three attempts in one dialog, each refused: by count with a product, by marked boxes without
    // one, and again after the payment item is gone. The advance is 500,00 and only 300,00 is
    // paid, so the first two give the same message.
    Transferencia()
        .Type("edtOrdemVenda", "3703")
        .Type("edtProduto", "1010")
        .Pick("rgCriterio", "Quantidade Etiquetas")
        .Type("edtQtdEtq", "1")
        .Click("B_Transferencia")
        // "Selecionadas" without a product checks the marked boxes' product.
        .Pick("rgCriterio", "Selecionadas")
        .Type("edtProduto", "")
        .Run([&](vcl::TCustomForm&) {
          VaiCaixa(d, 3711);
          d.Q_EtqOv->Edit();
          d.Q_EtqOv->FieldByName("SELECIONADO").SetAsInteger(1);
          d.Q_EtqOv->Post();
        })
        .Click("B_Transferencia")
        .Run([&](vcl::TCustomForm&) {
          // Deleting the item while the dialog is open changes the third answer from "too little
          // paid" to "no payment order linked", which shows that the payment is read again at each
          // attempt.
          Exec("DELETE FROM NAVIR_FIN.ORDEM_PAGAMENTO_ITEM WHERE ID_ORDEM_PAGAMENTO_ITEM = 3701");
        })
        .Click("B_Transferencia")
        .Click("B_Sair");
    driver_.ExpectDialog(DialogKind::MessageBox, recusa);
    driver_.ExpectDialog(DialogKind::MessageBox, recusa);
    driver_.ExpectDialog(DialogKind::MessageBox,
                         "Ordem Venda de Destino, esta utilizando o Pré-Pagamento como "
                         "\"Produção\" e a mesma não possui uma ordem de pagamento de "
                         "adiantamento vinculada!");
    d.btnTransfEtqOV->Click();
  });
  EXPECT_EQ(DaOrdem(3703), "");
}

TEST_F(EtiquetasTest, TheProductTheAmountAndTheReadingAreCheckedBeforeAnythingMoves) {
  Producao(3701, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    // The script runs through the checks in order: missing product, count of 0, malformed weight,
    // empty weight. After each refusal the dialog stays open and the next step corrects or changes
    // one entry.
    Transferencia()
        .Type("edtOrdemVenda", "3702")
        .Pick("rgCriterio", "Quantidade Etiquetas")
        .Click("B_Transferencia")
        .Run([](vcl::TCustomForm& f) {
          // The refusal for a missing product also moves the focus to the product edit.
          EXPECT_EQ(f.ActiveControl()->Name(), "edtProduto");
          // Enter skips the criterion group.
          auto& t = static_cast<TF_OrdemVendaExportacaoTransferenciaEtq&>(f);
          EXPECT_EQ(t.lbDescOrdemVenda->Caption(), "Destino das caixas da matriz");
          EXPECT_EQ(t.lbDescProduto->Caption(), "< Nenhum > ");
        })
        .Type("edtProduto", "1010")
        .Key("Enter")
        .Run([](vcl::TCustomForm& f) { EXPECT_EQ(f.ActiveControl()->Name(), "edtQtdEtq"); })
        .Click("B_Transferencia")
        .Pick("rgCriterio", "Peso Líquido")
        .Run([](vcl::TCustomForm& f) {
          auto& t = static_cast<TF_OrdemVendaExportacaoTransferenciaEtq&>(f);
          EXPECT_EQ(t.lbDescProduto->Caption(), "Picanha congelada");
          EXPECT_TRUE(t.edtPesoEtq->Visible());
          EXPECT_FALSE(t.edtQtdEtq->Visible());
          t.edtPesoEtq->SetText("4,5,5");  // typed keys never make this
        })
        .Click("B_Transferencia")
        .Run([](vcl::TCustomForm& f) { EXPECT_EQ(f.ActiveControl()->Name(), "edtPesoEtq"); })
        .Run([](vcl::TCustomForm& f) {
          static_cast<TF_OrdemVendaExportacaoTransferenciaEtq&>(f).edtPesoEtq->SetText("");
        })
        .Click("B_Transferencia")
        // The edit keeps the focus until it holds a number.
        .Run([](vcl::TCustomForm& f) {
          EXPECT_EQ(f.ActiveControl()->Name(), "edtPesoEtq");
          // A valid number is needed here only to let the focus leave the edit; without it the
          // next criterion could not be picked. The weight itself is not used for the reading.
          static_cast<TF_OrdemVendaExportacaoTransferenciaEtq&>(f).edtPesoEtq->SetText("2");
        })
        .Pick("rgCriterio", "Ler Etiqueta")
        .Click("B_Transferencia")
        .Click("B_Sair");
    driver_.ExpectDialog(DialogKind::MessageBox, "Informe um produto válido!");
    driver_.ExpectDialog(DialogKind::MessageBox,
                         "Informe uma quantidade válida!\r\rQuantidade Informada = 0");
    driver_.ExpectDialog(DialogKind::MessageBox, "Informe um valor numérico válido!");
    driver_.ExpectDialog(DialogKind::MessageBox, "Informe um valor numérico válido!");
    // "Ler Etiqueta" opens the reading dialog for 3701 to 3702 and product
    // 1010; this station has no reader, which its message says first.
    driver_.ExpectForm("F_ImpressaoEtiquetasMensagem").Click("B_OK");
    // The reading dialog opens from inside the transfer dialog, so its script plays between that
    // dialog's last two clicks. It is closed without reading a box, and 3702 must still hold none.
    driver_.ExpectForm("F_OrdemVendaLeituraEtiquetas")
        .Run([](vcl::TCustomForm& f) {
          auto& l = static_cast<TF_OrdemVendaLeituraEtiquetas&>(f);
          EXPECT_EQ(l.lblOrdemVendaOrigem->Caption(), "3701-Caixas etiquetadas de origem");
          EXPECT_EQ(l.lblOrdemVendaDestino->Caption(), "3702-Destino das caixas da matriz");
          EXPECT_EQ(l.lblProduto->Caption(), "1010-Picanha congelada");
          EXPECT_EQ(l.CodigoProduto, "1010");
        })
        .Click("B_Sair");
    d.btnTransfEtqOV->Click();
  });
  EXPECT_EQ(DaOrdem(3702), "");
}

TEST_F(EtiquetasTest, TheOrderSearchOffersEveryOrderButTheOrigin) {
  Producao(3701, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    // Filled while the search window is open and checked after the click, when that window is
    // already closed.
    std::string linhas;
    Transferencia()
        .Click("psqOrdemVenda")
        .Run([&](vcl::TCustomForm& f) {
          auto& t = static_cast<TF_OrdemVendaExportacaoTransferenciaEtq&>(f);
          // The first row of the search must be the first order by description other than the
          // origin. The inner query sorts, ROWNUM keeps one row, and MIN then runs over that
          // single row; KEEP_FIRST is merely the column's alias.
          EXPECT_EQ(t.edtOrdemVenda->Text(),
                    Value("SELECT MIN(ID_ORDEM_VENDA) KEEP_FIRST FROM ("
                          "SELECT ID_ORDEM_VENDA FROM NAVIR_VEN.ORDEM_VENDA"
                          " WHERE ID_ORDEM_VENDA <> 3701 ORDER BY DESCRICAO)"
                          " WHERE ROWNUM = 1"));
          EXPECT_NE(t.lbDescOrdemVenda->Caption(), "< Nenhuma >");
        })
        .Click("B_Sair");
    driver_.ExpectForm("F_PesquisaGlobal5")
        .Run([&](vcl::TCustomForm&) {
          // The commas at both ends let the first and last rows be found in the same form as the
          // others, as ",3702=...,". Searching for ",3701=" then matches only a whole key.
          linhas = "," + LinhasPesquisa() + ",";
          EXPECT_EQ(F_PesquisaGlobal5->ComboBox1->Text(), "Descrição");
          EXPECT_EQ(F_PesquisaGlobal5->ComboBox2->Text(), "Contendo");
        })
        .Pick("DBGrid1", "row 1")
        .Click("B_OK");
    d.btnTransfEtqOV->Click();
    EXPECT_EQ(linhas.find(",3701="), std::string::npos);
    EXPECT_NE(linhas.find(",3702=Destino das caixas da matriz,"), std::string::npos);
  });
}

}  // namespace
}  // namespace orders::testing
