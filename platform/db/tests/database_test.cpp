// The first generation's database object: finding it by name, connecting
// by itself or through an attached handle, transactions, closing its
// datasets, and the password kept out of every error text.
#include "engine_fixture.h"

namespace db {
namespace {

using testing::ErrorOf;
using testing::kPassword;

class DatabaseTest : public testing::EngineFixture {};

TEST_F(DatabaseTest, NameErrors) {
  auto q = NewQuery("SELECT 1 FROM DUAL");
  q->SetDatabaseName("NADA");
  EXPECT_EQ(ErrorOf([&] { q->Open(); }), "Q: Unknown database. Alias: NADA");
  q->SetDatabaseName("");
  EXPECT_EQ(ErrorOf([&] { q->Open(); }), "Q: Database name missing");
  TDatabase other;
  EXPECT_EQ(ErrorOf([&] { other.SetDatabaseName("DATA_BASE"); }),
            "Duplicate database name 'DATA_BASE'");
  EXPECT_EQ(ErrorOf([&] { database->StartTransaction(); }),
            "Database1: Cannot perform this operation on a closed database");
}

TEST_F(DatabaseTest, AQueryConnectsTheDatabaseFromItsParamsAndAfterConnectRuns) {
  int after_connect = 0;
  database->AfterConnect = [&](TCustomConnection& c) {
    ++after_connect;
    EXPECT_TRUE(c.Connected());
  };
  auto q = NewQuery("select user \"USER\" from dual");
  q->Open();
  EXPECT_TRUE(database->Connected());
  EXPECT_EQ(after_connect, 1);
  EXPECT_EQ(q->FieldByName("USER").AsString(), "NAVIR");
  // Closing the database closes its datasets; the next open connects again.
  database->Close();
  EXPECT_FALSE(q->Active());
  q->Open();
  EXPECT_EQ(after_connect, 2);
}

TEST_F(DatabaseTest, AfterConnectRunsItsStatementsOnTheNewConnection) {
  // The handler's own query reaches the database being connected; its
  // error reaches the code whose open triggered the connect.
  bool fail = false;
  database->AfterConnect = [&](TCustomConnection&) {
    auto q = NewQuery(fail ? "SET ROLE NAVIR_NADA IDENTIFIED BY x"
                           : "ALTER SESSION SET NLS_DATE_FORMAT = 'DD/MM/YYYY'");
    q->ExecSQL();
  };
  auto q = NewQuery("SELECT TO_CHAR(TO_DATE('03/04/2021', 'DD/MM/YYYY')) D FROM DUAL");
  q->Open();
  EXPECT_EQ(q->FieldByName("D").AsString(), "03/04/2021");
  database->Close();
  fail = true;
  std::string error = ErrorOf([&] { q->Open(); });
  EXPECT_EQ(error.substr(0, 4), "ORA-") << error;
  EXPECT_FALSE(q->Active());
}

TEST_F(DatabaseTest, BlocksTakeTheirParamsAndGiveBackOutputs) {
  try {
    host->Execute("BEGIN NULL; END;");
  } catch (const engine::Error&) {
    GTEST_SKIP() << "engine: PL/SQL blocks are not available yet";
  }
  auto q = NewQuery("BEGIN :dobro := :empresa * 2; END;");
  q->ParamByName("empresa").SetAsFloat(1.5);
  q->ParamByName("dobro").SetDataType(ftFloat);
  q->ParamByName("dobro").SetParamType(ptOutput);
  q->ExecSQL();
  EXPECT_EQ(q->ParamByName("dobro").AsFloat(), 3);
}

TEST_F(DatabaseTest, AttachingAHandleOfTheSessionRunsNoAfterConnect) {
  int after_connect = 0;
  database->AfterConnect = [&](TCustomConnection&) { ++after_connect; };
  engine::Session& foreign = engine::Session::Find("Other") ? *engine::Session::Find("Other")
                                                            : engine::Session::Create("Other");
  auto stranger = foreign.Logon("TESTDB", "NAVIR", kPassword);
  EXPECT_EQ(ErrorOf([&] { database->SetHandle(stranger.get()); }),
            "Database handle owned by a different session");
  EXPECT_FALSE(database->Connected());

  // The host's handle: its uncommitted work is this database's work.
  host->StartTransaction();
  host->Execute("INSERT INTO NAVIR.T (ID, NOME) VALUES (3, 'Tres')");
  database->SetHandle(host.get());
  EXPECT_TRUE(database->Connected());
  EXPECT_EQ(database->Handle(), host.get());
  auto q = NewQuery("SELECT NOME FROM NAVIR.T WHERE ID = 3");
  q->Open();
  EXPECT_EQ(q->FieldByName("NOME").AsString(), "Tres");
  EXPECT_EQ(after_connect, 0);
  EXPECT_TRUE(database->InTransaction());

  // Detaching leaves the host's handle alive.
  database->SetHandle(nullptr);
  EXPECT_FALSE(database->Connected());
  EXPECT_FALSE(q->Active());
  host->Rollback();
  EXPECT_EQ(HostValue("SELECT COUNT(*) FROM NAVIR.T"), "2");
}

TEST_F(DatabaseTest, TransactionsOfTheConnection) {
  database->Open();
  EXPECT_FALSE(database->InTransaction());
  database->StartTransaction();
  EXPECT_EQ(ErrorOf([&] { database->StartTransaction(); }), "Transaction already active");
  auto ins = NewQuery("INSERT INTO NAVIR.T (ID, NOME) VALUES (:ID, :NOME)");
  ins->ParamByName("id").SetAsInteger(5);
  ins->ParamByName("nome").SetAsString("Cinco");
  ins->ExecSQL();
  EXPECT_EQ(ins->RowsAffected(), 1);
  EXPECT_EQ(HostValue("SELECT COUNT(*) FROM NAVIR.T"), "2");
  database->Rollback();
  EXPECT_FALSE(database->InTransaction());
  database->StartTransaction();
  ins->ExecSQL();
  database->Commit();
  EXPECT_EQ(HostValue("SELECT NOME FROM NAVIR.T WHERE ID = 5"), "Cinco");
}

TEST_F(DatabaseTest, ThePasswordNeverReachesAnErrorText) {
  database->Params().SetValues("PASSWORD", "wrong-" + std::string(kPassword));
  std::string logon = ErrorOf([&] { database->Open(); });
  EXPECT_EQ(logon, "ORA-01017: invalid username/password; logon denied");

  // An engine text that would carry the password gets it masked.
  database->Params().SetValues("PASSWORD", kPassword);
  auto q = NewQuery(std::string("SELECT \"") + kPassword + "\" FROM DUAL");
  try {
    q->Open();
    FAIL() << "the statement should fail";
  } catch (const rtl::EDBEngineError& e) {
    EXPECT_EQ(e.ErrorCode(), 904);
    EXPECT_EQ(e.Message().find(kPassword), std::string::npos) << e.Message();
    EXPECT_EQ(e.EngineText().find(kPassword), std::string::npos);
    EXPECT_NE(e.Message().find("********"), std::string::npos) << e.Message();
  }
}

}  // namespace
}  // namespace db
