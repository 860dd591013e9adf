// The title sorts of the list base (always ascending on a data grid, in the
// column's direction on a grid-pack view) and of the record and consult
// bases, on statements with only the WHERE marker, only the ORDER BY
// marker, neither, and both.
#include <gtest/gtest.h>

#include "C_Consult_Form5.h"
#include "detail/registro.h"
#include "records_fixture.h"

namespace framework::testing {
namespace {

using framework::detail::LinhaOrderBy;
using Lines = std::vector<std::string>;

// The sorts recognise these exact texts, which must also match the markers written in the forms'
// statements.
constexpr const char* W = "/* Clausula WHERE */";
constexpr const char* O = "/* Clausula ORDER BY */";

db::TStrings Statement(const Lines& lines) {
  db::TStrings sql;
  for (const std::string& line : lines) sql.Add(line);
  return sql;
}

// Runs both sort functions on the same statements and compares them line by line, because they
// differ in when they add a missing marker and where they cut.
TEST(TitleSortText, ListAndDetailCutAndMarkAsEachOwnRuleSays) {
  struct Case {
    const char* name;
    Lines statement;
    Lines lista;
    Lines detalhe;
  };
  const std::string by = "ORDER BY \"NOME\"";
  // With only W, the list keeps it and adds O, while the detail sort adds both and so leaves W
  // twice. With only O, the list puts a W before it and the detail sort adds none. With neither,
  // both add the pair. In each case the old ORDER BY ID below the cut gives way to `by`. In the
  // last case the list keeps the first O and its ORDER BY ID as ordinary text, having cut at the
  // second.
  const Case cases[] = {
      {"only WHERE",
       {"SELECT ID FROM T", W},
       {"SELECT ID FROM T", W, O, by},
       {"SELECT ID FROM T", W, W, O, by}},
      {"only ORDER BY",
       {"SELECT ID FROM T", O, "ORDER BY ID"},
       {"SELECT ID FROM T", W, O, by},
       {"SELECT ID FROM T", O, by}},
      {"neither",
       {"SELECT ID FROM T"},
       {"SELECT ID FROM T", W, O, by},
       {"SELECT ID FROM T", W, O, by}},
      {"both",
       {"SELECT ID FROM T", W, "WHERE ID > 0", O, "ORDER BY ID"},
       {"SELECT ID FROM T", W, "WHERE ID > 0", O, by},
       {"SELECT ID FROM T", W, "WHERE ID > 0", O, by}},
      // The list cuts at the last marker, the record form at the first.
      {"two ORDER BY markers",
       {"SELECT ID FROM T", O, "ORDER BY ID", O, "ORDER BY 2"},
       {"SELECT ID FROM T", O, "ORDER BY ID", W, O, by},
       {"SELECT ID FROM T", O, by}},
  };
  for (const Case& c : cases) {
    db::TStrings lista = Statement(c.statement);
    framework::detail::OrdenaSQLLista(lista, by);
    EXPECT_EQ(lista.Lines(), c.lista) << c.name;
    // A new copy, because the sorts change the statement they are given.
    db::TStrings detalhe = Statement(c.statement);
    framework::detail::OrdenaSQLDetalhe(detalhe, by);
    EXPECT_EQ(detalhe.Lines(), c.detalhe) << c.name;
  }
  // The direction is appended as it comes, so it must bring its own leading space.
  EXPECT_EQ(LinhaOrderBy("NOME", " DESC"), "ORDER BY \"NOME\" DESC");
}

class TitleSortTest : public RecordsTest {};

// Walks the dataset from the first row and leaves it at the end.
std::string Names(db::TDataSet& ds) {
  std::string out;
  for (ds.First(); !ds.Eof(); ds.Next()) out += ds.FieldByName("NOME").AsString() + ";";
  return out;
}

TEST_F(TitleSortTest, ListGridTitleClickReopensSortedAscending) {
  // Sorted by ID this row comes last, by name first. Alfa and Beta alone have the same order
  // either way and could not show that the sort took effect.
  Exec("INSERT INTO NAVIR.TESTE_REGISTRO (ID, NOME) VALUES (3, 'Aaron')");
  auto* lista = vcl::Create<TF_ListaTeste>(vcl::Application(), "F_Lista");
  // Replaces the form's own statement with one without markers, so the click has to add both.
  lista->MainTable->SQL().SetText("SELECT ID, NOME FROM NAVIR.TESTE_REGISTRO");
  lista->Show();
  // Column 1 is NOME, the second of the SELECT list.
  lista->DBGrid1->UserTitleClick(1);
  EXPECT_EQ(lista->MainTable->SQL().Lines(),
            (Lines{"SELECT ID, NOME FROM NAVIR.TESTE_REGISTRO", W, O, "ORDER BY \"NOME\""}));
  EXPECT_EQ(Names(*lista->MainTable), "Aaron;Alfa;Beta;");
  // The sort line is still at index 3: a second click replaces it and does not add another.
  lista->DBGrid1->UserTitleClick(1);  // no direction change on a data grid
  EXPECT_EQ(lista->MainTable->SQL()[3], "ORDER BY \"NOME\"");
}

TEST_F(TitleSortTest, ListGridPackViewFollowsTheColumnsDirection) {
  auto* lista = vcl::Create<TF_ListaTeste>(vcl::Application(), "F_Lista");
  auto* view = vcl::Create<vcl::TcxGridDBTableView>(*lista, "cxGridTV1");
  view->SetDataSource(lista->DS_MainTable.get());
  vcl::TcxGridDBColumn* nome = view->CreateColumn("cxNome");
  nome->SetFieldName("NOME");
  view->OnColumnHeaderClick = [lista](vcl::TcxGridDBTableView* sender,
                                      vcl::TcxGridDBColumn* column) {
    lista->CliqueTituloCxGrid(sender, column);
  };
  // The form is not shown in this test, so the table is opened directly.
  lista->MainTable->Open();
  // The statement is the one from the form's constructor, with both markers; the first click puts
  // an ascending sort in place of ORDER BY ID, and the next one turns it to descending.
  view->UserHeaderClick(nome);
  EXPECT_EQ(lista->MainTable->SQL().Lines(),
            (Lines{"SELECT ID, NOME FROM NAVIR.TESTE_REGISTRO", W, O, "ORDER BY \"NOME\" ASC"}));
  view->UserHeaderClick(nome);
  EXPECT_EQ(lista->MainTable->SQL().Lines(),
            (Lines{"SELECT ID, NOME FROM NAVIR.TESTE_REGISTRO", W, O, "ORDER BY \"NOME\" DESC"}));
  // Descending by name is the reverse of the ID order, so the rows show that the query was run
  // again.
  EXPECT_EQ(Names(*lista->MainTable), "Beta;Alfa;");
}

TEST_F(TitleSortTest, ConsultFormSortsAsTheRecordForm) {
  auto* consulta = vcl::Create<TF_Consult_Form5>(vcl::Application(), "F_Consulta");
  EXPECT_EQ(consulta->B_Sair->Hint(), "Fechar a janela");
  EXPECT_EQ(consulta->B_Localiza->Caption(), "&Localizar");
  EXPECT_FALSE(consulta->b_grafico->Visible());
  EXPECT_TRUE(consulta->BorderIcons() & vcl::biMaximize);
  db::TQuery query;
  query.SetDatabaseName("Data_Base");
  // Only the WHERE marker, the case where list and record rules part: the doubled W expected below
  // is the record form's result.
  query.SQL().SetText("SELECT ID, NOME FROM NAVIR.TESTE_REGISTRO\n/* Clausula WHERE */");
  // Declared after the query, so it is destroyed before the query it points to.
  db::TDataSource source(&query);
  auto* grid = vcl::Create<vcl::TDBGrid>(*consulta, "DBGrid1");
  grid->SetParent(consulta);
  grid->SetDataSource(&source);
  // The click handler is connected by hand, as the grid is made by the test.
  grid->OnTitleClick = [consulta](vcl::TColumn* column) { consulta->CliqueTitulo(column); };
  query.Open();
  consulta->Show();
  grid->UserTitleClick(1);
  EXPECT_EQ(query.SQL().Lines(),
            (Lines{"SELECT ID, NOME FROM NAVIR.TESTE_REGISTRO", W, W, O, "ORDER BY \"NOME\""}));
  // The sort must leave the query open, although its SQL has changed.
  EXPECT_TRUE(query.Active());
  // The grid belongs to the form and outlives this function's local source, so it has to let go of
  // it before the source is destroyed.
  grid->SetDataSource(nullptr);
}

}  // namespace
}  // namespace framework::testing
