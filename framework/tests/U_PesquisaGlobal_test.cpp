// The oldest search dialog: the bound "WordSearch", the kept row for
// GetResults, and its title sort that alternates the direction and puts the
// old statement back when the new one fails.
#include "U_PesquisaGlobal.h"

#include "bridge_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// Runs the search dialog against a three-row table and checks what it binds, shows and returns.
// The steps for the modal form are queued on driver_ first and play out while Open() runs, so a
// script has to be complete before that call. Statement() swaps the SQL beforehand, while Codes()
// and Sort() read the grid and the rewritten statement from inside the steps.
class PesquisaAntigaTest : public framework::testing::BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    Exec("CREATE TABLE NAVIR.PESSOA (CODIGO NUMBER(6), NOME VARCHAR2(60))");
    Exec("INSERT INTO NAVIR.PESSOA (CODIGO, NOME) VALUES (1, 'ANA SOUZA')");
    // The doubled quote is SQL escaping: the stored name is BRUNO D'AVILA, so a later search can
    // bind text containing an apostrophe.
    Exec("INSERT INTO NAVIR.PESSOA (CODIGO, NOME) VALUES (2, 'BRUNO D''AVILA')");
    Exec("INSERT INTO NAVIR.PESSOA (CODIGO, NOME) VALUES (3, 'CARLA SOUZA')");
    Attach();
    dialog = vcl::Create<TF_PesquisaGlobal>(vcl::Application(), "F_PesquisaGlobal");
  }
  void Statement(const std::string& sql) {
    // Without the Clear, Add would append to the lines left by an earlier statement.
    dialog->Query->SQL().Clear();
    dialog->Query->SQL().Add(sql);
  }
  // The statement's sort, after its last quote before the direction.
  std::string Sort() {
    const std::string sql = dialog->Query->SQL().Text();
    EXPECT_EQ(dialog->Query->SQL().Count(), 1);
    EXPECT_NE(sql.find(" where NOME LIKE :WordSearch order by \""), std::string::npos) << sql;
    return sql.substr(sql.rfind(" order by \"") + 11, sql.size() - sql.rfind(" order by \"") - 12);
  }
  // Reads the first column in grid order, so a comparison checks the sorting as well as the
  // filtering. No rows give an empty list.
  Lines Codes() {
    Lines codes;
    for (int r = 0; r < dialog->DBGrid1->RowCount(); ++r) {
      codes.push_back(dialog->DBGrid1->CellText(r, 0));
    }
    return codes;
  }
  TF_PesquisaGlobal* dialog = nullptr;
};

TEST_F(PesquisaAntigaTest, TheTypedTextIsBoundByTheChosenMode) {
  EXPECT_EQ(dialog->Word_Search->Text(), "%");
  EXPECT_EQ(dialog->RadioButton2->Hint(), "Considera o início do campo para executar a pesquisa");
  Statement("SELECT CODIGO, NOME FROM NAVIR.PESSOA WHERE NOME LIKE :WordSearch ORDER BY CODIGO");
  // Fields count from 1: field 2 is NOME, which is why Open() returns the name and GetResults(1)
  // the code.
  dialog->ResultField = 2;
  dialog->WordSearch = true;
  driver_.ExpectForm("F_PesquisaGlobal")
      .Run([&](vcl::TCustomForm& f) {
        EXPECT_EQ(f.ActiveControl(), dialog->Word_Search);
        EXPECT_EQ(dialog->Word_Search->Text(), "");
        EXPECT_EQ(Codes(), (Lines{"1", "2", "3"}));
      })
      .Type("  souza ")
      .Key("Enter")
      .Run([&](vcl::TCustomForm&) {
        // The typed text is trimmed, put in upper case and wrapped in the wildcards of the initial
        // mode. It matches rows 1 and 3 and leaves out row 2.
        EXPECT_EQ(dialog->Query->ParamByName("WordSearch").AsString(), "%SOUZA%");
        EXPECT_EQ(Codes(), (Lines{"1", "3"}));
      })
      .Click("RadioButton2")
      .Run([&](vcl::TCustomForm&) { dialog->Word_Search->SetText("bruno d'"); })
      .Key("F3")
      .Run([&](vcl::TCustomForm&) { EXPECT_EQ(Codes(), (Lines{"2"})); })
      .Click("RadioButton3")
      .Run([&](vcl::TCustomForm&) { dialog->Word_Search->SetText("ana"); })
      .Click("B_Pesquisa")
      .Run([&](vcl::TCustomForm&) { EXPECT_TRUE(Codes().empty()); })
      .Click("RadioButton1")
      .Click("B_Pesquisa")
      .Run([&](vcl::TCustomForm&) { EXPECT_EQ(Codes(), (Lines{"1"})); })
      .Click("B_OK");
  // The last search leaves only row 1, so that is the row B_OK confirms.
  EXPECT_EQ(dialog->Open().AsString(), "ANA SOUZA");
  EXPECT_EQ(dialog->GetResults(1).AsInteger(), 1);
  EXPECT_EQ(dialog->GetResults(2).AsString(), "ANA SOUZA");
  EXPECT_THROW(dialog->GetResults(3), rtl::Exception);

  // Cancelled: Null and the kept row unchanged. Without the panel F3 does nothing.
  dialog->WordSearch = false;
  Statement("SELECT CODIGO, NOME FROM NAVIR.PESSOA ORDER BY CODIGO DESC");
  driver_.ExpectForm("F_PesquisaGlobal")
      .Run([&](vcl::TCustomForm& f) {
        EXPECT_FALSE(dialog->Panel1->Visible());
        EXPECT_FALSE(dialog->Pesquisar1->Enabled());
        EXPECT_NE(f.ActiveControl(), dialog->Word_Search);
        EXPECT_EQ(Codes(), (Lines{"3", "2", "1"}));
      })
      .Key("F3")
      .Click("B_Cancela");
  EXPECT_TRUE(dialog->Open().IsNull());
  // The cancelled run listed row 3 first, so a row kept by mistake would show up here as CARLA
  // SOUZA.
  EXPECT_EQ(dialog->GetResults(2).AsString(), "ANA SOUZA");
}

