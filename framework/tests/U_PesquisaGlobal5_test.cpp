// The search dialogs that write their condition into the statement: the
// wrapped statement after Open, after a search and after a title click,
// line by line; confirmation, quoting, the panel and the "ROWID" column.
// The global dialog's cases run on both generations: on the first
// generation's query and on the second's query, provider and client dataset.
#include "U_PesquisaGlobal5.h"

#include "C_PesquisaGlobalXE.h"
#include "U_Global_Library.h"
#include "U_PesquisaGlobal2.h"
#include "bridge_fixture.h"
#include "rtl/text.h"

namespace {

using framework::detail::AspasDuplas;
using framework::detail::Predicado;
using Lines = std::vector<std::string>;

// The aliases have mixed case and an accent, so the dialogs can reach these columns just by quoted
// names. The comment at the end has to survive the wrapping.
const char* const kPessoas =
    "SELECT CODIGO \"Código\", NOME \"Nome\" FROM NAVIR.PESSOA /* U_TESTE */";

class PesquisaTest : public framework::testing::BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    Exec("CREATE TABLE NAVIR.PESSOA (CODIGO NUMBER(6), NOME VARCHAR2(60))");
    // The names are chosen for the searches: two begin with "ana" in different case, one holds a
    // quote, and two end in "s". Their codes run from 10 to 13.
    const char* const nomes[] = {"Ana Souza", "Bruno D'Avila", "Carla Dias", "anabela Reis"};
    int codigo = 10;
    for (const char* nome : nomes) {
      // QuotedStr doubles the quote in "D'Avila"; written plainly it would end the literal early.
      Exec("INSERT INTO NAVIR.PESSOA (CODIGO, NOME) VALUES (" + std::to_string(codigo++) + ", " +
           rtl::QuotedStr(nome) + ")");
    }
    Attach();
  }
  // The grid's rows, one text per row with its cells joined by "|".
  static Lines Rows(vcl::TDBGrid& grid) {
    Lines rows;
    for (int r = 0; r < grid.RowCount(); ++r) {
      std::string row;
      for (int c = 0; c < grid.Columns().Count(); ++c) {
        // Hidden columns are left out, so the expected rows hold what the user sees.
        if (!grid.Columns()[c].Visible()) continue;
        row += (row.empty() ? "" : "|") + grid.CellText(r, c);
      }
      rows.push_back(row);
    }
    return rows;
  }
};

// What differs between the two generations' dialogs in these tests.
template <class T>
struct Geracao;
// In the first generation one query holds both the statement and the rows, so the two accessors
// lead to the same object.
template <>
struct Geracao<TF_PesquisaGlobal5> {
  static constexpr const char* kNome = "F_PesquisaGlobal5";
  static TF_PesquisaGlobal5* Cria(framework::testing::BridgeTest&) {
    return vcl::Create<TF_PesquisaGlobal5>(vcl::Application(), kNome);
  }
  static db::TStrings& Sql(TF_PesquisaGlobal5& d) { return d.Query->SQL(); }
  static db::TDataSet& Linhas(TF_PesquisaGlobal5& d) { return *d.Query; }
};
// In the second generation the statement is in the query, but the rows are read from the client
// dataset.
template <>
struct Geracao<TF_PesquisaGlobalXE> {
  static constexpr const char* kNome = "F_PesquisaGlobalXE";
  // Made as the load block makes it, then bound by the holder's creator.
  static TF_PesquisaGlobalXE* Cria(framework::testing::BridgeTest&) {
    // The global is assigned before the holder is made, and after ConectaGlobal_Library the
    // dialog's query has its connection. The owner's name "Dono" matters too: a later test finds
    // the form by it to free the holder.
    F_PesquisaGlobalXE = vcl::Create<TF_PesquisaGlobalXE>(vcl::Application(), kNome);
    ConectaGlobal_Library(*vcl::Create<vcl::TForm>(vcl::Application(), "Dono"));
    return F_PesquisaGlobalXE;
  }
  static db::TStrings& Sql(TF_PesquisaGlobalXE& d) { return d.query->SQL(); }
  static db::TDataSet& Linhas(TF_PesquisaGlobalXE& d) { return *d.cdsMain; }
};

