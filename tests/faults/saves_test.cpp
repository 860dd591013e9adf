// Saves that a user starts with one button, ended at each of their writes
// (kill -9 through the preload fault_preload.c) and raced by a second host
// while the first is held at each of its writes, on a copy of the demo
// database: what is left is always a whole save or none, and a later save
// completes it.
//
// - The warehouse container MSKU3401002 of order 3401 (ID 3402, seal
//   LAC-3402, its remittance note 3401 with products 101 (8 000 kg, 8 000.5
//   stuffed) and 102 (50 units, 1 000 kg), no products yet) saved with the
//   seal LC-77, in the grid and in the container dialog: the container is
//   either as before without products, or sealed LC-77 with exactly the
//   note's two products.
// - A new export order that takes a proforma and is abandoned: no
//   producing company of an order that was never stored.
// - A purchase order made from the export order 4801 with one item of
//   material 4503 (3 × 1,2345 and 10 % IPI: 3.70 + 0.37): an order holding
//   items always holds the total they make, and no item is without order.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "host_testing/run.h"
#include "roteiro_host.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// From the order list to the containers of order 3401 (company 1's second
// row), MSKU3401002 chosen.
const std::string kContainers = std::string(orders::testing::kContainersDaSegundaOrdem) +
                                "pick cxGrid1 \"DTVContainer row 2\"\n";

// The seal changed in the grid (posted when the row is left; the order
// itself is untouched, so leaving asks nothing) ...
const std::string kNaGrade = kContainers +
                             "pick cxGrid1 \"DTVContainer edit Lacre=LC-77\"\n"
                             "pick cxGrid1 \"DTVContainer row 1\"\n"
                             "click B_Sair\n";
// ... or in the container dialog, saved with "&Grava".
const std::string kNoDialogo = kContainers +
                               "click b_modifica\n"
                               "click B_Sair\n"
                               "form F_OrdemVendaExportacaoDetalheContainer\n"
                               "type DBEdit3 \"LC-77\"\n"
                               "click B_Grava\n";

constexpr const char* kContainerAntes = "LAC-3402|0|0|0";
constexpr const char* kContainerDepois = "LC-77|2|8050|9000.5";

// A new purchase order of export order 4801 with one item, left without
// instalments and without saving its form.
const std::string kCompra = std::string(orders::testing::kNovaCompraDaOrdem4801) +
                            "pick PageControl1 \"Itens Comprados\"\n"
                            "click B_Adiciona\n"
                            "click B_Sair\n"
                            "form F_OrdemCompraDiretaDetalheItem\n"
                            "type edtMaterial \"4503\"\n"
                            "type edtQuantidade \"3\"\n"
                            "type edtValorUnitario \"1,2345\"\n"
                            "type edtIPI \"10\"\n"
                            "focus edtST\n"
                            "click B_Grava\n"
                            "dialog confirmation \"Dados alterados. Deseja gravar o registro?\"\n"
                            "answer No\n";

// A new order that takes the proforma PF-2650/26 (two producing
// companies) and is abandoned.
constexpr const char* kNovaOrdem =
    "form F_OrdemVendaExportacao\n"
    "click B_Novo\n"
    "click B_Sair\n"
    "form F_OrdemVendaExportacaoDetalhe\n"
    "type edtProforma \"PF-2650/26\"\n"
    "focus DBEdit2\n"
    "click B_Sair\n"
    "dialog confirmation \"Dados alterados. Deseja gravar o registro?\"\n"
    "answer No\n";

class SavesUnderFaults : public ::testing::Test {
 protected:
  // The faults are SQLite's writes, cut or held: a database file's own.
  static void SetUpTestSuite() {
    if (!database::testing::OnServer()) config_ = database::testing::InstallTestConfiguration();
  }
  void SetUp() override {
    if (database::testing::OnServer()) {
      GTEST_SKIP() << "the faults are the SQLite file's writes: a suite of the database file's "
                      "own, not run on the server database";
    }
    dir_ = fs::path(database::testing::TestDirectory());
  }

