// The filter dialog: criteria rows to SQL lines, the statement surgery
// between the marker lines, the test that guards the list, and the
// criteria editing handlers.
#include "C_FiltroGlobal2.h"

#include <memory>

#include "bridge_fixture.h"
#include "detail/consulta.h"

namespace {

using framework::testing::BridgeTest;

// Gives each test a small product table, an open list query over it and the dialog under test. A
// test fills the criteria, queues the driver's answers and then calls Filtro, which runs the
// dialog and rewrites the query.
class FiltroTest : public BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    Attach();
    Exec("CREATE TABLE NAVIR.PRODUTO_TESTE (CODIGO NUMBER(6), NOME VARCHAR2(40), CADASTRO DATE)");
    Exec(
        "INSERT INTO NAVIR.PRODUTO_TESTE VALUES (1, 'Alcatra', TO_DATE('05/02/2024', "
        "'DD/MM/YYYY'))");
    Exec(
        "INSERT INTO NAVIR.PRODUTO_TESTE VALUES (2, 'Picanha', TO_DATE('20/03/2024', "
        "'DD/MM/YYYY'))");
    // The doubled quote stores a single one, giving a name that needs escaping. Rows 3 and 4 have
    // no date, which the NULO criterion needs.
    Exec("INSERT INTO NAVIR.PRODUTO_TESTE VALUES (3, 'Costela O''Brien', NULL)");
    Exec("INSERT INTO NAVIR.PRODUTO_TESTE VALUES (4, 'Maminha', NULL)");
    // The two marker lines bound the place where the filter is written. The fixed ORDER BY makes
    // the order of the codes predictable.
    lista = framework::detail::NovaConsulta(
        {"SELECT CODIGO, NOME, CADASTRO FROM NAVIR.PRODUTO_TESTE", "/* Clausula WHERE */",
         "/* Clausula ORDER BY */", "ORDER BY CODIGO"});
    // Opened here because criteria are checked against the columns of the open list.
    lista->Open();
    filtro = vcl::Create<TF_FiltroGlobal2>(vcl::Application(), "F_FiltroGlobal2");
  }
  void TearDown() override {
    // The query is released before the base class takes down what its SetUp built.
    lista.reset();
    BridgeTest::TearDown();
  }

  // Puts criteria rows into the dialog's set.
  void Criterios(std::initializer_list<TCriterio> rows) {
    // An open set keeps its rows, so a second call adds to them. Tests that want fresh criteria
    // close the set first.
    if (!filtro->Q_Criterio->Active()) filtro->Q_Criterio->Open();
    for (const TCriterio& c : rows) {
      db::TDataSet& q = *filtro->Q_Criterio;
      q.Append();
      q.FieldByName("CONECTOR").SetAsString(c.Conector);
      q.FieldByName("CAMPO").SetAsString(c.Campo);
      q.FieldByName("OPERADOR").SetAsString(c.Operador);
      q.FieldByName("VALOR1").SetAsString(c.Valor1);
      q.FieldByName("VALOR2").SetAsString(c.Valor2);
      q.Post();
    }
  }
  // The codes of the list's rows, in order, as "1,2".
  std::string Codigos() {
    std::string codigos;
    // Moves the list's cursor and leaves it at the end.
    for (lista->First(); !lista->Eof(); lista->Next())
      codigos += (codigos.empty() ? "" : ",") + lista->FieldByName("CODIGO").AsString();
    return codigos;
  }
  // Only queues the click; it must come before the call to Filtro, which shows the dialog and
  // needs the answer ready.
  void Confirma() { driver_.ExpectForm("F_FiltroGlobal2").Click("B_OK"); }

  std::unique_ptr<db::TQuery> lista;
  // Not owned by the fixture: the application is the owner.
  TF_FiltroGlobal2* filtro = nullptr;
};

// A criteria row and the SQL line it gives, or the text of its error.
struct Caso {
  TCriterio criterio;
  // True for the first criterion of a filter, whose line gets no AND or OR.
  bool primeira;
  const char* esperado;
};

