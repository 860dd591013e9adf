// The bridge database with what the record bases need: the users' rights
// behind the session package's get_NO_INSERT, get_NO_UPDATE and
// get_NO_DELETE, and a small table NAVIR.TESTE_REGISTRO (ID key, NOME) with
// rows 1 "Alfa" and 2 "Beta". Database1 is attached to the host's
// connection; errors that reach the application's handler are collected.
//
// TF_ListaTeste is a list on that table with a data grid; TF_RegistroTeste
// a record form with edit boxes bound to a data source given to it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "C_DetailGrid5.h"
#include "C_EntryGrid5.h"
#include "bridge_fixture.h"
#include "vcl/dbctrls.h"
#include "vcl/dbgrids.h"

namespace framework::testing {

class TF_ListaTeste : public TF_EntryGrid5 {
 public:
  TF_ListaTeste();
  const char* ClassName() const override { return "TF_ListaTeste"; }
  vcl::TDBGrid* DBGrid1;
};

class TF_RegistroTeste : public TF_DetailGrid5 {
 public:
  explicit TF_RegistroTeste(db::TDataSource* source);
  const char* ClassName() const override { return "TF_RegistroTeste"; }
  vcl::TDBEdit* E_ID;
  vcl::TDBEdit* E_NOME;
  vcl::TDBGrid* DBGrid1;
  int shows = 0;
};

class RecordsTest : public BridgeTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Sets the host user's rights row (nullopt: a null column); without a
  // call the user has no row, which the package answers with nulls.
  void Rights(std::optional<int> no_insert, std::optional<int> no_update,
              std::optional<int> no_delete);
  // The rows of NAVIR.TESTE_REGISTRO as "ID:NOME;..." in ID order.
  std::string Rows();
  std::vector<std::string> errors_;
};

}  // namespace framework::testing
