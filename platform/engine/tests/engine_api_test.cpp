// The engine's interface: sessions, logon, binds, typed values, transactions
// (the COMMIT-inside-transaction rule, DDL commits), two connections on one
// database (isolation, waits for another session's lock, shared sequences), cursors left
// open while their connection writes and commits.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/engine.h"
#include "engine/lock_wait.h"
#include "error_of.h"
#include "pg_cluster.h"

namespace {

namespace fs = std::filesystem;
using engine::Value;
using engine::ValueType;
using engine::testing::PgCluster;

// A database file of its own per test, with the alias TESTDB in the
// configuration the engine reads.
class EngineTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = fs::temp_directory_path() / ("ost_engine_api_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    std::string config = (dir_ / "ostrivel.conf").string();
    // On the server backend (OSTRIVEL_TEST_BACKEND=postgresql) TESTDB is a
    // database of the test cluster, made afresh for each test.
    std::string why;
    cluster_ = engine::testing::TestBackendIsServer() ? PgCluster::Shared(&why) : nullptr;
    std::string testdb =
        cluster_ ? cluster_->ServerConninfo("ost_api") : (dir_ / "test.db").string();
    std::ofstream(config) << "[databases]\nTESTDB = " << testdb
                          << "\nNOFILE = " << (dir_ / "missing" / "x.db").string()
                          << "\nBADKEY = PASSWORD=Segredo9 host=/tmp dbname=navir"
                          << "\n[host]\nlock_wait = 1\n";
    ::chmod(config.c_str(), 0600);
    ::setenv("OSTRIVEL_CONFIG", config.c_str(), 1);
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  void SetUp() override {
    if (engine::testing::TestBackendIsServer() && !cluster_) {
      GTEST_SKIP() << "PostgreSQL is not installed here";
    }
    path_ = (dir_ / "test.db").string();
    for (const char* suffix : {"", "-wal", "-shm", "-seq"}) fs::remove(path_ + suffix);
    if (cluster_) {
      cluster_->FreshDatabase("ost_api");
      path_ = cluster_->Conninfo("ost_api");
    }
    a_ = engine::Session::Default().OpenTrusted(path_, "SYSTEM");
    a_->Execute("CREATE USER NAVIR IDENTIFIED BY Navir#1");
    a_->Execute("CREATE TABLE NAVIR.T (ID NUMBER PRIMARY KEY, NOME VARCHAR2(20), DATA DATE)");
    a_->Execute("CREATE SEQUENCE NAVIR.SQ");
    b_ = engine::Session::Default().OpenTrusted(path_, "SYSTEM");
  }
  void TearDown() override {
    b_.reset();
    a_.reset();
    engine::ResetServerTime();
  }

  static std::int64_t Count(engine::Connection& c, const std::string& where = "1 = 1") {
    auto cur = c.Query("SELECT COUNT(*) FROM NAVIR.T WHERE " + where);
    cur->Next();
    return cur->Get(0).AsInteger();
  }
  static std::int64_t NextVal(engine::Connection& c) {
    auto cur = c.Query("SELECT NAVIR.SQ.NEXTVAL FROM DUAL");
    cur->Next();
    return cur->Get(0).AsInteger();
  }

  static inline fs::path dir_;
  static inline PgCluster* cluster_ = nullptr;
  std::string path_;
  std::unique_ptr<engine::Connection> a_, b_;
};

TEST_F(EngineTest, LogonErrors) {
  engine::Session& s = engine::Session::Default();
  EXPECT_EQ("ORA-12154: TNS:could not resolve the connect identifier specified",
            ErrorOf([&] { s.Logon("NOWHERE", "NAVIR", "Navir#1"); }));
  EXPECT_EQ("ORA-01017: invalid username/password; logon denied",
            ErrorOf([&] { s.Logon("TESTDB", "NAVIR", "wrong"); }));
  EXPECT_EQ("ORA-01017: invalid username/password; logon denied",
            ErrorOf([&] { s.Logon("TESTDB", "NOBODY", "Navir#1"); }));
  // Each cause of a file that cannot serve: database_files_test.cpp.
  EXPECT_EQ("ORA-01034: ORACLE not available: the database file " +
                (dir_ / "missing" / "x.db").string() + " does not exist",
            ErrorOf([&] { s.Logon("NOFILE", "NAVIR", "Navir#1"); }));
  // A server's string with a key the server does not know names no file.
  EXPECT_EQ(
      "ORA-12154: TNS:could not resolve the connect identifier specified: the database of "
      "the alias BADKEY is a server's connection string, and the key \"PASSWORD\" is not "
      "one the server knows",
      ErrorOf([&] { s.Logon("BADKEY", "NAVIR", "Navir#1"); }));
  EXPECT_FALSE(fs::exists("PASSWORD=Segredo9 host=/tmp dbname=navir"));
  // SYSTEM has no password until one is given.
  EXPECT_EQ("ORA-01017: invalid username/password; logon denied",
            ErrorOf([&] { s.Logon("TESTDB", "SYSTEM", ""); }));
  // A locked account is refused with its own password too, and only with it;
  // made again without the lock, it logs on.
  a_->Execute("CREATE USER TRANCADO IDENTIFIED BY Tranca#1 ACCOUNT LOCK");
  EXPECT_EQ("ORA-28000: the account is locked",
            ErrorOf([&] { s.Logon("TESTDB", "TRANCADO", "Tranca#1"); }));
  EXPECT_EQ("ORA-01017: invalid username/password; logon denied",
            ErrorOf([&] { s.Logon("TESTDB", "TRANCADO", "wrong"); }));
  a_->Execute("DROP USER TRANCADO");
  a_->Execute("CREATE USER TRANCADO IDENTIFIED BY Tranca#1 ACCOUNT UNLOCK");
  EXPECT_EQ("TRANCADO", s.Logon("TESTDB", "TRANCADO", "Tranca#1")->User());
  auto c = s.Logon("testdb", "navir", "Navir#1");
  EXPECT_EQ("NAVIR", c->User());
  auto cur = c->Query("SELECT USER \"USER\" FROM DUAL");
  ASSERT_TRUE(cur->Next());
  EXPECT_EQ("NAVIR", cur->Get(0).AsText());
  EXPECT_EQ("USER", cur->Columns()[0].name);
}

// A column's DEFAULT USER and a view's USER are the user of the session that
// writes or reads, never the user who made the table or the view.
TEST_F(EngineTest, DefaultUserIsTheWritingSessionsUser) {
  a_->Execute("CREATE TABLE NAVIR.Q (ID NUMBER, QUEM VARCHAR2(30) DEFAULT USER)");
  a_->Execute("CREATE VIEW NAVIR.EU AS SELECT USER QUEM FROM DUAL");
  auto navir = engine::Session::Default().OpenTrusted(path_, "NAVIR");
  navir->Execute("INSERT INTO NAVIR.Q (ID) VALUES (1)");
  a_->Execute("INSERT INTO NAVIR.Q (ID) VALUES (2)");
  auto row = [](engine::Connection& c, const std::string& sql) {
    auto cur = c.Query(sql);
    EXPECT_TRUE(cur->Next()) << sql;
    return cur->Get(0).AsText();
  };
  EXPECT_EQ("NAVIR", row(*b_, "SELECT QUEM FROM NAVIR.Q WHERE ID = 1"));
  EXPECT_EQ("SYSTEM", row(*b_, "SELECT QUEM FROM NAVIR.Q WHERE ID = 2"));
  EXPECT_EQ("NAVIR", row(*navir, "SELECT QUEM FROM NAVIR.EU"));
  EXPECT_EQ("SYSTEM", row(*b_, "SELECT QUEM FROM NAVIR.EU"));
}

// The binds of a sub-query in FROM, as a form's filter row gives them: a
// text meets a number as Oracle converts it, a NULL of no type matches
// nothing.
TEST_F(EngineTest, BindsOfASubqueryInFromMeetTheColumnsTheyAreComparedWith) {
  a_->Execute(
      "INSERT INTO NAVIR.T (ID, NOME, DATA) VALUES (1, 'um', TO_DATE('05/03/2024', 'DD/MM/YYYY'))");
  const std::pair<Value, const char*> cases[] = {
      {Value::Text("1"), "um"}, {Value::Integer(1), "um"}, {Value::Null(), "<none>"}};
  for (const auto& [bound, want] : cases) {
    auto st = a_->Prepare(
        "SELECT O.NOME FROM NAVIR.T O, (SELECT :e EMPRESA, :d DIA FROM DUAL) F WHERE O.ID = "
        "F.EMPRESA OR O.DATA = F.DIA");
    st->Bind("e", bound);
    st->Bind("d", Value::Null());
    auto cursor = st->Open();
    EXPECT_EQ(cursor->Next() ? cursor->Get(0).AsText() : "<none>", want)
        << static_cast<int>(bound.Type());
  }
}

// Arithmetic on the columns of a WITH under a decimal comma: a number stays
// the number, a text is read with the session's decimal character.
TEST_F(EngineTest, ArithmeticOnWithColumnsUnderADecimalComma) {
  a_->Execute("ALTER SESSION SET NLS_NUMERIC_CHARACTERS = ',.'");
  auto cursor = a_->Query("WITH T AS (SELECT 3 X, '4,5' Y FROM DUAL) SELECT X / 2, Y * 2 FROM T");
  ASSERT_TRUE(cursor->Next());
  EXPECT_EQ(cursor->Get(0).AsFloat(), 1.5);
  EXPECT_EQ(cursor->Get(1).AsFloat(), 9.0);
}

// A user who logs on (not a trusted open) makes, writes and reads a table
// of its own: on a server the engine's statements need its own schema there.
TEST_F(EngineTest, ALoggedOnUserWorksWithATableOfItsOwn) {
  auto c = engine::Session::Default().Logon("TESTDB", "NAVIR", "Navir#1");
  c->Execute("CREATE TABLE NAVIR.X (A VARCHAR2(10))");
  c->Execute("INSERT INTO NAVIR.X VALUES ('a')");
  auto cursor = c->Query("SELECT A || COUNT(*) FROM NAVIR.X GROUP BY A");
  ASSERT_TRUE(cursor->Next());
  EXPECT_EQ(cursor->Get(0).AsText(), "a1");
}

// A text bind that is both tested for NULL and compared with a column (a
// filter that is off while its field is empty).
TEST_F(EngineTest, ATextBindTestedForNullAndComparedFilters) {
  a_->Execute("INSERT INTO NAVIR.T (ID, NOME) VALUES (1, 'um')");
  a_->Execute("INSERT INTO NAVIR.T (ID, NOME) VALUES (2, 'dois')");
  auto st = a_->Prepare("SELECT COUNT(*) FROM NAVIR.T WHERE (:n IS NULL OR NOME = :n)");
  const std::pair<Value, std::int64_t> cases[] = {{Value::Text("um"), 1}, {Value::Null(), 2}};
  for (const auto& [bound, want] : cases) {
    st->Bind("n", bound);
    auto cursor = st->Open();
    ASSERT_TRUE(cursor->Next());
    EXPECT_EQ(cursor->Get(0).AsInteger(), want);
  }
}

TEST_F(EngineTest, SessionsOwnTheirHandles) {
  EXPECT_EQ("Default", engine::Session::Default().Name());
  engine::Session& other = engine::Session::Create("Second");
  EXPECT_EQ(&other, engine::Session::Find("Second"));
  auto c = other.OpenTrusted(path_, "SYSTEM");
  EXPECT_TRUE(other.Owns(*c));
  EXPECT_FALSE(engine::Session::Default().Owns(*c));
  EXPECT_TRUE(engine::Session::Default().Owns(*a_));
  EXPECT_EQ(&other, &c->GetSession());
  EXPECT_STREQ("Database handle owned by a different session",
               engine::Session::ForeignHandleMessage());
}

TEST_F(EngineTest, BindsByNameAndNumber) {
  auto ins = a_->Prepare("INSERT INTO NAVIR.T (ID, NOME, DATA) VALUES (:Id, :nome, :DATA)");
  EXPECT_EQ((std::vector<std::string>{"ID", "NOME", "DATA"}), ins->ParamNames());
  ins->Bind("id", Value::Integer(1));
  ins->Bind("NOME", Value::Text(""));  // '' is NULL
  ins->Bind(3, Value::Date(engine::DateFromParts(2024, 2, 29, 10, 30, 0)));
  EXPECT_EQ(1, ins->Execute());
  ins->Bind("ID", Value::Float(2));
  ins->Bind("NOME", Value::Text("dois"));
  EXPECT_EQ(1, ins->Execute());
  EXPECT_EQ("Bind variable not found: NADA", ErrorOf([&] { ins->Bind("NADA", Value()); }));

  // A name used twice is one bind; a text bind meets a number column.
  auto q =
      a_->Prepare("SELECT ID, NOME, DATA FROM NAVIR.T WHERE ID = :1 OR ID = :1 + 1 ORDER BY ID");
  ASSERT_EQ(1u, q->ParamNames().size());
  q->Bind(1, Value::Text("1"));
  auto cur = q->Open();
  ASSERT_TRUE(cur->Next());
  EXPECT_EQ(engine::ValueType::kInteger, cur->Get(0).Type());
  EXPECT_TRUE(cur->Get(1).IsNull());
  EXPECT_EQ(engine::ValueType::kText, cur->Get(1).Type());
  EXPECT_EQ(engine::ValueType::kDate, cur->Get(2).Type());
  EXPECT_EQ(engine::DateFromParts(2024, 2, 29, 10, 30, 0), cur->Get(2).AsDate());
  ASSERT_TRUE(cur->Next());
  EXPECT_EQ("dois", cur->Get(1).AsText());
  EXPECT_FALSE(cur->Next());

  // A DATE keeps whole seconds.
  auto frac = a_->Prepare("SELECT TO_CHAR(:d, 'DD/MM/YYYY HH24:MI:SS') FROM DUAL");
  frac->Bind("d", Value::Date(engine::DateFromParts(2024, 1, 1, 10, 0, 0) + 0.6 / 86400.0));
  auto fc = frac->Open();
  fc->Next();
  EXPECT_EQ("01/01/2024 10:00:01", fc->Get(0).AsText());

  // A date bound as text is read with the session's NLS_DATE_FORMAT.
  auto d = a_->Prepare("SELECT COUNT(*) FROM NAVIR.T WHERE TRUNC(DATA) = :d");
  d->Bind("d", Value::Text("29/02/2024"));
  auto dc = d->Open();
  dc->Next();
  EXPECT_EQ(2, dc->Get(0).AsInteger());  // both rows: binds keep their values
}

// The forms' filter shape: binds in the select list of a sub-query in FROM
// compared with the table's columns, each a number, a text or NULL; a NULL
// or a bind of no type where nothing else tells its type.
TEST_F(EngineTest, BindsInASubqueryOfTheFromMeetTheColumns) {
  a_->Execute("INSERT INTO NAVIR.T (ID, NOME) VALUES (1, 'um')");
  a_->Execute("INSERT INTO NAVIR.T (ID, NOME) VALUES (2, 'dois')");
  auto q = a_->Prepare(
      "SELECT T.NOME FROM NAVIR.T T, (SELECT :empresa EMPRESA, :chave CHAVE FROM DUAL) F "
      "WHERE T.ID = F.EMPRESA AND (F.CHAVE IS NULL OR T.NOME = F.CHAVE) ORDER BY 1");
  struct Case {
    Value empresa, chave;
    const char* rows;
  } cases[] = {
      {Value::Integer(1), Value(), "um\n"},
      {Value::Text("2"), Value::Text("dois"), "dois\n"},
      {Value::Text("2"), Value::Text("um"), ""},
      {Value(), Value(), ""},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    q->Bind("EMPRESA", c.empresa);
    q->Bind("CHAVE", c.chave);
    auto cur = q->Open();
    std::string rows;
    while (cur->Next()) rows += cur->Get(0).AsText() + "\n";
    EXPECT_EQ(c.rows, rows) << "case " << i;
  }
  // Arithmetic on a column whose type only the server knows (through a *),
  // with ',' as the decimal character.
  a_->Execute("ALTER SESSION SET NLS_NUMERIC_CHARACTERS = ',.'");
  auto star = a_->Query(
      "SELECT Y.V * 2 FROM (SELECT X.* FROM (SELECT ID + 0.5 V FROM NAVIR.T) X) Y ORDER BY 1");
  std::string doubled;
  while (star->Next()) doubled += engine::ValueToText(star->Get(0), a_->Nls()) + "\n";
  EXPECT_EQ("3\n5\n", doubled);
  auto truncated = a_->Query(
      "SELECT COUNT(*) FROM (SELECT X.* FROM (SELECT ID + 0.5 V, TO_DATE('2024-03-05 10:30', "
      "'YYYY-MM-DD HH24:MI') D, TO_CHAR(ID) || ',7' T FROM NAVIR.T) X) Y WHERE TRUNC(Y.D) = "
      "TO_DATE('2024-03-05', 'YYYY-MM-DD') AND TRUNC(Y.V) = Y.V - 0.5 AND TRUNC(Y.T) = Y.V - 0.5");
  ASSERT_TRUE(truncated->Next());
  EXPECT_EQ(2, truncated->Get(0).AsInteger());
  a_->Execute("ALTER SESSION SET NLS_NUMERIC_CHARACTERS = '.,'");
  // A NULL bind in a date's TRUNC and as a whole condition.
  auto d = a_->Prepare(
      "SELECT COUNT(*) FROM NAVIR.T WHERE :d IS NULL OR NVL(DATA, SYSDATE) <= TRUNC(:d)");
  d->Bind("D", Value());
  auto dc = d->Open();
  ASSERT_TRUE(dc->Next());
  EXPECT_EQ(2, dc->Get(0).AsInteger());
}

TEST_F(EngineTest, ErrorsNeverShowBoundValues) {
  auto ins = a_->Prepare("INSERT INTO NAVIR.T (ID, NOME) VALUES (:id, :nome)");
  ins->Bind("id", Value::Integer(1));
  ins->Bind("nome", Value::Text("segredo-muito-longo-demais"));
  std::string e = ErrorOf([&] { ins->Execute(); });
  EXPECT_EQ(
      "ORA-12899: value too large for column \"NAVIR\".\"T\".\"NOME\" (actual: 26, maximum: 20)",
      e);
  EXPECT_EQ(std::string::npos, e.find("segredo"));
}

TEST_F(EngineTest, CommitInsideTransactionGoesOn) {
  a_->StartTransaction();
  EXPECT_EQ("Transaction already active", ErrorOf([&] { a_->StartTransaction(); }));
  a_->Execute("INSERT INTO NAVIR.T (ID) VALUES (1)");
  a_->Execute("COMMIT");
  EXPECT_TRUE(a_->InTransaction());
  EXPECT_EQ(1, Count(*b_));  // settled
  a_->Execute("INSERT INTO NAVIR.T (ID) VALUES (2)");
  EXPECT_EQ(1, Count(*b_));
  a_->Rollback();
  EXPECT_FALSE(a_->InTransaction());
  EXPECT_EQ(1, Count(*a_));

  // ROLLBACK inside the transaction undoes the work so far and goes on.
  a_->StartTransaction();
  a_->Execute("INSERT INTO NAVIR.T (ID) VALUES (3)");
  a_->Execute("ROLLBACK");
  EXPECT_TRUE(a_->InTransaction());
  a_->Execute("INSERT INTO NAVIR.T (ID) VALUES (4)");
  a_->Commit();
  EXPECT_EQ(0, Count(*b_, "ID = 3"));
  EXPECT_EQ(1, Count(*b_, "ID = 4"));
}

TEST_F(EngineTest, AFailedStatementUndoesOnlyItself) {
  a_->Execute("INSERT INTO NAVIR.T (ID, NOME) VALUES (1, 'a')");
  a_->Execute("INSERT INTO NAVIR.T (ID, NOME) VALUES (2, 'b')");
  a_->StartTransaction();
  a_->Execute("UPDATE NAVIR.T SET NOME = 'z' WHERE ID = 1");
  // The second row fails: the first row's change of this statement goes back.
  EXPECT_EQ("ORA-01722: invalid number",
            ErrorOf([&] { a_->Execute("UPDATE NAVIR.T SET ID = DECODE(ID, 1, 5, 'x')"); }));
  EXPECT_TRUE(a_->InTransaction());
  a_->Commit();
  EXPECT_EQ(1, Count(*b_, "ID = 1 AND NOME = 'z'"));
  EXPECT_EQ(0, Count(*b_, "ID = 5"));
}

TEST_F(EngineTest, OnCommitDeleteRows) {
  a_->Execute("CREATE GLOBAL TEMPORARY TABLE NAVIR.TMP (N NUMBER)");  // ON COMMIT DELETE ROWS
  a_->StartTransaction();
  a_->Execute("INSERT INTO NAVIR.TMP VALUES (1)");
  auto count = [&] {
    auto cur = a_->Query("SELECT COUNT(*) FROM NAVIR.TMP");
    cur->Next();
    return cur->Get(0).AsInteger();
  };
  EXPECT_EQ(1, count());
  a_->Commit();
  EXPECT_EQ(0, count());
}

TEST_F(EngineTest, DdlCommitsTheWorkSoFar) {
  a_->StartTransaction();
  a_->Execute("INSERT INTO NAVIR.T (ID) VALUES (1)");
  a_->Execute("CREATE TABLE NAVIR.U (A NUMBER)");
  a_->Rollback();
  EXPECT_EQ(1, Count(*a_));
}

// The process's observer of lock waits: how often it heard a wait begin and end.
std::atomic<int> g_waits_begun{0}, g_waits_ended{0};
void CountWaits(bool waiting) { (waiting ? g_waits_begun : g_waits_ended)++; }

// A write that meets another session's lock (a row on the server, the file's
// write lock on the file) waits for its commit, up to [host] lock_wait (1 s
// in this suite's configuration), then fails with ORA-30006; FOR UPDATE
// NOWAIT fails at once and FOR UPDATE WAIT n waits n seconds; readers never
// wait, nor see the holder's work.
TEST_F(EngineTest, WritesWaitForTheHolderUpToTheLockWait) {
  using Clock = std::chrono::steady_clock;
  using std::chrono::milliseconds;
  a_->Execute("INSERT INTO NAVIR.T (ID, NOME) VALUES (1, 'antes')");
  a_->StartTransaction();
  a_->Execute("UPDATE NAVIR.T SET NOME = 'de a' WHERE ID = 1");
  // Readers: the committed row, at once.
  EXPECT_EQ(1, Count(*b_, "NOME = 'antes'"));
  struct Case {
    const char* sql;
    const char* error;
    milliseconds at_least, below;
  };
  const char* const kTimedOut = "ORA-30006: resource busy; acquire with WAIT timeout expired";
  const char* const kBusy =
      "ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired";
  const Case cases[] = {
      {"UPDATE NAVIR.T SET NOME = 'de b' WHERE ID = 1", kTimedOut, milliseconds(900),
       milliseconds(1900)},
      {"SELECT NOME FROM NAVIR.T WHERE ID = 1 FOR UPDATE", kTimedOut, milliseconds(900),
       milliseconds(1900)},
      {"SELECT NOME FROM NAVIR.T WHERE ID = 1 FOR UPDATE NOWAIT", kBusy, milliseconds(0),
       milliseconds(500)},
      {"SELECT NOME FROM NAVIR.T WHERE ID = 1 FOR UPDATE WAIT 2", kTimedOut, milliseconds(1900),
       milliseconds(2900)},
  };
  engine::SetLockWaitObserver(CountWaits);
  for (const Case& c : cases) {
    g_waits_begun = g_waits_ended = 0;
    Clock::time_point start = Clock::now();
    EXPECT_EQ(c.error, ErrorOf([&] { b_->Execute(c.sql); })) << c.sql;
    Clock::duration took = Clock::now() - start;
    EXPECT_GE(took, c.at_least) << c.sql;
    EXPECT_LT(took, c.below) << c.sql;
    // A wait of a moment or more is told to the observer, begun and ended.
    int told = c.at_least > milliseconds(0) ? 1 : 0;
    EXPECT_EQ(told, g_waits_begun.load()) << c.sql;
    EXPECT_EQ(told, g_waits_ended.load()) << c.sql;
  }
  // The holder commits while the writer waits: the write goes on with the
  // committed row, in a transaction that had read before it.
  b_->StartTransaction();
  EXPECT_EQ(1, Count(*b_));
  std::thread holder([&] {
    std::this_thread::sleep_for(milliseconds(300));
    a_->Commit();
  });
  Clock::time_point start = Clock::now();
  EXPECT_EQ(1, b_->Execute("UPDATE NAVIR.T SET NOME = NOME || ' e b' WHERE ID = 1"));
  EXPECT_GE(Clock::now() - start, milliseconds(250));
  holder.join();
  engine::SetLockWaitObserver(nullptr);
  b_->Commit();
  EXPECT_EQ(1, Count(*a_, "NOME = 'de a e b'"));
}

// A transaction that wrote a global temporary table and read the database
// before its first write of a table waits for the holder as any write does
// (on the file SQLite refuses a transaction that read before it asks for the
// lock at once: it begins again, holding its temporary rows), in a block as
// in an explicit transaction; its temporary rows stay its own, and a
// rollback takes them away. The holder commits while it waits, or between
// its read and its write.
TEST_F(EngineTest, AWriteAfterTemporaryRowsAndAReadWaitsForTheHolder) {
  using std::chrono::milliseconds;
  a_->Execute("CREATE GLOBAL TEMPORARY TABLE NAVIR.G (X NUMBER) ON COMMIT PRESERVE ROWS");
  a_->Execute("INSERT INTO NAVIR.T (ID, NOME) VALUES (1, 'x')");
  auto temporary_rows = [&] {
    auto cur = b_->Query("SELECT COUNT(*), SUM(X) FROM NAVIR.G");
    cur->Next();
    return std::to_string(cur->Get(0).AsInteger()) + ":" +
           engine::ValueToText(cur->Get(1), b_->Nls());
  };
  const char* const kWrite = "UPDATE NAVIR.T SET NOME = NOME || 'b' WHERE ID = 1";
  struct Case {
    const char* name;
    bool block;
    bool holder_waits;  // the holder commits while b's write waits
  };
  const Case cases[] = {
      {"transaction, holder waits", false, true},
      {"transaction, commit between", false, false},
      {"block, holder waits", true, true},
  };
  for (const Case& c : cases) {
    a_->StartTransaction();
    a_->Execute("UPDATE NAVIR.T SET NOME = NOME || 'a' WHERE ID = 1");
    std::thread holder;
    if (c.block) {
      holder = std::thread([&] {
        std::this_thread::sleep_for(milliseconds(300));
        a_->Commit();
      });
      EXPECT_EQ("no error", ErrorOf([&] {
                  b_->Execute(
                      "DECLARE n NUMBER; BEGIN INSERT INTO NAVIR.G (X) VALUES (5); "
                      "SELECT COUNT(*) INTO n FROM NAVIR.T; " +
                      std::string(kWrite) + "; END;");
                }))
          << c.name;
      holder.join();
      EXPECT_EQ("1:5", temporary_rows()) << c.name;
      b_->Execute("DELETE FROM NAVIR.G");
    } else {
      b_->StartTransaction();
      b_->Execute("INSERT INTO NAVIR.G (X) VALUES (7)");
      EXPECT_EQ(1, Count(*b_)) << c.name;
      if (c.holder_waits) {
        holder = std::thread([&] {
          std::this_thread::sleep_for(milliseconds(300));
          a_->Commit();
        });
      } else {
        a_->Commit();
      }
      EXPECT_EQ("no error", ErrorOf([&] { EXPECT_EQ(1, b_->Execute(kWrite)); })) << c.name;
      if (holder.joinable()) holder.join();
      EXPECT_EQ("1:7", temporary_rows()) << c.name;
      b_->Execute("INSERT INTO NAVIR.G (X) VALUES (1)");
      EXPECT_EQ("2:8", temporary_rows()) << c.name;
      b_->Rollback();
      EXPECT_EQ("0:", temporary_rows()) << c.name;
      // The rollback took b's write away, not a's.
      a_->Execute(kWrite);
    }
  }
  EXPECT_EQ(1, Count(*a_, "NOME = 'xababab'"));
}

// DDL that meets another session's lock (its transaction on the table; on
// the file the file's write lock) fails at once with ORA-00054, unless the
// session's DDL_LOCK_TIMEOUT lets it wait: then it goes on once the holder
// commits, or fails with ORA-00054 when that time is past.
TEST_F(EngineTest, DdlWaitsForALockOnlyUpToTheDdlLockTimeout) {
  using Clock = std::chrono::steady_clock;
  using std::chrono::milliseconds;
  const char* const kBusy =
      "ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired";
  a_->StartTransaction();
  a_->Execute("INSERT INTO NAVIR.T (ID, NOME) VALUES (1, 'a')");
  const char* const kDdl = "CREATE INDEX NAVIR.T_NOME ON NAVIR.T (NOME)";
  Clock::time_point start = Clock::now();
  EXPECT_EQ(kBusy, ErrorOf([&] { b_->Execute(kDdl); }));
  EXPECT_LT(Clock::now() - start, milliseconds(500));
  b_->Execute("ALTER SESSION SET DDL_LOCK_TIMEOUT = 1");
  start = Clock::now();
  EXPECT_EQ(kBusy, ErrorOf([&] { b_->Execute(kDdl); }));
  EXPECT_GE(Clock::now() - start, milliseconds(900));
  std::thread holder([&] {
    std::this_thread::sleep_for(milliseconds(300));
    a_->Commit();
  });
  start = Clock::now();
  EXPECT_EQ("no error", ErrorOf([&] { b_->Execute(kDdl); }));
  EXPECT_GE(Clock::now() - start, milliseconds(250));
  holder.join();
  for (const char* value : {"1000001", "'x'"}) {
    EXPECT_EQ(
        "ORA-02097: parameter cannot be modified because specified value is invalid",
        ErrorOf([&] { b_->Execute(std::string("ALTER SESSION SET DDL_LOCK_TIMEOUT = ") + value); }))
        << value;
  }
}

TEST_F(EngineTest, SequencesAreSharedAndNeverRolledBack) {
  a_->StartTransaction();
  a_->Execute("INSERT INTO NAVIR.T (ID) VALUES (NAVIR.SQ.NEXTVAL)");
  // NEXTVAL takes no lock of the database: b gets a value while a writes.
  EXPECT_EQ(2, NextVal(*b_));
  a_->Rollback();
  EXPECT_EQ(3, NextVal(*a_));
  auto cur = b_->Query("SELECT NAVIR.SQ.CURRVAL FROM DUAL");
  cur->Next();
  EXPECT_EQ(2, cur->Get(0).AsInteger());
  auto fresh = engine::Session::Default().OpenTrusted(path_, "SYSTEM");
  EXPECT_EQ("ORA-08002: sequence SQ.CURRVAL is not yet defined in this session",
            ErrorOf([&] { fresh->Query("SELECT NAVIR.SQ.CURRVAL FROM DUAL"); }));
}

TEST_F(EngineTest, OpenCursorDuringWritesAndCommit) {
  for (int i = 1; i <= 3; ++i) {
    a_->Execute("INSERT INTO NAVIR.T (ID, NOME) VALUES (" + std::to_string(i) + ", 'old')");
  }
  auto cur = a_->Query("SELECT ID, NOME FROM NAVIR.T ORDER BY ID");
  ASSERT_TRUE(cur->Next());
  a_->StartTransaction();
  a_->Execute("UPDATE NAVIR.T SET NOME = 'new'");
  a_->Execute("INSERT INTO NAVIR.T (ID, NOME) VALUES (4, 'new')");
  a_->Commit();
  std::vector<std::string> seen;
  while (cur->Next())
    seen.push_back(std::to_string(cur->Get(0).AsInteger()) + cur->Get(1).AsText());
  EXPECT_EQ((std::vector<std::string>{"2old", "3old"}), seen);
  EXPECT_EQ(4, Count(*b_, "NOME = 'new'"));
}

// A cursor opened and not yet read keeps its first row ahead of the rows
// read into memory when the connection writes.
TEST_F(EngineTest, UnreadCursorKeepsItsRowsInOrder) {
  for (int i = 1; i <= 3; ++i) {
    a_->Execute("INSERT INTO NAVIR.T (ID) VALUES (" + std::to_string(i) + ")");
  }
  auto cur = a_->Query("SELECT ID FROM NAVIR.T ORDER BY ID");
  a_->Execute("DELETE FROM NAVIR.T");
  std::vector<std::int64_t> seen;
  while (cur->Next()) seen.push_back(cur->Get(0).AsInteger());
  EXPECT_EQ((std::vector<std::int64_t>{1, 2, 3}), seen);
}

// A statement made again from a text seen before starts with every bind
// NULL, and its cursor with rows of its own.
// A text of many binds (SQLite is given anonymous parameters): each place
// reads its own bind, a name used twice included, and '?1' in a literal
// stays text.
TEST_F(EngineTest, ManyBindsReadTheirOwnValues) {
  std::string sql = "SELECT '?1' Q";
  for (int i = 40; i >= 1; --i) sql += ", :B" + std::to_string(i) + " + :B1 C" + std::to_string(i);
  auto st = a_->Prepare(sql + " FROM DUAL");
  for (int i = 1; i <= 40; ++i) st->Bind("B" + std::to_string(i), Value::Integer(i * 10));
  auto cur = st->Open();
  ASSERT_TRUE(cur->Next());
  EXPECT_EQ("?1", cur->Get(0).AsText());
  for (int i = 40; i >= 1; --i) EXPECT_EQ(i * 10 + 10, cur->Get(41 - i).AsInteger()) << i;
}

TEST_F(EngineTest, ReusedStatementsStartAfresh) {
  a_->Execute("INSERT INTO NAVIR.T (ID, NOME) VALUES (1, 'um')");
  const char* sql = "SELECT NOME FROM NAVIR.T WHERE ID = :ID OR :ID IS NULL";
  {
    auto st = a_->Prepare(sql);
    st->Bind("id", Value::Integer(2));
    auto cur = st->Open();
    EXPECT_FALSE(cur->Next());
  }
  auto st = a_->Prepare(sql);
  // The earlier value is gone: :ID is unbound, then bound to NULL.
  try {
    st->Open();
    ADD_FAILURE() << "no error for an unbound :ID";
  } catch (const engine::OraError& e) {
    EXPECT_STREQ("ORA-01008: not all variables bound", e.what());
  }
  st->Bind("ID", Value());
  auto cur = st->Open();  // :ID NULL matches every row
  ASSERT_TRUE(cur->Next());
  EXPECT_EQ("um", cur->Get(0).AsText());
  auto other = a_->Query("SELECT ID, NOME, DATA FROM NAVIR.T");
  ASSERT_TRUE(other->Next());
  EXPECT_EQ(3u, other->Row().size());
  EXPECT_EQ(1u, cur->Row().size());
}

// One text prepared again and again reads each row's own value: texts of the
// same length over one another, a NULL, a longer text, a bind of another
// type; the statement released before its cursor or after it.
TEST_F(EngineTest, RepeatedStatementReadsEachRowAfresh) {
  a_->Execute(
      "INSERT INTO NAVIR.T (ID, NOME) SELECT 1, 'aa1' FROM DUAL UNION ALL SELECT 2, 'bb2' FROM "
      "DUAL UNION ALL SELECT 3, NULL FROM DUAL UNION ALL SELECT 4, 'longer text' FROM DUAL");
  struct Case {
    Value id;
    const char* nome;  // nullptr: NULL
  } cases[] = {{Value::Integer(1), "aa1"},
               {Value::Integer(2), "bb2"},
               {Value::Integer(3), nullptr},
               {Value::Integer(4), "longer text"},
               {Value::Float(1.0), "aa1"},
               {Value::Integer(2), "bb2"},
               {Value::Null(ValueType::kInteger), nullptr}};
  int step = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(step);
    auto st = a_->Prepare("SELECT NOME FROM NAVIR.T WHERE ID = :ID");
    st->Bind("ID", c.id);
    auto cur = st->Open();
    if (step++ % 2 == 0) st.reset();  // the cursor reads on alone
    if (c.id.IsNull()) {
      EXPECT_FALSE(cur->Next());
      continue;
    }
    ASSERT_TRUE(cur->Next());
    if (c.nome) {
      EXPECT_EQ(c.nome, cur->Get(0).AsText());
    } else {
      EXPECT_TRUE(cur->Get(0).IsNull());
    }
    EXPECT_FALSE(cur->Next());
  }
}

