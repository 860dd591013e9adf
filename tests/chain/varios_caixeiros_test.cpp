// Several clerks at once on one copy of the demo database: each clerk is an
// ostrivel-host process of its own that saves, through a UI script, a new
// export order with its items, an invoice and a container at the same
// moment as the others.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "host_testing/run.h"
#include "ostrivel_sql.h"
#include "roteiro_container.h"

namespace {

namespace fs = std::filesystem;
using orders::testing::Sql;

// How many clerks save at once.
constexpr int kClerks = 16;

// Clerk `n`'s container number (four letters, six digits and the check
// digit) and the number as the container list shows it.
std::string ContainerNumber(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "MSKU50001%02d", n);
  return text;
}
std::string ContainerShown(int n) {
  const std::string number = ContainerNumber(n);
  return number.substr(0, 4) + " " + number.substr(4, 6) + "-" + number.substr(10);
}

// A new contract order from the clerk's valid proforma (its items),
// saved. `n` tells the clerk's texts apart.
std::string NewOrder(int n) {
  const std::string k = std::to_string(n);
  return "form F_OrdemVendaExportacao\n"
         "click B_Novo\n"
         "click B_Sair\n"
         "form F_OrdemVendaExportacaoDetalhe\n"
         "type DBEdit1 \"Caixeiro " +
         k + "\"\n" + chain::SaveFromProforma(std::to_string(6100 + n));
}

// The clerk's order, at `row` of the list, opened again: its agent, an
// invoice and a warehouse container with two lines, saved.
std::string InvoiceAndContainer(int n, int row) {
  return "form F_OrdemVendaExportacao\n"
         "pick grdOV \"row " +
         std::to_string(row) +
         "\"\n"
         "click B_Altera\n"
         "click B_Sair\n" +
         chain::InvoiceAndContainer(std::to_string(n), ContainerNumber(n));
}

// The rows of `sql` (ostrivel-sql's output without its heading line).
std::vector<std::string> Rows(const std::string& db, const std::string& sql) {
  std::vector<std::string> rows;
  std::istringstream in(Sql(db, sql));
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) rows.push_back(line);
  return rows;
}

class VariosCaixeiros : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("OSTRIVEL_CLOCK", "16/12/2026 09:30:00", 1);
    config_ = database::testing::InstallTestConfiguration();
    // A save waits for the others' (lock_wait): up to half a minute here,
    // where sixteen hosts start at once on a machine shared with other work.
    database::testing::SetLockWait(30);
    db_ = database::testing::FreshDatabase();
    // Each clerk's own copy of the valid proforma PF-2650/26 (a proforma
    // serves one order): PF-6101/26 to PF-6116/26, with its items and its
    // producing company, in a key range of this test's.
    auto c = database::testing::OpenAs(db_, "NAVIR");
    c->Execute(
        "INSERT INTO NAVIR_VEN.PROFORMA (ID_PROFORMA, CODIGO_EMPRESA, NUMERO_PROFORMA,"
        " CODIGO_IMPORTADOR, PORTO_ORIGEM, PORTO_DESTINO, DATA_EMISSAO, PAIS_DESTINO, CODIGO_MOEDA,"
        " ID_FORMA_PAGAMENTO_EXPORTACAO, ID_INCOTERMS, PRE_PAGAMENTO, SITUACAO, SITUACAO_APROVACAO,"
        " REGULARIZADO) SELECT 6100 + N, CODIGO_EMPRESA, 'PF-' || (6100 + N) || '/26',"
        " CODIGO_IMPORTADOR, PORTO_ORIGEM, PORTO_DESTINO, DATA_EMISSAO, PAIS_DESTINO, CODIGO_MOEDA,"
        " ID_FORMA_PAGAMENTO_EXPORTACAO, ID_INCOTERMS, PRE_PAGAMENTO, SITUACAO, SITUACAO_APROVACAO,"
        " REGULARIZADO FROM NAVIR_VEN.PROFORMA, (SELECT ROWNUM N FROM NAVIR_VEN.PROFORMA A,"
        " NAVIR_VEN.PROFORMA B WHERE ROWNUM <= " +
        std::to_string(kClerks) + ") WHERE ID_PROFORMA = 2650");
    c->Execute(
        "INSERT INTO NAVIR_VEN.PROFORMA_ITEM (ID_PROFORMA_ITEM, ID_PROFORMA, SEQUENCIAL_PRODUTO,"
        " PESO_LIQUIDO, VALOR, DESCRICAO_PRODUTO) SELECT P.ID_PROFORMA * 10 + "
        "MOD(I.ID_PROFORMA_ITEM,"
        " 10), P.ID_PROFORMA, I.SEQUENCIAL_PRODUTO, I.PESO_LIQUIDO, I.VALOR, I.DESCRICAO_PRODUTO"
        " FROM NAVIR_VEN.PROFORMA P, NAVIR_VEN.PROFORMA_ITEM I WHERE P.ID_PROFORMA BETWEEN 6101"
        " AND 6116 AND I.ID_PROFORMA = 2650");
    c->Execute(
        "INSERT INTO NAVIR_VEN.PROFORMA_LINHA_PRODUCAO (ID_PROFORMA, CODIGO_EMPRESA) SELECT"
        " ID_PROFORMA, 1 FROM NAVIR_VEN.PROFORMA WHERE ID_PROFORMA BETWEEN 6101 AND 6116");
    c->Commit();
  }
  struct Run {
    host_testing::HostRun host;
    double seconds = 0;
  };
  Run Clerk(int n, const std::string& step, const std::string& script) {
    fs::path dir = fs::path(database::testing::TestDirectory()) / ("caixeiro" + std::to_string(n));
    fs::create_directories(dir);
    auto start = std::chrono::steady_clock::now();
    Run r{host_testing::RunHost(dir, step, config_, OST_OSTRIVEL_MODULE,
                                "dbsync open-modal OrdemVendaExportacao", script),
          0};
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return r;
  }
  // Runs `script_of(n)` for every clerk `n` of `clerks` at once; their runs.
  std::map<int, Run> AtOnce(const std::vector<int>& clerks, const std::string& step,
                            const std::function<std::string(int)>& script_of) {
    std::map<int, std::future<Run>> started;
    for (int n : clerks) {
      started[n] = std::async(std::launch::async,
                              [this, n, step, script_of] { return Clerk(n, step, script_of(n)); });
    }
    std::map<int, Run> runs;
    for (auto& [n, f] : started) runs[n] = f.get();
    return runs;
  }
  std::string config_, db_;
};