// Runs one set of tests on both dialogs. Whatever differs goes through Geracao<T>, so a test body
// must use Sql(), Linhas() and Nome() and not the members of one dialog.
template <class T>
class PesquisaGlobalTest : public PesquisaTest {
 protected:
  void SetUp() override {
    PesquisaTest::SetUp();
    UseOwnConnection();
    dialog = Geracao<T>::Cria(*this);
  }
  void TearDown() override {
    // Clears the global before the base is torn down, so the next test does not start with a
    // pointer to this test's dialog.
    F_PesquisaGlobalXE = nullptr;
    PesquisaTest::TearDown();
  }
  Lines Sql() const { return Geracao<T>::Sql(*dialog).Lines(); }
  db::TDataSet& Linhas() const { return Geracao<T>::Linhas(*dialog); }
  const char* Nome() const { return Geracao<T>::kNome; }

  T* dialog = nullptr;
};
using Dialogos = ::testing::Types<TF_PesquisaGlobal5, TF_PesquisaGlobalXE>;
TYPED_TEST_SUITE(PesquisaGlobalTest, Dialogos);

TEST_F(PesquisaTest, PredicadoQuotesTheTrimmedValue) {
  struct Caso {
    const char* operador;
    const char* valor;
    const char* esperado;
  };
  // The value is trimmed, its quotes are doubled, and the operator decides where the "%" goes:
  // "D'Avila" with "Iniciado" becomes 'D''Avila%'. The text "' OR '1'='1" stays inside one
  // literal, and an empty value still gives ''.
  const Caso casos[] = {
      {"Contendo", "  ana ", "LIKE '%ana%' "},        {"Iniciado", "D'Avila", "LIKE 'D''Avila%' "},
      {"Finalizado", "x'", "LIKE '%x''' "},           {"=", "10", "= '10' "},
      {"<>", "' OR '1'='1", "<> ''' OR ''1''=''1' "}, {">=", "", ">= '' "},
  };
  for (const Caso& c : casos) EXPECT_EQ(Predicado(c.operador, c.valor), c.esperado) << c.valor;
  EXPECT_EQ(AspasDuplas("Nome"), "\"Nome\"");
  // A double quote inside a name is doubled, so it cannot end the quoted name.
  EXPECT_EQ(AspasDuplas("a\"b"), "\"a\"\"b\"");
}

TYPED_TEST(PesquisaGlobalTest, OpenWrapsTheStatementAndReturnsTheChosenColumn) {
  EXPECT_EQ(this->dialog->Caption(), "Pesquisa ");
  EXPECT_FALSE(this->dialog->B_Localiza->Enabled());
  EXPECT_FALSE(this->dialog->B_Tabela->Visible());
  this->driver_.ExpectForm(this->Nome())
      .Run([&](vcl::TCustomForm& f) {
        // The statement gets lines of its own between the brackets, and the two marker comments
        // show where the condition and the sort go. The sort field arrives as "  Nome " and is
        // trimmed before it is quoted.
        EXPECT_EQ(this->Sql(), (Lines{"SELECT * FROM (", kPessoas, ")", "/* Clausula WHERE */",
                                      "/* Clausula ORDER BY */", "ORDER BY \"Nome\""}));
        EXPECT_EQ(f.ActiveControl(), this->dialog->Word_Search);
        EXPECT_TRUE(this->dialog->Panel1->Visible());
        EXPECT_TRUE(this->dialog->B_Localiza->Visible());
        EXPECT_EQ(this->dialog->ComboBox1->Items().Lines(), (Lines{"Código", "Nome"}));
        EXPECT_EQ(this->dialog->ComboBox1->Text(), "Nome");
        EXPECT_EQ(this->dialog->ComboBox2->Text(), "Contendo");
        EXPECT_TRUE(this->dialog->RadioMaiuscula->Checked());
        // The sort goes by character code, so the lower-case "anabela" comes after the capitals.
        EXPECT_EQ(this->Rows(*this->dialog->DBGrid1),
                  (Lines{"10|Ana Souza", "11|Bruno D'Avila", "12|Carla Dias", "13|anabela Reis"}));
      })
      .Pick("DBGrid1", "row 3")
      .Click("B_OK");
  // Columns are counted from one: column 1 is returned and column 2 is preselected for the search.
  // Row 3 is "Carla Dias", so the answer is 12.
  rtl::Variant codigo = this->dialog->Open(kPessoas, 1, 2, 3, pgStyle::pgWordSearch, "  Nome ");
  EXPECT_EQ(codigo.AsInteger(), 12);
  // Open leaves the dataset closed, so the result is a value of its own and not a view of the
  // current row.
  EXPECT_FALSE(this->Linhas().Active());

  // Cancelled, by the button or by Esc: Null. No sort without OrderField.
  this->driver_.ExpectForm(this->Nome()).Click("B_Cancela");
  EXPECT_TRUE(this->dialog->Open(kPessoas, 1, 2, 3, pgStyle::pgWordSearch, "").IsNull());
  // The sort of the first call is gone, because Open builds the statement anew.
  EXPECT_EQ(this->Sql().back(), "/* Clausula ORDER BY */");
  this->driver_.ExpectForm(this->Nome()).Key("Esc");
  EXPECT_TRUE(this->dialog->Open(kPessoas, 2, 2, 3, pgStyle::pgWordSearch, "").IsNull());
  // A double click confirms.
  this->driver_.ExpectForm(this->Nome()).Pick("DBGrid1", "dblclick 2");
  EXPECT_EQ(this->dialog->Open(kPessoas, 2, 1, 1, pgStyle::pgWordSearch, "").AsString(),
            "Bruno D'Avila");
}