// Statements cached by one connection follow DDL that another connection
// commits: a text prepared before, and a text seen before, run against the
// table as it is now.
TEST_F(EngineTest, CachedStatementsFollowAnotherConnectionsDdl) {
  const char* select = "SELECT * FROM NAVIR.T WHERE ID = :ID";
  const char* insert = "INSERT INTO NAVIR.T (ID, NOME) VALUES (:1, :2)";
  auto run_insert = [&](int id) {
    auto st = b_->Prepare(insert);
    st->Bind(1, Value::Integer(id));
    st->Bind(2, Value::Text("n"));
    return st->Execute();
  };
  run_insert(9);
  auto held = b_->Prepare(select);
  held->Bind("ID", Value::Integer(9));
  held->Open();
  a_->Execute("DROP TABLE NAVIR.T");
  // The old select list still runs on the new table: only a fresh
  // translation sees the column added.
  a_->Execute(
      "CREATE TABLE NAVIR.T (ID NUMBER PRIMARY KEY, EXTRA VARCHAR2(5), NOME VARCHAR2(20), DATA "
      "DATE)");
  a_->Execute("INSERT INTO NAVIR.T VALUES (1, 'e', 'um', NULL)");
  held->Bind("ID", Value::Integer(42));  // no row: the shape is the new one all the same
  {
    auto cur = held->Open();
    EXPECT_FALSE(cur->Next());
    EXPECT_EQ(4u, cur->Columns().size());
  }
  held->Bind("ID", Value::Integer(1));
  {
    auto cur = held->Open();
    ASSERT_TRUE(cur->Next());
    ASSERT_EQ(4u, cur->Columns().size());
    EXPECT_EQ("EXTRA", cur->Columns()[1].name);
    EXPECT_EQ("um", cur->Get(2).AsText());
  }
  auto again = b_->Prepare(select);
  again->Bind("ID", Value::Integer(1));
  auto cur = again->Open();
  ASSERT_TRUE(cur->Next());
  EXPECT_EQ("e", cur->Get(1).AsText());
  EXPECT_EQ(1, run_insert(2));
  EXPECT_EQ(2, Count(*a_, "NOME IS NOT NULL AND EXTRA IS NULL OR ID = 1"));
  a_->Execute("DROP TABLE NAVIR.T");
  EXPECT_EQ("ORA-00942: table or view does not exist", ErrorOf([&] { run_insert(3); }));
  EXPECT_EQ("ORA-00942: table or view does not exist",
            ErrorOf([&] { b_->Prepare(select)->Open(); }));
  // A DDL text seen before (it failed) reads the catalog anew.
  const char* drop = "DROP TABLE NAVIR.U";
  EXPECT_EQ("ORA-00942: table or view does not exist", ErrorOf([&] { b_->Execute(drop); }));
  a_->Execute("CREATE TABLE NAVIR.U (X NUMBER)");
  EXPECT_EQ("no error", ErrorOf([&] { b_->Execute(drop); }));
}

