// Building the reference database from its scripts and the settings.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "database/reference.h"
#include "fixture.h"
#include "rtl/exceptions.h"

namespace {

namespace fs = std::filesystem;
using database::testing::TestDirectory;
using ::testing::HasSubstr;
using ::testing::Not;

std::string Message(const std::function<void()>& run) {
  try {
    run();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no error";
}

class BuildTest : public ::testing::Test {
 protected:
  // The files of a build left in the folder ("built.db.building-wal", ...).
  std::vector<std::string> WorkFilesLeft() const {
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(fs::path(path_).parent_path())) {
      std::string name = entry.path().filename().string();
      if (name.find(".building") != std::string::npos) left.push_back(name);
    }
    return left;
  }
  void SetUp() override {
    path_ = (fs::path(TestDirectory()) / "built.db").string();
    for (const std::string& f : database::DatabaseFiles(path_)) fs::remove(f);
  }
  std::string path_;
};

TEST_F(BuildTest, BuildsUsersRoleObjectsAndDemoData) {
  rtl::Configuration config = database::DemoConfiguration(path_);
  database::BuildSettings settings = database::SettingsFrom(config);
  database::BuildDatabase(path_, settings);
  EXPECT_EQ(WorkFilesLeft(), std::vector<std::string>{});

  for (const char* user :
       {"NAVIR", "NAVIR_VEN", "NAVIR_FIN", "NAVIR_FIS", "NAVIR_MAT", "NAVIR_PCP", "NAVIR_GER",
        "NAVIR_RH", "NAVIR_PEC", "NAVIR_FRO", "OPERADOR", "CONSULTA"}) {
    EXPECT_NO_THROW(database::testing::OpenAs(path_, user)) << user;
  }
  auto c = database::testing::OpenAs(path_, "OPERADOR");
  EXPECT_THAT(Message([&] { c->Execute("SET ROLE NAVIR_USER IDENTIFIED BY WRONG1"); }),
              HasSubstr("ORA-01979"));
  c->Execute("SET ROLE NAVIR_USER IDENTIFIED BY " + settings.role_password);
  EXPECT_EQ(c->EnabledRoles(), std::vector<std::string>{"NAVIR_USER"});
  EXPECT_EQ(database::testing::QueryText(*c, "SELECT COUNT(*) FROM NAVIR_FIS.EMPRESA"), "6");
  EXPECT_EQ(database::testing::QueryText(*c, "SELECT COUNT(*) FROM NAVIR.CONFIG_NAVIR"), "1");

  // A second build over the same file is refused and leaves it as it was.
  EXPECT_THAT(Message([&] { database::BuildDatabase(path_, settings); }),
              HasSubstr("already exists"));
  EXPECT_EQ(database::testing::QueryText(*c, "SELECT COUNT(*) FROM NAVIR_FIS.EMPRESA"), "6");
}

TEST_F(BuildTest, DemoConfigurationHasValidRandomSettings) {
  rtl::Configuration a = database::DemoConfiguration("/x/demo.db");
  rtl::Configuration b = database::DemoConfiguration("/x/demo.db");
  database::BuildSettings s = database::SettingsFrom(a);
  EXPECT_EQ(s.host_user, "OPERADOR");
  EXPECT_THAT(s.role_password, ::testing::MatchesRegex("[A-Z][A-Z0-9]{28}"));
  EXPECT_NE(s.role_password, database::SettingsFrom(b).role_password);
  EXPECT_NE(s.host_password, database::SettingsFrom(b).host_password);
  EXPECT_EQ(a.Value("databases", "NAVIR_DEMO"), "/x/demo.db");
  EXPECT_EQ(a.Value("host", "server_name"), "NAVIR_DEMO");
  EXPECT_EQ(a.Value("Ostrivel", "role_password"), s.role_password);
  ASSERT_TRUE(a.Value("postaria", "key_password"));
  EXPECT_EQ(a.Value("postaria", "key_password")->size(), 40u);
  EXPECT_NE(a.Value("postaria", "key_password"), b.Value("postaria", "key_password"));
  EXPECT_TRUE(a.HasSecrets());
}

TEST_F(BuildTest, BadSettingsAreNamedWithoutTheirValues) {
  struct Case {
    const char* section;
    const char* key;
    const char* value;  // nullptr: removed
    const char* expected;
  };
  const Case cases[] = {
      {"Ostrivel", "role_password", nullptr, "The setting [Ostrivel] role_password is missing"},
      {"Ostrivel", "role_password", "AB'C\" OR 1", "The setting [Ostrivel] role_password must be"},
      {"Ostrivel", "role_password", "9ABCDEF", "The setting [Ostrivel] role_password must be"},
      {"host", "password", "very_long_password_of_more_than_30",
       "The setting [host] password must"},
      {"host", "user_name", "X; DROP USER", "The setting [host] user_name must be an identifier"},
      {"host", "user_name", "1ABC", "The setting [host] user_name must be an identifier"},
  };
  for (const Case& k : cases) {
    rtl::Configuration config = database::DemoConfiguration(path_);
    config.Set(k.section, k.key, k.value ? k.value : "");
    std::string text = Message([&] { database::SettingsFrom(config); });
    EXPECT_THAT(text, HasSubstr(k.expected)) << k.key;
    if (k.value) {
      EXPECT_THAT(text, Not(HasSubstr(k.value)));
    }
  }
  EXPECT_FALSE(fs::exists(path_));
}

TEST_F(BuildTest, SubstitutesVariablesWithoutRegardToCase) {
  std::map<std::string, std::string> defines = {{"host_user", "OPERADOR"}};
  EXPECT_EQ(database::Substitute("GRANT X TO &&HOST_USER;\n'&&host_user'", defines, "a.sql"),
            "GRANT X TO OPERADOR;\n'OPERADOR'");
  EXPECT_EQ(Message([&] { database::Substitute("x &&other y", defines, "a.sql"); }),
            "a.sql: no value for the substitution variable &&other");
}

TEST_F(BuildTest, TemplateIsTheReferenceDatabase) {
  std::string path = database::testing::FreshDatabase();
  auto c = database::testing::OpenAs(path, "CONSULTA");
  EXPECT_EQ(database::testing::QueryText(*c, "SELECT COUNT(*) FROM NAVIR_VEN.CATEGORIA_PEDIDO"),
            "2");
  std::string user = database::SettingsFrom(database::testing::TemplateConfiguration()).host_user;
  EXPECT_NO_THROW(database::testing::OpenAs(path, user));
}

// Each sequence of the system with the table and column its values are
// written to.
struct SequenceKey {
  const char* sequence;
  const char* table;  // OWNER.TABLE
  const char* column;
};
const SequenceKey kKeys[] = {
    {"NAVIR_MAT.SQ_NUMERO_ORDEM_COMPRA", "NAVIR_MAT.ORDEM_COMPRA", "SEQUENCIAL_ORDEM_COMPRA"},
    {"NAVIR_MAT.SQ_ITEM_COMPRA", "NAVIR_MAT.ITEM_COMPRA", "ID_ITEM_COMPRA"},
    {"NAVIR_MAT.SQ_PAGAMENTO_ORDEM", "NAVIR_MAT.PAGAMENTO_ORDEM", "ID_PAGAMENTO_ORDEM"},
    {"NAVIR_MAT.SQ_ITEM_COMPRA_CUSTO", "NAVIR_MAT.ITEM_COMPRA_CUSTO", "ID_ITEM_COMPRA_CUSTO"},
    {"NAVIR_VEN.SQ_ENTIDADE", "NAVIR_VEN.ENTIDADE", "ID_ENTIDADE"},
    {"NAVIR_VEN.SQ_PEDIDO", "NAVIR_VEN.PEDIDO", "SEQUENCIAL_PEDIDO"},
    {"NAVIR_VEN.SQ_ITEM_PEDIDO", "NAVIR_VEN.ITEM_PEDIDO", "SEQUENCIAL_ITEM_PEDIDO"},
    {"NAVIR_VEN.SQ_ORDEM_VENDA_OBS_BANCO", "NAVIR_VEN.ORDEM_VENDA_OBS_BANCO",
     "ID_ORDEM_VENDA_OBS_BANCO"},
    {"NAVIR_VEN.SQ_PERMISSAO_PRODUTO", "NAVIR_VEN.ORDEM_VENDA_EXIGENCIA",
     "ID_ORDEM_VENDA_EXIGENCIA"},
    {"NAVIR_VEN.SQ_ORDEM_VENDA", "NAVIR_VEN.ORDEM_VENDA", "ID_ORDEM_VENDA"},
    {"NAVIR_VEN.SQ_ORDEM_VENDA_ITEM", "NAVIR_VEN.ORDEM_VENDA_ITEM", "ID_ORDEM_VENDA_ITEM"},
    {"NAVIR_VEN.SQ_INVOICE", "NAVIR_VEN.INVOICE", "ID_INVOICE"},
    {"NAVIR_VEN.SQ_INVOICE_ENVIO_BANCO", "NAVIR_VEN.INVOICE_ENVIO_BANCO", "ID_INVOICE_ENVIO_BANCO"},
    {"NAVIR_VEN.SQ_ORDEM_VENDA_HISTORICO", "NAVIR_VEN.ORDEM_VENDA_HISTORICO",
     "ID_ORDEM_VENDA_HISTORICO"},
    {"NAVIR_VEN.SQ_INVOICE_DESPESA_PREVISAO", "NAVIR_VEN.INVOICE_DESPESA_PREVISAO",
     "ID_INVOICE_DESPESA_PREVISAO"},
    {"NAVIR_VEN.SQ_CONTAINER", "NAVIR_VEN.CONTAINER", "ID_CONTAINER"},
    {"NAVIR_VEN.SQ_CONTAINER_PRODUTO", "NAVIR_VEN.CONTAINER_PRODUTO", "ID_CONTAINER_PRODUTO"},
    {"NAVIR_VEN.SQ_ORDEM_VENDA_DESCONTO", "NAVIR_VEN.ORDEM_VENDA_DESCONTO",
     "ID_ORDEM_VENDA_DESCONTO"},
    {"NAVIR_VEN.SQ_PARAMETRO_EXP_PROFORMA", "NAVIR_VEN.PARAMETRO_EXPORTACAO_PROFORMA",
     "ID_PARAMETRO_EXP_PROFORMA"},
    {"NAVIR_VEN.SQ_INTEGRACAO_OSGT", "NAVIR_VEN.INTEGRACAO_OSGT", "ID_INTEGRACAO_OSGT"},
    {"NAVIR_VEN.SQ_ORDEM_VENDA_LINHA_PRODUCAO", "NAVIR_VEN.ORDEM_VENDA_LINHA_PRODUCAO",
     "ID_ORDEM_VENDA_LINHA_PRODUCAO"},
    {"NAVIR_VEN.SQ_ITEM_DISTRIBUICAO_PRODUCAO", "NAVIR_VEN.ITEM_DISTRIBUICAO_PRODUCAO",
     "ID_ITEM_DISTRIBUICAO_PRODUCAO"},
    {"NAVIR_VEN.SQ_CRITERIO_EXP_CONTAINER", "NAVIR_VEN.CRITERIO_EXPEDICAO_CONTAINER",
     "ID_CRITERIO_EXP_CONTAINER"},
    {"NAVIR_VEN.SQ_ORDEM_VENDA_ANEXO", "NAVIR_VEN.ORDEM_VENDA_ANEXO", "ID_ORDEM_VENDA_ANEXO"},
    {"NAVIR_VEN.SQ_ORDEM_VENDA_DOCUMENTO", "NAVIR_VEN.ORDEM_VENDA_DOCUMENTO",
     "ID_ORDEM_VENDA_DOCUMENTO"},
    {"NAVIR_VEN.SQ_ORDEM_VENDA_DOCUMENTO_ANEXO", "NAVIR_VEN.ORDEM_VENDA_DOCUMENTO_ANEXO",
     "ID_ORDEM_VENDA_DOCUMENTO_ANEXO"},
    {"NAVIR_VEN.SQ_LOG_IMPRESSAO_DOC_INVOICE", "NAVIR_VEN.LOG_IMPRESSAO_DOC_INVOICE",
     "ID_LOG_IMPRESSAO_DOC_INVOICE"},
    {"NAVIR_VEN.SQ_ORDEM_VENDA_CONTRA_MARCA", "NAVIR_VEN.ORDEM_VENDA_CONTRA_MARCA",
     "ID_ORDEM_VENDA_CONTRA_MARCA"},
    {"NAVIR_VEN.SQ_OV_CONTRA_MARCA_ITEM", "NAVIR_VEN.ORDEM_VENDA_CONTRA_MARCA_ITEM",
     "ID_OV_CONTRA_MARCA_ITEM"},
    {"NAVIR_FIN.SQ_MOVIMENTO_CONTRATO_CAMBIO", "NAVIR_FIN.MOVIMENTO_CONTRATO_CAMBIO",
     "ID_MOVIMENTO_CONTRATO_CAMBIO"},
    {"NAVIR_VEN.SQ_CONTAINER_CERTIFICADO", "NAVIR_VEN.CONTAINER_CERTIFICADO",
     "ID_CONTAINER_CERTIFICADO"},
    {"NAVIR_VEN.SQ_CONTAINER_SHIPING", "NAVIR_VEN.CONTAINER_SHIPING", "ID_CONTAINER_SHIPING"},
    {"NAVIR_VEN.SQ_CONTAINER_EXPORT_INDIRETA", "NAVIR_VEN.CONTAINER_EXPORT_INDIRETA",
     "ID_CONTAINER_EXPORT_INDIRETA"},
    {"NAVIR.SQ_NOTIFICACAO", "NAVIR.NOTIFICACAO", "ID_NOTIFICACAO"},
    {"NAVIR.SQ_NOTIFICACAO_ANEXO", "NAVIR.NOTIFICACAO_ANEXO", "ID_NOTIFICACAO_ANEXO"},
};

// The other tables of the database that hold a column named as `key`'s
// (the rows that name one of its keys), each as OWNER.TABLE.
std::vector<std::string> NamingTables(engine::Connection& c, const SequenceKey& key) {
  std::vector<std::string> tables;
  auto st = c.Prepare(
      "SELECT T.OWNER || '.' || T.TABLE_NAME FROM ALL_TAB_COLUMNS C, ALL_TABLES T WHERE"
      " C.COLUMN_NAME = :coluna AND T.OWNER = C.OWNER AND T.TABLE_NAME = C.TABLE_NAME AND"
      " T.OWNER LIKE 'NAVIR%' AND T.OWNER || '.' || T.TABLE_NAME <> :tabela ORDER BY 1");
  st->Bind("coluna", engine::Value::Text(key.column));
  st->Bind("tabela", engine::Value::Text(key.table));
  auto cursor = st->Open();
  while (cursor->Next()) tables.push_back(engine::ValueToText(cursor->Row()[0], c.Nls()));
  return tables;
}

// The demo database's trusted connection as SYSTEM; on the file a copy of
// its own: this process keeps the blocks of values it drew per database
// path, which the other tests' fresh copies must not meet.
std::unique_ptr<engine::Connection> DemoCopy(const std::string& own_copy) {
  std::string path = database::testing::FreshDatabase();
  if (!database::testing::OnServer()) {
    database::CopyDatabase(path, own_copy);
    path = own_copy;
  }
  return database::testing::OpenAs(path, "SYSTEM");
}

// Every key the system draws from a sequence lies past the keys the demo
// rows hold or name: else a save meets a demo row (ORA-00001), or takes up
// the key rows of other tables already name, once the office's saves
// brought the sequence that far, however many clerks save. (A temporary
// table's rows are the session's own and have none.)
TEST_F(BuildTest, SequencesDrawPastTheDemoKeys) {
  auto c = DemoCopy(path_ + ".sequencias");
  for (const auto& k : kKeys) {
    const std::string drawn = database::testing::QueryText(
        *c, std::string("SELECT ") + k.sequence + ".NEXTVAL FROM DUAL");
    std::vector<std::string> tables = NamingTables(*c, k);
    tables.insert(tables.begin(), k.table);
    for (const std::string& table : tables) {
      const std::string held = database::testing::QueryText(
          *c, std::string("SELECT NVL(MAX(") + k.column + "), 0) FROM " + table);
      EXPECT_GT(std::stoll(drawn), std::stoll(held))
          << k.sequence << " draws " << drawn << ", and " << table << "." << k.column
          << " holds keys up to " << held;
    }
  }
}

// No demo row names a key its table does not hold (a container, a note or a
// title on a sales order that is not there): such a key is taken up by the
// next row the sequence draws, which then has rows it never had.
TEST_F(BuildTest, DemoRowsNameNoMissingParent) {
  auto c = DemoCopy(path_ + ".pais");
  for (const auto& k : kKeys) {
    for (const std::string& table : NamingTables(*c, k)) {
      const std::string missing = database::testing::QueryText(
          *c, std::string("SELECT LISTAGG(X.") + k.column + ", ',') WITHIN GROUP (ORDER BY X." +
                  k.column + ") FROM (SELECT DISTINCT R." + k.column + " FROM " + table +
                  " R WHERE R." + k.column + " IS NOT NULL AND NOT EXISTS (SELECT 1 FROM " +
                  k.table + " P WHERE P." + k.column + " = R." + k.column + ")) X");
      EXPECT_EQ(missing, "") << table << "." << k.column << " names keys " << k.table
                             << " does not hold";
    }
  }
}

// ostrivel-dbbuild started in the background with the template's
// configuration; Finish waits for it and returns its output and status.
class BuildProcess {
 public:
  explicit BuildProcess(const std::string& args, const std::string& limits = "") {
    std::string command = "sh -c \"" + limits + "exec '" + std::string(OST_DBBUILD_PATH) +
                          "' --config '" + OST_DB_TEMPLATE_CONFIG + "' " + args + "\" 2>&1";
    pipe_ = ::popen(command.c_str(), "r");
  }
  // The process's next line of output (empty at its end); Finish returns
  // what follows it.
  std::string Line() {
    char buffer[256];
    return std::fgets(buffer, sizeof buffer, pipe_) ? std::string(buffer) : std::string();
  }
  std::pair<int, std::string> Finish() {
    std::string out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe_)) out += buffer;
    int status = ::pclose(pipe_);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
  }

 private:
  FILE* pipe_ = nullptr;
};

