// The first generation's query and update object.
//
// TQuery runs its statement on the database object named by DatabaseName
// (connecting it from its Params when it is not connected). Its fields are
// typed as the first generation's engine types Oracle columns with integers
// and BCD off: every NUMBER a float field, VARCHAR2 and CHAR text fields of
// their size, DATE a date-time field, BLOB and CLOB blob and memo fields. It
// can be edited only with cached updates and an update object (or an
// OnUpdateRecord handler), which writes each changed record at
// ApplyUpdates.
//
// TUpdateSQL holds the insert, modify and delete statements of a query;
// applying one kind binds ":FIELD" to the record's new value and
// ":OLD_FIELD" to its old one. A kind without a statement, or whose
// statement is only a comment, writes nothing and counts as done (such
// changes stay in memory); a DML statement that changes no row or several
// raises "Update failed". Applying a modify statement of the plain form
// "UPDATE table SET COLUMN = :FIELD, ... WHERE condition" writes only the
// columns whose field the record changed, each on the condition that the
// column still holds the field's old value (or already the new one): when
// another session changed it since it was read the update refuses ("Couldn't perform the edit
// because another user changed the record.") and writes nothing.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "db/database.h"
#include "db/sql_dataset.h"
#include "db/strings.h"

namespace db {

class TUpdateSQL;

class TQuery : public TCustomSQLDataSet {
 public:
  TQuery() = default;
  ~TQuery() override;

  const std::string& DatabaseName() const { return database_name_; }
  void SetDatabaseName(std::string name);
  const std::string& SessionName() const { return session_name_; }
  void SetSessionName(std::string name);
  // The database object of that name; UnknownDatabase when there is none.
  TDatabase& Database() const;

  TUpdateSQL* UpdateObject() const { return update_object_; }
  void SetUpdateObject(TUpdateSQL* update_object);

 protected:
  TCustomConnection& Connection() override;
  TFieldDef DescribeColumn(const engine::ColumnDesc& column) const override;
  bool CanModifyData() const override;
  void ApplyRecord(TUpdateKind kind) override;

 private:
  friend class TUpdateSQL;
  std::string database_name_;
  std::string session_name_ = "Default";
  TUpdateSQL* update_object_ = nullptr;
};

class TUpdateSQL {
 public:
  TUpdateSQL();
  ~TUpdateSQL();
  TUpdateSQL(const TUpdateSQL&) = delete;
  TUpdateSQL& operator=(const TUpdateSQL&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  TStrings& InsertSQL() { return sql_[ukInsert]; }
  TStrings& ModifySQL() { return sql_[ukModify]; }
  TStrings& DeleteSQL() { return sql_[ukDelete]; }
  TStrings& SQL(TUpdateKind kind) { return sql_[kind]; }
  TQuery* DataSet() const { return dataset_; }
  void SetDataSet(TQuery* dataset) { dataset_ = dataset; }

  // SetParams and ExecSQL for the dataset's record being applied (or the
  // current one); nothing for an empty statement or one that is only a
  // comment.
  void Apply(TUpdateKind kind);
  // Binds each param from the record: ":NAME" the new value of field NAME,
  // ":OLD_NAME" its old value. Params without a field keep their value.
  void SetParams(TUpdateKind kind);
  // Runs the statement of `kind`.
  void ExecSQL(TUpdateKind kind);
  // The query that runs the statement of `kind` on the dataset's database.
  TQuery& Query(TUpdateKind kind);

 private:
  std::string name_;
  TQuery* dataset_ = nullptr;
  std::array<TStrings, 3> sql_;
  std::array<std::unique_ptr<TQuery>, 3> queries_;
  std::array<std::uint64_t, 3> synced_{~0ull, ~0ull, ~0ull};
};

}  // namespace db