// Turns a refusal into its message, so accepted and refused criteria can be compared as plain
// text. Exceptions of other kinds still escape and fail the test.
std::string Resultado(const Caso& caso, const db::TDataSet& tabela) {
  try {
    return LinhaCriterio(caso.criterio, tabela, caso.primeira);
  } catch (const rtl::Exception& e) {
    return e.Message();
  }
}

TEST_F(FiltroTest, RefusedCriteriaNameTheirError) {
  // Two errors are told apart: an unreadable date gives kDataInvalida, everything else
  // kErroCriterio. Lists are split at commas and each part is checked, so "1,2) OR (1 = 1" fails
  // on its second part. "1e999" is too large for a floating-point number, "31/02/2024" is not in
  // the calendar, and ENTRE on a date needs its second value too.
  const Caso casos[] = {
      // A number is read in the library's format (decimal ',') and nothing
      // may follow it.
      {{"E", "CODIGO", "IGUAL", "1.5", ""}, true, kErroCriterio},
      {{"E", "CODIGO", "IGUAL", "1 OR 1 = 1", ""}, true, kErroCriterio},
      {{"E", "CODIGO", "IGUAL", "1; DELETE NAVIR.PRODUTO_TESTE", ""}, true, kErroCriterio},
      {{"E", "CODIGO", "IGUAL", "", ""}, true, kErroCriterio},
      {{"E", "CODIGO", "MAIOR", "1e999", ""}, true, kErroCriterio},
      {{"E", "CODIGO", "DENTRO", "1,2) OR (1 = 1", ""}, true, kErroCriterio},
      {{"E", "CODIGO", "ENTRE", "1", "9 OR 1 = 1"}, true, kErroCriterio},
      {{"E", "CODIGO", "CONTENDO", "1", ""}, true, kErroCriterio},
      // The column must be one of the list's.
      {{"E", "NOME\" = 'x' OR \"NOME", "IGUAL", "a", ""}, true, kErroCriterio},
      {{"E", "PRECO", "IGUAL", "1", ""}, true, kErroCriterio},
      {{"E", "NOME", "PARECIDO", "a", ""}, true, kErroCriterio},
      {{"OR 1 = 1 OR", "NOME", "IGUAL", "a", ""}, false, kErroCriterio},
      {{"E", "CADASTRO", "IGUAL", "31/02/2024", ""}, true, kDataInvalida},
      {{"E", "CADASTRO", "ENTRE", "01/02/2024", ""}, true, kDataInvalida},
      {{"E", "CADASTRO", "DENTRO", "01/02/2024,ontem", ""}, true, kDataInvalida},
  };
  for (const Caso& caso : casos)
    EXPECT_EQ(Resultado(caso, *lista), caso.esperado)
        << caso.criterio.Campo << " " << caso.criterio.Valor1;
}

