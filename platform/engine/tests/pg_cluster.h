// A throw-away PostgreSQL cluster for the engine's tests on the server
// backend: initdb into a temporary folder, the server started by pg_ctl on
// a Unix socket in that folder (no TCP), run as an unprivileged user when
// the tests run as root, stopped and removed at the end. Its folder names the
// test process (/tmp/ost_pg_PID_…): a cluster whose process ended without
// removing it (killed, crashed) is stopped and removed by the next one.
//
// The variable OSTRIVEL_TEST_BACKEND=postgresql selects the server backend
// for the engine's behaviour scripts and API tests (TestBackendIsServer).
// Where PostgreSQL is not installed the cluster is not made and the tests
// that need it are skipped with that reason, except under CI (the variable
// CI set), where its absence is a failure.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine::testing {

// Whether OSTRIVEL_TEST_BACKEND asks for the server backend.
bool TestBackendIsServer();

class PgCluster {
 public:
  // The cluster of this test process, started on first use; nullptr with
  // `why` set when PostgreSQL is not installed here.
  static PgCluster* Shared(std::string* why);
  ~PgCluster();
  PgCluster(const PgCluster&) = delete;
  PgCluster& operator=(const PgCluster&) = delete;

  // The key=value connection string of database `name` as the cluster's
  // superuser (the engine's trusted open).
  std::string Conninfo(const std::string& name) const;
  // The same without a user: a logon names its own.
  std::string ServerConninfo(const std::string& name) const;
  // A new empty database, every other database of the cluster dropped first
  // and every role the engine made with them (roles belong to the cluster,
  // not to one database).
  void FreshDatabase(const std::string& name);
  // A new empty database beside the others (the cluster's roles kept).
  void AnotherDatabase(const std::string& name) { Admin("CREATE DATABASE \"" + name + "\""); }
  // The server's log so far (log_min_messages = error: its errors, each
  // with the statement that failed, and the server's own messages).
  std::string Log() const;
  // Stops the server at once, as a crash would (the "server gone" tests).
  void Kill();
  // Kills the server, as a crash would, and starts it again with the
  // options of its first start: every connection is cut.
  void Restart();
  bool Running() const { return running_; }

  // A hot standby of the cluster: a base backup of it (pg_basebackup -R)
  // in a folder of its own, started on its own socket with hot_standby on
  // and waited for until it takes read-only connections; what the cluster
  // holds when it is made, and what it commits later, reach it. Stopped and
  // its folder removed when it goes.
  class Standby {
   public:
    explicit Standby(const PgCluster& primary);
    ~Standby();
    Standby(const Standby&) = delete;
    Standby& operator=(const Standby&) = delete;
    // As the cluster's: the superuser's string, and one without a user.
    std::string Conninfo(const std::string& name) const;
    std::string ServerConninfo(const std::string& name) const;
    // The standby's log so far.
    std::string Log() const;

   private:
    const PgCluster& primary_;
    std::string dir_;
    bool running_ = false;
  };

 private:
  PgCluster() = default;
  bool Start(std::string* why);
  void Admin(const std::string& sql) const;
  std::vector<std::string> UserDatabases() const;
  std::string dir_, bindir_, log_;
  int uid_ = -1, gid_ = -1;
  bool running_ = false;
};

}  // namespace engine::testing
