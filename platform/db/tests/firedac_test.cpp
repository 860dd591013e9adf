// The second generation: its own connection (separate session and
// transaction, after-connect on every connect), the type mapping by
// precision and scale, and the INSERT, UPDATE and DELETE generated from the
// update table and the provider flags.
#include "db/firedac.h"

#include "db/client_dataset.h"
#include "engine_fixture.h"

namespace db {
namespace {

using testing::ErrorOf;
using testing::kPassword;

class FireDacTest : public testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    connection.SetName("DBXConnection");
    connection.Params().Add("Database=TESTDB");
    connection.Params().Add("User_Name=NAVIR");
    connection.Params().Add(std::string("Password=") + kPassword);
    connection.Params().Add("DEFAULT COMPANY=1");
  }
  void TearDown() override {
    query.reset();
    connection.Close();
    EngineFixture::TearDown();
  }
  TFDQuery& Query(const std::string& sql) {
    query = std::make_unique<TFDQuery>();
    query->SetName("MainTable");
    query->SetConnection(&connection);
    query->SQL().SetText(sql);
    return *query;
  }
  // The flags the list forms set after open: the keys find the row, the
  // display-only columns are neither written nor required.
  static void SetFlags(TDataSet& ds, const std::vector<std::string>& keys,
                       const std::vector<std::string>& display_only) {
    for (int i = 0; i < ds.FieldCount(); ++i) {
      TField& f = ds.Fields(i);
      TProviderFlags flags = f.ProviderFlags();
      if (std::find(keys.begin(), keys.end(), f.FieldName()) != keys.end()) {
        flags = {pfInUpdate, pfInWhere, pfInKey};
      } else {
        flags.Exclude(pfInWhere);
      }
      f.SetProviderFlags(flags);
    }
    for (const std::string& name : display_only) {
      ds.FieldByName(name).SetProviderFlags({});
      ds.FieldByName(name).SetRequired(false);
    }
  }

  TFDConnection connection;
  std::unique_ptr<TFDQuery> query;
};

TEST_F(FireDacTest, ConnectsWithItsParamsAndRunsAfterConnectEveryTime) {
  int after_connect = 0;
  connection.AfterConnect = [&](TCustomConnection&) { ++after_connect; };
  EXPECT_FALSE(connection.IsOpenOn("TESTDB", "NAVIR"));
  TFDQuery& q = Query("select user \"USER\" from dual");
  q.Open();
  EXPECT_EQ(q.FieldByName("USER").AsString(), "NAVIR");
  EXPECT_TRUE(connection.IsOpenOn("testdb", "navir"));
  EXPECT_FALSE(connection.IsOpenOn("TESTDB", "OUTRO"));
  connection.Close();
  EXPECT_FALSE(q.Active());
  connection.Open();
  EXPECT_EQ(after_connect, 2);
  EXPECT_NE(connection.Handle(), nullptr);
  EXPECT_EQ(&connection.Handle()->GetSession(), engine::Session::Find("FireDAC"));

  TFDQuery orphan;
  orphan.SetName("query");
  orphan.SQL().SetText("SELECT 1 FROM DUAL");
  EXPECT_EQ(ErrorOf([&] { orphan.Open(); }), "query: Connection is not defined");
  connection.Params().SetValues("Password", "errada");
  connection.Close();
  EXPECT_EQ(ErrorOf([&] { connection.Open(); }),
            "ORA-01017: invalid username/password; logon denied");
}

TEST_F(FireDacTest, ItsTransactionIsSeparateFromTheFirstGeneration) {
  auto first = NewQuery("SELECT COUNT(*) N FROM NAVIR.T");
  connection.StartTransaction();
  TFDQuery& ins = Query("INSERT INTO NAVIR.T (ID, NOME) VALUES (:ID, :NOME)");
  ins.ParamByName("ID").SetAsInteger(9);
  ins.ParamByName("NOME").SetAsString("Nove");
  ins.ExecSQL();
  EXPECT_TRUE(connection.InTransaction());
  first->Open();
  EXPECT_EQ(first->FieldByName("N").AsInteger(), 2);
  EXPECT_FALSE(database->InTransaction());
  connection.Commit();
  first->Close();
  first->Open();
  EXPECT_EQ(first->FieldByName("N").AsInteger(), 3);
}