// A trigger another connection creates fires for a statement held since
// before; its :NEW is no bind of the CREATE; an error keeps its own code.
TEST_F(EngineTest, TriggersReachHeldStatementsAndKeepTheirErrorCode) {
  if (cluster_) {
    GTEST_SKIP() << "on the server another session's trigger reaches this one by the server's "
                    "notification, which may come after its next statement";
  }
  const char* create =
      "CREATE TRIGGER NAVIR.TRG_T BEFORE INSERT ON NAVIR.T FOR EACH ROW\n"
      "BEGIN\n"
      "  IF :NEW.ID < 0 THEN RAISE_APPLICATION_ERROR(-20005, 'negativo'); END IF;\n"
      "  :NEW.NOME := UPPER(:NEW.NOME);\n"
      "END;";
  EXPECT_TRUE(a_->Prepare(create)->ParamNames().empty());
  auto held = b_->Prepare("INSERT INTO NAVIR.T (ID, NOME) VALUES (:1, :2)");
  held->Bind(1, Value::Integer(1));
  held->Bind(2, Value::Text("um"));
  EXPECT_EQ(1, held->Execute());
  a_->Execute(create);
  held->Bind(1, Value::Integer(2));
  held->Bind(2, Value::Text("dois"));
  EXPECT_EQ(1, held->Execute());
  EXPECT_EQ(1, Count(*a_, "NOME = 'DOIS'"));
  held->Bind(1, Value::Integer(-1));
  try {
    held->Execute();
    ADD_FAILURE() << "no error";
  } catch (const engine::OraError& e) {
    EXPECT_EQ(20005, e.Code());
    EXPECT_EQ(
        "negativo\nORA-06512: at \"NAVIR.TRG_T\", line 2\n"
        "ORA-04088: error during execution of trigger 'NAVIR.TRG_T'",
        e.Text());
  }
  EXPECT_EQ(2, Count(*b_));
  a_->Execute("DROP TRIGGER NAVIR.TRG_T");
  held->Bind(1, Value::Integer(3));
  held->Bind(2, Value::Text("tres"));
  EXPECT_EQ(1, held->Execute());
  EXPECT_EQ(1, Count(*a_, "NOME = 'tres'"));
}

