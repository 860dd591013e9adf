// A database file of its own per test (with OSTRIVEL_TEST_BACKEND=postgresql
// a database of the test cluster, made afresh per test), reachable through
// the alias TESTDB of a configuration file written for the test process,
// with the user NAVIR and its table NAVIR.T. `host` is a trusted connection of the default engine
// session, as the host program holds one; `Data_Base` is the first
// generation's database object on the alias.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "db/database.h"
#include "db/query.h"
#include "engine/engine.h"
#include "pg_cluster.h"
#include "test_util.h"

namespace db::testing {

inline constexpr const char* kPassword = "Segredo#1";

class EngineFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::filesystem::temp_directory_path() / ("ost_db_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    std::string config = (dir_ / "ostrivel.conf").string();
    std::string why;
    cluster_ =
        engine::testing::TestBackendIsServer() ? engine::testing::PgCluster::Shared(&why) : nullptr;
    std::string testdb =
        cluster_ ? cluster_->ServerConninfo("ost_db") : (dir_ / "test.db").string();
    std::ofstream(config) << "[databases]\nTESTDB = " << testdb << "\n";
    ::chmod(config.c_str(), 0600);
    ::setenv("OSTRIVEL_CONFIG", config.c_str(), 1);
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(dir_); }

  void SetUp() override {
    if (engine::testing::TestBackendIsServer() && !cluster_) {
      GTEST_SKIP() << "PostgreSQL is not installed here";
    }
    std::string path = (dir_ / "test.db").string();
    for (const char* suffix : {"", "-wal", "-shm", "-seq"}) std::filesystem::remove(path + suffix);
    if (cluster_) {
      cluster_->FreshDatabase("ost_db");
      path = cluster_->Conninfo("ost_db");
    }
    host = engine::Session::Default().OpenTrusted(path, "SYSTEM");
    host->Execute(std::string("CREATE USER NAVIR IDENTIFIED BY \"") + kPassword + "\"");
    // Made by NAVIR, whose table it is (a server checks the rights of a
    // user who logs on, as Data_Base does).
    owner = engine::Session::Default().Logon("TESTDB", "NAVIR", kPassword);
    owner->Execute(
        "CREATE TABLE NAVIR.T (ID NUMBER(10) NOT NULL PRIMARY KEY, NOME VARCHAR2(30), "
        "VALOR NUMBER(12,2), DATA DATE, OBS CLOB, FOTO BLOB)");
    owner->Execute("INSERT INTO NAVIR.T (ID, NOME, VALOR) VALUES (1, 'Um', 1.5)");
    owner->Execute("INSERT INTO NAVIR.T (ID, NOME, VALOR) VALUES (2, 'Dois', 2)");
    database = std::make_unique<TDatabase>();
    database->SetName("Database1");
    database->SetDatabaseName("Data_Base");
    database->SetDriverName("ORACLE");
    database->Params().Add("SERVER NAME=TESTDB");
    database->Params().Add("USER NAME=NAVIR");
    database->Params().Add(std::string("PASSWORD=") + kPassword);
    database->Params().Add("ENABLE INTEGERS=FALSE");
  }
  void TearDown() override {
    database.reset();
    owner.reset();
    host.reset();
  }

  // A query on "Data_Base" (spelled another way, as the statements do).
  std::unique_ptr<TQuery> NewQuery(const std::string& sql, const char* name = "Q") {
    auto q = std::make_unique<TQuery>();
    q->SetName(name);
    q->SetDatabaseName("data_base");
    q->SQL().SetText(sql);
    return q;
  }

  // A value of the host's view of the table.
  std::string HostValue(const std::string& sql) {
    auto cursor = host->Query(sql);
    if (!cursor->Next()) return "<none>";
    return engine::ValueToText(cursor->Get(0), host->Nls());
  }

  static inline std::filesystem::path dir_;
  static inline engine::testing::PgCluster* cluster_ = nullptr;
  std::unique_ptr<engine::Connection> host;
  // NAVIR logged on: what makes the user's tables.
  std::unique_ptr<engine::Connection> owner;
  std::unique_ptr<TDatabase> database;
};

}  // namespace db::testing
