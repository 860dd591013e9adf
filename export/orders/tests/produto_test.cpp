// The items of an order on the products tab and in the product dialog, on
// the demo's order 2601 (company 2, payment term 2601 with 5 % in advance,
// items 2601 and 2602 worth 100.10): the defaults of a new item, the FOB
// price, the advance, the template of product 2601 and the lack of one for
// 2602, the checks before a post, the label file and the label image in
// the attachment folder (a fake xdg-open records what it is given), a long
// description, and the rows a failing write gives back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "U_NAVIR.h"
#include "U_OrdemVendaExportacaoDetalheProduto.h"
#include "U_PesquisaGlobal5.h"
#include "U_Preview.h"
#include "U_RFichaTecnica.h"
#include "fixture.h"
#include "ordem_fixture.h"

namespace orders::testing {
namespace {

namespace fs = std::filesystem;
using vcl::DialogKind;

// The form name the driver waits for when a test opens the item dialog. Register that expectation
// before the click that shows the form, because the click returns once the scripted steps have
// closed it.
const char* const kDialogo = "F_OrdemVendaExportacaoDetalheProduto";

// The helpers look at an item from two sides. P, Coluna and Item(d, id) work on the open form's
// dataset and grid, so they see edits that are not posted yet. Item(id, colunas), Novo and Arquivo
// query the table, so they see what a post has written. The tests mostly act inside the Produtos
// callback and read the table after it returns.
class ProdutoTest : public AbridorTest {
 protected:
  // Opens order `ordem` on its products tab.
  void Produtos(int ordem, const std::function<void(TF_OrdemVendaExportacaoDetalhe&)>& codigo) {
    // The confirmation is registered after codigo has run, so it stands behind the dialogs the
    // test itself expects and is met on the way out. Answering No drops the cached order, but not
    // the items posted inside codigo: those are already in the table, and the tests read them back
    // afterwards.
    Abre(ordem, [&](TF_OrdemVendaExportacaoDetalhe& d) {
      d.PageControl1->UserPick("Produtos");
      codigo(d);
      // The tab posted the order into the list's cache: leaving discards it.
      driver_.ExpectDialog(DialogKind::Confirmation, "Dados alterados. Deseja gravar o registro?")
          .Answer(vcl::mrNo);
    });
  }
  // Tests take this reference before the click that shows the dialog and use it inside the
  // scripted steps, so the form object has to exist while it is still hidden.
  static TF_OrdemVendaExportacaoDetalheProduto& Dialogo(TF_OrdemVendaExportacaoDetalhe& d) {
    return *d.dlgProduto.Get();
  }
  // The field belongs to whichever row is current, so position the dataset first with Item(d, id),
  // or start an insert, before reading or setting a value.
  static db::TField& P(TF_OrdemVendaExportacaoDetalhe& d, const char* campo) {
    return d.Q_Produto->FieldByName(campo);
  }
  // Callers dereference the result straight away, so campo has to be a field that has a column in
  // this grid.
  static vcl::TcxGridDBColumn* Coluna(TF_OrdemVendaExportacaoDetalhe& d, const char* campo) {
    return d.DTVProduto->GetColumnByFieldName(campo);
  }
  // The grid row of item `id` made current.
  static void Item(TF_OrdemVendaExportacaoDetalhe& d, int id) {
    // A failed ASSERT leaves just this helper and not the calling test, which would then go on
    // with whatever row was current. Look for this failure first when later checks in the same
    // test fail too.
    ASSERT_TRUE(d.Q_Produto->Locate("ID_ORDEM_VENDA_ITEM", db::Variant(double(id))));
  }
  // Each column is followed by a bar and a null prints as nothing, so "2601||2601|" means that the
  // second of three columns is null. Numbers come with a decimal comma and no leading zero: 0.25
  // reads ",25".
  std::string Item(int id, const std::string& colunas) {
    return SessaoTest::Linha(
        "SELECT " + colunas +
        " FROM NAVIR_VEN.ORDEM_VENDA_ITEM WHERE ID_ORDEM_VENDA_ITEM = " + std::to_string(id));
  }

