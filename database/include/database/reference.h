// The host's reference database: the Oracle scripts of database/scripts
// (compiled into this library, in their run order), run through the engine
// with their substitution variables filled from the configuration, and the
// demo configuration a first run writes.
//
// Called by the database build tool (ostrivel-dbbuild), by ostrivel-host when
// its demo database is missing, and by tests. Owns nothing beyond the call.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/config.h"

namespace database {

// One reference script: its file name and text.
struct Script {
  std::string name;
  std::string_view text;
};

// The scripts in the order they run.
const std::vector<Script>& ReferenceScripts();

// Values of the substitution variables that come from the configuration.
struct BuildSettings {
  std::string host_user;      // [host] user_name
  std::string host_password;  // [host] password
  std::string role_password;  // [database] role_password
};

// Reads and checks the settings; EConfigError names the setting, never its
// value, when one is missing or not in the allowed form.
BuildSettings SettingsFrom(const rtl::Configuration& config);

// Replaces every "&&name" in `text` by its value in `defines` (names matched
// without regard to case). EConfigError for a name without a value.
std::string Substitute(std::string_view text, const std::map<std::string, std::string>& defines,
                       std::string_view script_name);

// Builds a new database at `path` from the reference scripts. A file that is
// already there is refused. The build runs in a file beside `path` that is
// renamed into place only when every statement succeeded, so a failure
// leaves nothing behind. Raises rtl::Exception with the script, its line and
// the engine's error.
void BuildDatabase(const std::string& path, const BuildSettings& settings);

// The files a database consists of (the database file and its sequence file).
std::vector<std::string> DatabaseFiles(const std::string& path);
// Copies the database at `from` to `to` (replacing what is there).
void CopyDatabase(const std::string& from, const std::string& to);

// Setting names (see docs/decisions.md).
inline constexpr std::string_view kHostSection = "host";
// The library's own section; its role_password is the one password of the role.
inline constexpr std::string_view kLibrarySection = "Ostrivel";
inline constexpr std::string_view kDatabasesSection = "databases";
inline constexpr std::string_view kDemoAlias = "NAVIR_DEMO";
inline constexpr std::string_view kDemoUser = "OPERADOR";

// A demo configuration: the alias kDemoAlias naming `database_path`, the
// host's login kDemoUser with a random password, company 1, language 1 and a
// random role password of 29 upper-case letters and digits (the library's
// [Ostrivel] role_password, which the host and the database build read too).
rtl::Configuration DemoConfiguration(const std::string& database_path);

// A random text of `length` characters from `alphabet`.
std::string RandomText(std::size_t length, std::string_view alphabet);

}  // namespace database
