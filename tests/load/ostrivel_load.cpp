// ostrivel-load: a plant's export office under load.
//
//   ostrivel-load [--backend file|server] [--clerks N] [--seconds S] [--seed K]
//                 [--sitting STEPS] [--allow CODES] [--lock-wait S] [--keep]
//
// Builds a copy of the demo database (the embedded file, or a database on a
// throw-away PostgreSQL cluster this process starts), seeds a proforma of its
// own for every order a clerk may make (key range 100001 to 196000), then
// starts N clerks (at most 32) at once, each an endless, seeded mix of steps
// until S seconds have passed, played in sittings: one ostrivel-host process
// (its start, logon and DBSync a step of its own) plays STEPS steps (10
// unless given; 1 starts a host for every step), as a clerk keeps the program
// open: a new order with its items, its invoice, a container with two
// products and its release for invoicing (one export of the order list); the
// Dunmora sanitary certificate of demo loading list 1 printed; the order list
// with its newest order's detail opened and closed. A sitting begun before
// the time is up is played to its end. It prints, per kind of step, the count
// done and refused
// (with the Oracle codes), the median, p95 and p99 times, the throughput and
// the database's size before and after, then checks the invariants of the
// rows (invariantes.h). Exit status 0 when every invariant holds and no step
// was refused but with a code of --allow (ORA-30006 by default: a lock wait
// past the configured time), 1 otherwise, 2 for bad arguments. The hosts'
// lock wait is --lock-wait seconds (10, the engine's default, unless given).
#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "escritorio.h"
#include "fixture.h"
#include "invariantes.h"

namespace {

namespace fs = std::filesystem;

struct Options {
  bool server = false;
  int clerks = 8;
  double seconds = 30;
  unsigned seed = 1;
  std::set<std::string> allowed = {"ORA-30006"};
  int lock_wait = 10;  // the engine's default [host] lock_wait
  int sitting = 10;
  bool keep = false;
};

int Usage(const std::string& why) {
  std::cerr << "ostrivel-load: " << why
            << "\nusage: ostrivel-load [--backend file|server] [--clerks N] [--seconds S]"
               " [--seed K] [--sitting STEPS] [--allow CODE,CODE…] [--lock-wait S] [--keep]\n";
  return 2;
}

// The database's size in bytes: the file's, or the server database's.
long long SizeOf(const std::string& database, bool server) {
  if (!server) {
    std::error_code ignored;
    long long size = static_cast<long long>(fs::file_size(database, ignored));
    for (const char* suffix : {"-wal", "-journal"}) {
      if (fs::exists(database + suffix)) {
        size += static_cast<long long>(fs::file_size(database + suffix, ignored));
      }
    }
    return size;
  }
  PGconn* pg = PQconnectdb(database.c_str());
  long long size = -1;
  if (PQstatus(pg) == CONNECTION_OK) {
    PGresult* r = PQexec(pg, "SELECT pg_database_size(current_database())");
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1) {
      size = std::atoll(PQgetvalue(r, 0, 0));
    }
    PQclear(r);
  }
  PQfinish(pg);
  return size;
}

