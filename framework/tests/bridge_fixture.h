// A small database of the host per test, made here: the session, selection,
// configuration, company, entity, category and inconsistency tables, a
// sequence, the role NAVIR_USER, and small stand-ins of the host's packages
// (company, NLS settings, error texts, inconsistencies) that log their
// calls in NAVIR.LOG_TESTE. The configuration file of the test process
// names the database as alias TESTDB and holds the library's role password.
// With OSTRIVEL_TEST_BACKEND=postgresql the database is one of the test
// cluster (pg_cluster.h, as the demo database's fixtures have it), made
// afresh per test.
//
// `host` is the host's trusted connection (user NAVIR) in the engine's
// default session; the data module is created as the load block creates it.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "U_DataModule_Library.h"
#include "engine/engine.h"
#include "pg_cluster.h"
#include "vcl_test_support.h"

namespace framework::testing {

// The text of the error `f` raises, or "<no error>".
inline std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "<no error>";
}

// The first value of a query on `connection` as text ("<none>" without a row).
std::string FirstValue(engine::Connection& connection, const std::string& sql);

inline constexpr const char* kUserPassword = "Navir#2024";
inline constexpr const char* kRolePassword = "ROLE2024PASSWORDABCDEFGHIJKLM";

class BridgeTest : public vcl::testing::VclTest {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Runs statements on the host's connection.
  void Exec(const std::string& sql);
  // The first value of a query on the host's connection as text ("<none>"
  // without a row).
  std::string HostValue(const std::string& sql);
  // Attaches Database1 to the host's handle, as DBSync does.
  void Attach();
  // The database user and password written into Database1's parameters so
  // that it connects by itself.
  void UseOwnConnection();

  static std::filesystem::path Dir() { return dir_; }
  static inline std::filesystem::path dir_;
  // The test cluster on the server backend, else null.
  static inline engine::testing::PgCluster* cluster_ = nullptr;
  std::unique_ptr<engine::Connection> host;
};

}  // namespace framework::testing