  // Starts the host on the copy the configuration names, the user's part
  // played from `script`, under the preload with `falha` (OST_FAULT_*
  // settings); its output goes to DIR/NAME.out.
  pid_t Inicia(const std::string& name, const std::string& script,
               const std::map<std::string, std::string>& falha) {
    const fs::path ui = dir_ / (name + ".ui"), log = dir_ / (name + ".log"),
                   out = dir_ / (name + ".out");
    std::ofstream(ui) << script;
    std::map<std::string, std::string> env = falha;
    env["OSTRIVEL_UI_SCRIPT"] = ui.string();
    env["OSTRIVEL_UI_LOG"] = log.string();
    env["LD_PRELOAD"] = OST_FAULT_PRELOAD;
    std::vector<std::string> vars;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string var = *e;
      const std::string key = var.substr(0, var.find('='));
      if (env.count(key) == 0 && key.rfind("OST_FAULT_", 0) != 0) vars.push_back(var);
    }
    for (const auto& [k, v] : env) vars.push_back(k + "=" + v);
    const std::vector<std::string> args = {
        OST_HOST_PATH, "--config", config_,      "--library",           OST_OSTRIVEL_MODULE,
        "run",         "dbsync",   "open-modal", "OrdemVendaExportacao"};
    const pid_t pid = ::fork();
    if (pid == 0) {
      std::vector<char*> argv, envp;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      for (const std::string& v : vars) envp.push_back(const_cast<char*>(v.c_str()));
      envp.push_back(nullptr);
      std::FILE* f = std::fopen(out.c_str(), "w");
      if (f != nullptr) {
        ::dup2(::fileno(f), 1);
        ::dup2(::fileno(f), 2);
      }
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
    return pid;
  }
  // The host's end: its exit status, or minus the signal that ended it.
  static int Fim(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  }
  // Runs a host to its end.
  int Roda(const std::string& name, const std::string& script,
           const std::map<std::string, std::string>& falha = {}) {
    return Fim(Inicia(name, script, falha));
  }
  std::string Saida(const std::string& name) const {
    return host_testing::ReadFile(dir_ / (name + ".out")) +
           host_testing::ReadFile(dir_ / (name + ".log"));
  }
  // The writes a whole run of `script` makes.
  int Escritas(const std::string& script) {
    const fs::path log = dir_ / "escritas.txt";
    fs::remove(log);
    database::testing::FreshDatabase();
    EXPECT_EQ(Roda("contagem", script, {{"OST_FAULT_LOG", log.string()}}), 0) << Saida("contagem");
    std::ifstream in(log);
    int n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
  }
  static std::string Valor(const std::string& db, const std::string& sql) {
    auto c = database::testing::OpenAs(db, "NAVIR");
    return database::testing::QueryText(*c, sql);
  }
  // Runs `script` killed at each of the writes a whole run makes, on a
  // fresh copy each time, and calls `verifica` with the copy afterwards
  // (SQLite's check of the file passed).
  void MortaEmCadaEscrita(const std::string& script,
                          const std::function<void(const std::string& db)>& verifica) {
    const int escritas = Escritas(script);
    ASSERT_GE(escritas, 3);
    for (int n = 1; n <= escritas; ++n) {
      SCOPED_TRACE("killed at write " + std::to_string(n) + " of " + std::to_string(escritas));
      const std::string db = database::testing::FreshDatabase();
      ASSERT_EQ(Roda("morta", script,
                     {{"OST_FAULT_AT", std::to_string(n)}, {"OST_FAULT_ACTION", "kill"}}),
                -SIGKILL)
          << Saida("morta");
      EXPECT_EQ(Integridade(db), "ok");
      verifica(db);
    }
  }
  // SQLite's own check of the file.
  static std::string Integridade(const std::string& db) {
    sqlite3* h = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(h, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
          sqlite3_step(st) == SQLITE_ROW) {
        result = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      }
      sqlite3_finalize(st);
    }
    sqlite3_close_v2(h);
    return result;
  }
  // Container 3402: seal, product count and the sums of their quantities
  // and stuffed weights.
  static std::string Container(const std::string& db) {
    return Valor(db,
                 "SELECT C.LACRE || '|' || COUNT(CP.ID_CONTAINER_PRODUTO) || '|' ||"
                 " NVL(SUM(CP.QUANTIDADE), 0) || '|' || NVL(SUM(CP.PESO_EXPEDIDO), 0)"
                 " FROM NAVIR_VEN.CONTAINER C, NAVIR_VEN.CONTAINER_PRODUTO CP"
                 " WHERE C.ID_CONTAINER = 3402 AND CP.ID_CONTAINER(+) = C.ID_CONTAINER"
                 " GROUP BY C.LACRE");
  }

  static std::string config_;
  fs::path dir_;
};

std::string SavesUnderFaults::config_;

TEST_F(SavesUnderFaults, AContainerSaveKilledAtEachWriteLeavesAllOrNothingAndIsCompletedLater) {
  for (const auto& [caminho, script] :
       {std::pair{"grade", kNaGrade}, std::pair{"dialogo", kNoDialogo}}) {
    SCOPED_TRACE(caminho);
    MortaEmCadaEscrita(script, [&](const std::string& db) {
      const std::string estado = Container(db);
      EXPECT_TRUE(estado == kContainerAntes || estado == kContainerDepois) << estado;
      // Saving again brings what the killed save did not write.
      ASSERT_EQ(Roda("de_novo", script), 0) << Saida("de_novo");
      EXPECT_EQ(Container(db), kContainerDepois);
    });
  }
}