// Each clerk's own proformas, copies of the demo's valid PF-2650/26 with its
// items and producing company (a proforma serves one order).
void SeedProformas(const std::string& database, int clerks, int per_clerk) {
  auto c = database::testing::OpenAs(database, "NAVIR");
  auto proforma = c->Prepare(
      "INSERT INTO NAVIR_VEN.PROFORMA (ID_PROFORMA, CODIGO_EMPRESA, NUMERO_PROFORMA,"
      " CODIGO_IMPORTADOR, PORTO_ORIGEM, PORTO_DESTINO, DATA_EMISSAO, PAIS_DESTINO, CODIGO_MOEDA,"
      " ID_FORMA_PAGAMENTO_EXPORTACAO, ID_INCOTERMS, PRE_PAGAMENTO, SITUACAO, SITUACAO_APROVACAO,"
      " REGULARIZADO) SELECT :id, CODIGO_EMPRESA, 'PF-' || :id || '/26', CODIGO_IMPORTADOR,"
      " PORTO_ORIGEM, PORTO_DESTINO, DATA_EMISSAO, PAIS_DESTINO, CODIGO_MOEDA,"
      " ID_FORMA_PAGAMENTO_EXPORTACAO, ID_INCOTERMS, PRE_PAGAMENTO, SITUACAO, SITUACAO_APROVACAO,"
      " REGULARIZADO FROM NAVIR_VEN.PROFORMA WHERE ID_PROFORMA = 2650");
  auto items = c->Prepare(
      "INSERT INTO NAVIR_VEN.PROFORMA_ITEM (ID_PROFORMA_ITEM, ID_PROFORMA, SEQUENCIAL_PRODUTO,"
      " PESO_LIQUIDO, VALOR, DESCRICAO_PRODUTO) SELECT :id * 10 + MOD(ID_PROFORMA_ITEM, 10), :id,"
      " SEQUENCIAL_PRODUTO, PESO_LIQUIDO, VALOR, DESCRICAO_PRODUTO FROM NAVIR_VEN.PROFORMA_ITEM"
      " WHERE ID_PROFORMA = 2650");
  auto line = c->Prepare(
      "INSERT INTO NAVIR_VEN.PROFORMA_LINHA_PRODUCAO (ID_PROFORMA, CODIGO_EMPRESA) VALUES (:id,"
      " 1)");
  c->StartTransaction();
  for (int clerk = 1; clerk <= clerks; ++clerk) {
    for (int k = 1; k <= per_clerk; ++k) {
      const engine::Value id = engine::Value::Integer(load::ProformaOf(clerk, k));
      for (auto* s : {proforma.get(), items.get(), line.get()}) {
        s->Bind("id", id);
        s->Execute();
      }
    }
  }
  c->Commit();
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

std::string Fixed(double v, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--backend") {
      const std::string b = value();
      if (b != "file" && b != "server") return Usage("--backend is file or server");
      o.server = b == "server";
    } else if (a == "--clerks") {
      o.clerks = std::atoi(value().c_str());
      if (o.clerks < 1 || o.clerks > 32) return Usage("--clerks is 1 to 32");
    } else if (a == "--seconds") {
      o.seconds = std::atof(value().c_str());
      if (o.seconds <= 0) return Usage("--seconds is more than 0");
    } else if (a == "--seed") {
      o.seed = static_cast<unsigned>(std::strtoul(value().c_str(), nullptr, 10));
    } else if (a == "--allow") {
      o.allowed.clear();
      std::stringstream list(value());
      for (std::string code; std::getline(list, code, ',');) {
        if (!code.empty()) o.allowed.insert(code);
      }
    } else if (a == "--lock-wait") {
      o.lock_wait = std::atoi(value().c_str());
      if (o.lock_wait < 1 || o.lock_wait > 3600) return Usage("--lock-wait is 1 to 3600 seconds");
    } else if (a == "--sitting") {
      o.sitting = std::atoi(value().c_str());
      if (o.sitting < 1 || o.sitting > 1000) return Usage("--sitting is 1 to 1000 steps");
    } else if (a == "--keep") {
      o.keep = true;
    } else {
      return Usage("unknown argument " + a);
    }
  }
  if (o.server) {
    ::setenv("OSTRIVEL_TEST_BACKEND", "postgresql", 1);
  } else {
    ::unsetenv("OSTRIVEL_TEST_BACKEND");
  }

  load::Office office;
  office.clock = "16/12/2026 09:30:00";
  ::setenv("OSTRIVEL_CLOCK", office.clock.c_str(), 1);
  office.config = database::testing::InstallTestConfiguration();
  // The hosts wait for another clerk's lock as long as an office's would.
  database::testing::SetLockWait(o.lock_wait);
  const std::string database = database::testing::FreshDatabase();
  office.work = database::testing::TestDirectory();
  // Enough proformas for a clerk that never stops: a chain takes a tenth of a
  // second at the quickest, and a sitting begun is played to its end.
  office.sitting = o.sitting;
  office.chains_per_clerk =
      std::min(load::kChainsPerClerk, static_cast<int>(o.seconds * 10) + o.sitting + 20);
  SeedProformas(database, o.clerks, office.chains_per_clerk);
  const load::Before before = load::ReadBefore(database);
  const long long size_before = SizeOf(database, o.server);

  std::fflush(stdout);
  std::cout << "ostrivel-load: " << o.clerks << " clerks for " << o.seconds << " s on the "
            << (o.server ? "PostgreSQL server" : "embedded file") << ", seed " << o.seed << "\n"
            << std::flush;
  const auto start = std::chrono::steady_clock::now();
  const auto until = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                 std::chrono::duration<double>(o.seconds));
  std::vector<std::future<load::ClerkReport>> running;
  for (int clerk = 1; clerk <= o.clerks; ++clerk) {
    running.push_back(std::async(std::launch::async, [&office, clerk, &o, until] {
      return load::PlayClerk(office, clerk, o.seed, until);
    }));
  }
  std::vector<load::ClerkReport> clerks;
  for (auto& r : running) clerks.push_back(r.get());
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  // Per kind: times of the steps done, refusals by code.
  std::map<std::string, std::vector<double>> times;
  std::map<std::string, std::map<std::string, int>> refusals;
  int not_allowed = 0;
  std::size_t steps_done = 0;
  for (const load::ClerkReport& r : clerks) {
    for (const load::StepResult& s : r.steps) {
      if (s.refused) {
        ++refusals[s.kind][s.code.empty() ? "no code" : s.code];
        not_allowed += !o.allowed.count(s.code);
      } else {
        times[s.kind].push_back(s.seconds);
        ++steps_done;
      }
    }
  }
  std::printf("%-16s %6s %8s %8s %8s %8s  %s\n", "step", "done", "refused", "median", "p95", "p99",
              "refusals");
  // The kinds of step in their order, then any other a refusal names.
  std::vector<std::string> kinds = load::StepKinds();
  for (const auto& [kind, codes] : refusals) {
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) kinds.push_back(kind);
  }
  for (const std::string& kind : kinds) {
    const std::vector<double>& t = times[kind];
    int refused = 0;
    std::string codes;
    for (const auto& [code, n] : refusals[kind]) {
      refused += n;
      codes += (codes.empty() ? "" : ", ") + code + " ×" + std::to_string(n);
    }
    std::printf("%-16s %6zu %8d %8s %8s %8s  %s\n", kind.c_str(), t.size(), refused,
                Fixed(Percentile(t, 0.5), 3).c_str(), Fixed(Percentile(t, 0.95), 3).c_str(),
                Fixed(Percentile(t, 0.99), 3).c_str(), codes.c_str());
  }
  std::size_t chains_done = 0;
  for (const load::ClerkReport& r : clerks) {
    for (const auto& [proforma, last] : r.chains) chains_done += last == "release";
  }
  std::cout << "throughput: " << Fixed(static_cast<double>(steps_done) / elapsed, 2)
            << " steps a second, " << Fixed(static_cast<double>(chains_done) * 60 / elapsed, 1)
            << " orders released a minute (" << chains_done << " in " << Fixed(elapsed, 1)
            << " s)\n";
  if (o.server) {
    const std::string errors = database::testing::ServerErrors();
    std::cout << "server log: "
              << std::count(errors.begin(), errors.end(), '\n') +
                     (!errors.empty() && errors.back() != '\n')
              << " ERROR line(s)\n";
    if (!errors.empty()) std::cout << errors.substr(0, 2000) << (errors.back() == '\n' ? "" : "\n");
  }
  std::cout << "database size: " << size_before << " bytes before, " << SizeOf(database, o.server)
            << " after\n";

  std::cout.flush();
  std::fflush(stdout);
  int status = 0;
  if (not_allowed > 0) {
    std::cout << "ostrivel-load: " << not_allowed << " step(s) refused with a code not allowed\n";
    for (const load::ClerkReport& r : clerks) {
      for (const std::string& f : r.failures) {
        std::cout << "---\n" << f << (!f.empty() && f.back() == '\n' ? "" : "\n");
      }
    }
    status = 1;
  }
  const std::vector<std::string> broken =
      load::CheckInvariants(database, !o.server, before, clerks);
  for (const std::string& b : broken) std::cout << "invariant broken: " << b << "\n";
  if (broken.empty()) std::cout << "invariants: every one holds\n";
  if (!broken.empty()) status = 1;
  std::cout.flush();
  if (o.keep) {
    std::cout << "the run's folder is kept: " << office.work << "\n";
    std::cout.flush();
    std::_Exit(status);  // the test folder is removed at a normal exit
  }
  return status;
}
