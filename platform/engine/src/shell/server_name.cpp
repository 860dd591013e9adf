#include "shell/server_name.h"

#include <libpq-fe.h>

#include <memory>

#include "backend/backend.h"

namespace engine::shell {

namespace {

struct OptionsFree {
  void operator()(PQconninfoOption* o) const { PQconninfoFree(o); }
};
using Options = std::unique_ptr<PQconninfoOption, OptionsFree>;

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
  for (PQconninfoOption* o = options.get(); o->keyword; ++o) {
    if (std::string_view(o->keyword) == "password" && o->val && *o->val) return true;
  }
  return false;
}

std::string WithoutPassword(std::string_view database) {
  if (!HasPassword(database)) return std::string(database);
  return internal::ServerDatabaseName(std::string(database));
}

std::string PasswordOnCommandLine(std::string_view program) {
  return std::string(program) +
         ": the database name holds a password, which a command line shows to every user of "
         "this machine; leave it out: the server's own password file (~/.pgpass or $PGPASSFILE, "
         "mode 0600) gives it";
}

}  // namespace engine::shell