// A trigger's definition lives in the database: made by one connection, the
// other sees it in the dictionary, finds it taken and drops it; a body that
// does not compile is never stored; DROP TABLE takes the table's triggers.
TEST_F(EngineTest, TriggerDefinitionsAreSharedByTheDatabase) {
  const char* create =
      "CREATE TRIGGER NAVIR.TRG_NOME BEFORE INSERT OR UPDATE OF NOME ON NAVIR.T FOR EACH ROW\n"
      "WHEN (NEW.NOME IS NOT NULL)\nBEGIN\n  :NEW.NOME := UPPER(:NEW.NOME);\nEND;";
  a_->Execute("INSERT INTO NAVIR.T (ID) VALUES (1)");
  a_->Execute(create);
  auto listed = [&](engine::Connection& c) {
    auto cur = c.Query(
        "SELECT TRIGGER_NAME, TRIGGER_TYPE, TRIGGERING_EVENT, TABLE_OWNER, TABLE_NAME, "
        "WHEN_CLAUSE, STATUS FROM ALL_TRIGGERS WHERE OWNER = 'NAVIR'");
    std::string rows;
    while (cur->Next()) {
      for (std::size_t i = 0; i < 7; ++i) rows += (i ? "|" : "") + cur->Get(i).AsText();
      rows += "\n";
    }
    return rows;
  };
  EXPECT_EQ("TRG_NOME|BEFORE EACH ROW|INSERT OR UPDATE|NAVIR|T|NEW.NOME IS NOT NULL|ENABLED\n",
            listed(*b_));
  EXPECT_EQ("ORA-04081: trigger 'TRG_NOME' already exists", ErrorOf([&] { b_->Execute(create); }));
  EXPECT_EQ("ORA-06550: line 1, column 7:\nPLS-00049: bad bind variable 'NEW.NADA'", ErrorOf([&] {
              b_->Execute(
                  "CREATE OR REPLACE TRIGGER NAVIR.TRG_NOME BEFORE INSERT ON NAVIR.T FOR EACH "
                  "ROW BEGIN :NEW.NADA := 1; END;");
            }));
  EXPECT_EQ("TRG_NOME|BEFORE EACH ROW|INSERT OR UPDATE|NAVIR|T|NEW.NOME IS NOT NULL|ENABLED\n",
            listed(*a_));

  EXPECT_EQ(1, a_->Execute("UPDATE NAVIR.T SET DATA = SYSDATE"));  // not of NOME: none fires
  b_->Execute("INSERT INTO NAVIR.T (ID, NOME) VALUES (2, 'b')");
  EXPECT_EQ(1, Count(*a_, "NOME = 'B'"));

  b_->Execute("DROP TRIGGER NAVIR.TRG_NOME");
  EXPECT_EQ("", listed(*a_));
  EXPECT_EQ("ORA-04080: trigger 'TRG_NOME' does not exist",
            ErrorOf([&] { a_->Execute("DROP TRIGGER NAVIR.TRG_NOME"); }));
  a_->Execute(create);
  a_->Execute("DROP TABLE NAVIR.T");
  a_->Execute("CREATE TABLE NAVIR.T (ID NUMBER, NOME VARCHAR2(20))");
  EXPECT_EQ("", listed(*b_));
  EXPECT_EQ(1, b_->Execute("INSERT INTO NAVIR.T VALUES (3, 'd')"));
}