TEST_F(SavesUnderFaults, TwoHostsSavingOneContainerImportItsProductsOnce) {
  const int escritas = Escritas(kNaGrade);
  for (int n = 1; n <= escritas; ++n) {
    SCOPED_TRACE("first host held at write " + std::to_string(n));
    const std::string db = database::testing::FreshDatabase();
    const pid_t a = Inicia("host_a", kNaGrade,
                           {{"OST_FAULT_AT", std::to_string(n)}, {"OST_FAULT_ACTION", "stop"}});
    int status = 0;
    ASSERT_EQ(::waitpid(a, &status, WUNTRACED), a);
    ASSERT_TRUE(WIFSTOPPED(status)) << Saida("host_a");
    // The second host saves the same container meanwhile; while the first
    // holds the database it waits its lock wait and is refused (ORA-30006),
    // else it saves.
    const int b = Roda("host_b", kNaGrade);
    if (b != 0) {
      EXPECT_NE(Saida("host_b").find("ORA-30006"), std::string::npos) << Saida("host_b");
    }
    ::kill(a, SIGCONT);
    EXPECT_EQ(Fim(a), 0) << Saida("host_a");
    EXPECT_EQ(Container(db), kContainerDepois);
  }
}

TEST_F(SavesUnderFaults, ANewOrderAbandonedAfterItsProformaLeavesNothingAlsoWhenKilled) {
  const std::string orfas =
      "SELECT COUNT(*) FROM NAVIR_VEN.ORDEM_VENDA_LINHA_PRODUCAO L"
      " WHERE NOT EXISTS (SELECT 1 FROM NAVIR_VEN.ORDEM_VENDA O"
      "                    WHERE O.ID_ORDEM_VENDA = L.ID_ORDEM_VENDA)";
  MortaEmCadaEscrita(kNovaOrdem, [&](const std::string& db) { EXPECT_EQ(Valor(db, orfas), "0"); });
  // The whole run, once more.
  const std::string db = database::testing::FreshDatabase();
  ASSERT_EQ(Roda("inteira", kNovaOrdem), 0) << Saida("inteira");
  EXPECT_EQ(Valor(db, orfas), "0");
}

TEST_F(SavesUnderFaults, APurchaseOrderKilledAtEachWriteKeepsTheTotalOfItsItems) {
  // The orders made for export order 4801 whose total is not that of their
  // items (their values, IPI and ST, with the order's freight, discount and
  // surcharge), and the items without an order.
  const std::string divergentes =
      "SELECT COUNT(*) FROM NAVIR_MAT.ORDEM_COMPRA OC"
      " WHERE OC.ID_ORDEM_VENDA = 4801 AND OC.NUMERO_ORDEM_COMPRA NOT IN (4801, 4802)"
      "   AND EXISTS (SELECT 1 FROM NAVIR_MAT.ITEM_COMPRA I"
      "                WHERE I.ANO_ORDEM_COMPRA = OC.ANO_ORDEM_COMPRA"
      "                  AND I.NUMERO_ORDEM_COMPRA = OC.NUMERO_ORDEM_COMPRA)"
      "   AND NVL(OC.VALOR_TOTAL, -1) <>"
      "       (SELECT SUM(NVL(I.VALOR_TOTAL, 0) + NVL(I.VALOR_IPI, 0) + NVL(I.VALOR_ICMS_ST, 0))"
      "          FROM NAVIR_MAT.ITEM_COMPRA I"
      "         WHERE I.ANO_ORDEM_COMPRA = OC.ANO_ORDEM_COMPRA"
      "           AND I.NUMERO_ORDEM_COMPRA = OC.NUMERO_ORDEM_COMPRA)"
      "       + NVL(OC.FRETE, 0) - NVL(OC.VALOR_DESCONTOS, 0) + NVL(OC.VALOR_ACRESCIMOS, 0)";
  const std::string orfaos =
      "SELECT COUNT(*) FROM NAVIR_MAT.ITEM_COMPRA I"
      " WHERE NOT EXISTS (SELECT 1 FROM NAVIR_MAT.ORDEM_COMPRA OC"
      "                    WHERE OC.ANO_ORDEM_COMPRA = I.ANO_ORDEM_COMPRA"
      "                      AND OC.NUMERO_ORDEM_COMPRA = I.NUMERO_ORDEM_COMPRA)";
  MortaEmCadaEscrita(kCompra, [&](const std::string& db) {
    EXPECT_EQ(Valor(db, divergentes), "0");
    EXPECT_EQ(Valor(db, orfaos), "0");
  });
  // The whole run: one order, its item, its total (3.70 and 0.37 of IPI),
  // though the order's form was left without saving.
  const std::string db = database::testing::FreshDatabase();
  ASSERT_EQ(Roda("inteira", kCompra), 0) << Saida("inteira");
  EXPECT_EQ(Valor(db,
                  "SELECT COUNT(*) || '|' || MAX(OC.VALOR_TOTAL) FROM NAVIR_MAT.ITEM_COMPRA I,"
                  " NAVIR_MAT.ORDEM_COMPRA OC WHERE OC.ANO_ORDEM_COMPRA = I.ANO_ORDEM_COMPRA"
                  " AND OC.NUMERO_ORDEM_COMPRA = I.NUMERO_ORDEM_COMPRA"
                  " AND OC.ID_ORDEM_VENDA = 4801 AND OC.NUMERO_ORDEM_COMPRA NOT IN (4801, 4802)"),
            "1|4.07");
  EXPECT_EQ(Valor(db, divergentes), "0");
}

}  // namespace