TYPED_TEST(PesquisaGlobalTest, SearchTitleSortAndASecondSearch) {
  const Lines cabeca{"SELECT * FROM (", kPessoas, ")"};
  // Appends the expected remainder to the three lines that hold the wrapped statement, so the
  // checks below spell out just the part that changes.
  auto com = [&](Lines resto) {
    Lines linhas = cabeca;
    linhas.insert(linhas.end(), resto.begin(), resto.end());
    return linhas;
  };
  this->driver_.ExpectForm(this->Nome())
      .Type("ana")
      .Run([&](vcl::TCustomForm&) { EXPECT_TRUE(this->dialog->B_Localiza->Enabled()); })
      .Click("B_Localiza")
      .Run([&](vcl::TCustomForm& f) {
        // With RadioMaiuscula both the column and the typed text are put in capitals, which is why
        // "ana" finds both "Ana Souza" and "anabela Reis".
        EXPECT_EQ(this->Sql(), com({"/* Clausula WHERE */", "WHERE Upper(\"Nome\") LIKE '%ANA%' ",
                                    "/* Clausula ORDER BY */"}));
        // Two rows: the first is current and the dialog stays.
        EXPECT_EQ(this->Rows(*this->dialog->DBGrid1), (Lines{"10|Ana Souza", "13|anabela Reis"}));
        EXPECT_EQ(this->dialog->DBGrid1->CurrentRow(), 0);
        EXPECT_EQ(dynamic_cast<vcl::TCustomForm&>(f).ModalResult(), vcl::mrNone);
      })
      .Pick("DBGrid1", "title Código")
      .Run([&](vcl::TCustomForm&) {
        // Sorting keeps the condition of the last search.
        EXPECT_EQ(this->Sql(), com({"/* Clausula WHERE */", "WHERE Upper(\"Nome\") LIKE '%ANA%' ",
                                    "/* Clausula ORDER BY */", "ORDER BY \"Código\""}));
      })
      // Clicking it again sorts the same way.
      .Pick("DBGrid1", "title Código")
      .Run([&](vcl::TCustomForm&) {
        // The sort line is replaced and not added again: three lines of statement, two markers,
        // one condition and one sort make 7.
        EXPECT_EQ(this->Sql().size(), 7u);
        EXPECT_EQ(this->Rows(*this->dialog->DBGrid1), (Lines{"10|Ana Souza", "13|anabela Reis"}));
      })
      .Pick("ComboBox2", "Finalizado")
      .Click("RadioIdentico")
      .Focus("Word_Search")
      .Run([&](vcl::TCustomForm&) { this->dialog->Word_Search->SetText("s"); })
      .Key("F3")
      .Run([&](vcl::TCustomForm&) {
        // RadioIdentico compares the column as it is, without Upper, and the sort chosen by the
        // title outlives the new search.
        EXPECT_EQ(this->Sql(), com({"/* Clausula WHERE */", "WHERE \"Nome\" LIKE '%s' ",
                                    "/* Clausula ORDER BY */", "ORDER BY \"Código\""}));
        EXPECT_EQ(this->Rows(*this->dialog->DBGrid1), (Lines{"12|Carla Dias", "13|anabela Reis"}));
      })
      .Click("RadioMinuscula")
      .Pick("ComboBox2", "Iniciado")
      .Run([&](vcl::TCustomForm&) { this->dialog->Word_Search->SetText("ANA"); })
      .Click("B_Localiza")
      .Run([&](vcl::TCustomForm&) {
        EXPECT_EQ(this->Sql()[4], "WHERE Lower(\"Nome\") LIKE 'ana%' ");
        EXPECT_EQ(this->Sql().size(), 7u);
      })
      .Pick("DBGrid1", "row 2")
      .Key("Enter");
  // Sorted by code the two hits are 10 and 13, so row 2 returns 13.
  EXPECT_EQ(this->dialog->Open(kPessoas, 1, 2, 3, pgStyle::pgWordSearch, "").AsInteger(), 13);
  // The typed text and the radio button stay for the next call.
  EXPECT_EQ(this->dialog->Word_Search->Text(), "ANA");
  EXPECT_TRUE(this->dialog->RadioMinuscula->Checked());
}

