/*
 * Reads the host's settings from the configuration, logs on to the database with them, and passes
 * the logon on as rows of NAVIR.NAVIR_SESSION. HostSettings::From checks the values; the
 * constructor then uses them for the logon, the role and the company, in that order.
 * WriteSessionRows can run again on the same connection, since it clears the earlier rows first.
 * PendingSessionRows counts the rows still there.
 */
#include "host/session.h"

#include <cstdlib>
#include <optional>

#include "database/reference.h"
#include "rtl/exceptions.h"
#include "rtl/text.h"

namespace host {

namespace {

// The engine parameters of the libraries' design-time connection, handed over
// as they are.
const char* const kEngineParameters[][2] = {
    {"NET PROTOCOL", "TNS"},      {"OPEN MODE", "READ/WRITE"},
    {"SCHEMA CACHE SIZE", "8"},   {"LANGDRIVER", "BLLT1PT0"},
    {"SQLQRYMODE", "SERVER"},     {"SQLPASSTHRU MODE", "SHARED AUTOCOMMIT"},
    {"SCHEMA CACHE TIME", "-1"},  {"MAX ROWS", "-1"},
    {"BATCH COUNT", "200"},       {"ENABLE SCHEMA CACHE", "FALSE"},
    {"SCHEMA CACHE DIR", ""},     {"ENABLE BCD", "FALSE"},
    {"ENABLE INTEGERS", "FALSE"}, {"LIST SYNONYMS", "NONE"},
    {"ROWSET SIZE", "20"},        {"BLOBS TO CACHE", "6144"},
    {"BLOB SIZE", "8192"},
};

// A missing key counts as "1". The number is returned as text in its plain form, so "007" gives
// "7". strtol stops at the first character it cannot use, so "12x" leaves end at the x and is
// refused. An overflowing value comes back as the largest or smallest long, which the range then
// refuses.
std::string WholeNumber(const rtl::Configuration& config, std::string_view key, long low,
                        long high) {
  std::string value = config.ValueOr(database::kHostSection, key, "1");
  char* end = nullptr;
  long n = std::strtol(value.c_str(), &end, 10);
  if (value.empty() || *end != '\0' || n < low || n > high) {
    throw rtl::EConfigError("The setting [host] " + std::string(key) +
                            " must be a whole number from " + std::to_string(low) + " to " +
                            std::to_string(high));
  }
  return std::to_string(n);
}

// A server database whose build did not end is not the reference database:
// the clerk is told so, and how to build it.
void RefuseUnfinishedBuild(const HostSettings& settings, engine::Connection& connection) {
  const rtl::Configuration& config = rtl::Configuration::Current();
  // A server name without an entry in this section ends the loop and passes; only a matching entry
  // can lead to a refusal.
  for (const std::string& key : config.Keys(database::kDatabasesSection)) {
    if (!rtl::SameText(key, settings.server_name)) continue;
    const std::string database = config.ValueOr(database::kDatabasesSection, key, "");
    if (!database::IsServerDatabase(database)) return;
    std::optional<std::string> started = database::UnfinishedServerBuild(connection);
    if (!started) return;
    throw rtl::EDatabaseError(
        "The database " + settings.server_name + " (" + database::ShownName(database) +
        ") is not completely built: its build of " + *started +
        " did not end. Its administrator builds it with: ostrivel-dbbuild --config FILE '" +
        database::ShownName(database) + "'");
  }
}

}  // namespace

HostSettings HostSettings::From(const rtl::Configuration& config) {
  database::BuildSettings checked = database::SettingsFrom(config);
  HostSettings s;
  s.server_name = config.ValueOr(database::kHostSection, "server_name", "");
  // Without a server name there is nothing to log on to, so this fails before the two numbers are
  // looked at.
  if (s.server_name.empty()) throw rtl::EConfigError("The setting [host] server_name is missing");
  s.user_name = checked.host_user;
  s.password = checked.host_password;
  s.role_password = checked.role_password;
  s.default_company = WholeNumber(config, "default_company", 1, 9999);
  s.language = WholeNumber(config, "language", 1, 3);
  s.library = config.ValueOr(database::kHostSection, "library", "");
  return s;
}

// The five settings come first and the 17 engine parameters after them, 22 in all. WriteRows
// numbers the rows in this order.
std::vector<SessionParameter> SessionParameters(const HostSettings& settings) {
  std::vector<SessionParameter> out = {
      {"SERVER NAME", settings.server_name}, {"USER NAME", settings.user_name},
      {"PASSWORD", settings.password},       {"DEFAULT COMPANY", settings.default_company},
      {"LANGUAGE", settings.language},
  };
  for (const auto& p : kEngineParameters) out.emplace_back(p[0], p[1]);
  return out;
}

HostSession::HostSession(HostSettings settings, engine::Session& session)
    : settings_(std::move(settings)) {
  connection_ = session.Logon(settings_.server_name, settings_.user_name, settings_.password);
  // This needs the open connection but comes before the role and the NAVIR calls, so an unfinished
  // database is reported as such and not as a failure of one of those.
  RefuseUnfinishedBuild(settings_, *connection_);
  // The role password was checked to read as an identifier (HostSettings::From).
  connection_->Execute("SET ROLE NAVIR_USER IDENTIFIED BY " + settings_.role_password);
  connection_->Execute("BEGIN NAVIR.SET_NLS_PARAMETERS; END;");
  auto set_company = connection_->Prepare("BEGIN NAVIR.PKG_NAVIR.SET_EMPRESA(:empresa); END;");
  // From has limited this text to a whole number from 1 to 9999, so stod can read it.
  set_company->Bind("empresa", engine::Value::Float(std::stod(settings_.default_company)));
  set_company->Execute();
}

// The delete and the inserts commit together. If any of them throws, the rollback brings the
// earlier rows back and the caller gets the original exception.
void HostSession::WriteSessionRows() {
  connection_->StartTransaction();
  try {
    WriteRows();
    connection_->Commit();
  } catch (...) {
    connection_->Rollback();
    throw;
  }
}

void HostSession::WriteRows() {
  // In LIKE only the % is a wildcard here; the asterisks are literal, so rows without the *BDE*
  // prefix stay.
  connection_->Execute("DELETE NAVIR.NAVIR_SESSION WHERE NAME LIKE '*BDE*%'");
  auto insert = connection_->Prepare(
      "INSERT INTO NAVIR.NAVIR_SESSION (NAME, C_VALUE, N_VALUE) VALUES (:name, :c_value, "
      ":n_value)");
  int n = 0;
  for (const auto& [name, value] : SessionParameters(settings_)) {
    insert->Bind("name", engine::Value::Text("*BDE*" + name));
    insert->Bind("c_value", engine::Value::Text(value));
    // Counting starts at 1: "*BDE*SERVER NAME" gets 1 and "*BDE*BLOB SIZE" gets 22.
    insert->Bind("n_value", engine::Value::Integer(++n));
    insert->Execute();
  }
}

int HostSession::PendingSessionRows() {
  auto cursor =
      connection_->Query("SELECT COUNT(*) FROM NAVIR.NAVIR_SESSION WHERE NAME LIKE '*BDE*%'");
  // A COUNT without grouping yields exactly one row, even for no matches, so the result of Next
  // needs no test.
  cursor->Next();
  return static_cast<int>(cursor->Get(0).AsInteger());
}

}  // namespace host