TEST_F(PesquisaAntigaTest, TitleSortAlternatesAndKeepsTheBoundText) {
  Statement("SELECT CODIGO, NOME FROM NAVIR.PESSOA");
  dialog->Query->SQL().Add("WHERE NOME LIKE :WordSearch");
  dialog->Query->SQL().Add("order by CODIGO");
  dialog->WordSearch = true;
  // The blank in front of "WHERE" stays with the part before it.
  const std::string base = "SELECT CODIGO, NOME FROM NAVIR.PESSOA\n where NOME LIKE :WordSearch";
  driver_.ExpectForm("F_PesquisaGlobal")
      .Type("souza")
      .Key("Enter")
      .Pick("DBGrid1", "title CODIGO")
      .Run([&](vcl::TCustomForm&) {
        // The rebuilt statement is a single list entry, although it holds a line break. The sort
        // replaces the old "order by CODIGO" instead of following it.
        EXPECT_EQ(dialog->Query->SQL().Lines(),
                  (Lines{base + " order by \"CODIGO\" ASC /* ORDER ASC */"}));
        EXPECT_EQ(Codes(), (Lines{"1", "3"}));
      })
      .Pick("DBGrid1", "title CODIGO")
      .Run([&](vcl::TCustomForm&) {
        EXPECT_EQ(Sort(), "CODIGO\" DESC /* ORDER DESC */");
        EXPECT_EQ(Codes(), (Lines{"3", "1"}));
      })
      .Pick("DBGrid1", "title CODIGO")
      .Run([&](vcl::TCustomForm&) { EXPECT_EQ(Sort(), "CODIGO\" ASC /* ORDER ASC */"); })
      .Pick("DBGrid1", "title NOME")
      .Run([&](vcl::TCustomForm&) { EXPECT_EQ(Sort(), "NOME\" ASC /* ORDER ASC */"); })
      .Click("B_Cancela");
  dialog->Open();
}

TEST_F(PesquisaAntigaTest, AFailingSortRestoresTheStatement) {
  // "where" inside a column name splits the statement in the wrong place.
  const Lines antigo{"SELECT CODIGO, 'x' AS SOMEWHERE_X FROM NAVIR.PESSOA", "ORDER BY CODIGO"};
  Statement(antigo[0]);
  dialog->Query->SQL().Add(antigo[1]);
  driver_.ExpectForm("F_PesquisaGlobal")
      .Pick("DBGrid1", "title CODIGO")
      .Run([&](vcl::TCustomForm&) {
        // Comparing the lines, not the joined text, also proves that the split into two entries
        // came back.
        EXPECT_EQ(dialog->Query->SQL().Lines(), antigo);
        EXPECT_TRUE(dialog->Query->Active());
        EXPECT_EQ(Codes(), (Lines{"1", "2", "3"}));
      })
      .Click("B_Cancela");
  // Shown during the title click.
  driver_.ExpectDialog(vcl::DialogKind::Error, TF_PesquisaGlobal::ErroNoFiltro()).Answer(vcl::mrOk);
  dialog->Open();
  // The expectation above takes its text from the same function, so only this line pins the
  // wording.
  EXPECT_EQ(std::string(TF_PesquisaGlobal::ErroNoFiltro()), "Erro no filtro!");
}

}  // namespace