// A statement trigger runs after its statement, in its transaction: outside
// a transaction both commit together (another connection sees them); inside
// one its error undoes that statement and what the trigger did, and keeps
// what came before.
TEST_F(EngineTest, StatementTriggerErrorUndoesItsStatementAlone) {
  a_->Execute("CREATE TABLE NAVIR.RESUMO (N NUMBER)");
  a_->Execute("INSERT INTO NAVIR.RESUMO VALUES (0)");
  a_->Execute(
      "CREATE TRIGGER NAVIR.TRG_RESUMO AFTER INSERT OR DELETE ON NAVIR.T\n"
      "DECLARE\n  QTD NUMBER;\nBEGIN\n  SELECT COUNT(*) INTO QTD FROM NAVIR.T;\n"
      "  UPDATE NAVIR.RESUMO SET N = QTD;\n"
      "  IF QTD > 2 THEN RAISE_APPLICATION_ERROR(-20001, 'cheio'); END IF;\nEND;");
  auto resumo = [&](engine::Connection& c) {
    auto cur = c.Query("SELECT N FROM NAVIR.RESUMO");
    cur->Next();
    return cur->Get(0).AsInteger();
  };
  EXPECT_EQ(1, a_->Execute("INSERT INTO NAVIR.T (ID) VALUES (1)"));
  EXPECT_EQ(1, resumo(*b_));
  a_->StartTransaction();
  a_->Execute("INSERT INTO NAVIR.T (ID) VALUES (2)");
  EXPECT_EQ(
      "ORA-20001: cheio\nORA-06512: at \"NAVIR.TRG_RESUMO\", line 6\n"
      "ORA-04088: error during execution of trigger 'NAVIR.TRG_RESUMO'",
      ErrorOf([&] { a_->Execute("INSERT INTO NAVIR.T (ID) SELECT ID + 10 FROM NAVIR.T"); }));
  a_->Commit();
  EXPECT_EQ(2, Count(*b_));
  EXPECT_EQ(2, resumo(*b_));
}