  // The key of the order's newest item.
  int Novo() {
    // The highest key is the new item's as long as keys are handed out in rising order, so call
    // this after the insert has been posted.
    return std::stoi(
        Value("SELECT MAX(ID_ORDEM_VENDA_ITEM) FROM NAVIR_VEN.ORDEM_VENDA_ITEM WHERE "
              "ID_ORDEM_VENDA = 2601"));
  }
  // The stored label file of item `id` ("<null>" without one).
  std::string Arquivo(int id) {
    auto cursor = host->Query(
        "SELECT ARQUIVO_ETIQUETA FROM NAVIR_VEN.ORDEM_VENDA_ITEM WHERE ID_ORDEM_VENDA_ITEM = " +
        std::to_string(id));
    // A missing row and an empty column give different texts, so a wrong id is not mistaken for an
    // item without a file.
    if (!cursor->Next()) return "<none>";
    const engine::Value& v = cursor->Get(0);
    if (v.IsNull()) return "<null>";
    // Content that does not arrive as a blob is compared through its text form.
    if (v.Type() != engine::ValueType::kBlob) return v.AsText();
    // Building the string from the two ends of the blob keeps zero bytes, which the content
    // "JPG\0DATA" needs.
    return std::string(v.AsBlob().begin(), v.AsBlob().end());
  }
};

// The item is typed cell by cell into the grid's new item row, as a user would do it, and checked
// first in the dataset and then in the table.
TEST_F(ProdutoTest, ANewItemIsByWeightWithZerosAndTheFobPriceAddsTheFreight) {
  // Set before the order is opened, so the form comes up with the FOB columns in force.
  Exec(
      "UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET UTILIZA_VALOR_BASE_FOB = 1"
      " WHERE CODIGO_EMPRESA = 2");
  Produtos(2601, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    EXPECT_TRUE(Coluna(d, "VALOR_UNITARIO_FOB")->Visible());
    EXPECT_TRUE(Coluna(d, "VALOR_FRETE")->Visible());
    // With FOB pricing on, the sale price is the sum of two other cells, so it cannot be typed.
    EXPECT_TRUE(Coluna(d, "VALOR_UNITARIO")->Properties().ReadOnly());
    // The computed sale price in grey.
    ASSERT_NE(Coluna(d, "VALOR_UNITARIO")->ContentStyle(), nullptr);
    EXPECT_EQ(Coluna(d, "VALOR_UNITARIO")->ContentStyle()->Color(), vcl::RGB(207, 207, 207));
    // Typing the first cell is what starts the insert. The defaults checked below have to be there
    // at that point, before a second cell is touched.
    ASSERT_TRUE(d.DTVProduto->UserEditNewItemRow(Coluna(d, "CODIGO_PRODUTO"), "2602"));
    EXPECT_EQ(d.Q_Produto->State(), db::dsInsert);
    EXPECT_EQ(P(d, "ID_ORDEM_VENDA").AsString(), "2601");
    EXPECT_EQ(P(d, "TIPO_UNIDADE").AsString(), "P");
    EXPECT_EQ(P(d, "DESCRICAO_TIPO_UNIDADE").AsString(), "Peso");
    for (const char* zero :
         {"QUANTIDADE", "VALOR_UNITARIO", "VALOR_UNITARIO_FOB", "VALOR_FRETE", "RESUMIDO"}) {
      EXPECT_EQ(P(d, zero).AsString(), "0") << zero;
    }
    // The typed code names its product at once.
    EXPECT_EQ(P(d, "DESC_PRODUTO").AsString(), "Costela bovina resfriada");
    // Cell texts use the decimal comma. The sale price becomes 10.50 + 0.25 = 10.75, and with
    // quantity 2 the total is 2 x 10.75 = 21.50.
    d.DTVProduto->UserEditNewItemRow(Coluna(d, "VALOR_UNITARIO_FOB"), "10,5");
    d.DTVProduto->UserEditNewItemRow(Coluna(d, "VALOR_FRETE"), "0,25");
    EXPECT_DOUBLE_EQ(P(d, "VALOR_UNITARIO").AsFloat(), 10.75);
    d.DTVProduto->UserEditNewItemRow(Coluna(d, "QUANTIDADE"), "2");
    EXPECT_DOUBLE_EQ(P(d, "VALOR_TOTAL").AsFloat(), 21.5);
    // "Tipo Und" shows the description and stores the code.
    d.DTVProduto->UserEditNewItemRow(Coluna(d, "TIPO_UNIDADE"), "Unidade");
    EXPECT_EQ(P(d, "TIPO_UNIDADE").AsString(), "U");
    d.Q_Produto->Post();
    // Post writes the item through at once, so no cached change may be left behind.
    EXPECT_FALSE(d.Q_Produto->UpdatesPending());
    // RecNo counts from 1 and the grid's record index from 0.
    const int linha = d.Q_Produto->RecNo() - 1;
    EXPECT_EQ(d.DTVProduto->DataDisplayText(linha, Coluna(d, "TIPO_UNIDADE")->Index()), "Unidade");
  });
  // Both price parts are stored next to their sum, and the unit is stored as the code U although
  // "Unidade" was typed.
  EXPECT_EQ(Item(Novo(),
                 "ID_ORDEM_VENDA, SEQUENCIAL_PRODUTO, TIPO_UNIDADE, QUANTIDADE, VALOR_UNITARIO,"
                 " VALOR_UNITARIO_FOB, VALOR_FRETE, RESUMIDO"),
            "2601|2602|U|2|10,75|10,5|,25|0|");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// The counterpart of the FOB test: with the parameter left as the demo has it, the sale price is
// an input and the FOB columns are hidden.
TEST_F(ProdutoTest, WithoutFobPricingTheSalePriceIsTypedAndTheAdvanceIsOnEveryRow) {
  Produtos(2601, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    EXPECT_FALSE(Coluna(d, "VALOR_UNITARIO_FOB")->Visible());
    EXPECT_FALSE(Coluna(d, "VALOR_FRETE")->Visible());
    EXPECT_FALSE(Coluna(d, "VALOR_UNITARIO")->Properties().ReadOnly());
    // The typed sale price in light blue.
    ASSERT_NE(Coluna(d, "VALOR_UNITARIO")->ContentStyle(), nullptr);
    EXPECT_EQ(Coluna(d, "VALOR_UNITARIO")->ContentStyle()->Color(), vcl::RGB(196, 196, 255));
    ASSERT_EQ(d.Q_Produto->RecordCount(), 2);
    // The advance belongs to the whole order and is repeated on both rows: 5 % of 100.10 is 5.005,
    // shown rounded as 5,01.
    for (d.Q_Produto->First(); !d.Q_Produto->Eof(); d.Q_Produto->Next()) {
      EXPECT_EQ(P(d, "TOTAL_ADIANTAMENTO").DisplayText(), "5,01");
    }
    // Footer 0 sums the totals and footer 1 the quantities. Item 2601 gives 1 x 60.10 and item
    // 2602, with quantity 2, the other 40.00, which makes 100.10 and 3.000.
    EXPECT_EQ(d.DTVProduto->FooterSummaryTexts(0), "100,10");
    EXPECT_EQ(d.DTVProduto->FooterSummaryTexts(1), "3,000");
    Item(d, 2601);
    EXPECT_EQ(P(d, "VALOR_UNITARIO").DisplayText(), "60,10000");
    // An item read from the table without a label file shows this text. Removing the file in the
    // dialog leaves the field null instead, as the label file test shows.
    EXPECT_EQ(P(d, "ARQUIVO").AsString(), "<nenhum>");
    EXPECT_EQ(P(d, "CODIGO_FICHA_TECNICA").AsString(), "FT-2601");
    EXPECT_EQ(P(d, "DESCRICAO_LAYOUT_INTERNA").AsString(), "Etiqueta interna padrão");
    // The quantity typed into the grid: the total follows, the FOB price
    // does not.
    d.DTVProduto->SetFocusedRecordIndex(d.Q_Produto->RecNo() - 1);
    d.DTVProduto->UserEditValue(Coluna(d, "QUANTIDADE"), "3");
    // 3 x 60.10 = 180.30, and after the new price 3 x 61 = 183. The total has to follow each cell
    // as it is typed, before the post.
    EXPECT_DOUBLE_EQ(P(d, "VALOR_TOTAL").AsFloat(), 180.3);
    d.DTVProduto->UserEditValue(Coluna(d, "VALOR_UNITARIO"), "61");
    EXPECT_DOUBLE_EQ(P(d, "VALOR_TOTAL").AsFloat(), 183);
    d.Q_Produto->Post();
  });
  // The FOB price keeps its stored 60 although the sale price went from 60.10 to 61.
  EXPECT_EQ(Item(2601, "QUANTIDADE, VALOR_UNITARIO, VALOR_UNITARIO_FOB"), "3|61|60|");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// One new item goes through the codes 2601, 2601 again, 2602 and 2601. The template loads when the
// code changes and not when the same code is left again, so coming back to 2601 after 2602 loads
// it a second time.
TEST_F(ProdutoTest, ATemplateLoadsOncePerProductAndAProductWithoutOneClearsTheFields) {
  Produtos(2601, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    TF_OrdemVendaExportacaoDetalheProduto& f = Dialogo(d);
    // Setting the text alone loads nothing here. The exit handler is called directly to stand for
    // the user leaving the field.
    auto codigo = [&](const char* c) {
      f.DBEdit1->SetText(c);
      f.DBEdit1Exit(f.DBEdit1);
    };
    driver_.ExpectForm(kDialogo)
        .Run([&](vcl::TCustomForm&) {
          EXPECT_EQ(P(d, "TIPO_UNIDADE").AsString(), "P");
          codigo("2601");
          EXPECT_EQ(P(d, "DESC_PRODUTO").AsString(), "Contrafilé bovino congelado");
          EXPECT_EQ(P(d, "DESCRICAO_PRODUTO").AsString(), "CONTRAFILE BOVINO CONGELADO SEM OSSO");
          EXPECT_EQ(P(d, "VALIDADE").AsString(), "24 meses");
          EXPECT_EQ(P(d, "ID_FICHA_TECNICA").AsString(), "2601");
          EXPECT_EQ(P(d, "CODIGO_FICHA_TECNICA").AsString(), "FT-2601");
          EXPECT_EQ(P(d, "DESCRICAO_LAYOUT_TESTEIRA").AsString(), "Testeira padrão");
          EXPECT_EQ(P(d, "DESC_IMAGEM_ETIQUETA").AsString(), "Selo do produto");
          EXPECT_EQ(P(d, "ARQUIVO").AsString(), "etiqueta_2601.jpg");
          // The flag says that the template's label file still has to be copied into the item. It
          // goes up with a template that brings a file and down with a product that has none.
          EXPECT_TRUE(f.gravaArquivoEtiqueta);
          // The same code again keeps what the user changed.
          P(d, "DESCRICAO_PRODUTO").SetAsString("CORTE ESPECIAL");
          codigo("2601");
          EXPECT_EQ(P(d, "DESCRICAO_PRODUTO").AsString(), "CORTE ESPECIAL");
          codigo("2602");
          for (const char* vazio :
               {"DESCRICAO_PRODUTO", "VALIDADE", "TARA", "ID_FICHA_TECNICA", "CODIGO_FICHA_TECNICA",
                "DESC_FICHA_TECNICA", "LAYOUT_TESTEIRA", "DESCRICAO_LAYOUT_TESTEIRA",
                "ID_IMAGEM_ETIQUETA", "NOME_ARQUIVO_ETIQUETA", "ARQUIVO"}) {
            EXPECT_TRUE(P(d, vazio).IsNull()) << vazio;
          }
          // If the flag stayed up here, the file of the earlier product could end up in an item of
          // 2602.
          EXPECT_FALSE(f.gravaArquivoEtiqueta);
          codigo("2601");
          EXPECT_TRUE(f.gravaArquivoEtiqueta);
          P(d, "QUANTIDADE").SetAsFloat(4);
          P(d, "VALOR_UNITARIO").SetAsFloat(50);
        })
        .Click("B_Grava");
    // The steps above run during this click, which inserts the item and opens the dialog. B_Grava
    // then posts it.
    d.b_AdicionaProduto->Click();
    // A later post from the grid copies no file.
    Item(d, 2602);
    // This post follows one that copied a file, so it shows that the copy request does not carry
    // over: item 2602 must still have a null file.
    d.Q_Produto->Edit();
    P(d, "QUANTIDADE").SetAsFloat(3);
    d.Q_Produto->Post();
  });
  EXPECT_EQ(Arquivo(2602), "<null>");
  // The template's label file went into the item with its name.
  EXPECT_EQ(Arquivo(Novo()), "etiqueta 2601");
  // The test sets no shipping date itself, so the one checked here was filled in for the new item.
  EXPECT_EQ(Item(Novo(),
                 "SEQUENCIAL_PRODUTO, NOME_ARQUIVO_ETIQUETA,"
                 " ID_FICHA_TECNICA, LAYOUT_TESTEIRA, LAYOUT_INTERNA, ID_IMAGEM_ETIQUETA,"
                 " TO_CHAR(PREVISAO_EMBARQUE, 'DD/MM/YYYY HH24:MI')"),
            "2601|etiqueta_2601.jpg|2601|2602|2601|2601|15/07/2024 00:00|");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

TEST_F(ProdutoTest, TheDialogsPanelsFollowTheParametersAndTheSummaryFlag) {
  // The rows give each flag's effect. The FOB panel follows fob alone and the dates panel follows
  // suprimento alone. The specification box needs especificacao on and suprimento off, so it is
  // hidden in the third row although its own flag is 1. The height is 700 with the specification
  // box and 300 with the dates panel.
  struct Caso {
    int fob, especificacao, suprimento;
    bool painel_fob, especificacao_visivel, datas_visiveis;
    int altura;
  };
  // The height stays what the previous show left when neither panel shows.
  const Caso casos[] = {
      {0, 0, 0, false, false, false, 0},
      {1, 1, 0, true, true, false, 700},
      {0, 1, 1, false, false, true, 300},
      {1, 0, 1, true, false, false, 300},
  };
  int altura_anterior = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::to_string(c.fob) + std::to_string(c.especificacao) +
                 std::to_string(c.suprimento));
    // The two export parameters belong to one company, hence the filter on company 2. The supply
    // flag below is set without a filter.
    Exec("UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET UTILIZA_VALOR_BASE_FOB = " +
         std::to_string(c.fob) + ", UTILIZA_ESPECIFICACAO_PRODUTO = " +
         std::to_string(c.especificacao) + " WHERE CODIGO_EMPRESA = 2");
    Exec("UPDATE NAVIR.CONFIG_NAVIR SET ATIVA_CAD_PRODUTO_SUPRIMENTO = " +
         std::to_string(c.suprimento));
    // The order is opened again for each case, after both updates, so that the forms meet the new
    // settings.
    Produtos(2601, [&](TF_OrdemVendaExportacaoDetalhe& d) {
      Item(d, 2601);
      TF_OrdemVendaExportacaoDetalheProduto& f = Dialogo(d);
      driver_.ExpectForm(kDialogo)
          .Run([&](vcl::TCustomForm&) {
            EXPECT_EQ(f.PanelUnitFOB->Visible(), c.painel_fob);
            EXPECT_EQ(f.DBEdit2->Enabled(), !c.painel_fob);
            EXPECT_EQ(f.DBEdit2->Color(), c.painel_fob ? vcl::clMenu : vcl::clWindow);
            EXPECT_EQ(f.grbDadosProdutos->Visible(), c.especificacao_visivel);
            EXPECT_EQ(f.pnlDadosAddProduto->Visible(), c.datas_visiveis);
            EXPECT_EQ(f.Height(), c.altura == 0 ? altura_anterior : c.altura);
            altura_anterior = f.Height();
            // Item 2601 is summarised: the names of the order's items.
            EXPECT_TRUE(f.DBComboBox1->Enabled());
            EXPECT_EQ(f.DBComboBox1->Items().Text(), "CORTES\n");
            // The check box is bound to the item, so the row is put into edit before the toggle.
            // The Cancel at the end undoes it: the next case needs item 2601 summarised again,
            // with "CORTES" in the list.
            d.Q_Produto->Edit();
            f.DBCheckBox1->Toggle();
            EXPECT_FALSE(f.DBComboBox1->Enabled());
            EXPECT_EQ(f.DBComboBox1->Color(), vcl::clMenu);
            EXPECT_EQ(f.DBComboBox1->Items().Count(), 0);
            d.Q_Produto->Cancel();
          })
          .Click("B_Sair");
      d.SpeedButton8->Click();
    });
  }
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// F3 is pressed twice on the same product cell, first with a proforma on the order and then
// without one.
TEST_F(ProdutoTest, TheGridsProductSearchWaitsWhileTheOrderHasAProforma) {
  Produtos(2601, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    Item(d, 2602);
    d.DTVProduto->SetFocusedRecordIndex(d.Q_Produto->RecNo() - 1);
    d.DTVProduto->SetFocusedColumn(Coluna(d, "CODIGO_PRODUTO"));
    auto f3 = [&] {
      vcl::Word k = vcl::VK_F3;
      d.cxGrid3->KeyDown(k, vcl::TShiftState::None);
      // The key is used up in both passes, also when the search is held back.
      EXPECT_EQ(k, 0);
    };
    F("ID_PROFORMA").SetAsFloat(2650);
    f3();  // no search form
    // The refused search must not have put the row into edit.
    EXPECT_EQ(d.Q_Produto->State(), db::dsBrowse);
    // A zero id counts as having no proforma.
    F("ID_PROFORMA").SetAsFloat(0);
    driver_.ExpectForm("F_PesquisaGlobal5")
        .Run([&](vcl::TCustomForm&) {
          EXPECT_EQ(F_PesquisaGlobal5->ComboBox1->Text(), "Descrição");
          EXPECT_EQ(F_PesquisaGlobal5->ComboBox2->Text(), "Contendo");
          ASSERT_TRUE(F_PesquisaGlobal5->Query->Locate("Código", db::Variant("2601")));
        })
        .Click("B_OK");
    // The expectation is registered first because the search form opens and closes inside this
    // call.
    f3();
    // Choosing a product puts the row into edit but does not post it, so the test posts it itself.
    EXPECT_EQ(d.Q_Produto->State(), db::dsEdit);
    EXPECT_EQ(P(d, "CODIGO_PRODUTO").AsString(), "2601");
    EXPECT_EQ(P(d, "DESC_PRODUTO").AsString(), "Contrafilé bovino congelado");
    d.Q_Produto->Post();
  });
  EXPECT_EQ(Item(2602, "SEQUENCIAL_PRODUTO"), "2601|");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// The same search as with F3, reached here through the button inside the cell.
TEST_F(ProdutoTest, TheProductCellsButtonSearchesAndTheNewItemRowAsksForARecord) {
  Produtos(2601, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    EXPECT_EQ(d.DTVProduto->NewItemRowInfoText(), "Clique aqui para incluir um novo registro");
    vcl::TcxGridDBColumn* codigo = Coluna(d, "CODIGO_PRODUTO");
    EXPECT_EQ(codigo->Properties().Kind(), vcl::TcxEditKind::ButtonEdit);
    Item(d, 2602);
    driver_.ExpectForm("F_PesquisaGlobal5")
        .Run([&](vcl::TCustomForm&) {
          ASSERT_TRUE(F_PesquisaGlobal5->Query->Locate("Código", db::Variant("2601")));
        })
        .Click("B_OK");
    // The button is pressed on a given record, again with RecNo turned into a zero-based index.
    ASSERT_TRUE(d.DTVProduto->UserButtonClick(d.Q_Produto->RecNo() - 1, codigo));
    EXPECT_EQ(d.Q_Produto->State(), db::dsEdit);
    EXPECT_EQ(P(d, "CODIGO_PRODUTO").AsString(), "2601");
    EXPECT_EQ(P(d, "DESC_PRODUTO").AsString(), "Contrafilé bovino congelado");
    // The choice is still an unposted edit, so Cancel drops it and the table keeps product 2602.
    d.Q_Produto->Cancel();
  });
  EXPECT_EQ(Item(2602, "SEQUENCIAL_PRODUTO"), "2602|");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// Four lookups run in one showing of the dialog, each on its own edit field, and one save at the
// end stores them together.
TEST_F(ProdutoTest, TheDialogsSearchesStoreTheChosenCodeAndItsDescription) {
  struct Caso {
    const char* edit;
    // The search grid as text, with the first two columns joined by "=" and rows separated by
    // commas. The choice counts rows from 1, so "row 2" of the first case picks 2602.
    const char* linhas;
    const char* escolha;
    const char* campo;
    const char* valor;
    const char* descricao;
    const char* texto;
  };
  const Caso casos[] = {
      {"dbedtEtqInterna", "2601=Etiqueta interna padrão,2602=Testeira padrão", "row 2",
       "LAYOUT_INTERNA", "2602", "DESCRICAO_LAYOUT_INTERNA", "Testeira padrão"},
      {"dbedtEtqTesteira", "2601=Etiqueta interna padrão,2602=Testeira padrão", "row 1",
       "LAYOUT_TESTEIRA", "2601", "DESCRICAO_LAYOUT_TESTEIRA", "Etiqueta interna padrão"},
      {"dbedtImagEtiqueta", "2601=Selo do produto,2602=Logotipo da embalagem", "row 1",
       "ID_IMAGEM_ETIQUETA", "2601", "DESC_IMAGEM_ETIQUETA", "Selo do produto"},
      // Finished products only; the code is the second column.
      {"DBEdit17", "Contrafilé exportação=FT-2601", "row 1", "CODIGO_FICHA_TECNICA", "FT-2601",
       "DESC_FICHA_TECNICA", "Contrafilé exportação"},
  };
  // The packing and label box, where these fields are, shows.
  Exec(
      "UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET UTILIZA_ESPECIFICACAO_PRODUTO = 1"
      " WHERE CODIGO_EMPRESA = 2");
  Produtos(2601, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    Item(d, 2602);
    TF_OrdemVendaExportacaoDetalheProduto& f = Dialogo(d);
    // The reference is kept so that the loop can add its steps to this one expectation.
    auto& dialogo = driver_.ExpectForm(kDialogo);
    for (const Caso& c : casos) {
      // The steps run later, when SpeedButton8 opens the dialog, so each takes its own copy of the
      // case. The form and driver captured by reference are still alive then, because the click
      // happens inside this callback.
      dialogo.Run([&, c](vcl::TCustomForm&) {
        driver_.ExpectForm("F_PesquisaGlobal5")
            .Run([&, c](vcl::TCustomForm&) { EXPECT_EQ(LinhasPesquisa(), c.linhas) << c.edit; })
            .Pick("DBGrid1", c.escolha)
            .Click("B_OK");
        auto* edit = vcl::FindRequired<vcl::TWinControl>(f, c.edit);
        // The key is sent to the form, and the lookup it opens depends on the active control, so
        // the focus is set and checked first.
        FocaControle(edit);
        ASSERT_EQ(f.ActiveControl(), edit);
        f.PressKey(vcl::VK_F3);
        EXPECT_EQ(P(d, c.campo).AsString(), c.valor) << c.edit;
        EXPECT_EQ(P(d, c.descricao).AsString(), c.texto) << c.edit;
      });
    }
    dialogo.Click("B_Grava");
    d.SpeedButton8->Click();
  });
  // The sheet was chosen by its code FT-2601, but the item stores its key 2601.
  EXPECT_EQ(Item(2602, "LAYOUT_INTERNA, LAYOUT_TESTEIRA, ID_IMAGEM_ETIQUETA, ID_FICHA_TECNICA"),
            "2602|2601|2601|2601|");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// Each case puts one bad value into item 2601, and the refusal has to come from Post, not from
// setting the field.
TEST_F(ProdutoTest, TheChecksBeforeAPostShowTheirTexts) {
  struct Caso {
    const char* campo;
    const char* valor;
    DialogKind tipo;
    const char* texto;
  };
  // Image 2602 and sheet FT-2602 are refused for their type, not because they are missing. The
  // image search does list 2602, so this check is what stops it, while the sheet search leaves
  // FT-2602 out.
  const Caso casos[] = {
      {"CODIGO_PRODUTO", "9999", DialogKind::Warning, "Produto inválido ou não cadastrado."},
      {"ID_IMAGEM_ETIQUETA", "2602", DialogKind::Information,
       "Imagem não cadastrada ou não é do tipo produtos!"},
      {"CODIGO_FICHA_TECNICA", "FT-9999", DialogKind::Error, "Ficha técnica inexistente !"},
      {"CODIGO_FICHA_TECNICA", "FT-2602", DialogKind::Error,
       "A ficha técnica deve ser do tipo 'Produto Acabado' !"},
  };
  Produtos(2601, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    for (const Caso& c : casos) {
      Item(d, 2601);
      d.Q_Produto->Edit();
      P(d, c.campo).SetAsString(c.valor);
      driver_.ExpectDialog(c.tipo, c.texto);
      // EAbort is the silent exception: the user has already seen the text in the dialog. The row
      // stays in edit for correction, so the test cancels before the next case.
      EXPECT_THROW(d.Q_Produto->Post(), rtl::EAbort) << c.texto;
      EXPECT_EQ(d.Q_Produto->State(), db::dsEdit);
      d.Q_Produto->Cancel();
    }
    // An empty sheet code clears the sheet.
    Item(d, 2601);
    d.Q_Produto->Edit();
    // An empty code passes the check that refuses an unknown one, and the post removes the stored
    // key as well.
    P(d, "CODIGO_FICHA_TECNICA").Clear();
    d.Q_Produto->Post();
  });
  // The sheet is null between the bars, while product and image still have their old values
  // because the refused cases were cancelled.
  EXPECT_EQ(Item(2601, "SEQUENCIAL_PRODUTO, ID_FICHA_TECNICA, ID_IMAGEM_ETIQUETA"), "2601||2601|");
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// The first half picks, views and removes a file through the dialog. The second half changes the
// stored names by SQL and views the same content under them.
TEST_F(ProdutoTest, ALabelFileIsStoredAndViewedFromTheAttachmentFolderOnly) {
  const fs::path jpg = dir_ / "rotulo.jpg";
  // The length is given because the content has a zero byte, at which a plain C string would end
  // after "JPG".
  std::ofstream(jpg, std::ios::binary) << std::string("JPG\0DATA", 8);
  std::ofstream(dir_ / "rotulo.Jpg") << "x";
  // The folder is named after the system user id and the database user.
  const fs::path anexos = dir_ / "tmp" / ("ostrivel-" + std::to_string(::getuid())) / "NAVIR";
  Produtos(2601, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    Item(d, 2601);
    TF_OrdemVendaExportacaoDetalheProduto& f = Dialogo(d);
    driver_.ExpectForm(kDialogo)
        .Run([&](vcl::TCustomForm&) {
          EXPECT_FALSE(f.SpeedButton3->Enabled());
          EXPECT_FALSE(f.SpeedButton4->Enabled());
          // The extension list is case-exact.
          driver_.ExpectDialog(DialogKind::OpenFile, "").AnswerFile((dir_ / "rotulo.Jpg").string());
          // The refusal follows the file dialog, so the two expectations are registered in that
          // order.
          driver_.ExpectDialog(DialogKind::Error, " Tipo de Arquivo inválido! ");
          f.SpeedButton2->Click();
          EXPECT_TRUE(P(d, "NOME_ARQUIVO_ETIQUETA").IsNull());
          driver_.ExpectDialog(DialogKind::OpenFile, "").AnswerFile(jpg.string());
          f.SpeedButton2->Click();
          EXPECT_EQ(P(d, "ARQUIVO").AsString(), "rotulo.jpg");
          // Picking a file puts the item into edit by itself.
          EXPECT_EQ(d.Q_Produto->State(), db::dsEdit);
          EXPECT_TRUE(f.SpeedButton3->Enabled());
          EXPECT_TRUE(f.SpeedButton4->Enabled());
          // The new file can be viewed before it is saved: the item is still in edit here.
          f.SpeedButton3->Click();
          EXPECT_EQ(Le(anexos / "rotulo.jpg"), std::string("JPG\0DATA", 8));
          // The label image of the item.
          f.SpeedButton5->Click();
          EXPECT_EQ(Le(anexos / "selo_2601.jpg"), "imagem 2601");
          // "Excluir Arquivo" clears the name, not the stored content.
          f.SpeedButton4->Click();
          EXPECT_TRUE(P(d, "ARQUIVO").IsNull());
          EXPECT_FALSE(f.SpeedButton3->Enabled());
        })
        .Click("B_Grava");
    d.SpeedButton8->Click();
  });
  EXPECT_EQ(Item(2601, "NOME_ARQUIVO_ETIQUETA"), "|");
  // The content outlives its name, which the second half relies on: it sets a new name and finds
  // the same eight bytes.
  EXPECT_EQ(Arquivo(2601), std::string("JPG\0DATA", 8));
  // The fake opener noted one path per call, so exactly two files were opened, the label file
  // first.
  EXPECT_EQ(Le(dir_ / "aberto.txt"),
            (anexos / "rotulo.jpg").string() + "\n" + (anexos / "selo_2601.jpg").string() + "\n");

