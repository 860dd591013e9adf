// The second generation's connection and query.
//
// TFDConnection logs on by itself with its Params "Database" (the server
// alias), "User_Name" and "Password" plus further name=value pairs, in an
// engine session of its own ("FireDAC"): its connection and transaction are
// separate from the first generation's. AfterConnect runs after every
// connect. The parameter list lives only in memory; the password never
// appears in an error text.
//
// TFDQuery runs on such a connection (connecting it when needed), and
// forgets it when the connection is destroyed first, as a component
// reference does: it then has no connection until one is set. Its
// fields follow the second generation's type mapping: NUMBER with a scale of
// 1 to 38 (or unconstrained) a float field, NUMBER(p,0) a signed 8-bit
// (p 0-2), 16-bit (3-4) or 32-bit (5-8) integer field and a BCD field above;
// DATE a time stamp; VARCHAR2 / CHAR text, BLOB blob, CLOB memo. It can be
// edited with or without cached updates; its INSERT, UPDATE and DELETE are
// generated from UpdateOptions().UpdateTableName and the fields' provider
// flags: written columns are the fields in update (only those that changed
// for an UPDATE, only those with a value for an INSERT), the row is found by
// the fields in key, else by the fields in where; an UPDATE also requires
// each column it writes to hold the field's old value (or already the new
// one), and refuses when another session changed it since it was read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "db/sql_dataset.h"
#include "rtl/string_list.h"

namespace db {

class TFDQuery;

class TFDConnection : public TCustomConnection {
 public:
  TFDConnection() = default;
  ~TFDConnection() override;

  const std::string& ConnectionName() const { return connection_name_; }
  void SetConnectionName(std::string name) { connection_name_ = std::move(name); }
  const std::string& DriverName() const { return driver_name_; }
  void SetDriverName(std::string name) { driver_name_ = std::move(name); }
  rtl::TStringList& Params() { return params_; }
  const rtl::TStringList& Params() const { return params_; }

  // Whether the connection is open on `database` as `user` (ASCII case
  // ignored): a caller that wants that connection need not reconnect.
  bool IsOpenOn(std::string_view database, std::string_view user) const;

 protected:
  std::unique_ptr<engine::Connection> DoLogon() override;
  std::string Secret() const override { return params_.Values("Password"); }
  void EnsureConnectedForTransaction() override { Open(); }

 private:
  friend class TFDQuery;
  std::string connection_name_;
  // The queries whose connection this is (not owned).
  std::vector<TFDQuery*> referrers_;
  std::string driver_name_ = "Ora";
  rtl::TStringList params_;
};

struct TFDUpdateOptions {
  // The table the generated statements write ("SCHEMA.TABLE").
  std::string UpdateTableName;
  // "A;B": fields that find the row, besides those flagged pfInKey.
  std::string KeyFields;
  bool ReadOnly = false;
};

class TFDQuery : public TCustomSQLDataSet {
 public:
  TFDQuery() = default;
  ~TFDQuery() override;

  TFDConnection* GetConnection() const { return connection_; }
  void SetConnection(TFDConnection* connection);
  TFDUpdateOptions& UpdateOptions() { return update_options_; }

  // Applies the cached updates; raises the first failing record's error
  // with the cache intact. Returns the number of errors (0).
  int ApplyUpdates(int max_errors = -1);

 protected:
  TCustomConnection& Connection() override;
  TFieldDef DescribeColumn(const engine::ColumnDesc& column) const override;
  bool CanModifyData() const override { return !update_options_.ReadOnly; }
  bool WritesThrough() const override { return true; }
  void ApplyRecord(TUpdateKind kind) override { WriteRecord(kind); }
  void WriteRecord(TUpdateKind kind) override;

 private:
  std::string UpdateTable() const;
  friend class TFDConnection;
  TFDConnection* connection_ = nullptr;
  TFDUpdateOptions update_options_;
};

}  // namespace db