TEST_F(EngineTest, TemporaryTablesArePrivateAndFreeOfTheLock) {
  a_->Execute(
      "CREATE GLOBAL TEMPORARY TABLE NAVIR.SEL (CHAVE NUMBER, NUMERO NUMBER) ON COMMIT PRESERVE "
      "ROWS");
  auto b2 = engine::Session::Default().OpenTrusted(path_, "SYSTEM");
  a_->StartTransaction();
  a_->Execute("INSERT INTO NAVIR.T (ID) VALUES (1)");
  // b2 writes its own rows while a holds the write lock of the file.
  b2->Execute("INSERT INTO NAVIR.SEL VALUES (1, 10)");
  a_->Execute("INSERT INTO NAVIR.SEL VALUES (1, 20)");
  a_->Commit();
  auto cur = b2->Query("SELECT NUMERO FROM NAVIR.SEL");
  ASSERT_TRUE(cur->Next());
  EXPECT_EQ(10, cur->Get(0).AsInteger());
  EXPECT_FALSE(cur->Next());
}

TEST_F(EngineTest, ServerClockIsSettable) {
  engine::SetServerTime(engine::DateFromParts(2024, 5, 1, 8, 0, 0));
  auto cur = b_->Query("SELECT SYSDATE \"Data\" FROM DUAL");
  ASSERT_TRUE(cur->Next());
  EXPECT_EQ("Data", cur->Columns()[0].name);
  EXPECT_EQ(engine::OraType::kDate, cur->Columns()[0].type);
  EXPECT_EQ(engine::DateFromParts(2024, 5, 1, 8, 0, 0), cur->Get(0).AsDate());
}

