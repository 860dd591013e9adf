/*
 * Tells server connection strings from file names and rewrites them, so that a password does not
 * reach a message or another login takes the place of the one given. Recognising a server name and
 * cutting its password out is left to the internal helpers, while libpq's own parser supplies the
 * option list that the password check and the login change walk. No state is kept between calls.
 */
#include "shell/server_name.h"

#include <libpq-fe.h>

#include <memory>

#include "backend/backend.h"
#include "server_string.h"

namespace engine::shell {

namespace {

struct OptionsFree {
  // Frees the whole array with its keywords and values, so a view of an option must not outlive
  // its Options.
  void operator()(PQconninfoOption* o) const { PQconninfoFree(o); }
};
using Options = std::unique_ptr<PQconninfoOption, OptionsFree>;

// Gives null when libpq cannot parse the text; its error message is freed here, so callers learn
// only that it failed. The copy is needed because a string_view need not end in a NUL.
Options Parse(std::string_view database) {
  std::string text(database);
  char* error = nullptr;
  Options options(PQconninfoParse(text.c_str(), &error));
  if (error) PQfreemem(error);
  return options;
}

}  // namespace

bool IsServerDatabase(std::string_view database) { return internal::IsServerDatabase(database); }

bool HasPassword(std::string_view database) {
  if (!IsServerDatabase(database)) return false;
  Options options = Parse(database);
  if (!options) return false;
  // The array ends at an entry with a null keyword.
  for (PQconninfoOption* o = options.get(); o->keyword; ++o) {
    if (std::string_view(o->keyword) == "password" && o->val && *o->val) return true;
  }
  return false;
}

std::string WithoutPassword(std::string_view database) {
  if (!HasPassword(database)) return std::string(database);
  return internal::ServerDatabaseName(std::string(database));
}

std::optional<std::string> MalformedServerName(std::string_view database) {
  if (IsServerDatabase(database)) return std::nullopt;
  std::optional<std::string> why = internal::MalformedConnectionString(database);
  if (!why) return std::nullopt;
  return "the database name has the form of a server's connection string, and " + *why +
         " (a file of that name is never made)";
}

std::string AsLogin(std::string_view database, std::string_view user,
                    const std::optional<std::string>& password) {
  Options options = Parse(database);
  if (!options) return std::string(database);
  auto quoted = [](std::string_view value) {
    std::string out = "'";
    for (char ch : value) {
      // Inside quotes libpq reads a backslash as an escape, so a'b is written 'a\'b'.
      if (ch == '\'' || ch == '\\') out += '\\';
      out += ch;
    }
    return out + "'";
  };
  std::string out;
  for (PQconninfoOption* o = options.get(); o->keyword; ++o) {
    const std::string_view key = o->keyword;
    // Options without a value are left out. The old password and passfile go only when a new
    // password replaces them.
    if (!o->val || key == "user" || (password && (key == "password" || key == "passfile"))) {
      continue;
    }
    out += std::string(key) + "=" + quoted(o->val) + " ";
  }
  out += "user=" + quoted(user);
  // The password given is the only one tried (no password file).
  if (password) {
    out += " password=" + quoted(*password) + " passfile='/nonexistent/ostrivel-no-password-file'";
  }
  return out;
}

std::string PasswordOnCommandLine(std::string_view program) {
  return std::string(program) +
         ": the database name holds a password, which a command line shows to every user of "
         "this machine; leave it out: the server's own password file (~/.pgpass or $PGPASSFILE, "
         "mode 0600) gives it";
}

}  // namespace engine::shell
