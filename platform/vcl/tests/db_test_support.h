// A small in-memory database for the data-aware controls' tests: the
// engine's database opened in memory, the database object "Data_Base" on
// it, and queries with cached updates written by an update object.
#pragma once

#include <memory>
#include <string>

#include "db/database.h"
#include "db/query.h"
#include "engine/engine.h"
#include "vcl_test_support.h"

namespace vcl::testing {

class DbTest : public VclTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Runs a statement on the database.
  void Exec(const std::string& sql);
  // A query on "Data_Base" owned by the fixture, with cached updates and,
  // when `table` is given, an update object writing ID-keyed rows of it
  // (every field but ID, by the old ID).
  db::TQuery& Query(const std::string& sql, const std::string& table = "");
  // One value of the database (first column of the first row) as text.
  std::string Scalar(const std::string& sql);

  std::unique_ptr<engine::Connection> connection_;
  std::unique_ptr<db::TDatabase> database_;

 private:
  std::vector<std::unique_ptr<db::TUpdateSQL>> updates_;
  std::vector<std::unique_ptr<db::TQuery>> queries_;
};

}  // namespace vcl::testing
