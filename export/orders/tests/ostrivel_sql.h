// What ostrivel-sql prints for a statement, for the runs through the host.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "fixture.h"

namespace orders::testing {

// The user the tests' shell runs as: NAVIR on the file; on a server the
// shell's user is that user's own login, whose password the test cluster
// keeps in no password file, so the administrator's own open (SYSTEM), which
// reads the same rows (every name the tests write is qualified).
inline const char* ShellUser() { return database::testing::OnServer() ? "SYSTEM" : "NAVIR"; }

// The rows of `sql` as ostrivel-sql prints them to the NAVIR user: the
// column names, then one line per row, columns separated by tabs.
inline std::string Sql(const std::string& db, const std::string& sql) {
  const std::filesystem::path script =
      std::filesystem::path(database::testing::TestDirectory()) / "consulta.sql";
  std::FILE* f = std::fopen(script.c_str(), "w");
  std::fputs((sql + ";\n").c_str(), f);
  std::fclose(f);
  const std::string command = std::string("'") + OST_SQL_PATH + "' --user " + ShellUser() + " '" +
                              db + "' '" + script.string() + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> saida(popen(command.c_str(), "r"), pclose);
  std::string texto;
  char bloco[512];
  while (std::fgets(bloco, sizeof bloco, saida.get()) != nullptr) texto += bloco;
  return texto;
}

}  // namespace orders::testing