// Sixteen clerks' hosts save at once: a save that meets another's lock (a
// row on the server, the whole file on the file) waits for its commit, so
// every clerk saves its order with its two items, then (all at once again)
// its invoice with its booking and its container with both lines, under
// numbers of its own, and nothing is saved by half.
TEST_F(VariosCaixeiros, SixteenClerksSaveAtOnce) {
  // First each clerk's new order, all at once; then, all at once again, the
  // invoice and container of each order saved, which its clerk finds in the
  // list (newest first) below the newer orders of the others.
  std::vector<int> clerks;
  for (int n = 1; n <= kClerks; ++n) clerks.push_back(n);
  std::size_t log_before = 0;
  database::testing::ServerErrors(0, &log_before);
  std::map<int, Run> orders_run = AtOnce(clerks, "pedido", NewOrder);
  std::map<int, int> row;
  std::vector<std::string> by_id =
      Rows(db_,
           "SELECT DESCRICAO FROM NAVIR_VEN.ORDEM_VENDA WHERE DESCRICAO LIKE 'Caixeiro %'"
           " ORDER BY ID_ORDEM_VENDA DESC");
  for (std::size_t i = 0; i < by_id.size(); ++i) {
    row[std::stoi(by_id[i].substr(9))] = static_cast<int>(i) + 1;
  }
  for (const auto& [n, r] : orders_run) {
    std::cout << "clerk " << n << " order: status " << r.host.status << ", " << r.seconds << " s\n";
    EXPECT_EQ(r.host.status, 0) << "clerk " << n << "\n" << r.host.out << r.host.log;
    EXPECT_EQ(row.count(n), 1u) << "clerk " << n << " saved no order";
  }
  ASSERT_EQ(by_id.size(), static_cast<std::size_t>(kClerks));
  std::map<int, Run> rest_run =
      AtOnce(clerks, "invoice", [&](int n) { return InvoiceAndContainer(n, row[n]); });
  for (const auto& [n, r] : rest_run) {
    std::cout << "clerk " << n << " invoice and container: status " << r.host.status << ", "
              << r.seconds << " s\n";
    EXPECT_EQ(r.host.status, 0) << "clerk " << n << "\n" << r.host.out << r.host.log;
  }

  // Every clerk's order, whole: its two items.
  std::vector<std::string> orders =
      Rows(db_,
           "SELECT O.DESCRICAO, COUNT(DISTINCT I.SEQUENCIAL_PRODUTO) FROM NAVIR_VEN.ORDEM_VENDA O,"
           " NAVIR_VEN.ORDEM_VENDA_ITEM I WHERE O.DESCRICAO LIKE 'Caixeiro %' AND"
           " I.ID_ORDEM_VENDA (+) = O.ID_ORDEM_VENDA GROUP BY O.DESCRICAO");
  EXPECT_EQ(orders.size(), static_cast<std::size_t>(kClerks));
  for (const std::string& o : orders) EXPECT_EQ(o.substr(o.find('\t')), "\t2") << o;
  // Invoices: one per clerk's order, each with that clerk's booking, under
  // distinct numbers.
  std::vector<std::string> invoices =
      Rows(db_,
           "SELECT O.DESCRICAO, V.NUMERO_RESERVA, V.NUMERO_INVOICE FROM NAVIR_VEN.ORDEM_VENDA O,"
           " NAVIR_VEN.INVOICE V WHERE V.ID_ORDEM_VENDA = O.ID_ORDEM_VENDA AND O.DESCRICAO LIKE"
           " 'Caixeiro %' ORDER BY 1");
  EXPECT_EQ(invoices.size(), static_cast<std::size_t>(kClerks));
  std::set<std::string> numbers;
  for (const std::string& v : invoices) {
    std::string clerk = v.substr(9, v.find('\t') - 9);
    EXPECT_NE(v.find("\tBKG-" + clerk + "\t"), std::string::npos) << v;
    numbers.insert(v.substr(v.rfind('\t') + 1));
  }
  EXPECT_EQ(numbers.size(), invoices.size());
  // Containers: each clerk's on its own invoice, with both its lines
  // (each saved in a transaction of its own, the line dialog's Grava):
  // 14,500 in all.
  std::vector<std::string> containers =
      Rows(db_,
           "SELECT V.NUMERO_RESERVA, C.NUMERO_CONTAINER, COUNT(*), SUM(P.QUANTIDADE) FROM"
           " NAVIR_VEN.INVOICE V, NAVIR_VEN.CONTAINER C, NAVIR_VEN.CONTAINER_PRODUTO P WHERE"
           " C.ID_INVOICE = V.ID_INVOICE AND P.ID_CONTAINER = C.ID_CONTAINER AND"
           " V.NUMERO_RESERVA LIKE 'BKG-%' GROUP BY V.NUMERO_RESERVA, C.NUMERO_CONTAINER");
  EXPECT_EQ(containers.size(), static_cast<std::size_t>(kClerks));
  for (const std::string& c : containers) {
    int clerk = std::stoi(c.substr(4, c.find('\t') - 4));
    EXPECT_NE(c.find("\t" + ContainerShown(clerk) + "\t2\t14500"), std::string::npos) << c;
  }
  // On a server the clerks' waits and saves left no ERROR in its log.
  EXPECT_EQ(database::testing::ServerErrors(log_before), "");
}

