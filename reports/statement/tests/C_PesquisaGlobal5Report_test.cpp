// The multi-select search dialog through the UI driver: the wrapped
// statement and its condition lines, one match closing at once (also at
// show), the keys a multi-select returns, the active-flag panel and its
// message, the selection buttons, the cell colours, a quote in the value,
// columns beyond the grid, and the parameters reset on every way out.
#include "C_PesquisaGlobal5Report.h"

#include "bridge_fixture.h"
#include "rtl/text.h"

namespace {

using Lines = std::vector<std::string>;

const char* const kProdutos = "SELECT CODIGO \"Código\", NOME \"Nome\", ATIVO FROM NAVIR.PRODUTO_T";
const char* const kMarcados =
    "SELECT 0 SEL, CODIGO \"Código\", NOME \"Nome\", ATIVO FROM NAVIR.PRODUTO_T";

class PesquisaReportTest : public framework::testing::BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    Exec("CREATE TABLE NAVIR.PRODUTO_T (CODIGO NUMBER(6), NOME VARCHAR2(60), ATIVO NUMBER(1))");
    struct Linha {
      int codigo;
      const char* nome;
      int ativo;
    };
    const Linha linhas[] = {{10, "Alcatra", 1},
                            {11, "Acém D'Avila", 1},
                            {12, "Costela", 0},
                            {13, "Cupim", 1},
                            {14, "Fraldinha", 0}};
    for (const Linha& l : linhas) {
      Exec("INSERT INTO NAVIR.PRODUTO_T VALUES (" + std::to_string(l.codigo) + ", " +
           rtl::QuotedStr(l.nome) + ", " + std::to_string(l.ativo) + ")");
    }
    Attach();
    dialog = vcl::Create<TF_PesquisaGlobal5Report>(vcl::Application(), "F_PesquisaGlobal5Report");
  }
  void Parametros(const char* sql, bool multipla) {
    dialog->parametrosPesquisa.Sql = sql;
    dialog->parametrosPesquisa.utilizaMultiplasSelecao = multipla;
  }
  Lines Sql() const { return dialog->Query->SQL().Lines(); }
  static Lines Itens(const std::unique_ptr<rtl::TStringList>& lista) {
    return lista ? lista->Lines() : Lines{"<nothing>"};
  }
  // The parameters hold their reset values.
  void ExpectReset() {
    const TParametrosPesquisa& p = dialog->parametrosPesquisa;
    EXPECT_EQ(p.Sql, "");
    EXPECT_EQ(p.ResultField.AsInteger(), 1);
    EXPECT_EQ(p.DefaultField.AsInteger(), 2);
    EXPECT_EQ(p.DefaultOperator.AsInteger(), 3);
    EXPECT_EQ(p.nomeCampoAtivo, "");
    EXPECT_EQ(p.Style, pgStyle::pgWordSearch);
    EXPECT_FALSE(p.utilizaMultiplasSelecao);
  }
  vcl::TcxGridDBTableView& View() { return *dialog->cxGrid1DBTableView1; }
  // The data texts of the grid's first visible data column, row by row.
  Lines Codigos() {
    Lines out;
    for (int r = 0; r < View().RecordCount(); ++r)
      out.push_back(View().Records(r)->DisplayTexts(1));
    return out;
  }

  TF_PesquisaGlobal5Report* dialog = nullptr;
};

TEST_F(PesquisaReportTest, TheSearchWritesItsLinesAndCancelReturnsNothingWithTheParametersReset) {
  EXPECT_EQ(dialog->Caption(), "Pesquisa ");
  ExpectReset();
  Parametros(kProdutos, false);
  driver_.ExpectForm("F_PesquisaGlobal5Report")
      .Run([&](vcl::TCustomForm& f) {
        // The search at show: the empty value, only the active rows.
        EXPECT_EQ(Sql(), (Lines{"SELECT T.*  FROM (", kProdutos, ") T ", "/* Clausula WHERE */",
                                "WHERE Upper(\"Nome\") LIKE '%%' ", "/* Clausula ORDER BY */",
                                " AND ATIVO = 1 "}));
        EXPECT_EQ(f.ActiveControl(), dialog->Word_Search);
        EXPECT_TRUE(dialog->pnlAtivo->Visible());
        EXPECT_FALSE(dialog->pnlMultiplasSelecao->Visible());
        EXPECT_FALSE(dialog->grdColunSelecionado->Visible());
        EXPECT_EQ(dialog->ComboBox1->Items().Lines(), (Lines{"Código", "Nome"}));
        EXPECT_EQ(dialog->ComboBox2->Text(), "Contendo");
        EXPECT_EQ(Codigos(), (Lines{"10", "11", "13"}));
        // Three columns or fewer share the width.
        EXPECT_TRUE(View().OptionsView().column_auto_width);
        EXPECT_FALSE(View().OptionsView().group_by_box);
      })
      .Click("chkInativos")  // both boxes: no flag condition
      .Run([&](vcl::TCustomForm&) {
        EXPECT_EQ(Sql().back(), "");
        EXPECT_EQ(Codigos().size(), 5u);
      })
      .Click("chkAtivos")  // only the inactive rows
      .Run([&](vcl::TCustomForm&) {
        EXPECT_EQ(Sql().back(), " AND ATIVO = 0 ");
        EXPECT_EQ(Codigos(), (Lines{"12", "14"}));
      })
      .Click("RadioIdentico")
      .Type("Word_Search", "Cost")
      .Key("Enter")  // one match: the dialog closes with OK
      ;
  EXPECT_EQ(Itens(dialog->Open()), (Lines{"12"}));
  EXPECT_EQ(driver_.Verify(), "");
  ExpectReset();
  EXPECT_FALSE(dialog->Query->Active());

  // Shown again after "Inativos" alone: both boxes are back to "Ativos"
  // without the message. (The typed text stays; it would match one row.)
  dialog->Word_Search->SetText("");

  Parametros(kProdutos, false);
  dialog->parametrosPesquisa.ResultField = 2;
  driver_.ExpectForm("F_PesquisaGlobal5Report").Click("B_Cancela");
  EXPECT_EQ(dialog->Open(), nullptr);
  EXPECT_EQ(driver_.Verify(), "");
  ExpectReset();
}