TEST_F(EngineTest, StatementsOutliveTheirConnectionSafely) {
  auto st = b_->Prepare("SELECT ID FROM NAVIR.T");
  auto cur = st->Open();
  b_.reset();
  EXPECT_FALSE(cur->Next());
  EXPECT_EQ("The connection of this statement is closed", ErrorOf([&] { st->Open(); }));
}

// Values copied, moved and assigned over one another keep what they hold; a
// text or a BLOB moved from is NULL of its type.
TEST(ValueTest, CopyMoveAndAssignAcrossKinds) {
  const std::vector<Value> kinds = {Value(),
                                    Value::Null(ValueType::kDate),
                                    Value::Integer(-7),
                                    Value::Float(2.5),
                                    Value::Date(45000.5),
                                    Value::Text("uma descrição bem mais longa que o buffer curto"),
                                    Value::Text("curto"),
                                    Value::BlobOf({1, 2, 3})};
  for (const Value& from : kinds) {
    for (const Value& to : kinds) {
      Value copy = to;
      copy = from;
      EXPECT_EQ(from, copy);
      Value moved = to;
      Value source = from;
      moved = std::move(source);
      EXPECT_EQ(from, moved);
      if (from.Type() == ValueType::kText || from.Type() == ValueType::kBlob) {
        EXPECT_TRUE(source.IsNull());
      } else {
        EXPECT_EQ(from, source);
      }
      EXPECT_EQ(from.Type(), source.Type());
    }
    Value self = from;
    self = *&self;
    EXPECT_EQ(from, self);
    Value constructed(std::move(self));
    EXPECT_EQ(from, constructed);
  }
  EXPECT_EQ("curto", Value(kinds[6]).AsText());
  EXPECT_EQ((engine::Blob{1, 2, 3}), Value(kinds[7]).AsBlob());
  EXPECT_NE(Value::Null(ValueType::kText), Value());
  EXPECT_NE(Value::Float(45000.5), Value::Date(45000.5));
  EXPECT_TRUE(Value::Text("").IsNull());
  EXPECT_EQ(3, Value::Float(3.0).AsInteger());
  EXPECT_EQ("Value is NULL or of another type", ErrorOf([] { Value::Date(1).AsFloat(); }));
}

}  // namespace