TYPED_TEST(PesquisaGlobalTest, OneRowConfirmsAtOnceAndAQuoteSearchesSafely) {
  // Enter in the search field searches and then moves to the grid.
  this->driver_.ExpectForm(this->Nome()).Type("  d'avila").Key("Enter");
  // A search with a single hit closes the dialog by itself, so no confirming key is scripted. The
  // leading blanks of the typed text are trimmed, and its quote is doubled.
  EXPECT_EQ(this->dialog->Open(kPessoas, 1, 2, 3, pgStyle::pgWordSearch, "").AsInteger(), 11);
  EXPECT_EQ(this->Sql()[4], "WHERE Upper(\"Nome\") LIKE '%D''AVILA%' ");

  // A quote that would end the literal only narrows the search.
  this->driver_.ExpectForm(this->Nome())
      .Run([&](vcl::TCustomForm&) { this->dialog->Word_Search->SetText("x' OR 'A'='A"); })
      .Click("B_Localiza")
      .Run([&](vcl::TCustomForm&) { EXPECT_EQ(this->dialog->DBGrid1->RowCount(), 0); })
      .Click("B_OK");
  // No row: OK returns the empty row's value.
  EXPECT_TRUE(this->dialog->Open(kPessoas, 1, 2, 3, pgStyle::pgWordSearch, "").IsNull());
}

TYPED_TEST(PesquisaGlobalTest, SingleStyleHidesThePanelAndF3DoesNothing) {
  // The list style offers no search, so the focus starts in the grid. The statement keeps its 5
  // lines after F3: three of the statement and two bare markers.
  this->driver_.ExpectForm(this->Nome())
      .Run([&](vcl::TCustomForm& f) {
        EXPECT_FALSE(this->dialog->Panel1->Visible());
        EXPECT_FALSE(this->dialog->B_Localiza->Visible());
        EXPECT_FALSE(this->dialog->Pesquisar1->Enabled());
        EXPECT_EQ(f.ActiveControl(), this->dialog->DBGrid1);
      })
      .Key("F3")
      .Run([&](vcl::TCustomForm&) { EXPECT_EQ(this->Sql().size(), 5u); })
      .Key("Down")
      .Key("Enter");
  // Down moves to the second row and Enter confirms it, returning column 2.
  EXPECT_EQ(this->dialog->Open(kPessoas, 2, 2, 3, pgStyle::pgSingle, "").AsString(),
            "Bruno D'Avila");
}

