// The throw-away PostgreSQL cluster of the engine's tests (pg_cluster.h).
#include "pg_cluster.h"

#include <libpq-fe.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace engine::testing {

namespace fs = std::filesystem;

namespace {

// One name in three places: initdb makes this superuser, pg_hba.conf lets it in without a
// password, and Conninfo logs on with it.
constexpr const char* kAdmin = "ost_admin";
// With TCP off, the port only names the socket file in a cluster's folder, so clusters and
// standbys can all use the same number.
constexpr const char* kPort = "5432";

// The folder of initdb and pg_ctl: OST_PG_BINDIR, the newest
// /usr/lib/postgresql/N/bin, or empty when there is none.
std::string FindBindir() {
  // The variable is taken without a look at the folder; set but empty, it counts as no PostgreSQL.
  if (const char* dir = std::getenv("OST_PG_BINDIR")) return dir;
  std::string best;
  // With an error code the iterator comes up empty, instead of throwing, when the folder does not
  // exist.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/usr/lib/postgresql", ec)) {
    fs::path bin = e.path() / "bin";
    if (fs::exists(bin / "initdb") && fs::exists(bin / "pg_ctl") && bin.string() > best) {
      best = bin.string();
    }
  }
  return best;
}

// Runs `args` as the user (uid, gid) when set, its output to `log`;
// whether it exited with 0.
bool RunAs(const std::vector<std::string>& args, int uid, int gid, const std::string& log) {
  pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    // The group changes first: once the user is no longer root, setgid would be refused. An id of
    // -1 leaves the process as it is.
    if (gid >= 0 && ::setgid(static_cast<gid_t>(gid)) != 0) ::_exit(126);
    // The child leaves by _exit, never by exit: exit would run the static destructors it
    // inherited, and the one behind Slot() would stop the parent's cluster.
    if (uid >= 0 && ::setuid(static_cast<uid_t>(uid)) != 0) ::_exit(126);
    // Opened after the change of user, so the folder of `log` must already belong to that user.
    // Appending lets both streams, and later runs, share one file.
    if (!std::freopen(log.c_str(), "a", stdout) || !std::freopen(log.c_str(), "a", stderr)) {
      ::_exit(126);
    }
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  // A signal can interrupt the wait; asking again keeps the child's exit status from being lost.
  while (::waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Stops and removes the clusters of test processes that ended without doing
// so themselves (killed, or crashed): their folders name their process.
void RemoveAbandoned(const std::string& bindir) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/tmp", ec)) {
    std::string name = e.path().filename().string();
    if (name.rfind("ost_pg_", 0) != 0) continue;
    // The number after the 7 characters of "ost_pg_" is the process; strtol stops at the next
    // underscore, so ost_pg_4711_standby_ab gives 4711 as well.
    long pid = std::strtol(name.c_str() + 7, nullptr, 10);
    // Signal 0 only asks whether the process exists. ESRCH alone proves it is gone; a refusal such
    // as EPERM means that it lives under another user, and its folder stays.
    if (pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    struct stat st {};
    if (::stat(e.path().c_str(), &st) != 0) continue;
    // Only root can change user, and pg_ctl refuses to run as root, so root acts as the folder's
    // owner, the user that cluster ran as.
    int uid = ::geteuid() == 0 ? static_cast<int>(st.st_uid) : -1;
    int gid = ::geteuid() == 0 ? static_cast<int>(st.st_gid) : -1;
    if (fs::exists(e.path() / "data" / "postmaster.pid")) {
      RunAs(
          {bindir + "/pg_ctl", "-D", (e.path() / "data").string(), "-m", "immediate", "-w", "stop"},
          uid, gid, "/dev/null");
    }
    fs::remove_all(e.path(), ec);
  }
}

// The static is destroyed when the process exits normally, which stops the server and removes its
// folder. A killed process skips this and leaves its folder to RemoveAbandoned.
std::unique_ptr<PgCluster>& Slot() {
  static std::unique_ptr<PgCluster> cluster;
  return cluster;
}

}  // namespace