namespace {

// A NUL byte is no character of a statement, inside a literal or outside one;
// a flat chain of operators is no nesting, however long it is.
TEST_F(EngineTest, StatementTextsNulBytesAndLongOperatorChains) {
  using namespace std::string_literals;
  for (const std::string& sql :
       {"SELECT 'a\0b' FROM DUAL"s, "SELECT 1 FROM DUAL\0"s, "BEGIN NULL; -- \0\nEND;"s}) {
    EXPECT_EQ(ErrorOf([&] { a_->Prepare(sql); }), "ORA-00911: invalid character");
  }
  auto expression = [](int terms, const std::string& op, const std::string& term) {
    std::string sql = term;
    for (int i = 1; i < terms; ++i) sql += " " + op + " " + term;
    return sql;
  };
  auto chain = [&](int terms, const std::string& op, const std::string& term) {
    return "SELECT " + expression(terms, op, term) + " FROM DUAL";
  };
  auto text = [&](const std::string& sql) {
    auto cursor = a_->Query(sql);
    cursor->Next();
    return engine::ValueToText(cursor->Get(0), a_->Nls());
  };
  EXPECT_EQ(text(chain(300, "||", "'a'")), std::string(300, 'a'));
  EXPECT_EQ(text(chain(300, "+", "1")), "300");
  // Nesting stays bounded, and so does the depth of a chain.
  EXPECT_EQ(ErrorOf([&] { a_->Prepare(chain(1001, "||", "'a'")); }),
            "ORA-03001: unimplemented feature: expressions more than 1000 deep, counting each "
            "operator of a chain and each level of nesting");
  EXPECT_EQ(
      ErrorOf([&] {
        a_->Prepare("SELECT " + std::string(201, '(') + "1" + std::string(201, ')') + " FROM DUAL");
      }),
      "ORA-03001: unimplemented feature: expressions nested more than 200 deep");
  // A block's expression takes the same long chain.
  auto block = a_->Prepare("DECLARE v VARCHAR2(300); BEGIN v := " + expression(300, "||", "'b'") +
                           "; :r := LENGTH(v); END;");
  block->Bind("r", Value::Null());
  block->Execute();
  EXPECT_EQ(engine::ValueToText(block->BindValue("r"), a_->Nls()), "300");
}

}  // namespace