TYPED_TEST(PesquisaGlobalTest, RowidIsNeitherShownNorOfferedButCanBeReturned) {
  // The alias is spelled "RowId", so the column has to be recognised in any letter case.
  const std::string sql =
      "SELECT 'R' || CODIGO \"RowId\", CODIGO \"Código\", NOME \"Nome\" FROM NAVIR.PESSOA";
  this->driver_.ExpectForm(this->Nome())
      .Run([&](vcl::TCustomForm&) {
        // The column stays in the grid at place 0 but is hidden, and FieldCount counts the two
        // that are left.
        EXPECT_FALSE(this->dialog->DBGrid1->Columns()[0].Visible());
        EXPECT_EQ(this->dialog->DBGrid1->FieldCount(), 2);
        EXPECT_EQ(this->dialog->ComboBox1->Items().Lines(), (Lines{"Código", "Nome"}));
        // The column asked for by its place in the statement stays chosen.
        EXPECT_EQ(this->dialog->ComboBox1->Text(), "Nome");
      })
      .Type("a")
      .Click("B_Localiza")
      .Run([&](vcl::TCustomForm&) {
        // A search opens the rows again, so the column has to be hidden anew.
        EXPECT_FALSE(this->dialog->DBGrid1->Columns()[0].Visible());
        EXPECT_EQ(this->dialog->DBGrid1->RowCount(), 4);
      })
      .Pick("DBGrid1", "row 3")
      .Click("B_OK");
  // Both column numbers count the hidden one: column 1 is the "RowId" text and column 3 is "Nome",
  // although that is second in the list. Row 3 has code 12, hence "R12".
  EXPECT_EQ(this->dialog->Open(sql, 1, 3, 3, pgStyle::pgWordSearch, "").AsString(), "R12");

  // The table's own ROWID, the last column here.
  const std::string rowid = this->HostValue("SELECT ROWID FROM NAVIR.PESSOA WHERE CODIGO = 11");
  this->driver_.ExpectForm(this->Nome())
      .Run([&](vcl::TCustomForm&) {
        EXPECT_FALSE(this->dialog->DBGrid1->Columns()[2].Visible());
        EXPECT_EQ(this->dialog->ComboBox1->Items().Lines(), (Lines{"CODIGO", "NOME"}));
      })
      .Run([&](vcl::TCustomForm&) { this->dialog->Word_Search->SetText("bruno"); })
      .Click("B_Localiza");
  // Column 3 is the hidden ROWID; the single hit for "bruno" confirms on its own and returns it.
  EXPECT_EQ(
      this->dialog
          ->Open("SELECT CODIGO, NOME, ROWID FROM NAVIR.PESSOA", 3, 2, 3, pgStyle::pgWordSearch, "")
          .AsString(),
      rowid);
}

TYPED_TEST(PesquisaGlobalTest, ColumnNamesAreQuotedAndErrorsReachTheCaller) {
  // The first name has a blank and an accent and works just in quotes; the second has no alias, so
  // the database reports it in capitals.
  const std::string sql = "SELECT CODIGO \"Cód x\", NOME FROM NAVIR.PESSOA";
  this->driver_.ExpectForm(this->Nome())
      .Pick("DBGrid1", "title Cód x")
      .Run([&](vcl::TCustomForm&) {
        EXPECT_EQ(this->Sql().back(), "ORDER BY \"Cód x\"");
        // After the sort by code the first row is 10, "Ana Souza".
        EXPECT_EQ(this->dialog->DBGrid1->CellText(0, 1), "Ana Souza");
      })
      .Type("1")
      .Pick("ComboBox1", "Cód x")
      .Pick("ComboBox2", "=")
      .Run([&](vcl::TCustomForm&) { this->dialog->Word_Search->SetText("13"); })
      .Click("B_Localiza");
  // The code is compared as text and matches one row, which confirms at once and returns column 2.
  EXPECT_EQ(this->dialog->Open(sql, 2, 2, 3, pgStyle::pgWordSearch, "").AsString(), "anabela Reis");
  EXPECT_EQ(this->Sql()[4], "WHERE Upper(\"Cód x\") = '13' ");

  // A statement the database rejects raises from Open; nothing is shown.
  EXPECT_THROW(
      this->dialog->Open("SELECT NADA FROM NAVIR.PESSOA", 1, 1, 3, pgStyle::pgWordSearch, ""),
      rtl::Exception);
  // A result column beyond the statement's raises on confirmation.
  this->driver_.ExpectForm(this->Nome()).Click("B_OK");
  // The statement has two columns and the third is asked for. The dialog still opens, because the
  // column is not read before OK.
  EXPECT_THROW(this->dialog->Open(kPessoas, 3, 2, 3, pgStyle::pgSingle, ""), rtl::Exception);
  // The dataset is closed even when Open ends with an exception.
  EXPECT_FALSE(this->Linhas().Active());
}

