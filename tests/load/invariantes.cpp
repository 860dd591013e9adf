// The checks of the saved rows once the load driver's clerks have stopped.
// Orders, invoices and containers of the run are told apart by the texts the
// clerks typed: "Carga K", "BKG-K" and container MSKU 6K…, K the proforma.
#include "invariantes.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "fixture.h"

namespace load {

namespace {

using Table = std::vector<std::vector<std::string>>;

Table Rows(engine::Connection& c, const std::string& sql) {
  Table rows;
  auto cursor = c.Query(sql);
  while (cursor->Next()) {
    std::vector<std::string> row;
    for (const engine::Value& v : cursor->Row()) row.push_back(engine::ValueToText(v, c.Nls()));
    rows.push_back(std::move(row));
  }
  return rows;
}

long long Number(const std::string& text) { return text.empty() ? 0 : std::atoll(text.c_str()); }

// The rank of a chain's last step done: 0 none, 1 the list, 2 the order, …
int Reached(const std::string& last_done) {
  static const std::vector<std::string> order = {"open the list", "new order", "find the order",
                                                 "invoice",       "container", "release"};
  auto it = std::find(order.begin(), order.end(), last_done);
  return it == order.end() ? 0 : static_cast<int>(it - order.begin()) + 1;
}

// A parent every row of a child table names must exist.
struct Link {
  const char* child;
  const char* column;
  const char* parent;
  const char* key;
};
const Link kLinks[] = {
    {"NAVIR_VEN.ORDEM_VENDA_ITEM", "ID_ORDEM_VENDA", "NAVIR_VEN.ORDEM_VENDA", "ID_ORDEM_VENDA"},
    {"NAVIR_VEN.ORDEM_VENDA", "ID_PROFORMA", "NAVIR_VEN.PROFORMA", "ID_PROFORMA"},
    {"NAVIR_VEN.INVOICE", "ID_ORDEM_VENDA", "NAVIR_VEN.ORDEM_VENDA", "ID_ORDEM_VENDA"},
    {"NAVIR_VEN.CONTAINER", "ID_INVOICE", "NAVIR_VEN.INVOICE", "ID_INVOICE"},
    {"NAVIR_VEN.CONTAINER", "SEQUENCIAL_PEDIDO", "NAVIR_VEN.PEDIDO", "SEQUENCIAL_PEDIDO"},
    {"NAVIR_VEN.CONTAINER_PRODUTO", "ID_CONTAINER", "NAVIR_VEN.CONTAINER", "ID_CONTAINER"},
    {"NAVIR_VEN.CONTAINER_PRODUTO", "SEQUENCIAL_ITEM_PEDIDO", "NAVIR_VEN.ITEM_PEDIDO",
     "SEQUENCIAL_ITEM_PEDIDO"},
    {"NAVIR_VEN.ITEM_PEDIDO", "SEQUENCIAL_PEDIDO", "NAVIR_VEN.PEDIDO", "SEQUENCIAL_PEDIDO"},
};

// The checks that list the rows breaking an invariant: what each says, and
// its statement. `last_sales_order` is the highest sales order before the run.
std::vector<std::pair<std::string, std::string>> RowChecks(long long last_sales_order) {
  std::vector<std::pair<std::string, std::string>> checks;
  // Numbers unique: a proforma serves one order; an invoice number, a
  // container number and a sales order are each one row's.
  checks.emplace_back(
      "a proforma that serves two orders",
      "SELECT ID_PROFORMA, COUNT(*) FROM NAVIR_VEN.ORDEM_VENDA WHERE ID_PROFORMA IS NOT NULL"
      " GROUP BY ID_PROFORMA HAVING COUNT(*) > 1");
  checks.emplace_back(
      "an invoice number of two invoices",
      "SELECT NUMERO_INVOICE, COUNT(*) FROM NAVIR_VEN.INVOICE WHERE NUMERO_INVOICE IS NOT NULL"
      " GROUP BY NUMERO_INVOICE HAVING COUNT(*) > 1");
  checks.emplace_back(
      "a container number of two containers",
      "SELECT NUMERO_CONTAINER, COUNT(*) FROM NAVIR_VEN.CONTAINER WHERE NUMERO_CONTAINER IS NOT"
      " NULL GROUP BY NUMERO_CONTAINER HAVING COUNT(*) > 1");
  checks.emplace_back(
      "a sales order of two containers",
      "SELECT SEQUENCIAL_PEDIDO, COUNT(*) FROM NAVIR_VEN.CONTAINER WHERE SEQUENCIAL_PEDIDO IS"
      " NOT NULL GROUP BY SEQUENCIAL_PEDIDO HAVING COUNT(*) > 1");
  // Nothing points at a missing parent.
  for (const Link& l : kLinks) {
    checks.emplace_back(
        std::string("a row of ") + l.child + " whose " + l.column + " names no row of " + l.parent,
        std::string("SELECT C.") + l.column + " FROM " + l.child + " C WHERE C." + l.column +
            " IS NOT NULL AND NOT EXISTS (SELECT 1 FROM " + l.parent + " P WHERE P." + l.key +
            " = C." + l.column + ")");
  }

  // Every order of the run whole: its proforma's two items, 14,500 in all.
  checks.emplace_back(
      "an order of the run without its proforma's items",
      "SELECT O.ID_ORDEM_VENDA, O.DESCRICAO, COUNT(I.ID_ORDEM_VENDA_ITEM),"
      " NVL(SUM(I.QUANTIDADE), 0) FROM NAVIR_VEN.ORDEM_VENDA O, NAVIR_VEN.ORDEM_VENDA_ITEM I"
      " WHERE O.DESCRICAO LIKE 'Carga %' AND I.ID_ORDEM_VENDA (+) = O.ID_ORDEM_VENDA"
      " GROUP BY O.ID_ORDEM_VENDA, O.DESCRICAO"
      " HAVING COUNT(I.ID_ORDEM_VENDA_ITEM) <> 2 OR NVL(SUM(I.QUANTIDADE), 0) <> 14500");
  checks.emplace_back(
      "an order of the run on another proforma than its own",
      "SELECT ID_ORDEM_VENDA, DESCRICAO, ID_PROFORMA FROM NAVIR_VEN.ORDEM_VENDA WHERE DESCRICAO"
      " LIKE 'Carga %' AND 'Carga ' || ID_PROFORMA <> DESCRICAO");
  // An invoice a run's order has is its clerk's, once.
  checks.emplace_back(
      "an order of the run with another invoice than its clerk's, or two",
      "SELECT O.DESCRICAO, COUNT(*) FROM NAVIR_VEN.ORDEM_VENDA O, NAVIR_VEN.INVOICE V WHERE"
      " V.ID_ORDEM_VENDA = O.ID_ORDEM_VENDA AND O.DESCRICAO LIKE 'Carga %' GROUP BY"
      " O.DESCRICAO, O.ID_PROFORMA HAVING COUNT(*) > 1 OR MAX(V.NUMERO_RESERVA) <> 'BKG-' ||"
      " O.ID_PROFORMA");
  // Container lines whole, each at its order item's price; at most the two
  // the clerk adds; a released container's sales order has its lines.
  checks.emplace_back(
      "a container line of the run not whole",
      "SELECT P.ID_CONTAINER, P.SEQUENCIAL_PRODUTO, P.QUANTIDADE, P.VALOR FROM"
      " NAVIR_VEN.CONTAINER_PRODUTO P, NAVIR_VEN.CONTAINER C WHERE C.ID_CONTAINER ="
      " P.ID_CONTAINER AND C.NUMERO_CONTAINER LIKE 'MSKU 6%' AND NOT ((P.SEQUENCIAL_PRODUTO ="
      " 101 AND P.QUANTIDADE = 12500 AND P.VALOR = 5.8) OR (P.SEQUENCIAL_PRODUTO = 102 AND"
      " P.QUANTIDADE = 2000 AND P.VALOR = 3.2))");
  checks.emplace_back(
      "a container of the run with more lines than its clerk added",
      "SELECT C.NUMERO_CONTAINER, COUNT(*) FROM NAVIR_VEN.CONTAINER C,"
      " NAVIR_VEN.CONTAINER_PRODUTO P WHERE P.ID_CONTAINER = C.ID_CONTAINER AND"
      " C.NUMERO_CONTAINER LIKE 'MSKU 6%' GROUP BY C.NUMERO_CONTAINER HAVING COUNT(*) > 2 OR"
      " COUNT(DISTINCT P.SEQUENCIAL_PRODUTO) < COUNT(*)");
  checks.emplace_back(
      "a released container whose sales order differs from its lines",
      "SELECT C.NUMERO_CONTAINER, C.SEQUENCIAL_PEDIDO FROM NAVIR_VEN.CONTAINER C WHERE"
      " C.SEQUENCIAL_PEDIDO IS NOT NULL AND C.NUMERO_CONTAINER LIKE 'MSKU 6%' AND ("
      " (SELECT COUNT(*) FROM NAVIR_VEN.CONTAINER_PRODUTO P WHERE P.ID_CONTAINER ="
      " C.ID_CONTAINER) <> (SELECT COUNT(*) FROM NAVIR_VEN.ITEM_PEDIDO I WHERE"
      " I.SEQUENCIAL_PEDIDO = C.SEQUENCIAL_PEDIDO) OR (SELECT COUNT(*) FROM"
      " NAVIR_VEN.CONTAINER_PRODUTO P, NAVIR_VEN.ITEM_PEDIDO I WHERE P.ID_CONTAINER ="
      " C.ID_CONTAINER AND I.SEQUENCIAL_ITEM_PEDIDO = P.SEQUENCIAL_ITEM_PEDIDO AND"
      " I.SEQUENCIAL_PEDIDO = C.SEQUENCIAL_PEDIDO AND I.SEQUENCIAL_PRODUTO ="
      " P.SEQUENCIAL_PRODUTO AND I.QUANTIDADE = P.QUANTIDADE) <> (SELECT COUNT(*) FROM"
      " NAVIR_VEN.CONTAINER_PRODUTO P WHERE P.ID_CONTAINER = C.ID_CONTAINER) OR EXISTS"
      " (SELECT 1 FROM NAVIR_VEN.PEDIDO D WHERE D.SEQUENCIAL_PEDIDO = C.SEQUENCIAL_PEDIDO AND"
      " D.SITUACAO IS NOT NULL))");
  checks.emplace_back(
      "a sales order of the run that no container holds and was not cancelled",
      "SELECT D.SEQUENCIAL_PEDIDO FROM NAVIR_VEN.PEDIDO D WHERE D.SEQUENCIAL_PEDIDO > " +
          std::to_string(last_sales_order) +
          " AND D.SITUACAO IS NULL AND NOT EXISTS (SELECT 1 FROM NAVIR_VEN.CONTAINER C WHERE"
          " C.SEQUENCIAL_PEDIDO = D.SEQUENCIAL_PEDIDO)");

  return checks;
}

// The rows each check finds, as "what: row" (the check's failure as its row).
std::vector<std::string> RunRowChecks(engine::Connection& c, long long last_sales_order) {
  std::vector<std::string> found;
  for (const auto& [what, sql] : RowChecks(last_sales_order)) {
    try {
      for (const auto& r : Rows(c, sql)) {
        std::string row;
        for (const std::string& v : r) row += (row.empty() ? "" : " ") + v;
        found.push_back(what + ": " + row);
      }
    } catch (const engine::Error& e) {
      found.push_back(what + ": the check could not run: " + e.what());
    }
  }
  return found;
}

}  // namespace

Before ReadBefore(const std::string& database) {
  auto c = database::testing::OpenAs(database, "NAVIR");
  Before before;
  for (const auto& r : Rows(*c,
                            "SELECT CODIGO_EMPRESA, NVL(ULTIMO_NUMERO_INVOICE, 0) FROM"
                            " NAVIR_VEN.PARAMETRO_EXPORTACAO")) {
    before.invoice_counters[r[0]] = Number(r[1]);
  }
  for (const auto& r : Rows(*c,
                            "SELECT NUMERO_INVOICE FROM NAVIR_VEN.INVOICE WHERE NUMERO_INVOICE"
                            " IS NOT NULL")) {
    before.invoice_numbers.insert(r[0]);
  }
  before.last_sales_order =
      Number(Rows(*c, "SELECT NVL(MAX(SEQUENCIAL_PEDIDO), 0) FROM NAVIR_VEN.PEDIDO")[0][0]);
  for (std::string& row : RunRowChecks(*c, before.last_sales_order)) {
    before.existing.insert(std::move(row));
  }
  return before;
}

std::vector<std::string> CheckInvariants(const std::string& database, bool on_file,
                                         const Before& before,
                                         const std::vector<ClerkReport>& clerks) {
  std::vector<std::string> broken;
  auto c = database::testing::OpenAs(database, "NAVIR");

  // Every chain a clerk played, by proforma, with the last step it did.
  std::map<int, std::string> chains;
  int refused_invoices = 0;
  for (const ClerkReport& r : clerks) {
    chains.insert(r.chains.begin(), r.chains.end());
    for (const StepResult& s : r.steps) refused_invoices += s.refused && s.kind == "invoice";
  }

  for (const std::string& row : RunRowChecks(*c, before.last_sales_order)) {
    if (!before.existing.count(row)) broken.push_back(row);
  }

  // What each chain did is there, whole; what it did not do is not.
  std::map<int, std::vector<std::string>>
      saved;  // proforma → order, invoice, container, lines, pedido
  for (const auto& r : Rows(*c,
                            "SELECT O.ID_PROFORMA, V.NUMERO_RESERVA, C.NUMERO_CONTAINER,"
                            " (SELECT COUNT(*) FROM NAVIR_VEN.CONTAINER_PRODUTO P WHERE"
                            " P.ID_CONTAINER = C.ID_CONTAINER), C.SEQUENCIAL_PEDIDO FROM"
                            " NAVIR_VEN.ORDEM_VENDA O, NAVIR_VEN.INVOICE V, NAVIR_VEN.CONTAINER C"
                            " WHERE O.DESCRICAO LIKE 'Carga %' AND V.ID_ORDEM_VENDA (+) ="
                            " O.ID_ORDEM_VENDA AND C.ID_INVOICE (+) = V.ID_INVOICE")) {
    saved[static_cast<int>(Number(r[0]))] = r;
  }
  for (const auto& [proforma, last] : chains) {
    const int reached = Reached(last);
    auto it = saved.find(proforma);
    const std::string k = std::to_string(proforma);
    // A chain refused in a step may have committed that step's first saves
    // (each dialog's save is a transaction of its own), so only what it did
    // must be there, and nothing beyond the step it was refused in.
    // Ranks: 2 the order saved, 3 found again, 4 its invoice, 5 its
    // container, 6 its release.
    if (reached >= 2 && it == saved.end()) {
      broken.push_back("chain " + k + ": its order is missing");
    }
    if (it == saved.end()) continue;
    const auto& row = it->second;
    if (reached >= 4 && row[1].empty()) broken.push_back("chain " + k + ": its invoice is missing");
    if (reached >= 5 && (row[2].empty() || row[3] != "2")) {
      broken.push_back("chain " + k + ": its container is not whole (" + row[3] + " lines)");
    }
    if (reached >= 6 && row[4].empty()) broken.push_back("chain " + k + ": its release is missing");
    if (reached < 3 && !row[1].empty()) {
      broken.push_back("chain " + k + ": an invoice it never added");
    }
    if (reached < 4 && !row[2].empty()) {
      broken.push_back("chain " + k + ": a container it never added");
    }
    if (reached < 5 && !row[4].empty()) {
      broken.push_back("chain " + k + ": a release it never made");
    }
  }
  for (const auto& [proforma, row] : saved) {
    if (!chains.count(proforma)) broken.push_back("an order of no chain: Carga " + row[0]);
  }

  // Invoice numbers: each taken from the head office's counter, which keeps
  // a number taken when the invoice is not saved afterwards and passes over
  // a number an invoice already has; so the numbers the counters gave are
  // the new invoices', the numbers of older invoices passed over, and at most
  // one more for each refused invoice step.
  long long taken = 0;
  for (const auto& r : Rows(*c,
                            "SELECT CODIGO_EMPRESA, NVL(ULTIMO_NUMERO_INVOICE, 0),"
                            " SUFIXO_NUMERACAO_INVOICE FROM NAVIR_VEN.PARAMETRO_EXPORTACAO")) {
    auto was = before.invoice_counters.find(r[0]);
    const long long from = was == before.invoice_counters.end() ? 0 : was->second;
    for (long long n = from + 1; n <= Number(r[1]); ++n) {
      const std::string number = std::to_string(n) + (r[2].empty() ? "" : "/" + r[2]);
      taken += !before.invoice_numbers.count(number);
    }
  }
  const long long invoices =
      Number(Rows(*c,
                  "SELECT COUNT(*) FROM NAVIR_VEN.INVOICE V, NAVIR_VEN.ORDEM_VENDA O WHERE"
                  " V.ID_ORDEM_VENDA = O.ID_ORDEM_VENDA AND O.DESCRICAO LIKE 'Carga %'")[0][0]);
  if (taken < invoices || taken > invoices + refused_invoices) {
    broken.push_back("the invoice counters gave " + std::to_string(taken) + " new numbers for " +
                     std::to_string(invoices) + " new invoices and " +
                     std::to_string(refused_invoices) + " refused invoice steps");
  }

  // A certificate print stamps every lot of its loading list with its number
  // and commits only once its outputs are written: the lots carry one number,
  // one of a print that ended well.
  std::set<std::string> printed;
  for (const ClerkReport& r : clerks) {
    for (int n : r.certificates) printed.insert(std::to_string(n));
  }
  Table stamps = Rows(*c,
                      "SELECT DISTINCT NUMERO_DOCUMENTO FROM NAVIR_PCP.LOTE_ENTRADA WHERE"
                      " TIPO_DOCUMENTO = 'C' AND NUMERO_DOCUMENTO IS NOT NULL");
  if (!printed.empty()) {
    if (stamps.size() != 1 || !printed.count(stamps[0][0])) {
      std::string numbers;
      for (const auto& s : stamps) numbers += " " + s[0];
      broken.push_back("the lots of the printed loading list carry the numbers" + numbers +
                       ", not one number of a print that ended well");
    }
  }

  if (on_file) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      broken.push_back(std::string("cannot open the file for its integrity check: ") +
                       sqlite3_errmsg(db));
    } else {
      sqlite3_stmt* s = nullptr;
      for (const char* pragma : {"PRAGMA integrity_check", "PRAGMA foreign_key_check"}) {
        if (sqlite3_prepare_v2(db, pragma, -1, &s, nullptr) != SQLITE_OK) {
          broken.push_back(std::string(pragma) + ": " + sqlite3_errmsg(db));
          continue;
        }
        while (sqlite3_step(s) == SQLITE_ROW) {
          const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
          const std::string value = text ? text : "";
          if (value != "ok") broken.push_back(std::string(pragma) + ": " + value);
        }
        sqlite3_finalize(s);
      }
    }
    sqlite3_close(db);
  }
  return broken;
}

}  // namespace load
