#include "fixture.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

#include "database/reference.h"
#include "pg_cluster.h"

namespace database::testing {

namespace fs = std::filesystem;

const rtl::Configuration& TemplateConfiguration() {
  static const rtl::Configuration config = rtl::Configuration::LoadFile(OST_DB_TEMPLATE_CONFIG);
  return config;
}

namespace {
// The test process's own folder of databases, removed when the process ends
// (a child forked from it leaves it to the parent).
struct TestFolder {
  std::string path;
  pid_t owner = ::getpid();
  TestFolder() {
    fs::path p = fs::temp_directory_path() / ("ost_database_" + std::to_string(owner));
    fs::create_directories(p);
    path = p.string();
  }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;
  ~TestFolder() {
    if (::getpid() != owner) return;
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};
}  // namespace

const std::string& TestDirectory() {
  static const TestFolder folder;
  return folder.path;
}

bool OnServer() { return engine::testing::TestBackendIsServer(); }

namespace {

using engine::testing::PgCluster;

constexpr const char* kTemplateName = "navir_template";
constexpr const char* kCopyName = "navir_test";

using Rows = std::set<std::vector<std::string>>;

// Statements of the cluster's superuser on its maintenance database.
class ClusterAdmin {
 public:
  explicit ClusterAdmin(const PgCluster& cluster) {
    pg_ = PQconnectdb(cluster.Conninfo("postgres").c_str());
    if (PQstatus(pg_) != CONNECTION_OK) {
      std::string why = PQerrorMessage(pg_);
      PQfinish(pg_);
      throw std::runtime_error("cannot reach the test cluster: " + why);
    }
    PQsetNoticeProcessor(
        pg_, [](void*, const char*) {}, nullptr);
  }
  ~ClusterAdmin() { PQfinish(pg_); }
  // Whether the connection still stands (a test may end the cluster's
  // sessions).
  bool Up() const { return PQstatus(pg_) == CONNECTION_OK; }
  ClusterAdmin(const ClusterAdmin&) = delete;
  ClusterAdmin& operator=(const ClusterAdmin&) = delete;

  Rows Query(const std::string& sql) {
    PGresult* r = Exec(sql);
    Rows rows;
    for (int i = 0; i < PQntuples(r); ++i) {
      std::vector<std::string> row;
      for (int j = 0; j < PQnfields(r); ++j) row.emplace_back(PQgetvalue(r, i, j));
      rows.insert(std::move(row));
    }
    PQclear(r);
    return rows;
  }
  void Run(const std::string& sql) { PQclear(Exec(sql)); }
  std::string Ident(const std::string& name) { return Escaped(PQescapeIdentifier, name); }
  std::string Literal(const std::string& text) { return Escaped(PQescapeLiteral, text); }

 private:
  PGresult* Exec(const std::string& sql) {
    PGresult* r = PQexec(pg_, sql.c_str());
    ExecStatusType status = PQresultStatus(r);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return r;
    std::string why = PQresultErrorMessage(r);
    PQclear(r);
    throw std::runtime_error("test cluster: " + why + " (" + sql + ")");
  }
  std::string Escaped(char* (*escape)(PGconn*, const char*, size_t), const std::string& text) {
    char* e = escape(pg_, text.c_str(), text.size());
    if (!e) throw std::runtime_error("test cluster: " + std::string(PQerrorMessage(pg_)));
    std::string out = e;
    PQfreemem(e);
    return out;
  }
  PGconn* pg_ = nullptr;
};

// The engine's users and roles are the cluster's roles, shared by every
// database of it: what a test changes of them (a password, a locked account,
// a new user, a grant of a role) is undone before the next copy.
constexpr const char* kRoles =
    "SELECT rolname, rolcanlogin::text, coalesce(rolpassword, '') FROM pg_authid "
    "WHERE rolname !~ '^pg_' AND rolname <> current_user";
constexpr const char* kMemberships =
    "SELECT r.rolname, m.rolname FROM pg_auth_members a JOIN pg_roles r ON r.oid = a.roleid "
    "JOIN pg_roles m ON m.oid = a.member WHERE r.rolname !~ '^pg_' AND m.rolname <> current_user";

struct ServerTemplate {
  PgCluster* cluster = nullptr;
  std::string failure;  // why the demo database does not build on the server
  Rows roles, memberships;
  std::unique_ptr<ClusterAdmin> admin;

