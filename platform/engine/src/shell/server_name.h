// Names of server databases as the tools take them: a libpq connection URI
// ("postgresql://…") or key=value string. A password in such a name would
// show on a command line (to every user of the machine) and in messages, so
// the tools refuse one there and write names without it.
#pragma once

#include <string>
#include <string_view>

namespace engine::shell {

// Whether `database` names a database on a server rather than a file.
bool IsServerDatabase(std::string_view database);

// Whether the server name `database` carries a password.
bool HasPassword(std::string_view database);

// `database` without its password, for messages (a file path as it is).
std::string WithoutPassword(std::string_view database);

// The error text of a password given on `program`'s command line.
std::string PasswordOnCommandLine(std::string_view program);

}  // namespace engine::shell
