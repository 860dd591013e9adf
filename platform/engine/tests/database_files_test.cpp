// Database files: why a file cannot serve (each cause its own text, with the
// path), read-only opening, files readable by their owner only, and the
// sequence side file that belongs to its database; the server's client
// library loaded only when a connection names a server.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/engine.h"
#include "error_of.h"

namespace {

namespace fs = std::filesystem;

std::string Text(engine::Connection& c, const std::string& sql) {
  auto cursor = c.Query(sql);
  if (!cursor->Next()) return "";
  return engine::ValueToText(cursor->Get(0), c.Nls());
}

// Runs `check` as a user other than root, since root reads and writes every
// file: in a child process, which gives root up when the test runs as root.
// `check` returns what it found wrong ("" for nothing).
void AsOrdinaryUser(const std::function<std::string()>& check) {
  EXPECT_EXIT(
      {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(2);
        std::string wrong = check();
        std::cerr << wrong;
        std::_Exit(wrong.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

std::string Expect(const std::string& what, const std::string& expected,
                   const std::string& actual) {
  return expected == actual ? ""
                            : what + ": expected \"" + expected + "\", got \"" + actual + "\"\n";
}

class DatabaseFilesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = fs::temp_directory_path() / ("ost_engine_files_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    ::chmod(dir_.c_str(), 0755);  // an ordinary user reaches the files (AsOrdinaryUser)
    std::string config = (dir_ / "ostrivel.conf").string();
    std::ofstream out(config);
    out << "[databases]\n";
    for (const char* name : {"db", "missing", "folder", "empty", "text", "other", "locked"}) {
      out << name << " = " << Path(name) << "\n";
    }
    out.close();
    ::chmod(config.c_str(), 0644);  // no secret in it; the ordinary user reads it too
    ::setenv("OSTRIVEL_CONFIG", config.c_str(), 1);
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }
  void SetUp() override {
    for (const auto& entry : fs::directory_iterator(dir_)) {
      if (entry.path().filename() != "ostrivel.conf") fs::remove_all(entry.path());
    }
  }

  static std::string Path(const std::string& name) { return (dir_ / (name + ".db")).string(); }

  // A database with the user NAVIR, a table, a sequence and one row.
  static void MakeDatabase(const std::string& path) {
    auto c = engine::Session::Default().OpenTrusted(path, "SYSTEM");
    c->Execute("CREATE USER NAVIR IDENTIFIED BY Navir#1");
    c->Execute("CREATE TABLE NAVIR.T (ID NUMBER PRIMARY KEY)");
    c->Execute("CREATE SEQUENCE NAVIR.SQ");
    c->Execute("INSERT INTO NAVIR.T VALUES (NAVIR.SQ.NEXTVAL)");
  }

  static inline fs::path dir_;
};

TEST_F(DatabaseFilesTest, LogonNamesTheCauseOfEachFile) {
  fs::create_directory(Path("folder"));
  std::ofstream(Path("empty")).close();
  std::ofstream(Path("text")) << "[databases]\nnot a database at all, but long enough to be read\n";
  { auto c = engine::Session::Default().OpenTrusted(Path("db"), "SYSTEM"); }
  fs::copy_file(Path("db"), Path("other"));
  {  // a SQLite database that is not one of this engine
    auto c = engine::Session::Default().OpenTrusted(Path("other"), "SYSTEM");
    c->Execute("DROP TABLE SYS.DUAL");
  }
  engine::Session& s = engine::Session::Default();
  const std::string prefix = "ORA-01034: ORACLE not available: ";
  struct Case {
    const char* alias;
    std::string expected;
  };
  const Case cases[] = {
      {"missing", prefix + "the database file " + Path("missing") + " does not exist"},
      {"folder", prefix + Path("folder") + " is a folder, not a database file"},
      {"empty", prefix + "the file " + Path("empty") + " is empty, not a database"},
      {"text", prefix + "the file " + Path("text") + " is not a database"},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(k.expected, ErrorOf([&] { s.Logon(k.alias, "NAVIR", "x"); })) << k.alias;
    if (k.alias != std::string("missing")) {  // which OpenTrusted makes
      EXPECT_EQ(k.expected, ErrorOf([&] { s.OpenTrusted(Path(k.alias), "SYSTEM"); })) << k.alias;
    }
  }
  // Refusing a file changes nothing in it: the empty file is not made a database.
  EXPECT_EQ(fs::file_size(Path("empty")), 0u);
  EXPECT_FALSE(fs::exists(Path("missing")));
  EXPECT_EQ("ORA-01017: invalid username/password; logon denied",
            ErrorOf([&] { s.Logon("db", "NOBODY", "x"); }));

  // A file the user may not read.
  MakeDatabase(Path("locked"));
  ::chmod(Path("locked").c_str(), 0600);  // the owner's; the ordinary user reads nothing
  if (::geteuid() != 0) ::chmod(Path("locked").c_str(), 0);
  AsOrdinaryUser([&] {
    return Expect(
        "locked",
        prefix + "the database file " + Path("locked") + " cannot be read (Permission denied)",
        ErrorOf([&] { engine::Session::Default().Logon("locked", "NAVIR", "Navir#1"); }));
  });
}

TEST_F(DatabaseFilesTest, ReadOnlyDatabaseAnswersQueriesAndRefusesWrites) {
  MakeDatabase(Path("db"));
  // The reader may write the folder (SQLite makes its -shm there) or not.
  for (bool folder_writable : {true, false}) {
    SCOPED_TRACE(folder_writable ? "folder writable" : "folder read-only");
    ::chmod(Path("db").c_str(), ::geteuid() == 0 ? 0644 : 0444);
    fs::remove(Path("db") + "-shm");
    ::chmod(dir_.c_str(), folder_writable ? 0777 : 0555);
    AsOrdinaryUser([&] {
      std::string wrong;
      try {
        auto c = engine::Session::Default().Logon("db", "NAVIR", "Navir#1");
        wrong += Expect("query", "1", Text(*c, "SELECT COUNT(*) FROM NAVIR.T"));
        const std::string refused = "ORA-16000: database open for read-only access";
        for (const char* sql : {"INSERT INTO NAVIR.T VALUES (2)", "DELETE FROM NAVIR.T",
                                "CREATE TABLE NAVIR.U (X NUMBER)", "CREATE SEQUENCE NAVIR.SQ2",
                                "SELECT NAVIR.SQ.NEXTVAL FROM DUAL"}) {
          wrong += Expect(sql, refused, ErrorOf([&] { c->Execute(sql); }));
        }
        c->StartTransaction();
        c->Execute("SAVEPOINT A");
        wrong += Expect("query in a transaction", "1", Text(*c, "SELECT COUNT(*) FROM NAVIR.T"));
        c->Rollback();
      } catch (const std::exception& e) {
        wrong += std::string("unexpected: ") + e.what() + "\n";
      }
      return wrong;
    });
    ::chmod(dir_.c_str(), 0755);
  }
}

TEST_F(DatabaseFilesTest, FilesAreReadableByTheirOwnerOnly) {
  mode_t old = ::umask(022);
  {
    MakeDatabase(Path("db"));
    auto c = engine::Session::Default().OpenTrusted(Path("db"), "SYSTEM");
    c->StartTransaction();
    c->Execute("INSERT INTO NAVIR.T VALUES (NAVIR.SQ.NEXTVAL)");
    for (const char* suffix : {"", "-wal", "-shm", "-seq", "-seq-wal", "-seq-shm"}) {
      std::string file = Path("db") + suffix;
      ASSERT_TRUE(fs::exists(file)) << file;
      EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
                fs::perms::owner_read | fs::perms::owner_write)
          << file;
    }
    c->Commit();
  }
  ::umask(old);
}

TEST_F(DatabaseFilesTest, DatabaseCopiedWithoutItsSideFileHandsOutNoValueTwice) {
  std::string copy = Path("copy");
  {
    MakeDatabase(Path("db"));  // row 1
    auto a = engine::Session::Default().OpenTrusted(Path("db"), "SYSTEM");
    auto b = engine::Session::Default().OpenTrusted(Path("db"), "SYSTEM");
    // A value fetched by one connection and committed by another, later.
    std::string value = Text(*a, "SELECT NAVIR.SQ.NEXTVAL FROM DUAL");
    b->StartTransaction();
    b->Execute("INSERT INTO NAVIR.T VALUES (" + value + ")");
    b->Commit();
    a->Execute("INSERT INTO NAVIR.T VALUES (NAVIR.SQ.NEXTVAL)");
  }
  fs::copy_file(Path("db"), copy);  // without db-seq
  auto c = engine::Session::Default().OpenTrusted(copy, "SYSTEM");
  EXPECT_EQ(Text(*c, "SELECT COUNT(*) FROM NAVIR.T"), "3");
  std::int64_t highest = std::stoll(Text(*c, "SELECT MAX(ID) FROM NAVIR.T"));
  std::int64_t next = std::stoll(Text(*c, "SELECT NAVIR.SQ.NEXTVAL FROM DUAL"));
  EXPECT_GT(next, highest);
  // The copy's side file was made again and belongs to the copy from now on.
  c.reset();
  c = engine::Session::Default().OpenTrusted(copy, "SYSTEM");
  EXPECT_GT(std::stoll(Text(*c, "SELECT NAVIR.SQ.NEXTVAL FROM DUAL")), next);
}

TEST_F(DatabaseFilesTest, SideFileOfAnotherDatabaseIsRefused) {
  MakeDatabase(Path("db"));
  MakeDatabase(Path("other"));
  const std::string refused = "ORA-01034: ORACLE not available: the sequence file " + Path("db") +
                              "-seq belongs to another database than " + Path("db");
  // Another database's side file copied over this one's.
  fs::copy_file(Path("other") + "-seq", Path("db") + "-seq", fs::copy_options::overwrite_existing);
  fs::remove(Path("db") + "-seq-wal");
  fs::remove(Path("db") + "-seq-shm");
  EXPECT_EQ(refused, ErrorOf([&] { engine::Session::Default().Logon("db", "NAVIR", "Navir#1"); }));
  EXPECT_EQ(refused,
            ErrorOf([&] { engine::Session::Default().OpenTrusted(Path("db"), "SYSTEM"); }));

  // The side file left behind by a database deleted by hand (with its -wal):
  // a new database at the same path gets none of its pages and refuses it.
  fs::remove(Path("db"));
  EXPECT_EQ(refused,
            ErrorOf([&] { engine::Session::Default().OpenTrusted(Path("db"), "SYSTEM"); }));
  fs::remove(Path("db"));
  fs::remove(Path("db") + "-seq");
  auto c = engine::Session::Default().OpenTrusted(Path("db"), "SYSTEM");
  EXPECT_EQ(Text(*c, "SELECT COUNT(*) FROM SYS.DUAL"), "1");
  c->Execute("CREATE SEQUENCE SYSTEM.SQ");
  EXPECT_EQ(Text(*c, "SELECT SYSTEM.SQ.NEXTVAL FROM DUAL"), "1");
}

// Runs `sql` on the file at `path` with SQLite itself.
void RawExec(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_close(db);
}

TEST_F(DatabaseFilesTest, DatabaseWhoseSequencesLivedInTheSideFileOnlyTakesThemOver) {
  MakeDatabase(Path("db"));  // SQ handed out 1
  // As a database and side file were before the database kept its sequences.
  RawExec(Path("db"), "DROP TABLE ost_identity; DROP TABLE ost_sequences");
  RawExec(Path("db") + "-seq", "DROP TABLE ost_identity");
  auto c = engine::Session::Default().OpenTrusted(Path("db"), "SYSTEM");
  EXPECT_EQ(Text(*c, "SELECT NAVIR.SQ.NEXTVAL FROM DUAL"), "2");
  c.reset();
  // Taken over for good: a copy without the side file goes on past it.
  fs::copy_file(Path("db"), Path("copy"));
  c = engine::Session::Default().OpenTrusted(Path("copy"), "SYSTEM");
  EXPECT_GT(std::stoll(Text(*c, "SELECT NAVIR.SQ.NEXTVAL FROM DUAL")), 2);
}

}  // namespace

namespace {

// No file of this process grows beyond `bytes`; a write beyond fails (EFBIG)
// instead of ending the process.
void LimitFileSize(rlim_t bytes) {
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{bytes, bytes};
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

// A side file this process may not write is this database's file all the
// same: the error says what is wrong with it, not that it is another's.
TEST_F(DatabaseFilesTest, SideFileWithoutRightsSaysSo) {
  MakeDatabase(Path("db"));
  const std::string side = Path("db") + "-seq";
  const std::string cannot =
      "ORA-01034: ORACLE not available: the sequence file " + side + " cannot be opened (";
  // Without rights: the database is the ordinary user's, its side file not.
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const std::string file = Path("db") + suffix;
    if (fs::exists(file)) {
      ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    }
  }
  // A side file in a rollback journal (not yet switched to a write-ahead
  // log), which this user may read but not write.
  RawExec(side, "PRAGMA journal_mode=DELETE");
  ::chmod(dir_.c_str(), 0777);
  ::chmod(side.c_str(), 0444);
  AsOrdinaryUser([&] {
    const std::string error =
        ErrorOf([&] { engine::Session::Default().OpenTrusted(Path("db"), "SYSTEM"); });
    return error.rfind(cannot, 0) == 0 ? "" : "no rights: " + error + "\n";
  });
  ::chmod(dir_.c_str(), 0755);
}

// A write that finds no space is ORA-27072 with the system's cause; a damaged
// page of the file ORA-01578 naming the file; neither is an internal error.
TEST_F(DatabaseFilesTest, FullDiskAndDamagedPageGiveTheirOwnErrors) {
  MakeDatabase(Path("db"));
  const std::uintmax_t size = fs::file_size(Path("db"));
  auto full = [&] {
    auto c = engine::Session::Default().OpenTrusted(Path("db"), "SYSTEM");
    c->Execute("CREATE TABLE NAVIR.BIG (TEXT VARCHAR2(4000))");
    LimitFileSize(static_cast<rlim_t>(size) + 16384);
    const std::string error = ErrorOf([&] {
      c->StartTransaction();
      for (int i = 0; i < 2000; ++i) {
        c->Execute("INSERT INTO NAVIR.BIG VALUES (RPAD('x', 4000, 'x'))");
      }
      c->Commit();
    });
    std::cerr << error;
    std::_Exit(error.rfind("ORA-27072: File I/O error: File too large", 0) == 0 ? 0 : 1);
  };
  EXPECT_EXIT(full(), ::testing::ExitedWithCode(0), "");

  // Every page after the first overwritten with noise.
  {
    auto c = engine::Session::Default().OpenTrusted(Path("db"), "SYSTEM");
    c->Execute("INSERT INTO NAVIR.T VALUES (101)");
  }
  std::fstream file(Path("db"), std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(4096);
  file << std::string(static_cast<std::size_t>(fs::file_size(Path("db")) - 4096), '\x5a');
  file.close();
  fs::remove(Path("db") + "-wal");
  fs::remove(Path("db") + "-shm");
  const std::string error = ErrorOf([&] {
    auto c = engine::Session::Default().OpenTrusted(Path("db"), "SYSTEM");
    Text(*c, "SELECT COUNT(*) FROM NAVIR.T");
  });
  EXPECT_EQ(error.rfind("ORA-01578: ORACLE data block corrupted (file " + Path("db") + ")", 0), 0u)
      << error;
}

}  // namespace

// Salts and hashes as the catalog of a database built before the hashes were
// computed by libcrypto stored them (the hexadecimal salt's text hashed,
// 20 000 iterations, the hash in hexadecimal): such a database still logs on
// and sets its roles, and a wrong password is still refused.
TEST_F(DatabaseFilesTest, PasswordsStoredByEarlierBuildsStillLogOn) {
  MakeDatabase(Path("db"));
  {
    auto c = engine::Session::Default().OpenTrusted(Path("db"), "SYSTEM");
    c->Execute("CREATE ROLE NAVIR_USER IDENTIFIED BY outra");
  }
  RawExec(Path("db"),
          "UPDATE ost_users SET salt = '05201f935c5b7a47ed1b0cba7fda1228', hash = "
          "'8ef12829a6b7e3ed5774a53b4c02bb8b8719aa571dd05314eed1fe4b00e4899b' WHERE name = 'NAVIR';"
          "UPDATE ost_roles SET salt = '0c42c722a77e7e30403f0035f7cb3d72', hash = "
          "'316c5f0acfca64044fa900aa4e86f78605b5728039ef257b45ffd92d3fe35944' "
          "WHERE name = 'NAVIR_USER'");
  engine::Session& s = engine::Session::Default();
  EXPECT_EQ("ORA-01017: invalid username/password; logon denied",
            ErrorOf([&] { s.Logon("db", "NAVIR", "navir#1"); }));
  auto c = s.Logon("db", "NAVIR", "Navir#1");
  EXPECT_EQ("ORA-01979: missing or invalid password for role",
            ErrorOf([&] { c->Execute("SET ROLE NAVIR_USER IDENTIFIED BY outra"); }));
  c->Execute("SET ROLE NAVIR_USER IDENTIFIED BY \"Senha da Função 2\"");
  // A password changed now is stored the same way and logs on.
  engine::Session::Default()
      .OpenTrusted(Path("db"), "SYSTEM")
      ->Execute("ALTER USER NAVIR IDENTIFIED BY Nova#2");
  EXPECT_EQ("ORA-01017: invalid username/password; logon denied",
            ErrorOf([&] { s.Logon("db", "NAVIR", "Navir#1"); }));
  EXPECT_EQ("NAVIR", s.Logon("db", "NAVIR", "Nova#2")->User());
}

// PostgreSQL's client library comes into the process with the first server
// a connection names, never with a file. This process does not link it.
TEST_F(DatabaseFilesTest, TheServersClientLibraryLoadsAtTheFirstServerNamed) {
  auto loaded = [] {
    void* handle = ::dlopen(OST_LIBPQ_SONAME, RTLD_NOW | RTLD_NOLOAD);
    if (handle) ::dlclose(handle);
    return handle != nullptr;
  };
  MakeDatabase(Path("db"));
  {
    auto c = engine::Session::Default().OpenTrusted(Path("db"), "SYSTEM");
    EXPECT_EQ("1", Text(*c, "SELECT COUNT(*) FROM NAVIR.T"));
  }
  EXPECT_EQ("ORA-01017: invalid username/password; logon denied",
            ErrorOf([] { engine::Session::Default().Logon("db", "NAVIR", "wrong"); }));
  EXPECT_FALSE(loaded());
  // No server listens there: the connection fails, through libpq.
  const std::string error = ErrorOf([] {
    engine::Session::Default().OpenTrusted("host=/nonexistent port=1 dbname=none", "SYSTEM");
  });
  EXPECT_EQ(0u, error.rfind("ORA-", 0)) << error;
  EXPECT_TRUE(loaded());
}