TEST_F(PesquisaReportTest, OneMatchAtShowClosesAndAQuoteIsSearchedLiterally) {
  Parametros("SELECT CODIGO, NOME FROM NAVIR.PRODUTO_T WHERE CODIGO = 13", false);
  driver_.ExpectForm("F_PesquisaGlobal5Report");  // closed by the search at show
  EXPECT_EQ(Itens(dialog->Open()), (Lines{"13"}));
  EXPECT_EQ(driver_.Verify(), "");

  Parametros("SELECT CODIGO, NOME FROM NAVIR.PRODUTO_T", false);
  dialog->parametrosPesquisa.ResultField = 2;
  driver_.ExpectForm("F_PesquisaGlobal5Report").Type("Word_Search", " d'avila ").Key("Enter");
  EXPECT_EQ(Itens(dialog->Open()), (Lines{"Acém D'Avila"}));
  EXPECT_EQ(driver_.Verify(), "");
  EXPECT_EQ(Sql()[4], "WHERE Upper(\"NOME\") LIKE '%D''AVILA%' ");
}

TEST_F(PesquisaReportTest, MultiSelectReturnsTheTickedKeysAndTicksNeverReachTheDatabase) {
  Parametros(kMarcados, true);
  driver_.ExpectForm("F_PesquisaGlobal5Report")
      .Click("chkInativos")
      .Run([&](vcl::TCustomForm&) {
        EXPECT_TRUE(dialog->pnlMultiplasSelecao->Visible());
        EXPECT_TRUE(dialog->grdColunSelecionado->Visible());
        EXPECT_EQ(dialog->grdColunSelecionado->Caption(), "");
        EXPECT_EQ(dialog->grdColunSelecionado->FieldName(), "SEL");
        // SEL is not offered: the second entry is the name.
        EXPECT_EQ(dialog->ComboBox1->Items().Lines(), (Lines{"Código", "Nome"}));
        EXPECT_EQ(dialog->ComboBox1->Text(), "Nome");
        ASSERT_TRUE(View().UserToggleCheck(3, dialog->grdColunSelecionado));
        ASSERT_TRUE(View().UserToggleCheck(1, dialog->grdColunSelecionado));
      })
      .Click("B_OK");
  EXPECT_EQ(Itens(dialog->Open()), (Lines{"11", "13"}));  // in query order
  EXPECT_EQ(driver_.Verify(), "");
  EXPECT_EQ(HostValue("SELECT COUNT(*) FROM NAVIR.PRODUTO_T"), "5");
  ExpectReset();

  // Several rows, none ticked: an empty list, not nothing.
  Parametros(kMarcados, true);
  driver_.ExpectForm("F_PesquisaGlobal5Report").Click("B_OK");
  EXPECT_EQ(Itens(dialog->Open()), Lines{});

  // One row, not ticked: its key all the same.
  Parametros("SELECT 0 SEL, NOME, CODIGO FROM NAVIR.PRODUTO_T WHERE CODIGO = 14", true);
  dialog->parametrosPesquisa.ResultField = 2;
  driver_.ExpectForm("F_PesquisaGlobal5Report");
  EXPECT_EQ(Itens(dialog->Open()), (Lines{"14"}));
  EXPECT_EQ(driver_.Verify(), "");
}

