// The host's database session: its settings from the configuration file, the
// logon through the engine's default session, the preparation the host does
// before it hands the connection to a library (SET ROLE, the NLS settings,
// the current company), and the "*BDE*" hand-over rows of NAVIR.NAVIR_SESSION
// it writes before every DBSync.
//
// Used by ostrivel-host and its tests. HostSession owns its connection.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "rtl/config.h"

namespace host {

struct HostSettings {
  std::string server_name;      // [host] server_name: an alias of [databases]
  std::string user_name;        // [host] user_name
  std::string password;         // [host] password (secret)
  std::string role_password;    // [Ostrivel] role_password (secret)
  std::string default_company;  // [host] default_company, a whole number (default 1)
  std::string language;         // [host] language, 1 to 3 (default 1)
  std::string library;          // [host] library: path of Ostrivel.so, may be empty

  // Reads and checks the settings; EConfigError names a bad setting, never
  // its value.
  static HostSettings From(const rtl::Configuration& config);
};

// One hand-over parameter: its name (without "*BDE*") and value.
using SessionParameter = std::pair<std::string, std::string>;

// The parameters the host hands over, in order: SERVER NAME, USER NAME,
// PASSWORD, DEFAULT COMPANY, LANGUAGE, then the database engine's own.
std::vector<SessionParameter> SessionParameters(const HostSettings& settings);

class HostSession {
 public:
  // Logs on to `settings.server_name` in `session` (the engine's default
  // session unless told otherwise) and prepares the session.
  explicit HostSession(HostSettings settings,
                       engine::Session& session = engine::Session::Default());

  engine::Connection& Handle() { return *connection_; }
  const HostSettings& Settings() const { return settings_; }

  // Replaces the session's "*BDE*" rows with SessionParameters(), N_VALUE
  // numbering them from 1. Rows of other kinds are left alone.
  void WriteSessionRows();
  // How many "*BDE*" rows the session holds now.
  int PendingSessionRows();

 private:
  void WriteRows();

  HostSettings settings_;
  std::unique_ptr<engine::Connection> connection_;
};

}  // namespace host
