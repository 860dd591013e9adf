// The first generation's session list and database object.
#include "db/database.h"

#include <algorithm>

#include "db/errors.h"
#include "text_util.h"

namespace db {

TSession& TSession::Named(std::string_view name) {
  // Never destroyed: database objects owned by other static objects (an
  // application's data modules) leave their session when those are destroyed
  // at process exit, in an order no static list here could be sure to outlive.
  static auto* const sessions = new std::vector<std::unique_ptr<TSession>>;
  for (auto& s : *sessions) {
    if (rtl::SameText(s->name_, name)) return *s;
  }
  sessions->push_back(std::unique_ptr<TSession>(new TSession(std::string(name))));
  return *sessions->back();
}

TDatabase* TSession::FindDatabase(std::string_view name) const {
  for (TDatabase* db : databases_) {
    if (rtl::SameText(db->DatabaseName(), name)) return db;
  }
  return nullptr;
}

engine::Session& TSession::EngineSession() const {
  if (rtl::SameText(name_, "Default")) return engine::Session::Default();
  if (engine::Session* s = engine::Session::Find(name_)) return *s;
  return engine::Session::Create(name_);
}

void TSession::AddDatabase(TDatabase* db) {
  if (!db->DatabaseName().empty() && FindDatabase(db->DatabaseName()) != nullptr) {
    throw errors::DuplicateDatabaseName(db->DatabaseName());
  }
  databases_.push_back(db);
}

void TSession::RemoveDatabase(TDatabase* db) { std::erase(databases_, db); }

TDatabase::TDatabase() { Session().AddDatabase(this); }

TDatabase::~TDatabase() {
  Close();
  Session().RemoveDatabase(this);
}

void TDatabase::SetDatabaseName(std::string name) {
  if (name == database_name_) return;
  if (Connected()) throw errors::Error(Name(), "Cannot perform this operation on an open database");
  TDatabase* other = Session().FindDatabase(name);
  if (other != nullptr && other != this) throw errors::DuplicateDatabaseName(name);
  database_name_ = std::move(name);
}

void TDatabase::SetSessionName(std::string name) {
  if (rtl::SameText(name, session_name_)) return;
  if (Connected()) throw errors::Error(Name(), "Cannot perform this operation on an open database");
  Session().RemoveDatabase(this);
  session_name_ = std::move(name);
  Session().AddDatabase(this);
}

std::unique_ptr<engine::Connection> TDatabase::DoLogon() {
  return Session().EngineSession().Logon(params_.Values("SERVER NAME"), params_.Values("USER NAME"),
                                         params_.Values("PASSWORD"));
}

void TDatabase::SetHandle(engine::Connection* handle) {
  if (handle == Handle()) return;
  if (handle != nullptr && !Session().EngineSession().Owns(*handle)) {
    throw rtl::EDatabaseError(engine::Session::ForeignHandleMessage());
  }
  if (handle == nullptr) {
    Close();
  } else {
    Attach(handle);
  }
}

void TDatabase::ApplyUpdates(const std::vector<TDataSet*>& datasets) {
  const bool own_transaction = !InTransaction();
  if (own_transaction) StartTransaction();
  try {
    for (TDataSet* ds : datasets) ds->ApplyUpdates();
    Commit();
  } catch (...) {
    if (InTransaction()) Rollback();
    throw;
  }
  for (TDataSet* ds : datasets) ds->CommitUpdates();
}

}  // namespace db