TEST_F(PesquisaReportTest, TheSelectionButtonsAndTheDoubleClick) {
  auto marcas = [&] {
    std::string out;
    for (int r = 0; r < View().RecordCount(); ++r) out += View().Records(r)->DisplayTexts(0);
    return out;
  };
  Parametros(kMarcados, true);
  driver_.ExpectForm("F_PesquisaGlobal5Report")
      .Run([&](vcl::TCustomForm&) {
        View().SetFocusedRecordIndex(1);
        ASSERT_TRUE(View().UserToggleCheck(0, dialog->grdColunSelecionado));
        View().SetFocusedRecordIndex(2);
      })
      .Click("b_InverterSelecao")
      .Run([&](vcl::TCustomForm&) {
        EXPECT_EQ(marcas(), "011");
        EXPECT_EQ(dialog->Query->FieldByName("Código").AsInteger(), 13);  // back where it was
      })
      .Click("b_SelecionarTodos")
      .Run([&](vcl::TCustomForm&) { EXPECT_EQ(marcas(), "111"); })
      .Click("b_DesmarcarTodos")
      .Run([&](vcl::TCustomForm&) {
        EXPECT_EQ(marcas(), "000");
        View().SetFocusedRecordIndex(2);
        View().UserCellDblClick(2, dialog->grdColunSelecionado);  // ticks it and confirms
      });
  EXPECT_EQ(Itens(dialog->Open()), (Lines{"13"}));
  EXPECT_EQ(driver_.Verify(), "");
}

TEST_F(PesquisaReportTest, TheActiveFlagPanelItsMessageAndTheCellColours) {
  Parametros(kProdutos, false);
  driver_.ExpectForm("F_PesquisaGlobal5Report")
      .Click("chkInativos")
      .Run([&](vcl::TCustomForm&) {
        View().SetFocusedRecordIndex(0);
        const vcl::TCellPaint selecionada = View().PaintCell(0, View().Columns(1));
        EXPECT_EQ(selecionada.brush, 6956042);
        EXPECT_EQ(selecionada.font, vcl::clWhite);
        EXPECT_EQ(View().PaintCell(1, View().Columns(1)).font, vcl::clBlack);  // active
        EXPECT_EQ(View().PaintCell(2, View().Columns(1)).font, vcl::clRed);    // inactive
      })
      .Click("chkAtivos")
      .Click("chkInativos")  // neither box: the message, no search
      .Run([&](vcl::TCustomForm&) { EXPECT_EQ(Sql().back(), " AND ATIVO = 0 "); })
      .Click("B_Cancela");
  driver_.ExpectDialog(vcl::DialogKind::Information, MensagemSituacao()).Answer(vcl::mrOk);
  EXPECT_EQ(dialog->Open(), nullptr);
  EXPECT_EQ(driver_.Verify(), "");
  EXPECT_EQ(std::string(MensagemSituacao()),
            "Informe uma das situações, \"Ativo\" ou \"Inativo\" !");

  // Without a flag every row is black.
  Parametros("SELECT CODIGO, NOME FROM NAVIR.PRODUTO_T", false);
  driver_.ExpectForm("F_PesquisaGlobal5Report")
      .Run([&](vcl::TCustomForm&) {
        EXPECT_FALSE(dialog->pnlAtivo->Visible());
        EXPECT_EQ(View().PaintCell(2, View().Columns(1)).font, vcl::clBlack);
      })
      .Click("B_Cancela");
  EXPECT_EQ(dialog->Open(), nullptr);
}

TEST_F(PesquisaReportTest, AnErrorReturnsNothingAndResets) {
  // "ATIVO" only inside a longer word: the panel shows and the filter names
  // a column ATIVO, which this statement lacks; the search at show fails.
  Parametros("SELECT CODIGO, NOME INATIVOS FROM NAVIR.PRODUTO_T", false);
  EXPECT_EQ(dialog->Open(), nullptr);
  EXPECT_TRUE(dialog->pnlAtivo->Visible());
  EXPECT_EQ(Sql().back(), " AND ATIVO = 1 ");
  ExpectReset();

  Parametros("SELECT NADA FROM NAVIR.NAO_EXISTE", true);
  EXPECT_EQ(dialog->Open(), nullptr);
  ExpectReset();
}

TEST_F(PesquisaReportTest, ColumnsBeyondTheGridAreHiddenButReturnable) {
  std::string sql = "SELECT NOME";
  for (int i = 2; i <= 11; ++i) sql += ", CODIGO + " + std::to_string(i) + " C" + std::to_string(i);
  sql += " FROM NAVIR.PRODUTO_T WHERE CODIGO = 10";
  dialog->parametrosPesquisa.Sql = sql;
  dialog->parametrosPesquisa.ResultField = 11;
  driver_.ExpectForm("F_PesquisaGlobal5Report");
  EXPECT_EQ(Itens(dialog->Open()), (Lines{"21"}));
  for (int c = 1; c <= 9; ++c) EXPECT_TRUE(View().Columns(c)->Visible()) << c;
  EXPECT_EQ(View().Columns(9)->FieldName(), "C9");
  EXPECT_FALSE(View().OptionsView().column_auto_width);  // best fit
  EXPECT_EQ(driver_.Verify(), "");

  // Hidden columns stay hidden for a narrower statement, and for a wider one after it.
  Parametros("SELECT CODIGO, NOME FROM NAVIR.PRODUTO_T WHERE CODIGO = 10", false);
  driver_.ExpectForm("F_PesquisaGlobal5Report");
  EXPECT_EQ(Itens(dialog->Open()), (Lines{"10"}));
  EXPECT_TRUE(View().Columns(2)->Visible());
  EXPECT_FALSE(View().Columns(3)->Visible());
}

}  // namespace
