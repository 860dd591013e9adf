#include "db_test_support.h"

namespace vcl::testing {

void DbTest::SetUp() {
  VclTest::SetUp();
  connection_ = engine::Session::Default().OpenTrusted(":memory:", "SYSTEM");
  Exec("CREATE USER NAVIR IDENTIFIED BY Navir#1");
  database_ = std::make_unique<db::TDatabase>();
  database_->SetDatabaseName("Data_Base");
  database_->SetHandle(connection_.get());
}

void DbTest::TearDown() {
  // The forms go first: their handlers name the test's locals.
  Application().DestroyComponents();
  queries_.clear();
  updates_.clear();
  database_.reset();
  connection_.reset();
  VclTest::TearDown();
}

void DbTest::Exec(const std::string& sql) { connection_->Execute(sql); }

db::TQuery& DbTest::Query(const std::string& sql, const std::string& table) {
  auto query = std::make_unique<db::TQuery>();
  query->SetName("Q" + std::to_string(queries_.size() + 1));
  query->SetDatabaseName("Data_Base");
  query->SQL().SetText(sql);
  query->SetCachedUpdates(true);
  if (!table.empty()) {
    // The columns are known once the query opened: write every one of them.
    query->Open();
    std::string columns, values, sets;
    for (int i = 0; i < query->FieldCount(); ++i) {
      const std::string& name = query->Fields(i).FieldName();
      columns += (i ? ", " : "") + name;
      values += (i ? ", :" : ":") + name;
      if (name != "ID") sets += (sets.empty() ? "" : ", ") + name + " = :" + name;
    }
    query->Close();
    auto update = std::make_unique<db::TUpdateSQL>();
    update->InsertSQL().SetText("INSERT INTO " + table + " (" + columns + ") VALUES (" + values +
                                ")");
    update->ModifySQL().SetText("UPDATE " + table + " SET " + sets + " WHERE ID = :OLD_ID");
    update->DeleteSQL().SetText("DELETE FROM " + table + " WHERE ID = :OLD_ID");
    query->SetUpdateObject(update.get());
    updates_.push_back(std::move(update));
  }
  queries_.push_back(std::move(query));
  return *queries_.back();
}

std::string DbTest::Scalar(const std::string& sql) {
  auto cursor = connection_->Query(sql);
  if (!cursor->Next()) return "(no row)";
  engine::Value v = cursor->Get(0);
  if (v.IsNull()) return "(null)";
  switch (v.Type()) {
    case engine::ValueType::kInteger:
      return std::to_string(v.AsInteger());
    case engine::ValueType::kText:
      return v.AsText();
    default:
      return std::to_string(v.AsFloat());
  }
}

}  // namespace vcl::testing
