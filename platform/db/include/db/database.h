// The first generation's database object and its session.
//
// TSession is the process-local list of database objects of one engine
// session ("Default" unless named otherwise); queries find their database
// there by name without regard to case ("Data_Base", "data_base").
// TDatabase connects by itself from its Params (SERVER NAME, USER NAME,
// PASSWORD, through the engine's logon) and then runs its AfterConnect, or
// is attached to an engine handle of its own session (SetHandle), without
// AfterConnect; a handle of another session is refused with
// "Database handle owned by a different session". The Params live only in
// memory; the password never appears in an error text.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/sql_dataset.h"
#include "rtl/string_list.h"

namespace db {

class TDatabase;

class TSession {
 public:
  // The session named `name` ("Default" is the default one), made on first use.
  static TSession& Named(std::string_view name);
  static TSession& Default() { return Named("Default"); }

  const std::string& SessionName() const { return name_; }
  // The database object named `name` (ASCII case ignored), or nullptr.
  TDatabase* FindDatabase(std::string_view name) const;
  // The engine session of the same name (created when missing).
  engine::Session& EngineSession() const;

  void AddDatabase(TDatabase* db);
  void RemoveDatabase(TDatabase* db);

 private:
  explicit TSession(std::string name) : name_(std::move(name)) {}
  std::string name_;
  std::vector<TDatabase*> databases_;
};

class TDatabase : public TCustomConnection {
 public:
  TDatabase();
  ~TDatabase() override;

  // The name queries use; unique within the session.
  const std::string& DatabaseName() const { return database_name_; }
  void SetDatabaseName(std::string name);
  const std::string& SessionName() const { return session_name_; }
  void SetSessionName(std::string name);
  TSession& Session() const { return TSession::Named(session_name_); }
  const std::string& DriverName() const { return driver_name_; }
  void SetDriverName(std::string name) { driver_name_ = std::move(name); }
  const std::string& AliasName() const { return alias_name_; }
  void SetAliasName(std::string name) { alias_name_ = std::move(name); }
  bool KeepConnection() const { return keep_connection_; }
  void SetKeepConnection(bool v) { keep_connection_ = v; }

  // name=value lines; SERVER NAME, USER NAME and PASSWORD are used to log
  // on, the others are the driver's settings and are kept as they are.
  rtl::TStringList& Params() { return params_; }
  const rtl::TStringList& Params() const { return params_; }

  // Attaches an engine handle of this database's session (nullptr detaches);
  // a handle of another session raises "Database handle owned by a
  // different session". Attaching does not run AfterConnect.
  void SetHandle(engine::Connection* handle);

  // Starts a transaction (when none is open), applies the cached updates of
  // each dataset, commits, then empties their change logs; on an error rolls
  // back and raises it, the caches intact.
  void ApplyUpdates(const std::vector<TDataSet*>& datasets);

 protected:
  std::unique_ptr<engine::Connection> DoLogon() override;
  std::string Secret() const override { return params_.Values("PASSWORD"); }

 private:
  std::string database_name_;
  std::string session_name_ = "Default";
  std::string driver_name_;
  std::string alias_name_;
  bool keep_connection_ = true;
  rtl::TStringList params_;
};

}  // namespace db
