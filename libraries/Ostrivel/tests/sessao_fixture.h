// Library Ostrivel in the host's session on the reference database: a fresh
// copy of the demo database per test, opened as the host's user with the
// application role, the session's NLS settings and company 1, then the main
// unit's load block and DBSync on that connection. Errors that reach the
// application's handler are collected in errors_ instead of the error
// dialog. The forms' test fixtures derive from it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "vcl_test_support.h"

namespace ostrivel::testing {

// Writes the host's connection parameters (the test configuration's server,
// user, password and company) into the session rows that DBSync hands to
// Database1, as the host does before it calls DBSync.
void EscreveParametrosDoHost(engine::Connection& host);

class SessaoTest : public vcl::testing::VclTest {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  // LibExit, then the base's checks; a descendant frees its forms first.
  void TearDown() override;

  // Runs a statement on the host's connection and commits.
  void Exec(const std::string& sql);
  // The first value of a query on the host's connection ("" for null,
  // "<none>" without a row).
  std::string Value(const std::string& sql);
  // Every column of the first row of a query, each followed by '|'
  // ("<none>" without a row).
  std::string Linha(const std::string& sql);

  std::string path_;
  std::unique_ptr<engine::Connection> host;
  std::vector<std::string> errors_;
};

}  // namespace ostrivel::testing