  // A stored name with folders is written under its last component only.
  Exec(
      "UPDATE NAVIR_VEN.ORDEM_VENDA_ITEM SET NOME_ARQUIVO_ETIQUETA = '../x.jpg'"
      " WHERE ID_ORDEM_VENDA_ITEM = 2601");
  Exec(
      "UPDATE NAVIR_VEN.IMAGEM_ETIQUETA SET DESCRICAO_ARQUIVO_IMAGEM_JPG = '..'"
      " WHERE ID_IMAGEM_ETIQUETA = 2601");
  Produtos(2601, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    Item(d, 2601);
    TF_OrdemVendaExportacaoDetalheProduto& f = Dialogo(d);
    driver_.ExpectForm(kDialogo)
        .Run([&](vcl::TCustomForm&) {
          f.SpeedButton3->Click();
          EXPECT_EQ(Le(anexos / "x.jpg"), std::string("JPG\0DATA", 8));
          EXPECT_FALSE(fs::exists(dir_ / "tmp" / "x.jpg"));
          // ".." leaves no file name: refused, nothing written.
          EXPECT_THROW(f.SpeedButton5->Click(), rtl::Exception);
          // An opener that fails is reported.
          std::ofstream(dir_ / "bin" / "xdg-open") << "#!/bin/sh\nexit 3\n";
          // The fake opener has just been overwritten with one that exits with 3. It stays that
          // way for the rest of the test, so views that should succeed have to come before this
          // point.
          const std::string caminho = (anexos / "x.jpg").string();
          // A try block instead of EXPECT_THROW, because the message is compared too. ADD_FAILURE
          // records the case in which nothing is thrown.
          try {
            f.SpeedButton3->Click();
            ADD_FAILURE() << "the failing opener was not reported";
          } catch (const rtl::Exception& e) {
            EXPECT_EQ(std::string(e.what()), "Não foi possível abrir o arquivo " + caminho + ".");
          }
        })
        .Click("B_Sair");
    d.SpeedButton8->Click();
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// The link is followed through its mouse states first and then clicked, and the product codes on
// the pages of the preview are collected.
TEST_F(ProdutoTest, TheTechnicalSheetLinkPreviewsTheItemsExportSheetAlone) {
  // Key 1 holds what an order print left there: cleared first, so the
  // sheet is the item's product alone.
  Exec("INSERT INTO NAVIR.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 2602)");
  // The link's panel shows with the product's technical data and the supply
  // register.
  Exec(
      "UPDATE NAVIR_VEN.PARAMETRO_EXPORTACAO SET UTILIZA_VALOR_BASE_FOB = 0,"
      " UTILIZA_ESPECIFICACAO_PRODUTO = 1 WHERE CODIGO_EMPRESA = 2");
  Exec("UPDATE NAVIR.CONFIG_NAVIR SET ATIVA_CAD_PRODUTO_SUPRIMENTO = 1");
  Produtos(2601, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    Item(d, 2601);
    TF_OrdemVendaExportacaoDetalheProduto& f = Dialogo(d);
    vcl::TLabel* link = f.lblNomeDocumento;
    using vcl::TFontStyles;
    // Declared outside the steps because it is filled while the preview is open and checked after
    // the dialog has closed.
    std::vector<std::string> paginas;
    driver_.ExpectForm(kDialogo)
        .Run([&](vcl::TCustomForm&) {
          EXPECT_EQ(link->Cursor(), vcl::crHandPoint);
          EXPECT_EQ(link->FontStyle(), TFontStyles::fsUnderline);
        })
        .Hover("lblNomeDocumento")
        .Run([&](vcl::TCustomForm&) {
          EXPECT_EQ(link->FontStyle(), TFontStyles::fsBold | TFontStyles::fsUnderline);
          link->MouseDown(vcl::TMouseButton::mbLeft, vcl::TShiftState::None, 0, 0);
          EXPECT_EQ(link->FontColor(), vcl::clRed);
          link->MouseUp(vcl::TMouseButton::mbLeft, vcl::TShiftState::None, 0, 0);
          // A neutral colour is set by hand, so the navy seen in the preview must come from the
          // click itself and not from the release just above.
          link->SetFontColor(vcl::clWindowText);
          driver_.ExpectForm("TF_Preview")
              .Run([&](vcl::TCustomForm& p) {
                auto& previa = static_cast<TF_Preview&>(p);
                EXPECT_EQ(link->FontColor(), vcl::clNavy) << "released before the click";
                // Texts can be read from the current page alone, so the loop visits each page.
                // Pages count from 1.
                for (int n = 1; n <= previa.ppViewer1->PageCount(); ++n) {
                  previa.ppViewer1->GotoPage(n);
                  for (const report::TPageText* t :
                       previa.ppViewer1->CurrentPage().TextsOf("ppDBTextCodigoProduto"))
                    paginas.push_back(t->text);
                  // The export layout: the languages, no product region.
                  if (n == 1) {
                    EXPECT_NE(previa.ppViewer1->CurrentPage().FindText("ppDBTextNomeColuna"),
                              nullptr);
                    EXPECT_EQ(previa.ppViewer1->CurrentPage().FindText("ppDBTextDescricao"),
                              nullptr);
                  }
                }
              })
              .Close(vcl::mrOk);
        })
        .Click("lblNomeDocumento")
        .Leave("lblNomeDocumento")
        .Run([&](vcl::TCustomForm&) {
          EXPECT_EQ(link->FontStyle(), TFontStyles::fsUnderline);
          // By now the preview is closed and its global no longer holds a form.
          EXPECT_FALSE(F_Preview);
        })
        .Click("B_Sair");
    d.SpeedButton8->Click();
    // Exactly one code on all pages together. Had the row for 2602 survived under key 1, a second
    // code would show up here.
    EXPECT_EQ(paginas, std::vector<std::string>{"2601"});
  });
  EXPECT_EQ(errors_, std::vector<std::string>{});
}

// Another field is edited while the 200 characters are just carried along, so a buffer or
// parameter too short for them would show as a cut text or a failed post.
TEST_F(ProdutoTest, ALongDescriptionSurvivesASave) {
  const std::string longa(200, 'D');
  Exec("UPDATE NAVIR_VEN.ORDEM_VENDA_ITEM SET DESCRICAO_PRODUTO = '" + longa +
       "' WHERE ID_ORDEM_VENDA_ITEM = 2601");
  Produtos(2601, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    Item(d, 2601);
    d.Q_Produto->Edit();
    P(d, "QUANTIDADE").SetAsFloat(7);
    d.Q_Produto->Post();
  });
  EXPECT_EQ(Item(2601, "QUANTIDADE, DESCRICAO_PRODUTO"), "7|" + longa + "|");
}