TEST_F(FireDacTest, NumbersMapByPrecisionAndScaleAndDatesAreTimeStamps) {
  owner->Execute(
      "CREATE TABLE NAVIR.TIPOS (A NUMBER(2), B NUMBER(4), C NUMBER(8), D NUMBER(10), "
      "E NUMBER(12,2), F NUMBER, G DATE, H VARCHAR2(5) NOT NULL)");
  owner->Execute(
      "INSERT INTO NAVIR.TIPOS VALUES (12, 1234, 12345678, 1234567890, 1.25, 0.5, SYSDATE, 'x')");
  TFDQuery& q = Query("SELECT T.*, SUM(A) OVER () S FROM NAVIR.TIPOS T");
  q.Open();
  const std::pair<const char*, TFieldType> expected[] = {
      {"A", ftShortint}, {"B", ftSmallint},  {"C", ftInteger}, {"D", ftFMTBcd}, {"E", ftFloat},
      {"F", ftFloat},    {"G", ftTimeStamp}, {"H", ftString},  {"S", ftFloat}};
  for (auto [name, type] : expected) {
    EXPECT_EQ(q.FieldByName(name).DataType(), type) << name;
  }
  EXPECT_EQ(q.FieldByName("A").AsInteger(), 12);
  EXPECT_EQ(q.FieldByName("D").AsString(), "1234567890");
  EXPECT_EQ(q.FieldByName("E").AsString(), "1,25");
  EXPECT_TRUE(q.FieldByName("H").Required());
  EXPECT_FALSE(q.FieldByName("A").Required());
}

TEST_F(FireDacTest, GeneratedStatementsFollowTheProviderFlags) {
  TFDQuery& q =
      Query("SELECT T.ID, T.NOME, T.VALOR, 'Nº ' || T.ID DESCRICAO FROM NAVIR.T T ORDER BY T.ID");
  q.SetCachedUpdates(true);
  q.UpdateOptions().UpdateTableName = "NAVIR.T";
  q.AfterOpen = [](TDataSet& ds) { SetFlags(ds, {"ID"}, {"DESCRICAO"}); };
  q.Open();
  EXPECT_EQ(q.FieldByName("DESCRICAO").ProviderFlags(), TProviderFlags{});
  EXPECT_EQ(q.FieldByName("ID").ProviderFlags(), (TProviderFlags{pfInUpdate, pfInWhere, pfInKey}));

  // Someone else changes NOME meanwhile: an UPDATE writes only what this
  // record changed, found by its key alone.
  host->Execute("UPDATE NAVIR.T SET NOME = 'Outro' WHERE ID = 1");
  q.Edit();
  q.FieldByName("VALOR").SetAsFloat(9.5);
  q.FieldByName("DESCRICAO").SetAsString("tela");
  q.Post();
  q.Append();
  q.FieldByName("ID").SetAsInteger(3);
  q.FieldByName("NOME").SetAsString("Tres");
  q.FieldByName("DESCRICAO").SetAsString("não é coluna");
  q.Post();
  q.Locate("ID", Variant(2));
  q.Delete();
  EXPECT_EQ(HostValue("SELECT COUNT(*) FROM NAVIR.T"), "2");
  q.ApplyUpdates();
  q.CommitUpdates();
  EXPECT_EQ(HostValue("SELECT NOME || '/' || VALOR FROM NAVIR.T WHERE ID = 1"), "Outro/9.5");
  EXPECT_EQ(HostValue("SELECT NOME FROM NAVIR.T WHERE ID = 3"), "Tres");
  EXPECT_EQ(HostValue("SELECT COUNT(*) FROM NAVIR.T WHERE ID = 2"), "0");

  // Someone else changes VALOR, which this record changes as well: its
  // old value is in the condition, and the save refuses, writing nothing.
  host->Execute("UPDATE NAVIR.T SET VALOR = 7 WHERE ID = 1");
  ASSERT_TRUE(q.Locate("ID", Variant(1)));
  q.Edit();
  q.FieldByName("VALOR").SetAsFloat(8);
  q.Post();
  EXPECT_EQ(ErrorOf([&] { q.ApplyUpdates(); }),
            "MainTable: Couldn't perform the edit because another user changed the record.");
  EXPECT_EQ(HostValue("SELECT VALOR FROM NAVIR.T WHERE ID = 1"), "7");
}