// Two clerks save the same order: the first's save is under way (its change
// written, not yet committed) when the second's host saves its own change.
// The second waits for the first's commit up to its lock wait (2 s here),
// then sees the busy-record error, keeps its change in the form until it
// gives it up, and writes nothing; the first's save then commits whole. (On
// the file any other write waits meanwhile too.)
TEST_F(VariosCaixeiros, TwoClerksSaveOneOrder) {
  database::testing::SetLockWait(2);
  const std::string kItens =
      "SELECT COUNT(*) FROM NAVIR_VEN.ORDEM_VENDA_ITEM WHERE ID_ORDEM_VENDA = 4801";
  auto first = database::testing::OpenAs(db_, "NAVIR");
  const std::string itens = database::testing::QueryText(*first, kItens);
  first->StartTransaction();
  first->Execute(
      "UPDATE NAVIR_VEN.ORDEM_VENDA SET DESCRICAO = 'Do primeiro' WHERE ID_ORDEM_VENDA = 4801");

  fs::path dir = fs::path(database::testing::TestDirectory()) / "segundo";
  fs::create_directories(dir);
  // The list's first row is the newest order, 4801.
  host_testing::HostRun second = host_testing::RunHost(
      dir, "segundo", config_, OST_OSTRIVEL_MODULE, "dbsync open-modal OrdemVendaExportacao",
      "form F_OrdemVendaExportacao\n"
      "pick grdOV \"row 1\"\n"
      "click B_Altera\n"
      "click B_Sair\n"
      "form F_OrdemVendaExportacaoDetalhe\n"
      "type DBEdit1 \"Do segundo\"\n"
      "click B_Grava\n"
      "click B_Sair\n"
      "form F_Erro\n"
      "close OK\n"
      // Its change is still in the form: leaving asks.
      "dialog confirmation \"Dados alterados. Deseja gravar o registro?\"\n"
      "answer No\n");
  EXPECT_EQ(0, second.status) << second.out << second.log;
  // The error form came up at the save (the log names forms, not their text).
  EXPECT_NE(second.log.find("\nform F_Erro TF_Erro"), std::string::npos) << second.log;

  first->Commit();
  EXPECT_EQ(database::testing::QueryText(
                *first, "SELECT DESCRICAO FROM NAVIR_VEN.ORDEM_VENDA WHERE ID_ORDEM_VENDA = 4801"),
            "Do primeiro");
  EXPECT_EQ(database::testing::QueryText(*first, kItens), itens);
  EXPECT_EQ(
      database::testing::QueryText(
          *first, "SELECT COUNT(*) FROM NAVIR_VEN.ORDEM_VENDA WHERE DESCRICAO = 'Do segundo'"),
      "0");
}

}  // namespace