// Three writes are refused by the database in turn: an insert, an update and a delete. After each
// one the dataset must hold no pending change, and an ordinary edit at the end shows that the next
// write goes through.
TEST_F(ProdutoTest, AFailingWriteGivesThePostBackToEditAndTheDeleteBackToTheGrid) {
  // A label row that names item 2602 keeps the item from being deleted.
  auto dono = database::testing::OpenAs(path_, "NAVIR_VEN");
  dono->Execute(
      "CREATE TABLE NAVIR_VEN.ETIQUETA_ITEM (ID_ORDEM_VENDA_ITEM NUMBER(10),"
      " CONSTRAINT FK_ETIQUETA_ITEM FOREIGN KEY (ID_ORDEM_VENDA_ITEM)"
      " REFERENCES NAVIR_VEN.ORDEM_VENDA_ITEM (ID_ORDEM_VENDA_ITEM))");
  dono->Execute("INSERT INTO NAVIR_VEN.ETIQUETA_ITEM VALUES (2602)");
  // Committed so that the form's own session sees the row and its foreign key takes effect.
  dono->Commit();
  Produtos(2601, [&](TF_OrdemVendaExportacaoDetalhe& d) {
    // An insert under a key already taken.
    d.Q_Produto->Append();
    // The key is set by hand to that of an existing item, which makes the insert fail as a
    // duplicate.
    P(d, "ID_ORDEM_VENDA_ITEM").SetAsFloat(2601);
    P(d, "CODIGO_PRODUTO").SetAsString("2602");
    P(d, "QUANTIDADE").SetAsFloat(9);
    EXPECT_ANY_THROW(d.Q_Produto->Post());
    // The row stays in insert with the typed values, so the user can correct it. Cancel then
    // removes it and the count is back to 2.
    EXPECT_EQ(d.Q_Produto->State(), db::dsInsert);
    EXPECT_FALSE(d.Q_Produto->UpdatesPending());
    EXPECT_EQ(P(d, "ID_ORDEM_VENDA_ITEM").AsString(), "2601");
    EXPECT_EQ(P(d, "QUANTIDADE").AsString(), "9");
    d.Q_Produto->Cancel();
    EXPECT_EQ(d.Q_Produto->RecordCount(), 2);

    // A change naming an order that does not exist.
    Item(d, 2602);
    d.Q_Produto->Edit();
    P(d, "ID_ORDEM_VENDA").SetAsFloat(999999);
    P(d, "QUANTIDADE").SetAsFloat(5);
    EXPECT_ANY_THROW(d.Q_Produto->Post());
    // As with the insert, the typed 5 is kept after the refusal, and Cancel brings back the stored
    // 2.
    EXPECT_EQ(d.Q_Produto->State(), db::dsEdit);
    EXPECT_FALSE(d.Q_Produto->UpdatesPending());
    EXPECT_EQ(P(d, "QUANTIDADE").AsString(), "5");
    d.Q_Produto->Cancel();
    EXPECT_EQ(P(d, "QUANTIDADE").AsString(), "2");

    // The delete refused by the label row: the item comes back.
    d.DTVProduto->SetFocusedRecordIndex(d.Q_Produto->RecNo() - 1);
    driver_.ExpectDialog(DialogKind::Confirmation, "Deseja excluir registro?").Answer(vcl::mrYes);
    EXPECT_ANY_THROW(d.b_ExcluiProduto->Click());
    EXPECT_EQ(d.Q_Produto->RecordCount(), 2);
    EXPECT_FALSE(d.Q_Produto->UpdatesPending());

    // Nothing pending is left to fail the next write.
    Item(d, 2601);
    d.Q_Produto->Edit();
    P(d, "QUANTIDADE").SetAsFloat(6);
    d.Q_Produto->Post();
  });
  // Neither the duplicate insert nor the refused delete has changed the number of items.
  EXPECT_EQ(Value("SELECT COUNT(*) FROM NAVIR_VEN.ORDEM_VENDA_ITEM WHERE ID_ORDEM_VENDA = 2601"),
            "2");
  EXPECT_EQ(Item(2601, "QUANTIDADE"), "6|");
  EXPECT_EQ(Item(2602, "QUANTIDADE, ID_ORDEM_VENDA"), "2|2601|");
}

}  // namespace
}  // namespace orders::testing
