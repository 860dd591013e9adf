// The base of both generations' connections and queries.
//
// TCustomConnection holds one engine connection (opened by itself from its
// parameters, or, for the first generation, an attached handle of its
// session), its transactions, its connect and disconnect events and the
// list of the datasets prepared on it, which it closes and unprepares before
// the engine connection goes. Its password lives only in its in-memory
// parameter list: every error it raises has the password masked.
//
// TCustomSQLDataSet is a dataset over one statement: the statement as lines
// (SQL), the params parsed from it (found by name without regard to case),
// Prepare / Unprepare, Open (all rows are fetched into memory and the cursor
// released), ExecSQL and RowsAffected, and params taken from a master data
// source (unbound params named like a master field follow the master's
// current record; the query reopens when the master scrolls).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/data_source.h"
#include "db/dataset.h"
#include "db/params.h"
#include "db/strings.h"
#include "engine/engine.h"

namespace db {

class TCustomSQLDataSet;

class TCustomConnection {
 public:
  using TConnectionEvent = std::function<void(TCustomConnection&)>;

  TCustomConnection() = default;
  virtual ~TCustomConnection();
  TCustomConnection(const TCustomConnection&) = delete;
  TCustomConnection& operator=(const TCustomConnection&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  bool LoginPrompt() const { return login_prompt_; }
  // No login dialog exists in this system: a connection always logs on
  // with its parameters.
  void SetLoginPrompt(bool v) { login_prompt_ = v; }

  bool Connected() const { return handle_ != nullptr; }
  void SetConnected(bool v) { v ? Open() : Close(); }
  // Connects by itself from the parameters (BeforeConnect, logon,
  // AfterConnect). An error of AfterConnect reaches the caller; the
  // connection stays open.
  void Open();
  // Closes and unprepares the datasets, then releases the engine
  // connection (an attached handle is only let go).
  void Close();
  engine::Connection* Handle() const { return handle_; }

  // Transactions of the engine connection.
  bool InTransaction() const;
  void StartTransaction();
  void Commit();
  void Rollback();

  void CloseDataSets();
  int DataSetCount() const { return static_cast<int>(datasets_.size()); }
  TDataSet* DataSets(int index) const;

  TConnectionEvent BeforeConnect, AfterConnect, BeforeDisconnect, AfterDisconnect;

  // Raises the layer's exception for an engine error on this connection:
  // EDBEngineError with the ORA code, the engine's text and the message
  // "ORA-nnnnn: text", the password masked.
  [[noreturn]] void RaiseEngineError(const engine::Error& error) const;
  // Runs `op`, turning engine errors into the layer's.
  template <typename F>
  auto Guard(F op) const -> decltype(op()) {
    try {
      return op();
    } catch (const engine::Error& e) {
      RaiseEngineError(e);
    }
  }

  // Called by the datasets.
  void RegisterDataSet(TCustomSQLDataSet* ds);
  void UnregisterDataSet(TCustomSQLDataSet* ds);

 protected:
  // Logs on; returns the new engine connection.
  virtual std::unique_ptr<engine::Connection> DoLogon() = 0;
  // The secret to mask in error texts.
  virtual std::string Secret() const = 0;
  // The connection needed by a transaction call; the first generation
  // refuses a closed database, the second connects by itself.
  virtual void EnsureConnectedForTransaction();
  // Uses an engine connection owned elsewhere (no events of connecting).
  void Attach(engine::Connection* handle);
  std::string MaskSecret(std::string text) const;

 private:
  std::string name_;
  bool login_prompt_ = false;
  std::unique_ptr<engine::Connection> owned_;
  engine::Connection* handle_ = nullptr;
  std::vector<TCustomSQLDataSet*> datasets_;
};

class TCustomSQLDataSet : public TDataSet {
 public:
  TCustomSQLDataSet();
  ~TCustomSQLDataSet() override;

  TStrings& SQL() { return sql_; }
  const TStrings& SQL() const { return sql_; }
  TParams& Params();
  TParam& ParamByName(std::string_view name) { return Params().ParamByName(name); }
  int ParamCount() { return Params().Count(); }
  // When false, the statement's text is not searched for params.
  bool ParamCheck() const { return param_check_; }
  void SetParamCheck(bool v) { param_check_ = v; }

  void Prepare();
  void Unprepare();
  bool Prepared() const { return statement_ != nullptr; }
  // Runs a statement that returns no rows; RowsAffected tells how many rows
  // it changed.
  void ExecSQL();
  std::int64_t RowsAffected() const { return rows_affected_; }
  // The kind of the prepared statement (prepares when needed).
  engine::StatementKind StatementKind();

  // The master whose current record gives the unbound params their values.
  TDataSource* DataSource() const { return master_link_.DataSource(); }
  void SetDataSource(TDataSource* source);

 protected:
  // The connection this dataset runs on, connected (by itself when needed).
  virtual TCustomConnection& Connection() = 0;
  // The field def of a described column, by the generation's type mapping.
  virtual TFieldDef DescribeColumn(const engine::ColumnDesc& column) const = 0;
  void InternalOpen() override;
  void InternalClose() override {}

 private:
  friend class TCustomConnection;
  class MasterLink : public TDataLink {
   public:
    explicit MasterLink(TCustomSQLDataSet& owner) : owner_(owner) {}

   protected:
    void ActiveChanged() override;
    void RecordChanged(const TField* field) override;
    void CheckBrowseMode() override;

   private:
    TCustomSQLDataSet& owner_;
  };

  void SqlChanged();
  void SyncParams();
  void PrepareOn(TCustomConnection& connection);
  void BindParams();
  void ReadOutputParams();
  void RefreshFromMaster();
  void ReleaseStatement();

  TStrings sql_;
  TParams params_;
  bool param_check_ = true;
  std::uint64_t params_version_ = ~std::uint64_t{0};
  std::uint64_t prepared_version_ = ~std::uint64_t{0};
  std::unique_ptr<engine::Statement> statement_;
  // For each engine bind (in order), the index of its param or -1.
  std::vector<int> bind_map_;
  TCustomConnection* prepared_on_ = nullptr;
  std::int64_t rows_affected_ = 0;
  bool destroying_ = false;
  MasterLink master_link_{*this};
};

}  // namespace db