  // The superuser's session, kept from one copy to the next (made anew when
  // it has gone).
  ClusterAdmin& Admin() {
    if (!admin || !admin->Up()) {
      admin.reset();
      admin = std::make_unique<ClusterAdmin>(*cluster);
    }
    return *admin;
  }
};

// Builds the template on the cluster; a database or test of the process that
// took the template's roles away (PgCluster::FreshDatabase drops them with
// the databases it made) has it built again.
ServerTemplate& Template() {
  static ServerTemplate t;
  if (!t.cluster) {
    std::string why;
    t.cluster = PgCluster::Shared(&why);
    if (!t.cluster) throw std::runtime_error("no test cluster for the demo database: " + why);
  } else if (!t.failure.empty()) {
    return t;
  } else {
    ClusterAdmin& admin = t.Admin();
    std::set<std::string> present;
    for (const auto& row : admin.Query(kRoles)) present.insert(row[0]);
    bool whole =
        !admin.Query("SELECT 1 FROM pg_database WHERE datname = " + admin.Literal(kTemplateName))
             .empty();
    for (const auto& row : t.roles) whole = whole && present.count(row[0]) > 0;
    if (whole) return t;
  }
  t.cluster->FreshDatabase(kTemplateName);
  const std::string conninfo = t.cluster->Conninfo(kTemplateName);
  try {
    BuildDatabase(conninfo, SettingsFrom(TemplateConfiguration()), Existing::kReplace);
  } catch (const std::exception& e) {
    t.failure = std::string("the demo database does not build on the server database: ") + e.what();
    return t;
  }
  ClusterAdmin& admin = t.Admin();
  // Nothing may stay connected to a template while it is copied.
  admin.Run("ALTER DATABASE " + admin.Ident(kTemplateName) + " WITH ALLOW_CONNECTIONS false");
  admin.Run("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = " +
            admin.Literal(kTemplateName));
  t.roles = admin.Query(kRoles);
  t.memberships = admin.Query(kMemberships);
  return t;
}

// Undoes the last test's changes to the cluster's roles (its copy is gone).
void RestoreRoles(ClusterAdmin& admin, const ServerTemplate& t) {
  std::set<std::string> kept;
  for (const auto& row : t.roles) kept.insert(row[0]);
  const Rows roles = admin.Query(kRoles);
  for (const auto& row : roles) {
    if (!kept.count(row[0])) admin.Run("DROP ROLE " + admin.Ident(row[0]));
  }
  // (Only the roles a test changed: most change none.)
  for (const auto& row : t.roles) {
    if (roles.count(row)) continue;
    admin.Run("ALTER ROLE " + admin.Ident(row[0]) + (row[1] == "true" ? " LOGIN" : " NOLOGIN") +
              " PASSWORD " + (row[2].empty() ? "NULL" : admin.Literal(row[2])));
  }
  Rows now = admin.Query(kMemberships);
  for (const auto& m : now) {
    if (!t.memberships.count(m)) {
      admin.Run("REVOKE " + admin.Ident(m[0]) + " FROM " + admin.Ident(m[1]));
    }
  }
  for (const auto& m : t.memberships) {
    if (!now.count(m)) admin.Run("GRANT " + admin.Ident(m[0]) + " TO " + admin.Ident(m[1]));
  }
}

// The fresh copy on the cluster, after the template (built on first use).
std::string FreshServerDatabase() {
  ServerTemplate& t = Template();
  if (!t.failure.empty()) throw std::runtime_error(t.failure);
  ClusterAdmin& admin = t.Admin();
  admin.Run("DROP DATABASE IF EXISTS " + admin.Ident(kCopyName) + " WITH (FORCE)");
  RestoreRoles(admin, t);
  // The template's files copied whole: for a database of the demo's size a
  // third of the time of the default strategy, which writes every block of
  // it through the write-ahead log.
  admin.Run("CREATE DATABASE " + admin.Ident(kCopyName) + " TEMPLATE " +
            admin.Ident(kTemplateName) + " STRATEGY FILE_COPY");
  return t.cluster->Conninfo(kCopyName);
}

}  // namespace

std::string FreshDatabase() {
  if (OnServer()) return FreshServerDatabase();
  std::string path = (fs::path(TestDirectory()) / "test.db").string();
  CopyDatabase(OST_DB_TEMPLATE, path);
  return path;
}

namespace {
std::string TestConfigurationPath() {
  return (fs::path(TestDirectory()) / "ostrivel.conf").string();
}
}  // namespace

std::string InstallTestConfiguration() {
  rtl::Configuration config = TemplateConfiguration();
  std::string copy = (fs::path(TestDirectory()) / "test.db").string();
  if (OnServer()) {
    // Only the cluster here: the template's build runs the engine, which
    // keeps the configuration it first reads, and that must be this one.
    std::string why;
    PgCluster* cluster = PgCluster::Shared(&why);
    if (!cluster) throw std::runtime_error("no test cluster for the demo database: " + why);
    copy = cluster->ServerConninfo(kCopyName);
  }
  config.Set(kDatabasesSection, kTestAlias, copy);
  config.Set(kHostSection, "server_name", kTestAlias);
  config.Set(kHostSection, "lock_wait", "2");
  std::string path = TestConfigurationPath();
  config.SaveFile(path);
  ::setenv("OSTRIVEL_CONFIG", path.c_str(), 1);
  rtl::Configuration::SetCurrent(config);
  return path;
}

void SetLockWait(int seconds) {
  rtl::Configuration config = rtl::Configuration::LoadFile(TestConfigurationPath());
  config.Set(kHostSection, "lock_wait", std::to_string(seconds));
  config.SaveFile(TestConfigurationPath());
  rtl::Configuration::SetCurrent(config);
}

std::string ServerErrors(std::size_t from, std::size_t* size) {
  if (size) *size = 0;
  if (!OnServer()) return "";
  std::string why;
  PgCluster* cluster = PgCluster::Shared(&why);
  if (!cluster) return "";
  const std::string log = cluster->Log();
  if (size) *size = log.size();
  std::string errors;
  for (std::size_t at = std::min(from, log.size()); at < log.size();) {
    std::size_t end = log.find('\n', at);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(at, end - at);
    if (line.find(" ERROR: ") != std::string::npos) errors += line + "\n";
    at = end + 1;
  }
  return errors;
}

std::unique_ptr<engine::Connection> OpenAs(const std::string& path, const std::string& user) {
  return engine::Session::Default().OpenTrusted(path, user);
}

std::unique_ptr<engine::Connection> OpenHostSession(const std::string& path, int company) {
  const rtl::Configuration& config = TemplateConfiguration();
  auto host = OpenAs(path, config.ValueOr("host", "user_name", ""));
  host->Execute("SET ROLE NAVIR_USER IDENTIFIED BY " +
                config.ValueOr("Ostrivel", "role_password", ""));
  host->Execute("BEGIN NAVIR.SET_NLS_PARAMETERS; END;");
  host->Execute("BEGIN NAVIR.PKG_NAVIR.SET_EMPRESA(" + std::to_string(company) + "); END;");
  return host;
}

std::string QueryText(engine::Connection& connection, const std::string& sql) {
  auto cursor = connection.Query(sql);
  if (!cursor->Next()) return "";
  return engine::ValueToText(cursor->Get(0), connection.Nls());
}

// Reports.
void SetCompanyLogo(const std::string& path, int company, const std::string& bytes) {
  auto owner = OpenAs(path, "NAVIR_FIS");
  auto update = owner->Prepare(
      "UPDATE NAVIR_FIS.EMPRESA SET LOGOTIPO = :logo WHERE "
      "CODIGO_EMPRESA = :empresa");
  update->Bind("logo", engine::Value::BlobOf(engine::Blob(bytes.begin(), bytes.end())));
  update->Bind("empresa", engine::Value::Integer(company));
  update->Execute();
  owner->Commit();
}

}  // namespace database::testing
