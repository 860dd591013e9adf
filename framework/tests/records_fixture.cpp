/*
 * Adds a rights table, a two-row record table and a fuller session package to the bridge database,
 * with one list form and one record form to work on them. The forms wire their grids, edits and
 * SQL in their constructors, so a test just creates them. SetUp runs the extra SQL through the
 * host's connection and then attaches Database1 to it, so forms and test helpers share one
 * session. Rights prepares what the package answers, and Rows reads back what the forms wrote.
 */
#include "records_fixture.h"

namespace framework::testing {

namespace {

// Replaces the PKG_NAVIR made by the bridge fixture. This SET_EMPRESA does not write to LOG_TESTE,
// so tests on this fixture cannot look for the call there. Each GET_NO_ function returns null both
// for a missing row and for a null column.
const char* const kRecordsSchema[] = {
    "CREATE TABLE NAVIR.USUARIO_PERMISSAO (USUARIO VARCHAR2(30), NO_INSERT NUMBER(1), NO_UPDATE "
    "NUMBER(1), NO_DELETE NUMBER(1))",
    "CREATE OR REPLACE PACKAGE NAVIR.PKG_NAVIR IS v_empresa NUMBER; PROCEDURE "
    "SET_EMPRESA(p_empresa "
    "NUMBER); FUNCTION GET_EMPRESA RETURN NUMBER; FUNCTION GET_NO_INSERT RETURN NUMBER; FUNCTION "
    "GET_NO_UPDATE RETURN NUMBER; FUNCTION GET_NO_DELETE RETURN NUMBER; END PKG_NAVIR;",
    "CREATE OR REPLACE PACKAGE BODY NAVIR.PKG_NAVIR IS PROCEDURE SET_EMPRESA(p_empresa NUMBER) IS "
    "BEGIN v_empresa := p_empresa; END; FUNCTION GET_EMPRESA RETURN NUMBER IS BEGIN RETURN "
    "v_empresa; END; FUNCTION GET_NO_INSERT RETURN NUMBER IS v NUMBER; BEGIN SELECT NO_INSERT INTO "
    "v FROM NAVIR.USUARIO_PERMISSAO WHERE USUARIO = USER; RETURN v; EXCEPTION WHEN NO_DATA_FOUND "
    "THEN RETURN NULL; END; FUNCTION GET_NO_UPDATE RETURN NUMBER IS v NUMBER; BEGIN SELECT "
    "NO_UPDATE INTO v FROM NAVIR.USUARIO_PERMISSAO WHERE USUARIO = USER; RETURN v; EXCEPTION WHEN "
    "NO_DATA_FOUND THEN RETURN NULL; END; FUNCTION GET_NO_DELETE RETURN NUMBER IS v NUMBER; BEGIN "
    "SELECT NO_DELETE INTO v FROM NAVIR.USUARIO_PERMISSAO WHERE USUARIO = USER; RETURN v; "
    "EXCEPTION WHEN NO_DATA_FOUND THEN RETURN NULL; END; END PKG_NAVIR;",
    "CREATE TABLE NAVIR.TESTE_REGISTRO (ID NUMBER(6) PRIMARY KEY, NOME VARCHAR2(30))",
    "INSERT INTO NAVIR.TESTE_REGISTRO (ID, NOME) VALUES (1, 'Alfa')",
    "INSERT INTO NAVIR.TESTE_REGISTRO (ID, NOME) VALUES (2, 'Beta')",
};

}  // namespace

TF_ListaTeste::TF_ListaTeste() {
  SetCaption("Registros");
  DBGrid1 = vcl::Create<vcl::TDBGrid>(*this, "DBGrid1");
  DBGrid1->SetParent(this);
  DBGrid1->SetDataSource(DS_MainTable.get());
  DBGrid1->OnTitleClick = [this](vcl::TColumn* column) { CliqueTitulo(column); };
  // The inherited Grid has to name the same grid as DBGrid1.
  Grid = DBGrid1;
  // Each marker has a line to itself, as the title sorts look for whole lines. A sort replaces the
  // ORDER BY ID below the second marker.
  MainTable->SQL().SetText(
      "SELECT ID, NOME FROM NAVIR.TESTE_REGISTRO\n/* Clausula WHERE */\n/* Clausula ORDER BY "
      "*/\nORDER BY ID");
  UPD_MainTable->InsertSQL().Add("INSERT INTO NAVIR.TESTE_REGISTRO (ID, NOME) VALUES (:ID, :NOME)");
  // OLD_ID holds the key as it was before the edit, so changing ID 1 to 5 still finds row 1.
  UPD_MainTable->ModifySQL().Add(
      "UPDATE NAVIR.TESTE_REGISTRO SET ID = :ID, NOME = :NOME WHERE ID = :OLD_ID");
  UPD_MainTable->DeleteSQL().Add("DELETE FROM NAVIR.TESTE_REGISTRO WHERE ID = :OLD_ID");
}

// The data source stays the caller's. DBGrid1 gets none here; a test that needs detail rows sets
// it.
TF_RegistroTeste::TF_RegistroTeste(db::TDataSource* source) {
  E_ID = vcl::Create<vcl::TDBEdit>(*this, "E_ID");
  E_ID->SetParent(this);
  E_ID->SetDataSource(source);
  E_ID->SetDataField("ID");
  E_NOME = vcl::Create<vcl::TDBEdit>(*this, "E_NOME");
  E_NOME->SetParent(this);
  E_NOME->SetDataSource(source);
  E_NOME->SetDataField("NOME");
  DBGrid1 = vcl::Create<vcl::TDBGrid>(*this, "DBGrid1");
  DBGrid1->SetParent(this);
  // Counts the showings and still calls FormShow, which this handler would otherwise replace.
  OnShow = [this](vcl::TObject* sender) {
    ++shows;
    FormShow(sender);
  };
}

// The base must come first, since Exec and Attach use the `host` and data module it creates.
void RecordsTest::SetUp() {
  BridgeTest::SetUp();
  for (const char* sql : kRecordsSchema) Exec(sql);
  Attach();
  vcl::Application().OnException = [this](vcl::TObject*, const rtl::Exception& e) {
    errors_.push_back(e.Message());
  };
}

void RecordsTest::TearDown() { BridgeTest::TearDown(); }

// Clears the table first, so one row remains however often this is called. Rights(1, nullopt, 0)
// stores 1, NULL and 0 for the current user.
void RecordsTest::Rights(std::optional<int> no_insert, std::optional<int> no_update,
                         std::optional<int> no_delete) {
  auto value = [](std::optional<int> v) { return v ? std::to_string(*v) : std::string("NULL"); };
  Exec("DELETE FROM NAVIR.USUARIO_PERMISSAO");
  Exec(
      "INSERT INTO NAVIR.USUARIO_PERMISSAO (USUARIO, NO_INSERT, NO_UPDATE, NO_DELETE) VALUES "
      "(USER, " +
      value(no_insert) + ", " + value(no_update) + ", " + value(no_delete) + ")");
}

// Gives "1:Alfa;2:Beta;" for the starting rows and an empty string for an empty table.
std::string RecordsTest::Rows() {
  auto cursor = host->Query("SELECT ID, NOME FROM NAVIR.TESTE_REGISTRO ORDER BY ID");
  std::string out;
  while (cursor->Next()) {
    out += engine::ValueToText(cursor->Get(0), host->Nls()) + ":" +
           engine::ValueToText(cursor->Get(1), host->Nls()) + ";";
  }
  return out;
}

}  // namespace framework::testing