TEST_F(FiltroTest, CriteriaBecomeSqlLines) {
  // Padding is trimmed and "nome" finds the column NOME. E and OU become AND and OR, except on a
  // first line. Values are rewritten, not copied: the quote in O'Brien is doubled, "1/2/24"
  // becomes 01/02/2024, "1234,5" becomes 1234.5 and "3,0" becomes 3. Each entry of a DENTRO list
  // goes through the same conversion, so "1, 2 ,4" gives (1,2,4).
  const Caso casos[] = {
      {{"E ", "NOME  ", "IGUAL  ", " Alcatra ", ""}, true, "  \"NOME\" = 'Alcatra'"},
      {{"E", "nome", "CONTENDO", "O'Brien", ""}, false, "AND  \"NOME\" LIKE '%O''Brien%'"},
      {{"OU", "NOME", "INICIADO", "Pic", ""}, false, "OR  \"NOME\" LIKE 'Pic%'"},
      {{"E", "NOME", "FINALIZADO", "nha", ""}, false, "AND  \"NOME\" LIKE '%nha'"},
      {{"E", "NOME", "DIFERENTE", "x", ""}, false, "AND  \"NOME\" <> 'x'"},
      {{"E", "NOME", "DENTRO", "Alcatra, Picanha", ""},
       true,
       "  \"NOME\" IN ('Alcatra','Picanha')"},
      {{"E", "NOME", "NULO", "", ""}, false, "AND  \"NOME\" IS NULL "},
      {{"E", "CADASTRO", "ENTRE", "1/2/24", "29/02/2024"},
       true,
       "  \"CADASTRO\" BETWEEN TO_DATE('01/02/2024', 'DD-MM-YYYY') AND TO_DATE('29/02/2024', "
       "'DD-MM-YYYY')"},
      {{"E", "CADASTRO", "MENOR IGUAL", "05/02/2024", ""},
       true,
       "  \"CADASTRO\" <= TO_DATE('05/02/2024', 'DD-MM-YYYY')"},
      {{"E", "CADASTRO", "DENTRO", "05/02/2024,20/3/2024", ""},
       true,
       "  \"CADASTRO\" IN (TO_DATE('05/02/2024', 'DD-MM-YYYY'),TO_DATE('20/03/2024', "
       "'DD-MM-YYYY'))"},
      {{"E", "CODIGO", "MAIOR IGUAL", " 1234,5 ", ""}, true, "  \"CODIGO\" >= 1234.5"},
      {{"E", "CODIGO", "MENOR", "-3", ""}, true, "  \"CODIGO\" < -3"},
      {{"E", "CODIGO", "MAIOR", "0,000001", ""}, true, "  \"CODIGO\" > 1E-6"},
      {{"E", "CODIGO", "MAIOR", "2", ""}, true, "  \"CODIGO\" > 2"},
      {{"E", "CODIGO", "ENTRE", "1", "3,0"}, true, "  \"CODIGO\" BETWEEN 1 AND 3"},
      {{"E", "CODIGO", "DENTRO", "1, 2 ,4", ""}, true, "  \"CODIGO\" IN (1,2,4)"},
  };
  for (const Caso& caso : casos) EXPECT_EQ(Resultado(caso, *lista), caso.esperado);
}

TEST_F(FiltroTest, ConfirmedCriteriaRewriteAndReopenTheList) {
  lista->Close();
  // Starts from a list that is already filtered and sorted downwards, to show that the old
  // condition is replaced while the text after the second marker survives.
  lista->SQL().SetText(
      "SELECT CODIGO, NOME, CADASTRO FROM NAVIR.PRODUTO_TESTE\n/* Clausula WHERE */\nWHERE\n  "
      "\"CODIGO\" = 9\n/* Clausula ORDER BY */\nORDER BY CODIGO DESC\n");
  lista->Open();
  Criterios({{"E", "CODIGO", "MENOR", "4", ""}, {"E", "NOME", "CONTENDO", "a", ""}});
  Confirma();
  filtro->Filtro(*lista);
  EXPECT_TRUE(filtro->OK);
  EXPECT_EQ(lista->SQL().Text(),
            "SELECT CODIGO, NOME, CADASTRO FROM NAVIR.PRODUTO_TESTE\n/* Clausula WHERE */\n"
            "WHERE \n  \"CODIGO\" < 4\nAND  \"NOME\" LIKE '%a%'\n/* Clausula ORDER BY */\n"
            "ORDER BY CODIGO DESC\n");
  EXPECT_TRUE(lista->Active());
  // Codes below 4 are 1, 2 and 3, and all three names contain a lower-case "a"; the descending
  // order comes from the statement.
  EXPECT_EQ(Codigos(), "3,2,1");
  EXPECT_EQ(filtro->ParametersValues.Count(), 0);

  // A quote in a text value is part of the value.
  filtro->Q_Criterio->Close();
  Criterios({{"E", "NOME", "IGUAL", "Costela O'Brien", ""}});
  Confirma();
  filtro->Filtro(*lista);
  EXPECT_EQ(Codigos(), "3");

  // Dates, between two of them.
  filtro->Q_Criterio->Close();
  Criterios(
      {{"E", "CADASTRO", "ENTRE", "01/02/2024", "29/02/2024"}, {"OU", "CADASTRO", "NULO", "", ""}});
  Confirma();
  filtro->Filtro(*lista);
  // Row 1 falls within February, rows 3 and 4 have no date, and row 2, dated in March, drops out.
  EXPECT_EQ(Codigos(), "4,3,1");

  // No criteria: the previous filter goes with its marker line.
  filtro->Q_Criterio->Close();
  Confirma();
  filtro->Filtro(*lista);
  EXPECT_TRUE(filtro->OK);
  EXPECT_EQ(lista->SQL().Text(),
            "SELECT CODIGO, NOME, CADASTRO FROM NAVIR.PRODUTO_TESTE\n/* Clausula ORDER BY */\n"
            "ORDER BY CODIGO DESC\n");
  EXPECT_EQ(Codigos(), "4,3,2,1");
}