bool TestBackendIsServer() {
  const char* v = std::getenv("OSTRIVEL_TEST_BACKEND");
  return v && std::string(v) == "postgresql";
}

// Only a successful start fills the slot; after a failure the next call tries again. `why` must
// not be null, as Start writes the reason through it.
PgCluster* PgCluster::Shared(std::string* why) {
  auto& slot = Slot();
  if (slot) return slot.get();
  std::unique_ptr<PgCluster> c(new PgCluster());
  if (!c->Start(why)) {
    if (std::getenv("CI")) throw std::runtime_error("CI needs PostgreSQL: " + *why);
    return nullptr;
  }
  slot = std::move(c);
  return slot.get();
}

// Returns false only when PostgreSQL is not installed, which callers may turn into a skip; every
// other failure throws, so a broken installation is not mistaken for a missing one.
bool PgCluster::Start(std::string* why) {
  bindir_ = FindBindir();
  if (bindir_.empty()) {
    *why = "PostgreSQL is not installed here (no initdb under /usr/lib/postgresql/*/bin)";
    return false;
  }
  RemoveAbandoned(bindir_);
  // The process number must follow the prefix directly, as RemoveAbandoned reads it there. mkdtemp
  // replaces the X's in place.
  std::string pattern = "/tmp/ost_pg_" + std::to_string(::getpid()) + "_XXXXXX";
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder for the cluster");
  dir_ = pattern;
  log_ = dir_ + "/server.log";
  if (::geteuid() == 0) {
    // The server refuses to run as root.
    const passwd* pw = ::getpwnam("postgres");
    if (!pw) pw = ::getpwnam("nobody");
    if (!pw) throw std::runtime_error("no unprivileged user to run the cluster as");
    uid_ = static_cast<int>(pw->pw_uid);
    gid_ = static_cast<int>(pw->pw_gid);
    // mkdtemp gives the folder to root with mode 0700; without the new owner initdb could not even
    // enter it.
    if (::chown(dir_.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
      throw std::runtime_error("cannot hand the cluster's folder over");
    }
  }
  std::string data = dir_ + "/data";
  if (!RunAs({bindir_ + "/initdb", "-D", data, "-U", kAdmin, "-E", "UTF8", "--locale=C",
              "--lc-ctype=C.UTF-8", "--auth-local=trust", "--no-sync"},
             uid_, gid_, dir_ + "/initdb.log")) {
    throw std::runtime_error("initdb failed, see " + dir_ + "/initdb.log");
  }
  {
    // The superuser (the tests' trusted opens, and a standby's base backup
    // and replication) is trusted; every other user logs on with its
    // password.
    std::ofstream hba(data + "/pg_hba.conf", std::ios::trunc);
    // The first matching line decides, so the superuser's lines stand before the one asking for
    // passwords. Replication has a line of its own because the database "all" does not cover it.
    hba << "local all " << kAdmin << " trust\nlocal replication " << kAdmin
        << " trust\nlocal all all scram-sha-256\n";
  }
  // These settings trade durability for speed: with synchronous_commit off, a commit just made can
  // be lost by an immediate stop, so a test that needs its data after Restart runs CHECKPOINT
  // first.
  std::string options = "-k " + dir_ + " -p " + kPort +
                        " -c listen_addresses= -c fsync=off -c full_page_writes=off"
                        " -c synchronous_commit=off -c max_connections=100"
                        " -c log_min_messages=error";
  if (!RunAs({bindir_ + "/pg_ctl", "-D", data, "-o", options, "-l", log_, "-w", "start"}, uid_,
             gid_, dir_ + "/pg_ctl.log")) {
    throw std::runtime_error("the cluster did not start, see " + log_);
  }
  running_ = true;
  return true;
}

// The server stops before its files go. After Kill only the folder is left to remove, and without
// an installation there is no folder either.
PgCluster::~PgCluster() {
  if (running_) {
    RunAs({bindir_ + "/pg_ctl", "-D", dir_ + "/data", "-m", "immediate", "-w", "stop"}, uid_, gid_,
          dir_ + "/pg_ctl.log");
  }
  std::error_code ec;
  if (!dir_.empty()) fs::remove_all(dir_, ec);
}

std::string PgCluster::Log() const {
  std::ifstream in(log_);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The data stays in place so that Restart can bring the server back; a second call does nothing.
void PgCluster::Kill() {
  if (!running_) return;
  RunAs({bindir_ + "/pg_ctl", "-D", dir_ + "/data", "-m", "immediate", "-w", "stop"}, uid_, gid_,
        dir_ + "/pg_ctl.log");
  running_ = false;
}

// Also works after Kill: pg_ctl's restart starts a server when none is running.
void PgCluster::Restart() {
  // pg_ctl keeps the options of the first start beside the data.
  if (!RunAs({bindir_ + "/pg_ctl", "-D", dir_ + "/data", "-m", "immediate", "-l", log_, "-w",
              "restart"},
             uid_, gid_, dir_ + "/pg_ctl.log")) {
    throw std::runtime_error("the cluster did not start again, see " + log_);
  }
  running_ = true;
}

// Keeps a reference to the primary for its program folder and user, also used by the destructor,
// so the primary must outlive the standby.
PgCluster::Standby::Standby(const PgCluster& primary) : primary_(primary) {
  std::string pattern = "/tmp/ost_pg_" + std::to_string(::getpid()) + "_standby_XXXXXX";
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder for a standby");
  dir_ = pattern;
  // A standby that did not come up leaves nothing behind; its log says why.
  auto fail = [&](const std::string& what, const std::string& log) {
    // The log is read before its folder is removed, so its text travels in the exception. The
    // destructor does not run for a constructor that throws, hence the removal here.
    std::ifstream in(log);
    std::string text(std::istreambuf_iterator<char>(in), {});
    std::error_code ec;
    fs::remove_all(dir_, ec);
    throw std::runtime_error(what + ":\n" + text);
  };
  const std::string& bin = primary_.bindir_;
  if (!fs::exists(bin + "/pg_basebackup")) fail("no pg_basebackup in " + bin, "/dev/null");
  if (primary_.uid_ >= 0 && ::chown(dir_.c_str(), static_cast<uid_t>(primary_.uid_),
                                    static_cast<gid_t>(primary_.gid_)) != 0) {
    fail("cannot hand the standby's folder over", "/dev/null");
  }
  std::string data = dir_ + "/data";
  // -R: the standby's settings (standby.signal, primary_conninfo) with it.
  if (!RunAs({bin + "/pg_basebackup", "-D", data, "-R", "-h", primary_.dir_, "-p", kPort, "-U",
              kAdmin, "-c", "fast", "--no-sync"},
             primary_.uid_, primary_.gid_, dir_ + "/basebackup.log")) {
    fail("pg_basebackup failed", dir_ + "/basebackup.log");
  }
  // No fsync: the start of a backup's recovery would sync every file first.
  std::string options = "-k " + dir_ + " -p " + kPort +
                        " -c listen_addresses= -c fsync=off -c hot_standby=on"
                        " -c log_min_messages=error";
  // -w waits until it takes read-only connections.
  const std::string log = dir_ + "/server.log";
  if (!RunAs({bin + "/pg_ctl", "-D", data, "-o", options, "-l", log, "-w", "start"}, primary_.uid_,
             primary_.gid_, dir_ + "/pg_ctl.log")) {
    // A start reported as failed, for instance because the wait ran out, may still have left a
    // server running; it is stopped before its folder goes. The result is ignored, as there may be
    // none.
    RunAs({bin + "/pg_ctl", "-D", data, "-m", "immediate", "-w", "stop"}, primary_.uid_,
          primary_.gid_, "/dev/null");
    fail("the standby did not start", log);
  }
  running_ = true;
}

PgCluster::Standby::~Standby() {
  if (running_) {
    RunAs({primary_.bindir_ + "/pg_ctl", "-D", dir_ + "/data", "-m", "immediate", "-w", "stop"},
          primary_.uid_, primary_.gid_, dir_ + "/pg_ctl.log");
  }
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

std::string PgCluster::Standby::ServerConninfo(const std::string& name) const {
  return "host=" + dir_ + " port=" + kPort + " dbname=" + name;
}

std::string PgCluster::Standby::Conninfo(const std::string& name) const {
  return ServerConninfo(name) + " user=" + kAdmin;
}

std::string PgCluster::Standby::Log() const {
  std::ifstream in(dir_ + "/server.log");
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A host that begins with a slash is a socket folder to libpq, as in host=/tmp/ost_pg_4711_ab12CD
// port=5432 dbname=x. Tests cut this string at " port=" and " dbname=", so the order of the keys
// matters.
std::string PgCluster::ServerConninfo(const std::string& name) const {
  return "host=" + dir_ + " port=" + kPort + " dbname=" + name;
}

std::string PgCluster::Conninfo(const std::string& name) const {
  return ServerConninfo(name) + " user=" + kAdmin;
}

// Connects to the database "postgres", since a database cannot be dropped over a connection to
// itself. Pass CREATE or DROP DATABASE alone: several statements in one PQexec share a
// transaction, which the server refuses for these.
void PgCluster::Admin(const std::string& sql) const {
  PGconn* pg = PQconnectdb(Conninfo("postgres").c_str());
  if (PQstatus(pg) != CONNECTION_OK) {
    // Copied first, because PQfinish frees the text.
    std::string message = PQerrorMessage(pg);
    PQfinish(pg);
    throw std::runtime_error("cannot reach the test cluster: " + message);
  }
  PQsetNoticeProcessor(
      pg, [](void*, const char*) {}, nullptr);
  PGresult* r = PQexec(pg, sql.c_str());
  bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
  std::string message = ok ? "" : PQresultErrorMessage(r);
  PQclear(r);
  PQfinish(pg);
  if (!ok) throw std::runtime_error("test cluster: " + message);
}

std::vector<std::string> PgCluster::UserDatabases() const {
  PGconn* pg = PQconnectdb(Conninfo("postgres").c_str());
  // A failed connection needs no check of its own: PQexec then returns null, whose status counts
  // as a fatal error, and the connection's message is thrown below.
  PGresult* r = PQexec(pg,
                       "SELECT datname FROM pg_database WHERE datname NOT IN "
                       "('postgres', 'template0', 'template1')");
  bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
  std::string message = ok ? "" : PQerrorMessage(pg);
  std::vector<std::string> names;
  for (int i = 0; ok && i < PQntuples(r); ++i) names.emplace_back(PQgetvalue(r, i, 0));
  PQclear(r);
  PQfinish(pg);
  if (!ok) throw std::runtime_error("test cluster: " + message);
  return names;
}

void PgCluster::FreshDatabase(const std::string& name) {
  // The roles the engine made (users, roles, SYS and SYSTEM) go with every
  // database of the cluster (those of other fixtures too, such as the demo
  // database's copies), so each database starts as a new one.
  for (const std::string& db : UserDatabases()) {
    // FORCE ends sessions still open on the database, which would otherwise make the drop fail.
    Admin("DROP DATABASE IF EXISTS \"" + db + "\" WITH (FORCE)");
  }
  // Runs after the databases are gone, because a role that still owns objects or holds privileges
  // cannot be dropped. The server's own pg_ roles and the superuser running this are left out.
  Admin(
      "DO $$ DECLARE r record; BEGIN FOR r IN SELECT rolname FROM pg_roles WHERE rolname !~ '^pg_' "
      "AND rolname <> current_user LOOP EXECUTE format('DROP ROLE %I', r.rolname); END LOOP; END "
      "$$");
  // The quotes keep the name's case as given, so "Abc" and "abc" would be two databases.
  Admin("CREATE DATABASE \"" + name + "\"");
}

}  // namespace engine::testing
