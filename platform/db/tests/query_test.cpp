// The first generation's query: params from the statement, binds of each
// type, the field types of the column descriptions, statement changes,
// ExecSQL, and a master-detail pair.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "rtl/datetime.h"

namespace db {
namespace {

using testing::ErrorOf;

class QueryTest : public testing::EngineFixture {};

TEST(ParamParsing, NamesOutsideQuotesAndComments) {
  struct Case {
    const char* sql;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"SELECT * FROM T WHERE A = :Empresa AND B = :EMPRESA", {"Empresa"}},
      {"SELECT ':x', \":y\" FROM T /* :z */ WHERE -- :w\n C = :1 AND D = :c_2", {"1", "c_2"}},
      {"BEGIN :res := 1; x := 2; END;", {"res"}},
      {"SELECT TO_CHAR(D, 'HH24:MI:SS') FROM T WHERE E = :e::x", {"e"}},
      {"SELECT 1 FROM DUAL", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseParamNames(c.sql), c.names) << c.sql;
  EXPECT_TRUE(IsCommentOnly("/* inserido para permitir alterar */"));
  EXPECT_TRUE(IsCommentOnly("  -- nada\n /* x */ "));
  EXPECT_FALSE(IsCommentOnly("/* x */ DELETE T"));
}

TEST_F(QueryTest, StatementErrors) {
  auto q = NewQuery("");
  EXPECT_EQ(ErrorOf([&] { q->Open(); }), "Q: No SQL statement available");
  q->SQL().SetText("DELETE FROM NAVIR.T WHERE ID = 0");
  EXPECT_EQ(ErrorOf([&] { q->Open(); }), "Q: Error creating cursor handle");
  q->SQL().SetText("SELECT * FROM NAVIR.T WHERE ID = :ID");
  EXPECT_EQ(ErrorOf([&] { q->Open(); }), "Q: No value for parameter 'ID'");
  EXPECT_EQ(ErrorOf([&] { q->ParamByName("NADA"); }), "Q: Parameter 'NADA' not found");
  q->SQL().SetText("SELECT * FROM NAVIR.NADA");
  EXPECT_EQ(ErrorOf([&] { q->Open(); }), "ORA-00942: table or view does not exist");
  EXPECT_FALSE(q->Active());
  EXPECT_EQ(ErrorOf([&] { q->Edit(); }), "Q: Cannot perform this operation on a closed dataset");
  q->SQL().SetText("SELECT * FROM NAVIR.T");
  q->Open();
  EXPECT_EQ(ErrorOf([&] { q->Edit(); }), "Q: Cannot modify a read-only dataset");
}

TEST_F(QueryTest, ParamsOfEachTypeReachTheDatabase) {
  auto ins = NewQuery(
      "INSERT INTO NAVIR.T (ID, NOME, VALOR, DATA, OBS, FOTO)\n"
      "VALUES (:ID, :NOME, :VALOR, :DATA, :OBS, :FOTO)");
  ins->ParamByName("ID").SetAsInteger(7);
  ins->ParamByName("nome").SetAsString("Sete");
  ins->ParamByName("VALOR").SetAsFloat(7.25);
  ins->ParamByName("DATA").SetAsDateTime(
      (rtl::EncodeDate(2021, 3, 4) + rtl::EncodeTime(5, 6, 7, 0).Value()).Value());
  ins->ParamByName("OBS").SetAsMemo("linha 1\nlinha 2");
  ins->ParamByName("FOTO").SetAsBlob(std::string("\x01\x00\x02", 3));
  EXPECT_EQ(ins->SQL().Count(), 2);
  EXPECT_EQ(ins->ParamCount(), 6);
  ins->ExecSQL();
  EXPECT_EQ(ins->RowsAffected(), 1);

  auto q = NewQuery("SELECT * FROM NAVIR.T WHERE ID = :ID AND NOME = :NOME AND :ID > 0");
  EXPECT_EQ(q->ParamCount(), 2);  // a repeated name is one param
  q->ParamByName("ID").SetValue(Variant("7"));
  q->ParamByName("NOME").SetAsString("Sete");
  q->Open();
  ASSERT_EQ(q->RecordCount(), 1);
  EXPECT_EQ(q->FieldByName("VALOR").AsString(), "7,25");
  EXPECT_EQ(q->FieldByName("DATA").AsString(), "04/03/2021 05:06:07");
  EXPECT_EQ(q->FieldByName("OBS").AsString(), "linha 1\nlinha 2");
  EXPECT_EQ(static_cast<TBlobField&>(q->FieldByName("FOTO")).AsBlob(),
            std::string("\x01\x00\x02", 3));
  // A Null param matches nothing (and '' is Null).
  q->Close();
  q->ParamByName("NOME").SetAsString("");
  q->Open();
  EXPECT_TRUE(q->IsEmpty());
}

TEST_F(QueryTest, FieldTypesOfASelectWithExpressionsAndOfAnEmptyOne) {
  auto q = NewQuery(
      "SELECT ID, NOME, VALOR, DATA, OBS, FOTO, NVL(VALOR, 0) * 2 DOBRO, 'abc' TXT, "
      "SYSDATE AGORA, ROWID\nFROM NAVIR.T WHERE 1 = 0");
  q->Open();
  EXPECT_TRUE(q->IsEmpty());
  struct Expect {
    const char* name;
    TFieldType type;
    int size;
    bool required;
  };
  const Expect expected[] = {
      {"ID", ftFloat, 0, true},        {"NOME", ftString, 30, false},
      {"VALOR", ftFloat, 0, false},    {"DATA", ftDateTime, 0, false},
      {"OBS", ftMemo, 0, false},       {"FOTO", ftBlob, 0, false},
      {"DOBRO", ftFloat, 0, false},    {"TXT", ftString, 3, false},
      {"AGORA", ftDateTime, 0, false}, {"ROWID", ftString, 18, false},
  };
  ASSERT_EQ(q->FieldCount(), 10);
  for (int i = 0; i < q->FieldCount(); ++i) {
    const TField& f = q->Fields(i);
    EXPECT_EQ(f.FieldName(), expected[i].name);
    EXPECT_EQ(f.DataType(), expected[i].type) << f.FieldName();
    EXPECT_EQ(f.Size(), expected[i].size) << f.FieldName();
    EXPECT_EQ(f.Required(), expected[i].required) << f.FieldName();
    EXPECT_EQ(f.FieldNo(), i + 1);
  }
  EXPECT_NE(dynamic_cast<TFloatField*>(&q->FieldByName("id")), nullptr);
  EXPECT_NE(dynamic_cast<TMemoField*>(&q->FieldByName("OBS")), nullptr);
}

TEST_F(QueryTest, AChangedStatementClosesAndKeepsParamValuesByName) {
  auto q = NewQuery("SELECT NOME FROM NAVIR.T WHERE ID = :ID");
  q->ParamByName("ID").SetAsInteger(1);
  q->Open();
  EXPECT_EQ(q->FieldByName("NOME").AsString(), "Um");
  q->SQL().Add("AND NOME = :NOME");
  EXPECT_FALSE(q->Active());
  EXPECT_EQ(q->ParamCount(), 2);
  EXPECT_EQ(q->ParamByName("ID").AsInteger(), 1);
  q->ParamByName("NOME").SetAsString("Um");
  q->Open();
  EXPECT_EQ(q->RecordCount(), 1);
  // Lines are kept one by one, as the marker-line edits of the forms need.
  EXPECT_EQ(q->SQL().Count(), 2);
  EXPECT_EQ(q->SQL()[1], "AND NOME = :NOME");
}

// Records holding a text too long to be kept in place give it back at Close
// one by one, the others with the dataset's memory at once; a record
// changed after the fetch has every record given back one by one. Each
// opening reads the rows as they are.
TEST_F(QueryTest, RecordsWithLongTextsAreReleasedAtCloseAndReadAgainAtOpen) {
  for (int id = 3; id <= 8; ++id) {
    const std::string nome =
        id % 3 == 0 ? "um nome longo, numero " + std::to_string(id) : "n" + std::to_string(id);
    host->Execute("INSERT INTO NAVIR.T (ID, NOME) VALUES (" + std::to_string(id) + ", '" + nome +
                  "')");
  }
  auto q = NewQuery("SELECT ID, NOME FROM NAVIR.T ORDER BY ID");
  TUpdateSQL update;  // the edit stays in the cache
  update.ModifySQL().SetText("UPDATE NAVIR.T SET NOME = :NOME WHERE ID = :OLD_ID");
  q->SetUpdateObject(&update);
  const auto names = [&] {
    std::string out;
    for (q->First(); !q->Eof(); q->Next()) out += q->FieldByName("NOME").AsString() + ";";
    return out;
  };
  const std::string all = "Um;Dois;um nome longo, numero 3;n4;n5;um nome longo, numero 6;n7;n8;";
  q->Open();
  EXPECT_EQ(names(), all);
  q->Close();
  q->Open();
  EXPECT_EQ(names(), all);
  ASSERT_TRUE(q->Locate("ID", Variant(6)));
  q->SetCachedUpdates(true);
  q->Edit();
  q->FieldByName("NOME").SetAsString("outro nome, longo também");
  q->Post();
  q->Close();
  host->Execute("UPDATE NAVIR.T SET NOME = 'curto' WHERE ID = 3");
  q->Open();
  EXPECT_EQ(names(), "Um;Dois;curto;n4;n5;um nome longo, numero 6;n7;n8;");
}

// Fetched records are held packed and decoded by the fields: every kind of
// value reads back as fetched, through an edit cancelled, a cached change
// (its old values) reverted, a search and a lookup.
TEST_F(QueryTest, FetchedValuesOfEveryKindReadBackThroughEditsAndTheCache) {
  const std::string longa(40, 'x');
  const std::string bytes = std::string("\x01\x00", 2) + longa;
  auto ins = NewQuery(
      "INSERT INTO NAVIR.T (ID, NOME, VALOR, DATA, OBS, FOTO)\n"
      "VALUES (3, :NOME, -0.25, :DATA, :OBS, :FOTO)");
  ins->ParamByName("NOME").SetAsString("um nome longo de trinta letras");
  ins->ParamByName("DATA").SetAsDateTime(rtl::EncodeDate(2021, 3, 4).Value());
  ins->ParamByName("OBS").SetAsMemo(longa);
  ins->ParamByName("FOTO").SetAsBlob(bytes);
  ins->ExecSQL();
  auto q = NewQuery("SELECT ID, NOME, VALOR, DATA, OBS, FOTO FROM NAVIR.T ORDER BY ID");
  TUpdateSQL update;  // the edits stay in the cache
  update.ModifySQL().SetText("UPDATE NAVIR.T SET NOME = :NOME WHERE ID = :OLD_ID");
  q->SetUpdateObject(&update);
  q->SetCachedUpdates(true);
  q->Open();
  const auto row = [&] {
    std::string out;
    for (int i = 0; i < q->FieldCount(); ++i) {
      const TField& f = q->Fields(i);
      out += (f.IsNull() ? "<null>" : f.AsString()) + "|";
    }
    return out;
  };
  const std::string fetched =
      "3|um nome longo de trinta letras|-0,25|04/03/2021|" + longa + "|" + bytes + "|";
  q->Last();
  EXPECT_EQ(row(), fetched);
  q->First();
  EXPECT_EQ(row(), "1|Um|1,5|<null>|<null>|<null>|");
  EXPECT_EQ(q->FieldByName("VALOR").Value().Type(), rtl::varDouble);
  EXPECT_EQ(q->FieldByName("ID").Value().Type(), rtl::varDouble);

  ASSERT_TRUE(q->Locate("DATA", Variant(rtl::EncodeDate(2021, 3, 4))));
  EXPECT_EQ(q->FieldByName("ID").AsInteger(), 3);
  EXPECT_EQ(q->Lookup("NOME", {Variant("Dois")}, "VALOR").AsDouble(), 2.0);

  q->Edit();
  q->FieldByName("NOME").SetAsString("outro");
  q->FieldByName("VALOR").SetAsFloat(9);
  EXPECT_EQ(q->FieldByName("NOME").OldValue().AsString(), "um nome longo de trinta letras");
  q->Cancel();
  EXPECT_EQ(row(), fetched);

  q->Edit();
  q->FieldByName("NOME").SetAsString("outro");
  q->Post();
  EXPECT_EQ(q->FieldByName("NOME").AsString(), "outro");
  EXPECT_EQ(q->FieldByName("NOME").OldValue().AsString(), "um nome longo de trinta letras");
  EXPECT_EQ(q->FieldByName("FOTO").OldValue().AsString(), bytes);
  q->Prior();
  EXPECT_EQ(row(), "2|Dois|2|<null>|<null>|<null>|");
  EXPECT_EQ(q->FieldByName("NOME").OldValue().AsString(), "Dois");
  q->Next();
  q->RevertRecord();
  EXPECT_EQ(row(), fetched);
  q->Close();
  q->Open();
  q->Last();
  EXPECT_EQ(row(), fetched);
  q->Close();

  // A record of more than 64 KiB.
  const std::string memo(70000, 'm');
  ins = NewQuery("UPDATE NAVIR.T SET OBS = :OBS, DATA = :DATA WHERE ID = 2");
  ins->ParamByName("OBS").SetAsMemo(memo);
  ins->ParamByName("DATA").SetAsDateTime(rtl::EncodeDate(2022, 5, 6).Value());
  ins->ExecSQL();
  q->Open();
  ASSERT_TRUE(q->Locate("ID", Variant(2)));
  EXPECT_EQ(row(), "2|Dois|2|06/05/2022|" + memo + "|<null>|");
}

// A fetched record's values are found by the places of groups of values
// and the sizes of those before them in the group: every column of a
// record of three groups, Nulls and texts of several lengths among them,
// reads its own value in any order, a record of more than 64 KiB too.
TEST_F(QueryTest, EveryColumnOfAWideRecordReadsItsOwnValue) {
  const std::string memo(70000, 'm');
  auto ins = NewQuery(
      "INSERT INTO NAVIR.T (ID, NOME, VALOR, DATA, OBS, FOTO)\n"
      "VALUES (3, 'um nome longo de trinta letras', -0.25, :DATA, :OBS, :FOTO)");
  ins->ParamByName("DATA").SetAsDateTime(rtl::EncodeDate(2021, 3, 4).Value());
  ins->ParamByName("OBS").SetAsMemo(memo);
  ins->ParamByName("FOTO").SetAsBlob(std::string("\x01\x00\x02", 3));
  ins->ExecSQL();
  const std::vector<std::string> columns = {
      "ID",    "NOME", "VALOR", "DATA", "OBS",  "FOTO",  "NOME", "ID",  "DATA", "OBS",
      "VALOR", "NOME", "FOTO",  "ID",   "NOME", "VALOR", "DATA", "OBS", "NOME"};
  std::string sql = "SELECT ";
  for (std::size_t i = 0; i < columns.size(); ++i)
    sql += (i == 0 ? "" : ", ") + columns[i] + " AS C" + std::to_string(i);
  auto q = NewQuery(sql + " FROM NAVIR.T ORDER BY ID");
  q->Open();
  const std::map<std::string, std::string> rows[] = {
      {{"ID", "1"},
       {"NOME", "Um"},
       {"VALOR", "1,5"},
       {"DATA", "<null>"},
       {"OBS", "<null>"},
       {"FOTO", "<null>"}},
      {{"ID", "2"},
       {"NOME", "Dois"},
       {"VALOR", "2"},
       {"DATA", "<null>"},
       {"OBS", "<null>"},
       {"FOTO", "<null>"}},
      {{"ID", "3"},
       {"NOME", "um nome longo de trinta letras"},
       {"VALOR", "-0,25"},
       {"DATA", "04/03/2021"},
       {"OBS", memo},
       {"FOTO", std::string("\x01\x00\x02", 3)}},
  };
  for (const auto& expected : rows) {
    ASSERT_FALSE(q->Eof());
    for (std::size_t i = columns.size(); i-- > 0;) {
      const TField& f = q->FieldByName("C" + std::to_string(i));
      EXPECT_EQ(f.IsNull() ? "<null>" : f.AsString(), expected.at(columns[i]))
          << "row " << expected.at("ID") << ", C" << i;
    }
    q->Next();
  }
  EXPECT_TRUE(q->Eof());
}

// The records of a fetch share the texts a column repeats; a column whose
// texts differ keeps them in place after its first records. Each record
// reads its own texts, through an edit and after the query is opened again.
TEST_F(QueryTest, RepeatedAndDistinctTextsReadBackInEveryRecord) {
  host->Execute("DELETE FROM NAVIR.T");
  const char* names[] = {"Porto de Santos", "Porto de Itajai", "Rio Grande", "ab"};
  const auto name_of = [&](int id) { return std::string(names[id % 4]); };
  const auto obs_of = [](int id) { return "observacao numero " + std::to_string(id); };
  auto ins = NewQuery("INSERT INTO NAVIR.T (ID, NOME, OBS) VALUES (:ID, :NOME, :OBS)");
  for (int id = 1; id <= 300; ++id) {
    ins->ParamByName("ID").SetAsInteger(id);
    ins->ParamByName("NOME").SetAsString(name_of(id));
    ins->ParamByName("OBS").SetAsMemo(obs_of(id));
    ins->ExecSQL();
  }
  auto q = NewQuery("SELECT ID, NOME, OBS FROM NAVIR.T ORDER BY ID");
  TUpdateSQL update;
  update.ModifySQL().SetText("UPDATE NAVIR.T SET NOME = :NOME WHERE ID = :OLD_ID");
  q->SetUpdateObject(&update);
  q->SetCachedUpdates(true);
  for (int opening = 0; opening < 2; ++opening) {
    q->Open();
    ASSERT_EQ(q->RecordCount(), 300);
    for (int id = 1; !q->Eof(); ++id, q->Next()) {
      ASSERT_EQ(q->FieldByName("ID").AsInteger(), id);
      EXPECT_EQ(q->FieldByName("NOME").AsString(), name_of(id)) << id;
      EXPECT_EQ(q->FieldByName("OBS").AsString(), obs_of(id)) << id;
    }
    ASSERT_TRUE(q->Locate("ID", Variant(5)));
    q->Edit();
    q->FieldByName("NOME").SetAsString("outro");
    q->Post();
    EXPECT_EQ(q->FieldByName("NOME").OldValue().AsString(), name_of(5));
    ASSERT_TRUE(q->Locate("ID", Variant(9)));
    EXPECT_EQ(q->FieldByName("NOME").AsString(), name_of(9));
    EXPECT_EQ(q->Lookup("OBS", {Variant(obs_of(250))}, "NOME").AsString(), name_of(250));
    q->Close();
  }
}

// The records of a fetch share the groups of values that other records
// hold byte for byte; a group place whose values differ from record to
// record (here the key's) keeps them in the records after its first ones,
// and a group with a boxed value (a BLOB) is the record's own. Every
// record reads its own values through the fields, a reader of every record
// and a bookmark; an edit, a delete and an insert change only their own
// record, a filter and the cache's revert see the values as fetched, and a
// second opening reads the same.
TEST_F(QueryTest, RecordsSharingGroupsOfValuesReadTheirOwnThroughEdits) {
  host->Execute("DELETE FROM NAVIR.T");
  const char* names[] = {"Porto de Santos", "Porto de Itajai", "Rio Grande do Sul"};
  const std::string foto("\x01\x00\x02", 3);
  auto ins = NewQuery(
      "INSERT INTO NAVIR.T (ID, NOME, VALOR, DATA, OBS, FOTO) "
      "VALUES (:ID, :NOME, :VALOR, :DATA, :OBS, :FOTO)");
  for (int id = 1; id <= 200; ++id) {
    ins->ParamByName("ID").SetAsInteger(id);
    ins->ParamByName("NOME").SetAsString(names[id % 3]);
    ins->ParamByName("VALOR").SetAsFloat(id % 2 != 0 ? 1.5 : 250.75);
    if (id % 5 == 0) {
      ins->ParamByName("DATA").Clear();
    } else {
      ins->ParamByName("DATA").SetAsDateTime(rtl::EncodeDate(2021, 3, id % 5).Value());
    }
    if (id % 6 == 0) {
      ins->ParamByName("OBS").SetAsMemo("observacao repetida");
    } else {
      ins->ParamByName("OBS").Clear();
    }
    if (id % 2 != 0) {
      ins->ParamByName("FOTO").SetAsBlob(foto);
    } else {
      ins->ParamByName("FOTO").Clear();
    }
    ins->ExecSQL();
  }
  // Each column and the table's column it reads: three groups of eight and
  // fewer, the first with the key.
  const std::vector<std::pair<std::string, std::string>> columns = {
      {"ID", "ID"},   {"NOME", "NOME"}, {"VALOR", "VALOR"}, {"DATA", "DATA"}, {"OBS", "OBS"},
      {"N1", "NOME"}, {"V1", "VALOR"},  {"D1", "DATA"},     {"N2", "NOME"},   {"V2", "VALOR"},
      {"D2", "DATA"}, {"O2", "OBS"},    {"N3", "NOME"},     {"V3", "VALOR"},  {"D3", "DATA"},
      {"O3", "OBS"},  {"FOTO", "FOTO"}, {"V4", "VALOR"}};
  std::string sql = "SELECT ";
  for (std::size_t i = 0; i < columns.size(); ++i)
    sql += (i == 0 ? "" : ", ") + columns[i].second + " " + columns[i].first;
  auto q = NewQuery(sql + " FROM NAVIR.T ORDER BY ID");
  TUpdateSQL update;  // the changes stay in the cache
  update.ModifySQL().SetText("UPDATE NAVIR.T SET NOME = :NOME WHERE ID = :OLD_ID");
  q->SetUpdateObject(&update);
  q->SetCachedUpdates(true);
  const auto fetched = [&](const std::string& column, int id) -> std::string {
    if (column == "ID") return std::to_string(id);
    if (column == "NOME") return names[id % 3];
    if (column == "VALOR") return id % 2 != 0 ? "1,5" : "250,75";
    if (column == "DATA") return id % 5 == 0 ? "<null>" : "0" + std::to_string(id % 5) + "/03/2021";
    if (column == "OBS") return id % 6 == 0 ? "observacao repetida" : "<null>";
    return id % 2 != 0 ? foto : "<null>";
  };
  const auto text = [](const TField& f) { return f.IsNull() ? "<null>" : f.AsString(); };
  // Every column of the current record against the values fetched for `id`.
  const auto expect_record = [&](int id) {
    ASSERT_EQ(q->FieldByName("ID").AsInteger(), id);
    for (const auto& [name, source] : columns)
      EXPECT_EQ(text(q->FieldByName(name)), fetched(source, id)) << "record " << id << ", " << name;
  };
  const auto go_to = [&](int id) { ASSERT_TRUE(q->Locate("ID", Variant(id))) << id; };

  for (int opening = 0; opening < 2; ++opening) {
    q->Open();
    ASSERT_EQ(q->RecordCount(), 200);
    std::vector<std::vector<Variant>> walked;
    for (int id = 1; !q->Eof(); ++id, q->Next()) {
      expect_record(id);
      walked.emplace_back();
      for (int i = 0; i < q->FieldCount(); ++i) walked.back().push_back(q->Fields(i).Value());
    }
    // A reader of every record reads what the walk read.
    std::vector<const TField*> all;
    for (int i = 0; i < q->FieldCount(); ++i) all.push_back(&q->Fields(i));
    const TDataSet::FieldReader reader(*q, all);
    std::size_t visited = 0;
    std::vector<Variant> values;
    q->ForEachRecord([&] {
      reader.Read(values);
      EXPECT_EQ(values, walked[visited]) << "record " << visited + 1;
      ++visited;
    });
    EXPECT_EQ(visited, 200u);

    // An edit changes its own record alone: record 40 holds the same
    // values as record 10 outside the key.
    go_to(10);
    const TBookmark ten = q->GetBookmark();
    q->Edit();
    q->FieldByName("NOME").SetAsString("editado");
    q->FieldByName("V2").SetAsFloat(9);
    q->Post();
    go_to(40);
    expect_record(40);
    q->GotoBookmark(ten);
    EXPECT_EQ(q->FieldByName("NOME").AsString(), "editado");
    EXPECT_EQ(q->FieldByName("V2").AsFloat(), 9.0);
    EXPECT_EQ(text(q->FieldByName("N1")), fetched("NOME", 10));
    EXPECT_EQ(q->FieldByName("NOME").OldValue().AsString(), fetched("NOME", 10));
    q->First();
    std::string read_by_bookmark;
    EXPECT_TRUE(
        q->ForRecord(ten, 9, [&] { read_by_bookmark = q->FieldByName("NOME").AsString(); }));
    EXPECT_EQ(read_by_bookmark, "editado");

    // A delete and an insert.
    go_to(20);
    q->Delete();
    q->Append();
    q->FieldByName("ID").SetAsInteger(1000);
    q->FieldByName("NOME").SetAsString("novo");
    q->Post();
    EXPECT_EQ(q->RecordCount(), 200);
    EXPECT_FALSE(q->Locate("ID", Variant(20)));
    go_to(50);
    expect_record(50);
    go_to(1000);
    EXPECT_EQ(q->FieldByName("NOME").AsString(), "novo");
    EXPECT_TRUE(q->FieldByName("N1").IsNull());

    // A filter on a column of a shared group: the records of the third
    // name, less the one deleted.
    q->SetFilter("N2 = 'Rio Grande do Sul'");
    q->SetFiltered(true);
    EXPECT_EQ(q->RecordCount(), 66);
    for (q->First(); !q->Eof(); q->Next()) expect_record(q->FieldByName("ID").AsInteger());
    q->SetFiltered(false);

    // The cache's revert brings every record back as fetched.
    q->CancelUpdates();
    ASSERT_EQ(q->RecordCount(), 200);
    q->First();
    for (int id = 1; !q->Eof(); ++id, q->Next()) expect_record(id);
    q->Close();
  }
}

// A reader of every record given only the values that are not Null gets
// them as Read gets them (a field listed twice at both places), and leaves
// out, where asked, the texts no longer than a bound and the numbers the
// same as the last one it gave, a Null between them or not; in records of
// 5, 11 and 23 values (their tags read byte by byte, as the 8 bytes that
// end with them, and in two words).
TEST_F(QueryTest, AReaderOfThePresentValuesGivesWhatReadGives) {
  host->Execute("DELETE FROM NAVIR.T");
  auto ins = NewQuery("INSERT INTO NAVIR.T (ID, NOME, VALOR) VALUES (:ID, :NOME, :VALOR)");
  for (int id = 1; id <= 24; ++id) {
    ins->ParamByName("ID").SetAsInteger(id);
    ins->ParamByName("NOME").SetValue(id % 4 == 0 ? Variant::Null()
                                                  : Variant(id == 7 ? "Porto de Santos" : "ab"));
    ins->ParamByName("VALOR").SetValue(id % 5 == 0 ? Variant::Null()
                                                   : Variant(id < 12    ? 3.5
                                                             : id == 13 ? 3.5
                                                                        : id));
    ins->ExecSQL();
  }
  for (const int extra : {0, 6, 18}) {
    std::string sql = "SELECT VALOR, ID, DATA, NOME";
    for (int k = 0; k < extra; ++k) {
      sql += k % 2 == 0 ? ", ID AS I" + std::to_string(k) : ", DATA AS D" + std::to_string(k);
    }
    auto q = NewQuery(sql + ", VALOR AS ULTIMO FROM NAVIR.T ORDER BY ID");
    q->Open();
    TField& nome = q->FieldByName("NOME");
    const std::vector<const TField*> fields = {&nome,   &q->FieldByName("VALOR"),
                                               &nome,   &q->FieldByName("DATA"),
                                               nullptr, &q->FieldByName("ULTIMO")};
    const TDataSet::FieldReader all(*q, fields);
    TDataSet::FieldReader present(*q, fields);
    TDataSet::FieldReader skipping(*q, fields);
    skipping.SkipTextsUpTo(0, 2);
    skipping.SkipRepeats(1);
    skipping.SkipRepeats(5);
    std::vector<Variant> values, read, skipped, last(fields.size());
    std::vector<std::size_t> given, given_skipping;
    int records = 0;
    q->ForEachRecord([&] {
      ++records;
      all.Read(values);
      present.ReadPresent(read, given);
      std::vector<std::size_t> expected;
      for (std::size_t i = 0; i < values.size(); ++i) {
        if (!values[i].IsNull()) expected.push_back(i);
      }
      std::vector<std::size_t> sorted = given;
      std::sort(sorted.begin(), sorted.end());
      ASSERT_EQ(sorted, expected) << extra << " " << records;
      for (const std::size_t i : given) EXPECT_EQ(read[i], values[i]) << records << " " << i;

      skipping.ReadPresent(skipped, given_skipping);
      expected.clear();
      for (const std::size_t i : sorted) {
        if (i == 0 && values[0].AsString().size() <= 2) continue;
        if (i == 1 || i == 5) {
          if (values[i] == last[i]) continue;
          last[i] = values[i];
        }
        expected.push_back(i);
      }
      std::sort(given_skipping.begin(), given_skipping.end());
      ASSERT_EQ(given_skipping, expected) << extra << " " << records;
      for (const std::size_t i : given_skipping) EXPECT_EQ(skipped[i], values[i]) << records;
    });
    EXPECT_EQ(records, 24);
    // 3.5 given once before 12, and again at 13 after 12.
    EXPECT_EQ(last[5].AsDouble(), 24);
  }
}

TEST_F(QueryTest, MasterDetailFollowsTheMastersRecord) {
  owner->Execute("CREATE TABLE NAVIR.ITEM (ID_T NUMBER(10), N NUMBER(3), DESCR VARCHAR2(10))");
  owner->Execute("INSERT INTO NAVIR.ITEM VALUES (1, 1, 'a')");
  owner->Execute("INSERT INTO NAVIR.ITEM VALUES (1, 2, 'b')");
  owner->Execute("INSERT INTO NAVIR.ITEM VALUES (2, 1, 'c')");
  auto master = NewQuery("SELECT ID FROM NAVIR.T ORDER BY ID", "Master");
  TDataSource source(master.get());
  auto detail = NewQuery("SELECT DESCR FROM NAVIR.ITEM WHERE ID_T = :ID ORDER BY N", "Detail");
  detail->SetDataSource(&source);
  master->Open();
  detail->Open();
  EXPECT_EQ(detail->RecordCount(), 2);
  EXPECT_EQ(detail->FieldByName("DESCR").AsString(), "a");
  master->Next();
  EXPECT_TRUE(detail->Active());
  EXPECT_EQ(detail->RecordCount(), 1);
  EXPECT_EQ(detail->FieldByName("DESCR").AsString(), "c");
  EXPECT_FALSE(detail->ParamByName("ID").Bound());
  // The master closing leaves the detail's rows.
  master->Close();
  EXPECT_EQ(detail->RecordCount(), 1);
  master->Open();
  EXPECT_EQ(detail->RecordCount(), 2);
  master.reset();  // the master may go first
  EXPECT_TRUE(detail->Active());
  EXPECT_EQ(source.DataSet(), nullptr);
  TDataSource own(detail.get());
  EXPECT_EQ(ErrorOf([&] { detail->SetDataSource(&own); }),
            "Detail: Circular datalinks are not allowed");
}

}  // namespace
}  // namespace db