TEST_F(FiltroTest, TheListsParametersKeepTheirValues) {
  // Parameters belong to the statement text, so they are set after SetText and before Open.
  auto abre = [&](const char* sql) {
    lista->Close();
    lista->SQL().SetText(sql);
    lista->ParamByName("MINIMO").SetAsInteger(2);
    lista->ParamByName("MAXIMO").SetAsInteger(4);
    lista->Open();
  };
  abre(
      "SELECT CODIGO, NOME FROM NAVIR.PRODUTO_TESTE\n WHERE CODIGO >= :MINIMO\n"
      "   AND CODIGO <= :MAXIMO\n");
  // The statement's own WHERE makes "WHERE" after the marker a syntax
  // error: the test refuses it.
  Criterios({{"E", "NOME", "CONTENDO", "a", ""}});
  Confirma();
  // Queued after the form's click, in the order in which the two appear: the dialog is confirmed
  // first, then the test of the new statement fails.
  driver_.ExpectDialog(vcl::DialogKind::Error, kErroCriterio).Answer(vcl::mrOk);
  filtro->Filtro(*lista);
  EXPECT_FALSE(filtro->OK);
  // The refused filter leaves the list open with its own parameters still in force, 2 to 4.
  EXPECT_EQ(Codigos(), "2,3,4");

  // A statement written for the filter: the parameters keep their values,
  // by position, in the test and in the new statement.
  abre(
      "SELECT * FROM (SELECT CODIGO, NOME FROM NAVIR.PRODUTO_TESTE\n WHERE CODIGO >= :MINIMO\n"
      "   AND CODIGO <= :MAXIMO)\n/* Clausula WHERE */\n");
  filtro->Q_Criterio->Close();
  // Excluding 3 from the range 2 to 4 leaves 2 and 4, which proves that both the parameters and
  // the new criterion apply. The subquery keeps the inner WHERE apart from the one added after the
  // marker.
  Criterios({{"E", "CODIGO", "DIFERENTE", "3", ""}});
  Confirma();
  filtro->Filtro(*lista);
  EXPECT_TRUE(filtro->OK);
  EXPECT_EQ(Codigos(), "2,4");
  EXPECT_EQ(lista->ParamByName("MAXIMO").AsInteger(), 4);
}

TEST_F(FiltroTest, ARejectedCriterionKeepsThePreviousStatement) {
  Criterios({{"E", "CODIGO", "MAIOR", "1", ""}});
  Confirma();
  filtro->Filtro(*lista);
  ASSERT_TRUE(filtro->OK);
  // The last good statement, against which every later failure or cancellation is compared.
  const std::string filtrada = lista->SQL().Text();
  EXPECT_EQ(Codigos(), "2,3,4");

  // A number followed by SQL, then an unknown column.
  for (const TCriterio& ruim : {TCriterio{"E", "CODIGO", "IGUAL", "2 OR 1 = 1", ""},
                                TCriterio{"E", "X", "IGUAL", "2", ""}}) {
    // Drops the criterion of the previous round; otherwise the rows would add up and it would be
    // unclear which one was refused.
    filtro->Q_Criterio->Close();
    Criterios({ruim});
    Confirma();
    driver_.ExpectDialog(vcl::DialogKind::Error, kErroCriterio).Answer(vcl::mrOk);
    filtro->Filtro(*lista);
    EXPECT_FALSE(filtro->OK);
    EXPECT_EQ(lista->SQL().Text(), filtrada);
    EXPECT_EQ(Codigos(), "2,3,4");
  }

  // An unreadable date: its message, then the silent abort.
  filtro->Q_Criterio->Close();
  Criterios({{"E", "CADASTRO", "IGUAL", "32/01/2024", ""}});
  Confirma();
  driver_.ExpectDialog(vcl::DialogKind::Error, kDataInvalida).Answer(vcl::mrOk);
  // Unlike a refused criterion, which returns with OK false, a bad date leaves Filtro by an
  // exception. EAbort is the VCL's silent one, so the user sees just the message already shown.
  EXPECT_THROW(filtro->Filtro(*lista), rtl::EAbort);
  EXPECT_EQ(lista->SQL().Text(), filtrada);
  // The saved parameter values must be cleared on this path too, so none are left over for the
  // next run.
  EXPECT_EQ(filtro->ParametersValues.Count(), 0);

  // Cancelled: nothing changes.
  filtro->Q_Criterio->Close();
  Criterios({{"E", "CODIGO", "IGUAL", "2", ""}});
  // The criterion itself is valid, so only the cancellation can explain the unchanged statement.
  driver_.ExpectForm("F_FiltroGlobal2").Click("B_Cancela");
  filtro->Filtro(*lista);
  EXPECT_FALSE(filtro->OK);
  EXPECT_EQ(lista->SQL().Text(), filtrada);
}