TEST_F(PesquisaTest, SecondDialogOperatorsNoAutoConfirmEnterInTheGrid) {
  auto* dois = vcl::Create<TF_PesquisaGlobal2>(vcl::Application(), "F_PesquisaGlobal2");
  EXPECT_EQ(dois->B_Pesquisa->Caption(), "&Pesquisar");
  EXPECT_EQ(dois->Pesquisar1->Caption(), "&Pesquisar");
  // This dialog's Open takes no sort field, so the statement ends at the bare second marker.
  driver_.ExpectForm("F_PesquisaGlobal2")
      .Run([&](vcl::TCustomForm& f) {
        EXPECT_EQ(dois->Query->SQL().Lines(),
                  (Lines{"SELECT * FROM (", kPessoas, ")", "/* Clausula WHERE */",
                         "/* Clausula ORDER BY */"}));
        EXPECT_EQ(dois->ComboBox2->Text(), "Contendo");
        EXPECT_TRUE(dois->B_Pesquisa->Enabled());
        EXPECT_EQ(f.ActiveControl(), dois->Word_Search);
      })
      .Type("souza")
      .Key("Enter")
      .Run([&](vcl::TCustomForm& f) {
        // One row: the dialog stays.
        EXPECT_EQ(dois->DBGrid1->RowCount(), 1);
        EXPECT_EQ(dois->Query->SQL()[4], "WHERE Upper(\"Nome\") LIKE '%SOUZA%' ");
        // A single hit does not confirm here, unlike in the global dialogs; the user still has to
        // choose the row.
        EXPECT_EQ(dynamic_cast<vcl::TCustomForm&>(f).ModalResult(), vcl::mrNone);
      })
      .Pick("DBGrid1", "title Código")
      .Run([&](vcl::TCustomForm&) {
        EXPECT_EQ(dois->Query->SQL().Lines().back(), "ORDER BY \"Código\"");
      })
      .Focus("DBGrid1")
      .Key("Enter");
  // Enter searches while the focus is in the text field and confirms when it is in the grid, so
  // the script moves the focus first. The one row left is "Ana Souza", code 10.
  EXPECT_EQ(dois->Open(kPessoas, 1, 2, 1, pgStyle::pgWordSearch).AsInteger(), 10);
}

using PesquisaXETest = PesquisaGlobalTest<TF_PesquisaGlobalXE>;

TEST_F(PesquisaXETest, EverySearchReadsTheDatabasesCurrentRows) {
  driver_.ExpectForm("F_PesquisaGlobalXE")
      .Type("a")
      .Click("B_Localiza")
      .Run([&](vcl::TCustomForm&) {
        // The four names all contain an "a", so the search returns the full table.
        EXPECT_EQ(Rows(*dialog->DBGrid1).size(), 4u);
        // A row the host commits meanwhile shows in the next search.
        Exec("INSERT INTO NAVIR.PESSOA (CODIGO, NOME) VALUES (14, 'Daniela Alves')");
      })
      .Click("B_Localiza")
      .Run([&](vcl::TCustomForm&) {
        // The second search has the same text but must go back to the database, as rows kept in
        // the client dataset would miss the new one.
        EXPECT_EQ(Rows(*dialog->DBGrid1).back(), "14|Daniela Alves");
        // The query is closed again once the rows have been copied; the grid lives on the client
        // dataset.
        EXPECT_FALSE(dialog->query->Active());
      })
      .Click("B_Cancela");
  EXPECT_TRUE(dialog->Open(kPessoas, 1, 2, 3, pgStyle::pgWordSearch, "").IsNull());
  EXPECT_FALSE(dialog->cdsMain->Active());
}

TEST_F(PesquisaXETest, TheDialogFollowsTheHolderItsCreatorMakesAgain) {
  // The holder goes: the dialog's query forgets its connection, and Open
  // raises the data layer's error without showing the dialog.
  vcl::Application().FindComponent("Dono")->Free();
  // Freeing the owner form takes the holder with it, and the global pointer is cleared, so code
  // can test it for null.
  EXPECT_EQ(Global_Library, nullptr);
  EXPECT_EQ(dialog->query->GetConnection(), nullptr);
  EXPECT_EQ(framework::testing::ErrorOf(
                [&] { dialog->Open(kPessoas, 1, 2, 1, pgStyle::pgWordSearch, ""); }),
            "query: Connection is not defined");

  // A new holder: the next search runs on its connection.
  TGlobal_Library& holder = ConectaGlobal_Library(*vcl::Create<vcl::TForm>(vcl::Application(), ""));
  // ConectaGlobal_Library gives the existing dialog the new connection, so the dialog does not
  // have to be created again.
  EXPECT_EQ(dialog->query->GetConnection(), holder.DBXConnection.get());
  driver_.ExpectForm("F_PesquisaGlobalXE").Type("carla").Key("Enter");
  // "carla" has one hit, so Enter alone confirms it and 12 comes back, read over the new holder's
  // connection.
  EXPECT_EQ(dialog->Open(kPessoas, 1, 2, 1, pgStyle::pgWordSearch, "").AsInteger(), 12);
}

}  // namespace
