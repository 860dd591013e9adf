// The engine on a PostgreSQL server (src/backend): several connections at
// once on one database, row locks waited for (ORA-30006, ORA-00060), server
// sequences, exact decimals beyond 15 digits, the server's errors as
// Oracle's, logon against the server's users, row triggers, and a server
// that goes away.
// Each test gets a database of its own on the process's throw-away cluster.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "pg_cluster.h"

namespace {

using engine::testing::PgCluster;

// A server that takes connections and never answers: on a Unix socket of
// its own folder (port 6999), or with `tcp` on 127.0.0.1 (Port()). With
// `upstream`, the path of a server's socket, it carries each connection
// there until Silence(), and then holds them without carrying anything
// more (a server or a network path that stops answering).
class SilentServer {
 public:
  explicit SilentServer(std::string upstream = "", bool tcp = false)
      : upstream_(std::move(upstream)) {
    std::string pattern = "/tmp/ost_silent_XXXXXX";
    folder_ = ::mkdtemp(pattern.data());
    if (tcp) {
      listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
      socklen_t size = sizeof address;
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
      port_ = ntohs(address.sin_port);
    } else {
      listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un address = UnixAddress(folder_ + "/.s.PGSQL.6999");
      ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    ::listen(listener_, 8);
    thread_ = std::thread([this] { Serve(); });
  }
  ~SilentServer() {
    stop_ = true;
    thread_.join();
    for (const Pair& p : pairs_) {
      ::close(p.taken);
      if (p.up >= 0) ::close(p.up);
    }
    ::close(listener_);
    std::filesystem::remove_all(folder_);
  }
  const std::string& Folder() const { return folder_; }
  int Port() const { return port_; }
  // From now on nothing is carried either way.
  void Silence() { silent_ = true; }
  // The sockets it took, on its side.
  std::vector<int> Taken() {
    std::lock_guard lock(m_);
    std::vector<int> out;
    for (const Pair& p : pairs_) out.push_back(p.taken);
    return out;
  }

 private:
  static sockaddr_un UnixAddress(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    return address;
  }
  void Serve() {
    while (!stop_) {
      std::vector<pollfd> waiting{{listener_, POLLIN, 0}};
      std::vector<Pair*> of;
      for (Pair& p : pairs_) {
        if (silent_ || p.up < 0 || p.ended) continue;
        waiting.push_back({p.taken, POLLIN, 0});
        waiting.push_back({p.up, POLLIN, 0});
        of.push_back(&p);
      }
      if (::poll(waiting.data(), waiting.size(), 100) <= 0) continue;
      for (std::size_t i = 1; i < waiting.size() && !silent_; ++i) {
        if (!waiting[i].revents) continue;
        // Carried to the other of its pair; an end ends both ways.
        Pair& p = *of[(i - 1) / 2];
        int from = waiting[i].fd, to = from == p.taken ? p.up : p.taken;
        char buffer[8192];
        ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n > 0) {
          (void)!::write(to, buffer, static_cast<std::size_t>(n));
        } else {
          p.ended = true;
          ::shutdown(to, SHUT_RDWR);
        }
      }
      if (waiting[0].revents & POLLIN) Take();
    }
  }
  void Take() {
    int taken = ::accept(listener_, nullptr, nullptr);
    int up = -1;
    if (!upstream_.empty()) {
      up = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un address = UnixAddress(upstream_);
      ::connect(up, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    std::lock_guard lock(m_);
    pairs_.push_back({taken, up, false});
  }

  std::string upstream_, folder_;
  int listener_ = -1, port_ = 0;
  struct Pair {
    int taken, up;  // up -1: carried nowhere
    bool ended;
  };
  std::mutex m_;
  std::deque<Pair> pairs_;  // a deque keeps their places as it grows
  std::atomic<bool> stop_{false}, silent_{false};
  std::thread thread_;
};

class ServerBackend : public ::testing::Test {
 protected:
  // The configuration the engine reads: `databases` (lines of the section
  // [databases]), and a lock wait of 2 s, past the server's 1 s before it
  // looks for a deadlock.
  static std::string ConfigPath() {
    return "/tmp/ost_server_test_" + std::to_string(::getpid()) + ".conf";
  }
  static void Configure(const std::string& databases = "") {
    std::ofstream(ConfigPath()) << "[databases]\n" << databases << "[host]\nlock_wait = 2\n";
    ::chmod(ConfigPath().c_str(), 0600);
    ::setenv("OSTRIVEL_CONFIG", ConfigPath().c_str(), 1);
  }
  static void SetUpTestSuite() { Configure(); }
  // The configuration file with `lines` after those of [databases] while
  // it lives, as the trusted opens read it (a logon reads the process's
  // configuration, once).
  struct Settings {
    explicit Settings(const std::string& lines) { Configure(lines); }
    ~Settings() { Configure(); }
  };
  // The server's process of the connection of this test's database that is
  // in a transaction (0 when none is), and waits until none is.
  int BackendInTransaction() {
    PGconn* admin = PQconnectdb(conninfo_.c_str());
    PGresult* r = PQexec(admin,
                         "SELECT pid FROM pg_stat_activity WHERE datname = current_database() "
                         "AND state LIKE 'idle in transaction%'");
    int pid = PQntuples(r) == 1 ? std::atoi(PQgetvalue(r, 0, 0)) : 0;
    PQclear(r);
    PQfinish(admin);
    return pid;
  }
  void AwaitNoTransaction() {
    for (int i = 0; i < 100 && BackendInTransaction() != 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(0, BackendInTransaction()) << "a transaction still open on the server";
  }
  static void TearDownTestSuite() { std::remove(ConfigPath().c_str()); }
  void SetUp() override {
    std::string why;
    cluster_ = PgCluster::Shared(&why);
    if (!cluster_) GTEST_SKIP() << why;
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    cluster_->FreshDatabase(name);
    name_ = name;
    conninfo_ = cluster_->Conninfo(name);
    server_ = cluster_->ServerConninfo(name);
    main_ = Open();
  }
  std::unique_ptr<engine::Connection> Open() {
    return engine::Session::Default().OpenTrusted(conninfo_, "SYSTEM");
  }
  // The error text of running `sql` on `c`, or "" when it runs.
  static std::string ErrorOf(engine::Connection& c, const std::string& sql) {
    try {
      c.Execute(sql);
    } catch (const engine::Error& e) {
      return e.what();
    }
    return "";
  }
  // Runs `sql` on this test's database as the cluster's superuser.
  void AsAdmin(const std::string& sql) {
    PGconn* admin = PQconnectdb(conninfo_.c_str());
    PQclear(PQexec(admin, sql.c_str()));
    PQfinish(admin);
  }
  static std::int64_t Number(engine::Connection& c, const std::string& sql) {
    auto cursor = c.Query(sql);
    EXPECT_TRUE(cursor->Next()) << sql;
    return cursor->Get(0).AsInteger();
  }

  // SYSTEM.T with rows 1 (V 10) and 2 (V 20), and another session; a
  // transaction begun on each.
  std::unique_ptr<engine::Connection> TwoRowsAndAnotherSession() {
    main_->Execute("CREATE TABLE SYSTEM.T (ID NUMBER(5) PRIMARY KEY, V NUMBER(10))");
    main_->Execute("INSERT INTO SYSTEM.T VALUES (1, 10)");
    main_->Execute("INSERT INTO SYSTEM.T VALUES (2, 20)");
    auto other = Open();
    main_->StartTransaction();
    other->StartTransaction();
    return other;
  }

  PgCluster* cluster_ = nullptr;
  std::string name_, conninfo_, server_;
  std::unique_ptr<engine::Connection> main_;
};

TEST_F(ServerBackend, TwoConnectionsLockRowsNotTables) {
  auto other = TwoRowsAndAnotherSession();
  // Different rows of one table: both write and both commit.
  EXPECT_EQ(1, main_->Execute("UPDATE SYSTEM.T SET V = 11 WHERE ID = 1"));
  EXPECT_EQ(1, other->Execute("UPDATE SYSTEM.T SET V = 21 WHERE ID = 2"));
  main_->Commit();
  other->Commit();
  EXPECT_EQ(32, Number(*main_, "SELECT SUM(V) FROM SYSTEM.T"));

  // The same row: the second writer waits its 2 s and fails, and its
  // transaction goes on.
  main_->StartTransaction();
  other->StartTransaction();
  main_->Execute("UPDATE SYSTEM.T SET V = 12 WHERE ID = 1");
  EXPECT_EQ("ORA-30006: resource busy; acquire with WAIT timeout expired",
            ErrorOf(*other, "UPDATE SYSTEM.T SET V = 13 WHERE ID = 1"));
  EXPECT_EQ("ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired",
            ErrorOf(*other, "SELECT V FROM SYSTEM.T WHERE ID = 1 FOR UPDATE NOWAIT"));
  // Readers never wait: the other session reads the committed value.
  EXPECT_EQ(11, Number(*other, "SELECT V FROM SYSTEM.T WHERE ID = 1"));
  EXPECT_EQ(1, other->Execute("UPDATE SYSTEM.T SET V = 22 WHERE ID = 2"));
  main_->Commit();
  EXPECT_EQ(1, other->Execute("UPDATE SYSTEM.T SET V = 13 WHERE ID = 1"));
  other->Commit();
  EXPECT_EQ(13, Number(*main_, "SELECT V FROM SYSTEM.T WHERE ID = 1"));
  EXPECT_EQ(22, Number(*main_, "SELECT V FROM SYSTEM.T WHERE ID = 2"));
}

// What a session knows of the tables (their columns for `*` and INSERT, the
// origin, NOT NULL and size of a result's columns) is kept between
// statements and goes when DDL changes it: its own at once, another
// session's once that session's notification has come (between
// transactions), and inside a transaction every new text reads the tables
// anew.
TEST_F(ServerBackend, DescriptionsKeptUntilDdlChangesThem) {
  main_->Execute("CREATE TABLE SYSTEM.T (ID NUMBER(5), NOME VARCHAR2(10))");
  main_->Execute("INSERT INTO SYSTEM.T VALUES (1, 'um')");
  auto names = [](engine::Connection& c, const std::string& sql) {
    std::string out;
    for (const engine::ColumnDesc& d : c.Prepare(sql)->Describe()) {
      // A text's size, a number's precision; "!" for NOT NULL.
      int size = d.type == engine::OraType::kNumber ? d.precision : d.size;
      out += (out.empty() ? "" : " ") + d.name + (d.nullable ? "" : "!") + "(" +
             std::to_string(size) + ")";
    }
    return out;
  };
  EXPECT_EQ("ID(5) NOME(10)", names(*main_, "SELECT * FROM SYSTEM.T"));
  auto other = Open();
  // Another session's DDL, heard once its notification has come.
  other->Execute("DROP TABLE SYSTEM.T");
  other->Execute("CREATE TABLE SYSTEM.T (ID NUMBER(5), SIGLA VARCHAR2(3) NOT NULL)");
  other->Execute("INSERT INTO SYSTEM.T VALUES (2, 'DO')");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ("ID(5) SIGLA!(3)", names(*main_, "SELECT * FROM SYSTEM.T WHERE 1 = 1"));
  EXPECT_EQ("ID(5) SIGLA!(3)", names(*main_, "SELECT * FROM SYSTEM.T"));
  main_->Execute("INSERT INTO SYSTEM.T VALUES (3, 'TRE')");
  EXPECT_EQ(2, Number(*main_, "SELECT COUNT(*) FROM SYSTEM.T"));
  // The session's own DDL, at once.
  main_->Execute("DROP TABLE SYSTEM.T");
  main_->Execute("CREATE TABLE SYSTEM.T (ID NUMBER(5), SIGLA VARCHAR2(3), OBS VARCHAR2(20))");
  EXPECT_EQ("ID(5) SIGLA(3) OBS(20)", names(*main_, "SELECT * FROM SYSTEM.T"));
  // Inside a transaction nothing is heard: a new text reads the tables anew.
  main_->Execute("CREATE TABLE SYSTEM.U (ID NUMBER(5))");
  main_->StartTransaction();
  main_->Execute("INSERT INTO SYSTEM.U VALUES (4)");
  other->Execute("DROP TABLE SYSTEM.T");
  other->Execute("CREATE TABLE SYSTEM.T (ID NUMBER(5), VALOR NUMBER(8,2) NOT NULL)");
  EXPECT_EQ("ID(5) VALOR!(8)", names(*main_, "SELECT * FROM SYSTEM.T T"));
  EXPECT_EQ(1, main_->Execute("INSERT INTO SYSTEM.T VALUES (5, 2.5)"));
  main_->Commit();
  EXPECT_EQ(1, Number(*main_, "SELECT COUNT(*) FROM SYSTEM.T"));
}

// Another session's DDL whose notification comes only after this session
// wrote a statement from the table it knew (its server process slow to
// send it): the statement fails on the old description, hears the change
// and runs again on the new one, as Oracle's next statement sees the DDL.
TEST_F(ServerBackend, AStatementWrittenBeforeAnotherSessionsDdlWasHeardRunsOnTheNewTable) {
  main_->Execute("CREATE TABLE SYSTEM.T (ID NUMBER(5), V NUMBER(10))");
  auto clerk = Open();
  clerk->Execute("INSERT INTO SYSTEM.T VALUES (1, 10)");
  EXPECT_EQ(1, Number(*clerk, "SELECT COUNT(*) FROM SYSTEM.T WHERE V = 10"));
  // The clerk's server process (the newest but this one).
  PGconn* admin = PQconnectdb(conninfo_.c_str());
  PGresult* r = PQexec(admin,
                       "SELECT pid FROM pg_stat_activity WHERE datname = current_database() "
                       "AND pid <> pg_backend_pid() ORDER BY backend_start DESC LIMIT 1");
  const int pid = PQntuples(r) == 1 ? std::atoi(PQgetvalue(r, 0, 0)) : 0;
  PQclear(r);
  PQfinish(admin);
  ASSERT_NE(0, pid);
  // `ddl` committed while the clerk's process is stopped, `run` sent
  // meanwhile: the process sends the notification when it goes on.
  auto unheard = [&](const std::string& v, const std::function<void()>& run) {
    ::kill(pid, SIGSTOP);
    main_->Execute("DROP TABLE SYSTEM.T");
    main_->Execute("CREATE TABLE SYSTEM.T (ID NUMBER(5), V " + v + ")");
    std::string error = "not run";
    std::thread clerk_runs([&] {
      try {
        run();
        error.clear();
      } catch (const engine::Error& e) {
        error = e.what();
      }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(pid, SIGCONT);
    clerk_runs.join();
    EXPECT_EQ("", error) << "V " << v;
  };
  // A text prepared then (its names checked against the tables at once).
  unheard("VARCHAR2(10)", [&] { clerk->Execute("INSERT INTO SYSTEM.T VALUES (2, 'dois')"); });
  EXPECT_EQ(1, Number(*main_, "SELECT COUNT(*) FROM SYSTEM.T WHERE V = 'dois'"));
  // A statement prepared before, run then.
  auto insert = clerk->Prepare("INSERT INTO SYSTEM.T (ID, V) VALUES (:id, :v)");
  unheard("NUMBER(10)", [&] {
    insert->Bind("id", engine::Value::Integer(3));
    insert->Bind("v", engine::Value::Text("30"));
    insert->Execute();
  });
  EXPECT_EQ(1, Number(*main_, "SELECT COUNT(*) FROM SYSTEM.T WHERE V = 30"));
}

// Two sessions that each hold a row the other then asks for: the server
// fails one of the two statements with ORA-00060, that session's earlier
// work stays until it rolls back, and the other's statement then goes on
// and commits.
TEST_F(ServerBackend, ADeadlockFailsOneStatementAndTheOtherGoesOn) {
  auto other = TwoRowsAndAnotherSession();
  main_->Execute("UPDATE SYSTEM.T SET V = 11 WHERE ID = 1");
  other->Execute("UPDATE SYSTEM.T SET V = 22 WHERE ID = 2");
  // Each asks for the other's row; the one that met the deadlock rolls
  // back, the other commits.
  auto cross = [](engine::Connection& c, const char* sql) {
    std::string error = ErrorOf(c, sql);
    if (error.empty()) {
      c.Commit();
    } else {
      c.Rollback();
    }
    return error;
  };
  std::string main_error;
  std::thread first([&] { main_error = cross(*main_, "UPDATE SYSTEM.T SET V = 12 WHERE ID = 2"); });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  std::string other_error = cross(*other, "UPDATE SYSTEM.T SET V = 21 WHERE ID = 1");
  first.join();
  const std::string kDeadlock = "ORA-00060: deadlock detected while waiting for resource";
  EXPECT_TRUE((main_error == kDeadlock && other_error.empty()) ||
              (other_error == kDeadlock && main_error.empty()))
      << main_error << " / " << other_error;
  // Only the committed session's two rows changed.
  EXPECT_EQ(main_error.empty() ? 11 + 12 : 21 + 22, Number(*main_, "SELECT SUM(V) FROM SYSTEM.T"));
}

TEST_F(ServerBackend, ThreeSessionsDrawDistinctSequenceValues) {
  main_->Execute("CREATE SEQUENCE SYSTEM.S_PEDIDO");
  constexpr int kSessions = 3, kDraws = 1000;
  std::vector<std::unique_ptr<engine::Connection>> connections;
  for (int i = 0; i < kSessions; ++i) connections.push_back(Open());
  std::vector<std::vector<std::int64_t>> drawn(kSessions);
  std::vector<std::thread> threads;
  for (int i = 0; i < kSessions; ++i) {
    threads.emplace_back([&, i] {
      auto st = connections[static_cast<std::size_t>(i)]->Prepare(
          "SELECT SYSTEM.S_PEDIDO.NEXTVAL FROM DUAL");
      for (int k = 0; k < kDraws; ++k) {
        auto cursor = st->Open();
        cursor->Next();
        drawn[static_cast<std::size_t>(i)].push_back(cursor->Get(0).AsInteger());
      }
    });
  }
  for (std::thread& t : threads) t.join();
  std::set<std::int64_t> all;
  for (const auto& d : drawn) all.insert(d.begin(), d.end());
  EXPECT_EQ(static_cast<std::size_t>(kSessions * kDraws), all.size());
  EXPECT_EQ(1, *all.begin());
  EXPECT_EQ(kSessions * kDraws, *all.rbegin());
  // CURRVAL is the session's own last value.
  EXPECT_EQ(drawn[0].back(), Number(*connections[0], "SELECT SYSTEM.S_PEDIDO.CURRVAL FROM DUAL"));
  EXPECT_EQ("ORA-08002: sequence S_PEDIDO.CURRVAL is not yet defined in this session",
            ErrorOf(*main_, "SELECT SYSTEM.S_PEDIDO.CURRVAL FROM DUAL"));
}

TEST_F(ServerBackend, NumbersAreExactBeyondFifteenDigits) {
  main_->Execute("CREATE TABLE SYSTEM.N (V NUMBER(38,8))");
  main_->Execute("INSERT INTO SYSTEM.N VALUES (123456789012345678901234567890)");
  main_->Execute("INSERT INTO SYSTEM.N VALUES (0.00000001)");
  // 30 digits and a 1e-8 part: a double would lose both.
  EXPECT_EQ(1, Number(*main_,
                      "SELECT COUNT(*) FROM DUAL WHERE (SELECT SUM(V) FROM SYSTEM.N) = "
                      "123456789012345678901234567890.00000001"));
  EXPECT_EQ(1, Number(*main_,
                      "SELECT 123456789012345678901234567890 + 1 - 123456789012345678901234567890 "
                      "FROM DUAL"));
  auto cursor =
      main_->Query("SELECT TO_CHAR(SUM(V) * 3) A, TO_CHAR(1/4) B, 0.1 + 0.2 C FROM SYSTEM.N");
  ASSERT_TRUE(cursor->Next());
  EXPECT_EQ("370370367037037036703703703670.00000003", cursor->Get(0).AsText());
  EXPECT_EQ(".25", cursor->Get(1).AsText());
  EXPECT_EQ(0.3, cursor->Get(2).AsFloat());
}

TEST_F(ServerBackend, ServerErrorsAreOracles) {
  main_->Execute("CREATE USER NAVIR IDENTIFIED BY Segredo1");
  main_->Execute(
      "CREATE TABLE NAVIR.PAI (ID NUMBER(5) CONSTRAINT PK_PAI PRIMARY KEY, NOME VARCHAR2(5) NOT "
      "NULL)");
  main_->Execute(
      "CREATE TABLE NAVIR.FILHO (ID NUMBER(5), PAI NUMBER(5) CONSTRAINT FK_PAI REFERENCES "
      "NAVIR.PAI (ID))");
  main_->Execute("INSERT INTO NAVIR.PAI VALUES (1, 'um')");
  main_->Execute("INSERT INTO NAVIR.FILHO VALUES (1, 1)");
  struct Case {
    const char* sql;
    const char* error;
  };
  const Case cases[] = {
      {"INSERT INTO NAVIR.PAI VALUES (1, 'dois')",
       "ORA-00001: unique constraint (NAVIR.PK_PAI) violated"},
      {"INSERT INTO NAVIR.PAI (ID) VALUES (2)",
       "ORA-01400: cannot insert NULL into (\"NAVIR\".\"PAI\".\"NOME\")"},
      {"UPDATE NAVIR.PAI SET NOME = '' WHERE ID = 1",
       "ORA-01407: cannot update (\"NAVIR\".\"PAI\".\"NOME\") to NULL"},
      {"INSERT INTO NAVIR.FILHO VALUES (2, 9)",
       "ORA-02291: integrity constraint (NAVIR.FK_PAI) violated - parent key not found"},
      {"DELETE FROM NAVIR.PAI WHERE ID = 1",
       "ORA-02292: integrity constraint (NAVIR.FK_PAI) violated - child record found"},
      {"INSERT INTO NAVIR.PAI VALUES (3, 'longo demais')",
       "ORA-12899: value too large for column \"NAVIR\".\"PAI\".\"NOME\" (actual: 12, maximum: 5)"},
      {"INSERT INTO NAVIR.PAI VALUES (123456, 'x')",
       "ORA-01438: value larger than specified precision allowed for this column"},
      {"SELECT 1/0 FROM DUAL", "ORA-01476: divisor is equal to zero"},
      {"SELECT * FROM NAVIR.NADA", "ORA-00942: table or view does not exist"},
      {"SELECT NADA FROM NAVIR.PAI", "ORA-00904: \"NADA\": invalid identifier"},
      {"CREATE USER NAVIR IDENTIFIED BY outra",
       "ORA-01920: user name 'NAVIR' conflicts with another user or role name"},
      {"CREATE TABLE NINGUEM.X (A NUMBER)", "ORA-01918: user 'NINGUEM' does not exist"},
      {"DROP USER NAVIR", "ORA-01922: CASCADE must be specified to drop 'NAVIR'"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.error, ErrorOf(*main_, c.sql)) << c.sql;
  // A bound value is never part of an error's text.
  auto st = main_->Prepare("INSERT INTO NAVIR.PAI VALUES (:id, :nome)");
  st->Bind("id", engine::Value::Integer(9));
  st->Bind("nome", engine::Value::Text("Segredo-valor"));
  try {
    st->Execute();
    ADD_FAILURE() << "no error";
  } catch (const engine::Error& e) {
    EXPECT_EQ(std::string::npos, std::string(e.what()).find("Segredo")) << e.what();
  }
}

TEST_F(ServerBackend, CancelStopsTheRunningStatement) {
  main_->Execute("CREATE TABLE SYSTEM.N (V NUMBER)");
  main_->Execute(
      "INSERT INTO SYSTEM.N SELECT A.V FROM (SELECT 1 V FROM DUAL UNION ALL SELECT 2 FROM DUAL) A");
  for (int i = 0; i < 9; ++i) main_->Execute("INSERT INTO SYSTEM.N SELECT V FROM SYSTEM.N");
  // 1 024 rows; their fourfold cross join runs for minutes.
  std::string error;
  std::atomic<bool> done{false};
  std::thread run([&] {
    error = ErrorOf(*main_, "SELECT COUNT(*) FROM SYSTEM.N A, SYSTEM.N B, SYSTEM.N C, SYSTEM.N D");
    done = true;
  });
  // Until it stops: a cancel that comes before the query reaches the
  // server cancels nothing.
  while (!done) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    main_->Cancel();
  }
  run.join();
  EXPECT_EQ("ORA-01013: user requested cancel of current operation", error);
  EXPECT_EQ(1024, Number(*main_, "SELECT COUNT(*) FROM SYSTEM.N"));
}

TEST_F(ServerBackend, BindsOfNoTypeAreTexts) {
  auto st = main_->Prepare("SELECT COUNT(*) FROM DUAL WHERE :x IS NULL");
  st->Bind("x", engine::Value());
  auto cursor = st->Open();
  ASSERT_TRUE(cursor->Next());
  EXPECT_EQ(1, cursor->Get(0).AsInteger());
}

// A text bind is a VARCHAR2 wherever it stands, also where its first use
// tells the server nothing of its type (:x IS NULL, a select item): each
// statement is prepared with the bind's type, so the server never refuses
// one (no ERROR line in its log) and the answers are Oracle's.
TEST_F(ServerBackend, TextBindsAreTextsWithoutTheServerGuessing) {
  main_->Execute("CREATE TABLE SYSTEM.T (ID NUMBER, NOME VARCHAR2(10), DIA DATE)");
  main_->Execute("INSERT INTO SYSTEM.T VALUES (1, 'A', DATE '2026-12-16')");
  main_->Execute("INSERT INTO SYSTEM.T VALUES (2, 'B', NULL)");
  const std::size_t log_before = cluster_->Log().size();
  struct Case {
    const char* sql;
    const char* x;  // the text bound to :x (nullptr: a NULL text)
    const char* answer;
  };
  const Case cases[] = {
      {"SELECT COUNT(*) FROM SYSTEM.T WHERE :x IS NULL OR NOME = :x", "B", "1"},
      {"SELECT COUNT(*) FROM SYSTEM.T WHERE :x IS NULL OR NOME = :x", nullptr, "2"},
      {"SELECT COUNT(*) FROM SYSTEM.T WHERE (:x IS NULL OR ID = :x) AND ID > 0", "2", "1"},
      {"SELECT :x FROM DUAL", "abc", "abc"},
      {"SELECT NVL(:x, 'z') || :x FROM DUAL", "q", "qq"},
      {"SELECT COUNT(*) FROM SYSTEM.T WHERE DIA = :x OR :x IS NULL", "16/12/2026", "1"},
      {"SELECT MAX(ID) + :x FROM SYSTEM.T", "3", "5"},
  };
  main_->Execute("ALTER SESSION SET NLS_DATE_FORMAT = 'DD/MM/YYYY'");
  for (const Case& c : cases) {
    auto st = main_->Prepare(c.sql);
    st->Bind("x", c.x ? engine::Value::Text(c.x) : engine::Value::Null(engine::ValueType::kText));
    auto cursor = st->Open();
    ASSERT_TRUE(cursor->Next()) << c.sql;
    EXPECT_EQ(c.answer, engine::ValueToText(cursor->Get(0), main_->Nls()))
        << c.sql << " with " << (c.x ? c.x : "NULL");
  }
  // Stored into a number and a date column, the text is read as Oracle
  // reads it.
  auto insert = main_->Prepare("INSERT INTO SYSTEM.T (ID, NOME, DIA) VALUES (:x, :x, :d)");
  insert->Bind("x", engine::Value::Text("7"));
  insert->Bind("d", engine::Value::Text("01/02/2027"));
  insert->Execute();
  EXPECT_EQ(7, Number(*main_,
                      "SELECT ID FROM SYSTEM.T WHERE NOME = '7' AND DIA = "
                      "DATE '2027-02-01'"));
  const std::string log = cluster_->Log();
  EXPECT_EQ(std::string::npos, log.find(" ERROR: ", log_before)) << log.substr(log_before);
}

// A query whose tables and columns the connection's catalogue knows is
// prepared on the server once: not at Prepare, once at its first run, and
// again only for binds of another type (as Oracle makes a cursor another
// child for them), never for a second Prepare of the text. Names the
// catalogue does not answer are still the server's question at Prepare.
TEST_F(ServerBackend, AQueryTheCatalogueAnswersIsPreparedOnceForItsBindTypes) {
  main_->Execute("CREATE TABLE SYSTEM.PEDIDO_UNICO (ID NUMBER, EMPRESA NUMBER, SITUACAO CHAR(1))");
  main_->Execute("INSERT INTO SYSTEM.PEDIDO_UNICO VALUES (1, 1, 'A')");
  main_->Execute("INSERT INTO SYSTEM.PEDIDO_UNICO VALUES (2, 1, 'F')");
  main_->Execute("INSERT INTO SYSTEM.PEDIDO_UNICO VALUES (3, 2, 'A')");
  // Every message of this database's sessions in the server's log.
  AsAdmin(
      "ALTER DATABASE aquerythecatalogueanswersispreparedonceforitsbindtypes SET "
      "log_min_duration_statement = 0");
  auto fresh = Open();
  const std::size_t log_before = cluster_->Log().size();
  auto prepares = [&] {
    const std::string log = cluster_->Log().substr(log_before);
    int n = 0;
    for (std::size_t at = log.find(" parse ost_"); at != std::string::npos;
         at = log.find(" parse ost_", at + 1)) {
      std::size_t end = log.find('\n', at);
      if (log.substr(at, end - at).find("\"PEDIDO_UNICO\"") != std::string::npos) ++n;
    }
    return n;
  };
  // The company bound as the list binds it: unset (a NULL of no type), then set.
  const char* sql =
      "SELECT COUNT(*) FROM SYSTEM.PEDIDO_UNICO P, (SELECT :EMPRESA EMPRESA, :SITUACAO SITUACAO "
      "FROM DUAL) F WHERE P.EMPRESA = F.EMPRESA AND P.SITUACAO = F.SITUACAO";
  auto count = [&](engine::Statement& st) {
    auto cursor = st.Open();
    EXPECT_TRUE(cursor->Next());
    return cursor->Get(0).AsInteger();
  };
  auto st = fresh->Prepare(sql);
  EXPECT_EQ(0, prepares()) << "at Prepare";
  st->Bind("EMPRESA", engine::Value::Null());
  st->Bind("SITUACAO", engine::Value::Text("A"));
  EXPECT_EQ(0, count(*st));
  EXPECT_EQ(0, count(*st));
  EXPECT_EQ(1, prepares()) << "the company unset";
  st->Bind("EMPRESA", engine::Value::Integer(1));
  EXPECT_EQ(1, count(*st));
  st->Bind("EMPRESA", engine::Value::Integer(2));
  EXPECT_EQ(1, count(*st));
  EXPECT_EQ(2, prepares()) << "the company set";
  auto again = fresh->Prepare(sql);
  again->Bind("EMPRESA", engine::Value::Integer(1));
  again->Bind("SITUACAO", engine::Value::Text("F"));
  EXPECT_EQ(1, count(*again));
  EXPECT_EQ(2, prepares()) << "the text prepared again";
  const std::pair<const char*, const char*> unknown[] = {
      {"SELECT NADA FROM SYSTEM.PEDIDO_UNICO WHERE ID = :ID", "ORA-00904"},
      {"SELECT P.NADA FROM SYSTEM.PEDIDO_UNICO P WHERE ID = :ID", "ORA-00904"},
      {"SELECT ID FROM SYSTEM.NENHUM WHERE ID = :ID", "ORA-00942"},
      {"SELECT X.ID FROM SYSTEM.PEDIDO_UNICO P WHERE P.ID = :ID", "ORA-00904"},
  };
  for (const auto& [text, code] : unknown) {
    std::string error;
    try {
      fresh->Prepare(text);
    } catch (const engine::Error& e) {
      error = e.what();
    }
    EXPECT_EQ(0u, error.rfind(code, 0)) << text << ": " << error;
  }
}

TEST_F(ServerBackend, TransactionsAndSavepointsAsOracles) {
  main_->Execute("CREATE TABLE SYSTEM.T (ID NUMBER PRIMARY KEY)");
  main_->StartTransaction();
  main_->Execute("INSERT INTO SYSTEM.T VALUES (1)");
  main_->Execute("SAVEPOINT A");
  main_->Execute("INSERT INTO SYSTEM.T VALUES (2)");
  // A failed statement is undone alone; the transaction goes on.
  EXPECT_NE("", ErrorOf(*main_, "INSERT INTO SYSTEM.T VALUES (1)"));
  main_->Execute("INSERT INTO SYSTEM.T VALUES (3)");
  main_->Execute("ROLLBACK TO SAVEPOINT A");
  EXPECT_EQ("ORA-01086: savepoint 'NADA' never established in this session or is invalid",
            ErrorOf(*main_, "ROLLBACK TO NADA"));
  auto other = Open();
  EXPECT_EQ(0, Number(*other, "SELECT COUNT(*) FROM SYSTEM.T"));
  main_->Commit();
  EXPECT_EQ(1, Number(*other, "SELECT COUNT(*) FROM SYSTEM.T"));
  main_->StartTransaction();
  main_->Execute("DELETE FROM SYSTEM.T");
  main_->Rollback();
  EXPECT_EQ(1, Number(*other, "SELECT COUNT(*) FROM SYSTEM.T"));
}

TEST_F(ServerBackend, LogonIsTheServers) {
  main_->Execute("CREATE USER NAVIR IDENTIFIED BY Segredo1");
  // The engine reads its configuration once per process: this is the only
  // test that logs on.
  SilentServer silent;
  cluster_->AnotherDatabase("cheia");
  std::string cheia = server_.substr(0, server_.rfind("dbname=")) + "dbname=cheia";
  Configure("PLANTA = " + server_ +
            "\nLONGE = host=/nonexistent/ost dbname=nada\nMUDO = host=" + silent.Folder() +
            " port=6999 dbname=nada\nCHEIA = " + cheia + "\n[engine]\nconnect_timeout = 1\n");
  auto& session = engine::Session::Default();
  auto navir = session.Logon("PLANTA", "navir", "Segredo1");
  EXPECT_EQ("NAVIR", navir->User());
  EXPECT_EQ(std::string::npos, navir->Path().find("Segredo1"));
  // A role's password: the user sets the role with it, not without it, and
  // cannot read the hashes the server keeps, whatever it connects with.
  main_->Execute("CREATE ROLE CONFERENTE IDENTIFIED BY \"Chave 9\"");
  main_->Execute("GRANT CONFERENTE TO NAVIR");
  EXPECT_EQ("ORA-01979: missing or invalid password for role",
            ErrorOf(*navir, "SET ROLE CONFERENTE IDENTIFIED BY chave"));
  navir->Execute("SET ROLE CONFERENTE IDENTIFIED BY \"Chave 9\"");
  PGconn* direct = PQconnectdb((server_ + " user=NAVIR password=Segredo1").c_str());
  ASSERT_EQ(CONNECTION_OK, PQstatus(direct)) << PQerrorMessage(direct);
  PGresult* read = PQexec(direct, "SELECT hash FROM ost.role_passwords");
  EXPECT_EQ(PGRES_FATAL_ERROR, PQresultStatus(read));
  EXPECT_STREQ("42501", PQresultErrorField(read, PG_DIAG_SQLSTATE));
  PQclear(read);
  PQfinish(direct);
  for (const char* password : {"errada", "", "Segredo1 "}) {
    try {
      session.Logon("PLANTA", "NAVIR", password);
      ADD_FAILURE() << "logon with a wrong password";
    } catch (const engine::Error& e) {
      EXPECT_EQ("ORA-01017: invalid username/password; logon denied", std::string(e.what()));
    }
  }
  try {
    session.Logon("PLANTA", "NINGUEM", "x");
    ADD_FAILURE() << "logon of no user";
  } catch (const engine::Error& e) {
    EXPECT_EQ("ORA-01017: invalid username/password; logon denied", std::string(e.what()));
  }
  // Each refusal of the server is Oracle's, naming the server (never the
  // password): no listener, a server that accepts and never answers (the
  // connect timeout of [engine] connect_timeout), no free server process
  // (the database's limit reached), the user's own session limit.
  PGconn* admin = PQconnectdb(conninfo_.c_str());
  PQclear(PQexec(admin, "ALTER DATABASE cheia CONNECTION LIMIT 0"));
  main_->Execute("CREATE USER LIMITADO IDENTIFIED BY Segredo1");
  PQclear(PQexec(admin, "ALTER ROLE \"LIMITADO\" CONNECTION LIMIT 1"));
  auto limitado = session.Logon("PLANTA", "LIMITADO", "Segredo1");
  auto refusal = [&](const char* alias, const char* user) -> std::string {
    try {
      session.Logon(alias, user, "Segredo1");
    } catch (const engine::Error& e) {
      return e.what();
    }
    return "no error";
  };
  // The server's name as messages show it: its keys but the password, in
  // libpq's order.
  auto refused = [&](const char* alias, const char* user, const std::string& code,
                     const std::string& names) {
    const std::string error = refusal(alias, user);
    EXPECT_EQ(0u, error.rfind(code, 0)) << alias << ": " << error;
    EXPECT_NE(std::string::npos, error.find(names)) << alias << ": " << error;
    EXPECT_EQ(std::string::npos, error.find("Segredo1")) << alias << ": " << error;
  };
  const auto start = std::chrono::steady_clock::now();
  refused("MUDO", "NAVIR", "ORA-12170: TNS:Connect timeout occurred (", "host=" + silent.Folder());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  refused("LONGE", "NAVIR", "ORA-12541: TNS:no listener (", "host=/nonexistent/ost");
  refused("CHEIA", "NAVIR", "ORA-00020: maximum number of processes exceeded (", "dbname=cheia");
  refused("PLANTA", "LIMITADO", "ORA-02391: exceeded simultaneous SESSIONS_PER_USER limit (",
          "user=LIMITADO");
  limitado.reset();
  PQfinish(admin);

  // A privilege the server refuses: a table of a schema the user may not
  // enter is hidden, one it may is refused.
  main_->Execute("CREATE TABLE SYSTEM.RESERVADA (ID NUMBER)");
  EXPECT_EQ("ORA-00942: table or view does not exist",
            ErrorOf(*navir, "SELECT ID FROM SYSTEM.RESERVADA"));
  PGconn* grants = PQconnectdb(conninfo_.c_str());
  PQclear(PQexec(grants,
                 "GRANT USAGE ON SCHEMA \"SYSTEM\" TO \"NAVIR\"; GRANT INSERT ON "
                 "\"SYSTEM\".\"RESERVADA\" TO \"NAVIR\""));
  PQfinish(grants);
  EXPECT_EQ("ORA-01031: insufficient privileges",
            ErrorOf(*navir, "SELECT ID FROM SYSTEM.RESERVADA"));
  navir.reset();

  // Every connection of the server taken (but the administrator's): ORA-00020
  // too; once one is free again the logon goes through.
  std::vector<PGconn*> taken;
  while (taken.size() < 200) {
    PGconn* c = PQconnectdb((server_ + " user=NAVIR password=Segredo1").c_str());
    if (PQstatus(c) != CONNECTION_OK) {
      PQfinish(c);
      break;
    }
    taken.push_back(c);
  }
  refused("PLANTA", "NAVIR", "ORA-00020: maximum number of processes exceeded (",
          "dbname=logonistheservers");
  for (PGconn* c : taken) PQfinish(c);
  std::unique_ptr<engine::Connection> again;
  for (int i = 0; i < 50 && !again; ++i) {
    try {
      again = session.Logon("PLANTA", "NAVIR", "Segredo1");
    } catch (const engine::Error&) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  EXPECT_TRUE(again);
  again.reset();

  // The server down: no listener.
  cluster_->Kill();
  refused("PLANTA", "NAVIR", "ORA-12541: TNS:no listener (", "dbname=logonistheservers");
  cluster_->Restart();
}

// Users are the cluster's roles: a database that drops a user another
// database still has loses it (no logon there) and may make it again.
TEST_F(ServerBackend, DropUserLeavesTheUserOfAnotherDatabase) {
  main_->Execute("CREATE USER CONSULTA IDENTIFIED BY Consulta1");
  main_->Execute("CREATE ROLE LEITOR");
  cluster_->AnotherDatabase("outra");
  std::string outra = cluster_->Conninfo("outra");
  auto system = engine::Session::Default().OpenTrusted(outra, "SYSTEM");
  system->Execute("CREATE USER CONSULTA IDENTIFIED BY Consulta2");
  EXPECT_EQ("ORA-01920: user name 'CONSULTA' conflicts with another user or role name",
            ErrorOf(*system, "CREATE USER CONSULTA IDENTIFIED BY Consulta3"));
  EXPECT_EQ("ORA-01920: user name 'LEITOR' conflicts with another user or role name",
            ErrorOf(*system, "CREATE USER LEITOR IDENTIFIED BY Leitor1"));
  system->Execute("CREATE TABLE CONSULTA.NOTAS (ID NUMBER)");
  system->Execute("DROP USER CONSULTA CASCADE");
  try {
    engine::Session::Default().OpenTrusted(outra, "CONSULTA");
    ADD_FAILURE() << "a dropped user logs on";
  } catch (const engine::Error& e) {
    EXPECT_EQ("ORA-01017: invalid username/password; logon denied", std::string(e.what()));
  }
  EXPECT_EQ("ORA-01918: user 'CONSULTA' does not exist", ErrorOf(*system, "DROP USER CONSULTA"));
  // The first database keeps its user.
  EXPECT_EQ("CONSULTA", engine::Session::Default().OpenTrusted(conninfo_, "CONSULTA")->User());
  system->Execute("CREATE USER CONSULTA IDENTIFIED BY Consulta4");
  EXPECT_EQ(0, Number(*system, "SELECT COUNT(*) FROM ALL_TABLES WHERE OWNER = 'CONSULTA'"));
  EXPECT_EQ("CONSULTA", engine::Session::Default().OpenTrusted(outra, "CONSULTA")->User());
}

// SYSDATE in a view and a column's default is the engine's clock, as in a
// statement: stopped or running from a set time.
TEST_F(ServerBackend, SysdateInWhatTheServerKeepsIsTheEnginesClock) {
  main_->Execute(
      "CREATE VIEW SYSTEM.AGORA AS SELECT TO_CHAR(SYSDATE, 'DD/MM/YYYY HH24:MI') D "
      "FROM DUAL");
  main_->Execute("CREATE TABLE SYSTEM.EVENTO (ID NUMBER, EM DATE DEFAULT SYSDATE)");
  auto text = [&](const std::string& sql) {
    auto cursor = main_->Query(sql);
    EXPECT_TRUE(cursor->Next()) << sql;
    return cursor->Get(0).AsText();
  };
  struct Reset {
    ~Reset() { engine::ResetServerTime(); }
  } reset;
  engine::SetServerTime(engine::ServerTime() - 400);
  std::string parado = text("SELECT TO_CHAR(SYSDATE, 'DD/MM/YYYY HH24:MI') FROM DUAL");
  EXPECT_EQ(parado, text("SELECT D FROM SYSTEM.AGORA"));
  main_->Execute("INSERT INTO SYSTEM.EVENTO (ID) VALUES (1)");
  EXPECT_EQ(parado, text("SELECT TO_CHAR(EM, 'DD/MM/YYYY HH24:MI') FROM SYSTEM.EVENTO"));
  engine::SetServerTimeRunning(engine::ServerTime() - 30);
  std::string correndo = text("SELECT TO_CHAR(SYSDATE, 'DD/MM/YYYY HH24:MI') FROM DUAL");
  std::string visto = text("SELECT D FROM SYSTEM.AGORA");
  EXPECT_EQ(correndo.substr(0, 10), visto.substr(0, 10));
  EXPECT_NE(parado.substr(0, 10), visto.substr(0, 10));
}

// A statement that calls a stored function with the row's values runs
// again until every call is answered: NEXTVAL draws once per row all the
// same.
TEST_F(ServerBackend, RowCallsDrawEachSequenceNumberOnce) {
  main_->Execute("CREATE TABLE SYSTEM.T (ID NUMBER, V NUMBER)");
  main_->Execute("CREATE TABLE SYSTEM.U (ID NUMBER, V NUMBER)");
  main_->Execute("INSERT INTO SYSTEM.T VALUES (1, 10)");
  main_->Execute("INSERT INTO SYSTEM.T VALUES (2, 20)");
  main_->Execute("CREATE SEQUENCE SYSTEM.S");
  main_->Execute(
      "CREATE FUNCTION SYSTEM.DOBRO (n NUMBER) RETURN NUMBER IS BEGIN RETURN n * 2; END;");
  main_->Execute("CREATE FUNCTION SYSTEM.UM (n NUMBER) RETURN NUMBER IS BEGIN RETURN 1; END;");
  main_->Execute(
      "INSERT INTO SYSTEM.U SELECT SYSTEM.S.NEXTVAL, SYSTEM.DOBRO(SYSTEM.DOBRO(V)) FROM SYSTEM.T");
  EXPECT_EQ(2, Number(*main_, "SELECT SYSTEM.S.CURRVAL FROM DUAL"));
  EXPECT_EQ(3, Number(*main_, "SELECT SUM(ID) FROM SYSTEM.U"));
  // Numbers 3 and 4, plus 2 each.
  EXPECT_EQ(
      6, Number(*main_, "SELECT MAX(SYSTEM.S.NEXTVAL + SYSTEM.DOBRO(SYSTEM.UM(V))) FROM SYSTEM.T"));
  main_->Execute("UPDATE SYSTEM.U SET ID = SYSTEM.S.NEXTVAL, V = SYSTEM.DOBRO(V) WHERE ID = 1");
  EXPECT_EQ(5, Number(*main_, "SELECT SYSTEM.S.CURRVAL FROM DUAL"));
  EXPECT_EQ(80, Number(*main_, "SELECT V FROM SYSTEM.U WHERE ID = 5"));
}

TEST_F(ServerBackend, RowidStaysWithItsRow) {
  main_->Execute("CREATE TABLE SYSTEM.R (ID NUMBER, V NUMBER)");
  main_->Execute("INSERT INTO SYSTEM.R VALUES (1, 10)");
  main_->Execute("INSERT INTO SYSTEM.R VALUES (2, 20)");
  auto first = main_->Query("SELECT ROWID, R.* FROM SYSTEM.R R WHERE ID = 1");
  ASSERT_TRUE(first->Next());
  EXPECT_EQ(engine::OraType::kRowid, first->Columns()[0].type);
  EXPECT_EQ(3u, first->Columns().size());  // ROWID, ID, V: the ROWID column is not one of *
  engine::Value rowid = first->Get(0);
  EXPECT_EQ(engine::ValueType::kText, rowid.Type());
  main_->Execute("UPDATE SYSTEM.R SET V = 11, ID = 3 WHERE ID = 1");
  auto again = main_->Prepare("SELECT ID, V FROM SYSTEM.R WHERE ROWID = :r");
  again->Bind("r", rowid);
  auto cursor = again->Open();
  ASSERT_TRUE(cursor->Next());
  EXPECT_EQ(3, cursor->Get(0).AsInteger());
  EXPECT_EQ(11, cursor->Get(1).AsInteger());
  EXPECT_FALSE(cursor->Next());
}

// A new session reads the tables a statement names together (one look-up,
// the statement written again): a join with a sub-query, a global temporary
// table, a view whose table was dropped and made again (compiled anew at its
// first use) and DML whose target is not known yet give the file's answers,
// and a name of no table is still ORA-00942.
TEST_F(ServerBackend, ANewSessionReadsAStatementsTablesTogether) {
  main_->Execute("CREATE TABLE SYSTEM.PAI (ID NUMBER(5) PRIMARY KEY, NOME VARCHAR2(10))");
  main_->Execute("CREATE TABLE SYSTEM.FILHO (ID NUMBER(5), PAI NUMBER(5), QTD NUMBER(5))");
  main_->Execute("CREATE TABLE SYSTEM.SOMA (PAI NUMBER(5), TOTAL NUMBER(8))");
  main_->Execute("CREATE VIEW SYSTEM.V_PAI AS SELECT ID, NOME FROM SYSTEM.PAI");
  main_->Execute(
      "CREATE GLOBAL TEMPORARY TABLE SYSTEM.MARCA (PAI NUMBER(5)) ON COMMIT PRESERVE ROWS");
  main_->Execute("INSERT INTO SYSTEM.PAI VALUES (1, 'um')");
  main_->Execute("INSERT INTO SYSTEM.PAI VALUES (2, 'dois')");
  main_->Execute("INSERT INTO SYSTEM.FILHO VALUES (10, 1, 3)");
  main_->Execute("INSERT INTO SYSTEM.FILHO VALUES (11, 1, 4)");
  main_->Execute("INSERT INTO SYSTEM.FILHO VALUES (12, 2, 5)");
  // The view's table dropped and made again: the view waits, invalid.
  main_->Execute("DROP TABLE SYSTEM.PAI");
  main_->Execute("CREATE TABLE SYSTEM.PAI (ID NUMBER(5) PRIMARY KEY, NOME VARCHAR2(10))");
  main_->Execute("INSERT INTO SYSTEM.PAI VALUES (1, 'um')");
  main_->Execute("INSERT INTO SYSTEM.PAI VALUES (2, 'dois')");

  auto fresh = Open();
  fresh->Execute("INSERT INTO SYSTEM.MARCA VALUES (2)");
  auto cursor = fresh->Query(
      "SELECT V.NOME, (SELECT SUM(F.QTD) FROM SYSTEM.FILHO F WHERE F.PAI = V.ID) TOTAL, "
      "NVL(M.PAI, 0) MARCADO FROM SYSTEM.V_PAI V, SYSTEM.MARCA M WHERE M.PAI (+) = V.ID "
      "ORDER BY V.ID");
  std::vector<std::string> rows;
  while (cursor->Next()) {
    rows.push_back(cursor->Get(0).AsText() + " " + std::to_string(cursor->Get(1).AsInteger()) +
                   " " + std::to_string(cursor->Get(2).AsInteger()));
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"um 7 0", "dois 5 2"}));

  auto another = Open();
  EXPECT_EQ(2,
            another->Execute("INSERT INTO SYSTEM.SOMA SELECT P.ID, SUM(F.QTD) FROM SYSTEM.PAI P, "
                             "SYSTEM.FILHO F WHERE F.PAI = P.ID GROUP BY P.ID"));
  EXPECT_EQ(12, Number(*another, "SELECT SUM(TOTAL) FROM SYSTEM.SOMA"));
  EXPECT_EQ(0, Number(*another, "SELECT COUNT(*) FROM SYSTEM.MARCA"));
  for (const char* sql : {"SELECT P.ID FROM SYSTEM.PAI P, SYSTEM.NENHUMA N WHERE N.ID = P.ID",
                          "INSERT INTO SYSTEM.NENHUMA SELECT ID FROM SYSTEM.PAI"}) {
    EXPECT_EQ(ErrorOf(*Open(), sql).rfind("ORA-00942", 0), 0u) << sql;
  }
}

TEST_F(ServerBackend, GlobalTemporaryTablesArePerSession) {
  main_->Execute(
      "CREATE GLOBAL TEMPORARY TABLE SYSTEM.SELECAO (CHAVE NUMBER PRIMARY KEY) ON COMMIT DELETE "
      "ROWS");
  main_->Execute(
      "CREATE GLOBAL TEMPORARY TABLE SYSTEM.SESSAO (CHAVE NUMBER) ON COMMIT PRESERVE ROWS");
  auto other = Open();
  main_->StartTransaction();
  main_->Execute("INSERT INTO SYSTEM.SELECAO VALUES (1)");
  main_->Execute("INSERT INTO SYSTEM.SESSAO VALUES (1)");
  EXPECT_EQ("ORA-00001: unique constraint (SYSTEM.SYS_C0007001) violated",
            ErrorOf(*main_, "INSERT INTO SYSTEM.SELECAO VALUES (1)"));
  other->Execute("INSERT INTO SYSTEM.SESSAO VALUES (2)");
  EXPECT_EQ(1, Number(*main_, "SELECT COUNT(*) FROM SYSTEM.SELECAO"));
  EXPECT_EQ(0, Number(*other, "SELECT COUNT(*) FROM SYSTEM.SELECAO"));
  main_->Commit();
  // ON COMMIT DELETE ROWS empties it; PRESERVE ROWS keeps the session's own.
  EXPECT_EQ(0, Number(*main_, "SELECT COUNT(*) FROM SYSTEM.SELECAO"));
  EXPECT_EQ(1, Number(*main_, "SELECT SUM(CHAVE) FROM SYSTEM.SESSAO"));
  EXPECT_EQ(2, Number(*other, "SELECT SUM(CHAVE) FROM SYSTEM.SESSAO"));
}

// Last: the cluster is gone for every test after it.
// The server cannot call the engine back: a stored function whose arguments
// are literals, binds or such calls is run by the engine before each run of
// the statement and sent as a parameter; one whose arguments the row gives
// is answered between runs (ost.stored_call). Its results are kept for one
// run of the statement only: the tables it reads may change in between.
TEST_F(ServerBackend, StoredFunctionsCalledFromSqlRunInTheEngine) {
  main_->Execute("CREATE TABLE SYSTEM.T (ID NUMBER, V NUMBER)");
  for (int i = 1; i <= 3; ++i) {
    main_->Execute("INSERT INTO SYSTEM.T VALUES (" + std::to_string(i) + ", " +
                   std::to_string(i * 2) + ")");
  }
  main_->Execute(
      "CREATE FUNCTION SYSTEM.DOBRO (n NUMBER) RETURN NUMBER IS BEGIN RETURN n * 2; END;");
  // Each run evaluates the call with that run's binds.
  auto held = main_->Prepare("SELECT ID FROM SYSTEM.T WHERE V = SYSTEM.DOBRO(:n)");
  for (int n : {1, 3}) {
    held->Bind("N", engine::Value::Integer(n));
    auto cursor = held->Open();
    ASSERT_TRUE(cursor->Next());
    EXPECT_EQ(n, cursor->Get(0).AsInteger());
    EXPECT_FALSE(cursor->Next());
  }
  EXPECT_EQ(-6, Number(*main_, "SELECT SYSTEM.DOBRO(SYSTEM.DOBRO(-1.5)) FROM DUAL"));
  EXPECT_EQ(2, Number(*main_, "SELECT COUNT(*) FROM SYSTEM.T WHERE SYSTEM.DOBRO(V) > 4"));
  main_->Execute(
      "CREATE FUNCTION SYSTEM.MAIORES (n NUMBER) RETURN NUMBER IS k NUMBER; BEGIN SELECT COUNT(*) "
      "INTO k FROM SYSTEM.T WHERE V > n; RETURN k; END;");
  auto counted = main_->Prepare("SELECT SUM(SYSTEM.MAIORES(V)) FROM SYSTEM.T");
  auto sum = [&] {
    auto cursor = counted->Open();
    EXPECT_TRUE(cursor->Next());
    return cursor->Get(0).AsInteger();
  };
  EXPECT_EQ(3, sum());  // V 2, 4, 6: 2 + 1 + 0
  main_->Execute("INSERT INTO SYSTEM.T VALUES (4, 8)");
  EXPECT_EQ(6, sum());  // 3 + 2 + 1 + 0, none kept from the run before
  // A name that is neither a column nor a stored function.
  EXPECT_EQ("ORA-00904: \"SYSTEM\".\"NADA\": invalid identifier",
            ErrorOf(*main_, "SELECT SYSTEM.NADA FROM DUAL"));
  // CREATE TABLE … AS answers its calls before it makes the table; in a
  // transaction it commits the work before it, as DDL does, and the
  // transaction goes on.
  main_->StartTransaction();
  main_->Execute("INSERT INTO SYSTEM.T VALUES (5, 10)");
  main_->Execute("CREATE TABLE SYSTEM.C AS SELECT ID, SYSTEM.DOBRO(V) D FROM SYSTEM.T");
  main_->Execute("INSERT INTO SYSTEM.C VALUES (6, SYSTEM.DOBRO(6))");
  main_->Rollback();
  EXPECT_EQ(60, Number(*main_, "SELECT SUM(D) FROM SYSTEM.C"));  // 2 * (2 + 4 + 6 + 8 + 10)
  EXPECT_EQ(5, Number(*main_, "SELECT COUNT(*) FROM SYSTEM.T"));
}

// A stored function's error in a statement whose calls are answered in
// rounds (each round's run, its misses read and the answers of the round
// before sent to the server together) fails that statement alone: in a
// transaction the work before it stays, and the next statement's calls are
// answered anew, in its first round or in a later one (a call in another's
// argument), for a query and for DML.
TEST_F(ServerBackend, ARowCallsErrorFailsItsStatementAloneInEveryRound) {
  main_->Execute("CREATE TABLE SYSTEM.T (ID NUMBER, V NUMBER)");
  for (int i = 1; i <= 3; ++i) {
    main_->Execute("INSERT INTO SYSTEM.T VALUES (" + std::to_string(i) + ", " + std::to_string(i) +
                   ")");
  }
  main_->Execute(
      "CREATE FUNCTION SYSTEM.CHECA (n NUMBER) RETURN NUMBER IS BEGIN IF n = 3 THEN "
      "RAISE_APPLICATION_ERROR(-20001, 'tres'); END IF; RETURN n * 10; END;");
  main_->Execute(
      "CREATE FUNCTION SYSTEM.MAIS (n NUMBER) RETURN NUMBER IS BEGIN RETURN n + 1; END;");
  const std::string refused = "ORA-20001: tres";
  for (bool transaction : {false, true}) {
    SCOPED_TRACE(transaction ? "in a transaction" : "each statement its own");
    if (transaction) main_->StartTransaction();
    main_->Execute("INSERT INTO SYSTEM.T VALUES (9, 0)");
    for (const char* sql : {"SELECT SUM(SYSTEM.CHECA(V)) FROM SYSTEM.T",
                            "SELECT SUM(SYSTEM.CHECA(SYSTEM.MAIS(V))) FROM SYSTEM.T",
                            "UPDATE SYSTEM.T SET V = SYSTEM.CHECA(V) WHERE ID > 0"}) {
      EXPECT_EQ(refused, ErrorOf(*main_, sql).substr(0, refused.size())) << sql;
    }
    EXPECT_EQ(30, Number(*main_, "SELECT SUM(SYSTEM.CHECA(V)) FROM SYSTEM.T WHERE V < 3"));
    // V 1 and 0: MAIS 2 and 1, CHECA 20 and 10.
    EXPECT_EQ(30,
              Number(*main_, "SELECT SUM(SYSTEM.CHECA(SYSTEM.MAIS(V))) FROM SYSTEM.T WHERE V < 2"));
    EXPECT_EQ(2, main_->Execute("UPDATE SYSTEM.T SET V = SYSTEM.CHECA(V) WHERE ID IN (1, 2)"));
    if (transaction) main_->Commit();
    EXPECT_EQ(10 + 20 + 3 + 0, Number(*main_, "SELECT SUM(V) FROM SYSTEM.T"));
    main_->Execute("UPDATE SYSTEM.T SET V = ID WHERE ID < 9");
    main_->Execute("DELETE FROM SYSTEM.T WHERE ID = 9");
  }
}

// DML on a table with row triggers runs row by row on the server: the new
// row has the columns' defaults, numbers the triggers leave alone keep all
// their digits, a SET of several columns from a query fires as one of each,
// and the rows it reads are locked before any is written (ORA-30006 when
// another session holds one past the lock wait, with nothing of the
// statement kept).
TEST_F(ServerBackend, RowTriggersRunRowByRow) {
  main_->Execute(
      "CREATE TABLE SYSTEM.PEDIDO (ID NUMBER PRIMARY KEY, TOTAL NUMBER(30,2), SITUACAO "
      "VARCHAR2(10) DEFAULT 'ABERTO', ALTERADO DATE, VEZES NUMBER)");
  main_->Execute("CREATE TABLE SYSTEM.LOG_PEDIDO (ID NUMBER, DE VARCHAR2(10), PARA VARCHAR2(10))");
  main_->Execute(
      "CREATE TRIGGER SYSTEM.TRG_PEDIDO_BIU BEFORE INSERT OR UPDATE ON SYSTEM.PEDIDO FOR EACH ROW\n"
      "BEGIN\n  :NEW.ALTERADO := DATE '2026-12-15';\n  :NEW.VEZES := NVL(:OLD.VEZES, 0) + 1;\n"
      "  IF :NEW.SITUACAO = 'ERRO' THEN RAISE_APPLICATION_ERROR(-20002, 'erro'); END IF;\nEND;");
  main_->Execute(
      "CREATE TRIGGER SYSTEM.TRG_PEDIDO_AU AFTER UPDATE OF SITUACAO ON SYSTEM.PEDIDO FOR EACH ROW\n"
      "BEGIN\n  INSERT INTO SYSTEM.LOG_PEDIDO VALUES (:OLD.ID, :OLD.SITUACAO, :NEW.SITUACAO);\n"
      "END;");
  const std::string big = "12345678901234567890123456.78";
  EXPECT_EQ(1, main_->Execute("INSERT INTO SYSTEM.PEDIDO (ID, TOTAL) VALUES (1, " + big + ")"));
  EXPECT_EQ(1, main_->Execute("INSERT INTO SYSTEM.PEDIDO (ID, TOTAL) SELECT 2, 5 FROM DUAL"));
  struct Case {
    const char* sql;
    std::int64_t count;  // of the rows the query after it finds
    const char* check;
  };
  const Case cases[] = {
      {"SELECT COUNT(*) FROM SYSTEM.PEDIDO WHERE SITUACAO = 'ABERTO' AND VEZES = 1 AND "
       "ALTERADO = DATE '2026-12-15'",
       2, "INSERT: the default and the BEFORE trigger's values"},
      {"UPDATE SYSTEM.PEDIDO SET SITUACAO = 'FECHADO'", 2, "UPDATE of two rows"},
      {"SELECT COUNT(*) FROM SYSTEM.LOG_PEDIDO WHERE DE = 'ABERTO' AND PARA = 'FECHADO'", 2,
       "the AFTER trigger, once a row"},
      {"SELECT COUNT(*) FROM SYSTEM.PEDIDO WHERE VEZES = 2 AND TOTAL = "
       "12345678901234567890123456.78",
       1, "every digit of a number the triggers left alone"},
      {"UPDATE SYSTEM.PEDIDO P SET (SITUACAO, TOTAL) = (SELECT 'PAGO', P.TOTAL + 1 FROM DUAL) "
       "WHERE ID = 1",
       1, "SET (a, b) = (query)"},
      {"SELECT COUNT(*) FROM SYSTEM.PEDIDO WHERE SITUACAO = 'PAGO' AND VEZES = 3 AND "
       "TOTAL = 12345678901234567890123457.78",
       1, "its values, exact"},
  };
  for (const Case& c : cases) {
    std::int64_t n =
        std::string(c.sql).rfind("SELECT", 0) == 0 ? Number(*main_, c.sql) : main_->Execute(c.sql);
    EXPECT_EQ(c.count, n) << c.check;
  }

  // Another session holds row 2: the statement waits, fails and keeps
  // nothing, row 1 and the log included.
  auto other = Open();
  other->StartTransaction();
  other->Execute("UPDATE SYSTEM.PEDIDO SET TOTAL = 6 WHERE ID = 2");
  EXPECT_EQ("ORA-30006: resource busy; acquire with WAIT timeout expired",
            ErrorOf(*main_, "UPDATE SYSTEM.PEDIDO SET SITUACAO = 'ENVIADO'"));
  EXPECT_EQ("ORA-30006: resource busy; acquire with WAIT timeout expired",
            ErrorOf(*main_, "DELETE FROM SYSTEM.PEDIDO"));
  other->Commit();
  EXPECT_EQ(3, Number(*main_, "SELECT COUNT(*) FROM SYSTEM.LOG_PEDIDO"));
  EXPECT_EQ(0, Number(*main_, "SELECT COUNT(*) FROM SYSTEM.PEDIDO WHERE SITUACAO = 'ENVIADO'"));

  // An error at the second row undoes the first, in a transaction too,
  // where the work before it stays.
  main_->StartTransaction();
  main_->Execute("INSERT INTO SYSTEM.LOG_PEDIDO VALUES (0, 'antes', NULL)");
  EXPECT_EQ(
      "ORA-20002: erro\nORA-06512: at \"SYSTEM.TRG_PEDIDO_BIU\", line 4\n"
      "ORA-04088: error during execution of trigger 'SYSTEM.TRG_PEDIDO_BIU'",
      ErrorOf(*main_,
              "UPDATE SYSTEM.PEDIDO SET SITUACAO = CASE WHEN ID = 1 THEN 'OK' ELSE 'ERRO' END"));
  main_->Commit();
  EXPECT_EQ(4, Number(*main_, "SELECT COUNT(*) FROM SYSTEM.LOG_PEDIDO"));
  EXPECT_EQ(0, Number(*main_, "SELECT COUNT(*) FROM SYSTEM.PEDIDO WHERE SITUACAO = 'OK'"));
  EXPECT_EQ(2, main_->Execute("DELETE FROM SYSTEM.PEDIDO"));
}

// USER in a column's DEFAULT and in a view is the user of the session that
// inserts or reads, not the one that made them.
TEST_F(ServerBackend, UserInDdlIsTheSessionsUser) {
  main_->Execute("CREATE TABLE SYSTEM.NOTA (ID NUMBER, CRIADOR VARCHAR2(30) DEFAULT USER)");
  main_->Execute("CREATE VIEW SYSTEM.MINHAS AS SELECT ID FROM SYSTEM.NOTA WHERE CRIADOR = USER");
  main_->Execute("CREATE USER OPERADOR IDENTIFIED BY segredo1");
  auto operador = engine::Session::Default().OpenTrusted(conninfo_, "OPERADOR");
  operador->Execute("INSERT INTO SYSTEM.NOTA (ID) VALUES (1)");
  main_->Execute("INSERT INTO SYSTEM.NOTA (ID) VALUES (2)");
  EXPECT_EQ(
      1, Number(*main_, "SELECT COUNT(*) FROM SYSTEM.NOTA WHERE ID = 1 AND CRIADOR = 'OPERADOR'"));
  EXPECT_EQ(1, Number(*operador, "SELECT MAX(ID) FROM SYSTEM.MINHAS"));
  EXPECT_EQ(2, Number(*main_, "SELECT MAX(ID) FROM SYSTEM.MINHAS"));
}

// TRUNC and ROUND of a date give on the server what they give on the file,
// for every format model the file takes, on dates around the turns of
// their periods (a leap day, the ends of ISO years, the 16th, noon, 1 July).
TEST_F(ServerBackend, DateTruncAndRoundAsOnTheFile) {
  std::string dir = ::testing::TempDir() + "ost_dates_" + std::to_string(::getpid());
  ::mkdir(dir.c_str(), 0700);
  auto file = engine::Session::Default().OpenTrusted(dir + "/dates.db", "SYSTEM");
  const char* formats[] = {"CC",  "SCC",  "SYYYY", "YYYY", "YEAR", "SYEAR", "YYY",   "YY",
                           "Y",   "IYYY", "IYY",   "IY",   "I",    "Q",     "MONTH", "MON",
                           "MM",  "RM",   "WW",    "IW",   "W",    "DDD",   "DD",    "J",
                           "DAY", "DY",   "D",     "HH",   "HH12", "HH24",  "MI",    "mm"};
  const char* dates[] = {"2024-02-29 11:59:59", "2024-02-29 12:00:00", "2024-12-30 08:00:00",
                         "2021-01-03 23:59:30", "2026-07-01 00:00:00", "2050-06-30 23:59:59",
                         "2024-08-16 00:00:00", "2024-01-15 13:45:10", "2000-12-31 00:00:30"};
  auto text = [](engine::Connection& c, const std::string& sql) {
    auto cursor = c.Query(sql);
    EXPECT_TRUE(cursor->Next()) << sql;
    return cursor->Get(0).AsText();
  };
  for (const char* fn : {"TRUNC", "ROUND"}) {
    for (const char* format : formats) {
      for (const char* d : dates) {
        std::string sql = std::string("SELECT TO_CHAR(") + fn + "(TO_DATE('" + d +
                          "', 'YYYY-MM-DD HH24:MI:SS'), '" + format +
                          "'), 'YYYY-MM-DD HH24:MI:SS') FROM DUAL";
        EXPECT_EQ(text(*file, sql), text(*main_, sql)) << sql;
      }
    }
  }
  EXPECT_EQ("ORA-01899: bad precision specifier",
            ErrorOf(*main_, "SELECT TRUNC(SYSDATE, 'SS') FROM DUAL"));
  file.reset();
  std::filesystem::remove_all(dir);
}

// A server that stops answering in the middle of a save (its process
// stopped, or the path to it holding the connection without carrying
// anything) is given up once the statement's lock wait and [engine]
// receive_timeout have passed: ORA-12609, then ORA-03114; the server keeps
// nothing of the transaction. A lock wait within the bound still ends in
// ORA-30006.
TEST_F(ServerBackend, AServerThatStopsAnsweringIsGivenUp) {
  Settings settings("[engine]\nreceive_timeout = 1\n");
  main_->Execute("CREATE TABLE SYSTEM.T (ID NUMBER(5) PRIMARY KEY)");
  auto holder = Open();
  auto clerk = Open();
  holder->StartTransaction();
  holder->Execute("INSERT INTO SYSTEM.T VALUES (9)");
  EXPECT_EQ("ORA-30006: resource busy; acquire with WAIT timeout expired",
            ErrorOf(*clerk, "INSERT INTO SYSTEM.T VALUES (9)"));
  holder->Rollback();
  holder.reset();

  auto given_up = [&](engine::Connection& c, const std::function<void()>& stop) {
    c.StartTransaction();
    c.Execute("INSERT INTO SYSTEM.T VALUES (1)");
    stop();
    const auto start = std::chrono::steady_clock::now();
    const std::string error = ErrorOf(c, "INSERT INTO SYSTEM.T VALUES (2)");
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(0u, error.rfind("ORA-12609: TNS: Receive timeout occurred (", 0)) << error;
    EXPECT_NE(std::string::npos, error.find("dbname=")) << error;
    // The lock wait of 2 s and the receive timeout of 1 s.
    EXPECT_GE(waited, std::chrono::milliseconds(2900));
    EXPECT_LT(waited, std::chrono::seconds(10));
    EXPECT_EQ("ORA-03114: not connected to ORACLE", ErrorOf(c, "SELECT COUNT(*) FROM SYSTEM.T"));
    c.Rollback();
  };

  // Its process stopped (and going on once given up).
  int stopped = 0;
  given_up(*clerk, [&] {
    stopped = BackendInTransaction();
    ASSERT_NE(0, stopped);
    ::kill(stopped, SIGSTOP);
  });
  if (stopped) ::kill(stopped, SIGCONT);
  clerk.reset();
  AwaitNoTransaction();
  EXPECT_EQ(0, Number(*main_, "SELECT COUNT(*) FROM SYSTEM.T"));

  // A path that holds the connection after the logon and carries nothing.
  const std::string folder = conninfo_.substr(5, conninfo_.find(" port=") - 5);
  const std::string port = conninfo_.substr(
      conninfo_.find(" port=") + 6, conninfo_.find(" dbname=") - conninfo_.find(" port=") - 6);
  {
    SilentServer path(folder + "/.s.PGSQL." + port);
    auto far = engine::Session::Default().OpenTrusted(
        "host=" + path.Folder() + " port=6999" + conninfo_.substr(conninfo_.find(" dbname=")),
        "SYSTEM");
    given_up(*far, [&] { path.Silence(); });
  }
  AwaitNoTransaction();
  EXPECT_EQ(0, Number(*main_, "SELECT COUNT(*) FROM SYSTEM.T"));
}

// Over TCP the connection's socket probes a peer that stops answering:
// keepalives after 30 s idle, 3 probes 10 s apart, and data it never
// acknowledges given up after 60 s, so a peer gone is found within about a
// minute (the socket's own options, read as the kernel keeps them).
TEST_F(ServerBackend, ATcpConnectionProbesItsPeer) {
  Settings settings("[engine]\nconnect_timeout = 2\n");
  SilentServer silent("", true);
  std::string error;
  std::thread open([&] {
    try {
      engine::Session::Default().OpenTrusted(
          "host=127.0.0.1 port=" + std::to_string(silent.Port()) + " dbname=nada", "SYSTEM");
    } catch (const engine::Error& e) {
      error = e.what();
    }
  });
  for (int i = 0; i < 100 && silent.Taken().empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_FALSE(silent.Taken().empty());
  sockaddr_in peer{};
  socklen_t size = sizeof peer;
  ::getpeername(silent.Taken()[0], reinterpret_cast<sockaddr*>(&peer), &size);
  int ours = -1;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    const int fd = std::atoi(entry.path().filename().c_str());
    sockaddr_in local{};
    size = sizeof local;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) == 0 &&
        local.sin_family == AF_INET && local.sin_port == peer.sin_port) {
      ours = fd;
    }
  }
  std::map<std::string, int> options;
  const std::pair<const char*, std::pair<int, int>> asked[] = {
      {"keepalive", {SOL_SOCKET, SO_KEEPALIVE}},
      {"idle", {IPPROTO_TCP, TCP_KEEPIDLE}},
      {"interval", {IPPROTO_TCP, TCP_KEEPINTVL}},
      {"count", {IPPROTO_TCP, TCP_KEEPCNT}},
      {"user timeout", {IPPROTO_TCP, TCP_USER_TIMEOUT}}};
  for (const auto& [name, option] : asked) {
    int value = -1;
    socklen_t length = sizeof value;
    ::getsockopt(ours, option.first, option.second, &value, &length);
    options[name] = value;
  }
  open.join();
  EXPECT_NE(-1, ours);
  EXPECT_EQ(options, (std::map<std::string, int>{{"count", 3},
                                                 {"idle", 30},
                                                 {"interval", 10},
                                                 {"keepalive", 1},
                                                 {"user timeout", 60000}}));
  EXPECT_EQ(0u, error.rfind("ORA-12170: TNS:Connect timeout occurred (", 0)) << error;
  EXPECT_NE(std::string::npos, error.find("host=127.0.0.1")) << error;
}

// A database the server keeps read-only: reads go on, a save is refused
// with ORA-16000 and nothing is written.
TEST_F(ServerBackend, AReadOnlyDatabaseRefusesASave) {
  main_->Execute("CREATE TABLE SYSTEM.T (ID NUMBER(5))");
  AsAdmin("ALTER DATABASE areadonlydatabaserefusesasave SET default_transaction_read_only = on");
  auto clerk = Open();
  EXPECT_EQ(0, Number(*clerk, "SELECT COUNT(*) FROM SYSTEM.T"));
  clerk->StartTransaction();
  EXPECT_EQ("ORA-16000: database open for read-only access",
            ErrorOf(*clerk, "INSERT INTO SYSTEM.T VALUES (1)"));
  clerk->Rollback();
  EXPECT_EQ("ORA-16000: database open for read-only access",
            ErrorOf(*clerk, "UPDATE SYSTEM.T SET ID = 2"));
  EXPECT_EQ(0, Number(*main_, "SELECT COUNT(*) FROM SYSTEM.T"));
}

// A hot standby (a replica in recovery) opens as Oracle's read-only standby
// does: queries answer with what the primary committed, and every write (a
// row, a row lock, a sequence's next value, DDL) is refused with ORA-16000,
// inside a transaction and outside, the connection going on.
TEST_F(ServerBackend, AHotStandbyAnswersQueriesAndRefusesWrites) {
  main_->Execute("CREATE TABLE SYSTEM.T (ID NUMBER(5) PRIMARY KEY, NOME VARCHAR2(10))");
  main_->Execute("INSERT INTO SYSTEM.T VALUES (1, 'um')");
  main_->Execute("CREATE VIEW SYSTEM.V AS SELECT ID, UPPER(NOME) NOME FROM SYSTEM.T");
  main_->Execute("CREATE SEQUENCE SYSTEM.S");
  PgCluster::Standby standby(*cluster_);
  std::unique_ptr<engine::Connection> reader;
  try {
    reader = engine::Session::Default().OpenTrusted(standby.Conninfo(name_), "SYSTEM");
  } catch (const engine::Error& e) {
    FAIL() << e.what() << "\n" << standby.Log();
  }
  auto text = [&](const std::string& sql) {
    auto cursor = reader->Query(sql);
    EXPECT_TRUE(cursor->Next()) << sql;
    return cursor->Get(0).AsText();
  };
  auto refusal = [&](const std::string& sql) {
    try {
      if (sql.rfind("SELECT", 0) == 0) {
        reader->Query(sql)->Next();
      } else {
        reader->Execute(sql);
      }
    } catch (const engine::Error& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  EXPECT_EQ("1/UM", text("SELECT ID || '/' || NOME FROM SYSTEM.V WHERE ID = 1"));
  EXPECT_EQ(10u, text("SELECT TO_CHAR(SYSDATE, 'YYYY-MM-DD') FROM DUAL").size());
  const std::string refused = "ORA-16000: database open for read-only access";
  for (bool in_transaction : {false, true}) {
    if (in_transaction) reader->StartTransaction();
    for (const char* write :
         {"INSERT INTO SYSTEM.T VALUES (2, 'dois')", "UPDATE SYSTEM.T SET NOME = 'outro'",
          "DELETE FROM SYSTEM.T", "SELECT ID FROM SYSTEM.T FOR UPDATE",
          "SELECT SYSTEM.S.NEXTVAL FROM DUAL", "CREATE TABLE SYSTEM.U (ID NUMBER)",
          "DROP TABLE SYSTEM.T"}) {
      EXPECT_EQ(refused, refusal(write)) << write << (in_transaction ? " (in a transaction)" : "");
      // The refusal leaves the connection (and its transaction) usable.
      EXPECT_EQ(1, Number(*reader, "SELECT COUNT(*) FROM SYSTEM.T")) << write;
    }
    if (in_transaction) reader->Rollback();
  }
  EXPECT_EQ(1, Number(*main_, "SELECT SYSTEM.S.NEXTVAL FROM DUAL"));
}

// A restart of the server cuts the connection: its open transaction is lost
// whole, and a connection made once the server is back works.
TEST_F(ServerBackend, ARestartCutsTheConnectionAndLosesItsTransaction) {
  main_->Execute("CREATE TABLE SYSTEM.T (ID NUMBER)");
  // The test cluster commits without waiting for its log: what the table
  // holds survives the crash once written out.
  PGconn* admin = PQconnectdb(conninfo_.c_str());
  PQclear(PQexec(admin, "CHECKPOINT"));
  PQfinish(admin);
  main_->StartTransaction();
  main_->Execute("INSERT INTO SYSTEM.T VALUES (1)");
  cluster_->Restart();
  EXPECT_EQ("ORA-03113: end-of-file on communication channel",
            ErrorOf(*main_, "INSERT INTO SYSTEM.T VALUES (2)"));
  EXPECT_EQ("ORA-03114: not connected to ORACLE", ErrorOf(*main_, "SELECT * FROM SYSTEM.T"));
  auto after = Open();
  EXPECT_EQ(0, Number(*after, "SELECT COUNT(*) FROM SYSTEM.T"));
}

TEST_F(ServerBackend, ServerGoneIsEndOfFile) {
  main_->Execute("CREATE TABLE SYSTEM.T (ID NUMBER)");
  cluster_->Kill();
  EXPECT_EQ("ORA-03113: end-of-file on communication channel",
            ErrorOf(*main_, "INSERT INTO SYSTEM.T VALUES (1)"));
  EXPECT_EQ("ORA-03114: not connected to ORACLE", ErrorOf(*main_, "SELECT * FROM SYSTEM.T"));
}

}  // namespace