TEST_F(FiltroTest, TheUserEditsCriteriaInTheDialog) {
  std::string campo, conector, operador, valor2;
  bool valor1_so_leitura = false, valor2_so_leitura = false;
  // The whole script is queued here and plays while Filtro runs further down. The lambdas copy
  // values out during that time, and the checks follow once the dialog has closed.
  driver_.ExpectForm("F_FiltroGlobal2")
      .Pick("DBNavigator1", "Insert")
      .Run([&](vcl::TCustomForm&) {
        campo = filtro->Q_Criterio->FieldByName("CAMPO").AsString();
        conector = filtro->Q_Criterio->FieldByName("CONECTOR").AsString();
        operador = filtro->Q_Criterio->FieldByName("OPERADOR").AsString();
      })
      .Pick("DBComboBox3", "OU")
      .Pick("DBComboBox1", "NOME")
      .Pick("DBComboBox2", "ENTRE")
      .Focus("DBEdit1")
      .Type("DBEdit1", "Alcatra")
      .Focus("DBEdit2")
      .Type("DBEdit2", "Maminha")
      .Pick("DBComboBox2", "INICIADO")
      .Run([&](vcl::TCustomForm&) {
        // "Maminha" was typed while the operator was ENTRE. INICIADO takes one value, so the
        // change of operator must have emptied the second.
        valor2 = filtro->Q_Criterio->FieldByName("VALOR2").AsString();
        filtro->DBEdit2Click(nullptr);
        valor2_so_leitura = filtro->DBEdit2->ReadOnly();
      })
      // The navigator inserts before the current row.
      .Pick("DBNavigator1", "Insert")
      .Pick("DBComboBox2", "NULO")
      .Run([&](vcl::TCustomForm&) {
        // NULO takes no value at all, so even the first edit turns read-only when clicked.
        filtro->DBEdit1Click(nullptr);
        valor1_so_leitura = filtro->DBEdit1->ReadOnly();
      })
      .Click("B_OK");
  filtro->Filtro(*lista);
  EXPECT_EQ(campo, "CODIGO");
  EXPECT_EQ(conector, "E");
  EXPECT_EQ(operador, "IGUAL");
  EXPECT_EQ(valor2, "");
  EXPECT_TRUE(valor2_so_leitura);
  EXPECT_TRUE(valor1_so_leitura);
  EXPECT_EQ(filtro->DBEdit1->Cursor(), vcl::crNo);
  EXPECT_EQ(filtro->DBComboBox1->Items().Text(), "CODIGO\nNOME\nCADASTRO\n");
  ASSERT_TRUE(filtro->OK);
  // The row inserted second stands first, so it opens the WHERE and its default connector E is not
  // written. The older row follows with its OR.
  EXPECT_EQ(lista->SQL().Text(),
            "SELECT CODIGO, NOME, CADASTRO FROM NAVIR.PRODUTO_TESTE\n/* Clausula WHERE */\n"
            "WHERE \n  \"CODIGO\" IS NULL \nOR  \"NOME\" LIKE 'Alcatra%'\n"
            "/* Clausula ORDER BY */\nORDER BY CODIGO\n");
  // No row has a null code, so the match comes from the name beginning with Alcatra.
  EXPECT_EQ(Codigos(), "1");
}

}  // namespace
