// The host's reference database: the Oracle scripts of database/scripts
// (compiled into this library, in their run order), run through the engine
// with their substitution variables filled from the configuration, and the
// demo configuration a first run writes.
//
// Called by the database build tool (ostrivel-dbbuild), by ostrivel-host when
// its demo database is missing, and by tests. Owns nothing beyond the call.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/config.h"

namespace engine {
class Connection;
}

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

// What BuildDatabase does with a database already at its path.
enum class Existing {
  kRefuse,   // raise "The database PATH already exists"
  kKeep,     // keep it and return false (another build may just have made it)
  kReplace,  // build the new one beside it and put it in its place
};

// Builds a new database at `path` from the reference scripts. Builds of one
// path exclude each other through the lock file "<path>.lock": a second
// build waits for the first (telling `note` so) and then sees its database.
// The build runs in "<path>.building", is checked with SQLite's integrity
// check and takes the place of the old database only then, so a failure
// leaves the old database as it was and no new file. Files left by a
// database deleted by hand (-wal, -shm, -journal, -seq) are removed first.
// Returns true when it built. Raises rtl::Exception with the script, its line
// and the engine's error.
// A `path` that names a server database (a libpq URI or key=value string) is
// built in place: "already holds objects" is that database's "already
// exists", kReplace empties it first (its schemas, their users and the
// users and roles the scripts make), builds of one server exclude each other
// through a lock of the server, and a build that fails empties the database
// again and drops the users and roles it made. Everything that can refuse
// the emptying runs before anything is dropped (it is one transaction of the
// server); clerks in a transaction there make it wait, and `note` is told
// for whom. Until a build ends the database is marked unfinished
// (UnfinishedServerBuild); a build killed half way is taken over by the next
// build of the same settings, and refused to others ("--replace"). A finished build gives the
// scripts' roles the rights the engine's users have on a file (the server
// checks them for a user who logs on) and their members the roles. No
// message carries a password.
bool BuildDatabase(const std::string& path, const BuildSettings& settings,
                   Existing existing = Existing::kRefuse,
                   const std::function<void(std::string_view)>& note = {});

// When the server database `conninfo` holds a build that did not end (killed
// half way), the moment it began ("DD/MM/YYYY HH24:MI"), read with the
// clerk's login `user` and `password`; none when it holds none or the login
// fails (the engine's logon says why).
std::optional<std::string> UnfinishedServerBuild(const std::string& conninfo,
                                                 const std::string& user,
                                                 const std::string& password);
// The same, asked in the clerk's own session `connection` (a server's,
// through the engine's dictionary), so that a host's logon opens no second
// connection for it.
std::optional<std::string> UnfinishedServerBuild(engine::Connection& connection);

// Whether `database` (a path, or an alias's value) names a server database
// (a libpq URI or key=value string) rather than a file.
bool IsServerDatabase(const std::string& database);
// When `database` has the form of a server's key=value connection string but
// does not parse: the message that says so, naming the key (never a value);
// no file of that name is built or opened.
std::optional<std::string> MalformedServerName(const std::string& database);
// `database` as messages show it: a server name without its password.
std::string ShownName(const std::string& database);

// The files a database consists of (the database file and its sequence file).
std::vector<std::string> DatabaseFiles(const std::string& path);
// The files SQLite and the engine keep beside a database: the journals of the
// database and of its sequence file, and the sequence file.
std::vector<std::string> CompanionFiles(const std::string& path);
// Copies the database at `from` to `to` (replacing what is there, with its
// companion files).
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

// Writes DemoConfiguration(database_path) at `config_path` (mode 0600, its
// folder made) unless a file is there; false when one was, also when another
// program wrote it meanwhile (then that one holds, whole). A database already
// at `database_path` was built with other passwords: unless the caller is
// `replacing` it, EConfigError says how to restore or rebuild, and nothing
// is written.
bool WriteDemoConfiguration(const std::string& config_path, const std::string& database_path,
                            bool replacing = false);

// A random text of `length` characters from `alphabet`.
std::string RandomText(std::size_t length, std::string_view alphabet);

}  // namespace database