TEST_F(FireDacTest, ApplyRaisesTheFirstFailureWithTheCacheIntact) {
  TFDQuery& q = Query("SELECT ID, NOME FROM NAVIR.T ORDER BY ID");
  q.SetCachedUpdates(true);
  q.Open();
  SetFlags(q, {"ID"}, {});
  q.Edit();
  q.FieldByName("NOME").SetAsString("Mudou");
  q.Post();
  q.Append();
  q.FieldByName("ID").SetAsInteger(2);
  q.Post();
  connection.StartTransaction();
  std::string error = ErrorOf([&] { q.ApplyUpdates(); });
  connection.Rollback();
  EXPECT_EQ(error.substr(0, 10), "ORA-00001:") << error;
  EXPECT_TRUE(q.UpdatesPending());
  EXPECT_EQ(HostValue("SELECT NOME FROM NAVIR.T WHERE ID = 1"), "Um");

  // A row that no longer matches its key is a failure too.
  q.CancelUpdates();
  host->Execute("DELETE FROM NAVIR.T WHERE ID = 1");
  q.First();
  q.Edit();
  q.FieldByName("NOME").SetAsString("Sumiu");
  q.Post();
  EXPECT_EQ(ErrorOf([&] { q.ApplyUpdates(); }),
            "MainTable: [FireDAC][DApt]-400. Update command updated [0] instead of [1] record.");
}

TEST_F(FireDacTest, WithoutCachedUpdatesAPostWritesAtOnceFoundByAllWhereFields) {
  host->Execute("UPDATE NAVIR.T SET VALOR = NULL WHERE ID = 2");
  TFDQuery& q = Query("SELECT ID, NOME, VALOR FROM NAVIR.T WHERE ID = 2");
  q.Open();
  q.Edit();
  q.FieldByName("NOME").SetAsString("Dois!");
  q.Post();  // WHERE ID = :OLD_1 AND NOME = :OLD_2 AND VALOR IS NULL
  EXPECT_EQ(HostValue("SELECT NOME FROM NAVIR.T WHERE ID = 2"), "Dois!");
  q.FieldByName("ID").SetProviderFlags({pfInWhere});
  q.Append();
  q.FieldByName("ID").SetAsInteger(8);
  q.FieldByName("NOME").SetAsString("Oito");
  EXPECT_EQ(ErrorOf([&] { q.Post(); }),
            "ORA-01400: cannot insert NULL into (\"NAVIR\".\"T\".\"ID\")");
  EXPECT_EQ(q.State(), dsInsert);
}

TEST_F(FireDacTest, AClientDataSetReadsEveryRowThroughAProvider) {
  // As the search dialog reads: each open fetches the rows anew.
  TFDQuery& q = Query("SELECT ID, NOME, ROWID FROM NAVIR.T ORDER BY ID");
  TDataSetProvider provider(&q);
  TClientDataSet rows;
  rows.SetProvider(&provider);
  rows.Open();
  EXPECT_EQ(rows.RecordCount(), 2);
  EXPECT_FALSE(q.Active());
  EXPECT_EQ(rows.FieldByName("ID").DataType(), ftFMTBcd);
  EXPECT_EQ(rows.Fields(2).FieldName(), "ROWID");
  rows.Close();
  host->Execute("INSERT INTO NAVIR.T (ID, NOME) VALUES (3, 'Tres')");
  rows.Open();
  rows.Last();
  EXPECT_EQ(rows.FieldByName("NOME").AsString(), "Tres");
}

TEST_F(FireDacTest, AQueryForgetsAConnectionDestroyedBeforeIt) {
  TFDQuery q;
  q.SetName("query");
  q.SQL().SetText("SELECT NOME FROM NAVIR.T WHERE ID = 2");
  auto first = std::make_unique<TFDConnection>();
  first->Params().Assign(connection.Params());
  q.SetConnection(first.get());
  q.Open();
  EXPECT_EQ(q.Fields(0).AsString(), "Dois");
  first.reset();
  EXPECT_FALSE(q.Active());
  EXPECT_EQ(q.GetConnection(), nullptr);
  EXPECT_EQ(ErrorOf([&] { q.Open(); }), "query: Connection is not defined");

  // Bound anew, it runs on the new connection; a query freed first leaves
  // nothing behind in its connection.
  auto second = std::make_unique<TFDConnection>();
  second->Params().Assign(connection.Params());
  q.SetConnection(second.get());
  q.Open();
  EXPECT_EQ(q.Fields(0).AsString(), "Dois");
  {
    TFDQuery gone;
    gone.SetConnection(second.get());
  }
  second.reset();
  EXPECT_EQ(q.GetConnection(), nullptr);
}

}  // namespace
}  // namespace db
