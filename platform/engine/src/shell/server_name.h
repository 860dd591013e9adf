// Names of server databases as the tools take them: a libpq connection URI
// ("postgresql://…") or key=value string. A password in such a name would
// show on a command line (to every user of the machine) and in messages, so
// the tools refuse one there and write names without it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine::shell {

// Whether `database` names a database on a server rather than a file.
bool IsServerDatabase(std::string_view database);

// Whether the server name `database` carries a password.
bool HasPassword(std::string_view database);

// `database` without its password, for messages (a file path as it is).
std::string WithoutPassword(std::string_view database);

// What is wrong with a `database` that has the form of a key=value
// connection string but does not parse (it names the key, never a value);
// none for a server database, a file name or ":memory:".
std::optional<std::string> MalformedServerName(std::string_view database);

// The server database `database` with the server login `user` in place of
// its own (the server checks that login: its password comes from the
// server's password file, or is `password` alone when given).
std::string AsLogin(std::string_view database, std::string_view user,
                    const std::optional<std::string>& password = std::nullopt);

// The error text of a password given on `program`'s command line.
std::string PasswordOnCommandLine(std::string_view program);

}  // namespace engine::shell