// The value of `sql` in the database at `path`, or the error's text.
std::string Answer(const std::string& path, const std::string& sql) {
  return Message([&] {
    auto c = database::testing::OpenAs(path, "SYSTEM");
    throw std::runtime_error(database::testing::QueryText(*c, sql));
  });
}

TEST_F(BuildTest, BuildsOfOnePathExcludeEachOther) {
  // A build waits while another holds the lock, and builds nothing meanwhile.
  int lock = ::open((path_ + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  BuildProcess waiting("'" + path_ + "'");
  // Its first line says it waits; the lock is held until it has said so,
  // however long the process takes to start.
  EXPECT_EQ(waiting.Line(), "Waiting for another build of " + path_ + " to end\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(fs::exists(path_ + ".building"));
  EXPECT_FALSE(fs::exists(path_));
  ::close(lock);
  auto [status, out] = waiting.Finish();
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out, "Built " + path_ + "\n");

  // Two builds started together: one builds, the other says why it did not.
  for (const std::string& f : database::CompanionFiles(path_)) fs::remove(f);
  fs::remove(path_);
  BuildProcess a("'" + path_ + "'"), b("'" + path_ + "'");
  auto [status_a, out_a] = a.Finish();
  auto [status_b, out_b] = b.Finish();
  EXPECT_EQ(status_a + status_b, 1) << out_a << out_b;
  EXPECT_THAT(out_a + out_b, HasSubstr("Built " + path_ + "\n"));
  EXPECT_THAT(out_a + out_b,
              HasSubstr("ostrivel-dbbuild: The database " + path_ + " already exists"));
  EXPECT_EQ(Answer(path_, "SELECT COUNT(*) FROM NAVIR_FIS.EMPRESA"), "6");
  EXPECT_EQ(WorkFilesLeft(), std::vector<std::string>{});
}

TEST_F(BuildTest, DatabaseDeletedByHandWithItsLogLeftIsBuiltClean) {
  rtl::Configuration config = database::DemoConfiguration(path_);
  database::BuildDatabase(path_, database::SettingsFrom(config));
  {
    // Work of the old database still in its log when the file is deleted.
    auto c = database::testing::OpenAs(path_, "SYSTEM");
    c->Execute("CREATE TABLE SYSTEM.OLD (X NUMBER)");
    c->Execute("INSERT INTO SYSTEM.OLD VALUES (1)");
    ASSERT_GT(fs::file_size(path_ + "-wal"), 0u);
    fs::copy_file(path_ + "-wal", path_ + ".old-wal");
    fs::copy_file(path_ + "-shm", path_ + ".old-shm");
  }
  fs::remove(path_);
  fs::rename(path_ + ".old-wal", path_ + "-wal");
  fs::rename(path_ + ".old-shm", path_ + "-shm");
  ASSERT_TRUE(fs::exists(path_ + "-seq"));

  EXPECT_TRUE(database::BuildDatabase(path_, database::SettingsFrom(config)));
  EXPECT_EQ(Answer(path_, "SELECT COUNT(*) FROM SYSTEM.OLD"),
            "ORA-00942: table or view does not exist");
  EXPECT_EQ(Answer(path_, "SELECT COUNT(*) FROM NAVIR_FIS.EMPRESA"), "6");
  // Kept, it is not built again.
  EXPECT_FALSE(
      database::BuildDatabase(path_, database::SettingsFrom(config), database::Existing::kKeep));
}

TEST_F(BuildTest, ReplaceThatFailsLeavesTheOldDatabase) {
  BuildProcess first("'" + path_ + "'");
  ASSERT_EQ(first.Finish().first, 0);
  {
    auto c = database::testing::OpenAs(path_, "SYSTEM");
    c->Execute("CREATE TABLE SYSTEM.OLD (X NUMBER)");
    c->Execute("INSERT INTO SYSTEM.OLD VALUES (1)");
  }
  // A full disk: no file of the build may grow beyond 32 KiB.
  BuildProcess full("--replace '" + path_ + "'", "ulimit -f 64; trap '' XFSZ; ");
  auto [status, out] = full.Finish();
  EXPECT_EQ(status, 1) << out;
  EXPECT_THAT(out, HasSubstr("ostrivel-dbbuild: "));
  EXPECT_EQ(Answer(path_, "SELECT COUNT(*) FROM SYSTEM.OLD"), "1");
  EXPECT_EQ(WorkFilesLeft(), std::vector<std::string>{});

  {
    // Nor while a program has the old database open.
    auto c = database::testing::OpenAs(path_, "SYSTEM");
    EXPECT_EQ(database::testing::QueryText(*c, "SELECT COUNT(*) FROM SYSTEM.OLD"), "1");
    BuildProcess in_use("--replace '" + path_ + "'");
    auto [busy, busy_out] = in_use.Finish();
    EXPECT_EQ(busy, 1);
    EXPECT_EQ(busy_out, "ostrivel-dbbuild: The database " + path_ +
                            " is in use; end the programs that use it and build again\n");
    EXPECT_EQ(database::testing::QueryText(*c, "SELECT COUNT(*) FROM SYSTEM.OLD"), "1");
  }

  BuildProcess replace("--replace '" + path_ + "'");
  auto [replaced, replace_out] = replace.Finish();
  EXPECT_EQ(replaced, 0) << replace_out;
  EXPECT_EQ(replace_out, "Built and replaced " + path_ + "\n");
  EXPECT_EQ(Answer(path_, "SELECT COUNT(*) FROM SYSTEM.OLD"),
            "ORA-00942: table or view does not exist");
}

}  // namespace

namespace {

// --write-config beside a database built with other passwords writes no
// configuration that could not open it; with --replace it writes one for
// the new database.
TEST_F(BuildTest, WriteConfigBesideAnExistingDatabaseWritesNoPasswordsThatCannotOpenIt) {
  database::BuildDatabase(path_, database::SettingsFrom(database::DemoConfiguration(path_)));
  const std::string config = path_ + ".conf";
  fs::remove(config);
  auto run = [&](const std::string& args) {
    const std::string command = "'" + std::string(OST_DBBUILD_PATH) + "' --config '" + config +
                                "' --write-config " + args + " '" + path_ + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    const int status = ::pclose(pipe);
    return std::make_pair(WIFEXITED(status) ? WEXITSTATUS(status) : -1, out);
  };
  auto [status, out] = run("");
  EXPECT_EQ(status, 1);
  EXPECT_EQ(out, "ostrivel-dbbuild: The database " + path_ +
                     " exists, but there is no configuration file " + config +
                     " with the passwords that open it: restore that file, or build the database "
                     "anew (its data is lost) with: ostrivel-dbbuild --config " +
                     config + " --write-config --replace " + path_ + "\n");
  EXPECT_FALSE(fs::exists(config));

  auto [replaced, replaced_out] = run("--replace");
  EXPECT_EQ(replaced, 0) << replaced_out;
  const rtl::Configuration written = rtl::Configuration::LoadFile(config);
  const database::BuildSettings settings = database::SettingsFrom(written);
  EXPECT_NO_THROW(database::testing::OpenAs(path_, settings.host_user));
  fs::remove(config);

  // A build that fails after the configuration was written takes it away
  // again, and never said it wrote it.
  const std::string unreachable = "/proc/no-such-folder/navir.db";
  const std::string command = "'" + std::string(OST_DBBUILD_PATH) + "' --config '" + config +
                              "' --write-config '" + unreachable + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string failed_out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) failed_out += buffer;
  EXPECT_EQ(WEXITSTATUS(::pclose(pipe)), 1) << failed_out;
  EXPECT_THAT(failed_out, Not(HasSubstr("Wrote")));
  EXPECT_FALSE(fs::exists(config));
}

}  // namespace
